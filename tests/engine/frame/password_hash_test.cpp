// The stored password: a salted one-way form that fits the "Password" setting, survives the
// settings file, matches only its own text (without regard to case), and never shows the
// password or anything that gives it back.
#include "engine/frame/password_hash.h"

#include <gtest/gtest.h>
#include <winapi.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/base/base_state.h"
#include "engine/base/settings.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own Windows folder with no settings file in it and clears the settings in
// memory, so a stored password can come only from the test itself.
class StoredPassword : public ::testing::Test {
  protected:
    void SetUp() override {
        UseWindowsFolder("windows");
        ResetBaseState();
        ResetSettings();
    }
    void TearDown() override {
        ResetSettings();
        ResetBaseState();
        unsetenv("WINDIR");
    }

    // Decides which settings file is in use from now on. What is already in memory stays, so a
    // test that changes user also resets the state and reads the settings again.
    void UseWindowsFolder(const char* name) {
        fs::create_directories(dir_ / name);
        setenv("WINDIR", (dir_ / name).c_str(), 1);
    }

    std::string FileText(const char* folder) {
        std::ifstream in(dir_ / folder / kSettingsFile);
        // The file may have been created in lower case, which is a different name on a host that
        // tells the cases apart.
        if (!in) in.open(dir_ / folder / "tideplay.ini");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    test_support::TempFolder folder_{"password_hash"};
    const fs::path& dir_ = folder_.path();
};

// The URL-safe alphabet has '-' and '_' where plain base64 has '+' and '/'. The cast keeps isalnum
// defined for bytes above 127.
bool IsUrlSafeBase64(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

TEST_F(StoredPassword, TheStoredFormIsAVersionLetterAndBase64OfExactly39Characters) {
    const std::string longest(39, 'Z');
    // From 1 to 39 characters, with one text that has a byte above 127 and characters with a
    // meaning in a settings file. None of this may change the length or the alphabet of the stored
    // form.
    for (const char* text : {"A", "SECRET", longest.c_str(), "\xC4PFEL \"1;=2\""}) {
        ASSERT_EQ(ScramblePassword(text), 1) << text;
        const std::string stored = Settings.password;
        // The length adds up as 1 version letter, 16 characters of salt (12 bytes) and 22 of hash
        // (16 bytes), 39 in all.
        ASSERT_EQ(stored.size(), kPasswordStoredChars) << text;
        EXPECT_EQ(stored[0], kPasswordHashVersion) << text;
        for (char c : stored.substr(1)) EXPECT_TRUE(IsUrlSafeBase64(c)) << text << ": " << stored;
    }
}

TEST_F(StoredPassword, OnlyItsOwnTextMatchesWithoutRegardToCase) {
    ASSERT_EQ(ScramblePassword("SECRET"), 1);
    struct Case {
        const char* typed;
        bool matches;
    };
    // A space at the end counts as a character, and null is treated like an empty text: neither
    // matches while a password is stored.
    const Case cases[] = {
        {"SECRET", true},   {"secret", true}, {"SeCrEt", true},   {"SECRE", false},
        {"SECRETS", false}, {"", false},      {"SECRET ", false}, {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasswordMatches(c.typed), c.matches) << (c.typed ? c.typed : "(none)");

    // Made from lower case it is the same password.
    ASSERT_EQ(ScramblePassword("secret"), 1);
    EXPECT_TRUE(PasswordMatches("SECRET"));
}

TEST_F(StoredPassword, AnEmptyTextClearsThePasswordAndThenOnlyEmptyMatches) {
    ASSERT_EQ(ScramblePassword("SECRET"), 1);
    // Null clears the password just as an empty text does. The password is set again in each
    // round, so that both have something to clear.
    for (const char* empty : {"", static_cast<const char*>(nullptr)}) {
        ASSERT_EQ(ScramblePassword("SECRET"), 1);
        ASSERT_EQ(ScramblePassword(empty), 1);
        EXPECT_STREQ(Settings.password, "");
        EXPECT_TRUE(PasswordMatches(""));
        EXPECT_TRUE(PasswordMatches(nullptr));
        EXPECT_FALSE(PasswordMatches("SECRET"));
    }
}

TEST_F(StoredPassword, ThirtyNineCharactersCountAndTheRestIsCut) {
    const std::string password = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!?#";
    ASSERT_EQ(password.size(), 39u);
    ASSERT_EQ(ScramblePassword(password.c_str()), 1);
    EXPECT_TRUE(PasswordMatches(password.c_str()));
    EXPECT_FALSE(PasswordMatches(password.substr(0, 38).c_str()));
    // The fields take no more than 39; a longer text from elsewhere is the same password.
    EXPECT_TRUE(PasswordMatches((password + "MORE").c_str()));
    // Cut when stored as well as when compared: the 40th character is dropped here, and the 39
    // alone still match.
    ASSERT_EQ(ScramblePassword((password + "X").c_str()), 1);
    EXPECT_TRUE(PasswordMatches(password.c_str()));
}

TEST_F(StoredPassword, TheSamePasswordIsStoredDifferentlyEachTime) {
    ASSERT_EQ(ScramblePassword("SECRET"), 1);
    const std::string first = Settings.password;
    ASSERT_EQ(ScramblePassword("SECRET"), 1);
    const std::string second = Settings.password;
    EXPECT_NE(first, second);
    // Same length, different salt, different hash.
    EXPECT_NE(first.substr(1, 16), second.substr(1, 16));
    EXPECT_NE(first.substr(17), second.substr(17));
    // Puts the older value back after a newer one was made. It still matches because its salt is
    // part of the stored text and is not remembered elsewhere.
    std::snprintf(Settings.password, sizeof Settings.password, "%s", first.c_str());
    EXPECT_TRUE(PasswordMatches("SECRET"));
}

TEST_F(StoredPassword, AStoredValueOfAnotherFormMatchesNothing) {
    ASSERT_EQ(ScramblePassword("SECRET"), 1);
    const std::string good = Settings.password;
    std::string otherVersion = good;
    otherVersion[0] = 'B';
    std::string badCharacter = good;
    // '+' belongs to plain base64 but not to the URL-safe alphabet. Position 5 lies in the salt,
    // so the salt is checked for form too.
    badCharacter[5] = '+';
    // The last character of 16 bytes in base64 carries 2 bits; the other 4 must be 0.
    std::string loosePadding = good;
    // 22 characters carry 132 bits for the 128 of the hash. The last one can therefore be only A,
    // Q, g or w (0, 16, 32, 48); B is 1 and C is 2, so either sets a bit that must be 0.
    loosePadding.back() = loosePadding.back() == 'B' ? 'C' : 'B';
    std::string wrongHash = good;
    // Position 20 lies in the hash, which starts at 17. The value stays well formed and fails on
    // the comparison alone.
    wrongHash[20] = wrongHash[20] == 'A' ? 'B' : 'A';
    const std::string cases[] = {
        "\x7F\x66",  // the kind of value an engine that scrambled reversibly wrote
        otherVersion, badCharacter, loosePadding, wrongHash, good.substr(0, 38), "A",
    };
    for (const std::string& stored : cases) {
        std::snprintf(Settings.password, sizeof Settings.password, "%s", stored.c_str());
        // The empty text is tried because a value that cannot be read must not count as having no
        // password. The last text equals one of the stored values, which must not be compared as
        // plain text.
        for (const char* typed : {"SECRET", "", "\x7F\x66"})
            EXPECT_FALSE(PasswordMatches(typed)) << stored << " / " << typed;
    }
}

TEST_F(StoredPassword, TheSettingsFileKeepsItAndNeverShowsThePassword) {
    const char* password = "MOONFISH42";
    ASSERT_EQ(ScramblePassword(password), 1);
    const std::string stored = Settings.password;
    WriteSettings();
    ResetSettings();
    ReadSettings();
    EXPECT_EQ(std::string(Settings.password), stored);
    EXPECT_TRUE(PasswordMatches("moonfish42"));

    const std::string file = FileText("windows");
    ASSERT_NE(file.find("Password=" + stored), std::string::npos) << file;
    // The password is the same in either case, so the file is searched in lower case to find it
    // however it might be written.
    std::string lower = file;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("moonfish42"), std::string::npos) << file;
    // Not even a piece of it: no four characters of the password in a row.
    for (size_t i = 0; i + 4 <= std::strlen(password); ++i) {
        std::string piece(password + i, 4);
        for (char& c : piece) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(lower.find(piece), std::string::npos) << piece << " in " << file;
    }
    // Nothing that XOR or an offset undoes: the stored form has as many characters whatever the
    // password's length, and a one-letter change changes it all.
    ASSERT_EQ(ScramblePassword("MOONFISH43"), 1);
    const std::string other = Settings.password;
    EXPECT_EQ(other.size(), stored.size());
    size_t same = 0;
    // Skips the version letter and the salt and counts equal places in the 22 characters of hash.
    // Unrelated values agree in about one place of 64, so a few matches are chance and 8 would not
    // be.
    for (size_t i = 17; i < other.size(); ++i) same += other[i] == stored[i];
    EXPECT_LT(same, 8u);
}

TEST_F(StoredPassword, TwoUsersWithTheSamePasswordStoreDifferentValues) {
    std::string stored[2];
    const char* folders[2] = {"user1", "user2"};
    for (int user = 0; user < 2; ++user) {
        UseWindowsFolder(folders[user]);
        ResetBaseState();
        ResetSettings();
        ReadSettings();
        ASSERT_EQ(ScramblePassword("SAMEPASS"), 1);
        WriteSettings();
        const std::string file = FileText(folders[user]);
        const size_t at = file.find("Password=");
        ASSERT_NE(at, std::string::npos) << file;
        // "Password=" has 9 characters, so the value starts at at + 9 and runs to the end of the
        // line, CR or LF whichever comes first.
        stored[user] = file.substr(at + 9, file.find_first_of("\r\n", at) - at - 9);
        EXPECT_EQ(stored[user].size(), kPasswordStoredChars);
    }
    EXPECT_NE(stored[0], stored[1]);
    // Each user's file still opens with the password.
    for (int user = 0; user < 2; ++user) {
        // Runs after both files are written and reads each one into cleared settings, so a match
        // shows that the file alone holds all that is needed to check the password.
        UseWindowsFolder(folders[user]);
        ResetBaseState();
        ResetSettings();
        ReadSettings();
        EXPECT_TRUE(PasswordMatches("samepass")) << folders[user];
    }
}

}  // namespace
