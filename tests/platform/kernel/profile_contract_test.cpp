// Private-profile INI files as the programs rely on them.
#include <gtest/gtest.h>
#include <winapi.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_folder.h"

namespace {

// Checks reading, listing, writing and deleting in INI files through the private-profile calls.
// The sample gathers the awkward forms: trailing blanks, both kinds of quotes, an empty value,
// blanks inside section brackets and comment lines. A test puts its file into a fresh TestFolder
// and passes the full path, since a bare name would be looked for in the Windows folder. Results
// are read back through the same calls, with ReadString for one value and SplitList for lists of
// names, or from the raw text where the layout of the file matters.
const char* const kSample =
    "; settings of the sample\r\n"
    "[Alpha]\r\n"
    "Name = Island Day  \r\n"
    "Quoted=\"  padded  \"\r\n"
    "single='x'\r\n"
    "Empty=\r\n"
    "Number=42\r\n"
    "\r\n"
    "[  Beta Section ]\r\n"
    "; a comment inside\r\n"
    "key=beta value\r\n";

// The buffer is filled with '#' so that the terminator has to come from the call and not from
// zeroed memory. The returned count must equal the length of the text without that terminator.
// This holds for single values only, as a list has NULs inside it.
std::string ReadString(const char* section, const char* key, const char* def,
                       const std::string& file, DWORD size = 256) {
    std::vector<char> buffer(size + 1, '#');
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer.data(), size, file.c_str());
    EXPECT_EQ(n, std::string(buffer.data()).size());
    return buffer.data();
}

std::vector<std::string> SplitList(const char* buffer, DWORD length) {
    std::vector<std::string> names;
    // Each step skips a name and its NUL. For "Alpha" and "Beta Section" i goes 0, 6, 19 and
    // stops. The length must leave out the extra NUL that closes the list, or an empty name would
    // be added.
    for (DWORD i = 0; i < length;) {
        std::string name(buffer + i);
        names.push_back(name);
        i += static_cast<DWORD>(name.size()) + 1;
    }
    return names;
}

TEST(ProfileContract, ReadsValuesWithoutCaseTrimmedAndUnquoted) {
    TestFolder folder;
    folder.Write("sample.ini", kSample);
    std::string file = folder / "sample.ini";
    // Outer blanks are trimmed before quotes are removed, so the blanks inside the quoted value
    // survive. A key with an empty value gives "", not the default. The default itself loses its
    // trailing blanks, and a null one reads as "". The last case asks Alpha for a key that only
    // Beta Section has, so a search may not run on into the next section.
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"Alpha", "Name", "d", "Island Day"},
        {"ALPHA", "name", "d", "Island Day"},
        {"alpha", "QUOTED", "d", "  padded  "},
        {"Alpha", "single", "d", "x"},
        {"Alpha", "Empty", "d", ""},
        {"Beta Section", "KEY", "d", "beta value"},
        {"beta section", "key", "d", "beta value"},
        {"Alpha", "missing", "fallback", "fallback"},
        {"Alpha", "missing", "trailing   ", "trailing"},
        {"Alpha", "missing", nullptr, ""},
        {"Gamma", "Name", "none", "none"},
        {"Alpha", "key", "not in this section", "not in this section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ReadString(c.section, c.key, c.def, file), c.expected);
    }
    // A missing file is treated like a missing key: the default comes back.
    EXPECT_EQ(ReadString("Alpha", "Name", "d", folder / "no such file.ini"), "d");
}

TEST(ProfileContract, LongValueIsCutToTheBuffer) {
    TestFolder folder;
    folder.Write("sample.ini", kSample);
    char buffer[5] = "";
    // Five bytes hold four characters and the terminator, so "Island Day" is cut to "Isla" and the
    // count is 4.
    EXPECT_EQ(GetPrivateProfileStringA("Alpha", "Name", "", buffer, sizeof buffer,
                                       (folder / "sample.ini").c_str()),
              4u);
    EXPECT_STREQ(buffer, "Isla");
}

TEST(ProfileContract, IntegerTakesSignAndLeadingDigits) {
    TestFolder folder;
    folder.Write("numbers.ini",
                 "[N]\r\nplain=300\r\nneg=-56\r\nplus=+7\r\ntail=12abc\r\nword=abc\r\n"
                 "spaced=  99  \r\nempty=\r\nsign=-\r\n");
    std::string file = folder / "numbers.ini";
    // The default is used only when the key is missing. A key that is there but has no digits,
    // like "abc" or a lone "-", gives 0. Negative numbers come back in an unsigned type, so -56
    // reads as 4294967240.
    struct Case {
        const char* key;
        INT def;
        UINT expected;
    } cases[] = {
        {"plain", 5, 300u},
        {"neg", 5, static_cast<UINT>(-56)},
        {"plus", 5, 7u},
        {"tail", 5, 12u},
        {"word", 5, 0u},
        {"spaced", 5, 99u},
        {"sign", 5, 0u},
        {"missing", 5, 5u},
        {"missing", -3, static_cast<UINT>(-3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The file has [N], so asking for "n" also shows that integer reads ignore the case of the
        // section.
        EXPECT_EQ(GetPrivateProfileIntA("n", c.key, c.def, file.c_str()), c.expected);
    }
}

TEST(ProfileContract, NullSectionOrKeyListsNames) {
    TestFolder folder;
    folder.Write("sample.ini", kSample);
    std::string file = folder / "sample.ini";
    char buffer[256];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str());
    // Names come in file order, without the blanks inside the brackets.
    EXPECT_EQ(SplitList(buffer, n), (std::vector<std::string>{"Alpha", "Beta Section"}));
    EXPECT_EQ(buffer[n], '\0');
    n = GetPrivateProfileStringA("alpha", nullptr, "", buffer, sizeof buffer, file.c_str());
    // Keys keep the spelling of the file. The empty one is listed too, while the comment lines are
    // not.
    EXPECT_EQ(SplitList(buffer, n),
              (std::vector<std::string>{"Name", "Quoted", "single", "Empty", "Number"}));
    EXPECT_EQ(buffer[n], '\0');

    // Too small: the list is cut, ends with two NULs, and the result is size - 2.
    char small[8];
    n = GetPrivateProfileStringA(nullptr, nullptr, "", small, sizeof small, file.c_str());
    // "Alpha" and its NUL fill exactly the 6 bytes that are left once two are set aside for the
    // closing NULs, so nothing of the second name gets in.
    EXPECT_EQ(n, sizeof small - 2);
    EXPECT_EQ(small[6], '\0');
    EXPECT_EQ(small[7], '\0');
    EXPECT_STREQ(small, "Alpha");
}

TEST(ProfileContract, WriteChangesOnlyItsKeyAndKeepsTheRest) {
    TestFolder folder;
    folder.Write("sample.ini", kSample);
    std::string file = folder / "sample.ini";
    // The three writes take three different routes: changing a key found under another case,
    // adding a key to an existing section, and adding a new section.
    ASSERT_TRUE(WritePrivateProfileStringA("ALPHA", "number", "7", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Beta Section", "Added", "new", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Delta", "First", "1", file.c_str()));

    EXPECT_EQ(GetPrivateProfileIntA("Alpha", "Number", 0, file.c_str()), 7u);
    EXPECT_EQ(ReadString("beta section", "added", "", file), "new");
    EXPECT_EQ(ReadString("delta", "first", "", file), "1");
    EXPECT_EQ(ReadString("Alpha", "Name", "", file), "Island Day");
    EXPECT_EQ(ReadString("Beta Section", "key", "", file), "beta value");

    // The other lines, comments included, are still there, in order, with their CRLF. (The
    // platform keeps every line byte for byte; the system's own service may tidy the blanks
    // around names, so those lines are checked by reading them back above.)
    std::string text = folder.Read("sample.ini");
    size_t at = 0;
    for (const char* line :
         {"; settings of the sample\r\n", "[Alpha]\r\n", "Quoted=\"  padded  \"\r\n",
          "single='x'\r\n", "Empty=\r\n", "; a comment inside\r\n", "key=beta value\r\n"}) {
        // Each search starts just past the previous match, so a line that survived but moved ahead
        // of an earlier one is not found.
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + 1;
    }
    // This covers the added lines as well as the old ones. The test for i > 0 keeps the look back
    // inside the text when the very first byte is a line feed.
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare LF at " << i;
        }
}

TEST(ProfileContract, NullValueDeletesKeyNullKeyDeletesSection) {
    TestFolder folder;
    folder.Write("sample.ini", kSample);
    std::string file = folder / "sample.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("alpha", "NAME", nullptr, file.c_str()));
    EXPECT_EQ(ReadString("Alpha", "Name", "gone", file), "gone");
    // The neighbouring key must survive, as a null value removes one key and not its section.
    EXPECT_EQ(GetPrivateProfileIntA("Alpha", "Number", 0, file.c_str()), 42u);

    // With a null key the whole section goes.
    ASSERT_TRUE(WritePrivateProfileStringA("beta section", nullptr, nullptr, file.c_str()));
    EXPECT_EQ(ReadString("Beta Section", "key", "gone", file), "gone");
    char buffer[64];
    DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, file.c_str());
    // The header has to go along with the keys, or the emptied section would still be listed.
    EXPECT_EQ(SplitList(buffer, n), std::vector<std::string>{"Alpha"});
    // This comment stands above the first section and belongs to none, so neither deletion may
    // take it.
    EXPECT_NE(folder.Read("sample.ini").find("; settings of the sample\r\n"), std::string::npos);
}

TEST(ProfileContract, WriteCreatesAMissingFile) {
    TestFolder folder;
    std::string file = folder / "fresh.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Key", "value", file.c_str()));
    // The second write must add to the file that the first one created, not start it afresh.
    ASSERT_TRUE(WritePrivateProfileStringA("Section", "Other", "2", file.c_str()));
    EXPECT_EQ(ReadString("SECTION", "KEY", "", file), "value");
    EXPECT_EQ(GetPrivateProfileIntA("section", "other", 0, file.c_str()), 2u);
}

TEST(ProfileContract, AFolderInTheFilesPlaceReadsAsEmptyAndIsNotReplaced) {
    TestFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder.path() / "taken.ini"));
    // The file inside shows at the end that the folder was neither emptied nor made anew.
    folder.Write("taken.ini/inside.txt", "kept");
    std::string file = folder / "taken.ini";
    // Reading does not fail on a folder; both kinds of read fall back to the default.
    EXPECT_EQ(GetPrivateProfileIntA("Section", "Key", 7, file.c_str()), 7u);
    EXPECT_EQ(ReadString("Section", "Key", "none", file), "none");
    // Writing has nowhere to put the value, so it must report failure and leave the folder as it
    // was.
    EXPECT_FALSE(WritePrivateProfileStringA("Section", "Key", "value", file.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken.ini"));
    EXPECT_EQ(folder.Read("taken.ini/inside.txt"), "kept");
}

}  // namespace
