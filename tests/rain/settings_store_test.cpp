// glimra's settings store: the defaults, every read rule, the cut of long texts, what is written
// and the round trip through the registry file.
#include "rain/settings_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <winapi.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/kernel/host_registry.h"
#include "support/temp_folder.h"

namespace {

// Store and Stored open this key themselves, past the settings store, so that the tests can plant
// and inspect raw bytes. It has to match the key the store uses, or planted values would never be
// loaded.
const char* const kKey = "Software\\vontu\\Glimra Screen Saver";

// The four bytes of a REG_DWORD, lowest first: 321 is 0x141 and gives 41 01 00 00, and -200 gives
// 38 FF FF FF.
std::string Number(int32_t number) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(number >> shift));
    return bytes;
}

// A fresh registry (its own Windows folder) and the defaults in RainSettings.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // WINDIR is set before the registry is forgotten, so that the next access finds the temporary
    // folder and not a registry held from an earlier test.
    SettingsStoreTest() {
        setenv("WINDIR", windows.path().c_str(), 1);
        platform::ForgetRegistry();
        ResetRainSettings();
    }
    ~SettingsStoreTest() override {
        platform::ForgetRegistry();
        unsetenv("WINDIR");
        // RainSettings is global, so changes left in it would reach the next test in the same
        // process.
        ResetRainSettings();
    }
    static void Store(const char* name, const std::string& bytes, DWORD type = REG_DWORD) {
        HKEY key = nullptr;
        // RegCreateKeyExA opens the key if it already exists, so repeated calls add to it or
        // replace a value. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The length comes from the string object, so embedded NULs are stored and no terminator
        // is added. Tests rely on this to plant unterminated texts.
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // The stored bytes of a value ("<missing>" when there is none) and its type.
    static std::string Stored(const char* name, DWORD* type = nullptr) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        DWORD size = 0;
        std::string bytes = "<missing>";
        // The first query passes no buffer and only asks for size and type; the second fetches the
        // bytes. A value of no bytes therefore gives an empty string, which differs from
        // "<missing>".
        if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
            bytes.assign(size, '\0');
            RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()),
                             &size);
        }
        RegCloseKey(key);
        return bytes;
    }
    // Loads as a fresh run of the program would.
    static void LoadInNewRun() {
        // Forgetting the registry makes the load depend on what reached the file. Resetting the
        // settings then makes a value that is ignored show its default, not what the test had put
        // there before.
        platform::ForgetRegistry();
        ResetRainSettings();
        LoadRainSettings();
    }
    static std::string Messages() {
        // The bar after each text keeps the cases apart: no messages give "", while one empty
        // message would give "|".
        std::string all;
        for (int index = 0; index < RainSettings.messageCount; ++index)
            all += std::string(RainSettings.messages[index]) + "|";
        return all;
    }

    // As a member it exists before the constructor's body uses its path and is destroyed only
    // after the destructor's body has run.
    test_support::TempFolder windows{"rain"};
};

TEST_F(SettingsStoreTest, AnEmptyRegistryGivesTheDefaultsAndGetsTheKey) {
    LoadInNewRun();
    EXPECT_EQ(RainSettings.messageSpeed, 150);
    EXPECT_EQ(RainSettings.decodeSpeed, 5);
    EXPECT_EQ(RainSettings.density, 32);
    EXPECT_EQ(RainSettings.fontSize, 12);
    EXPECT_TRUE(RainSettings.fontBold);
    EXPECT_TRUE(RainSettings.alwaysPreview);
    EXPECT_FALSE(RainSettings.randomize);
    EXPECT_STREQ(RainSettings.fontName, "MS Sans Serif");
    EXPECT_EQ(RainSettings.messageCount, 0);
    // The key was created, and stays for the next run.
    platform::ForgetRegistry();
    // "<missing>" and not "<no key>" shows both halves of the rule: loading creates the key but
    // does not write the defaults into it.
    EXPECT_EQ(Stored("MessageSpeed"), "<missing>");
}

TEST_F(SettingsStoreTest, NumbersAreTakenOnlyInTheirRangeAndFlagsWhenNonZero) {
    using Field = std::function<int()>;
    // The getters let one table check settings of different types. The rows hold their addresses,
    // so they must be declared before the table and outlive it.
    const Field messageSpeed = [] { return RainSettings.messageSpeed; };
    const Field decodeSpeed = [] { return RainSettings.decodeSpeed; };
    const Field density = [] { return RainSettings.density; };
    const Field fontSize = [] { return RainSettings.fontSize; };
    const Field fontBold = [] { return RainSettings.fontBold ? 1 : 0; };
    const Field alwaysPreview = [] { return RainSettings.alwaysPreview ? 1 : 0; };
    const Field randomize = [] { return RainSettings.randomize ? 1 : 0; };
    // A number out of range is dropped, not moved to the nearest limit: Density 51 gives the
    // default 32, not 50. Flags look at the whole number, so 0x100 is true although its lowest
    // byte is 0.
    struct Case {
        const char* name;
        std::string bytes;
        DWORD type;
        const Field* field;
        int expected;
    } cases[] = {
        {"GlimraSpeed", Number(0), REG_DWORD, &decodeSpeed, 5},
        {"GlimraSpeed", Number(11), REG_DWORD, &decodeSpeed, 5},
        {"GlimraSpeed", Number(1), REG_DWORD, &decodeSpeed, 1},
        {"GlimraSpeed", Number(10), REG_DWORD, &decodeSpeed, 10},
        {"Density", Number(4), REG_DWORD, &density, 32},
        {"Density", Number(5), REG_DWORD, &density, 5},
        {"Density", Number(50), REG_DWORD, &density, 50},
        {"Density", Number(51), REG_DWORD, &density, 32},
        {"FontSize", Number(31), REG_DWORD, &fontSize, 12},
        {"FontSize", Number(8), REG_DWORD, &fontSize, 8},
        {"FontSize", Number(30), REG_DWORD, &fontSize, 30},
        {"MessageSpeed", Number(49), REG_DWORD, &messageSpeed, 150},
        {"MessageSpeed", Number(50), REG_DWORD, &messageSpeed, 50},
        {"MessageSpeed", Number(500), REG_DWORD, &messageSpeed, 500},
        {"MessageSpeed", Number(501), REG_DWORD, &messageSpeed, 150},
        // The four bytes are a signed number: a huge unsigned one is negative, out of range.
        {"MessageSpeed", Number(-200), REG_DWORD, &messageSpeed, 150},
        // The type is not examined; fewer bytes leave the rest zero; more are not read at all.
        {"Density", Number(7), REG_SZ, &density, 7},
        {"Density", std::string("\x09", 1), REG_BINARY, &density, 9},
        {"Density", Number(7) + "x", REG_DWORD, &density, 32},
        {"FontBold", Number(0), REG_DWORD, &fontBold, 0},
        {"FontBold", Number(0x100), REG_DWORD, &fontBold, 1},
        {"Randomize", Number(1), REG_DWORD, &randomize, 1},
        {"Randomize", Number(-1), REG_DWORD, &randomize, 1},
        {"Randomize", Number(0), REG_DWORD, &randomize, 0},
        {"Preview", Number(0), REG_DWORD, &alwaysPreview, 0},
        // What the writer stores under "Previews" is not read back.
        {"Previews", Number(0), REG_DWORD, &alwaysPreview, 1},
        {"FontBold", Number(0) + "x", REG_DWORD, &fontBold, 1},
    };
    for (const Case& test : cases) {
        platform::ForgetRegistry();
        // Each case needs an empty registry. Otherwise the "Preview" value of 0 from one row would
        // still be there for the "Previews" row and turn its expected 1 into 0.
        std::filesystem::remove(windows.path() / "registry.dat");
        Store(test.name, test.bytes, test.type);
        LoadInNewRun();
        EXPECT_EQ((*test.field)(), test.expected)
            << test.name << " stored as " << test.bytes.size() << " bytes";
    }
}

TEST_F(SettingsStoreTest, TheFontNameIsTakenToItsFirstNulAndCutToItsSlot) {
    // The slot holds 32 bytes with the NUL, so 40 letters come back as 31. Data of 4096 bytes is
    // still read and cut, while one byte more makes the whole value ignored and leaves the
    // default. A leading NUL is a valid empty name and does not bring the default back.
    struct Case {
        std::string stored;
        const char* expected;
    } cases[] = {
        {std::string("Courier New\0", 12), "Courier New"},
        {"Arial", "Arial"},  // no terminator: up to the end of the data
        {std::string("Ab\0cd", 5), "Ab"},
        {std::string(40, 'F'), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
        {std::string(4096, 'G'), "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG"},
        {std::string(4097, 'H'), "MS Sans Serif"},  // more than the buffer: ignored
        {std::string("\0", 1), ""},
    };
    for (const Case& test : cases) {
        // The same value is overwritten for each case, so nothing from the case before can show
        // through.
        Store("FontName", test.stored, REG_SZ);
        LoadInNewRun();
        EXPECT_STREQ(RainSettings.fontName, test.expected) << test.stored.size() << " bytes";
    }
}

TEST_F(SettingsStoreTest, TheMessageListStopsAtAnEmptyTextAHighByteOrSixteen) {
    std::string seventeen;
    std::string sixteenRead;
    for (int index = 0; index < 17; ++index) {
        // The NUL is added as a char; a "\0" literal would append nothing, as it ends at its first
        // byte.
        seventeen += "m" + std::to_string(index) + '\0';
        if (index < 16) sixteenRead += "m" + std::to_string(index) + "|";
    }
    const std::string longText(70, 'L');
    // A text is cut to 63 characters and its NUL, but reading goes on after its full stored
    // length: 70 letters followed by "x" give two messages, not a third made of the leftover
    // letters. A high byte at the start of a text ends the list there and keeps the texts before
    // it.
    struct Case {
        std::string stored;
        std::string expected;
    } cases[] = {
        {std::string("one\0two\0\0three\0\0", 17), "one|two|"},
        {std::string("one\0\x80two\0three\0\0", 17), "one|"},
        {std::string("\xff\0two\0\0", 7), ""},
        {std::string("\0", 1), ""},
        {"", ""},
        {std::string("one\0last", 8), "one|last|"},  // the last text without its NUL
        {seventeen + '\0', sixteenRead},
        {longText + '\0' + "x" + '\0' + '\0', std::string(63, 'L') + "|x|"},
        {std::string(4097, 'a'), ""},                        // more than the buffer: ignored
        {std::string("caf\xe9\0ok\0\0", 9), "caf\xe9|ok|"},  // only a first byte stops the list
    };
    for (const Case& test : cases) {
        Store("Messages", test.stored, REG_MULTI_SZ);
        LoadInNewRun();
        EXPECT_EQ(Messages(), test.expected) << test.stored.size() << " bytes";
    }
}

TEST_F(SettingsStoreTest, SavingWritesEveryValueWithItsTypeAndLength) {
    // Each setting gets a value other than its default, so that a writer which skipped a field or
    // stored the default would be noticed.
    RainSettings.messageSpeed = 321;
    RainSettings.decodeSpeed = 9;
    RainSettings.density = 6;
    RainSettings.fontSize = 29;
    RainSettings.fontBold = false;
    RainSettings.alwaysPreview = false;
    RainSettings.randomize = true;
    std::strcpy(RainSettings.fontName, "DejaVu Sans");
    std::strcpy(RainSettings.messages[0], "FOLLOW");
    std::strcpy(RainSettings.messages[1], "KNOCK KNOCK");
    RainSettings.messageCount = 2;
    SaveRainSettings();
    // Drops the registry held in memory, so the checks below see what was written to the file.
    platform::ForgetRegistry();

    // The lengths include the terminators: "FOLLOW" takes 7 bytes and "KNOCK KNOCK" 12, and the
    // NUL that closes the list makes 20.
    struct {
        const char* name;
        DWORD type;
        std::string bytes;
    } expected[] = {
        {"MessageSpeed", REG_DWORD, Number(321)},
        {"GlimraSpeed", REG_DWORD, Number(9)},
        {"Density", REG_DWORD, Number(6)},
        {"FontSize", REG_DWORD, Number(29)},
        {"FontBold", REG_DWORD, Number(0)},
        {"Previews", REG_DWORD, Number(0)},
        {"Randomize", REG_DWORD, Number(1)},
        {"FontName", REG_SZ, std::string("DejaVu Sans\0", 12)},
        {"Messages", REG_MULTI_SZ, std::string("FOLLOW\0KNOCK KNOCK\0\0", 20)},
    };
    for (const auto& value : expected) {
        DWORD type = 0;
        EXPECT_EQ(Stored(value.name, &type), value.bytes) << value.name;
        EXPECT_EQ(type, value.type) << value.name;
    }
    // The flag is written only as "Previews". Since the reader looks for "Preview", a saved false
    // does not survive a reload.
    EXPECT_EQ(Stored("Preview"), "<missing>");

    // Saving no messages must replace the two stored above, not leave them. What remains is the
    // closing NUL alone, which reads back as an empty list.
    RainSettings.messageCount = 0;
    SaveRainSettings();
    EXPECT_EQ(Stored("Messages"), std::string(1, '\0'));
    LoadInNewRun();
    EXPECT_EQ(RainSettings.messageCount, 0);
}

TEST_F(SettingsStoreTest, FullSlotsAreCutWhenSavedNeverReadPast) {
    std::memset(RainSettings.fontName, 'N', sizeof RainSettings.fontName);  // no NUL at all
    // Fills all the slots as one run without a NUL, so a writer that looked for a terminator would
    // run from one message into the next.
    std::memset(RainSettings.messages, 'M', sizeof RainSettings.messages);
    RainSettings.messageCount = 99;  // more than the list holds: only its sixteen slots count
    SaveRainSettings();
    EXPECT_EQ(Stored("FontName"), std::string(31, 'N') + '\0');
    std::string list;
    for (int index = 0; index < 16; ++index) list += std::string(63, 'M') + '\0';
    // A full list takes 16 * 64 + 1 = 1025 bytes, well within the 4096 the reader accepts, so even
    // the longest saved list can be loaded again.
    EXPECT_EQ(Stored("Messages"), list + '\0');
    LoadInNewRun();
    EXPECT_EQ(RainSettings.messageCount, 16);
    EXPECT_EQ(std::string(RainSettings.messages[15]), std::string(63, 'M'));
}

TEST_F(SettingsStoreTest, WhatIsSavedIsLoadedByTheNextRun) {
    // 500, 1 and 50 lie on the ends of their accepted ranges, so a limit that was off by one would
    // lose them on the way back.
    RainSettings.messageSpeed = 500;
    RainSettings.decodeSpeed = 1;
    RainSettings.density = 50;
    RainSettings.fontSize = 8;
    RainSettings.fontBold = false;
    RainSettings.randomize = true;
    RainSettings.alwaysPreview = false;
    std::strcpy(RainSettings.fontName, "Liberation Serif");
    // The empty text in the middle is the hard case for this format: its lone NUL looks the same
    // as the one that closes the list.
    const char* texts[] = {"ALPHA", "", "GAMMA"};
    for (int index = 0; index < 3; ++index) std::strcpy(RainSettings.messages[index], texts[index]);
    RainSettings.messageCount = 3;
    SaveRainSettings();

    LoadInNewRun();
    EXPECT_EQ(RainSettings.messageSpeed, 500);
    EXPECT_EQ(RainSettings.decodeSpeed, 1);
    EXPECT_EQ(RainSettings.density, 50);
    EXPECT_EQ(RainSettings.fontSize, 8);
    EXPECT_FALSE(RainSettings.fontBold);
    EXPECT_TRUE(RainSettings.randomize);
    EXPECT_TRUE(RainSettings.alwaysPreview);  // written as "Previews", read as "Preview"
    EXPECT_STREQ(RainSettings.fontName, "Liberation Serif");
    // An empty message ends the list when it is read back.
    EXPECT_EQ(Messages(), "ALPHA|");
}

TEST_F(SettingsStoreTest, ADamagedRegistryFileGivesTheDefaults) {
    std::FILE* file = std::fopen((windows.path() / "registry.dat").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("\x01\x02 not a registry at all", file);
    // Closing flushes the buffered bytes, so the load below finds the damaged file and not an
    // empty one.
    std::fclose(file);
    LoadInNewRun();
    EXPECT_EQ(RainSettings.density, 32);
    EXPECT_STREQ(RainSettings.fontName, "MS Sans Serif");
    // Saving over the damaged file has to leave a registry that can be read again.
    SaveRainSettings();
    LoadInNewRun();
    EXPECT_EQ(RainSettings.density, 32);
    // The loaded 32 proves little, as it is also the default. Only the stored bytes show that the
    // save reached the registry.
    EXPECT_EQ(Stored("Density"), Number(32));
}

}  // namespace
