// The island's sound effects as the engine and its scene timings take them: 8-bit mono waves at
// 11025 samples a second, each of its own exact length, audible but soft, free of clicks at the
// ends, and the same bytes whenever the generator runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

struct Sound {
    int number;
    size_t fileBytes;
    uint32_t sampleBytes;
};

// The lengths the scene scripts are timed to; an odd sample count carries a pad byte.
constexpr Sound kSounds[] = {
    {1, 11116, 11072}, {2, 1532, 1488},    {3, 7436, 7392},    {4, 5036, 4992},
    {5, 2860, 2816},   {6, 15788, 15744},  {7, 15020, 14976},  {8, 2348, 2304},
    {9, 3084, 3040},   {10, 20268, 20224}, {12, 5482, 5438},   {14, 11372, 11328},
    {15, 2882, 2838},  {16, 7648, 7604},   {17, 4298, 4253},   {18, 13988, 13943},
    {19, 3332, 3288},  {20, 7260, 7215},   {21, 4882, 4838},   {22, 1336, 1292},
    {23, 1560, 1515},  {24, 9716, 9672},   {25, 10306, 10262},
};

std::string FileName(int number) {
    return "WAVESFX" + std::to_string(number) + ".WAV";
}

// Failures name the file rather than the bytes of the row.
void PrintTo(const Sound& sound, std::ostream* out) {
    *out << FileName(sound.number);
}

constexpr int kRate = 11025;
constexpr size_t kHeaderBytes = 44;

std::vector<uint8_t> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Little(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | bytes[at + i];
    return value;
}

std::string Tag(const std::vector<uint8_t>& bytes, size_t at) {
    return std::string(bytes.begin() + at, bytes.begin() + at + 4);
}

class IslandSound : public testing::TestWithParam<Sound> {
  protected:
    std::vector<uint8_t> BuiltFile() const {
        return Bytes(fs::path(TIDE_SOUNDS_DIR) / FileName(GetParam().number));
    }
};

TEST_P(IslandSound, IsAnEightBitMonoWaveOfItsExactLength) {
    const Sound& sound = GetParam();
    const std::vector<uint8_t> file = BuiltFile();
    ASSERT_EQ(file.size(), sound.fileBytes);
    EXPECT_EQ(Tag(file, 0), "RIFF");
    EXPECT_EQ(Little(file, 4, 4), sound.fileBytes - 8);  // the pad byte counts
    EXPECT_EQ(Tag(file, 8), "WAVE");
    EXPECT_EQ(Tag(file, 12), "fmt ");
    EXPECT_EQ(Little(file, 16, 4), 16u);
    EXPECT_EQ(Little(file, 20, 2), 1u);  // PCM
    EXPECT_EQ(Little(file, 22, 2), 1u);  // channels
    EXPECT_EQ(Little(file, 24, 4), uint32_t{kRate});
    EXPECT_EQ(Little(file, 28, 4), uint32_t{kRate});  // bytes a second
    EXPECT_EQ(Little(file, 32, 2), 1u);               // block align
    EXPECT_EQ(Little(file, 34, 2), 8u);               // bits per sample
    EXPECT_EQ(Tag(file, 36), "data");
    EXPECT_EQ(Little(file, 40, 4), sound.sampleBytes);
    EXPECT_EQ(file.size(), kHeaderBytes + sound.sampleBytes + sound.sampleBytes % 2);
    if (sound.sampleBytes % 2) {
        EXPECT_EQ(file.back(), 0) << "the pad byte";
    }
}

TEST_P(IslandSound, IsAudibleSoftAndQuietAtBothEnds) {
    const Sound& sound = GetParam();
    const std::vector<uint8_t> file = BuiltFile();
    ASSERT_EQ(file.size(), sound.fileBytes);
    std::vector<int> swing;  // distance of each sample from silence (128)
    for (uint32_t i = 0; i < sound.sampleBytes; ++i)
        swing.push_back(std::abs(file[kHeaderBytes + i] - 128));
    const int peak = *std::max_element(swing.begin(), swing.end());
    EXPECT_GE(peak, 24) << "hardly audible";
    // -3 dBFS is 90 of 127: nothing louder, so nothing near clipping either.
    EXPECT_LE(peak, 90) << "too loud";
    // Anything left standing at the first or last sample is a click when the sound starts or
    // stops; 3 ms at each end stay within a few steps of silence.
    const int edge = kRate * 3 / 1000;
    const int headLoudest = *std::max_element(swing.begin(), swing.begin() + edge);
    const int tailLoudest = *std::max_element(swing.end() - edge, swing.end());
    EXPECT_LE(headLoudest, 8) << "the start clicks";
    EXPECT_LE(tailLoudest, 8) << "the end clicks";
}

INSTANTIATE_TEST_SUITE_P(Effects, IslandSound, testing::ValuesIn(kSounds),
                         [](const testing::TestParamInfo<Sound>& info) {
                             return "WAVESFX" + std::to_string(info.param.number);
                         });

std::vector<std::string> FileNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IslandSounds, TwoRunsOfTheGeneratorWriteExactlyTheBuildsFiles) {
    std::vector<std::string> expected;
    for (const Sound& sound : kSounds) expected.push_back(FileName(sound.number));
    std::sort(expected.begin(), expected.end());

    test_support::TempFolder first("sounds-first"), second("sounds-second");
    for (const fs::path& folder : {first.path(), second.path()}) {
        const std::string command =
            std::string("'") + MAKE_SOUNDS_PATH + "' '" + folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        ASSERT_EQ(FileNames(folder), expected) << folder;
    }
    for (const std::string& name : expected) {
        const std::vector<uint8_t> bytes = Bytes(first / name);
        EXPECT_TRUE(bytes == Bytes(second / name)) << name << " differs between runs";
        EXPECT_TRUE(bytes == Bytes(fs::path(TIDE_SOUNDS_DIR) / name))
            << name << " differs from the build's";
    }
}

}  // namespace
