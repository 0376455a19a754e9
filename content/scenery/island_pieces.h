// The island's fixed pieces on the scene (default place): the palm's trunk and crown and the
// mound at its foot. The land itself is in scenery_sheets.h (LandScene).
#pragma once

#include "content/scenery/scene_picture.h"

namespace scenery {

IndexedPicture PalmTrunkScene();
IndexedPicture PalmCrownScene();
// The mound at the palm's foot with its grass, stones and fallen coconuts; where it overlaps the
// trunk it carries the trunk's own pixels, so that either may be drawn last.
IndexedPicture ForeShoreScene(const IndexedPicture& trunk);

// Where the trunk's foot stands and where the crown spreads from.
constexpr Point kTrunkFoot = {453.5, 293};
constexpr Point kCrownHeart = {454, 151};

}  // namespace scenery
