// The engine's settings: one record, read from and written back to "TIDEPLAY.INI" (in the
// Windows folder), section "ScreenSaver.Tidelark". All values are decimal text; numbers are
// written as "%u" of their 16-bit value, the 8-bit fields first widened with their sign.
#pragma once

#include <cstdint>

struct SettingsRecord {
    char sourceDir[80] = "";  // "SourceDir": folder with the archive; read, never written
    int16_t background = 1;   // "Background": 0 flat sky and sea colour, else a picture
    int16_t clouds = 1;       // "Clouds"
    int16_t waves = 1;        // "Waves"
    int16_t sounds = 1;       // "Sounds"
    char password[40] = "";   // "Password": scrambled, empty for none
    int8_t numDays = 0;       // "NumDays": story day
    int8_t introduction = 0;  // "Introduction": story episode due next
    int16_t currentYear = 0;  // "CurrentYear", "CurrentMonth", "CurrentDay": story calendar date
    int16_t currentMonth = 0;
    int16_t currentDay = 0;
    int16_t startTime = 900;  // "StartTime": hours x 100 + minutes

    // The story's saved progress: the episode-due value as advanced today, 0 when it was not.
    // Owned by the story; when not 0 it is written as "Introduction" instead of the field.
    int8_t savedProgress = 0;
};

// The engine-wide settings.
extern SettingsRecord Settings;

inline constexpr const char* kSettingsFile = "TIDEPLAY.INI";
inline constexpr const char* kSettingsSection = "ScreenSaver.Tidelark";
// A settings file larger than this is no settings file: the private-profile service reads no
// further and refuses to write it, so the engine leaves it alone.
inline constexpr uint32_t kSettingsFileMaxBytes = 64u << 20;

// Reads all keys in table order; a key that is absent keeps the field's current value.
// "SourceDir" is first set to the current drive and folder ("C:\FOLDER"), which is its default.
void ReadSettings();

// Writes every key but "SourceDir".
void WriteSettings();

// Puts the record back to the engine defaults (the state before the first read).
void ResetSettings();

// Hours (0 to 23) and minutes (0 or 30) of "StartTime" in whole half hours.
void StartTimeHalfHour(int16_t value, int16_t* hours, int16_t* minutes);
