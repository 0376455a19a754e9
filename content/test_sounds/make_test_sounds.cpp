// Writes the engine's sound effects as short generated tones: RIFF wave files, PCM, one channel,
// 11025 samples per second, 8 bits per sample, each with the sample count its number has.
//   make_test_sounds OUTPUT_FOLDER
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Effect {
    int number;
    uint32_t sampleBytes;
    double hertz;  // pitch of the tone
    double sweep;  // pitch change over the sound, in hertz
};

// One entry per sound that exists (11 and 13 do not).
constexpr Effect kEffects[] = {
    {1, 11072, 440, 0},     {2, 1488, 880, 200},  {3, 7392, 330, -80},   {4, 4992, 660, 0},
    {5, 2816, 990, -300},   {6, 15744, 220, 110}, {7, 14976, 247, 0},    {8, 2304, 1320, 0},
    {9, 3040, 1100, -400},  {10, 20224, 196, 60}, {12, 5438, 523, 0},    {14, 11328, 294, -50},
    {15, 2838, 784, 300},   {16, 7604, 349, 0},   {17, 4253, 587, 150},  {18, 13943, 262, -60},
    {19, 3288, 698, 0},     {20, 7215, 392, 200}, {21, 4838, 466, -100}, {22, 1292, 1760, 0},
    {23, 1515, 1568, -500}, {24, 9672, 311, 90},  {25, 10262, 415, 0},
};

constexpr uint32_t kRate = 11025;

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

std::vector<uint8_t> Wave(const Effect& effect) {
    const uint32_t n = effect.sampleBytes;
    const uint32_t pad = n % 2;  // chunks are padded to an even size
    std::vector<uint8_t> out;
    out.reserve(44 + n + pad);
    PutTag(out, "RIFF");
    Put32(out, 36 + n + pad);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // one channel
    Put32(out, kRate);
    Put32(out, kRate);  // bytes per second
    Put16(out, 1);      // block align
    Put16(out, 8);      // bits per sample
    PutTag(out, "data");
    Put32(out, n);
    double phase = 0;
    const double pi = std::acos(-1.0);
    for (uint32_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        const double hertz = effect.hertz + effect.sweep * t;
        phase += 2 * pi * hertz / kRate;
        // A short attack and a linear fade keep the ends free of clicks.
        const double attack = i < 64 ? i / 64.0 : 1.0;
        const double envelope = attack * (1.0 - t);
        const double value = 128 + 60 * envelope * std::sin(phase);
        out.push_back(static_cast<uint8_t>(std::lround(value)));
    }
    if (pad) out.push_back(0);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_test_sounds OUTPUT_FOLDER\n");
        return 2;
    }
    for (const Effect& effect : kEffects) {
        const std::string path =
            std::string(argv[1]) + "/WAVESFX" + std::to_string(effect.number) + ".WAV";
        const std::vector<uint8_t> wave = Wave(effect);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) {
            std::fprintf(stderr, "make_test_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
        const bool ok = std::fwrite(wave.data(), 1, wave.size(), file) == wave.size();
        if (std::fclose(file) != 0 || !ok) {
            std::fprintf(stderr, "make_test_sounds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
