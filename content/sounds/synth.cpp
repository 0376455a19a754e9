/*
 * Builds sounds as doubles, one sample at a time, and turns them into the bytes of a wave file.
 * Noise, filters and oscillators carry state from call to call, so each object needs one call per
 * sample, in time order, while the envelopes depend only on the time passed in. Finish needs the
 * whole voice, because its scale comes from the loudest sample, and WaveFile then puts a header
 * around the bytes.
 */
#include "content/sounds/synth.h"

#include <algorithm>
#include <cmath>

namespace island_sounds {

// The state moves by an odd constant and wraps, so it passes through all 2^64 values before
// repeating; the shifts and multiplies only scramble the copy that is returned.
uint64_t Noise::Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

void OnePole::SetCutoff(double hz) {
    // The share of the remaining distance covered per sample: 30 Hz gives about 0.017, and higher
    // cutoffs approach 1.
    gain_ = 1 - std::exp(-2 * kPi * hz / kSampleRate);
}

void Biquad::Set(Kind kind, double hz, double q) {
    // Held inside the rate, so a sweep that overshoots stays a filter rather than a blow-up.
    hz = std::clamp(hz, 20.0, 0.45 * kSampleRate);
    const double w = 2 * kPi * hz / kSampleRate;
    // Needs q above 0. Alpha would reach zero at half the sample rate and turn negative beyond it,
    // making the filter unstable, hence the upper clamp at 0.45.
    const double alpha = std::sin(w) / (2 * q);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    switch (kind) {
        case Kind::Lowpass:
            b0_ = (1 - c) / 2;
            b1_ = 1 - c;
            b2_ = (1 - c) / 2;
            break;
        case Kind::Highpass:
            b0_ = (1 + c) / 2;
            b1_ = -(1 + c);
            b2_ = (1 + c) / 2;
            break;
        case Kind::Bandpass:  // 0 dB at the centre, whatever q
            b0_ = alpha;
            b1_ = 0;
            b2_ = -alpha;
            break;
    }
    // Dividing by a0 here lets Process treat the newest output's coefficient as 1.
    b0_ /= a0;
    b1_ /= a0;
    b2_ /= a0;
    a1_ = -2 * c / a0;
    a2_ = (1 - alpha) / a0;
}

double Biquad::Process(double x) {
    const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
    // The older value must be shifted before the newer one is overwritten.
    x2_ = x1_;
    x1_ = x;
    y2_ = y1_;
    y1_ = y;
    return y;
}

double Oscillator::Step(double hz) {
    const double phase = phase_;
    // Wrapping by a whole turn keeps precision on long sounds and is inaudible even in Harmonics,
    // as k times a full turn is still whole turns.
    phase_ = std::fmod(phase_ + 2 * kPi * hz / kSampleRate, 2 * kPi);
    return phase;
}

double Oscillator::Sine(double hz) {
    return std::sin(Step(hz));
}

double Oscillator::Harmonics(double hz, double tilt) {
    const double phase = Step(hz);
    double sum = 0;
    // Needs hz above 0, or the limit is never reached. At 1000 Hz it sums k = 1 to 4; the sum is
    // not normalised, so more partials can mean a louder tone.
    for (int k = 1; k * hz < kHighestPartial; ++k) sum += std::sin(k * phase) / std::pow(k, tilt);
    return sum;
}

double Strike(double t, double attack, double decay) {
    if (t < 0) return 0;
    // An attack of 0 skips this division and starts at full level.
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

double Arch(double t, double start, double length, double peakAt) {
    const double u = (t - start) / length;
    if (u <= 0 || u >= 1) return 0;
    // A peakAt of 0 or 1 is fine: the half that would divide by zero is never reached.
    if (u < peakAt) {
        const double s = std::sin(0.5 * kPi * u / peakAt);
        return s * s;
    }
    const double c = std::cos(0.5 * kPi * (u - peakAt) / (1 - peakAt));
    return c * c;
}

double Line(double t, std::initializer_list<Point> points) {
    const Point* p = points.begin();
    if (t <= p->t) return p->value;
    for (; p + 1 != points.end(); ++p) {
        const Point& a = p[0];
        const Point& b = p[1];
        if (t < b.t) return a.value + (b.value - a.value) * (t - a.t) / (b.t - a.t);
    }
    return p->value;
}

void AddBubble(Samples& out, double start, double hz, double decay, double level) {
    Oscillator tone;
    const int first = std::max(0, static_cast<int>(start * kSampleRate));
    // After six decay times the level is down to about 0.25%, so cutting there is barely heard. A
    // start past the end of the voice adds nothing.
    const int last =
        std::min(static_cast<int>(out.size()), first + static_cast<int>(6 * decay * kSampleRate));
    for (int i = first; i < last; ++i) {
        const double t = Time(i) - start;
        // The rise in pitch is what makes it a drop in water rather than a bell.
        const double pitch = hz * (1 + 6 * t);
        out[i] += level * Strike(t, 0.002, decay) * tone.Sine(pitch);
    }
}

std::vector<uint8_t> Finish(const Samples& voice, double peak, uint64_t ditherSeed) {
    const int count = static_cast<int>(voice.size());
    Samples shaped(voice.size());
    OnePole offset;
    offset.SetCutoff(30);
    // The fade in is short, to keep an attack's snap; the fade out is longer, as tails are soft.
    const int fadeIn = kSampleRate * 5 / 1000;
    const int fadeOut = kSampleRate * 25 / 1000;
    double loudest = 0;
    for (int i = 0; i < count; ++i) {
        // Filtering comes before the fades, so both ends still reach exactly zero.
        double x = offset.Highpass(voice[i]);
        if (i < fadeIn) x *= std::pow(std::sin(0.5 * kPi * i / fadeIn), 2);
        const int fromEnd = count - 1 - i;
        if (fromEnd < fadeOut) x *= std::pow(std::sin(0.5 * kPi * fromEnd / fadeOut), 2);
        shaped[i] = x;
        loudest = std::max(loudest, std::abs(x));
    }
    // Measured after filtering and fading, so the peak holds for the final shape; a silent or
    // empty voice gets 0 instead of a division by zero.
    const double scale = loudest > 0 ? peak * 127 / loudest : 0;
    Noise dither(ditherSeed);
    std::vector<uint8_t> samples(voice.size());
    for (int i = 0; i < count; ++i) {
        // Triangular dither of one step either way hides the 8-bit steps in the soft tails.
        const double jitter = dither.Unit() + dither.Unit() - 1;
        const double value = std::floor(128 + scale * shaped[i] + jitter + 0.5);
        // At a peak of 1 the dither can push 255 to 256, which the clamp stops from wrapping to 0.
        // The floor of 1 keeps the range even, 127 steps either side of 128.
        samples[i] = static_cast<uint8_t>(std::clamp(value, 1.0, 255.0));
    }
    return samples;
}

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    // Lowest byte first on any host: 11025 becomes 11 2B 00 00 in hex.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> WaveFile(const std::vector<uint8_t>& samples) {
    const uint32_t count = static_cast<uint32_t>(samples.size());
    const uint32_t pad = count % 2;  // RIFF chunks have even sizes
    std::vector<uint8_t> out;
    out.reserve(44 + count + pad);
    PutTag(out, "RIFF");
    // Counts everything after this field, pad included, while the data size below leaves the pad
    // out: 3 samples give 40 here, 3 there and a 48-byte file.
    Put32(out, 36 + count + pad);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // one channel
    Put32(out, kSampleRate);
    Put32(out, kSampleRate);  // bytes per second: one byte a sample
    Put16(out, 1);            // bytes per sample frame
    Put16(out, 8);            // bits per sample
    PutTag(out, "data");
    Put32(out, count);
    for (uint8_t sample : samples) out.push_back(sample);
    if (pad) out.push_back(0);
    return out;
}

}  // namespace island_sounds
