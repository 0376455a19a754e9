// Sprites that move over the sky and the sea: clouds and waves.
#pragma once

#include <vector>

#include "content/scenery/scene_picture.h"

namespace scenery {

// Small, medium and large, in that order.
std::vector<IndexedPicture> CloudSprites();
// The far, middle and near kinds, four frames each from flat to highest.
std::vector<IndexedPicture> WaveSprites();

}  // namespace scenery
