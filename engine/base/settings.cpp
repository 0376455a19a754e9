#include "engine/base/settings.h"

#include <winapi.h>

#include <cstddef>
#include <cstdio>
#include <cstring>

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

}  // namespace

void ReadSettings() {
    for (const SettingKey& k : kKeys) {
        switch (k.field) {
            case Field::Text: {
                if (k.offset == offsetof(SettingsRecord, sourceDir))
                    CurrentFolderInto(Bytes(k), k.size);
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
        WritePrivateProfileStringA(kSettingsSection, k.key, text, kSettingsFile);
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
