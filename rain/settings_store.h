// glimra's settings: program-wide variables, loaded from the current user's registry key at
// every start and stored when the configuration dialog is closed with OK.
#pragma once

constexpr int kMaxMessages = 16;
// A message slot holds at most 63 characters and its NUL; longer texts are cut.
constexpr int kMessageSlot = 64;
// A face name holds at most 31 characters and its NUL (the platform's face-name limit).
constexpr int kFontNameSlot = 32;

struct RainSettingsRecord {
    int messageSpeed;  // 50 to 500: the messages' cycle length and reveal rate
    int decodeSpeed;   // 1 to 10: the frame period in units of 10 ms
    int density;       // 5 to 50: the streams' and gaps' lengths
    int fontSize;      // 8 to 30 points: the message font
    bool fontBold;
    bool alwaysPreview;
    bool randomize;  // the messages in random order
    char fontName[kFontNameSlot];
    char messages[kMaxMessages][kMessageSlot];
    int messageCount;  // 0 to 16
};

// Holds the defaults until LoadRainSettings runs.
extern RainSettingsRecord RainSettings;

// Fills RainSettings from the key "Software\vontu\Glimra Screen Saver" of the current user,
// creating the key when it is missing; a value that is missing or unfit leaves its default.
void LoadRainSettings();
// Stores all of RainSettings in that key; failures are ignored.
void SaveRainSettings();
// Puts every setting back to its default and empties the message list.
void ResetRainSettings();
