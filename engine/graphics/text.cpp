// The dialog font and text lines.
#include "engine/graphics/text.h"

#include <cstring>
#include <initializer_list>

#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surfaces.h"

using graphics_internal::Graphics;

namespace {

constexpr char kFontFile[] = "QUILO.FON";

void SelectIntoSurfaces() {
    if (!Graphics.font.handle) return;
    for (Surface s : {Surface::Front, Surface::Composite, Surface::Background})
        if (HDC dc = SurfaceDC(s)) SelectObject(dc, Graphics.font.handle);
}

}  // namespace

int DialogFontGet(const char* name) {
    auto& font = Graphics.font;
    if (!font.created) {
        font.created = true;
        // The font file is optional: without it the closest match to these values is used.
        font.resourceAdded = AddFontResourceA(kFontFile) > 0;
        font.handle = CreateFontA(kDialogFontHeight, 8, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                  VARIABLE_PITCH | FF_MODERN, "Quillon Dialog");
        // Every surface gets it, so text is in this font whichever surface is the target.
        SelectIntoSurfaces();
    }
    return 1;
}

void DialogFontSelect(int font) {}
void DialogFontRelease(int font) {}

void DrawTextLine(const char* text, int x, int y) {
    HDC dc = SurfaceDC(Draw.target);
    if (!dc || !text) return;
    int length = static_cast<int>(std::strlen(text));
    COLORREF oldText = GetTextColor(dc), oldBack = GetBkColor(dc);
    int oldMode = GetBkMode(dc);
    SetTextColor(dc, ColorRGB(Draw.textColor));
    SetBkMode(dc, TRANSPARENT);
    SetClip(Draw.clip.on);
    TextOutA(dc, x, y, text, length);
    SetClip(false);
    // The sprite mask step needs black text and white background colours back.
    SetTextColor(dc, oldText);
    SetBkColor(dc, oldBack);
    SetBkMode(dc, oldMode);
    PresentRect(x, y, 8 * length, kTextLineHeight);
}

namespace graphics_internal {

void TextSurfacesOpened() {
    SelectIntoSurfaces();
}

void DeleteDialogFont() {
    auto& font = Graphics.font;
    if (font.handle) DeleteObject(font.handle);
    if (font.resourceAdded) RemoveFontResourceA(kFontFile);
    font = DialogFont{};
}

}  // namespace graphics_internal
