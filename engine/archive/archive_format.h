// The archive's on-disk format: what the engine's reader and the tools' writer both rely on. All
// numbers are little-endian and unsigned.
//
// RESOURCE.MAP (the index):
//   4 key positions: the character positions of a name that make its key (0, 1, 5, 7 in the
//     archives we know; a position past the name reads as zero)
//   16-bit count of data files (0: no index)
//   per data file: a 13-byte name ended by a NUL (a plain name in the index's folder: the reader
//   opens nothing else), a 16-bit member count, then per member a 32-bit key and the 32-bit
//   offset of the member's header in the data file. A key of 0 is never found: it ends a table.
//
// RESOURCE.001 (a data file), members back to back from offset 0, each:
//   13 bytes  name in upper case, at most 12 characters, ended by a NUL; the bytes after the NUL
//             are not always zero and are ignored
//   4 bytes   size of the member's bytes
//   then the member's bytes
#pragma once

#include <cstdint>

namespace archive_format {

inline constexpr char kIndexName[] = "RESOURCE.MAP";
inline constexpr char kFirstDataName[] = "RESOURCE.001";
inline constexpr int kNameField = 13;     // member and data-file names, NUL included
inline constexpr int kMemberHeader = 17;  // the name field and the 32-bit size
inline constexpr int kKeyPositions = 4;   // character positions that make a name's key
// The positions used while no index is loaded, and the ones a writer gives by default.
inline constexpr uint8_t kDefaultKeyPositions[kKeyPositions] = {0, 1, 5, 7};
// The highest position a writer gives: the last byte of the name field.
inline constexpr int kMaxKeyPosition = kNameField - 1;

// Chunks: a 4-byte tag ("SCR:"), then a 32-bit size of the chunk's data (its 8-byte header not
// counted) whose top bit marks a container, whose data are chunks again.
inline constexpr int kChunkTag = 4;
inline constexpr int kChunkHeader = 8;
inline constexpr uint32_t kChunkContainerBit = 0x80000000u;
inline constexpr uint32_t kChunkSizeMask = ~kChunkContainerBit;

// Packed data (the data of a packed chunk, whose size counts this header too): a method byte and
// the 32-bit unpacked size, then the packed bytes.
inline constexpr int kPackHeader = 5;
enum class PackMethod : uint8_t { Stored = 0, RunLength = 1, Lzw = 2 };

// Method 2 (LZW): codes of 9 to 12 bits, least significant bit first; codes below 256 are plain
// bytes, 256 clears the table, the first code a stream defines is 257, and the table holds 4,096.
namespace lzw {
inline constexpr uint16_t kClearCode = 256;
inline constexpr uint16_t kFirstFree = 257;
inline constexpr uint16_t kTableSize = 4096;
inline constexpr int kFirstWidth = 9;
inline constexpr int kMaxWidth = 12;
}  // namespace lzw

}  // namespace archive_format
