// Unpacking raw packed data (no method byte or size) of any length with the engine's own reader,
// piece by piece, from memory or from a file descriptor such as standard input, with the reason
// and input byte of any damage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "engine/archive/packed_reader.h"

namespace archive_tools {

enum class DecodeEnd {
    Done,     // every packed byte was read and decoded
    Damaged,  // the data are damaged; every byte decoded before the damage was handed out
    Failed,   // the input could not be read, the sink refused a piece, or the reader did not open
};

// Takes one piece of unpacked bytes; false stops the decoding (with *error set by the sink).
using DecodeSink = std::function<bool(const uint8_t* data, size_t size, std::string* error)>;

// The packed bytes are read as the decoder asks for them, so neither the input nor the output is
// ever held whole. On Damaged and Failed, *message says what was wrong, and for damage at which
// byte of the packed data it was found.
//
// From a descriptor, method 2 is decoded by the tools' own LZW decoder (lzw_stream.h), methods 0
// and 1 by the engine's reader, which limits them to 2 GB of packed bytes (its stream offsets are
// signed 32-bit numbers): more is reported as a failure after the first 2 GB. From memory, every
// method goes through the engine's reader.
// inputName names the descriptor in messages ("standard input").
DecodeEnd DecodePackedFrom(int method, int descriptor, const char* inputName,
                           const DecodeSink& sink, std::string* message);
DecodeEnd DecodePacked(int method, std::span<const uint8_t> packed, const DecodeSink& sink,
                       std::string* message);

// "damaged data: <what>, at byte N of the packed data".
std::string DamageText(const PackFault& fault);

}  // namespace archive_tools
