// Sprite sheets: the "BMP:INF:" sizes, the packed "BMP:BIN:" pixels of all sprites, and the
// bitmaps made from them at load time.
#include "engine/graphics/sprite_sheet.h"

#include <new>

#include "engine/archive/chunk_reader.h"
#include "engine/archive/packed_reader.h"
#include "engine/base/memory_blocks.h"
#include "engine/graphics/graphics_internal.h"
#include "engine/graphics/sprite_draw.h"

using graphics_internal::Graphics;
using graphics_internal::ReadWord;

static_assert(kSheetLoanBytes >= kLzwWorkAreaSize, "the loan must hold an LZW work area");

namespace {

// What a sheet may cost once built, and the largest side of a sprite: beyond either it is damaged
// data (the real sheets' sprites are at most 384 x 187 pixels, the biggest sheet costs a few MB).
constexpr uint64_t kMaxSheetBuildBytes = 64u * 1024 * 1024;
constexpr int kMaxSpriteSide = 2048;
// What every sheet loaded at one time may cost together. The scenes hold a few sheets of a few MB;
// the limit keeps a script that loads many large sheets from taking the machine's memory.
constexpr uint64_t kAllSheetsBuildBytes = 128u * 1024 * 1024;

// What one sprite takes once SpriteBuild has made it, counting every bitmap at 32 bits a pixel
// (as the platform layer stores them, masks too): the image and the mask, the direct form (its
// colours, its row table, and at most one 4-byte run per two pixels of a row), and the mirrored
// image and mask when they are made. Its working buffers are smaller and come and go.
uint64_t SpriteBuildBytes(int width, int height, bool mirrored) {
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const uint64_t runs = static_cast<uint64_t>(width + 1) / 2 * static_cast<uint64_t>(height);
    const uint64_t pair = pixels * 4 * 2;
    const uint64_t direct = sizeof(graphics_internal::FastSprite) + pixels * 4 +
                            (static_cast<uint64_t>(height) + 1) * 4 + runs * 4;
    return pair + direct + (mirrored ? pair : 0);
}

// Small-heap blocks, or large ones when the small heap is full: a sheet is worth more than the
// heap's neatness.
void* AllocZeroed(uint32_t bytes, bool* large) {
    void* block = SmallCalloc(1, bytes);
    *large = block == nullptr;
    if (!block) block = BigAlloc(bytes, kBigZeroFill);
    return block;
}

void FreeBlock(void* block, bool large) {
    if (large)
        BigFree(block);
    else
        SmallFree(block);
}

SpriteSheet* AllocSheet(uint16_t count) {
    uint32_t listBytes = sizeof(SpriteSheet) + (count + 1u) * sizeof(Sprite*);
    bool sheetLarge, recordsLarge;
    void* sheetBlock = AllocZeroed(listBytes, &sheetLarge);
    if (!sheetBlock) return nullptr;
    void* records = AllocZeroed(count * static_cast<uint32_t>(sizeof(Sprite)), &recordsLarge);
    if (!records) {
        FreeBlock(sheetBlock, sheetLarge);
        return nullptr;
    }
    auto* sheet = new (sheetBlock) SpriteSheet;
    sheet->list = reinterpret_cast<Sprite**>(sheet + 1);
    sheet->records = static_cast<Sprite*>(records);
    sheet->count = static_cast<int16_t>(count);
    sheet->sheetLarge = sheetLarge;
    sheet->recordsLarge = recordsLarge;
    for (uint16_t k = 0; k < count; k++) sheet->list[k] = new (&sheet->records[k]) Sprite;
    sheet->list[count] = nullptr;
    return sheet;
}

}  // namespace

SpriteSheet* SheetLoad(ResStream stream, bool mirrored) {
    if (!stream || ChunkFind(stream, "BMP:INF:", 0) == kChunkNotFound) return nullptr;
    uint16_t count;
    // An empty sheet is treated as damaged: nothing could ever be drawn from it.
    if (!ReadWord(stream, &count) || count == 0 || count > 0x7FFF) return nullptr;
    SpriteSheet* sheet = AllocSheet(count);
    if (!sheet) return nullptr;

    bool ok = true;
    for (int pass = 0; pass < 2 && ok; pass++) {
        for (uint16_t k = 0; k < count && ok; k++) {
            uint16_t v;
            ok = ReadWord(stream, &v) && v <= 0x7FFF;
            if (!ok) break;
            (pass == 0 ? sheet->records[k].width : sheet->records[k].height) =
                static_cast<int16_t>(v);
        }
    }
    // The sheet is refused before anything is made when what it would take is out of reason.
    const bool mirrors = mirrored && FlipEnabled();
    uint64_t total = 0;
    uint64_t cost = 0;
    for (uint16_t k = 0; k < count && ok; k++) {
        const Sprite& sprite = sheet->records[k];
        if (sprite.width > kMaxSpriteSide || sprite.height > kMaxSpriteSide) ok = false;
        total +=
            static_cast<uint64_t>((sprite.width + 1) / 2) * static_cast<uint64_t>(sprite.height);
        cost += SpriteBuildBytes(sprite.width, sprite.height, mirrors);
    }
    if (total + cost > kMaxSheetBuildBytes) ok = false;
    if (ok && Graphics.sheetBuildBytes + cost > kAllSheetsBuildBytes) ok = false;

    // Zeroed, so that sprites past the end of short packed data come out transparent.
    uint8_t* pixels = nullptr;
    if (ok) {
        pixels =
            static_cast<uint8_t*>(BigAlloc(static_cast<uint32_t>(total ? total : 1), kBigZeroFill));
        ok = pixels != nullptr;
    }

    // Lend an LZW work area from the small heap when it has room for it and the reserve.
    void* workArea = nullptr;
    if (ok && !Graphics.sheetWorkAreaLent) {
        void* trial = SmallAlloc(kSheetLoanBytes + kSheetHeapReserve);
        if (trial) {
            SmallFree(trial);
            workArea = SmallAlloc(kSheetLoanBytes);
            if (workArea) {
                PackLendWorkArea(workArea);
                Graphics.sheetWorkAreaLent = true;
            }
        }
    }

    int pack = -1;
    if (ok) ok = ChunkFind(stream, "BMP:BIN:", 0) != kChunkNotFound;
    if (ok) {
        pack = PackOpen(stream, ChunkSize(stream));
        ok = pack >= 0;
    }
    if (ok) {
        // Never past the end of the block, even when the packed data hold more.
        uint64_t position = 0;
        while (position < total) {
            uint64_t left = total - position;
            uint16_t piece = static_cast<uint16_t>(left < kSheetReadPiece ? left : kSheetReadPiece);
            int got = PackRead(pack, pixels + position, piece);
            if (got <= 0) break;
            position += static_cast<uint64_t>(got);
            if (got < piece) break;
        }
        const uint8_t* p = pixels;
        for (uint16_t k = 0; k < count; k++) {
            Sprite* sprite = &sheet->records[k];
            SpriteBuild(sprite, p, mirrored);
            p += static_cast<size_t>(sprite->width / 2) * static_cast<size_t>(sprite->height);
        }
    }
    if (pack >= 0) PackClose(pack);
    BigFree(pixels);
    if (workArea) {
        PackLendWorkArea(nullptr);
        SmallFree(workArea);
        Graphics.sheetWorkAreaLent = false;
    }
    if (!ok) {
        SheetFree(sheet);
        return nullptr;
    }
    sheet->buildBytes = cost;
    Graphics.sheetBuildBytes += cost;
    return sheet;
}

SpriteSheet* SheetLoad(const char* name, bool mirrored) {
    ResStream stream = ChunkOpen(name);
    if (!stream) return nullptr;
    SpriteSheet* sheet = SheetLoad(stream, mirrored);
    ChunkClose(stream);
    return sheet;
}

int SheetCount(const SpriteSheet* sheet) {
    if (!sheet || !sheet->list) return 0;
    int n = 0;
    while (sheet->list[n]) n++;
    return n;
}

Sprite* SheetSprite(const SpriteSheet* sheet, int number) {
    if (!sheet || number < 0 || number >= sheet->count) return nullptr;
    return sheet->list[number];
}

void SheetFree(SpriteSheet* sheet) {
    if (!sheet) return;
    // A sheet loaded before the layer's last reset is not counted any more.
    Graphics.sheetBuildBytes -= std::min(Graphics.sheetBuildBytes, sheet->buildBytes);
    FreeBlock(sheet->records, sheet->recordsLarge);
    bool large = sheet->sheetLarge;
    sheet->~SpriteSheet();
    FreeBlock(sheet, large);
}
