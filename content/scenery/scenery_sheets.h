// The island's three sprite sheets: "BACKGRND.BMP" (the island, its shores, breakers, palm,
// clouds and waves), "MRAFT.BMP" (the raft's five stages) and "HOLIDAY.BMP" (four decorations).
// Every piece is drawn from the positions the island scene uses, so the sprites line up when the
// engine puts them together.
#pragma once

#include <string>
#include <vector>

#include "content/scenery/scene_picture.h"

namespace scenery {

// Sprite numbers of "BACKGRND.BMP".
constexpr int kBackgroundSprites = 42;
constexpr int kSmallCloud = 15, kMediumCloud = 16, kLargeCloud = 17;
constexpr int kFirstWaveSprite = 18;  // three kinds of four frames: 18-21, 22-25, 26-29

constexpr int kRaftStageCount = 5;
constexpr int kHolidaySprites = 4;

// The land of each variant as it is drawn on the scene (sand, foam and outline, default place),
// and the sand alone; the breakers follow its shore.
struct LandScene {
    IndexedPicture drawn;
    IndexedPicture sand;
};
LandScene PlainLand();     // variant 0: the island alone
LandScene ExtendedLand();  // variant 1: the island, the extra shore and the islet

// Each sheet's sprites in order. False with *error when a piece does not fit its sprite
// rectangle (a drawing mistake that would cut it off).
bool BackgroundSheet(std::vector<IndexedPicture>* sprites, std::string* error);
bool RaftSheet(std::vector<IndexedPicture>* sprites, std::string* error);
bool HolidaySheet(std::vector<IndexedPicture>* sprites, std::string* error);

}  // namespace scenery
