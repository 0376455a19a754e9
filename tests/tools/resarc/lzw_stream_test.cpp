// The tools' own LZW decoder against the engine's packed reader, which is the reference: the same
// bytes and the same report for sound streams, damaged ones, and streams that make every odd use
// of the table (codes right after a clear, codes defining themselves, chains through entries left
// from before a clear).
#include "tools/archive_tools/lzw_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "resarc_fixture.h"
#include "tools/archive_tools/pack_encoders.h"
#include "tools/archive_tools/packed_stream.h"

namespace {

using archive_tools::DecodeEnd;

struct Decoded {
    DecodeEnd end;
    std::vector<uint8_t> bytes;
    std::string message;
};

Decoded ByEngine(const std::vector<uint8_t>& packed) {
    Decoded result;
    result.end = archive_tools::DecodePacked(
        2, packed,
        [&](const uint8_t* data, size_t size, std::string*) {
            result.bytes.insert(result.bytes.end(), data, data + size);
            return true;
        },
        &result.message);
    return result;
}

// pieceLimit: the most bytes one pull gives, so that groups are cut at every place.
Decoded ByTools(const std::vector<uint8_t>& packed, size_t pieceLimit = SIZE_MAX) {
    size_t at = 0;
    const archive_tools::PackedPull pull = [&](uint8_t* out, size_t size, std::string*) {
        const size_t piece = std::min({size, pieceLimit, packed.size() - at});
        std::copy_n(packed.begin() + static_cast<ptrdiff_t>(at), piece, out);
        at += piece;
        return static_cast<int64_t>(piece);
    };
    Decoded result;
    PackFault fault;
    result.end = archive_tools::DecodeLzwStream(
        pull,
        [&](const uint8_t* data, size_t size, std::string*) {
            result.bytes.insert(result.bytes.end(), data, data + size);
            return true;
        },
        &fault, &result.message);
    if (result.end == DecodeEnd::Damaged) result.message = archive_tools::DamageText(fault);
    return result;
}

void ExpectSame(const std::vector<uint8_t>& packed, const std::string& what) {
    const Decoded engine = ByEngine(packed);
    const Decoded tools = ByTools(packed);
    ASSERT_EQ(engine.end, tools.end) << what << ": " << engine.message << " / " << tools.message;
    ASSERT_TRUE(engine.bytes == tools.bytes)
        << what << ": " << engine.bytes.size() << " bytes from the engine, " << tools.bytes.size()
        << " from the tools";
    if (engine.end == DecodeEnd::Damaged) {
        ASSERT_EQ(engine.message, tools.message) << what;
    }
}

// Packs codes the way the reader takes them: groups of 8 codes of one width, a group cut short
// by a width change or a clear padded to its full size. The width follows the reader's table,
// whatever the codes mean.
class CodePacker {
  public:
    void Put(uint32_t code) {
        if (inGroup_ == 8 || free_ > maxCode_ || clearPending_) {
            Pad();
            if (free_ > maxCode_) {
                ++width_;
                maxCode_ = width_ == 12 ? 4096 : (1u << width_) - 1;
            }
            if (clearPending_) {
                width_ = 9;
                maxCode_ = 511;
                clearPending_ = false;
            }
        }
        for (int bit = 0; bit < width_; ++bit, ++bits_) {
            if (bits_ % 8 == 0) group_.push_back(0);
            if (code >> bit & 1) group_.back() |= static_cast<uint8_t>(1u << (bits_ % 8));
        }
        ++inGroup_;
        if (first_) {
            first_ = false;
        } else if (code == 256 && !afterClear_) {
            free_ = 256;
            clearPending_ = afterClear_ = true;
            return;
        } else if (free_ < 4096) {
            ++free_;
        }
        afterClear_ = false;
    }
    uint32_t nextFree() const { return free_; }
    bool afterClear() const { return afterClear_; }
    std::vector<uint8_t> Finish() {
        out_.insert(out_.end(), group_.begin(), group_.end());
        group_.clear();
        return out_;
    }

  private:
    void Pad() {
        group_.resize(static_cast<size_t>(width_), 0);
        out_.insert(out_.end(), group_.begin(), group_.end());
        group_.clear();
        bits_ = 0;
        inGroup_ = 0;
    }
    std::vector<uint8_t> out_, group_;
    int width_ = 9, bits_ = 0, inGroup_ = 0;
    uint32_t maxCode_ = 511, free_ = 257;
    bool first_ = true, clearPending_ = false, afterClear_ = false;
};

TEST(LzwStream, SoundStreamsDecodeAsTheEngineDecodesThem) {
    std::vector<uint8_t> mixed = resarc_test::Text(120000);
    const std::vector<uint8_t> noise = resarc_test::Noise(60000, 7);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs = {
        {"empty", {}},
        {"one byte", {'Q'}},
        {"text", resarc_test::Text(300000)},
        {"noise", resarc_test::Noise(100000, 8)},
        {"a long run", std::vector<uint8_t>(9000000, 0)},
        {"text then noise", mixed},
    };
    for (const auto& [name, data] : inputs) {
        for (bool clears : {true, false}) {
            const std::vector<uint8_t> packed =
                archive_tools::EncodeLzw(data, archive_tools::LzwOptions{clears});
            const Decoded tools = ByTools(packed);
            EXPECT_EQ(tools.end, DecodeEnd::Done) << name << tools.message;
            EXPECT_TRUE(tools.bytes == data) << name;
            ExpectSame(packed, name);
            // Pulls of a few bytes at a time cut groups everywhere.
            EXPECT_TRUE(ByTools(packed, 7).bytes == data) << name;
        }
    }
}

TEST(LzwStream, DamagedStreamsStopWhereTheEngineStops) {
    std::mt19937 random(11);
    const std::vector<std::vector<uint8_t>> bases = {
        archive_tools::EncodeLzw(resarc_test::Text(20000)),
        archive_tools::EncodeLzw(resarc_test::Noise(5000, 9)),
        archive_tools::EncodeLzw(std::vector<uint8_t>(200000, 'z'),
                                 archive_tools::LzwOptions{false}),
    };
    int mutants = 0;
    for (const std::vector<uint8_t>& base : bases) {
        for (int round = 0; round < 400; ++round) {
            std::vector<uint8_t> packed = base;
            switch (round % 4) {
                case 0:  // a flipped bit
                    packed[random() % packed.size()] ^= static_cast<uint8_t>(1u << random() % 8);
                    break;
                case 1:  // a byte overwritten
                    packed[random() % packed.size()] = static_cast<uint8_t>(random());
                    break;
                case 2:  // cut short
                    packed.resize(random() % packed.size());
                    break;
                default:  // a run of bytes all ones: high codes and clears
                    std::fill_n(
                        packed.begin() + static_cast<ptrdiff_t>(random() % (packed.size() - 3)), 3,
                        0xFF);
                    break;
            }
            ExpectSame(packed, "mutant " + std::to_string(mutants++));
        }
    }
}

// Code sequences that sound encoders never write: clears in a row, 256 as the code after a
// clear, codes equal to the next free one, codes past it. They exercise the entries from before a
// clear that the code before it can still reach.
TEST(LzwStream, EveryOddUseOfTheTableDecodesAsTheEngineDecodesIt) {
    std::mt19937 random(12);
    for (int stream = 0; stream < 1500; ++stream) {
        CodePacker packer;
        packer.Put(random() % 256);
        const int length = 1 + static_cast<int>(random() % 3000);
        for (int i = 0; i < length; ++i) {
            const uint32_t free = packer.nextFree();
            const uint32_t roll = random() % 100;
            uint32_t code;
            if (roll < 3) {
                code = 256;
            } else if (roll < 10) {
                code = std::min<uint32_t>(free, 4095);
            } else if (roll < 11) {
                code = std::min<uint32_t>(free + 1 + random() % 5, 4095);
            } else if (roll < 50 && free > 257) {
                code = 257 + random() % (free - 257);
            } else {
                code = random() % 256;
            }
            packer.Put(code);
        }
        ExpectSame(packer.Finish(), "stream " + std::to_string(stream));
    }
}

}  // namespace
