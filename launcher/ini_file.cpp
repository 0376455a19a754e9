// The INI file over GetPrivateProfileStringA and WritePrivateProfileStringA.
#include "launcher/ini_file.h"

#include <winapi.h>

#include <climits>
#include <vector>

#include "launcher/forms.h"

namespace launcher {

bool ReadWholeNumber(const std::string& text, int* value) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    // Both an empty text and a lone sign stop here: for "-" the sign moves i to 1, which is
    // already the size.
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
        // The bound is one past INT_MAX so that the digits of -2147483648 get through before the
        // sign is applied. Testing after each digit also keeps v from overflowing, however long
        // the text is.
        if (v > static_cast<long long>(INT_MAX) + 1) return false;
    }
    if (negative) v = -v;
    // "2147483648" passes the loop and fails here, while "-2147483648" is accepted. The output is
    // written only after this test, so a failed call leaves it as it was.
    if (v < INT_MIN || v > INT_MAX) return false;
    *value = static_cast<int>(v);
    return true;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    // A value that does not fit is cut to 2047 characters, since the call keeps one place for the
    // closing null.
    std::vector<char> buffer(2048);
    DWORD n =
        GetPrivateProfileStringA(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                 static_cast<DWORD>(buffer.size()), fileName_.c_str());
    return std::string(buffer.data(), n);
}

int IniFile::ReadInteger(const std::string& section, const std::string& key,
                         int defaultValue) const {
    int value = defaultValue;
    // The empty default makes a missing key fail the parse, so it ends in defaultValue just as a
    // malformed number does.
    if (!ReadWholeNumber(ReadString(section, key, ""), &value)) return defaultValue;
    return value;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key,
                       bool defaultValue) const {
    // A word such as "true" is not a number and therefore gives the default, not true.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const std::string& section, const std::string& key,
                          const std::string& value) {
    if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), fileName_.c_str()))
        throw forms::Exception("Unable to write to " + fileName_);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
    WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace launcher
