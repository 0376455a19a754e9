// Bad input: invalid and stale handles, hostile headers and sizes, far-off coordinates. Every
// call fails or draws what it can, quickly, and never touches memory outside a surface.
#include <gtest/gtest.h>
#include <winapi.h>

#include <climits>
#include <cstring>
#include <vector>

#include "gdi_contract_util.h"

using gdi_test::Canvas;

namespace {

// Feeds GDI calls dead or made-up handles, spoiled headers and coordinates at the ends of the int
// range. The refusal checks compare the failure value of the call: null, zero, FALSE or
// CLR_INVALID. The deletion test follows objects that are deleted while selected until their DC
// lets them go. The far-off test ignores what the drawing calls answer and passes when they all
// come back and one last pixel has the right colour. Each test builds its own canvas and objects.
TEST(GdiRobustness, InvalidAndStaleHandlesFail) {
    HDC bogus = reinterpret_cast<HDC>(uintptr_t(0x1234));
    EXPECT_EQ(SelectObject(bogus, GetStockObject(BLACK_PEN)), nullptr);
    EXPECT_FALSE(BitBlt(bogus, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_FALSE(DeleteDC(nullptr));
    EXPECT_FALSE(DeleteObject(nullptr));
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetObjectA(bogus, 0, nullptr), 0);

    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    ASSERT_TRUE(DeleteObject(pen));
    EXPECT_EQ(GetObjectType(pen), 0u) << "a deleted handle is dead";
    HPEN other = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));  // may reuse the slot
    // This can hold only if a handle says more than its slot number; otherwise the old value would
    // now name the new pen.
    EXPECT_EQ(GetObjectType(pen), 0u) << "and stays dead when its slot is reused";
    EXPECT_EQ(GetObjectType(other), DWORD(OBJ_PEN));
    DeleteObject(other);

    Canvas canvas(2, 2);
    // A source DC is needed when the operation reads a source.
    EXPECT_FALSE(BitBlt(canvas.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(canvas.dc(), 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS));
}

TEST(GdiRobustness, ObjectsDeletedWhileSelectedGoWhenTheirDcLetsGo) {
    Canvas canvas(4, 1);
    HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    SelectObject(canvas.dc(), brush);
    // The delete is accepted but put off: the brush goes when the selection of the white brush
    // below takes its place.
    EXPECT_TRUE(DeleteObject(brush));
    PatBlt(canvas.dc(), 0, 0, 1, 1, PATCOPY);
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 0, 0)) << "still usable while selected";
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(GetObjectType(brush), 0u);

    // A bitmap lives in one DC at a time.
    HBITMAP bm = CreateBitmap(2, 2, 1, 32, nullptr);
    HDC a = CreateCompatibleDC(nullptr), b = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(a, bm), nullptr);
    // The failed selection leaves the bitmap with the first DC, which is why deleting that DC
    // alone is enough to end it below.
    EXPECT_EQ(SelectObject(b, bm), nullptr);
    // Deleting the DC lets the bitmap go; a delete asked for meanwhile happens then.
    EXPECT_TRUE(DeleteObject(bm));
    EXPECT_EQ(GetObjectType(bm), DWORD(OBJ_BITMAP));
    DeleteDC(a);
    EXPECT_EQ(GetObjectType(bm), 0u);
    DeleteDC(b);
}

TEST(GdiRobustness, PixelsOutsideTheClipAreNeitherSetNorRead) {
    Canvas canvas(4, 4);
    // The right and bottom edges are left out, so the clip holds columns and rows 1 to 2, and (3,
    // 3) is already outside.
    IntersectClipRect(canvas.dc(), 1, 1, 3, 3);
    EXPECT_EQ(SetPixel(canvas.dc(), 0, 0, 0), CLR_INVALID);
    EXPECT_FALSE(SetPixelV(canvas.dc(), 3, 3, 0));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), CLR_INVALID);
    EXPECT_EQ(SetPixel(canvas.dc(), 1, 1, RGB(1, 2, 3)), RGB(1, 2, 3));
    EXPECT_EQ(SetPixel(canvas.dc(), 4, 1, 0), CLR_INVALID) << "outside the bitmap";
}

TEST(GdiRobustness, HostileDibHeadersAreRefused) {
    // A valid 2 x 2 header. Each case below spoils a copy of it, so a refusal comes from that one
    // change.
    BITMAPINFO good{};
    good.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    good.bmiHeader.biWidth = 2;
    good.bmiHeader.biHeight = 2;
    good.bmiHeader.biPlanes = 1;
    good.bmiHeader.biBitCount = 32;
    // The valid header needs only 2 * 2 * 4 = 16 of these bytes.
    std::vector<BYTE> bits(64, 0);
    // The lambdas capture nothing, so they convert to plain function pointers. The most negative
    // height has no positive counterpart in 32 bits, and the huge size needs 2^40 pixels, a
    // product that becomes 0 when cut to 32 bits.
    struct Case {
        const char* what;
        void (*spoil)(BITMAPINFOHEADER&);
    } cases[] = {
        {"short header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"odd depth", [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
        {"zero width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }},
        {"most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
        {"huge", [](BITMAPINFOHEADER& h) { h.biWidth = h.biHeight = 1 << 20; }},
        {"run-length packed", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
    };
    Canvas canvas(4, 4);
    for (const Case& c : cases) {
        BITMAPINFO info = good;
        c.spoil(info.bmiHeader);
        EXPECT_EQ(SetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, bits.data(), &info, DIB_RGB_COLORS),
                  0)
            << c.what;
        EXPECT_EQ(StretchDIBits(canvas.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits.data(), &info,
                                DIB_RGB_COLORS, SRCCOPY),
                  0)
            << c.what;
        EXPECT_EQ(SetDIBitsToDevice(canvas.dc(), 0, 0, 2, 2, 0, 0, 0, 2, bits.data(), &info,
                                    DIB_RGB_COLORS),
                  0)
            << c.what;
        // This call takes the pixels from directly behind the header, where none were put, so the
        // header has to be refused before they are read.
        EXPECT_EQ(CreateDIBPatternBrushPt(&info, DIB_RGB_COLORS), nullptr) << c.what;
        void* section = nullptr;
        EXPECT_EQ(CreateDIBSection(canvas.dc(), &info, DIB_RGB_COLORS, &section, nullptr, 0),
                  nullptr)
            << c.what;
    }
    // Here the header is the good one, so only the usage value 7 can cause the refusal.
    EXPECT_EQ(SetDIBits(canvas.dc(), canvas.bitmap(), 0, 2, bits.data(), &good, 7), 0) << "usage";
    EXPECT_EQ(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 2, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 1, 7, nullptr), nullptr);
    EXPECT_EQ(CreateCompatibleBitmap(canvas.dc(), 1 << 20, 1 << 20), nullptr);
}

TEST(GdiRobustness, FarOffCoordinatesDrawOnlyWhatIsVisible) {
    Canvas canvas(8, 8);
    HDC dc = canvas.dc();
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    // The distance from INT_MIN to INT_MAX is 2^32 - 1, which does not fit an int; computing the
    // line's length in 32 bits would overflow.
    MoveToEx(dc, INT_MIN, 4, nullptr);
    LineTo(dc, INT_MAX, 4);
    MoveToEx(dc, -2000000000, -2000000000, nullptr);
    LineTo(dc, 2000000000, 2000000000);
    Rectangle(dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    Ellipse(dc, -1000000000, -1000000000, 1000000000, 1000000000);
    POINT tri[] = {{INT_MIN / 2, 0}, {INT_MAX / 2, 1}, {0, INT_MAX / 2}};
    Polygon(dc, tri, 3);
    POINT wide[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, wide, 3);
    Canvas src(4, 4, false, RGB(255, 0, 0));
    // The left edge plus the width exceeds INT_MAX, so the right edge cannot be held in an int
    // either.
    BitBlt(dc, INT_MAX - 2, 0, INT_MAX, 4, src.dc(), 0, 0, SRCCOPY);
    BitBlt(dc, 2, 2, 4, 4, src.dc(), INT_MIN, INT_MIN, SRCCOPY);
    StretchBlt(dc, 0, 0, INT_MAX, INT_MAX, src.dc(), 0, 0, 4, 4, SRCCOPY);
    // Negative extents mirror the copy. INT_MIN + 1 is the lowest value that can still be negated
    // in an int.
    StretchBlt(dc, 7, 7, INT_MIN + 1, INT_MIN + 1, src.dc(), 0, 0, 4, 4, SRCCOPY);
    StretchBlt(dc, 0, 0, 8, 8, src.dc(), 0, 0, INT_MAX, INT_MAX, SRCCOPY);
    StretchBlt(dc, INT_MIN, 0, INT_MAX, 8, src.dc(), INT_MAX, 0, INT_MIN + 1, 4, SRCCOPY);
    const WORD rows[2] = {0x80, 0x40};
    HBITMAP tile = CreateBitmap(2, 2, 1, 1, rows);
    HBRUSH pattern = CreatePatternBrush(tile);
    // Aligning the tile means subtracting this origin, and 0 - INT_MIN overflows an int.
    SetBrushOrgEx(dc, INT_MAX, INT_MIN, nullptr);
    RECT some{0, 0, 2, 2};
    FillRect(dc, &some, pattern);
    DeleteObject(pattern);
    DeleteObject(tile);
    RECT huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    FillRect(dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextA(dc, "far", -1, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ExtTextOutA(dc, INT_MAX - 1, INT_MAX - 1, ETO_OPAQUE | ETO_CLIPPED, &huge, "x", 1, nullptr);
    // The white fill covers the canvas, and the opaque text fills its rectangle again with the
    // background colour, white by default. Its letter starts near INT_MAX, far off the canvas, so
    // this corner ends white.
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
}

}  // namespace
