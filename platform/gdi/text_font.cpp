// Fonts and text: every font request is answered by the built-in 8 x 8 bitmap font, scaled to
// the requested height (and width, when one is given). TextOutA, ExtTextOutA, DrawTextA and the
// metrics calls measure with the same cells, so text always fits where it was measured.
#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/gdi_internal.h"
#include "win_kernel.h"

namespace platform::gdi {

Font* DcFont(Dc* dc) {
    Font* f = dc ? GetFont(dc->st.font) : nullptr;
    return f ? f : GetFont(DefaultFontHandle());
}

namespace {

constexpr int kMaxCell = 512;

// Text far outside any surface is not drawn, and positions are kept where sums cannot overflow.
constexpr int64_t kFar = int64_t(1) << 30;
inline int Near(int64_t v) {
    return int(std::clamp<int64_t>(v, -kFar, kFar));
}

// Face names the font list reports; all of them draw with the built-in glyphs.
constexpr const char* kFaces[] = {"Courier", "Fixedsys", "MS Sans Serif", "System", "Terminal"};

std::vector<std::string>& AddedFonts() {
    static std::vector<std::string> files;
    return files;
}

void SetupFont(Font* f) {
    long h = f->log.lfHeight;
    if (h < 0) h = -h;
    if (h == 0) h = 8;
    f->cellHeight = int(std::clamp<long>(h, 1, kMaxCell));
    long w = f->log.lfWidth > 0 ? f->log.lfWidth : f->cellHeight;
    f->cellWidth = int(std::clamp<long>(w, 1, kMaxCell));
    f->bold = f->log.lfWeight >= FW_SEMIBOLD;
}

int Ascent(const Font* f) {
    return f->cellHeight - std::max(1, f->cellHeight / 8);
}

// One output row of a glyph scaled to the font's cell, as a bit per output column.
void GlyphRow(const Font* f, unsigned char c, int row, std::vector<uint8_t>* out) {
    const int cw = f->cellWidth, ch = f->cellHeight;
    out->assign(size_t(cw), 0);
    bool underline = f->log.lfUnderline && row == ch - 1;
    bool strike = f->log.lfStrikeOut && row == ch / 2;
    if (underline || strike) {
        std::fill(out->begin(), out->end(), uint8_t(1));
        return;
    }
    uint8_t bits = GlyphRows(c)[row * 8 / ch];
    if (f->bold) bits = uint8_t(bits | (bits >> 1));
    for (int x = 0; x < cw; ++x) (*out)[size_t(x)] = (bits >> (7 - x * 8 / cw)) & 1;
}

// Limits a target's clips to a rectangle in DC coordinates.
void ClipTo(Target* t, const IRect& r) {
    IRect s{Near(int64_t(r.left) + t->dx), Near(int64_t(r.top) + t->dy),
            Near(int64_t(r.right) + t->dx), Near(int64_t(r.bottom) + t->dy)};
    ClipList kept;
    for (const IRect& c : t->clips) {
        IRect q = Intersect(c, s);
        if (!q.Empty()) kept.push_back(q);
    }
    t->clips = std::move(kept);
}

// Draws characters with their cells' top left corners at (x + advance so far, y).
void DrawGlyphs(Dc* dc, const Target& t, const Font* f, int64_t x, int64_t y, const char* text,
                int count, const INT* dx, int underlineIndex = -1) {
    const bool mono = t.surface.mono;
    Paint ink = SolidPaint(DcPixelColour(dc, dc->st.textColour, mono));
    Paint back = SolidPaint(DcPixelColour(dc, dc->st.bkColour, mono));
    const bool opaque = dc->st.bkMode == OPAQUE;
    std::vector<uint8_t> bits;
    if (y < -kFar || y > kFar) return;
    const int top = int(y);
    int64_t pen = x;
    for (int i = 0; i < count; ++i) {
        int64_t advance = dx ? int64_t(dx[i]) : f->cellWidth;
        if (pen < -kFar || pen > kFar) {
            pen += advance;
            continue;
        }
        const int left = int(pen);
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (opaque)
            PaintRect(t, IRect{left, top, left + f->cellWidth, top + f->cellHeight}, back, 0xF0);
        for (int row = 0; row < f->cellHeight; ++row) {
            GlyphRow(f, c, row, &bits);
            if (i == underlineIndex && row == f->cellHeight - 1)
                std::fill(bits.begin(), bits.end(), 1);
            int col = 0;
            while (col < f->cellWidth) {
                if (!bits[size_t(col)]) {
                    ++col;
                    continue;
                }
                int start = col;
                while (col < f->cellWidth && bits[size_t(col)]) ++col;
                PaintSpan(t, top + row, left + start, left + col, ink, 0xF0);
            }
        }
        pen += advance;
    }
}

int64_t TextWidth(const Font* f, int count, const INT* dx) {
    if (!dx) return int64_t(count) * f->cellWidth;
    int64_t w = 0;
    for (int i = 0; i < count; ++i) w += dx[i];
    return w;
}

// Where text drawn at (x, y) with the DC's alignment puts its top left corner.
// Where text drawn at (x, y) with the DC's alignment puts its top left corner.
void AlignedOrigin(Dc* dc, const Font* f, int x, int y, int64_t width, int64_t* ox, int64_t* oy) {
    UINT a = dc->st.textAlign;
    int64_t px = x, py = y;
    if (a & TA_UPDATECP) {
        px = dc->st.position.x;
        py = dc->st.position.y;
    }
    if ((a & TA_CENTER) == TA_CENTER)
        px -= width / 2;
    else if (a & TA_RIGHT)
        px -= width;
    if ((a & TA_BASELINE) == TA_BASELINE)
        py -= Ascent(f);
    else if (a & TA_BOTTOM)
        py -= f->cellHeight;
    *ox = px;
    *oy = py;
}

void AdvanceCurrentPosition(Dc* dc, int64_t width) {
    UINT a = dc->st.textAlign;
    if (!(a & TA_UPDATECP)) return;
    if ((a & TA_CENTER) == TA_CENTER) return;
    int64_t x = dc->st.position.x + ((a & TA_RIGHT) ? -width : width);
    dc->st.position.x = LONG(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX));
}

// A line of DrawTextA: its characters and the one to underline (a '&' prefix), or -1.
struct TextLine {
    std::string text;
    int underline = -1;
};

std::string ExpandTabs(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\t') {
            size_t n = 8 - out.size() % 8;
            out.append(n, ' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

TextLine StripPrefix(const std::string& s, bool prefixes) {
    TextLine l;
    if (!prefixes) {
        l.text = s;
        return l;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&' && l.underline < 0) l.underline = int(l.text.size());
        } else if (s[i] == '&') {
            continue;
        }
        l.text.push_back(s[i]);
    }
    return l;
}

// Splits at line breaks (CR, LF or CR LF), then wraps each line at spaces to `width` pixels.
std::vector<std::string> BreakLines(const std::string& s, bool single, bool wrap, int width,
                                    int cell) {
    std::vector<std::string> raw;
    if (single) {
        std::string one;
        for (char c : s)
            if (c != '\r' && c != '\n') one.push_back(c);
        raw.push_back(one);
        return raw;
    }
    std::string cur;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '\r' || c == '\n') {
            raw.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else {
            cur.push_back(c);
        }
    }
    raw.push_back(cur);
    if (!wrap) return raw;
    std::vector<std::string> out;
    const int fit = std::max(1, width / std::max(1, cell));
    for (const std::string& line : raw) {
        std::string rest = line;
        while (true) {
            if (int(rest.size()) <= fit) {
                out.push_back(rest);
                break;
            }
            // Last space at which the line still fits; a word longer than the line stays whole.
            size_t cut = std::string::npos;
            for (size_t k = 0; k <= size_t(fit) && k < rest.size(); ++k)
                if (rest[k] == ' ') cut = k;
            if (cut == std::string::npos) {
                size_t sp = rest.find(' ', size_t(fit));
                if (sp == std::string::npos) {
                    out.push_back(rest);
                    break;
                }
                cut = sp;
            }
            std::string head = rest.substr(0, cut);
            while (!head.empty() && head.back() == ' ') head.pop_back();
            out.push_back(head);
            size_t next = cut;
            while (next < rest.size() && rest[next] == ' ') ++next;
            rest = rest.substr(next);
            if (rest.empty()) break;
        }
    }
    return out;
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return nullptr;
    auto f = std::make_unique<Font>();
    f->log = *font;
    f->log.lfFaceName[LF_FACESIZE - 1] = '\0';
    SetupFont(f.get());
    return static_cast<HFONT>(NewHandle(std::move(f)));
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName) {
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
    if (!fileName || !*fileName) return 0;
    DWORD attributes = GetFileAttributesA(fileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) return 0;
    AddedFonts().push_back(fileName);
    return 1;
}

BOOL WINAPI RemoveFontResourceA(LPCSTR fileName) {
    if (!fileName) return FALSE;
    auto& files = AddedFonts();
    for (size_t i = 0; i < files.size(); ++i) {
        if (files[i] == fileName) {
            files.erase(files.begin() + ptrdiff_t(i));
            return TRUE;
        }
    }
    return FALSE;
}

int WINAPI EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD) {
    if (!GetDc(dc) || !font || !proc) return 0;
    int result = 1;
    for (const char* face : kFaces) {
        if (font->lfFaceName[0] && std::strcmp(font->lfFaceName, face) != 0) continue;
        ENUMLOGFONTEXA elf{};
        elf.elfLogFont.lfHeight = 8;
        elf.elfLogFont.lfWidth = 8;
        elf.elfLogFont.lfWeight = FW_NORMAL;
        elf.elfLogFont.lfCharSet = ANSI_CHARSET;
        elf.elfLogFont.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
        std::strncpy(elf.elfLogFont.lfFaceName, face, LF_FACESIZE - 1);
        std::strncpy(reinterpret_cast<char*>(elf.elfFullName), face, LF_FULLFACESIZE - 1);
        std::strncpy(reinterpret_cast<char*>(elf.elfStyle), "Regular", LF_FACESIZE - 1);
        std::strncpy(reinterpret_cast<char*>(elf.elfScript), "Western", LF_FACESIZE - 1);
        struct {
            NEWTEXTMETRICA ntm;
            DWORD signature[6];
        } metrics{};
        metrics.ntm.tmHeight = 8;
        metrics.ntm.tmAscent = 7;
        metrics.ntm.tmDescent = 1;
        metrics.ntm.tmAveCharWidth = 8;
        metrics.ntm.tmMaxCharWidth = 8;
        metrics.ntm.tmWeight = FW_NORMAL;
        metrics.ntm.tmFirstChar = 32;
        metrics.ntm.tmLastChar = 255;
        metrics.ntm.tmDefaultChar = 127;
        metrics.ntm.tmBreakChar = 32;
        metrics.ntm.tmPitchAndFamily = FF_MODERN;
        metrics.ntm.tmCharSet = ANSI_CHARSET;
        metrics.ntm.ntmCellHeight = 8;
        metrics.ntm.ntmAvgWidth = 8;
        result = proc(&elf.elfLogFont, reinterpret_cast<const TEXTMETRICA*>(&metrics),
                      RASTER_FONTTYPE, param);
        if (!result) break;
    }
    return result;
}

BOOL WINAPI GetTextMetricsA(HDC handle, LPTEXTMETRICA m) {
    Dc* dc = GetDc(handle);
    if (!dc || !m) return FALSE;
    Font* f = DcFont(dc);
    *m = TEXTMETRICA{};
    m->tmHeight = f->cellHeight;
    m->tmAscent = Ascent(f);
    m->tmDescent = f->cellHeight - m->tmAscent;
    m->tmAveCharWidth = f->cellWidth;
    m->tmMaxCharWidth = f->cellWidth;
    m->tmWeight = f->bold ? FW_BOLD : FW_NORMAL;
    m->tmDigitizedAspectX = 96;
    m->tmDigitizedAspectY = 96;
    m->tmFirstChar = 32;
    m->tmLastChar = 255;
    m->tmDefaultChar = 127;
    m->tmBreakChar = 32;
    m->tmItalic = f->log.lfItalic ? 1 : 0;
    m->tmUnderlined = f->log.lfUnderline ? 1 : 0;
    m->tmStruckOut = f->log.lfStrikeOut ? 1 : 0;
    m->tmPitchAndFamily = FF_MODERN;  // fixed pitch: the variable-pitch bit stays clear
    m->tmCharSet = ANSI_CHARSET;
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC handle, LPCSTR text, int count, LPSIZE size) {
    Dc* dc = GetDc(handle);
    if (!dc || !size || count < 0 || (!text && count > 0)) return FALSE;
    Font* f = DcFont(dc);
    size->cx = count * f->cellWidth;
    size->cy = f->cellHeight;
    return TRUE;
}

BOOL WINAPI TextOutA(HDC handle, int x, int y, LPCSTR text, int count) {
    return ExtTextOutA(handle, x, y, 0, nullptr, text, count < 0 ? 0 : UINT(count), nullptr);
}

BOOL WINAPI ExtTextOutA(HDC handle, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                        UINT count, const INT* dx) {
    Dc* dc = GetDc(handle);
    if (!dc || (count > 0 && !text) || count > 0x7FFFFFF) return FALSE;
    Font* f = DcFont(dc);
    int n = int(count);
    int64_t width = TextWidth(f, n, dx), ox, oy;
    AlignedOrigin(dc, f, x, y, width, &ox, &oy);
    Target t = MakeTarget(dc);
    if (t.Valid()) {
        if (rect && (options & ETO_OPAQUE)) {
            Paint back = SolidPaint(DcPixelColour(dc, dc->st.bkColour, t.surface.mono));
            PaintRect(t, FromRECT(*rect), back, 0xF0);
        }
        if (rect && (options & ETO_CLIPPED)) ClipTo(&t, FromRECT(*rect));
        if (n > 0 && !t.clips.empty()) DrawGlyphs(dc, t, f, ox, oy, text, n, dx);
    }
    AdvanceCurrentPosition(dc, width);
    return TRUE;
}

int WINAPI DrawTextA(HDC handle, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = GetDc(handle);
    if (!dc || !rect || !text) return 0;
    if (count < 0) count = int(std::strlen(text));
    Font* f = DcFont(dc);
    std::string s(text, size_t(count));
    if (format & DT_EXPANDTABS) s = ExpandTabs(s);
    const bool single = format & DT_SINGLELINE;
    const int64_t rw = int64_t(rect->right) - rect->left, rh = int64_t(rect->bottom) - rect->top;
    // Prefixes come out before the lines are measured.
    std::vector<std::string> broken =
        BreakLines(s, single, (format & DT_WORDBREAK) != 0, Near(rw), f->cellWidth);
    std::vector<TextLine> lines;
    for (const std::string& l : broken) lines.push_back(StripPrefix(l, !(format & DT_NOPREFIX)));
    const int lineH = f->cellHeight;
    const int64_t total = int64_t(lineH) * int64_t(lines.size());
    int64_t maxW = 0;
    for (const TextLine& l : lines)
        maxW = std::max<int64_t>(maxW, int64_t(l.text.size()) * f->cellWidth);
    int64_t top = rect->top;
    if (single) {
        if (format & DT_VCENTER)
            top = rect->top + (rh - lineH) / 2;
        else if (format & DT_BOTTOM)
            top = int64_t(rect->bottom) - lineH;
    }
    const int64_t height =
        single && (format & (DT_VCENTER | DT_BOTTOM)) ? top + lineH - rect->top : total;
    const int result = int(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX));
    if (format & DT_CALCRECT) {
        rect->right = LONG(std::clamp<int64_t>(rect->left + maxW, INT32_MIN, INT32_MAX));
        rect->bottom = LONG(std::clamp<int64_t>(rect->top + total, INT32_MIN, INT32_MAX));
        return result;
    }
    Target t = MakeTarget(dc);
    if (!t.Valid()) return result;
    if (!(format & DT_NOCLIP)) ClipTo(&t, FromRECT(*rect));
    if (t.clips.empty()) return result;
    int64_t y = top;
    for (const TextLine& l : lines) {
        int64_t w = int64_t(l.text.size()) * f->cellWidth;
        int64_t x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rw - w) / 2;
        else if (format & DT_RIGHT)
            x = int64_t(rect->right) - w;
        DrawGlyphs(dc, t, f, x, y, l.text.data(), int(l.text.size()), nullptr, l.underline);
        y += lineH;
    }
    return result;
}
