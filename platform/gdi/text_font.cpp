// Fonts and text calls: creating fonts, their metrics and extents, and drawing text with
// TextOutA, ExtTextOutA and DrawTextA. Every call measures with the realised font's own
// advances, so text always fits where it was measured.
#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/fonts.h"
#include "gdi/gdi_internal.h"

namespace platform::gdi {

// Turns fonts and strings into metrics, extents and pixels. A DC's font is realised at first use
// and kept in its Font object, and measuring and drawing both take their advances from it.
// ExtTextOutA builds one Run and places it by the DC's alignment; DrawTextA splits its text into
// Cells, lets Layout make a Run of each line and places those in the rectangle. Both end in
// DrawRun, which paints through the clips of a Target. Positions stay in 64 bits until a surface
// or a caller needs smaller ones.
Font* DcFont(Dc* dc) {
    Font* f = dc ? GetFont(dc->st.font) : nullptr;
    return f ? f : GetFont(DefaultFontHandle());
}

// The realised font stays in the Font object, so only the first use pays for Realise. The
// reference points into that object and must not outlive it.
RealFont& DcRealFont(Dc* dc) {
    Font* f = DcFont(dc);
    if (!f->real) f->real = Realise(f->log);
    return *f->real;
}

namespace {

// Text far outside any surface is not drawn, and positions are kept where sums cannot overflow.
constexpr int64_t kFar = int64_t(1) << 30;
// Clamping before the cast keeps a far position on its own side of the surface, where a plain cast
// could wrap it round to the other.
inline int Near(int64_t v) {
    return int(std::clamp<int64_t>(v, -kFar, kFar));
}
// Clamps to the full LONG range, not to kFar, because these values go back to the caller or into
// the DC and should be exact wherever they fit.
inline LONG ToLong(int64_t v) {
    return LONG(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Default tab stops are eight average characters apart.
constexpr int kTabCharacters = 8;

// Limits a target's clips to a rectangle in DC coordinates.
void ClipTo(Target* t, const IRect& r) {
    // The rectangle is in DC coordinates and the clips are in surface coordinates; the target's dx
    // and dy lead from one to the other.
    IRect s{Near(int64_t(r.left) + t->dx), Near(int64_t(r.top) + t->dy),
            Near(int64_t(r.right) + t->dx), Near(int64_t(r.bottom) + t->dy)};
    ClipList kept;
    for (const IRect& c : t->clips) {
        IRect q = Intersect(c, s);
        // Empty pieces are dropped, so callers can tell from an empty clip list that there is
        // nothing to draw.
        if (!q.Empty()) kept.push_back(q);
    }
    t->clips = std::move(kept);
}

// Colour channels of `ink` laid over `under` with coverage a (0-255).
inline uint32_t Blend(uint32_t under, uint32_t ink, unsigned a) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned d = (under >> shift) & 0xFF, s = (ink >> shift) & 0xFF;
        // Adding 127 rounds to the nearest value: ink 100 over 101 at coverage 100 is about 100.6
        // and gives 101, where plain division would give 100.
        unsigned v = (s * a + d * (255 - a) + 127) / 255;
        out |= uint32_t(v) << shift;
    }
    return out;
}

// Lays one row of glyph coverage onto the target at (x, y) in DC coordinates, clipped. On a
// monochrome surface a pixel is ink when it is at least half covered.
void CoverRow(const Target& t, int64_t x, int64_t y, const uint8_t* coverage, int n, uint32_t ink) {
    const int64_t sy = y + t.dy, sx0 = x + t.dx;
    // Rows above or below the surface must be turned away before Row is asked for them.
    if (sy < 0 || sy >= t.surface.height) return;
    uint32_t* row = t.surface.Row(int(sy));
    for (const IRect& c : t.clips) {
        if (sy < c.top || sy >= c.bottom) continue;
        // The overlap of glyph and clip keeps sx - sx0 within the n coverage bytes. Nothing here
        // checks sx against the surface width, so the clips must lie inside the surface.
        const int64_t a = std::max<int64_t>(sx0, c.left), b = std::min<int64_t>(sx0 + n, c.right);
        for (int64_t sx = a; sx < b; ++sx) {
            const unsigned v = coverage[sx - sx0];
            if (v == 0) continue;
            uint32_t& d = row[sx];
            if (t.surface.mono)
                d = v >= 128 ? ink : d;
            else
                d = v >= 255 ? ink : Blend(d, ink, v);
        }
    }
}

void DrawGlyph(const Target& t, const GlyphImage& g, int64_t pen, int64_t baseline, uint32_t ink) {
    if (g.width <= 0 || g.height <= 0) return;
    // g.top counts upwards from the baseline, hence the subtraction. The coverage is stored row by
    // row, g.width bytes each, without padding.
    const int64_t left = pen + g.left, top = baseline - g.top;
    for (int row = 0; row < g.height; ++row)
        CoverRow(t, left, top + row, g.coverage.data() + size_t(row) * g.width, g.width, ink);
}

// A run of characters at pen positions from its origin; `marked` characters get the prefix
// underline.
struct Run {
    // chars, x and marked run in parallel and must keep the same length; DrawRun indexes all three
    // with one counter.
    std::vector<unsigned char> chars;
    std::vector<int64_t> x;  // pen position of each character, from the run's origin
    std::vector<bool> marked;
    // Kept apart from x because it also covers the last advance and any tabs or trailing spaces.
    // Alignment and the opaque background go by it.
    int64_t width = 0;
};

// Draws a run with its cells' top at `top`: background (opaque mode), glyphs, then the font's
// own underline and strike-out across the run and prefix underlines under their characters.
void DrawRun(Dc* dc, const Target& t, RealFont& font, int64_t originX, int64_t top,
             const Run& run) {
    // A run that starts too far away is dropped whole, which also keeps the sums below small.
    if (top < -kFar || top > kFar || originX < -kFar || originX > kFar) return;
    const FontMetrics& m = font.Metrics();
    const bool mono = t.surface.mono;
    const uint32_t ink = DcPixelColour(dc, dc->st.textColour, mono);
    const int64_t baseline = top + m.ascent;
    // The background has to come before the glyphs or it would cover them. It spans the run's full
    // width, so the room of expanded tabs is filled too.
    if (dc->st.bkMode == OPAQUE && run.width > 0) {
        Paint back = SolidPaint(DcPixelColour(dc, dc->st.bkColour, mono));
        PaintRect(t,
                  IRect{Near(originX), Near(top), Near(originX + run.width), Near(top + m.height)},
                  back, 0xF0);
    }
    for (size_t i = 0; i < run.chars.size(); ++i) {
        const int64_t pen = originX + run.x[i];
        // Skips the one character and goes on, since widths given by the caller can be negative
        // and bring the pen back into range.
        if (pen < -kFar || pen > kFar) continue;
        DrawGlyph(t, font.Glyph(run.chars[i]), pen, baseline, ink);
    }
    Paint line = SolidPaint(ink);
    auto rule = [&](int64_t x0, int64_t x1, int64_t y, int thickness) {
        // A run whose widths add up to nothing or less gets no line.
        if (x1 <= x0) return;
        PaintRect(t, IRect{Near(x0), Near(y), Near(x1), Near(y + thickness)}, line, 0xF0);
    };
    if (m.underline)
        rule(originX, originX + run.width, baseline + m.underlineOffset, m.underlineThickness);
    if (m.strikeOut)
        rule(originX, originX + run.width, baseline - m.strikeOffset, m.strikeThickness);
    for (size_t i = 0; i < run.chars.size(); ++i) {
        if (!run.marked[i]) continue;
        const int64_t pen = originX + run.x[i];
        // The prefix underline is as wide as the character's own advance and sits where the font's
        // underline would.
        rule(pen, pen + font.Advance(run.chars[i]), baseline + m.underlineOffset,
             m.underlineThickness);
    }
}

// A run of plain characters, advanced by the font or by the caller's widths.
Run PlainRun(RealFont& font, const char* text, int count, const INT* dx) {
    Run run;
    run.chars.reserve(size_t(count));
    run.x.reserve(size_t(count));
    run.marked.assign(size_t(count), false);
    int64_t pen = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        run.chars.push_back(c);
        run.x.push_back(pen);
        // The caller's widths are distances from one character to the next, one for each
        // character: 10 and 7 put two characters at 0 and 10 and make the run 17 wide.
        pen += dx ? int64_t(dx[i]) : int64_t(font.Advance(c));
    }
    run.width = pen;
    return run;
}

// Gives the same width as PlainRun without caller widths, but builds no vectors.
int64_t PlainWidth(RealFont& font, const char* text, int count) {
    int64_t w = 0;
    for (int i = 0; i < count; ++i) w += font.Advance(static_cast<unsigned char>(text[i]));
    return w;
}

// Where text drawn at (x, y) with the DC's alignment puts its top left corner.
void AlignedOrigin(Dc* dc, const FontMetrics& m, int x, int y, int64_t width, int64_t* ox,
                   int64_t* oy) {
    UINT a = dc->st.textAlign;
    int64_t px = x, py = y;
    // With TA_UPDATECP the text starts at the DC's current position and the x and y of the call
    // are ignored.
    if (a & TA_UPDATECP) {
        px = dc->st.position.x;
        py = dc->st.position.y;
    }
    // TA_CENTER contains the bit of TA_RIGHT, so the whole value is compared, and first; a plain
    // bit test would take right-aligned text for centred. A run 31 wide centred at 100 starts at
    // 85.
    if ((a & TA_CENTER) == TA_CENTER)
        px -= width / 2;
    else if (a & TA_RIGHT)
        px -= width;
    // The same holds here: TA_BASELINE contains the bit of TA_BOTTOM.
    if ((a & TA_BASELINE) == TA_BASELINE)
        py -= m.ascent;
    else if (a & TA_BOTTOM)
        py -= m.height;
    *ox = px;
    *oy = py;
}

void AdvanceCurrentPosition(Dc* dc, int64_t width) {
    UINT a = dc->st.textAlign;
    if (!(a & TA_UPDATECP)) return;
    // Centred text leaves the position where it was. Otherwise x moves to the far end of the run,
    // which is to the left for right-aligned text; y does not change.
    if ((a & TA_CENTER) == TA_CENTER) return;
    int64_t x = dc->st.position.x + ((a & TA_RIGHT) ? -width : width);
    dc->st.position.x = ToLong(x);
}

// ---------------------------------------------------------------------------------------------
// DrawTextA layout

// One character of DrawTextA's text after prefix processing.
struct Cell {
    unsigned char c;
    bool marked;  // it followed a '&'
};

bool IsBreakSpace(unsigned char c) {
    return c == ' ' || c == '\t';
}

class Layout {
  public:
    // The tab width is kept at 1 or more because After divides by it. An average character 7 wide
    // puts the stops 56 apart.
    Layout(RealFont& font, bool expandTabs)
        : font_(font),
          expandTabs_(expandTabs),
          tab_(std::max(1, kTabCharacters * font.Metrics().aveCharWidth)) {}

    // The pen after a cell drawn with the pen at x (from the line's start).
    int64_t After(const Cell& cell, int64_t x) const {
        // Goes to the next stop strictly beyond x: with stops 56 apart, 50 leads to 56 and 56
        // leads to 112. A tab's room thus depends on where it falls, so x must count from the
        // line's start.
        if (expandTabs_ && cell.c == '\t') return (x / tab_ + 1) * tab_;
        return x + font_.Advance(cell.c);
    }

    // Takes the cells from `from` up to but not including `to`, and starts the pen at 0 so that
    // tab stops count from this line's start.
    Run Line(const std::vector<Cell>& cells, size_t from, size_t to) const {
        Run run;
        int64_t x = 0;
        for (size_t i = from; i < to; ++i) {
            const Cell& cell = cells[i];
            const int64_t next = After(cell, x);
            // An expanded tab is room, not a character.
            if (!(expandTabs_ && cell.c == '\t')) {
                run.chars.push_back(cell.c);
                run.x.push_back(x);
                run.marked.push_back(cell.marked);
            }
            x = next;
        }
        run.width = x;
        return run;
    }

    // Breaks a paragraph between words so that each line fits `width`. A word goes on a line
    // with the spaces after it, and they must fit too; a word wider than the line keeps a line
    // of its own. A line's width counts its trailing spaces as far as the rectangle reaches.
    void Wrap(const std::vector<Cell>& p, int64_t width, std::vector<Run>* lines) const {
        const size_t n = p.size();
        size_t i = 0;
        // The body runs once even for an empty paragraph, so a blank line in the text still takes
        // up a line.
        do {
            size_t lineEnd = i;
            bool any = false;
            // x counts all that was put on the line, inked only as far as the end of its last
            // word.
            int64_t x = 0, inked = 0;
            while (lineEnd < n) {
                size_t k = lineEnd;
                int64_t wordEnd = x;
                while (k < n && !IsBreakSpace(p[k].c)) wordEnd = After(p[k++], wordEnd);
                int64_t spacesEnd = wordEnd;
                while (k < n && IsBreakSpace(p[k].c)) spacesEnd = After(p[k++], spacesEnd);
                // The first word is taken whatever its width, so each line moves on and the loop
                // ends. With characters 8 wide, "ab cd" needs 40: at width 39 it breaks after "ab
                // ", at 40 it stays on one line.
                if (any && spacesEnd > width) break;
                any = true;
                lineEnd = k;
                inked = wordEnd;
                x = spacesEnd;
            }
            Run line = Line(p, i, lineEnd);
            // Spaces past the rectangle do not count, but a word that is too wide does: "ab " at 8
            // a character in a width of 20 has inked 16 and x 24, and gets 20. Centring and right
            // alignment use this value.
            line.width = std::max(inked, std::min(x, width));
            lines->push_back(std::move(line));
            i = lineEnd;
        } while (i < n);
    }

  private:
    RealFont& font_;
    bool expandTabs_;
    int64_t tab_;
};

// The text as cells split into paragraphs at CR, LF or CR LF (not for single lines, which drop
// them), with '&' prefixes taken out unless asked not to.
std::vector<std::vector<Cell>> Paragraphs(const char* text, int count, bool single, bool prefixes) {
    // Starts with one paragraph, so empty text still lays out as one empty line.
    std::vector<std::vector<Cell>> out(1);
    for (int i = 0; i < count; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (single) continue;
            // Steps over the LF of a CR LF pair, which would otherwise add an empty paragraph.
            if (c == '\r' && i + 1 < count && text[i + 1] == '\n') ++i;
            out.emplace_back();
            continue;
        }
        bool marked = false;
        if (prefixes && c == '&') {
            if (i + 1 >= count) continue;  // a lone '&' at the end shows nothing
            c = static_cast<unsigned char>(text[++i]);
            // "&&" shows one plain '&', while "&F" shows an F that is marked for the underline.
            marked = c != '&';
            // A '&' just before a line break disappears; stepping back lets the next round treat
            // the break as usual.
            if (c == '\r' || c == '\n') {
                --i;
                continue;
            }
        }
        out.back().push_back(Cell{c, marked});
    }
    return out;
}

// Describes a family at a fixed nominal size of 16 without realising a font. Both structures must
// come in zeroed, since several fields are left alone.
void ReportFamily(const FamilyEntry& family, ENUMLOGFONTEXA* elf, NEWTEXTMETRICA* ntm) {
    LOGFONTA& lf = elf->elfLogFont;
    lf.lfHeight = 16;
    lf.lfWidth = family.outline ? 7 : 8;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = ANSI_CHARSET;
    lf.lfOutPrecision = family.outline ? OUT_STROKE_PRECIS : OUT_STRING_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DRAFT_QUALITY;
    // FIXED_PITCH has its plain meaning here, while the pitch bit in tmPitchAndFamily below is set
    // for variable pitch.
    lf.lfPitchAndFamily =
        BYTE((family.fixedPitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
    // strncpy adds no terminator when the name fills the space, so the last byte is left out of
    // the copy and stays the caller's zero.
    std::strncpy(lf.lfFaceName, family.name.c_str(), LF_FACESIZE - 1);
    std::strncpy(reinterpret_cast<char*>(elf->elfFullName), family.name.c_str(),
                 LF_FULLFACESIZE - 1);
    std::strncpy(reinterpret_cast<char*>(elf->elfStyle), "Regular", LF_FACESIZE - 1);
    std::strncpy(reinterpret_cast<char*>(elf->elfScript), "Western", LF_FACESIZE - 1);
    ntm->tmHeight = 16;
    ntm->tmAscent = 13;
    ntm->tmDescent = 3;
    ntm->tmAveCharWidth = lf.lfWidth;
    ntm->tmMaxCharWidth = 2 * lf.lfWidth;
    ntm->tmWeight = FW_NORMAL;
    ntm->tmDigitizedAspectX = 96;
    ntm->tmDigitizedAspectY = 96;
    ntm->tmFirstChar = 32;
    ntm->tmLastChar = 255;
    ntm->tmDefaultChar = 31;
    ntm->tmBreakChar = 32;
    ntm->tmPitchAndFamily = BYTE((family.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                 (family.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0) |
                                 (family.fixedPitch ? FF_MODERN : FF_SWISS));
    ntm->tmCharSet = ANSI_CHARSET;
    ntm->ntmSizeEM = family.outline ? 2048 : 8;
    ntm->ntmCellHeight = 16;
    ntm->ntmAvgWidth = UINT(lf.lfWidth);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    auto f = std::make_unique<Font>();
    f->log = *font;
    // The caller's array may be full to its last byte; ending it here keeps later readers of the
    // name inside it. The font itself is realised only when a DC first needs it.
    f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    return static_cast<HFONT>(NewHandle(std::move(f)));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
    // Zeroed first, so that a null face name leaves an empty one and the shortened copy of a long
    // name is still terminated.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = BYTE(italic);
    lf.lfUnderline = BYTE(underline);
    lf.lfStrikeOut = BYTE(strikeOut);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (faceName) std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

int WINAPI AddFontResourceA(LPCSTR fileName) {
    return AddFontFile(fileName);
}

BOOL WINAPI RemoveFontResourceA(LPCSTR fileName) {
    return RemoveFontFile(fileName) ? TRUE : FALSE;
}

int WINAPI EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD) {
    if (!GetDc(dc) || !font || !proc) return 0;
    // The length is bounded because a face name may fill the array without a terminator.
    std::string wanted(font->lfFaceName, strnlen(font->lfFaceName, LF_FACESIZE));
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return s;
    };
    const std::string wantedKey = lower(wanted);
    // Stays 1 when no family matches. Otherwise the call returns what the callback returned last,
    // and a 0 from it stops the listing.
    int result = 1;
    for (const FamilyEntry& family : ListFamilies()) {
        // An empty face name asks for all families; otherwise names are compared without regard to
        // ASCII case.
        if (!wanted.empty() && lower(family.name) != wantedKey) continue;
        ENUMLOGFONTEXA elf{};
        // The metrics as the callback receives them: a NEWTEXTMETRICEX (the metrics and the
        // font's signature).
        struct {
            NEWTEXTMETRICA ntm;
            DWORD signature[6];
        } metrics{};
        ReportFamily(family, &elf, &metrics.ntm);
        // ntm is the first member, so the address of metrics also serves as that of the text
        // metrics the callback expects.
        result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&metrics),
                      family.outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, param);
        if (!result) break;
    }
    return result;
}

BOOL WINAPI GetTextMetricsA(HDC handle, LPTEXTMETRICA out) {
    Dc* dc = GetDc(handle);
    if (!dc || !out) return FALSE;
    const FontMetrics& m = DcRealFont(dc).Metrics();
    *out = TEXTMETRICA{};
    out->tmHeight = m.height;
    out->tmAscent = m.ascent;
    out->tmDescent = m.descent;
    out->tmInternalLeading = m.internalLeading;
    out->tmExternalLeading = m.externalLeading;
    out->tmAveCharWidth = m.aveCharWidth;
    out->tmMaxCharWidth = m.maxCharWidth;
    out->tmWeight = m.weight;
    out->tmDigitizedAspectX = 96;
    out->tmDigitizedAspectY = 96;
    out->tmFirstChar = 32;
    out->tmLastChar = 255;
    out->tmDefaultChar = m.outline ? 31 : 127;
    out->tmBreakChar = 32;
    out->tmItalic = m.italic ? 1 : 0;
    out->tmUnderlined = m.underline ? 1 : 0;
    out->tmStruckOut = m.strikeOut ? 1 : 0;
    // The pitch bit set means a variable pitch.
    out->tmPitchAndFamily = BYTE((m.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                 (m.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0) | m.family);
    out->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC handle, int count, LPSTR face) {
    Dc* dc = GetDc(handle);
    if (!dc) return 0;
    const std::string& name = DcRealFont(dc).FaceName();
    // A null buffer asks for the size needed. Both this and the copy count the terminator: a name
    // of 5 letters with count 4 copies 3 letters and returns 4.
    if (!face) return int(name.size()) + 1;
    if (count <= 0) return 0;
    size_t n = std::min(name.size(), size_t(count - 1));
    std::memcpy(face, name.data(), n);
    face[n] = '\0';
    return int(n) + 1;
}

BOOL WINAPI GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, LPSIZE size) {
    Dc* dc = GetDc(handle);
    // A null text is accepted when count is 0; the extent is then 0 wide and one line high.
    if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
    RealFont& font = DcRealFont(dc);
    size->cx = ToLong(PlainWidth(font, text, count));
    size->cy = font.Metrics().height;
    return TRUE;
}

BOOL WINAPI GetTextExtentExPointA(HDC handle, LPCSTR text, int count, int maxExtent, LPINT fit,
                                  LPINT dx, LPSIZE size) {
    Dc* dc = GetDc(handle);
    if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
    RealFont& font = DcRealFont(dc);
    int64_t pen = 0;
    int fitting = 0;
    for (int i = 0; i < count; ++i) {
        pen += font.Advance(static_cast<unsigned char>(text[i]));
        // Each entry is the distance from the start to the end of that character, not its own
        // width. Advances of 8 give 8, 16 and 24, and a maxExtent of 20 then fits 2 characters.
        if (dx) dx[i] = int(std::min<int64_t>(pen, INT32_MAX));
        if (pen <= maxExtent) fitting = i + 1;
    }
    if (fit) *fit = fitting;
    // The size covers the whole text, including what did not fit.
    size->cx = ToLong(pen);
    size->cy = font.Metrics().height;
    return TRUE;
}

BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int count) {
    // A negative count becomes 0 here, as the cast to UINT would turn it into a huge one.
    return ExtTextOutA(handle, x, y, 0, nullptr, text, count < 0 ? 0 : UINT(count), nullptr);
}

BOOL WINAPI ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT count, const INT* dx) {
    Dc* dc = GetDc(handle);
    // The limit keeps the later cast of count to int in range.
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFF) return FALSE;
    if (count == 0) {
        // No text: at most the opaque fill, and the current position stays (the run is empty).
        if (rect && (options & ETO_OPAQUE)) {
            Target t = MakeTarget(dc);
            if (t.Valid())
                FillSolidRect(t, FromRECT(*rect),
                              DcPixelColour(dc, dc->st.bkColour, t.surface.mono));
        }
        return TRUE;
    }
    RealFont& font = DcRealFont(dc);
    const int n = int(count);
    Run run = PlainRun(font, text, n, dx);
    int64_t ox, oy;
    AlignedOrigin(dc, font.Metrics(), x, y, run.width, &ox, &oy);
    Target t = MakeTarget(dc);
    if (t.Valid()) {
        // The rectangle is filled before ClipTo narrows the clips and before the run is drawn, so
        // the text lies on top of it.
        if (rect && (options & ETO_OPAQUE)) {
            Paint back = SolidPaint(DcPixelColour(dc, dc->st.bkColour, t.surface.mono));
            PaintRect(t, FromRECT(*rect), back, 0xF0);
        }
        if (rect && (options & ETO_CLIPPED)) ClipTo(&t, FromRECT(*rect));
        if (n > 0 && !t.clips.empty()) DrawRun(dc, t, font, ox, oy, run);
    }
    // Done outside the test of the target, so the current position moves on even when there is
    // nothing to draw on.
    AdvanceCurrentPosition(dc, run.width);
    return TRUE;
}

int WINAPI DrawTextA(HDC handle, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = GetDc(handle);
    if (!dc || !rect || !text) return 0;
    if (count < 0) count = int(std::strlen(text));
    RealFont& font = DcRealFont(dc);
    const FontMetrics& m = font.Metrics();
    const bool single = format & DT_SINGLELINE;
    // DT_SINGLELINE wins over DT_WORDBREAK.
    const bool wrap = !single && (format & DT_WORDBREAK);
    const int64_t rw = int64_t(rect->right) - rect->left, rh = int64_t(rect->bottom) - rect->top;

    Layout layout(font, (format & DT_EXPANDTABS) != 0);
    std::vector<Run> lines;
    for (const std::vector<Cell>& p : Paragraphs(text, count, single, !(format & DT_NOPREFIX))) {
        if (wrap)
            layout.Wrap(p, rw, &lines);
        else
            lines.push_back(layout.Line(p, 0, p.size()));
    }
    const int lineH = m.height + ((format & DT_EXTERNALLEADING) ? m.externalLeading : 0);
    const int64_t total = int64_t(lineH) * int64_t(lines.size());
    int64_t maxW = 0;
    for (const Run& l : lines) maxW = std::max(maxW, l.width);
    int64_t top = rect->top;
    if (single) {
        if (format & DT_VCENTER)
            top = rect->top + (rh - lineH) / 2;
        else if (format & DT_BOTTOM)
            top = int64_t(rect->bottom) - lineH;
    }
    // For a line placed in the middle or at the bottom the result reaches from the rectangle's top
    // to the text's lower edge: 12 + 16 = 28 in the example above. Otherwise it is the height of
    // all lines.
    const int64_t height =
        single && (format & (DT_VCENTER | DT_BOTTOM)) ? top + lineH - rect->top : total;
    const int result = int(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
    // Only the right and bottom edges change, to the widest line and the sum of the line heights,
    // and the call returns before anything is drawn.
    if (format & DT_CALCRECT) {
        rect->right = ToLong(rect->left + maxW);
        rect->bottom = ToLong(rect->top + total);
        return result;
    }
    Target t = MakeTarget(dc);
    if (!t.Valid()) return result;
    if (!(format & DT_NOCLIP)) ClipTo(&t, FromRECT(*rect));
    if (t.clips.empty()) return result;
    int64_t y = top;
    for (Run& l : lines) {
        // Only the marks go. The '&' signs were taken out in Paragraphs, so widths and line breaks
        // are the same with or without this flag.
        if (format & DT_HIDEPREFIX) std::fill(l.marked.begin(), l.marked.end(), false);
        int64_t x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rw - l.width) / 2;
        else if (format & DT_RIGHT)
            x = int64_t(rect->right) - l.width;
        DrawRun(dc, t, font, x, y, l);
        y += lineH;
    }
    return result;
}
