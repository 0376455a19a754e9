#include "tools/archive_tools/lzw_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tools/archive_tools/lzw_codes.h"

namespace archive_tools {

namespace {

using lzw::kClearCode;
using lzw::kFirstFree;
using lzw::kFirstWidth;
using lzw::kMaxWidth;
using lzw::kTableSize;
// A string that does not loop has at most one character per entry of the table; a walk longer
// than the table is a loop (damaged tables, as the engine's reader judges them too).
constexpr uint32_t kLongestString = kTableSize;
// Entry e (257 and up) holds at most e - 255 characters, so all of them together hold at most
// the sum of 2 .. 3840.
constexpr size_t kArenaSize = size_t{kTableSize - 256 + 1} * (kTableSize - 256) / 2 + kTableSize;
constexpr size_t kArenaStart = 64 * 1024;
// Copies of up to 16 bytes move a whole 16 bytes; the buffers end with room for that.
constexpr size_t kSlack = 16;
constexpr size_t kInputBlock = 256 * 1024;
constexpr size_t kOutputBlock = 256 * 1024;
// The string of an entry that is not in the arena is walked down its chain, as the engine does.
constexpr uint32_t kWalked = 0xFFFFFFFFu;

// Copies n bytes; the source may overlap the 16 bytes after the destination's string.
inline void CopyString(uint8_t* destination, const uint8_t* source, size_t n) {
    if (n <= 16) {
        uint8_t block[16];
        std::memcpy(block, source, 16);
        std::memcpy(destination, block, 16);
    } else {
        std::memmove(destination, source, n);
    }
}

// The packed bytes, taken one group at a time.
class GroupInput {
  public:
    explicit GroupInput(const PackedPull& pull) : pull_(pull), bytes_(kInputBlock + kSlack) {}

    // Copies the next width bytes (fewer at the end of the data) to group, zero padded to 16.
    // Returns how many there were, or -1 when pull failed.
    int Take(uint8_t* group, int width, std::string* error) {
        if (length_ - at_ < 16 && !Refill(error)) return -1;
        const int got =
            static_cast<int>(std::min<size_t>(static_cast<size_t>(width), length_ - at_));
        std::memcpy(group, bytes_.data() + at_, 16);  // bytes past the data are zeros
        std::memset(group + got, 0, static_cast<size_t>(16 - got));
        at_ += static_cast<size_t>(got);
        return got;
    }
    // Offset in the packed data of the next byte to be taken.
    uint64_t Offset() const { return base_ + at_; }

  private:
    bool Refill(std::string* error) {
        std::memmove(bytes_.data(), bytes_.data() + at_, length_ - at_);
        base_ += at_;
        length_ -= at_;
        at_ = 0;
        while (!ended_ && length_ < kInputBlock) {
            const int64_t got = pull_(bytes_.data() + length_, kInputBlock - length_, error);
            if (got < 0) return false;
            if (got == 0) ended_ = true;
            length_ += static_cast<size_t>(got);
        }
        std::memset(bytes_.data() + length_, 0, kSlack);
        return true;
    }

    const PackedPull& pull_;
    std::vector<uint8_t> bytes_;
    size_t at_ = 0;
    size_t length_ = 0;
    uint64_t base_ = 0;
    bool ended_ = false;
};

// The decoding table: the engine's prefix and suffix tables, which damaged data can make any use
// of, and beside them for each entry a copy of its string in the arena, or kWalked.
struct Tables {
    uint16_t prefix[kTableSize];
    uint8_t suffix[kTableSize];
    uint32_t arenaAt[kTableSize];
    uint16_t length[kTableSize];
};

class Decoder {
  public:
    Decoder() : tables_(std::make_unique<Tables>()), arena_(kArenaStart + kSlack) {
        for (uint32_t code = 0; code < kTableSize; ++code) {
            tables_->prefix[code] = 0;
            tables_->suffix[code] = static_cast<uint8_t>(code < 256 ? code : 0);
            tables_->arenaAt[code] = kWalked;
            tables_->length[code] = 1;
        }
    }

    // Clear code: the arena starts afresh. Entries from before the clear can still be reached
    // through the code before it (damaged data can do so), and are then walked.
    void Clear() {
        arenaFill_ = 0;
        for (uint32_t code = 256; code < kTableSize; ++code) tables_->arenaAt[code] = kWalked;
    }

    // The entry that the code being decoded defines itself: set before its string is walked, as
    // the engine's reader does.
    void SetLink(uint32_t entry, uint32_t previous, uint8_t last) {
        tables_->prefix[entry] = static_cast<uint16_t>(previous);
        tables_->suffix[entry] = last;
        tables_->arenaAt[entry] = kWalked;
    }

    // Writes the string of code at out; returns its first character, or -1 when its chain loops.
    int Emit(uint32_t code, uint8_t* out, size_t* written) {
        if (code < 256) {
            *out = static_cast<uint8_t>(code);
            *written = 1;
            return static_cast<int>(code);
        }
        const Tables& t = *tables_;
        if (t.arenaAt[code] != kWalked) {
            const uint8_t* string = arena_.data() + t.arenaAt[code];
            CopyString(out, string, t.length[code]);
            *written = t.length[code];
            return string[0];
        }
        uint32_t length = 1;
        for (uint32_t walk = code; walk >= 256; walk = t.prefix[walk]) {
            if (++length > kLongestString) return -1;
        }
        *written = length;
        uint32_t walk = code;
        for (uint32_t i = length - 1; i > 0; --i) {
            out[i] = t.suffix[walk];
            walk = t.prefix[walk];
        }
        out[0] = static_cast<uint8_t>(walk);
        return static_cast<int>(walk);
    }

    // Defines entry as the string of previous followed by first.
    void Define(uint32_t entry, uint32_t previous, uint8_t first) {
        Tables& t = *tables_;
        SetLink(entry, previous, first);
        const uint32_t previousLength = previous < 256 ? 1 : t.length[previous];
        if (previous >= 256 && t.arenaAt[previous] == kWalked) return;
        if (!Room(previousLength + 1)) return;
        uint8_t* string = arena_.data() + arenaFill_;
        if (previous < 256) {
            string[0] = static_cast<uint8_t>(previous);
        } else {
            CopyString(string, arena_.data() + t.arenaAt[previous], previousLength);
        }
        string[previousLength] = first;
        t.arenaAt[entry] = static_cast<uint32_t>(arenaFill_);
        t.length[entry] = static_cast<uint16_t>(previousLength + 1);
        arenaFill_ += previousLength + 1;
    }

  private:
    // Makes room for size more bytes of strings; false past the most all entries can hold.
    bool Room(size_t size) {
        const size_t needed = arenaFill_ + size + kSlack;
        if (needed <= arena_.size()) return true;
        if (arenaFill_ + size > kArenaSize) return false;
        arena_.resize(std::min(std::max(needed, 2 * arena_.size()), kArenaSize + kSlack));
        return true;
    }

    std::unique_ptr<Tables> tables_;
    // Grown as strings come: most streams never need more than a few hundred kilobytes.
    std::vector<uint8_t> arena_;
    size_t arenaFill_ = 0;
};

}  // namespace

DecodeEnd DecodeLzwStream(const PackedPull& pull, const DecodeSink& sink, PackFault* fault,
                          std::string* error) {
    *fault = PackFault{};
    GroupInput input(pull);
    Decoder decoder;
    // Room for the longest string (and a block copy's overrun) after the flush threshold.
    std::vector<uint8_t> out(kOutputBlock + kLongestString + 2 * kSlack);
    size_t outFill = 0;
    auto flush = [&] {
        const bool ok = outFill == 0 || sink(out.data(), outFill, error);
        outFill = 0;
        return ok;
    };

    // The engine reader's state, step for step.
    int width = kFirstWidth;
    uint32_t maxCode = (1u << kFirstWidth) - 1;
    uint32_t freeCode = kFirstFree;
    bool clearFlag = false;
    bool firstCode = true;
    bool afterClear = false;
    uint32_t previous = 0;
    uint8_t firstChar = 0;
    uint8_t group[16] = {};
    int bitOffset = 0;
    int usableBits = 0;
    uint64_t groupStart = 0;
    auto damaged = [&](PackFaultKind kind) {
        const uint64_t at = groupStart + static_cast<uint64_t>((bitOffset - width) >> 3);
        *fault = PackFault{kind, static_cast<uint32_t>(std::min<uint64_t>(at, 0xFFFFFFFFu))};
        return flush() ? DecodeEnd::Damaged : DecodeEnd::Failed;
    };

    for (;;) {
        if (bitOffset >= usableBits || freeCode > maxCode || clearFlag) {
            // A new group: the width grows once the next code needs it, and a clear takes it
            // back to 9 bits; what was left of the previous group is abandoned.
            if (freeCode > maxCode) {
                ++width;
                maxCode = width == kMaxWidth ? kTableSize : (1u << width) - 1;
            }
            if (clearFlag) {
                width = kFirstWidth;
                maxCode = (1u << kFirstWidth) - 1;
                clearFlag = false;
            }
            groupStart = input.Offset();
            const int got = input.Take(group, width, error);
            if (got < 0) {
                flush();
                return DecodeEnd::Failed;
            }
            bitOffset = 0;
            usableBits = got * 8 - (width - 1);
            if (usableBits <= 0) break;  // the end of the data
        }
        const uint8_t* bits = group + (bitOffset >> 3);
        const uint32_t word = uint32_t{bits[0]} | uint32_t{bits[1]} << 8 | uint32_t{bits[2]} << 16;
        const uint32_t code = (word >> (bitOffset & 7)) & ((1u << width) - 1);
        bitOffset += width;

        if (firstCode) {
            if (code >= 256) return damaged(PackFaultKind::LzwFirstCodeTooHigh);
            firstCode = false;
            previous = code;
            firstChar = static_cast<uint8_t>(code);
            out[outFill++] = firstChar;
            continue;
        }
        // The code right after a clear is decoded as any other, even 256.
        if (code == kClearCode && !afterClear) {
            freeCode = kClearCode;  // the next code defines entry 256
            clearFlag = true;
            afterClear = true;
            decoder.Clear();
            continue;
        }
        afterClear = false;
        if (code > freeCode) return damaged(PackFaultKind::LzwCodePastNextFree);
        size_t written = 0;
        int first;
        if (code == freeCode) {
            // The entry being defined by this very code: the previous string and its own first
            // character.
            decoder.SetLink(code, previous, firstChar);
            first = decoder.Emit(previous, out.data() + outFill, &written);
            if (first >= 0) out[outFill + written++] = firstChar;
        } else {
            first = decoder.Emit(code, out.data() + outFill, &written);
        }
        if (first < 0) return damaged(PackFaultKind::LzwLoopingChain);
        outFill += written;
        if (freeCode < kTableSize)
            decoder.Define(freeCode++, previous, static_cast<uint8_t>(first));
        previous = code;
        firstChar = static_cast<uint8_t>(first);
        if (outFill >= kOutputBlock && !flush()) return DecodeEnd::Failed;
    }
    return flush() ? DecodeEnd::Done : DecodeEnd::Failed;
}

}  // namespace archive_tools
