// The code space of method 2 (LZW), shared by the tools' encoder and decoder: codes of 9 to 12
// bits, 256 plain bytes, the clear code, and a table of 4,096 entries.
#pragma once

#include <cstdint>

namespace archive_tools::lzw {

inline constexpr uint32_t kClearCode = 256;
inline constexpr uint32_t kFirstFree = 257;  // the first code a stream defines
inline constexpr uint32_t kTableSize = 4096;
inline constexpr int kFirstWidth = 9;
inline constexpr int kMaxWidth = 12;

}  // namespace archive_tools::lzw
