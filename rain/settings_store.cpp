// The settings store. Every number and flag is described once, in kSettingTable (name, type,
// default, range); the defaults, the reader and the writer all walk that table.
//
// "Always Preview" is written under "Previews" and read under "Preview", as the names have always
// stood: a stored choice is not read back, and alwaysPreview starts every run at its default
// (on). The configuration dialog relies on that: its Preview button starts disabled, which is
// right only while the flag starts on. Reading "Previews" instead would need the dialog to
// enable the button at start when the flag is off; we keep the names as they stand.
#include "settings_store.h"

#include <winapi.h>

#include <cstdint>
#include <cstring>

RainSettingsRecord RainSettings{};

namespace rain_internal {
namespace {

constexpr const char* kKeyName = "Software\\vontu\\Glimra Screen Saver";
constexpr const char* kDefaultFontName = "MS Sans Serif";
// The buffer the text values are read into; longer values are ignored.
constexpr DWORD kTextBufferBytes = 4096;

enum class SettingType { Number, Flag };

struct SettingEntry {
    const char* readName;
    const char* writeName;
    SettingType type;
    int defaultValue;
    int lowest;  // a number outside lowest..highest is not taken
    int highest;
    int writeOrder;  // the place of the value among the written ones
    int RainSettingsRecord::*number;
    bool RainSettingsRecord::*flag;
};

// In the order the values are read.
constexpr SettingEntry kSettingTable[] = {
    {"MessageSpeed", "MessageSpeed", SettingType::Number, 150, 50, 500, 0,
     &RainSettingsRecord::messageSpeed, nullptr},
    {"GlimraSpeed", "GlimraSpeed", SettingType::Number, 5, 1, 10, 1,
     &RainSettingsRecord::decodeSpeed, nullptr},
    {"Density", "Density", SettingType::Number, 32, 5, 50, 2, &RainSettingsRecord::density,
     nullptr},
    {"FontSize", "FontSize", SettingType::Number, 12, 8, 30, 3, &RainSettingsRecord::fontSize,
     nullptr},
    {"FontBold", "FontBold", SettingType::Flag, 1, 0, 1, 6, nullptr, &RainSettingsRecord::fontBold},
    {"Preview", "Previews", SettingType::Flag, 1, 0, 1, 4, nullptr,
     &RainSettingsRecord::alwaysPreview},
    {"Randomize", "Randomize", SettingType::Flag, 0, 0, 1, 5, nullptr,
     &RainSettingsRecord::randomize},
};
constexpr int kSettingCount = sizeof kSettingTable / sizeof kSettingTable[0];

// Copies at most slot - 1 bytes of text (up to its first NUL or `length`), always terminated.
void CopyCut(char* slot, int slotBytes, const char* text, size_t length) {
    size_t take = 0;
    while (take < length && take < static_cast<size_t>(slotBytes - 1) && text[take]) ++take;
    std::memcpy(slot, text, take);
    slot[take] = '\0';
}

// The length of a slot's text, never past the slot.
size_t SlotLength(const char* slot, int slotBytes) {
    size_t length = 0;
    while (length < static_cast<size_t>(slotBytes - 1) && slot[length]) ++length;
    return length;
}

void ReadNumberOrFlag(HKEY key, const SettingEntry& entry) {
    BYTE data[4] = {0, 0, 0, 0};
    DWORD size = sizeof data;
    if (RegQueryValueExA(key, entry.readName, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
        return;
    // The stored type is not examined: the four bytes are a signed 32-bit number.
    int32_t number = static_cast<int32_t>(
        static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
        static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24);
    if (entry.type == SettingType::Flag) {
        RainSettings.*entry.flag = number != 0;
    } else if (number >= entry.lowest && number <= entry.highest) {
        RainSettings.*entry.number = number;
    }
}

void WriteNumberOrFlag(HKEY key, const SettingEntry& entry) {
    DWORD number = entry.type == SettingType::Flag ? (RainSettings.*entry.flag ? 1u : 0u)
                                                   : static_cast<DWORD>(RainSettings.*entry.number);
    BYTE data[4] = {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                    static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)};
    RegSetValueExA(key, entry.writeName, 0, REG_DWORD, data, sizeof data);
}

void ReadMessages(HKEY key) {
    static char list[kTextBufferBytes];
    DWORD size = sizeof list;
    if (RegQueryValueExA(key, "Messages", nullptr, nullptr, reinterpret_cast<BYTE*>(list), &size) !=
        ERROR_SUCCESS)
        return;
    size_t at = 0;
    while (at < size && RainSettings.messageCount < kMaxMessages) {
        const char* text = list + at;
        if (text[0] == '\0' || static_cast<unsigned char>(text[0]) >= 0x80) break;
        size_t length = 0;
        while (at + length < size && text[length]) ++length;
        CopyCut(RainSettings.messages[RainSettings.messageCount++], kMessageSlot, text, length);
        at += length + 1;
    }
}

}  // namespace
}  // namespace rain_internal

using namespace rain_internal;

void ResetRainSettings() {
    for (const SettingEntry& entry : kSettingTable) {
        if (entry.type == SettingType::Flag)
            RainSettings.*entry.flag = entry.defaultValue != 0;
        else
            RainSettings.*entry.number = entry.defaultValue;
    }
    CopyCut(RainSettings.fontName, kFontNameSlot, kDefaultFontName, std::strlen(kDefaultFontName));
    std::memset(RainSettings.messages, 0, sizeof RainSettings.messages);
    RainSettings.messageCount = 0;
}

namespace {
// The defaults hold before anything is read.
const bool g_defaultsSet = (ResetRainSettings(), true);
}  // namespace

void LoadRainSettings() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyName, 0, const_cast<LPSTR>(""),
                        REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    for (const SettingEntry& entry : kSettingTable) ReadNumberOrFlag(key, entry);

    static char text[kTextBufferBytes];
    DWORD size = sizeof text;
    if (RegQueryValueExA(key, "FontName", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) ==
        ERROR_SUCCESS)
        CopyCut(RainSettings.fontName, kFontNameSlot, text, size);

    // The list read is added to what the list holds; at start that is nothing.
    ReadMessages(key);
    RegCloseKey(key);
}

void SaveRainSettings() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kKeyName, 0, const_cast<LPSTR>(""),
                        REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        &disposition) != ERROR_SUCCESS)
        return;
    for (int place = 0; place < kSettingCount; ++place)
        for (const SettingEntry& entry : kSettingTable)
            if (entry.writeOrder == place) WriteNumberOrFlag(key, entry);

    size_t nameLength = SlotLength(RainSettings.fontName, kFontNameSlot);
    char name[kFontNameSlot];
    CopyCut(name, kFontNameSlot, RainSettings.fontName, nameLength);
    RegSetValueExA(key, "FontName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name),
                   static_cast<DWORD>(nameLength + 1));

    // Each message and its NUL, then one more NUL; an empty list is that one NUL.
    static char list[kMaxMessages * kMessageSlot + 1];
    size_t used = 0;
    int count = RainSettings.messageCount;
    if (count < 0) count = 0;
    if (count > kMaxMessages) count = kMaxMessages;
    for (int index = 0; index < count; ++index) {
        size_t length = SlotLength(RainSettings.messages[index], kMessageSlot);
        std::memcpy(list + used, RainSettings.messages[index], length);
        used += length;
        list[used++] = '\0';
    }
    list[used++] = '\0';
    RegSetValueExA(key, "Messages", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(list),
                   static_cast<DWORD>(used));
    RegCloseKey(key);
}
