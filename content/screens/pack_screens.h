// The pack's full-screen pictures, 640 x 480: the title, the three daytime seas and the night.
#pragma once

#include "content/screens/screen_painting.h"

namespace screens {

// Row of the horizon on the sea screens: the sky above, the sea from here down.
constexpr int kHorizon = 210;

enum class SeaMood { Clear, Hazy, Breezy };

IndexedPicture SeaScreen(SeaMood mood);  // "OCEAN00.SCR" to "OCEAN02.SCR"
IndexedPicture NightScreen();            // "NIGHT.SCR"
IndexedPicture TitleScreen();            // "INTRO.SCR"

}  // namespace screens
