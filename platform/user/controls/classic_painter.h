// The classic look of the standard controls: 3-D edges, button faces, check marks, focus
// rectangles, etched text of disabled controls, group frames, arrows, the trackbar's channel and
// thumb. The controls decide what to draw; only this file knows how it looks, so another theme
// replaces this file and nothing else.
#pragma once

#include "win_gdi.h"
#include "win_user.h"

namespace platform::user::painter {

enum class Direction { Up, Down, Left, Right };

// The borders of DrawEdge (BDR_* / EDGE_* and BF_* flags); with BF_ADJUST the rectangle shrinks
// by what was drawn.
void Edge(HDC dc, RECT* rect, UINT edge, UINT flags);
void Fill(HDC dc, const RECT& rect, int sysColour);

// A push button's face and borders: raised, or pushed in; the default button has a black frame.
// Returns the face's inside, where the text goes.
RECT PushButton(HDC dc, const RECT& rect, bool pushed, bool isDefault);
// The square of a check box (13 x 13 at the top left of `box`), with its mark.
void CheckBox(HDC dc, const RECT& box, bool checked, bool pushed, bool enabled);
// Text in the control's font and the DC's text colour; disabled text is etched (a light copy one
// pixel down and right under a grey one). `format` takes DT_* flags.
void Text(HDC dc, const char* text, RECT rect, UINT format, bool enabled);
// The etched frame of a group box with its caption cut into the top line.
void GroupFrame(HDC dc, const RECT& rect, const char* text, HBRUSH background, bool enabled);
void FocusRect(HDC dc, const RECT& rect);
// A small filled triangle centred in `rect`.
void Arrow(HDC dc, const RECT& rect, Direction direction, bool enabled);
// A square button with an arrow: the arrow button of a combo box, the halves of an up-down.
void ArrowButton(HDC dc, const RECT& rect, Direction direction, bool pushed, bool enabled);
// The sunken field of an edit or list (white inside).
void SunkenField(HDC dc, RECT* rect);
// The trackbar: its channel, a thumb and one tick mark.
void TrackChannel(HDC dc, const RECT& rect);
void TrackThumb(HDC dc, const RECT& rect, bool pushed, bool enabled);
void TrackTick(HDC dc, int x, int y, int length);
// A rectangle kind of the static control: SS_BLACKRECT .. SS_WHITEFRAME, SS_ETCHED*.
void StaticShape(HDC dc, const RECT& rect, DWORD type);

}  // namespace platform::user::painter
