// The drawing layer's records, Draw and the internal one, and the reset that returns both to their
// start.
#include "engine/graphics/graphics.h"
#include "engine/graphics/graphics_internal.h"

DrawState Draw;

namespace graphics_internal {

GraphicsState Graphics;

}  // namespace graphics_internal

void ResetDrawState() {
    using graphics_internal::Graphics;
    TiledPictureFree();
    UpdatePoolFree();
    SurfacesClose();
    // After the surfaces: a font is deleted only once no DC holds it.
    graphics_internal::DeleteDialogFont();
    PaletteReset();
    Graphics = graphics_internal::GraphicsState{};
    Draw = DrawState{};
}
