// Screens: unpacked band by band through a small buffer and drawn into Draw.target at (0, 0).
#include "engine/graphics/screen.h"

#include <cstring>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/packed_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/surfaces.h"

using graphics_internal::Graphics;

namespace {

// Draws one band of 4-bit rows (rowBytes each, top row first) at (0, y) of the target.
void DrawBand(HDC target, const uint8_t* band, int width, int rows, int rowBytes, int y,
              uint8_t* padded) {
    // Device-independent rows are whole 32-bit units; other widths are repacked first.
    int stride = (width + 7) / 8 * 4;
    const uint8_t* bits = band;
    if (stride != rowBytes) {
        for (int r = 0; r < rows; r++) {
            std::memcpy(padded + r * stride, band + r * rowBytes, rowBytes);
            std::memset(padded + r * stride + rowBytes, 0, stride - rowBytes);
        }
        bits = padded;
    }
    graphics_internal::Dib16 dib;
    // The colours are those of the current colour table now, entry 0 included; a negative height
    // takes the rows top first, as the packed data hold them.
    graphics_internal::InitDib16(&dib, width, -rows, false);
    StretchDIBits(target, 0, y, width, rows, 0, 0, width, rows, bits,
                  reinterpret_cast<const BITMAPINFO*>(&dib), DIB_RGB_COLORS, SRCCOPY);
    PresentRect(0, y, width, rows);
}

}  // namespace

int ScreenLoad(ResStream stream) {
    auto& bands = Graphics.screenBands;
    bands.count = 0;
    HDC target = SurfaceDC(Draw.target);
    if (!stream || !target) return 0;

    int width = kScreenDefaultWidth, height = kScreenDefaultHeight;
    if (ChunkFind(stream, "SCR:DIM:", 0) != kChunkNotFound) {
        uint16_t w, h;
        if (graphics_internal::ReadWord(stream, &w) && graphics_internal::ReadWord(stream, &h)) {
            width = w;
            height = h;
        }
    }
    if (ChunkFind(stream, "SCR:BIN:", 0) == kChunkNotFound) return 0;
    int pack = PackOpen(stream, ChunkSize(stream));
    if (pack < 0) return 0;

    int result = 0;
    uint32_t rowBytes = static_cast<uint32_t>(width) / 2;
    uint8_t* buffer = nullptr;
    uint32_t request = rowBytes * kScreenBandRows;
    if (rowBytes > 0) {
        buffer = static_cast<uint8_t*>(SmallAlloc(request));
        // Thinner bands rather than no picture; but never a buffer that holds no whole row.
        while (!buffer && request / 2 >= rowBytes) {
            request /= 2;
            buffer = static_cast<uint8_t*>(SmallAlloc(request));
        }
    }
    uint8_t* padded = nullptr;
    uint32_t stride = (static_cast<uint32_t>(width) + 7) / 8 * 4;
    int rows = buffer ? static_cast<int>(request / rowBytes) : 0;
    if (buffer && stride != rowBytes)
        padded = static_cast<uint8_t*>(BigAlloc(stride * static_cast<uint32_t>(rows), 0));
    if (buffer && (stride == rowBytes || padded)) {
        if (rows > height) rows = height;
        int y = 0;
        while (y < height) {
            uint32_t want = static_cast<uint32_t>(rows) * rowBytes;
            int got = PackRead(pack, buffer, static_cast<uint16_t>(want));
            // Data that end early leave the rest of the band in colour 0.
            if (got < 0) got = 0;
            if (static_cast<uint32_t>(got) < want) std::memset(buffer + got, 0, want - got);
            DrawBand(target, buffer, width, rows, static_cast<int>(rowBytes), y, padded);
            if (bands.count < bands.kKept) bands.rows[bands.count] = rows;
            bands.count++;
            y += rows;
            if (y + rows > height) rows = height - y;
        }
        result = 1;
    }
    BigFree(padded);
    SmallFree(buffer);
    PackClose(pack);
    return result;
}

int ScreenLoad(const char* name) {
    Graphics.screenBands.count = 0;
    ResStream stream = ChunkOpen(name);
    if (!stream) return 0;
    int result = ScreenLoad(stream);
    ChunkClose(stream);
    return result;
}

int ScreenLastBandCount() {
    return Graphics.screenBands.count;
}
int ScreenLastBandRows(int band) {
    const auto& bands = Graphics.screenBands;
    return band >= 0 && band < bands.kKept && band < bands.count ? bands.rows[band] : 0;
}
