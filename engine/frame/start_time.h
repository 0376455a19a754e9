// The start of the island's day as the configuration dialog steps and shows it.
#pragma once

#include <cstddef>
#include <cstdint>

// Each arrow moves the start of day by this many minutes.
inline constexpr int kStartTimeStep = 30;

// A start time brought into the day and onto a whole half hour.
struct StartTimeStep {
    int16_t value = 0;     // hours x 100 + minutes, as stored in "StartTime" (2400 after 2330 + 30)
    int hours = 0;         // as the text shows them (24 for 2400)
    int minutes = 0;       // 0 or 30
    bool wrapped = false;  // the value left the day and came back by 24 hours: a beep is due
};
StartTimeStep NormaliseStartTime(int value);
// "%2d:%02d %cm" of the hours on a 12-hour clock, the minutes and "a" or "p".
void StartTimeText(int hours, int minutes, char* text, size_t size);
