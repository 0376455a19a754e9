// glimra's configuration dialog (template 101): the rain's decode speed and density, the list of
// coded messages, their speed, font and size, and a preview of a message as the rain spells it,
// one pixel per glyph cell of the whole screen.
#pragma once

#include <winapi.h>

// Controls of template 101.
constexpr int kIdMessageBox = 1003;
constexpr int kIdRemove = 1004;
constexpr int kIdAdd = 1005;
constexpr int kIdPreviewBox = 1008;
constexpr int kIdPreview = 1009;
constexpr int kIdAlwaysPreview = 1013;
constexpr int kIdRandomize = 1014;
constexpr int kIdDecodeSpeed = 1015;
constexpr int kIdDensity = 1016;
constexpr int kIdMessageSpeed = 1017;
constexpr int kIdFontSize = 1018;
constexpr int kIdBold = 1019;
constexpr int kIdFontName = 1020;
constexpr int kIdMessageSpeedGroup = 1021;

// Runs dialog 101 modally over the owner, with the preview surface around it. OK stores the
// settings; Cancel and the close box store nothing.
void RunConfigDialog(HWND owner);

INT_PTR CALLBACK ConfigDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The preview surface: one pixel per rain cell of the whole screen (NULL outside the dialog).
HDC PreviewSurface();
