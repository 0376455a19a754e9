// Windows-style multimedia services (POSIX build only): the simple wave-sound call.
//
// One sound plays at a time. A new sound cuts off the one playing, unless SND_NOSTOP is given,
// in which case the call fails while a sound still plays. The device plays it (the headless
// device records the time, the size and the bytes of each play).
#pragma once

#include "win_types.h"

#define SND_SYNC 0x0000       // return when the sound has ended
#define SND_ASYNC 0x0001      // return at once; the sound plays in the background
#define SND_NODEFAULT 0x0002  // no default sound when the named one cannot be played
#define SND_MEMORY 0x0004     // the argument points to a whole RIFF wave file in memory
#define SND_LOOP 0x0008       // repeat until the next call (with SND_ASYNC)
#define SND_NOSTOP 0x0010     // do not cut off a sound that is playing; fail instead

// sound: with SND_MEMORY a RIFF "WAVE" image (its size is read from the RIFF header); otherwise
// a file name. NULL stops the sound playing. Returns FALSE when nothing was played: a damaged
// image or a missing file (the default sound is not played on this platform either way).
BOOL WINAPI sndPlaySoundA(LPCSTR sound, UINT flags);
#define sndPlaySound sndPlaySoundA
