// The look-up of both opcode tables; not for other layers. Every instruction of every page and
// every word of every scene walk is looked up, so each table gets one entry number per 16-bit
// word, built when the program is compiled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace scripts_internal {

template <typename Entry>
class OpcodeIndex {
  public:
    template <size_t Count>
    constexpr explicit OpcodeIndex(const Entry (&table)[Count]) : table_(table) {
        static_assert(Count < kNone, "the table has more entries than the index can number");
        for (uint8_t& entry : entries_) entry = kNone;
        for (size_t i = 0; i < Count; ++i) entries_[table[i].word()] = static_cast<uint8_t>(i);
    }
    // The table entry of a word, or null when the table does not list it.
    constexpr const Entry* Find(uint16_t word) const {
        const uint8_t entry = entries_[word];
        return entry == kNone ? nullptr : &table_[entry];
    }

  private:
    static constexpr uint8_t kNone = 0xFF;
    const Entry* table_;
    std::array<uint8_t, 0x10000> entries_{};
};

}  // namespace scripts_internal
