// Text lines in the dialog font, an 8-pixel font created once and kept for the whole run.
#pragma once

constexpr int kDialogFontHeight = 8;
constexpr int kTextLineHeight = 15;

// Creates and selects the dialog font on the first call; returns 1. The name is not used.
int DialogFontGet(const char* name);
void DialogFontSelect(int font);   // nothing: the font stays selected
void DialogFontRelease(int font);  // nothing: the font is never deleted
// Draws the text into Draw.target with its top left at (x, y), in Draw.textColor, transparently.
void DrawTextLine(const char* text, int x, int y);
