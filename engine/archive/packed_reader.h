// Packed chunk data: a method byte (0 stored, 1 run-length, 2 LZW), the unpacked size, and the
// packed bytes. The reader delivers the unpacked bytes in pieces of the caller's choosing.
#pragma once

#include <cstdint>

#include "engine/archive/resource_stream.h"

constexpr int kPackStreams = 100;
// Size of an LZW work area (prefix and suffix tables and the string stack).
constexpr uint32_t kLzwWorkAreaSize = 15027;

// Opens a packed stream on source, which stands at the chunk's method byte; packedSize is the
// chunk's data size, header included. Returns a handle 0-99, or -1 (source back at the method
// byte).
int PackOpen(ResStream source, uint32_t packedSize);
// Delivers up to count unpacked bytes; fewer only when the packed data are exhausted, 0 once all
// were delivered, -1 for a bad handle.
int PackRead(int handle, void* destination, uint16_t count);
// The unpacked size of the header, -1 for a bad handle.
int32_t PackSize(int handle);
// Frees the handle and what it allocated. The source stays open.
void PackClose(int handle);

// Lends a block of at least kLzwWorkAreaSize bytes that PackOpen uses as the LZW work area instead
// of allocating one (by one packed stream at a time); none ends the loan. The block stays the
// lender's: PackClose never frees it.
void PackLendWorkArea(void* block);
