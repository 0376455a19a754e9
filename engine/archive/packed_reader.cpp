#include "engine/archive/packed_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "engine/archive/archive_internal.h"
#include "engine/base/bytes.h"
#include "engine/base/memory_blocks.h"

using archive_format::PackMethod;
using archive_internal::Archive;
using archive_internal::LzwWorkArea;
using archive_internal::PackStream;

namespace {

constexpr uint32_t kPackHeader = archive_format::kPackHeader;
using archive_format::lzw::kClearCode;
using archive_format::lzw::kFirstFree;
using archive_format::lzw::kFirstWidth;
using archive_format::lzw::kMaxWidth;
using archive_format::lzw::kTableSize;
constexpr uint32_t kStackSize = (kLzwWorkAreaSize - kTableSize * 3) & ~1u;  // 2,738

}  // namespace

namespace archive_internal {

// The LZW tables and the stack a decoded string is built on (backwards, from the top).
struct LzwWorkArea {
    uint16_t prefix[kTableSize];
    uint8_t suffix[kTableSize];
    uint8_t stack[kStackSize];
};

struct LzwState {
    int width;
    uint16_t maxCode;   // highest code of the current width (4096 at 12 bits)
    uint16_t freeCode;  // next code to be defined
    bool clearFlag;     // a clear code arrived: back to 9 bits at the next group
    bool firstCode;
    uint16_t previousCode;
    uint8_t firstChar;  // of the previous string
    uint8_t group[16];  // one group of up to 12 packed bytes, zero padded
    int bitOffset;
    int usableBits;
    // A string cut short by a full request: the rest is stack[stackTop .. kStackTop).
    uint32_t stackTop;
    // A string longer than the stack is produced straight from the tables instead: its last
    // code, length and the characters already delivered.
    bool longActive;
    uint16_t longCode;
    uint16_t longLength;
    uint16_t longDone;
    uint32_t groupStart;  // offset in the packed data of the current group, for fault reports
};

struct PackStream {
    ResStream source;
    uint8_t method;
    uint32_t packedSize;
    uint32_t consumed;
    uint32_t unpackedSize;
    uint32_t delivered;
    int32_t start;
    bool ended;        // the packed data are exhausted (or damaged): nothing more comes
    bool sourceEnded;  // the source gave fewer bytes than the chunk's size promised
    PackFault fault;   // the first damage seen
    // Method 1: the rest of a run, or of a literal copy.
    uint8_t runByte;
    uint8_t runLeft;
    uint8_t copyLeft;
    uint32_t controlOffset;  // of the run-length code whose copy is under way
    LzwState lzw;
    LzwWorkArea* work;
    bool workLent;
};

}  // namespace archive_internal

namespace {

using archive_internal::LzwState;

static_assert(sizeof(LzwWorkArea) <= kLzwWorkAreaSize);
// Strings are built downwards from here; the bytes above stay free so that a short string can be
// copied out in one 16-byte move.
constexpr uint32_t kStackTop = kStackSize - 16;

PackStream* StreamOf(int handle) {
    if (handle < 0 || handle >= kPackStreams) return nullptr;
    return Archive.packStreams[handle];
}

uint32_t PackedLeft(const PackStream& p) {
    return p.packedSize > p.consumed ? p.packedSize - p.consumed : 0;
}

// Where the reader stands in the packed data, counted after the header.
uint32_t DataOffset(const PackStream& p) {
    return p.consumed > kPackHeader ? p.consumed - kPackHeader : 0;
}

// Keeps the first fault: later ones are usually its consequences.
void NoteFault(PackStream& p, PackFaultKind kind, uint32_t offset) {
    if (p.fault.kind == PackFaultKind::None) p.fault = {kind, offset};
}

// --- method 0 -------------------------------------------------------------------------------

int ReadStored(PackStream& p, uint8_t* out, int room) {
    const auto want =
        static_cast<unsigned>(std::min<uint32_t>(static_cast<uint32_t>(room), PackedLeft(p)));
    if (want == 0) {
        p.ended = true;
        return 0;
    }
    const unsigned got = ResRead(out, 1, want, p.source);
    p.consumed += got;
    if (got < want) {
        p.ended = true;
        p.sourceEnded = true;
    }
    return static_cast<int>(got);
}

// --- the packed input of methods 1 and 2 ----------------------------------------------------

// Methods 1 and 2 take their packed bytes through a window that one PackRead fills from the source
// in blocks (never beyond the chunk) instead of a source call per control byte or group. What the
// call does not take is given back when it ends: the source is moved to the first byte not taken,
// so between reads it stands exactly after the packed bytes consumed, as the method-0 path leaves
// it.
constexpr uint32_t kInputWindow = 4096;

class InputWindow {
  public:
    // hint: about how many packed bytes the request can need; bounds each block so that a small
    // request does not read far ahead.
    InputWindow(PackStream& p, uint32_t hint)
        : p_(p), block_(std::clamp<uint32_t>(hint, 64, kInputWindow)) {}
    ~InputWindow() {
        if (at_ < length_) ResSeek(p_.source, static_cast<int32_t>(p_.start + p_.consumed), 0);
    }
    InputWindow(const InputWindow&) = delete;
    InputWindow& operator=(const InputWindow&) = delete;

    // Makes at least one byte available. False when the packed data are exhausted.
    bool Fill() {
        if (at_ < length_) return true;
        at_ = length_ = 0;
        if (sourceShort_) return false;
        const auto want = static_cast<unsigned>(std::min(block_, PackedLeft(p_)));
        if (want == 0) return false;
        const unsigned got = ResRead(bytes_, 1, want, p_.source);
        if (got < want) {  // the member or file ends inside the chunk
            sourceShort_ = true;
            p_.sourceEnded = true;
        }
        length_ = got;
        return got > 0;
    }
    uint32_t Available() const { return length_ - at_; }
    // Offset in the packed data (after the header) of the next byte to be taken.
    uint32_t Offset() const { return DataOffset(p_); }
    const uint8_t* Data() const { return bytes_ + at_; }
    void Take(uint32_t n) {
        at_ += n;
        p_.consumed += n;
    }
    uint8_t TakeByte() {
        Take(1);
        return bytes_[at_ - 1];
    }
    // Copies up to n bytes out, refilling as needed; returns how many there were.
    uint32_t TakeInto(uint8_t* out, uint32_t n) {
        uint32_t done = 0;
        while (done < n && Fill()) {
            const uint32_t piece = std::min(n - done, Available());
            std::memcpy(out + done, Data(), piece);
            Take(piece);
            done += piece;
        }
        return done;
    }

  private:
    PackStream& p_;
    uint32_t block_;
    uint32_t at_ = 0;
    uint32_t length_ = 0;
    bool sourceShort_ = false;
    uint8_t bytes_[kInputWindow];
};

// --- method 1 -------------------------------------------------------------------------------

// Most runs and copies are short: these write exactly n bytes (n <= 127) with a few fixed-size,
// possibly overlapping moves instead of a library call each.
inline void CopyShort(uint8_t* d, const uint8_t* s, unsigned n) {
    if (n >= 16) {
        if (n > 32) {
            std::memcpy(d, s, n);
            return;
        }
        std::memcpy(d, s, 16);
        std::memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, s, 8);
        std::memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, s, 4);
        std::memcpy(d + n - 4, s + n - 4, 4);
    } else {
        for (unsigned i = 0; i < n; ++i) d[i] = s[i];
    }
}

inline void FillShort(uint8_t* d, uint8_t value, unsigned n) {
    if (n > 32) {
        std::memset(d, value, n);
        return;
    }
    const uint64_t pattern = value * 0x0101010101010101ull;
    if (n >= 8) {
        for (unsigned i = 0; i + 8 < n; i += 8) std::memcpy(d + i, &pattern, 8);
        std::memcpy(d + n - 8, &pattern, 8);
    } else if (n >= 4) {
        std::memcpy(d, &pattern, 4);
        std::memcpy(d + n - 4, &pattern, 4);
    } else {
        for (unsigned i = 0; i < n; ++i) d[i] = value;
    }
}

// Whole runs and copies that lie in the window and fit the request go out with one fill or copy
// each; only a code cut by the end of the window or of the request goes through the
// stream's record (the rest of a run, or of a copy, for the next window or request).
int ReadRunLength(PackStream& p, InputWindow& in, uint8_t* out, int room) {
    int produced = 0;
    if (p.runLeft) {
        const int n = std::min<int>(p.runLeft, room);
        std::memset(out, p.runByte, static_cast<size_t>(n));
        p.runLeft = static_cast<uint8_t>(p.runLeft - n);
        produced = n;
    }
    while (produced < room && !p.ended) {
        if (p.copyLeft) {
            const auto want =
                std::min<uint32_t>(p.copyLeft, static_cast<uint32_t>(room - produced));
            const uint32_t got = in.TakeInto(out + produced, want);
            produced += static_cast<int>(got);
            p.copyLeft = static_cast<uint8_t>(p.copyLeft - got);
            if (got < want) {
                NoteFault(p, PackFaultKind::RunCutShort, p.controlOffset);
                p.ended = true;
                break;
            }
            continue;
        }
        if (!in.Fill()) {
            p.ended = true;
            break;
        }
        const uint8_t* const first = in.Data();
        const uint8_t* s = first;
        const uint8_t* const sEnd = first + in.Available();
        uint8_t* d = out + produced;
        uint8_t* const dEnd = out + room;
        while (s < sEnd) {
            const unsigned c = *s;
            if (c >= 128) {
                const unsigned n = c - 128;
                if (sEnd - s < 2 || n > static_cast<unsigned>(dEnd - d)) break;
                FillShort(d, s[1], n);
                d += n;
                s += 2;
            } else {
                if (static_cast<unsigned>(sEnd - s) <= c || c > static_cast<unsigned>(dEnd - d))
                    break;
                CopyShort(d, s + 1, c);
                d += c;
                s += 1 + c;
            }
        }
        in.Take(static_cast<uint32_t>(s - first));
        produced = static_cast<int>(d - out);
        if (produced == room || in.Available() == 0) continue;
        // A code that the end of the window or of the request cuts.
        p.controlOffset = in.Offset();
        const uint8_t control = in.TakeByte();
        if (control >= 128) {
            if (!in.Fill()) {
                NoteFault(p, PackFaultKind::RunCutShort, p.controlOffset);
                p.ended = true;
                break;
            }
            p.runByte = in.TakeByte();
            const int n = std::min(control - 128, room - produced);
            std::memset(out + produced, p.runByte, static_cast<size_t>(n));
            produced += n;
            p.runLeft = static_cast<uint8_t>(control - 128 - n);
        } else {
            p.copyLeft = control;
        }
    }
    return produced;
}

// --- method 2 -------------------------------------------------------------------------------

void LzwStart(PackStream& p) {
    LzwState& s = p.lzw;
    s = LzwState{};
    s.width = kFirstWidth;
    s.maxCode = 511;
    s.freeCode = kFirstFree;
    s.firstCode = true;
    s.stackTop = kStackTop;
    // Every table entry holds a valid code from the start, so even damaged data can only walk
    // inside the tables.
    std::memset(p.work->prefix, 0, sizeof p.work->prefix);
    for (int code = 0; code < 256; ++code) p.work->suffix[code] = static_cast<uint8_t>(code);
    std::memset(p.work->suffix + 256, 0, kTableSize - 256);
}

// Reads the next group of packed bytes, first growing the code width or going back to 9 bits
// after a clear. False at the end of the packed data.
bool LzwRefill(LzwState& s, InputWindow& in) {
    if (s.freeCode > s.maxCode) {
        ++s.width;
        s.maxCode = s.width == kMaxWidth ? kTableSize : static_cast<uint16_t>((1u << s.width) - 1);
    }
    if (s.clearFlag) {
        s.width = kFirstWidth;
        s.maxCode = 511;
        s.clearFlag = false;
    }
    const auto width = static_cast<uint32_t>(s.width);
    s.groupStart = in.Offset();
    uint32_t got = width;
    if (in.Available() >= sizeof s.group) {
        // The bytes after the group never reach a code (codes are masked to the width), so the
        // usual case copies a fixed 16 bytes.
        std::memcpy(s.group, in.Data(), sizeof s.group);
        in.Take(width);
    } else {
        got = in.TakeInto(s.group, width);
        if (got == 0) return false;
        std::memset(s.group + got, 0, sizeof s.group - got);
    }
    s.bitOffset = 0;
    s.usableBits = static_cast<int>(got) * 8 - (s.width - 1);
    return s.usableBits > 0;  // a last byte too short to hold a code ends the data
}

// Length of the string of code, or 0 when its chain is longer than any string can be (tables of
// damaged data that loop).
uint16_t ChainLength(const LzwWorkArea& w, uint16_t code) {
    uint32_t length = 1;
    while (code >= 256) {
        if (++length > kTableSize) return 0;
        code = w.prefix[code];
    }
    return static_cast<uint16_t>(length);
}

// Writes characters [done, done + n) of code's string (length `length`) to out.
void WriteFromChain(const LzwWorkArea& w, uint16_t code, uint16_t length, uint16_t done, int n,
                    uint8_t* out) {
    for (int skip = length - done - n; skip > 0; --skip) code = w.prefix[code];
    for (int i = n - 1; i >= 0; --i) {
        out[i] = w.suffix[code];
        code = w.prefix[code];
    }
}

// Stores the 8 bytes of value, lowest byte first.
inline void StoreLittleEndian(uint8_t* out, uint64_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 8);
    } else {
        for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

// Delivers what is left of a string that an earlier request cut short.
int LzwDrain(LzwState& s, const LzwWorkArea& w, uint8_t* out, int room) {
    int produced = 0;
    if (s.stackTop < kStackTop) {
        const int n = std::min<int>(static_cast<int>(kStackTop - s.stackTop), room);
        std::memcpy(out, w.stack + s.stackTop, static_cast<size_t>(n));
        s.stackTop += static_cast<uint32_t>(n);
        produced = n;
    }
    if (s.longActive && produced < room) {
        const int n = std::min<int>(s.longLength - s.longDone, room - produced);
        WriteFromChain(w, s.longCode, s.longLength, s.longDone, n, out + produced);
        s.longDone = static_cast<uint16_t>(s.longDone + n);
        produced += n;
        if (s.longDone == s.longLength) s.longActive = false;
    }
    return produced;
}

int ReadLzw(PackStream& p, InputWindow& in, uint8_t* out, int room) {
    LzwState& s = p.lzw;
    LzwWorkArea& w = *p.work;
    int produced = LzwDrain(s, w, out, room);
    if (s.stackTop < kStackTop || s.longActive || p.ended) return produced;

    uint16_t* const prefix = w.prefix;
    uint8_t* const suffix = w.suffix;
    uint8_t* const stack = w.stack;
    // The hot state lives in locals; it goes back into the record on every way out.
    uint32_t freeCode = s.freeCode;
    uint32_t previous = s.previousCode;
    uint8_t firstChar = s.firstChar;
    int bitOffset = s.bitOffset;
    int usableBits = s.usableBits;
    int width = s.width;
    uint32_t maxCode = s.maxCode;
    // A clear is always followed by a code in the same call: the loop goes on reading until one
    // arrives or the data end.
    bool afterClear = false;
    auto save = [&] {
        s.freeCode = static_cast<uint16_t>(freeCode);
        s.previousCode = static_cast<uint16_t>(previous);
        s.firstChar = firstChar;
        s.bitOffset = bitOffset;
    };
    // Damage at the code just read: the data end there.
    auto damaged = [&](PackFaultKind kind) {
        NoteFault(p, kind, s.groupStart + static_cast<uint32_t>((bitOffset - width) >> 3));
        p.ended = true;
    };

    while (produced < room) {
        if (bitOffset >= usableBits || freeCode > maxCode || s.clearFlag) {
            save();
            if (!LzwRefill(s, in)) {
                p.ended = true;
                break;
            }
            bitOffset = 0;
            usableBits = s.usableBits;
            width = s.width;
            maxCode = s.maxCode;
        }
        const uint8_t* g = s.group + (bitOffset >> 3);
        const uint32_t bits = uint32_t{g[0]} | uint32_t{g[1]} << 8 | uint32_t{g[2]} << 16;
        const uint32_t code = (bits >> (bitOffset & 7)) & ((1u << width) - 1);
        bitOffset += width;

        if (s.firstCode) {
            if (code >= 256) {  // the first code must be a plain byte
                damaged(PackFaultKind::LzwFirstCodeTooHigh);
                break;
            }
            s.firstCode = false;
            previous = code;
            firstChar = static_cast<uint8_t>(code);
            out[produced++] = firstChar;
            continue;
        }
        // The code right after a clear is decoded as any other, even 256: it is then the code
        // being defined (the previous string and its first character), not a second clear.
        if (code == kClearCode && !afterClear) {
            freeCode = 256;
            s.clearFlag = true;
            afterClear = true;
            continue;
        }
        afterClear = false;
        if (code > freeCode) {  // a code not defined yet
            damaged(PackFaultKind::LzwCodePastNextFree);
            break;
        }
        if (code == freeCode) {
            // The string being defined right now: the previous string and its own first character.
            prefix[code] = static_cast<uint16_t>(previous);
            suffix[code] = firstChar;
        }
        uint8_t first;
        if (code < 256) {
            first = static_cast<uint8_t>(code);
            out[produced++] = first;
        } else {
            // The string is walked from its last character to its first. Characters are gathered
            // eight at a time in a register (the earliest in the lowest byte) and stored as whole
            // words below the stack top; a string of up to 8 characters goes straight out.
            uint64_t gathered = 0;
            uint32_t c = code;
            uint32_t sp = kStackTop;
            int n = 0;
            bool tooLong = false;
            do {
                gathered = gathered << 8 | suffix[c];
                c = prefix[c];
                if (++n == 8) {
                    if (sp < 16) {
                        tooLong = true;
                        break;
                    }
                    sp -= 8;
                    StoreLittleEndian(stack + sp, gathered);
                    gathered = 0;
                    n = 0;
                }
            } while (c >= 256);
            if (tooLong) {
                // Longer than the stack: produce it straight from the tables.
                const uint16_t length = ChainLength(w, static_cast<uint16_t>(code));
                if (length == 0) {
                    damaged(PackFaultKind::LzwLoopingChain);
                    break;
                }
                while (c >= 256) c = prefix[c];
                first = static_cast<uint8_t>(c);
                s.longActive = true;
                s.longCode = static_cast<uint16_t>(code);
                s.longLength = length;
                s.longDone = 0;
            } else {
                first = static_cast<uint8_t>(c);
                gathered = gathered << 8 | first;
                ++n;
                if (sp == kStackTop && n <= 8 && room - produced >= 8) {
                    StoreLittleEndian(out + produced, gathered);
                    produced += n;
                } else {
                    // The first n characters go just below the words already stored.
                    if (n < 8) gathered <<= 8 * (8 - n);
                    StoreLittleEndian(stack + sp - 8, gathered);
                    sp -= static_cast<uint32_t>(n);
                    const int length = static_cast<int>(kStackTop - sp);
                    const int fit = std::min(length, room - produced);
                    std::memcpy(out + produced, stack + sp, static_cast<size_t>(fit));
                    produced += fit;
                    s.stackTop = sp + static_cast<uint32_t>(fit);
                }
            }
        }
        if (freeCode < kTableSize) {
            prefix[freeCode] = static_cast<uint16_t>(previous);
            suffix[freeCode] = first;
            ++freeCode;
        }
        previous = code;
        firstChar = first;
        if (s.longActive) {
            // The piece is filled from the long string; what does not fit waits for the next
            // read, and a string that fits leaves the loop to go on with the next code.
            save();
            produced += LzwDrain(s, w, out + produced, room - produced);
            if (s.longActive) return produced;
        }
    }
    save();
    return produced;
}

}  // namespace

int PackOpen(ResStream source, uint32_t packedSize) {
    Archive.openFault = {};
    int handle = 0;
    while (handle < kPackStreams && Archive.packStreams[handle]) ++handle;
    if (handle == kPackStreams) {
        Archive.openFault.kind = PackFaultKind::NoFreeStream;
        return -1;
    }
    if (!source) return -1;
    const int32_t start = ResTell(source);
    auto fail = [&](PackStream* p, PackFaultKind why) {
        if (p) {
            if (p->work && !p->workLent) BigFree(p->work);
            SmallFree(p);
        }
        ResSeek(source, start, 0);
        Archive.openFault.kind = why;
        return -1;
    };
    const int method = ResGetc(source);
    if (method < 0) return fail(nullptr, PackFaultKind::HeaderCutShort);
    if (method > static_cast<int>(PackMethod::Lzw)) return fail(nullptr, PackFaultKind::BadMethod);
    auto* p = static_cast<PackStream*>(SmallCalloc(1, sizeof(PackStream)));
    if (!p) return fail(nullptr, PackFaultKind::NoMemory);
    if (method == static_cast<int>(PackMethod::Lzw)) {
        if (Archive.lentArea && !Archive.lentInUse) {
            p->work = Archive.lentArea;
            p->workLent = true;
        } else {
            p->work = static_cast<LzwWorkArea*>(BigAlloc(kLzwWorkAreaSize, 0));
            if (!p->work) return fail(p, PackFaultKind::NoMemory);
        }
    }
    uint8_t size[4];
    if (ResRead(size, 1, 4, source) != 4) return fail(p, PackFaultKind::HeaderCutShort);
    p->source = source;
    p->method = static_cast<uint8_t>(method);
    p->packedSize = packedSize;
    p->consumed = kPackHeader;
    p->unpackedSize = bytes::ReadLe32(size);
    p->start = start;
    if (method == static_cast<int>(PackMethod::Lzw)) {
        if (p->workLent) Archive.lentInUse = true;
        LzwStart(*p);
    }
    Archive.packStreams[handle] = p;
    return handle;
}

int PackRead(int handle, void* destination, uint16_t count) {
    PackStream* p = StreamOf(handle);
    if (!p || (!destination && count)) return -1;
    if (count == 0) return 0;
    auto* out = static_cast<uint8_t*>(destination);
    int produced = 0;
    if (p->method == static_cast<uint8_t>(PackMethod::Stored)) {
        produced = ReadStored(*p, out, count);
    } else {
        // A request needs at most about two packed bytes per unpacked byte (one-byte copies).
        InputWindow in(*p, 2u * count + 16u);
        produced = p->method == static_cast<uint8_t>(PackMethod::RunLength)
                       ? ReadRunLength(*p, in, out, count)
                       : ReadLzw(*p, in, out, count);
    }
    p->delivered += static_cast<uint32_t>(produced);
    if (p->ended && p->fault.kind == PackFaultKind::None) {
        if (p->sourceEnded) {
            NoteFault(*p, PackFaultKind::SourceEnded, DataOffset(*p));
        } else if (p->delivered < p->unpackedSize) {
            NoteFault(*p, PackFaultKind::InputEnded, DataOffset(*p));
        }
    }
    return produced;
}

PackFault PackStreamFault(int handle) {
    const PackStream* p = StreamOf(handle);
    return p ? p->fault : PackFault{};
}

PackFault PackOpenFault() {
    return Archive.openFault;
}

const char* PackFaultText(PackFaultKind kind) {
    // In the order of PackFaultKind.
    static constexpr const char* kTexts[] = {
        "no damage",
        "the packed data end before the declared unpacked size",
        "the data end before the chunk's packed size",
        "the first code is above 255",
        "a code is past the next free code",
        "a code's string loops in the tables",
        "a run-length code is cut short by the end of the data",
        "the method is not 0, 1 or 2",
        "the data end inside the packed-data header",
        "every packed stream is in use",
        "no memory for the packed stream",
    };
    static_assert(std::size(kTexts) == static_cast<size_t>(PackFaultKind::NoMemory) + 1);
    const auto index = static_cast<size_t>(kind);
    return index < std::size(kTexts) ? kTexts[index] : "unknown damage";
}

int32_t PackSize(int handle) {
    const PackStream* p = StreamOf(handle);
    return p ? static_cast<int32_t>(p->unpackedSize) : -1;
}

void PackClose(int handle) {
    PackStream* p = StreamOf(handle);
    if (!p) return;
    if (p->workLent) {
        if (p->work == Archive.lentArea) Archive.lentInUse = false;
    } else {
        BigFree(p->work);
    }
    SmallFree(p);
    Archive.packStreams[handle] = nullptr;
}

void PackLendWorkArea(void* block) {
    Archive.lentArea = static_cast<LzwWorkArea*>(block);
    Archive.lentInUse = false;
    // A stream still working in an earlier loan keeps it until it is closed.
    for (PackStream* p : Archive.packStreams) {
        if (p && p->workLent && p->work == Archive.lentArea) Archive.lentInUse = true;
    }
}

void archive_internal::ReleasePackStreams() {
    for (int handle = 0; handle < kPackStreams; ++handle) PackClose(handle);
}
