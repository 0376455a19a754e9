// Logical palettes. The display has 32 bits per pixel, so a palette never changes the device:
// it names colours for PALETTEINDEX references and DIB_PAL_COLORS tables of the DC it is
// selected into, and realising it maps nothing.
#include <algorithm>

#include "gdi/gdi_internal.h"

namespace platform::gdi {

// The list is built on the first call and lives as long as the program, so the returned reference
// stays valid. InitStockObjects copies it into the stock palette.
const std::vector<PALETTEENTRY>& DefaultPaletteEntries() {
    // The twenty static colours of the system palette.
    static const std::vector<PALETTEENTRY> entries = {
        {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
        {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
        {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
        {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
        {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0}};
    return entries;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HPALETTE WINAPI CreatePalette(const LOGPALETTE* palette) {
    // A palette without entries is refused.
    if (!palette || palette->palNumEntries == 0) return nullptr;
    auto p = std::make_unique<Palette>();
    // The entries are copied, so the caller may free its LOGPALETTE afterwards. The caller must
    // supply palNumEntries entries behind the header.
    p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    return static_cast<HPALETTE>(NewHandle(std::move(p)));
}

HPALETTE WINAPI SelectPalette(HDC handle, HPALETTE palette, BOOL) {
    Dc* dc = GetDc(handle);
    if (!dc || !GetPalette(palette)) return nullptr;
    // SwapSelected counts the new palette before it lets the old one go, so selecting the same
    // palette again never drops its count to zero in between.
    return static_cast<HPALETTE>(SwapSelected(&dc->st.palette, palette));
}

UINT WINAPI RealizePalette(HDC handle) {
    // Nothing to map on a display without a hardware palette.
    return GetDc(handle) ? 0 : GDI_ERROR;
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE handle, COLORREF colour) {
    Palette* p = GetPalette(handle);
    if (!p || p->entries.empty()) return CLR_INVALID;
    int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    UINT best = 0;
    // A negative distance marks that no entry has been measured yet. The strict comparison below
    // keeps the lowest index on a tie. With the twenty default entries, RGB(160, 160, 160) gives
    // 16 for entry 11 and 3072 for entries 7 and 12, so the result is 11.
    long bestD = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        long dr = r - e.peRed, dg = g - e.peGreen, db = b - e.peBlue;
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = UINT(i);
        }
    }
    return best;
}

UINT WINAPI GetPaletteEntries(HPALETTE handle, UINT start, UINT count, LPPALETTEENTRY out) {
    Palette* p = GetPalette(handle);
    if (!p) return 0;
    UINT n = UINT(p->entries.size());
    // Without a buffer the call reports the palette's size and ignores start and count.
    if (!out) return n;
    if (start >= n) return 0;
    // Since start is below n, the subtraction cannot wrap, as start + count could. With n = 20,
    // start = 18 and count = 5, two entries are copied.
    UINT k = std::min(count, n - start);
    std::copy(p->entries.begin() + start, p->entries.begin() + start + k, out);
    return k;
}

UINT WINAPI SetPaletteEntries(HPALETTE handle, UINT start, UINT count,
                              const PALETTEENTRY* entries) {
    Palette* p = GetPalette(handle);
    // The stock palette is shared by every DC that selects it, so its entries stay fixed.
    if (!p || !entries || p->stock) return 0;
    UINT n = UINT(p->entries.size());
    if (start >= n) return 0;
    UINT k = std::min(count, n - start);
    std::copy(entries, entries + k, p->entries.begin() + start);
    return k;
}

COLORREF WINAPI GetNearestColor(HDC handle, COLORREF colour) {
    Dc* dc = GetDc(handle);
    if (!dc) return CLR_INVALID;
    return PixelToColorRef(ResolveColour(dc, colour));
}
