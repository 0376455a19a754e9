// The resource compiler's reader: what a script means, and the errors that stop a build.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "rc_script.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Feeds small scripts to rc::ReadScript and checks either what it understood or the error it gave.
// Before each test the fixture writes a data file, an icon and a bitmap into a temporary folder.
// Compile puts the script beside them as test.rc, so the file names in it are found there. One
// test follows a full script into entries, strings, dependencies and generated source; the other
// runs a table of scripts that must each fail with a known text.
class ResourceCompiler : public ::testing::Test {
  protected:
    void SetUp() override {
        Write("data.bin", "0123456789");
        // The smallest well-formed icon: one 1 x 1 image entry pointing inside the file.
        std::string ico("\0\0\1\0\1\0", 6);
        ico += std::string("\1\1\0\0\1\0\4\0", 8);
        // Octal 26 is 22, the 6 + 8 + 8 bytes written up to here, so the entry points at the two
        // bytes appended next. The explicit lengths keep the zero bytes, which would otherwise end
        // the string.
        ico += std::string("\2\0\0\0\26\0\0\0", 8);
        ico += "xx";
        Write("one.ico", ico);
        // 2 + 52 = 54 bytes: a 14-byte file header and a 40-byte bitmap header, with no pixels.
        // The offset and size checks below rest on this split.
        std::string bmp = "BM" + std::string(52, '\0');
        Write("one.bmp", bmp);
    }
    // Binary mode keeps newlines and zero bytes as given. The stream closes on return, so the
    // reader sees the complete file.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << text;
    }

    // Each call overwrites the same test.rc, and the expected messages contain that name.
    bool Compile(const std::string& script, rc::Script* out, std::string* error) {
        Write("test.rc", script);
        return rc::ReadScript((dir_ / "test.rc").string(), rc::Options{}, out, error);
    }

    // dir_ is initialised from folder_, so folder_ must stay declared first.
    test_support::TempFolder folder_{"rc"};
    const fs::path& dir_ = folder_.path();
};

TEST_F(ResourceCompiler, NamesTypesNumbersAndConditionsAreRead) {
    // The reader has to pass over the macro with a parameter and the struct without an error,
    // since a header shared with C++ may hold both.
    Write("ids.h",
          "#pragma once\n#define BASE 100\n#define NEXT (BASE + 1) * 2  /* 202 */\n"
          "#define MAKE(x) x\nstruct ignored { int x; };\n");
    rc::Script s;
    std::string error;
    ASSERT_TRUE(
        Compile("#include \"ids.h\"\n"
                "#define USE_EXTRA\n"
                "BASE RCDATA \"data.bin\"\n"
                "NEXT 0x300 PRELOAD DISCARDABLE data.bin\n"
                "music WAVE \"data.bin\"\n"
                "#ifdef USE_EXTRA\n"
                "extra RCDATA BEGIN 1, 0x102L, \"ab\" END\n"
                "#else\n"
                "broken RCDATA \"missing.bin\"\n"
                "#endif\n"
                "#if defined(BASE) && BASE > 50\n"
                "STRINGTABLE BEGIN\n  BASE \"a\" \"b\"\n  NEXT, \"c\"\nEND\n"
                "#endif\n"
                "1 ICON one.ico\n2 BITMAP \"one.bmp\"\n",
                &s, &error))
        << error;
    // The STRINGTABLE goes to strings, not entries, and the #else branch is skipped, so
    // missing.bin is never opened.
    ASSERT_EQ(s.entries.size(), 6u);
    EXPECT_EQ(s.entries[0].type.id, rc::kTypeRcData);
    EXPECT_EQ(s.entries[0].name.id, 100);
    EXPECT_EQ(s.entries[0].size, 10u);
    // PRELOAD and DISCARDABLE are accepted between the type and the file name and add nothing.
    EXPECT_EQ(s.entries[1].type.id, 0x300);
    EXPECT_EQ(s.entries[1].name.id, 202);
    EXPECT_EQ(s.entries[2].type.text, "WAVE");
    EXPECT_EQ(s.entries[2].name.text, "MUSIC");
    EXPECT_TRUE(s.entries[3].inlineData);
    // A plain number takes two bytes and one with L takes four, low byte first: 1 gives 1, 0 and
    // 0x102L gives 2, 1, 0, 0. The text adds no terminator.
    EXPECT_EQ(s.entries[3].bytes, (std::vector<uint8_t>{1, 0, 2, 1, 0, 0, 'a', 'b'}));
    EXPECT_EQ(s.entries[4].type.id, rc::kTypeGroupIcon);
    EXPECT_EQ(s.entries[5].type.id, rc::kTypeBitmap);
    EXPECT_EQ(s.entries[5].offset, 14u);  // the file header is left out
    EXPECT_EQ(s.entries[5].size, 40u);
    ASSERT_EQ(s.strings.size(), 2u);
    EXPECT_EQ(s.strings[0].id, 100);
    // Neighbouring texts are joined, and the comma after the number is optional, as BASE and NEXT
    // show.
    EXPECT_EQ(s.strings[0].text, "ab");
    EXPECT_EQ(s.strings[1].id, 202);
    // The script, the header and each data file once.
    EXPECT_EQ(s.dependencies.size(), 5u);

    std::string source = rc::GenerateSource(s, "test.rc");
    EXPECT_NE(source.find(".incbin"), std::string::npos);
    EXPECT_NE(source.find("ResourceTableRegistration"), std::string::npos);
}

TEST_F(ResourceCompiler, MistakesStopTheBuildWithTheirPlace) {
    struct Case {
        const char* script;
        const char* message;  // part of the error
    };
    // Lines count from 1, so a mistake in the second statement is reported as test.rc:2. Rows
    // without a place check only the wording.
    const Case cases[] = {
        {"100 RCDATA \"data.bin\"\n200 WAVE \"nothing.wav\"\n",
         "test.rc:2: error: cannot open the file 'nothing.wav' named by WAVE 200"},
        {"1 RCDATA data.bin\n1 RCDATA data.bin\n",
         "test.rc:2: error: this resource is already defined"},
        {"STRINGTABLE BEGIN\n 5 \"a\"\n 5 \"b\"\nEND\n", "string 5 is defined twice"},
        {"STRINGTABLE BEGIN\n IDS_UNKNOWN \"a\"\nEND\n",
         "'IDS_UNKNOWN' is not defined as a number"},
        {"STRINGTABLE BEGIN\n 5 \"a\"\n", "STRINGTABLE has no END"},
        {"X MENU\nBEGIN\nEND\n", "MENU resources are not supported"},
        {"X DIALOG 0, 0, 10, 10\nBEGIN\n SLIDER 1, 2\nEND\n",
         "'SLIDER' is not a control statement"},
        {"X DIALOG 0, 0, 10, 10\nBEGIN\n LTEXT \"a\", 1, 2, 3\nEND\n", "',' expected"},
        {"X DIALOG 0, 0, 10, 10\nBEGIN\n PUSHBUTTON \"a\", 1, 2, 3, 4, 5\n", "no END"},
        {"X DIALOG 0, 0, 10\nBEGIN\nEND\n", "',' expected"},
        {"1 ICON data.bin\n", "'data.bin' is not an icon file"},
        {"1 BITMAP data.bin\n", "'data.bin' is not a bitmap file"},
        {"#include \"nowhere.h\"\n", "cannot find the included file 'nowhere.h'"},
        {"#ifdef X\n", "#if without #endif"},
        {"1 RCDATA \"data.bin\n", "a text has no closing quote"},
        {"70000 RCDATA data.bin\n", "a resource name must be 1 to 65535"},
        {"1 ICON BEGIN 1 END\n", "ICON data must come from a file"},
    };
    for (const Case& c : cases) {
        // A fresh script and error for each row, so nothing found in one can satisfy the next.
        rc::Script s;
        std::string error;
        EXPECT_FALSE(Compile(c.script, &s, &error)) << c.script;
        EXPECT_NE(error.find(c.message), std::string::npos) << "got: " << error;
    }
}

}  // namespace
