// The code chunks of both script kinds are unpacked alike: one block, read in pieces.
#include "engine/scripts/packed_code.h"

#include "engine/archive/chunk_reader.h"
#include "engine/archive/packed_reader.h"
#include "engine/base/memory_blocks.h"

namespace scripts_internal {

// Unpacks a code chunk into a new block, which belongs to the caller on success. The stated size
// is checked before memory is taken, and the outputs are set only once all bytes have arrived;
// each failure closes the reader and frees what was allocated.
ScriptFault UnpackCode(ResStream stream, uint8_t** block, uint32_t* size) {
    constexpr uint16_t kPieceBytes = 32767;
    *block = nullptr;
    *size = 0;
    const int pack = PackOpen(stream, ChunkSize(stream));
    if (pack < 0) return ScriptFault::CodeUnreadable;
    const int32_t unpacked = PackSize(pack);
    if (unpacked < 0 || unpacked > kMaxCodeBytes) {
        PackClose(pack);
        return ScriptFault::CodeTooLarge;
    }
    uint8_t* code =
        static_cast<uint8_t*>(BigAlloc(unpacked > 0 ? static_cast<uint32_t>(unpacked) : 1, 0));
    if (!code) {
        PackClose(pack);
        return ScriptFault::NoMemory;
    }
    int32_t got = 0;
    while (got < unpacked) {
        // PackRead takes a 16-bit length, so 40000 bytes need at least two reads, of 32767 and
        // 7233.
        const int32_t want = unpacked - got < kPieceBytes ? unpacked - got : kPieceBytes;
        const int n = PackRead(pack, code + got, static_cast<uint16_t>(want));
        // Stopping here leaves got short, which is reported as CodeCut below.
        if (n <= 0) break;
        got += n;
    }
    PackClose(pack);
    if (got < unpacked) {
        BigFree(code);
        return ScriptFault::CodeCut;
    }
    *block = code;
    *size = static_cast<uint32_t>(unpacked);
    return ScriptFault::None;
}

}  // namespace scripts_internal
