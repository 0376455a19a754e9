// The registry calls as glimra relies on them: keys made and opened, values of the three types,
// sizes and too-small buffers, names without case, the rights of a handle.
#include <gtest/gtest.h>
#include <winapi.h>

#include <cstring>
#include <string>

namespace {

// Takes one key under HKEY_CURRENT_USER through its whole use: create, store three values, query
// them, delete one, then reopen for reading only. The steps build on each other, as the later ones
// expect the key and values the earlier ones left. Only the public calls are used, with no switch
// and no folder of its own. The key is not deleted at the end, so a later run may find it there.
const char* const kTestKey = "Software\\tidesuite contract\\Registry";

TEST(RegistryContract, ValuesKeepTheirTypeAndBytesAndNamesIgnoreCase) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    // The disposition is left unchecked here, because an earlier run may already have made the
    // key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    const DWORD number = 1234567;
    const std::string text("Glimra\0", 7);
    // Two strings with a NUL each and one more NUL to end the list: 4 + 4 + 1 = 9 bytes. The
    // explicit length keeps them all.
    const std::string list("one\0two\0\0", 9);
    ASSERT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                             static_cast<DWORD>(text.size())),
              ERROR_SUCCESS);
    ASSERT_EQ(
        RegSetValueExA(key, "List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list.data()),
                       static_cast<DWORD>(list.size())),
        ERROR_SUCCESS);

    // The names are spelled differently from the ones stored above, so each lookup also tests
    // matching without case.
    struct {
        const char* name;
        DWORD type;
        std::string bytes;
    } stored[] = {{"NUMBER", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4)},
                  {"text", REG_SZ, text},
                  {"lIST", REG_MULTI_SZ, list}};
    for (const auto& value : stored) {
        DWORD type = 0;
        DWORD size = 0;
        // A null buffer asks for the type and size alone.
        EXPECT_EQ(RegQueryValueExA(key, value.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, value.bytes.size()) << value.name;
        EXPECT_EQ(type, value.type) << value.name;
        BYTE data[64];
        // Two bytes are too few even for the smallest value, the 4-byte number.
        size = 2;
        EXPECT_EQ(RegQueryValueExA(key, value.name, nullptr, &type, data, &size), ERROR_MORE_DATA);
        EXPECT_EQ(size, value.bytes.size()) << value.name;
        // The failed call overwrote size with the size needed, so the real capacity has to be set
        // again.
        size = sizeof data;
        EXPECT_EQ(RegQueryValueExA(key, value.name, nullptr, &type, data, &size), ERROR_SUCCESS);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), value.bytes) << value.name;
    }

    EXPECT_EQ(RegDeleteValueA(key, "number"), ERROR_SUCCESS);
    DWORD size = 4;
    BYTE data[4];
    // The buffer would hold the number, so the error can only mean that the value is gone.
    EXPECT_EQ(RegQueryValueExA(key, "Number", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "Number"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // Made once, then opened as it is, under any spelling.
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\TIDESUITE CONTRACT\\registry", 0, nullptr,
                        REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &key, &disposition),
        ERROR_SUCCESS);
    // Finding the existing key shows that case is ignored in every part of the path.
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    // A handle opened for reading cannot change values.
    EXPECT_EQ(RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                             sizeof number),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The key above exists and only the last part is missing; opening does not create it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\tidesuite contract\\Missing", 0, KEY_READ,
                            &key),
              ERROR_FILE_NOT_FOUND);
}

}  // namespace
