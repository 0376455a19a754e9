// The letters of the product's name as a pixel font of our own: each glyph a few text rows, '#'
// for a filled cell, on a grid of 10 rows (ascenders from row 0, the x-height from row 2, the
// baseline after row 7, descenders in rows 8 and 9). The title picture scales them up.
#pragma once

#include <array>
#include <string_view>

namespace screens {

constexpr int kTitleGlyphRows = 10;

struct TitleGlyph {
    char letter;
    std::array<std::string_view, kTitleGlyphRows> rows;  // all rows of one glyph have one width
};

inline constexpr TitleGlyph kTitleGlyphs[] = {
    {'t',
     {".##...", ".##...", "#####.", ".##...", ".##...", ".##...", ".##.##", "..###.", "......",
      "......"}},
    {'i', {"##", "..", "##", "##", "##", "##", "##", "##", "..", ".."}},
    {'d',
     {"....##", "....##", ".#####", "##..##", "##..##", "##..##", "##..##", ".#####", "......",
      "......"}},
    {'e',
     {"......", "......", ".####.", "##..##", "######", "##....", "##..##", ".####.", "......",
      "......"}},
    {'p',
     {"......", "......", "#####.", "##..##", "##..##", "##..##", "##..##", "#####.", "##....",
      "##...."}},
    {'l', {"##.", "##.", "##.", "##.", "##.", "##.", "##.", ".##", "...", "..."}},
    {'a',
     {"......", "......", ".####.", "....##", ".#####", "##..##", "##..##", ".#####", "......",
      "......"}},
    {'y',
     {"......", "......", "##..##", "##..##", "##..##", "##..##", "##..##", ".#####", "....##",
      "#####."}},
};

// The glyph of a letter, or null when the font has none.
inline const TitleGlyph* FindTitleGlyph(char letter) {
    for (const TitleGlyph& glyph : kTitleGlyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;
}

}  // namespace screens
