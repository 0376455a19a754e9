/*
 * Holds the drawing and output steps that the picture commands share. KindOf decides from the
 * chunks whether a member is a screen or a sheet. For a sheet, LayOutSheet computes the cells
 * first, and DrawSheetCells then paints each sprite through the engine's composite surface into
 * the cell of the same index. WriteArea finally copies a DC's pixels into memory and passes them
 * to WritePngFile. The composite surface and the Draw settings are shared state, so the surfaces
 * must be open before cells are drawn.
 */
#include "tools/resarc/picture_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/resource_stream.h"
#include "engine/base/bytes.h"
#include "platform/gdi/gdi_surface.h"
#include "tools/tool_io/tool_io.h"

namespace resarc {

namespace {

constexpr uint32_t kCheckLight = 0xE0E0E0;
constexpr uint32_t kCheckDark = 0xB4B4B4;
constexpr int kCellPad = 4;
constexpr int kLabelHeight = 12;

// The PNG goes to the temporary path first and takes its final name in Commit. Each failure
// returns before that, so path never holds half a picture.
bool WritePngFile(const uint32_t* pixels, int width, int height, const std::string& path,
                  std::string* error) {
    tool_io::AtomicFile file(path);
    if (!file.Open(error)) return false;
    // Cleared so that a value left by an earlier call is not reported as the reason. If it is
    // still 0 after a failure, the message blames the encoding instead of the system.
    errno = 0;
    if (!platform::WritePng(file.temporaryPath().c_str(), pixels, width, height, width)) {
        const int reason = errno;
        *error = tool_io::FileError(
            path, std::string("cannot write: ") +
                      (reason ? std::strerror(reason) : "the picture could not be encoded"));
        return false;
    }
    return file.Commit(error);
}

}  // namespace

// COLORREF keeps red in the lowest byte, the reverse of 0xRRGGBB: 0xFF8080 becomes 0x8080FF.
COLORREF Ref(uint32_t rgb) {
    return RGB(rgb >> 16 & 255, rgb >> 8 & 255, rgb & 255);
}

void FillArea(HDC dc, int x, int y, int w, int h, uint32_t rgb) {
    HBRUSH brush = CreateSolidBrush(Ref(rgb));
    // FillRect leaves out the right and bottom edges, so x + w and y + h fill exactly w x h
    // pixels.
    RECT r = {x, y, x + w, y + h};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// The screen chunk is looked for first, so a member holding both kinds counts as a screen. Width
// and height are written only for a screen; the caller's values stand otherwise.
MemberKind KindOf(const char* name, int* width, int* height) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return MemberKind::Missing;
    MemberKind kind = MemberKind::Other;
    if (ChunkFind(stream, "SCR:", 0) != kChunkNotFound) {
        kind = MemberKind::Screen;
        *width = kScreenDefaultWidth;
        *height = kScreenDefaultHeight;
        // Two little-endian words, width then height: 80 02 5E 01 is 640 x 350. If the chunk is
        // absent or shorter than four bytes, the default size stays.
        uint8_t dim[4];
        if (ChunkFind(stream, "SCR:DIM:", 0) != kChunkNotFound && ResRead(dim, 4, 1, stream) == 1) {
            *width = bytes::ReadLe16(dim);
            *height = bytes::ReadLe16(dim + 2);
        }
    } else if (ChunkFind(stream, "BMP:", 0) != kChunkNotFound) {
        kind = MemberKind::Sheet;
    }
    ChunkClose(stream);
    return kind;
}

// Fills rows from left to right. At a width of 640, sprites of 100 x 50 take cells of 108 x 70, so
// five fit in a row (540) and the sixth, which would reach 648, starts the next row at y = 70.
SheetLayout LayOutSheet(const SpriteSheet* sheet, int width) {
    SheetLayout layout;
    layout.width = width;
    const int count = SheetCount(sheet);
    for (int k = 0; k < count; k++)
        layout.width = std::max(
            layout.width, std::min<int>(SheetSprite(sheet, k)->width, kSceneWidth) + 2 * kCellPad);
    int x = 0, y = 0, rowHeight = 0;
    for (int k = 0; k < count; k++) {
        const Sprite* s = SheetSprite(sheet, k);
        const int w = std::min<int>(s->width, kSceneWidth);
        const int h = std::min<int>(s->height, kSceneHeight);
        // At least 24 pixels, room for a three-digit number in the 8-pixel font above a narrow
        // sprite.
        const int cellW = std::max(w, 3 * 8) + 2 * kCellPad;
        const int cellH = h + kLabelHeight + 2 * kCellPad;
        // The test for x > 0 keeps a cell that is too wide from leaving an empty row before it.
        if (x > 0 && x + cellW > layout.width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        // Records the place of the sprite, not of its cell: the first one is at (4, 16), below the
        // padding and the label.
        layout.cells.push_back({x + kCellPad, y + kCellPad + kLabelHeight, w, h});
        x += cellW;
        rowHeight = std::max(rowHeight, cellH);
    }
    // A sheet without sprites still gets a height of 1, so callers can make a bitmap of it.
    layout.height = std::max(y + rowHeight, 1);
    return layout;
}

void DrawSheetCells(HDC dc, int left, int top, const SpriteSheet* sheet, const SheetLayout& layout,
                    bool mirror) {
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, Ref(kLabelColor));
    HDC composite = SurfaceDC(Surface::Composite);
    Draw.target = Surface::Composite;
    for (size_t k = 0; k < layout.cells.size(); k++) {
        const SheetCell& c = layout.cells[k];
        // Repainted for each sprite, which also wipes the one before. The sum of the offsets picks
        // the shade: (0, 0) is light, (8, 0) dark, (8, 8) light again. Squares may run past the
        // sprite's edge, but only c.w x c.h pixels are copied out.
        for (int cy = 0; cy < c.h; cy += 8)
            for (int cx = 0; cx < c.w; cx += 8)
                FillArea(composite, cx, cy, 8, 8, ((cx + cy) / 8) % 2 ? kCheckDark : kCheckLight);
        SpriteDraw(SheetSprite(sheet, static_cast<int>(k)), 0, 0, mirror ? kFlipMirrored : 0);
        BitBlt(dc, left + c.x, top + c.y, c.w, c.h, composite, 0, 0, SRCCOPY);
        const std::string label = std::to_string(k);
        TextOutA(dc, left + c.x, top + c.y - kLabelHeight + 2, label.c_str(),
                 static_cast<int>(label.size()));
    }
}

bool WriteArea(HDC source, int x, int y, int w, int h, const std::string& path,
               std::string* error) {
    // A bitmap is read only while no DC holds it, so the pixels go through a bitmap of our own.
    HBITMAP copy = CreateBitmap(w, h, 1, 32, nullptr);
    HDC dc = copy ? CreateCompatibleDC(nullptr) : nullptr;
    if (!dc) {
        if (copy) DeleteObject(copy);
        *error = "no memory for a copy of the picture";
        return false;
    }
    HGDIOBJ previous = SelectObject(dc, copy);
    BitBlt(dc, 0, 0, w, h, source, x, y, SRCCOPY);
    SelectObject(dc, previous);
    BITMAPINFO bmi{};
    bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bmi.bmiHeader.biWidth = w;
    bmi.bmiHeader.biHeight = -h;  // top row first
    bmi.bmiHeader.biPlanes = 1;
    bmi.bmiHeader.biBitCount = 32;
    bmi.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    // A 32-bit row needs no padding, so the rows land in the vector without gaps, w pixels apart.
    const int lines = GetDIBits(dc, copy, 0, h, pixels.data(), &bmi, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(copy);
    if (lines != h) {
        *error = "cannot read the picture back from its bitmap";
        return false;
    }
    // The top byte of a BI_RGB pixel carries no colour, so it is cleared to leave plain 0xRRGGBB
    // values.
    for (uint32_t& p : pixels) p &= 0x00FFFFFF;
    return WritePngFile(pixels.data(), w, h, path, error);
}

}  // namespace resarc
