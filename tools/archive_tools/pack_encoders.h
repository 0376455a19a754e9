// Encoders for the packed chunk methods: 1 run-length, 2 LZW (12-bit block-mode code stream of
// the Unix compress program, without its 3-byte file header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace archive_tools {

// Method 1: control byte c >= 128 then one byte b: b repeated c - 128 times; c < 128: the next c
// bytes copied. Runs of three or more equal bytes become runs.
std::vector<uint8_t> EncodeRunLength(std::span<const uint8_t> data);

struct LzwOptions {
    // Once the code table is full, emit a clear code when the compression ratio stops improving
    // (checked every few thousand input bytes). Off: the full table is kept to the end.
    bool clearWhenRatioDrops = true;
};
// Method 2: codes of 9 to 12 bits, least-significant bit first, in groups of 8 codes per width.
std::vector<uint8_t> EncodeLzw(std::span<const uint8_t> data, LzwOptions options = {});

// Encodes with method 0, 1 or 2 (raw packed data, no method byte or size). Returns false for an
// unknown method.
bool EncodeMethod(int method, std::span<const uint8_t> data, std::vector<uint8_t>* out);

// The data of a packed chunk: method byte, 32-bit little-endian unpacked size, packed data.
std::vector<uint8_t> PackChunkData(int method, std::span<const uint8_t> data);

// Decodes raw packed data of one method with the engine's own reader. Returns false for an
// unknown method or when the engine cannot open the data; *out has every byte the reader gave,
// but no more than limit + 1 (so a caller that sets a limit sees that the data go on past it).
bool DecodeMethod(int method, std::span<const uint8_t> packed, std::vector<uint8_t>* out,
                  size_t limit = SIZE_MAX);

}  // namespace archive_tools
