// The archive's on-disk format: what the engine's reader and the tools' writer both rely on.
//
// RESOURCE.MAP (the index):        RESOURCE.001 (a data file), per member:
//   4 key positions (bytes)          13 bytes  name, NUL-padded
//   16-bit count of data files       4 bytes   size of the member's bytes
//                                    then the member's bytes
//   per data file: 13-byte name, 16-bit member count, then per member a 32-bit key and a 32-bit
//   offset of its header in the data file.
#pragma once

#include <cstdint>

namespace archive_format {

inline constexpr char kIndexName[] = "RESOURCE.MAP";
inline constexpr char kFirstDataName[] = "RESOURCE.001";
inline constexpr int kNameField = 13;     // member and data-file names, NUL included
inline constexpr int kMemberHeader = 17;  // the name field and the 32-bit size
inline constexpr int kKeyPositions = 4;   // character positions that make a name's key
inline constexpr uint8_t kDefaultKeyPositions[kKeyPositions] = {0, 1, 5, 7};
inline constexpr int kMaxKeyPosition = kNameField - 1;

// Chunks: a 4-byte tag ("SCR:"), then a 32-bit size whose top bit marks a container of chunks.
inline constexpr int kChunkTag = 4;
inline constexpr int kChunkHeader = 8;
inline constexpr uint32_t kChunkContainerBit = 0x80000000u;
inline constexpr uint32_t kChunkSizeMask = ~kChunkContainerBit;

// Packed data: a method byte and the 32-bit unpacked size, then the packed bytes.
inline constexpr int kPackHeader = 5;
enum class PackMethod : uint8_t { Stored = 0, RunLength = 1, Lzw = 2 };

}  // namespace archive_format
