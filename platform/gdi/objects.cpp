// GDI objects behind handles: the handle table, the stock objects, selection and deletion.
#include <cstring>

#include "gdi/gdi_internal.h"

namespace platform::gdi {
namespace {

// A handle is the slot index with a generation, so a stale handle of a deleted object never
// reaches the object that reuses its slot. Values stay far above the small integers that
// resource names and message parameters use.
constexpr uint64_t kHandleBase = 0x40000000;

struct Slot {
    std::unique_ptr<Object> object;
    uint32_t generation = 1;
};

struct Table {
    std::vector<Slot> slots;
    std::vector<uint32_t> free;
};

// Constant-initialised (an empty vector needs no constructor run), so it is ready before any
// other static object of the program asks for a handle, and the lookups need no guard.
constinit Table g_table;
inline Table& TheTable() {
    return g_table;
}

uint64_t Encode(uint32_t index, uint32_t generation, Kind kind) {
    return (uint64_t(generation) << 32) | kHandleBase | (uint64_t(index) << 4) | uint64_t(kind);
}

bool Decode(HGDIOBJ handle, uint32_t* index, uint32_t* generation) {
    uint64_t v = reinterpret_cast<uintptr_t>(handle);
    if ((v & 0xC0000000u) != kHandleBase) return false;
    *index = uint32_t((v & 0x3FFFFFFFu) >> 4);
    *generation = uint32_t(v >> 32);
    return true;
}

std::array<HGDIOBJ, 20> g_stock{};
bool g_stockReady = false;

struct DeferredDelete {
    std::vector<HGDIOBJ> handles;
};
DeferredDelete& Deferred() {
    static DeferredDelete d;
    return d;
}

HGDIOBJ MakeStockBrush(int style, COLORREF colour) {
    auto b = std::make_unique<Brush>();
    b->style = style;
    b->colour = colour;
    b->stock = true;
    return NewHandle(std::move(b));
}

HGDIOBJ MakeStockPen(int style, COLORREF colour) {
    auto p = std::make_unique<Pen>();
    p->style = style;
    p->colour = colour;
    p->stock = true;
    return NewHandle(std::move(p));
}

// The fixed stock fonts keep the built-in 8 x 8 cell; the variable ones, which dialogs and
// window captions use, are the machine's sans face at 8 points (an 11-pixel em, a 13-pixel
// line), the size classic dialogs were laid out for.
constexpr LONG kGuiFontHeight = -11;

HGDIOBJ MakeStockFont(const char* face, BYTE pitch) {
    auto f = std::make_unique<Font>();
    f->stock = true;
    const bool fixed = (pitch & 0x03) == FIXED_PITCH;
    f->log.lfHeight = fixed ? 8 : kGuiFontHeight;
    f->log.lfWidth = fixed ? 8 : 0;
    f->log.lfWeight = FW_NORMAL;
    f->log.lfPitchAndFamily = pitch;
    std::strncpy(f->log.lfFaceName, face, LF_FACESIZE - 1);
    return NewHandle(std::move(f));
}

HBITMAP g_defaultBitmap = nullptr;

}  // namespace

HGDIOBJ NewHandle(std::unique_ptr<Object> object) {
    Table& t = TheTable();
    uint32_t index;
    if (!t.free.empty()) {
        index = t.free.back();
        t.free.pop_back();
    } else {
        if (t.slots.size() >= (1u << 26)) return nullptr;
        index = uint32_t(t.slots.size());
        t.slots.emplace_back();
    }
    Slot& s = t.slots[index];
    Kind kind = object->kind;
    s.object = std::move(object);
    return reinterpret_cast<HGDIOBJ>(uintptr_t(Encode(index, s.generation, kind)));
}

Object* Lookup(HGDIOBJ handle) {
    uint32_t index, generation;
    if (!handle || !Decode(handle, &index, &generation)) return nullptr;
    Table& t = TheTable();
    if (index >= t.slots.size()) return nullptr;
    Slot& s = t.slots[index];
    if (!s.object || s.generation != generation) return nullptr;
    return s.object.get();
}

void FreeHandle(HGDIOBJ handle) {
    uint32_t index, generation;
    if (!Decode(handle, &index, &generation)) return;
    Table& t = TheTable();
    if (index >= t.slots.size() || t.slots[index].generation != generation) return;
    t.slots[index].object.reset();
    t.slots[index].generation = (t.slots[index].generation + 1) & 0x7FFFFFFF;
    if (t.slots[index].generation == 0) t.slots[index].generation = 1;
    t.free.push_back(index);
}

void InitStockObjects() {
    if (g_stockReady) return;
    g_stockReady = true;
    g_stock[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    g_stock[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    g_stock[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    g_stock[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    g_stock[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    g_stock[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    g_stock[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    g_stock[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    g_stock[OEM_FIXED_FONT] = MakeStockFont("Terminal", FIXED_PITCH | FF_MODERN);
    g_stock[ANSI_FIXED_FONT] = MakeStockFont("Courier", FIXED_PITCH | FF_MODERN);
    g_stock[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
    g_stock[SYSTEM_FONT] = MakeStockFont("System", VARIABLE_PITCH | FF_SWISS);
    g_stock[DEVICE_DEFAULT_FONT] = MakeStockFont("System", VARIABLE_PITCH | FF_SWISS);
    g_stock[SYSTEM_FIXED_FONT] = MakeStockFont("Fixedsys", FIXED_PITCH | FF_MODERN);
    g_stock[DEFAULT_GUI_FONT] = MakeStockFont("MS Sans Serif", VARIABLE_PITCH | FF_SWISS);
    g_stock[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    g_stock[DC_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    auto pal = std::make_unique<Palette>();
    pal->stock = true;
    pal->entries = DefaultPaletteEntries();
    g_stock[DEFAULT_PALETTE] = NewHandle(std::move(pal));
    auto bm = MakeBitmap(1, 1, true, 1);
    bm->stock = true;
    g_defaultBitmap = static_cast<HBITMAP>(NewHandle(std::move(bm)));
}

HBITMAP DefaultBitmap() {
    InitStockObjects();
    return g_defaultBitmap;
}

HPALETTE DefaultPaletteHandle() {
    InitStockObjects();
    return static_cast<HPALETTE>(g_stock[DEFAULT_PALETTE]);
}

HFONT DefaultFontHandle() {
    InitStockObjects();
    return static_cast<HFONT>(g_stock[SYSTEM_FONT]);
}

namespace {

// Lowers the selection count of an object a DC lets go of, and finishes a delete that waited
// for it.
void Release(HGDIOBJ handle) {
    Object* o = Lookup(handle);
    if (!o) return;
    if (o->selectCount > 0) o->selectCount--;
    if (o->selectCount == 0) {
        auto& d = Deferred().handles;
        for (size_t i = 0; i < d.size(); ++i) {
            if (d[i] == handle) {
                d.erase(d.begin() + ptrdiff_t(i));
                FreeHandle(handle);
                break;
            }
        }
    }
}

void Retain(HGDIOBJ handle) {
    if (Object* o = Lookup(handle)) o->selectCount++;
}

}  // namespace

// Swaps the handle in a DC slot, keeping the selection counts right.
HGDIOBJ SwapSelected(HGDIOBJ* slot, HGDIOBJ handle) {
    HGDIOBJ old = *slot;
    Retain(handle);
    *slot = handle;
    Release(old);
    return old;
}

void ReleaseDcObjects(Dc* dc) {
    for (DcState& s : dc->saved) {
        Release(s.bitmap);
        Release(s.pen);
        Release(s.brush);
        Release(s.font);
        Release(s.palette);
    }
    dc->saved.clear();
    Release(dc->st.bitmap);
    Release(dc->st.pen);
    Release(dc->st.brush);
    Release(dc->st.font);
    Release(dc->st.palette);
    dc->st = DcState{};
}

void RetainState(const DcState& s) {
    Retain(s.bitmap);
    Retain(s.pen);
    Retain(s.brush);
    Retain(s.font);
    Retain(s.palette);
}

void ReleaseState(const DcState& s) {
    Release(s.bitmap);
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
    Release(s.palette);
}

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ WINAPI GetStockObject(int object) {
    InitStockObjects();
    if (object < 0 || object >= int(g_stock.size())) return nullptr;
    return g_stock[size_t(object)];
}

HGDIOBJ WINAPI SelectObject(HDC dcHandle, HGDIOBJ handle) {
    Dc* dc = GetDc(dcHandle);
    Object* o = Lookup(handle);
    if (!dc || !o) return nullptr;
    switch (o->kind) {
        case Kind::Pen:
            return SwapSelected(&dc->st.pen, handle);
        case Kind::Brush:
            return SwapSelected(&dc->st.brush, handle);
        case Kind::Font:
            return SwapSelected(&dc->st.font, handle);
        case Kind::Bitmap: {
            if (dc->screen) return nullptr;
            if (handle == dc->st.bitmap) return handle;
            // Like the display driver, a memory DC takes monochrome bitmaps and bitmaps of the
            // display's own depth only.
            auto* bm = static_cast<Bitmap*>(o);
            if (!bm->mono && bm->bitsPixel != 32) return nullptr;
            // A bitmap lives in one DC at a time (the shared default bitmap excepted).
            if (o->selectCount > 0 && handle != DefaultBitmap()) return nullptr;
            // The clip region stays; the new bitmap's bounds limit drawing as the old one's did.
            return SwapSelected(&dc->st.bitmap, handle);
        }
        case Kind::Region: {
            auto* r = static_cast<RegionObject*>(o);
            int kind = SelectClipRegion(dc, &r->region, RGN_COPY);
            return reinterpret_cast<HGDIOBJ>(uintptr_t(kind));
        }
        default:
            return nullptr;
    }
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
    Object* o = Lookup(handle);
    if (!o || o->kind == Kind::Dc) return FALSE;
    if (o->stock) return TRUE;
    if (o->selectCount > 0) {
        // A selected object goes when its last DC lets it go.
        for (HGDIOBJ h : Deferred().handles)
            if (h == handle) return TRUE;
        Deferred().handles.push_back(handle);
        return TRUE;
    }
    FreeHandle(handle);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
    Object* o = Lookup(handle);
    if (!o) return 0;
    switch (o->kind) {
        case Kind::Pen:
            return OBJ_PEN;
        case Kind::Brush:
            return OBJ_BRUSH;
        case Kind::Dc:
            return static_cast<Dc*>(o)->screen ? OBJ_DC : OBJ_MEMDC;
        case Kind::Palette:
            return OBJ_PAL;
        case Kind::Font:
            return OBJ_FONT;
        case Kind::Bitmap:
            return OBJ_BITMAP;
        case Kind::Region:
            return OBJ_REGION;
    }
    return 0;
}

HGDIOBJ WINAPI GetCurrentObject(HDC dcHandle, UINT type) {
    Dc* dc = GetDc(dcHandle);
    if (!dc) return nullptr;
    switch (type) {
        case OBJ_PEN:
            return dc->st.pen;
        case OBJ_BRUSH:
            return dc->st.brush;
        case OBJ_FONT:
            return dc->st.font;
        case OBJ_PAL:
            return dc->st.palette;
        case OBJ_BITMAP:
            return dc->screen ? nullptr : dc->st.bitmap;
        default:
            return nullptr;
    }
}

int WINAPI GetObjectA(HGDIOBJ handle, int size, LPVOID out) {
    Object* o = Lookup(handle);
    if (!o || size < 0) return 0;
    auto give = [&](const void* data, int bytes) {
        if (!out) return bytes;
        int n = size < bytes ? size : bytes;
        std::memcpy(out, data, size_t(n));
        return n;
    };
    switch (o->kind) {
        case Kind::Bitmap: {
            auto* b = static_cast<Bitmap*>(o);
            DIBSECTION ds{};
            ds.dsBm.bmType = 0;
            ds.dsBm.bmWidth = b->width;
            ds.dsBm.bmHeight = b->height;
            ds.dsBm.bmPlanes = 1;
            ds.dsBm.bmBitsPixel = WORD(b->bitsPixel);
            if (b->dibSection) {
                ds.dsBm.bmWidthBytes = LONG(((b->width * b->bitsPixel + 31) / 32) * 4);
                ds.dsBm.bmBits = b->store.data();  // the start of the memory, as the caller sees it
                ds.dsBmih = b->dibHeader;
                if (out && size >= int(sizeof(DIBSECTION))) return give(&ds, sizeof(DIBSECTION));
            } else {
                ds.dsBm.bmWidthBytes = LONG(((b->width * b->bitsPixel + 15) / 16) * 2);
            }
            return give(&ds.dsBm, sizeof(BITMAP));
        }
        case Kind::Pen: {
            auto* p = static_cast<Pen*>(o);
            LOGPEN lp{};
            lp.lopnStyle = UINT(p->style);
            lp.lopnWidth.x = p->width;
            lp.lopnColor = p->colour;
            return give(&lp, sizeof(LOGPEN));
        }
        case Kind::Brush: {
            auto* b = static_cast<Brush*>(o);
            LOGBRUSH lb{};
            lb.lbStyle = UINT(b->style);
            lb.lbColor = b->colour;
            lb.lbHatch = ULONG_PTR(b->hatch);
            return give(&lb, sizeof(LOGBRUSH));
        }
        case Kind::Font:
            return give(&static_cast<Font*>(o)->log, sizeof(LOGFONTA));
        case Kind::Palette: {
            WORD n = WORD(static_cast<Palette*>(o)->entries.size());
            return give(&n, sizeof(WORD));
        }
        default:
            return 0;
    }
}
