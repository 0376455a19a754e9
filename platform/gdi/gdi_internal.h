// The software GDI's inner model: objects behind handles, device contexts, the surfaces they draw
// into, and the span painter every primitive ends in.
//
// Pixels: every surface holds 32-bit words 0x00RRGGBB. A monochrome bitmap holds only 0 (bit 0,
// black) and 0x00FFFFFF (bit 1, white), so raster operations run on the same words for both, and
// the colour/monochrome conversions are plain bit masks.
//
// The whole layer runs on the program's one thread; nothing here is locked.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gdi/gdi_surface.h"
#include "win_gdi.h"

namespace platform::gdi {

constexpr uint32_t kRgbMask = 0x00FFFFFF;
constexpr uint32_t kMonoWhite = 0x00FFFFFF;

// ---------------------------------------------------------------------------------------------
// Geometry helpers (half-open rectangles).

struct IRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};
// Empty when they do not overlap. Inline: every drawing call cuts its rectangles.
inline IRect Intersect(const IRect& a, const IRect& b) {
    IRect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.Empty()) return IRect{};
    return r;
}
IRect FromRECT(const RECT& r);
RECT ToRECT(const IRect& r);

// ---------------------------------------------------------------------------------------------
// Regions: a list of non-overlapping rectangles in bands (sorted by top, then left). Each band is
// a run of rectangles with the same top and bottom.

struct Region {
    std::vector<IRect> rects;
    IRect Box() const;
    bool Contains(int x, int y) const;
    int Kind() const {
        return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
    }
    void SetRect(const IRect& r);
    void Offset(int dx, int dy);
};
// The region combine (RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF); the result is normalised.
Region CombineRegions(const Region& a, const Region& b, int mode);

// ---------------------------------------------------------------------------------------------
// Objects

enum class Kind : uint8_t {
    Pen = 1,
    Brush = 2,
    Dc = 3,
    Palette = 5,
    Font = 6,
    Bitmap = 7,
    Region = 8
};

struct Object {
    explicit Object(Kind k) : kind(k) {}
    virtual ~Object() = default;
    Kind kind;
    bool stock = false;
    int selectCount = 0;  // number of DCs this object is selected into
};

struct Pen : Object {
    Pen() : Object(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

// A brush pattern: w x h colour words, or bits (0 or 1 words) of a monochrome pattern that take
// the DC's text (0) and background (1) colours when drawn, or palette indices.
struct Pattern {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    bool mono = false;
    bool paletteIndices = false;  // pixels hold indices into the DC's selected palette
};

struct Brush : Object {
    Brush() : Object(Kind::Brush) {}
    int style = BS_SOLID;
    COLORREF colour = 0;
    int hatch = 0;
    Pattern pattern;               // BS_PATTERN, BS_DIBPATTERN
    std::vector<uint8_t> dibCopy;  // BS_DIBPATTERN: the packed DIB as given, for GetObjectA
};

struct Bitmap : Object {
    Bitmap() : Object(Kind::Bitmap) {}
    int width = 0, height = 0;
    int bitsPixel = 32;  // as reported; storage is always 32-bit words
    bool mono = false;
    std::vector<uint32_t> store;
    // A DIB section keeps its pixels where the caller sees them: 32-bit bottom-up or top-down.
    bool dibSection = false;
    uint32_t* external = nullptr;
    ptrdiff_t externalStride = 0;
    BITMAPINFOHEADER dibHeader{};
    uint32_t* Row(int y) {
        return external ? external + y * externalStride : store.data() + size_t(y) * size_t(width);
    }
};

class RealFont;

struct Font : Object {
    Font() : Object(Kind::Font) {}
    LOGFONTA log{};
    // The face and size that answer the request, found when the font is first used.
    std::shared_ptr<RealFont> real;
};

struct Palette : Object {
    Palette() : Object(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

struct RegionObject : Object {
    RegionObject() : Object(Kind::Region) {}
    Region region;
};

// A surface to draw on: rows of 32-bit words (stride may be negative for bottom-up sections).
struct Surface {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
    ptrdiff_t stride = 0;
    bool mono = false;
    uint32_t* Row(int y) const { return bits + y * stride; }
    bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
};

struct DcState {
    // The selected objects, kept as plain object handles.
    HGDIOBJ bitmap = nullptr;
    HGDIOBJ pen = nullptr;
    HGDIOBJ brush = nullptr;
    HGDIOBJ font = nullptr;
    HGDIOBJ palette = nullptr;
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    int polyFillMode = ALTERNATE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT position{0, 0};
    POINT brushOrigin{0, 0};
    bool hasClip = false;
    Region clip;  // in DC coordinates
};

struct Dc : Object {
    Dc() : Object(Kind::Dc) {}
    bool screen = false;
    PixelBuffer* buffer = nullptr;
    int originX = 0, originY = 0;
    Region visible;  // screen pixels
    // Window DCs: where the window shows now, asked again after the windows changed.
    std::function<ScreenPlacement()> placement;
    uint64_t placementGeneration = 0;
    DcState st;
    std::vector<DcState> saved;
};
// Brings a window DC's origin and visible region up to date with the windows.
void RefreshPlacement(Dc* dc);
// The clip a DC has without a clip region, in DC coordinates: its surface, or for a screen DC
// the part of the screen it shows in.
Region DefaultClipRegion(Dc* dc);

// ---------------------------------------------------------------------------------------------
// Handle table

HGDIOBJ NewHandle(std::unique_ptr<Object> object);
Object* Lookup(HGDIOBJ handle);
template <class T>
T* LookupAs(HGDIOBJ handle, Kind kind) {
    Object* o = Lookup(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
inline Dc* GetDc(HDC dc) {
    return LookupAs<Dc>(dc, Kind::Dc);
}
inline Bitmap* GetBitmap(HGDIOBJ h) {
    return LookupAs<Bitmap>(h, Kind::Bitmap);
}
inline Brush* GetBrush(HGDIOBJ h) {
    return LookupAs<Brush>(h, Kind::Brush);
}
inline Pen* GetPen(HGDIOBJ h) {
    return LookupAs<Pen>(h, Kind::Pen);
}
inline Font* GetFont(HGDIOBJ h) {
    return LookupAs<Font>(h, Kind::Font);
}
inline Palette* GetPalette(HGDIOBJ h) {
    return LookupAs<Palette>(h, Kind::Palette);
}
inline RegionObject* GetRegion(HGDIOBJ h) {
    return LookupAs<RegionObject>(h, Kind::Region);
}
void FreeHandle(HGDIOBJ handle);

HBITMAP DefaultBitmap();  // the 1 x 1 monochrome bitmap of a fresh memory DC
HPALETTE DefaultPaletteHandle();
const std::vector<PALETTEENTRY>& DefaultPaletteEntries();
void InitStockObjects();

// Selection bookkeeping: a DC slot takes a new handle and lets go of the old one; a delete that
// waited for an object to be let go of happens then.
HGDIOBJ SwapSelected(HGDIOBJ* slot, HGDIOBJ handle);
void RetainState(const DcState& s);
void ReleaseState(const DcState& s);
void ReleaseDcObjects(Dc* dc);
// Installs a clip region (DC coordinates; null = none) with a RGN_* mode; returns the region kind.
int SelectClipRegion(Dc* dc, const Region* region, int mode);

// Screen size for GetDeviceCaps of memory DCs: the last screen a screen DC was made for.
void NoteScreenSize(int width, int height);
int ScreenWidth();
int ScreenHeight();

// ---------------------------------------------------------------------------------------------
// Drawing targets

// The surface a DC draws on, or an invalid surface.
Surface DcSurface(Dc* dc);

// A list of clip rectangles that keeps the usual one or two in place, so that resolving a DC
// for a drawing call allocates nothing.
class ClipList {
  public:
    void push_back(const IRect& r) {
        if (count_ < kInline)
            inline_[count_] = r;
        else {
            if (count_ == kInline) more_.assign(inline_.begin(), inline_.end());
            more_.push_back(r);
        }
        ++count_;
    }
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    const IRect* begin() const { return count_ <= kInline ? inline_.data() : more_.data(); }
    const IRect* end() const { return begin() + count_; }

  private:
    static constexpr size_t kInline = 4;
    std::array<IRect, kInline> inline_{};
    std::vector<IRect> more_;
    size_t count_ = 0;
};

// Where a DC's drawing lands: its surface, the offset from DC to surface coordinates, and the
// clip rectangles in surface coordinates.
struct Target {
    Surface surface;
    int dx = 0, dy = 0;
    ClipList clips;
    PixelBuffer* screen = nullptr;  // the screen, for a screen DC: what is drawn is marked there
    bool Valid() const { return surface.Valid() && !clips.empty(); }
    // Marks the part of r (surface coordinates) inside the clips as drawn on the screen.
    void MarkDrawn(const IRect& r) const;
};
// The target of a drawing call. For a screen DC everything inside its clips counts as drawn,
// unless the caller marks what it draws itself (markAll false).
Target MakeTarget(Dc* dc, bool markAll = true);

// The same for a DC without a clip region, without building a Target: its surface, offset and
// clip rectangles, which are the whole surface or (screen DCs) the parts of the screen the DC
// shows in, still to be cut to the surface. False when the DC has a clip region or no surface.
struct QuickClips {
    Surface surface;
    int dx = 0, dy = 0;
    IRect whole;
    const IRect* rects = nullptr;
    size_t count = 0;
    PixelBuffer* screen = nullptr;  // for a screen DC; the caller marks what it changes
};
bool MakeQuickClips(Dc* dc, QuickClips* out);

// Colour handling: a COLORREF resolved through the DC's palette into 0x00RRGGBB.
uint32_t ResolveColour(Dc* dc, COLORREF colour);
// A 0x00RRGGBB value as the surface stores it (monochrome: nearest of black and white).
uint32_t ToSurfaceFormat(uint32_t rgb, bool mono);
inline uint32_t DcPixelColour(Dc* dc, COLORREF colour, bool mono) {
    return ToSurfaceFormat(ResolveColour(dc, colour), mono);
}
inline COLORREF PixelToColorRef(uint32_t px) {
    return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}
inline uint32_t RgbToPixel(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// ---------------------------------------------------------------------------------------------
// Raster operations

// The ternary operation byte (the truth table) of a ROP code.
inline uint8_t Rop3Index(DWORD rop) {
    return uint8_t((rop >> 16) & 0xFF);
}
// A binary pen mode as a ternary operation that ignores the source.
uint8_t Rop2ToRop3(int rop2);
inline bool RopUsesSource(uint8_t rop) {
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}
inline bool RopUsesPattern(uint8_t rop) {
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

// Applies a ternary operation to n words: d = rop(p, s, d). s may be null when unused; p is a
// row of n pattern words or null when unused.
void RopRow(uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p, int n);

// The same for `rows` rows of source and destination (strides in words), no pattern.
void RopRows(uint8_t rop, uint32_t* d, ptrdiff_t dstride, const uint32_t* s, ptrdiff_t sstride,
             int n, int rows);

// The pattern a brush paints on a target: one colour, or a tile aligned to the brush origin.
struct Paint {
    bool none = true;  // nothing to paint (null brush / pen)
    bool solid = true;
    uint32_t colour = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> tile;  // w x h words in the surface's format
    int orgX = 0, orgY = 0;      // surface coordinates of the tile's (0, 0)
    std::vector<uint8_t> holes;  // w x h, 1 where the tile leaves the destination alone
    // Fills row `y` of the pattern for surface columns x .. x + n - 1.
    void Row(int x, int y, int n, uint32_t* out) const;
    bool Hole(int x, int y) const;
};
// RopRow for n words at surface (x, y) with this paint as the pattern, keeping its holes.
void PaintRop(const Paint& paint, uint8_t rop, uint32_t* d, const uint32_t* s, const uint32_t* p,
              int x, int y, int n);
Paint BrushPaint(Dc* dc, HBRUSH brush, const Target& t);
Paint SolidPaint(uint32_t surfaceColour);

// Stretches (or mirrors, for negative extents) a surface onto a DC with a ternary operation.
// The copy starts at the given pixel and runs towards smaller coordinates for a negative extent.
BOOL StretchSurface(Dc* dest, int x, int y, int w, int h, const Surface& src, Dc* srcDc, int sx,
                    int sy, int sw, int sh, uint8_t rop);

// Paints the span [x0, x1) of row y (DC coordinates) with the operation, clipped.
void PaintSpan(const Target& t, int y, int x0, int x1, const Paint& paint, uint8_t rop);
// Paints a rectangle (DC coordinates), clipped.
void PaintRect(const Target& t, const IRect& r, const Paint& paint, uint8_t rop);
// Paints a single pixel (DC coordinates), clipped.
void PaintPixel(const Target& t, int x, int y, const Paint& paint, uint8_t rop);
// Fills a rectangle (DC coordinates) with one surface colour, clipped: PaintRect with a solid
// paint and PATCOPY, row by row with few wide stores.
void FillSolidRect(const Target& t, const IRect& r, uint32_t colour);
// The same for a DC without a clip region, in a COLORREF: false (nothing done) when it has one.
bool QuickFillSolidRect(Dc* dc, const IRect& r, COLORREF colour);
// Rows this narrow are copied and filled by a few wide moves each (source copies of at most this
// many pixels each way take that path too).
constexpr int kSmallRow = 16;

// ---------------------------------------------------------------------------------------------
// Bitmap and DIB helpers shared by several files

// Creates a bitmap object (not yet in the table) of the given size and format, cleared to 0.
std::unique_ptr<Bitmap> MakeBitmap(int width, int height, bool mono, int bitsPixel);
Surface BitmapSurface(Bitmap* b);

// Reads DIB pixels of `info` into 0x00RRGGBB rows of a surface. Rows are numbered from the top
// of the image (whatever the DIB's row order); only rows [firstRow, firstRow + rows) of the
// image, counted from the DIB's first stored scan line `startScan`, are read. Returns the number
// of scan lines read, or -1 for an invalid header.
struct DibFormat {
    int width = 0, height = 0;  // height > 0
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    size_t stride = 0;  // bytes per row
    int colours = 0;    // entries in the colour table
    const uint8_t* colourTable = nullptr;
    DWORD masks[3] = {0, 0, 0};
};
bool ParseDib(const BITMAPINFO* info, UINT usage, DibFormat* out);
// The 0x00RRGGBB colour of table entry i (DIB_PAL_COLORS reads the DC's palette).
uint32_t DibTableColour(const DibFormat& f, UINT usage, Dc* dc, int i);
// Decodes scan line `line` (0 = first stored) of the DIB bits into n pixels starting at column 0.
void DecodeDibRow(const DibFormat& f, UINT usage, Dc* dc, const uint8_t* bits, int line,
                  uint32_t* out, const uint32_t* table);
// Builds the colour lookup for indexed DIBs (up to 256 entries), or empty.
std::vector<uint32_t> DibColourLookup(const DibFormat& f, UINT usage, Dc* dc);

// Monochrome images drawn onto colour surfaces take the destination DC's text colour for 0 bits
// and its background colour for 1 bits; colour images copied onto monochrome surfaces give 1
// where a pixel equals the source DC's background colour.
void MonoToColourRow(const uint32_t* s, uint32_t* out, int n, uint32_t text, uint32_t bk);
void ColourToMonoRow(const uint32_t* s, uint32_t* out, int n, uint32_t bk);

// ---------------------------------------------------------------------------------------------
// Fonts

const uint8_t* GlyphRows(unsigned char c);  // 8 rows, most significant bit on the left
HFONT DefaultFontHandle();
Font* DcFont(Dc* dc);
// The realised font of the DC's selected font (realised on first use).
RealFont& DcRealFont(Dc* dc);

}  // namespace platform::gdi
