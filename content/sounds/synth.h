// A small voice toolkit for the island's sound effects: seeded noise, oscillators, filters,
// envelopes, and the step that turns a finished voice into the engine's 8-bit wave file. Every
// piece is deterministic, so the same recipe always gives the same bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace island_sounds {

constexpr int kSampleRate = 11025;
constexpr double kPi = 3.14159265358979323846;
// Partials are kept below this so nothing folds back over the 5512 Hz limit of the rate.
constexpr double kHighestPartial = 4800;

// A voice being built: one value per sample, full scale about 1 (Finish scales it anyway).
using Samples = std::vector<double>;

// Seconds at sample i.
inline double Time(int i) {
    return static_cast<double>(i) / kSampleRate;
}

// Seeded white noise (splitmix64): every recipe owns one, so changing one sound never changes the
// randomness of another.
class Noise {
  public:
    explicit Noise(uint64_t seed) : state_(seed) {}
    uint64_t Next();
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    double White() { return 2 * Unit() - 1; }
    // Uniform in [low, high).
    double Between(double low, double high) { return low + (high - low) * Unit(); }

  private:
    uint64_t state_;
};

// The cheapest smoothing there is: good for taking the edge off noise and for slow controls.
class OnePole {
  public:
    void SetCutoff(double hz);
    double Lowpass(double x) { return state_ += gain_ * (x - state_); }
    double Highpass(double x) { return x - Lowpass(x); }

  private:
    double gain_ = 1;
    double state_ = 0;
};

// A second-order filter (the usual audio biquad forms). Set may be called every sample to sweep
// it; the state carries over, so a sweep stays smooth.
class Biquad {
  public:
    enum class Kind { Lowpass, Highpass, Bandpass };
    void Set(Kind kind, double hz, double q);
    double Process(double x);

  private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// A phase that runs at a pitch that may change every sample, so glides never jump.
class Oscillator {
  public:
    // Advances by one sample at hz and gives the phase (radians) before the step.
    double Step(double hz);
    double Sine(double hz);
    // A voice-like tone: harmonics of hz falling off as 1/k^tilt, up to kHighestPartial.
    double Harmonics(double hz, double tilt);

  private:
    double phase_ = 0;
};

// Envelopes of time t in seconds.
// A strike: linear rise over attack, then an exponential fall with time constant decay.
double Strike(double t, double attack, double decay);
// A smooth arch over [start, start + length]: rises as sin^2 to 1 at the fraction peakAt of the
// length, then falls as cos^2 back to 0; 0 outside.
double Arch(double t, double start, double length, double peakAt = 0.5);
// Straight lines between points (time, value), held flat before the first and after the last.
struct Point {
    double t;
    double value;
};
double Line(double t, std::initializer_list<Point> points);

// Adds a water drop's bubble at start: a sine whose pitch rises as it rings down, the sound a
// small air pocket makes closing under water.
void AddBubble(Samples& out, double start, double hz, double decay, double level);

// Scales the voice to peak (a fraction of full scale), blocks any offset, fades both ends so
// nothing clicks, and quantises to unsigned 8 bits (128 silence) with a little seeded dither.
std::vector<uint8_t> Finish(const Samples& voice, double peak, uint64_t ditherSeed);

// The engine's wave file around 8-bit samples: RIFF, PCM, one channel, kSampleRate, 44-byte
// header, and a pad byte when the sample count is odd.
std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& samples);

}  // namespace island_sounds
