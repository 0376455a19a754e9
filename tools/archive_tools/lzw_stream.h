// The tools' own decoder of method-2 data (LZW), for unpacking long streams fast: each table
// entry keeps a copy of its string, so a code is one block copy instead of a walk down its chain.
// It gives exactly what the engine's packed reader gives, damaged data included (the same bytes,
// the same fault at the same byte); the engine's reader stays the reference that tests hold it to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/archive/packed_reader.h"
#include "tools/archive_tools/packed_stream.h"

namespace archive_tools {

// Gives up to size packed bytes: how many (0 at the end of the data), or -1 with *error set.
using PackedPull = std::function<int64_t(uint8_t* out, size_t size, std::string* error)>;

// Decodes the whole stream that pull gives, handing the unpacked bytes to sink in pieces of about
// 256 KB. Damaged: *fault says what and where (LzwFirstCodeTooHigh, LzwCodePastNextFree or
// LzwLoopingChain, at the byte of the packed data where the bad code starts), and every byte
// before it was handed out. Failed: pull or sink failed, *error says why.
DecodeEnd DecodeLzwStream(const PackedPull& pull, const DecodeSink& sink, PackFault* fault,
                          std::string* error);

}  // namespace archive_tools
