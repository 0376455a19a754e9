// The code space of method 2 (LZW) for the tools' encoder and decoder, from the archive format.
#pragma once

#include <cstdint>

#include "engine/archive/archive_format.h"

namespace archive_tools::lzw {

inline constexpr uint32_t kClearCode = archive_format::lzw::kClearCode;
inline constexpr uint32_t kFirstFree = archive_format::lzw::kFirstFree;
inline constexpr uint32_t kTableSize = archive_format::lzw::kTableSize;
inline constexpr int kFirstWidth = archive_format::lzw::kFirstWidth;
inline constexpr int kMaxWidth = archive_format::lzw::kMaxWidth;

}  // namespace archive_tools::lzw
