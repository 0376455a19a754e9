#include "engine/frame/start_time.h"

#include <cstdio>

StartTimeStep NormaliseStartTime(int value) {
    StartTimeStep step;
    // One step of an arrow leaves the day by at most one half hour, so one turn of 24 hours
    // brings it back.
    if (value < 0) {
        value += 2400;
        step.wrapped = true;
    }
    if (value >= 2400) {
        value -= 2400;
        step.wrapped = true;
    }
    int minutes = value % 100;
    int hours = (value / 100) % 24;
    if (minutes >= 60 && minutes < 70) {
        // 30 minutes past the half hour: the arrow went up from hh30 to hh60, the next hour.
        minutes = 0;
        hours += 1;
    } else {
        minutes = minutes >= 30 ? 30 : 0;
    }
    step.value = static_cast<int16_t>(hours * 100 + minutes);
    step.hours = hours;
    step.minutes = minutes;
    return step;
}

void StartTimeText(int hours, int minutes, char* text, size_t size) {
    const int shown = hours % 12 == 0 ? 12 : hours % 12;
    std::snprintf(text, size, "%2d:%02d %cm", shown, minutes, hours >= 12 ? 'p' : 'a');
}
