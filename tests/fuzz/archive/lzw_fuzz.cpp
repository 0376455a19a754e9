// The tools' own LZW decoder against the engine's packed reader on arbitrary code streams: the
// same bytes and the same report, or the process aborts. The input is pulled in pieces whose sizes
// the input itself chooses, so that groups are cut at every place.
#include <algorithm>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "tools/archive_tools/lzw_stream.h"
#include "tools/archive_tools/packed_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> packed(data, size);
    std::vector<uint8_t> engine, tools;
    std::string engineMessage, toolsMessage;
    const archive_tools::DecodeEnd engineEnd = archive_tools::DecodePacked(
        2, packed,
        [&](const uint8_t* bytes, size_t count, std::string*) {
            engine.insert(engine.end(), bytes, bytes + count);
            return true;
        },
        &engineMessage);

    size_t at = 0;
    size_t round = 0;
    const archive_tools::PackedPull pull = [&](uint8_t* out, size_t room, std::string*) {
        const size_t choice = size ? 1 + data[round++ % size] % 64 : 1;
        const size_t piece = std::min({room, choice, size - at});
        std::copy_n(data + at, piece, out);
        at += piece;
        return static_cast<int64_t>(piece);
    };
    PackFault fault;
    const archive_tools::DecodeEnd toolsEnd = archive_tools::DecodeLzwStream(
        pull,
        [&](const uint8_t* bytes, size_t count, std::string*) {
            tools.insert(tools.end(), bytes, bytes + count);
            return true;
        },
        &fault, &toolsMessage);
    if (toolsEnd == archive_tools::DecodeEnd::Damaged)
        toolsMessage = archive_tools::DamageText(fault);

    if (engineEnd != toolsEnd || engine != tools) std::abort();
    if (engineEnd == archive_tools::DecodeEnd::Damaged && engineMessage != toolsMessage)
        std::abort();
    return 0;
}
