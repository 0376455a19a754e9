// The breakers along the island's shores.
#pragma once

#include <cstdint>
#include <vector>

#include "content/scenery/scene_picture.h"

namespace scenery {

// The three phases of the breaker in box along the shore of sand (a scene mask), as scene
// pictures: a band of surf up to `width` pixels out from the sand. All three cover the same
// pixels. salt varies the crest's waviness from breaker to breaker.
std::vector<IndexedPicture> BreakerPhases(const IndexedPicture& sand, const Box& box, double width,
                                          uint32_t salt);

}  // namespace scenery
