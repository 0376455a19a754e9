// The whole drawing layer.
#pragma once

#include "engine/graphics/palette.h"
#include "engine/graphics/primitives.h"
#include "engine/graphics/screen.h"
#include "engine/graphics/sprite_draw.h"
#include "engine/graphics/sprite_sheet.h"
#include "engine/graphics/surfaces.h"
#include "engine/graphics/text.h"
#include "engine/graphics/tiled_picture.h"
#include "engine/graphics/transitions.h"
#include "engine/graphics/update_rects.h"
