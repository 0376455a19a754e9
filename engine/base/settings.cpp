#include "engine/base/settings.h"

#include <winapi.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/base/base_state.h"

SettingsRecord Settings;

namespace {

enum class Field { Text, Word, Byte };

// One row per key, in the file's order: every reader and writer of the settings goes by it.
struct SettingKey {
    const char* key;
    Field field;
    size_t offset;  // into SettingsRecord
    size_t size;    // of a text field, terminator included
    bool written;
};

constexpr SettingKey kKeys[] = {
    {"SourceDir", Field::Text, offsetof(SettingsRecord, sourceDir),
     sizeof(SettingsRecord::sourceDir), false},
    {"Background", Field::Word, offsetof(SettingsRecord, background), 0, true},
    {"Clouds", Field::Word, offsetof(SettingsRecord, clouds), 0, true},
    {"Waves", Field::Word, offsetof(SettingsRecord, waves), 0, true},
    {"Sounds", Field::Word, offsetof(SettingsRecord, sounds), 0, true},
    {"Password", Field::Text, offsetof(SettingsRecord, password), sizeof(SettingsRecord::password),
     true},
    {"NumDays", Field::Byte, offsetof(SettingsRecord, numDays), 0, true},
    {"Introduction", Field::Byte, offsetof(SettingsRecord, introduction), 0, true},
    {"CurrentYear", Field::Word, offsetof(SettingsRecord, currentYear), 0, true},
    {"CurrentMonth", Field::Word, offsetof(SettingsRecord, currentMonth), 0, true},
    {"CurrentDay", Field::Word, offsetof(SettingsRecord, currentDay), 0, true},
    {"StartTime", Field::Word, offsetof(SettingsRecord, startTime), 0, true},
};

char* Bytes(const SettingKey& k) {
    return reinterpret_cast<char*>(&Settings) + k.offset;
}
int16_t* Word(const SettingKey& k) {
    return reinterpret_cast<int16_t*>(Bytes(k));
}
int8_t* Byte(const SettingKey& k) {
    return reinterpret_cast<int8_t*>(Bytes(k));
}

// The current drive and folder, "C:\FOLDER"; empty when it does not fit the field.
void CurrentFolderInto(char* field, size_t size) {
    if (!_getcwd(field, static_cast<int>(size))) field[0] = '\0';
}

// ---------------------------------------------------------------------------------------------
// Whether the settings file can be used.
//
// The file is shared with the launcher and may hold the user's other sections. One that is there
// but cannot be read whole must not be taken for a missing one, or the write at exit would put a
// file made from the defaults in its place. The checks use only calls the Windows interface has
// too (the folder, the attributes, the C runtime's open), so the same source works there.

enum class FileUse {
    Missing,   // nothing there: the defaults, and the write at exit makes the file
    Usable,    // read it, write it back
    ReadOnly,  // read it, leave it as it is
    Unusable,  // run on the defaults, leave it as it is
};

struct FileCheck {
    FileUse use = FileUse::Missing;
    std::string path;
    std::string reason;  // for ReadOnly and Unusable: what the file is
};

// The file the private-profile service reads for the bare name: in the Windows folder.
std::string SettingsPath() {
    char folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    if (length == 0 || length >= sizeof folder) return kSettingsFile;
    std::string path(folder, length);
    const bool hostStyle =
        path.find('/') != std::string::npos && path.find('\\') == std::string::npos;
    if (path.back() != '/' && path.back() != '\\') path += hostStyle ? '/' : '\\';
    return path + kSettingsFile;
}

FileCheck CheckSettingsFile() {
    FileCheck check;
    check.path = SettingsPath();
    auto refuse = [&check](FileUse use, std::string reason) {
        check.use = use;
        check.reason = std::move(reason);
        return check;
    };
    const DWORD attributes = GetFileAttributesA(check.path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return check;
        return refuse(FileUse::Unusable,
                      "cannot be looked at (system error " + std::to_string(error) + ")");
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return refuse(FileUse::Unusable, "is a folder");
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return refuse(FileUse::Unusable, "is not a regular file");
    FILE* file = win_fopen(check.path.c_str(), "rb");
    if (!file) {
        const int error = errno;
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && error == ENOENT)
            return refuse(FileUse::Unusable, "is a symbolic link to nothing");
        return refuse(FileUse::Unusable,
                      std::string("cannot be read (") + std::strerror(error) + ")");
    }
    const bool measured = std::fseek(file, 0, SEEK_END) == 0;
    const long size = measured ? std::ftell(file) : -1;
    std::fclose(file);
    if (size < 0 || static_cast<unsigned long>(size) > kSettingsFileMaxBytes)
        return refuse(FileUse::Unusable,
                      "is larger than " + std::to_string(kSettingsFileMaxBytes) + " bytes");
    if (attributes & FILE_ATTRIBUTE_READONLY) return refuse(FileUse::ReadOnly, "is read-only");
    check.use = FileUse::Usable;
    return check;
}

// Once a file has been found that must be left as it is, no write goes to it in this run (even
// if it becomes usable meanwhile: what is in memory would then replace what the user has), and
// the reason is said once.
void RefuseWrites(const FileCheck& check) {
    BaseState::SettingsFile& state = Base.settingsFile;
    state.writeRefused = true;
    if (state.reported) return;
    state.reported = true;
    if (check.use == FileUse::ReadOnly)
        std::fprintf(stderr, "settings: %s %s; the settings are read from it but not saved\n",
                     check.path.c_str(), check.reason.c_str());
    else
        std::fprintf(stderr,
                     "settings: %s %s; running on the default settings, and the file is left as "
                     "it is\n",
                     check.path.c_str(), check.reason.c_str());
}

}  // namespace

void ReadSettings() {
    const FileCheck check = CheckSettingsFile();
    if (check.use == FileUse::ReadOnly || check.use == FileUse::Unusable) RefuseWrites(check);
    const bool readFile = check.use != FileUse::Unusable;
    for (const SettingKey& k : kKeys) {
        if (k.offset == offsetof(SettingsRecord, sourceDir)) CurrentFolderInto(Bytes(k), k.size);
        if (!readFile) continue;
        switch (k.field) {
            case Field::Text: {
                // The read copies the default into the buffer before it overwrites it, so the
                // field's current value is first taken aside.
                char current[80];
                std::snprintf(current, sizeof current, "%s", Bytes(k));
                GetPrivateProfileStringA(kSettingsSection, k.key, current, Bytes(k),
                                         static_cast<DWORD>(k.size), kSettingsFile);
                break;
            }
            case Field::Word:
                *Word(k) = static_cast<int16_t>(
                    GetPrivateProfileIntA(kSettingsSection, k.key, *Word(k), kSettingsFile));
                break;
            case Field::Byte:
                *Byte(k) = static_cast<int8_t>(
                    GetPrivateProfileIntA(kSettingsSection, k.key, *Byte(k), kSettingsFile) &
                    0xFFu);
                break;
        }
    }
}

void WriteSettings() {
    if (!Base.settingsFile.writeRefused) {
        // The file may have changed since it was read.
        const FileCheck check = CheckSettingsFile();
        if (check.use == FileUse::ReadOnly || check.use == FileUse::Unusable) RefuseWrites(check);
    }
    if (Base.settingsFile.writeRefused) return;
    for (const SettingKey& k : kKeys) {
        if (!k.written) continue;
        char text[80];
        switch (k.field) {
            case Field::Text:
                std::snprintf(text, sizeof text, "%s", Bytes(k));
                break;
            case Field::Word:
                std::snprintf(text, sizeof text, "%u",
                              static_cast<unsigned>(static_cast<uint16_t>(*Word(k))));
                break;
            case Field::Byte: {
                int8_t value = *Byte(k);
                if (k.offset == offsetof(SettingsRecord, introduction) &&
                    Settings.savedProgress != 0)
                    value = Settings.savedProgress;
                // Widened with its sign to 16 bits: -1 is written as 65535.
                std::snprintf(
                    text, sizeof text, "%u",
                    static_cast<unsigned>(static_cast<uint16_t>(static_cast<int16_t>(value))));
                break;
            }
        }
        if (!WritePrivateProfileStringA(kSettingsSection, k.key, text, kSettingsFile)) {
            // The keys after this one would fail the same way.
            std::fprintf(stderr, "settings: %s could not be written (system error %lu at \"%s\")\n",
                         SettingsPath().c_str(), static_cast<unsigned long>(GetLastError()), k.key);
            return;
        }
    }
}

void ResetSettings() {
    Settings = SettingsRecord{};
}

void StartTimeHalfHour(int16_t value, int16_t* hours, int16_t* minutes) {
    // Computed on the unsigned 16-bit value, so a damaged negative entry still lands in range.
    unsigned v = static_cast<uint16_t>(value);
    if (hours) *hours = static_cast<int16_t>((v / 100) % 24);
    if (minutes) *minutes = static_cast<int16_t>(v % 100 < 30 ? 0 : 30);
}
