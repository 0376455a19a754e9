// The packed-data reader on an arbitrary chunk (method byte, unpacked size, packed bytes).
#include <cstring>
#include <vector>

#include "engine/archive/packed_reader.h"
#include "engine/base/memory_blocks.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder folder("archive-packed");
    FuzzFolder::Write("FUZZ.BIN", data, size);
    ResetArchiveState();
    ResStream s = ResOpen("FUZZ.BIN", "rb");
    if (!s) return 0;
    // Every other input decodes in a lent work area.
    static std::vector<uint8_t> loan(kLzwWorkAreaSize);
    const bool lend = size > 0 && (data[size - 1] & 1);
    if (lend) PackLendWorkArea(loan.data());
    const int handle = PackOpen(s, static_cast<uint32_t>(size));
    if (handle >= 0) {
        // Pieces of varying size, each read into a buffer of exactly that size (so that a
        // write past the request is caught), until the data end or enough has come out.
        static const uint16_t kPieces[] = {1, 2, 7, 127, 128, 1000, 4096, 32767};
        size_t total = 0;
        for (size_t i = 0; total < (8u << 20); ++i) {
            const uint16_t piece = kPieces[(i + (size ? data[i % size] : 0)) % 8];
            std::vector<uint8_t> out(piece);
            const int got = PackRead(handle, out.data(), piece);
            if (got <= 0) break;
            total += static_cast<size_t>(got);
        }
        PackSize(handle);
        PackClose(handle);
    }
    if (lend) PackLendWorkArea(nullptr);
    ResClose(s);
    return 0;
}
