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

// Why a stream's data ended short. The reader's results do not change with damage (a read just
// delivers less); these say what was wrong, for a caller that wants to tell the user.
enum class PackFaultKind : uint8_t {
    None,
    InputEnded,           // the packed data end before the unpacked size the header declares
    SourceEnded,          // the member or file ends before the chunk's packed size
    LzwFirstCodeTooHigh,  // the first code of the data is above 255
    LzwCodePastNextFree,  // a code above the next code to be defined
    LzwLoopingChain,      // a code whose string never reaches a plain byte (its tables loop)
    RunCutShort,          // a run without its byte, or a copy with fewer bytes than it counts
    BadMethod,            // PackOpen: the method byte is not 0, 1 or 2
    HeaderCutShort,       // PackOpen: the data end inside the 4-byte unpacked size
    NoFreeStream,         // PackOpen: all kPackStreams handles are open (not damage)
    NoMemory,             // PackOpen: no memory for the stream or its LZW work area (not damage)
};
struct PackFault {
    PackFaultKind kind = PackFaultKind::None;
    // Byte of the packed data (counted after the 5-byte header) where the damage was seen: the
    // start of the bad code, of the run-length code that is cut, or where the data end. 0 for the
    // faults of PackOpen.
    uint32_t inputOffset = 0;
};
// The first damage a read of handle ran into; valid until PackClose. None while the data are sound
// (and for a bad handle).
PackFault PackStreamFault(int handle);
// Why the last PackOpen returned -1; None after one that succeeded.
PackFault PackOpenFault();
// A short description of kind, such as "the first code is above 255".
const char* PackFaultText(PackFaultKind kind);

// Lends a block of at least kLzwWorkAreaSize bytes that PackOpen uses as the LZW work area instead
// of allocating one (by one packed stream at a time); none ends the loan. The block stays the
// lender's: PackClose never frees it.
void PackLendWorkArea(void* block);
