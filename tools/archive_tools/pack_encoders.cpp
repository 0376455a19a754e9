/*
 * Packs bytes as run-length or LZW data, and unpacks packed data through DecodePacked. In
 * EncodeLzw, StringTable finds the longest string seen before and CodeWriter turns its code into
 * bits. Two counters run side by side: nextFree is the code the encoder gives out next, while
 * decoderFree_ follows the reader's table and decides when codes get wider. Codes must therefore
 * pass through Put in stream order, with Finish last. PackChunkData puts the method and unpacked
 * size in front of what EncodeMethod gives.
 */
#include "tools/archive_tools/pack_encoders.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/base/bytes.h"
#include "tools/archive_tools/lzw_codes.h"
#include "tools/archive_tools/packed_stream.h"

namespace archive_tools {

// Bytes from literalStart up to i wait as literals until a run or the end of the data flushes
// them. Counts stop at 127 so that 128 + run fits in one byte: 300 equal bytes become runs of 127,
// 127 and 46. The bytes 5 5 5 9 become 131 5 1 9.
std::vector<uint8_t> EncodeRunLength(std::span<const uint8_t> data) {
    constexpr size_t kMaxCount = 127;
    std::vector<uint8_t> out;
    out.reserve(data.size() + data.size() / kMaxCount + 2);
    size_t literalStart = 0;
    size_t i = 0;
    auto flushLiteral = [&](size_t end) {
        while (literalStart < end) {
            const size_t n = std::min(kMaxCount, end - literalStart);
            out.push_back(static_cast<uint8_t>(n));
            out.insert(out.end(), data.begin() + static_cast<ptrdiff_t>(literalStart),
                       data.begin() + static_cast<ptrdiff_t>(literalStart + n));
            literalStart += n;
        }
    };
    while (i < data.size()) {
        size_t run = 1;
        while (i + run < data.size() && run < kMaxCount && data[i + run] == data[i]) ++run;
        // A run of two would take two bytes anyway and could split the literal around it, so it
        // stays literal.
        if (run >= 3) {
            flushLiteral(i);
            out.push_back(static_cast<uint8_t>(128 + run));
            out.push_back(data[i]);
            i += run;
            literalStart = i;
        } else {
            i += run;
        }
    }
    flushLiteral(data.size());
    return out;
}

namespace {

using lzw::kClearCode;
using lzw::kFirstFree;
using lzw::kFirstWidth;
using lzw::kMaxWidth;
using lzw::kTableSize;
constexpr size_t kCheckGap = 10000;  // input bytes between two looks at the ratio

// Codes are written least-significant bit first into groups of 8 codes of one width; a group
// that a width change or a clear cuts short is padded to its full size, because the reader
// abandons the rest of such a group.
class CodeWriter {
  public:
    explicit CodeWriter(std::vector<uint8_t>& out) : out_(out) {}

    void Put(uint32_t code) {
        if (clearPending_) {
            // The width drops only with the code after a clear, because the clear code and the
            // padding of its group still use the old width.
            width_ = kFirstWidth;
            maxCode_ = (1u << kFirstWidth) - 1;
            clearPending_ = false;
        } else if (decoderFree_ > maxCode_) {
            // The old group has to go out before width_ changes, since PadGroup writes width_
            // bytes. At 9 bits maxCode_ is 511, so codes widen once decoderFree_ reaches 512.
            PadGroup();
            ++width_;
            // At the widest setting the bound is the table size, which decoderFree_ never passes,
            // so the width stops growing.
            maxCode_ = width_ == kMaxWidth ? kTableSize : (1u << width_) - 1;
        }
        for (int bit = 0; bit < width_; ++bit, ++groupBits_) {
            if (code & (1u << bit))
                group_[groupBits_ >> 3] |= static_cast<uint8_t>(1u << (groupBits_ & 7));
        }
        if (groupBits_ == width_ * 8) PadGroup();
        // Follow the reader's table: every code but the first (and a clear) defines one entry.
        if (code == kClearCode) {
            PadGroup();
            clearPending_ = true;
            decoderFree_ = kClearCode;  // the code after a clear defines entry 256
        } else if (first_) {
            first_ = false;
        } else if (decoderFree_ < kTableSize) {
            ++decoderFree_;
        }
    }

    // Writes just the bytes in use, without padding the last group. No Put may follow, because
    // group_ keeps its old bits.
    void Finish() {
        out_.insert(out_.end(), group_, group_ + (groupBits_ + 7) / 8);
        groupBits_ = 0;
    }

    size_t BytesOut() const { return out_.size() + static_cast<size_t>(groupBits_ / 8); }

  private:
    // Writes the whole group however few codes it holds: three 9-bit codes fill 27 bits, yet 9
    // bytes go out, the rest zero.
    void PadGroup() {
        if (groupBits_ == 0) return;
        out_.insert(out_.end(), group_, group_ + width_);
        std::memset(group_, 0, sizeof group_);
        groupBits_ = 0;
    }

    std::vector<uint8_t>& out_;
    // Room for the largest group, 8 codes of 12 bits.
    uint8_t group_[12] = {};
    int groupBits_ = 0;
    int width_ = kFirstWidth;
    uint32_t maxCode_ = (1u << kFirstWidth) - 1;
    uint32_t decoderFree_ = kFirstFree;
    bool first_ = true;
    bool clearPending_ = false;
};

// (prefix code, next byte) -> code, open addressing.
class StringTable {
  public:
    StringTable() { Clear(); }
    void Clear() { std::memset(keys_, 0xFF, sizeof keys_); }
    // Returns the code of the string, or -1. The search ends at the key or at an empty slot, and
    // there is always an empty one: 12-bit codes allow at most 4096 entries in 16384 slots.
    int Find(uint32_t prefix, uint8_t c) const {
        const uint32_t key = prefix << 8 | c;
        for (uint32_t slot = Hash(key);; slot = (slot + 1) & kMask) {
            if (keys_[slot] == key) return codes_[slot];
            if (keys_[slot] == kEmpty) return -1;
        }
    }
    // Expects a pair that Find has just reported missing; it does not look for duplicates.
    void Insert(uint32_t prefix, uint8_t c, uint16_t code) {
        const uint32_t key = prefix << 8 | c;
        uint32_t slot = Hash(key);
        while (keys_[slot] != kEmpty) slot = (slot + 1) & kMask;
        keys_[slot] = key;
        codes_[slot] = code;
    }

  private:
    static constexpr uint32_t kSlots = 16384;
    static constexpr uint32_t kMask = kSlots - 1;
    // Matches the 0xFF fill of Clear. No key can equal it, since a 12-bit prefix and a byte take
    // 20 bits.
    static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
    static uint32_t Hash(uint32_t key) { return (key * 2654435761u) >> 18; }
    uint32_t keys_[kSlots];
    uint16_t codes_[kSlots];
};

}  // namespace

// current is the code of the longest match so far; a single byte is its own code. When current
// plus the next byte is unknown, current is written, the longer string gets the next code and
// matching restarts at that byte. For example, AAAA is written as 65, kFirstFree, 65.
std::vector<uint8_t> EncodeLzw(std::span<const uint8_t> data, LzwOptions options) {
    std::vector<uint8_t> out;
    if (data.empty()) return out;
    out.reserve(data.size() / 2 + 16);
    CodeWriter writer(out);
    auto table = std::make_unique<StringTable>();
    uint32_t nextFree = kFirstFree;
    size_t checkpoint = kCheckGap;
    uint64_t bestRatio = 0;
    uint32_t current = data[0];
    for (size_t i = 1; i < data.size(); ++i) {
        const uint8_t c = data[i];
        const int found = table->Find(current, c);
        if (found >= 0) {
            current = static_cast<uint32_t>(found);
            continue;
        }
        writer.Put(current);
        if (nextFree < kTableSize) {
            table->Insert(current, c, static_cast<uint16_t>(nextFree++));
        } else if (options.clearWhenRatioDrops && i >= checkpoint) {
            checkpoint = i + kCheckGap;
            // The ratio covers the whole input so far, in 256ths: 20000 bytes packed into 10000
            // give 512.
            const uint64_t ratio = (uint64_t{i} << 8) / std::max<size_t>(writer.BytesOut(), 1);
            if (ratio > bestRatio) {
                bestRatio = ratio;
            } else {
                // An equal or lower ratio starts the table afresh. Resetting bestRatio makes the
                // next look, once the table is full again, set a new mark instead of clearing at
                // once.
                bestRatio = 0;
                writer.Put(kClearCode);
                table->Clear();
                nextFree = kFirstFree;
            }
        }
        current = c;
    }
    writer.Put(current);
    writer.Finish();
    return out;
}

bool EncodeMethod(int method, std::span<const uint8_t> data, std::vector<uint8_t>* out) {
    switch (method) {
        case 0:
            out->assign(data.begin(), data.end());
            return true;
        case 1:
            *out = EncodeRunLength(data);
            return true;
        case 2:
            *out = EncodeLzw(data);
            return true;
        default:
            return false;
    }
}

// Five bytes of 7 with method 1 give 1, 5 0 0 0, 133 7. The method must be 0, 1 or 2.
std::vector<uint8_t> PackChunkData(int method, std::span<const uint8_t> data) {
    std::vector<uint8_t> packed;
    EncodeMethod(method, data, &packed);
    std::vector<uint8_t> out = {static_cast<uint8_t>(method)};
    bytes::AppendLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

bool DecodeMethod(int method, std::span<const uint8_t> packed, std::vector<uint8_t>* out,
                  size_t limit) {
    out->clear();
    if (method < 0 || method > 2) return false;
    // One byte past the limit shows that the data go on; SIZE_MAX is left alone because adding 1
    // would wrap to 0.
    const size_t wanted = limit < SIZE_MAX ? limit + 1 : limit;
    bool reachedLimit = false;
    std::string message;
    const DecodeEnd end = DecodePacked(
        method, packed,
        [&](const uint8_t* data, size_t size, std::string*) {
            const size_t room = wanted - out->size();
            out->insert(out->end(), data, data + std::min(size, room));
            reachedLimit = out->size() >= wanted;
            return !reachedLimit;  // stops the decoder once past the limit
        },
        &message);
    // Stopping at the limit makes DecodePacked report Failed, so reachedLimit is tested first.
    // Damaged data still return true, with the bytes decoded before the damage.
    return reachedLimit || end != DecodeEnd::Failed;
}

}  // namespace archive_tools
