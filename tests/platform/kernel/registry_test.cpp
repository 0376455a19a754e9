// The registry: keys and values, sizes, names without case, the file that keeps them across runs,
// damaged files and the atomic replacement.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host_test_support.h"
#include "platform/kernel/host_registry.h"
#include "test_folder.h"

namespace {

// A fresh Windows folder, so a fresh registry file, for one test.
class RegistryTest : public ::testing::Test {
  protected:
    // The body runs after the members below are set up, so the first registry call of the test
    // loads from the new WINDIR.
    RegistryTest() { platform::ForgetRegistry(); }
    // The body runs before the members are destroyed, so the loaded registry is dropped while its
    // folder is still the one in WINDIR. The next test then starts without these keys.
    ~RegistryTest() override { platform::ForgetRegistry(); }

    // Opens the key or makes it, and gives the caller a handle to close. A failure is recorded but
    // does not stop the test, and the handle may then be null.
    HKEY Create(const char* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  access, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }
    // Stores exactly the bytes given and adds no NUL, so callers that want one put it in the
    // string. The type can be changed to store other kinds of value.
    static LSTATUS SetText(HKEY key, const char* name, const std::string& bytes,
                           DWORD type = REG_SZ) {
        return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                              static_cast<DWORD>(bytes.size()));
    }
    // The value's bytes and type, or "<missing>".
    static std::string Get(HKEY key, const char* name, DWORD* type = nullptr) {
        DWORD size = 0;
        // The first query has no buffer and only learns the size. Any error ends up here,
        // including a handle that lacks the right to read.
        if (RegQueryValueExA(key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS)
            return "<missing>";
        // Sized exactly to the value, so the second query also shows that a buffer that just fits
        // is enough.
        std::string bytes(size, '\0');
        EXPECT_EQ(RegQueryValueExA(key, name, nullptr, type, reinterpret_cast<BYTE*>(bytes.data()),
                                   &size),
                  ERROR_SUCCESS);
        return bytes;
    }
    // Forgets everything, as a new process would, and reads one value of a key.
    static std::string ReadInNewRun(const char* path, const char* name) {
        // Callers close their own handles before this; what is read afterwards has to come from
        // the file.
        platform::ForgetRegistry();
        HKEY key = nullptr;
        // A different text from the one Get uses, so a test can tell a lost key from a lost value.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return "<no key>";
        std::string bytes = Get(key, name);
        RegCloseKey(key);
        return bytes;
    }

    // Declared ahead of windir, whose initializer needs this folder's path. Members are set up in
    // order of declaration.
    TestFolder windows;
    ScopedEnv windir{"WINDIR", windows.path().c_str()};
};

TEST_F(RegistryTest, CreateOpensExistingKeysAndMakesTheKeysAbove) {
    DWORD disposition = 0;
    // Neither Maker nor Program exists yet, so one call has to make the whole chain.
    HKEY key = Create("Software\\Maker\\Program", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // One backslash at the end is accepted and names the same key.
    key = Create("SOFTWARE\\maker\\PROGRAM\\", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    RegCloseKey(key);

    HKEY parent = nullptr;
    // This key was never created by name; it exists only because Program was made below it.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\MAKER", 0, KEY_READ, &parent),
              ERROR_SUCCESS);
    HKEY child = nullptr;
    // The path is taken relative to the handle, not to the root.
    EXPECT_EQ(RegOpenKeyExA(parent, "program", 0, KEY_READ, &child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExA(parent, "Other", 0, KEY_READ, &child), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);

    // Each of these paths has an empty part at the start or in the middle, unlike the single
    // trailing backslash accepted above.
    struct {
        const char* path;
        LSTATUS expected;
    } bad[] = {{"\\Software", ERROR_BAD_PATHNAME},
               {"Software\\\\Maker", ERROR_BAD_PATHNAME},
               {"\\", ERROR_BAD_PATHNAME}};
    for (const auto& test : bad) {
        HKEY none = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, test.path, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &none, nullptr),
                  test.expected)
            << test.path;
    }
}

// Covers the refusals that come before any value is looked at: a root other than the current
// user's, a handle that is not open, and a handle without the needed right.
TEST_F(RegistryTest, HandlesAndRootsAreChecked) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "x", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);

    key = Create("Software\\T");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A closed handle, and one never given out, are refused everywhere.
    HKEY stale = key;
    // A number made up here, to show that a handle is looked up and not simply used as a pointer.
    HKEY invented = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
    for (HKEY bad : {stale, invented}) {
        DWORD size = 4;
        // For the stale handle this is a second close, which must fail cleanly with an error code.
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExA(bad, "x", nullptr, nullptr, nullptr, &size),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(SetText(bad, "x", "y"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueA(bad, "x"), ERROR_INVALID_HANDLE);
    }

    // The rights a handle was opened with are kept.
    HKEY reader = Create("Software\\T", KEY_READ);
    EXPECT_EQ(SetText(reader, "x", "y"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, "x"), ERROR_ACCESS_DENIED);
    // KEY_WRITE allows setting values but not querying them, so this handle is the mirror image of
    // the reader.
    HKEY writer = Create("Software\\T", KEY_WRITE);
    EXPECT_EQ(SetText(writer, "x", std::string("y\0", 2)), ERROR_SUCCESS);
    // Eight bytes are plenty for the two stored, so the refusal below is about the right and not
    // the size.
    DWORD size = 8;
    BYTE data[8];
    EXPECT_EQ(RegQueryValueExA(writer, "x", nullptr, nullptr, data, &size), ERROR_ACCESS_DENIED);
    // The reader was opened before the value was set and still sees it, so handles share the key
    // and hold no copy of their own.
    EXPECT_EQ(Get(reader, "x"), std::string("y\0", 2));
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, QueryReportsTypesSizesAndTooSmallBuffers) {
    HKEY key = Create("Software\\Q");
    // Four different bytes, so their order shows: the value reads back as 78 56 34 12, lowest byte
    // first.
    const DWORD number = 0x12345678;
    ASSERT_EQ(
        RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), 4),
        ERROR_SUCCESS);
    // Control bytes, bytes above 0x7F and a line ending must all come back unchanged, so no text
    // conversion may happen on the way.
    std::string anyBytes("a\x01\xff\x80 z\r\n", 8);
    ASSERT_EQ(SetText(key, "Text", anyBytes + '\0'), ERROR_SUCCESS);
    std::string list("one\0two\0\0", 9);
    ASSERT_EQ(SetText(key, "List", list, REG_MULTI_SZ), ERROR_SUCCESS);
    // Zero bytes are a valid value, even for a string type without its NUL.
    ASSERT_EQ(SetText(key, "Empty", "", REG_SZ), ERROR_SUCCESS);

    struct {
        const char* name;
        DWORD type;
        std::string bytes;
    } stored[] = {{"number", REG_DWORD, std::string("\x78\x56\x34\x12", 4)},
                  {"TEXT", REG_SZ, anyBytes + '\0'},
                  {"List", REG_MULTI_SZ, list},
                  {"empty", REG_SZ, ""}};
    for (const auto& value : stored) {
        // None of the stored types is 99, so a type that was not filled in is noticed.
        DWORD type = 99;
        EXPECT_EQ(Get(key, value.name, &type), value.bytes) << value.name;
        EXPECT_EQ(type, value.type) << value.name;
        // Nothing is shorter than an empty value, and size() - 1 below would wrap around.
        if (value.bytes.empty()) continue;
        // One byte short: nothing copied, the size needed reported, the type still given.
        BYTE small[64];
        // The fill pattern makes a partial copy visible in the first byte.
        std::memset(small, 0xAA, sizeof small);
        DWORD size = static_cast<DWORD>(value.bytes.size() - 1);
        type = 99;
        EXPECT_EQ(RegQueryValueExA(key, value.name, nullptr, &type, small, &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, value.bytes.size());
        EXPECT_EQ(type, value.type);
        EXPECT_EQ(small[0], 0xAA);
    }
    DWORD size = 4;
    BYTE data[4];
    EXPECT_EQ(RegQueryValueExA(key, "absent", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    // A buffer without a size is refused, since the call could not know how much fits.
    EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, nullptr, data, nullptr),
              ERROR_INVALID_PARAMETER);
    // Four bytes are announced but no data is given.
    EXPECT_EQ(RegSetValueExA(key, "x", 0, REG_BINARY, nullptr, 4), ERROR_NOACCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SetReplacesDeleteRemovesAndTheDefaultValueHasNoName) {
    HKEY key = Create("Software\\S");
    EXPECT_EQ(SetText(key, "Name", "first"), ERROR_SUCCESS);
    // The other spelling hits the same value, and the type is replaced together with the bytes.
    EXPECT_EQ(SetText(key, "NAME", "second", REG_BINARY), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(Get(key, "name", &type), "second");
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    // A null name and an empty name both mean the default value, so what is set with one is read
    // with the other.
    EXPECT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, ""), "default");
    EXPECT_EQ(RegDeleteValueA(key, "nAmE"), ERROR_SUCCESS);
    EXPECT_EQ(Get(key, "Name"), "<missing>");
    EXPECT_EQ(RegDeleteValueA(key, "Name"), ERROR_FILE_NOT_FOUND);
    // Deleting the named value left the default one alone.
    EXPECT_EQ(Get(key, nullptr), "default");
    // Values straight under the root are kept too.
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "AtRoot", "r"), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(ReadInNewRun("Software\\S", ""), "default");
    // An empty path opens the root itself.
    EXPECT_EQ(ReadInNewRun("", "atroot"), "r");
    // The deletion reached the file too; otherwise the value would return with the next load.
    EXPECT_EQ(ReadInNewRun("Software\\S", "Name"), "<missing>");
}

TEST_F(RegistryTest, ANewRunSeesEveryChangeAndTheFileIsPrivate) {
    HKEY key = Create("Software\\Run\\Deep");
    // More than 65535 bytes, so a length kept in 16 bits would come back wrong.
    std::string big(70000, 'x');
    big[100] = '\xff';
    ASSERT_EQ(SetText(key, "Big", big, REG_BINARY), ERROR_SUCCESS);
    RegCloseKey(key);
    key = Create("Software\\Empty");  // a key without values is kept as well
    RegCloseKey(key);
    EXPECT_EQ(ReadInNewRun("software\\run\\deep", "big"), big);
    // "<missing>" and not "<no key>": the key was found, only the value is absent. The next line
    // shows the other answer.
    EXPECT_EQ(ReadInNewRun("Software\\Empty", "x"), "<missing>");
    EXPECT_EQ(ReadInNewRun("Software\\None", "x"), "<no key>");

    struct stat info;
    ASSERT_EQ(stat((windows / "registry.dat").c_str(), &info), 0);
    // Read and write for the owner and nothing for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A change that cannot be saved must be undone in memory as well, or the running program would see
// values that a new run does not.
TEST_F(RegistryTest, AFailedWriteLeavesTheOldFileAndTheOldValues) {
    HKEY key = Create("Software\\A");
    ASSERT_EQ(SetText(key, "v", "old"), ERROR_SUCCESS);
    // Taken right after the set, with the handle still open: a change is written out during the
    // call, not at close.
    std::string before = windows.Read("registry.dat");
    platform::SetRegistryFailBeforeRename(true);
    // Only failure is required here, not a particular code. Setting, deleting and creating all
    // save the file, so the switch stops each of them.
    EXPECT_NE(SetText(key, "v", "new"), ERROR_SUCCESS);
    EXPECT_NE(RegDeleteValueA(key, "v"), ERROR_SUCCESS);
    HKEY other = nullptr;
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\B", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &other, nullptr),
              ERROR_SUCCESS);
    platform::SetRegistryFailBeforeRename(false);
    // Read through the same handle with nothing forgotten, so this checks the values in memory and
    // the next line checks the file.
    EXPECT_EQ(Get(key, "v"), "old");
    EXPECT_EQ(windows.Read("registry.dat"), before);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(windows.path())) {
        (void)entry;
        ++files;
    }
    // Only registry.dat is there; the unfinished new copy is gone.
    EXPECT_EQ(files, 1);
    RegCloseKey(key);
    // The refused key did not get into the file either.
    EXPECT_EQ(ReadInNewRun("Software\\B", "v"), "<no key>");
}

// With a folder in the place of the file there is nothing to load, so keys read as absent. Changes
// are denied because saving would mean replacing something that is not a registry file.
TEST_F(RegistryTest, AFileThatIsNoFileReadsEmptyAndRefusesChanges) {
    std::filesystem::create_directory(windows.path() / "registry.dat");
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "v", "x"), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(std::filesystem::is_directory(windows.path() / "registry.dat"));
}

// Every cut and every garbled byte of a file of three keys and four values: reading never fails,
// and every record wholly before the damage is read back.
TEST_F(RegistryTest, ADamagedFileIsReadAsFarAsItIsSound) {
    struct Stored {
        const char* key;
        const char* name;
        std::string bytes;
    };
    // Covers two values in one key, bytes with a NUL among them, and a key below another, so that
    // damage can fall in different kinds of places.
    const Stored stored[] = {{"Software\\One", "a", "alpha"},
                             {"Software\\One", "b", std::string("\0\x01\x02", 3)},
                             {"Software\\Two", "c", "gamma"},
                             {"Software\\Two\\Three", "d", "delta"}};
    // The file's size after each value was written tells where each record ends.
    size_t endOf[4];
    // This relies on later records being added behind earlier ones, so that an end measured now
    // still holds in the finished file.
    for (int index = 0; index < 4; ++index) {
        HKEY key = Create(stored[index].key);
        ASSERT_EQ(SetText(key, stored[index].name, stored[index].bytes, REG_BINARY), ERROR_SUCCESS);
        RegCloseKey(key);
        endOf[index] = windows.Read("registry.dat").size();
    }
    const std::string whole = windows.Read("registry.dat");

    // firstBadByte is the index of the first byte that is lost or changed. A record counts as
    // sound if it ends at or before it: with a cut at endOf[1] the first two values must be read
    // and the last two may be gone.
    auto check = [&](const std::string& damaged, size_t firstBadByte, const std::string& what) {
        windows.Write("registry.dat", damaged);
        // Without this the values would come from memory and the damaged file would not be loaded.
        platform::ForgetRegistry();
        for (int index = 0; index < 4; ++index) {
            HKEY key = nullptr;
            std::string got = "<no key>";
            if (RegOpenKeyExA(HKEY_CURRENT_USER, stored[index].key, 0, KEY_READ, &key) ==
                ERROR_SUCCESS) {
                got = Get(key, stored[index].name);
                RegCloseKey(key);
            }
            // Beyond the damage a value is either gone or whole, never changed.
            if (endOf[index] <= firstBadByte || (got != "<missing>" && got != "<no key>")) {
                EXPECT_EQ(got, stored[index].bytes) << what << " value " << index;
            }
        }
        // A change still works and keeps the damaged bytes after what it writes.
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, "after", "x"), ERROR_SUCCESS) << what;
    };
    // Starts with an empty file and ends with one that lacks only its last byte. Each round writes
    // the file anew, so the value added by the round before does not matter.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        check(whole.substr(0, cut), cut, "cut at " + std::to_string(cut));
    for (size_t at = 0; at < whole.size(); ++at) {
        std::string garbled = whole;
        // XOR with a constant other than zero changes any byte, so no round tests an undamaged
        // file by accident.
        garbled[at] = static_cast<char>(garbled[at] ^ 0x5A);
        check(garbled, at, "garbled at " + std::to_string(at));
    }
}

TEST_F(RegistryTest, TheDamagedPartIsKeptByLaterWrites) {
    HKEY key = Create("Software\\K");
    ASSERT_EQ(SetText(key, "first", "1"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "second", "2"), ERROR_SUCCESS);
    RegCloseKey(key);
    std::string whole = windows.Read("registry.dat");
    whole.back() = static_cast<char>(whole.back() ^ 1);  // the last record fails its check
    windows.Write("registry.dat", whole);
    platform::ForgetRegistry();
    // Loads the damaged file and saves it again with one more value, which has to go ahead of the
    // bytes that could not be read.
    EXPECT_EQ(SetText(HKEY_CURRENT_USER, "new", "n"), ERROR_SUCCESS);
    std::string after = windows.Read("registry.dat");
    ASSERT_GE(after.size(), whole.size());
    // The last 30 bytes include the changed one, so finding them at the end shows that the damage
    // was carried over as it was and not repaired or dropped.
    std::string tail = whole.substr(whole.size() - 30);
    EXPECT_EQ(after.substr(after.size() - tail.size()), tail);
    EXPECT_EQ(ReadInNewRun("Software\\K", "first"), "1");
    // Its record is still in the file but fails its check, so the value stays absent after the
    // rewrite.
    EXPECT_EQ(ReadInNewRun("Software\\K", "second"), "<missing>");
    // Readable in a new run because it was written before the damaged part, where reading ends.
    EXPECT_EQ(ReadInNewRun("", "new"), "n");
}

}  // namespace
