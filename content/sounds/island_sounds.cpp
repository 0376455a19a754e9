#include "content/sounds/island_sounds.h"

#include <algorithm>
#include <cmath>

namespace island_sounds {
namespace {

using Kind = Biquad::Kind;

int SampleAt(double seconds) {
    return static_cast<int>(seconds * kSampleRate);
}

// Runs body(i, t) for every sample from start for length seconds (t counted from start), kept
// inside the voice.
template <typename Body>
void Over(Samples& out, double start, double length, Body body) {
    // The first sample at or after start, so that t is never negative.
    const int first = std::max(0, static_cast<int>(std::ceil(start * kSampleRate)));
    const int last = std::min(static_cast<int>(out.size()), SampleAt(start + length));
    for (int i = first; i < last; ++i) body(i, Time(i) - start);
}

// A short decaying burst each time a random event fires, density events a second on average:
// the grains of sand, the pops of a fire, the clicks of wood. Gives the burst level, which the
// caller multiplies with noise.
class Grains {
  public:
    Grains(double decaySeconds, uint64_t seed)
        : keep_(std::exp(-1.0 / (decaySeconds * kSampleRate))), chance_(seed) {}
    double Step(double density, double low = 0.3) {
        level_ *= keep_;
        if (chance_.Unit() < density / kSampleRate) level_ += chance_.Between(low, 1.0);
        return level_;
    }

  private:
    double keep_;
    double level_ = 0;
    Noise chance_;
};

// ---- water ----

// 1: a body going into the sea: the slap of the surface, the deep thud of the water closing over
// it, spray falling back, and the bubbles coming up.
Samples BigSplash(int count) {
    Samples out(count);
    Noise noise(1);
    Biquad slapTone, spray;
    Oscillator thud;
    Over(out, 0, 1.0, [&](int i, double t) {
        slapTone.Set(Kind::Lowpass, 400 + 3200 * std::exp(-t / 0.12), 0.7);
        const double slap = slapTone.Process(noise.White()) * Strike(t - 0.006, 0.004, 0.08);
        const double closing =
            thud.Sine(45 + 60 * std::exp(-t / 0.2)) * Strike(t - 0.012, 0.012, 0.1);
        spray.Set(Kind::Bandpass, 2300 - 900 * t, 0.8);
        const double falling = spray.Process(noise.White()) * Arch(t, 0.02, 0.9, 0.12);
        out[i] = 1.3 * slap + 0.45 * closing + 0.6 * falling;
    });
    Noise place(11);
    for (int k = 0; k < 18; ++k) {
        const double start = 0.08 + 0.8 * std::pow(place.Unit(), 1.6);
        AddBubble(out, start, place.Between(450, 1300), place.Between(0.012, 0.03),
                  0.35 * (1.05 - start));
    }
    return out;
}

// 2: something small dropping in: a tick of the surface and one bubble, and a smaller one after.
Samples Plop(int count) {
    Samples out(count);
    Noise noise(2);
    OnePole soft;
    soft.SetCutoff(1500);
    Over(out, 0, 0.14, [&](int i, double t) {
        out[i] = 0.5 * soft.Lowpass(noise.White()) * Strike(t - 0.005, 0.002, 0.008);
    });
    AddBubble(out, 0.008, 520, 0.028, 1.0);
    AddBubble(out, 0.055, 950, 0.012, 0.25);
    return out;
}

// A hand breaking the surface and pulling through: a wash that brightens at the splash and runs
// off duller, with a few bubbles.
void AddStroke(Samples& out, double start, double level, Noise& noise) {
    Biquad water, churn;
    Over(out, start, 0.42, [&](int i, double t) {
        water.Set(Kind::Bandpass, 650 + 1100 * std::exp(-t / 0.07), 0.9);
        churn.Set(Kind::Lowpass, 500, 0.7);
        const double wash = water.Process(noise.White()) * Arch(t, 0, 0.4, 0.16);
        const double swirl = churn.Process(noise.White()) * Arch(t, 0.05, 0.3, 0.4);
        out[i] += level * (wash + 0.6 * swirl);
    });
    for (int k = 0; k < 5; ++k)
        AddBubble(out, start + noise.Between(0.05, 0.3), noise.Between(700, 1400),
                  noise.Between(0.008, 0.018), 0.12 * level);
}

// 24: swimming: two gentle strokes.
Samples Swimming(int count) {
    Samples out(count);
    Noise noise(24);
    AddStroke(out, 0.02, 1.0, noise);
    AddStroke(out, 0.45, 0.85, noise);
    return out;
}

// ---- line, wood and tools ----

// 3: a cast: the line's swish rises as it runs out, over the ticking of the reel's pawl, which
// speeds up with the spool and slows as the float lands.
Samples Cast(int count) {
    Samples out(count);
    Noise noise(3);
    Biquad swish, pawl;
    pawl.Set(Kind::Bandpass, 3100, 5);
    double tooth = 0;
    double click = 0;
    const double keep = std::exp(-1.0 / (0.0015 * kSampleRate));
    Over(out, 0, 0.67, [&](int i, double t) {
        const double u = t / 0.67;
        swish.Set(Kind::Bandpass, 600 + 2900 * u * u, 2.2);
        const double air = swish.Process(noise.White()) * Arch(t, 0, 0.67, 0.65);
        tooth += Line(t, {{0, 15}, {0.15, 55}, {0.5, 60}, {0.67, 30}}) / kSampleRate;
        if (tooth >= 1) {
            tooth -= 1;
            click = 1;
        }
        click *= keep;
        const double tick = pawl.Process(click * noise.White());
        out[i] = 1.0 * air + 1.4 * tick * Line(t, {{0, 0.5}, {0.4, 1}, {0.67, 0.6}});
    });
    return out;
}

// A struck piece of wood: a few inharmonic modes that die fast (the higher, the faster) and the
// click of the contact.
void AddKnock(Samples& out, double start, double hz, double level, Noise& noise) {
    struct Mode {
        double ratio, amplitude, decay;
    };
    constexpr Mode kModes[] = {{1.0, 1.0, 0.045}, {2.56, 0.5, 0.022}, {4.3, 0.25, 0.011}};
    Biquad contact;
    contact.Set(Kind::Bandpass, 2500, 1.2);
    Over(out, start, 0.2, [&](int i, double t) {
        double ring = 0;
        for (const Mode& mode : kModes)
            ring += mode.amplitude * Strike(t, 0.0008, mode.decay) *
                    std::sin(2 * kPi * hz * mode.ratio * t);
        const double tap = contact.Process(noise.White()) * Strike(t, 0.0005, 0.003);
        out[i] += level * (ring + 1.2 * tap);
    });
}

// 4: two hammer knocks on a plank, the second a little lower and softer.
Samples HammerKnocks(int count) {
    Samples out(count);
    Noise noise(4);
    AddKnock(out, 0.012, 420, 1.0, noise);
    AddKnock(out, 0.235, 405, 0.85, noise);
    return out;
}

// One stroke of a saw: the kerf's hiss, pulsed by the teeth catching, both following the speed of
// the arm, which is nothing at the turns and most in the middle.
void AddSawStroke(Samples& out, double start, double length, double hz, double level,
                  Noise& noise) {
    Biquad cut, bite, plank;
    cut.Set(Kind::Bandpass, hz, 2.0);
    bite.Set(Kind::Bandpass, 2.1 * hz, 3.0);
    plank.Set(Kind::Bandpass, 650, 4.0);
    double teeth = 0;
    Over(out, start, length, [&](int i, double t) {
        const double speed = std::sin(kPi * t / length);
        teeth = std::fmod(teeth + (30 + 140 * speed) / kSampleRate, 1.0);
        const double catchOfTooth = 0.3 + 0.7 * std::exp(-5 * teeth);
        const double n = noise.White();
        const double rasp = cut.Process(n) + 0.5 * bite.Process(n) + 0.6 * plank.Process(n);
        out[i] += level * rasp * catchOfTooth * std::pow(speed, 0.8);
    });
}

// 7: a hand saw, forth (the cutting push, brighter) and back.
Samples HandSaw(int count) {
    Samples out(count);
    Noise noise(7);
    AddSawStroke(out, 0.02, 0.64, 1900, 1.0, noise);
    AddSawStroke(out, 0.70, 0.62, 1600, 0.75, noise);
    return out;
}

// 12: wood bending under a load: stick and slip, a train of tiny jolts at a wandering rate, each
// ringing the plank's few resonances. The rate is what is heard as the creak's pitch.
Samples Creak(int count) {
    Samples out(count);
    Noise noise(12);
    Biquad low, middle, high;
    low.Set(Kind::Bandpass, 620, 10);
    middle.Set(Kind::Bandpass, 1450, 12);
    high.Set(Kind::Bandpass, 2600, 8);
    OnePole wander;
    wander.SetCutoff(12);
    double slip = 0;
    Over(out, 0, 0.49, [&](int i, double t) {
        const double rate = Line(t, {{0, 45}, {0.2, 90}, {0.35, 110}, {0.49, 60}}) *
                            (1 + 2.5 * wander.Lowpass(noise.White()));
        slip += rate / kSampleRate;
        double jolt = 0;
        if (slip >= 1) {
            slip -= 1;
            jolt = noise.Between(0.7, 1.0);
        }
        const double x = jolt * Arch(t, 0.01, 0.47, 0.45);
        out[i] = low.Process(x) + 0.7 * middle.Process(x) + 0.3 * high.Process(x);
    });
    return out;
}

// 21: a shovel going into sand: a scrape that dulls as the blade goes deep, made grainy by the
// sand, after the faint ring of the blade's first touch.
Samples Digging(int count) {
    Samples out(count);
    Noise noise(21);
    Biquad scrape;
    Grains sand(0.003, 210);
    Over(out, 0, 0.44, [&](int i, double t) {
        scrape.Set(Kind::Bandpass, Line(t, {{0, 2600}, {0.35, 1200}}), 1.0);
        const double grains = sand.Step(Line(t, {{0, 150}, {0.1, 400}, {0.4, 250}}));
        const double hiss = scrape.Process(noise.White()) * (0.4 + grains);
        const double body = Line(t, {{0, 0}, {0.02, 1}, {0.25, 0.9}, {0.38, 0.3}, {0.44, 0}});
        const double blade = std::sin(2 * kPi * 2900 * t) * Strike(t - 0.006, 0.001, 0.02);
        out[i] = hiss * body + 0.08 * blade;
    });
    return out;
}

// ---- thumps ----

// 5: something landing softly on sand: a low thud with a little grit.
Samples SoftThump(int count) {
    Samples out(count);
    Noise noise(5);
    Oscillator low;
    Biquad grit;
    grit.Set(Kind::Lowpass, 350, 0.7);
    Over(out, 0, 0.26, [&](int i, double t) {
        const double thud =
            low.Sine(55 + 65 * std::exp(-t / 0.05)) * Strike(t - 0.008, 0.006, 0.06);
        const double sand = grit.Process(noise.White()) * Strike(t - 0.008, 0.003, 0.035);
        out[i] = thud + 2.0 * sand;
    });
    return out;
}

// 8: a coconut on a head: the hollow nut's low ring, its pitch sagging a little, and a woody
// click.
Samples HollowBonk(int count) {
    Samples out(count);
    Noise noise(8);
    struct Mode {
        double hz, amplitude, decay;
    };
    constexpr Mode kModes[] = {{310, 1.0, 0.06}, {760, 0.45, 0.03}, {1390, 0.2, 0.015}};
    Oscillator oscillators[3];
    Biquad contact;
    contact.Set(Kind::Bandpass, 1800, 1.0);
    Over(out, 0.008, 0.2, [&](int i, double t) {
        const double sag = 1 + 0.08 * std::exp(-t / 0.02);
        double ring = 0;
        for (int m = 0; m < 3; ++m)
            ring += kModes[m].amplitude * Strike(t, 0.0008, kModes[m].decay) *
                    oscillators[m].Sine(kModes[m].hz * sag);
        out[i] = ring + 0.8 * contact.Process(noise.White()) * Strike(t, 0.0005, 0.004);
    });
    return out;
}

// 22: a bare foot in soft sand: a muffled crunch over a light thud.
Samples Footstep(int count) {
    Samples out(count);
    Noise noise(22);
    Biquad soft;
    soft.Set(Kind::Lowpass, 700, 0.7);
    Grains sand(0.002, 220);
    Oscillator low;
    Over(out, 0, 0.12, [&](int i, double t) {
        const double crunch =
            soft.Process(noise.White()) * (0.5 + sand.Step(600)) * Strike(t - 0.005, 0.008, 0.035);
        const double thud = low.Sine(90) * Strike(t - 0.006, 0.004, 0.025);
        out[i] = 2.0 * crunch + 0.35 * thud;
    });
    return out;
}

// 19: a fish flapping on the sand: two wet slaps, each with a flick of droplets.
void AddSlap(Samples& out, double start, double level, Noise& noise) {
    Biquad wet, bright;
    wet.Set(Kind::Bandpass, 1300, 0.9);
    bright.Set(Kind::Bandpass, 3200, 1.5);
    Oscillator body;
    Over(out, start, 0.12, [&](int i, double t) {
        const double n = noise.White();
        out[i] += level * (1.5 * wet.Process(n) * Strike(t, 0.001, 0.018) +
                           0.5 * bright.Process(n) * Strike(t, 0.0005, 0.006) +
                           0.4 * body.Sine(170 - 300 * t) * Strike(t, 0.002, 0.02));
    });
    AddBubble(out, start + 0.02, 1800, 0.006, 0.2 * level);
    AddBubble(out, start + 0.035, 2200, 0.005, 0.15 * level);
}

Samples FishFlap(int count) {
    Samples out(count);
    Noise noise(19);
    AddSlap(out, 0.01, 1.0, noise);
    AddSlap(out, 0.155, 0.8, noise);
    return out;
}

// 23: a page turning: the rustle of the sheet, fluttering as it lifts, and the flick as it falls
// over.
Samples PageTurn(int count) {
    Samples out(count);
    Noise noise(23);
    Biquad rustle, flick;
    rustle.Set(Kind::Bandpass, 3000, 0.8);
    flick.Set(Kind::Highpass, 2000, 0.7);
    Oscillator flutter;
    Over(out, 0, 0.14, [&](int i, double t) {
        const double lift = Line(t, {{0, 0}, {0.06, 0.5}, {0.085, 0.7}, {0.14, 0}});
        const double sheet = rustle.Process(noise.White()) * lift * (0.6 + 0.4 * flutter.Sine(45));
        out[i] = sheet + 1.2 * flick.Process(noise.White()) * Strike(t - 0.088, 0.002, 0.008);
    });
    return out;
}

// 18: a fire catching: first a few pops, then the whoosh of the flames taking hold, and the
// crackle getting busy.
Samples FireCatching(int count) {
    Samples out(count);
    Noise noise(18);
    Biquad whoosh, sharp;
    sharp.Set(Kind::Highpass, 1800, 0.7);
    OnePole rumble;
    rumble.SetCutoff(150);
    Grains pops(0.0012, 180);
    Over(out, 0, 1.26, [&](int i, double t) {
        whoosh.Set(Kind::Bandpass, Line(t, {{0.1, 300}, {0.55, 1400}, {1.26, 900}}), 0.8);
        const double flames = Line(t, {{0, 0}, {0.15, 0.05}, {0.55, 1}, {0.9, 0.7}, {1.26, 0.5}});
        const double pop = pops.Step(Line(t, {{0, 6}, {0.3, 14}, {0.8, 45}, {1.26, 30}}));
        out[i] = 1.2 * whoosh.Process(noise.White()) * flames +
                 2.5 * sharp.Process(pop * noise.White()) +
                 0.8 * rumble.Lowpass(noise.White()) * flames;
    });
    return out;
}

// ---- breath ----

// 6: a snore: a slow breath drawn in through a soft palate that flaps about thirty times a
// second, then a whistle out through the nose that slides up and back.
Samples Snore(int count) {
    Samples out(count);
    Noise noise(6);
    Biquad throat, nose, air;
    throat.Set(Kind::Bandpass, 420, 1.5);
    nose.Set(Kind::Bandpass, 1100, 3);
    Oscillator flutter, whistle, vibrato;
    Over(out, 0, 1.43, [&](int i, double t) {
        double flap = 0.5 + 0.5 * flutter.Sine(Line(t, {{0, 24}, {0.8, 32}}));
        flap = flap * flap * flap;  // separate rattles rather than a hum
        const double drawn = Arch(t, 0.02, 0.86, 0.6);
        const double rasp = (throat.Process(noise.White()) + 0.4 * nose.Process(noise.White())) *
                            (0.25 + 0.75 * flap) * drawn;
        const double blown = Arch(t, 0.86, 0.55, 0.3);
        const double pitch =
            Line(t, {{0.86, 950}, {1.0, 1250}, {1.41, 1050}}) * (1 + 0.01 * vibrato.Sine(6));
        air.Set(Kind::Bandpass, pitch, 4);
        const double whistled = 0.3 * whistle.Sine(pitch) + 0.6 * air.Process(noise.White());
        out[i] = 3.0 * rasp + whistled * blown;
    });
    return out;
}

// A mouth's two lowest resonances, which make breath and voice into a vowel.
struct Mouth {
    Biquad first, second;
    double Shape(double x, double f1, double f2, double q) {
        first.Set(Kind::Bandpass, f1, q);
        second.Set(Kind::Bandpass, f2, q * 1.2);
        return first.Process(x) + 0.6 * second.Process(x);
    }
};

// 10: a big yawn: breath through a mouth opening wide ("aah") and closing ("ooh"), with a voice
// that rises and sinks inside it.
Samples Yawn(int count) {
    Samples out(count);
    Noise noise(10);
    Oscillator glottis;
    Mouth voiced, breathed;
    Over(out, 0, 1.83, [&](int i, double t) {
        const double pitch = Line(t, {{0, 170}, {0.5, 300}, {0.9, 330}, {1.5, 170}, {1.83, 130}});
        const double open = Line(t, {{0, 0.3}, {0.6, 1}, {1.1, 1}, {1.7, 0.2}});
        const double f1 = 350 + 450 * open;
        const double f2 = 800 + 400 * open;
        const double voice = voiced.Shape(glottis.Harmonics(pitch, 1.6), f1, f2, 5);
        const double breath = breathed.Shape(noise.White(), f1, f2, 2);
        out[i] = 1.5 * voice * Arch(t, 0.25, 1.35, 0.45) +
                 1.2 * breath * Line(t, {{0, 0}, {0.15, 0.8}, {1.2, 0.6}, {1.8, 0}});
    });
    return out;
}

// One "ha": the "h" is breath alone, the voice comes in after it and stops before it.
void AddHa(Samples& out, double start, double length, double pitch, double level, Noise& noise) {
    Oscillator glottis;
    Mouth voiced, breathed;
    Over(out, start, length, [&](int i, double t) {
        const double voice =
            voiced.Shape(glottis.Harmonics(pitch * (1.05 - 0.12 * t / length), 1.5), 750, 1250, 5);
        const double breath = breathed.Shape(noise.White(), 750, 1250, 2);
        out[i] += level * (1.5 * voice * Arch(t, 0.02, length - 0.035, 0.3) +
                           1.0 * breath * Arch(t, 0, length, 0.2));
    });
}

// 16: a chuckle: four short "ha"s, each a little lower and softer.
Samples Chuckle(int count) {
    Samples out(count);
    Noise noise(16);
    for (int k = 0; k < 4; ++k)
        AddHa(out, 0.02 + 0.16 * k, 0.13, 240 - 15 * k, 1 - 0.15 * k, noise);
    return out;
}

// ---- whistles and birds ----

// A whistled tune of pitch and loudness lines: a sine with a breath of air around it.
template <typename PitchLine, typename LoudLine>
Samples Whistled(int count, uint64_t seed, PitchLine pitchAt, LoudLine loudAt) {
    Samples out(count);
    Noise noise(seed);
    Oscillator tone;
    Biquad air;
    for (int i = 0; i < count; ++i) {
        const double t = Time(i);
        const double pitch = pitchAt(t);
        air.Set(Kind::Bandpass, pitch, 8);
        out[i] = loudAt(t) * (tone.Sine(pitch) + 0.5 * air.Process(noise.White()));
    }
    return out;
}

// 15: his "hey!": two whistled notes, the second a fifth higher.
Samples HeyWhistle(int count) {
    return Whistled(
        count, 15,
        [](double t) {
            return Line(t, {{0, 1000}, {0.09, 1000}, {0.115, 1480}, {0.26, 1440}});
        },
        [](double t) {
            return Line(
                t,
                {{0, 0}, {0.015, 1}, {0.08, 0.9}, {0.1, 0.55}, {0.125, 1}, {0.2, 0.8}, {0.255, 0}});
        });
}

// 20: him whistling a little rising phrase, the three notes of a major chord, the last held with
// a vibrato.
Samples WhistledPhrase(int count) {
    Oscillator vibrato;
    return Whistled(
        count, 20,
        [vibrato](double t) mutable {
            const double wobble = 1 + 0.012 * vibrato.Sine(5.5) * Line(t, {{0.45, 0}, {0.55, 1}});
            return wobble * Line(t, {{0, 860},
                                     {0.02, 880},
                                     {0.18, 880},
                                     {0.205, 1109},
                                     {0.37, 1109},
                                     {0.395, 1319},
                                     {0.65, 1319}});
        },
        [](double t) {
            return Line(t, {{0, 0},
                            {0.02, 0.9},
                            {0.17, 0.8},
                            {0.19, 0.5},
                            {0.215, 0.9},
                            {0.36, 0.8},
                            {0.38, 0.5},
                            {0.405, 1},
                            {0.55, 0.8},
                            {0.64, 0}});
        });
}

// One gull's cry, "kyaa": a bright, slightly rough voice that leaps up and slides down.
void AddGullCry(Samples& out, double start, double length, double pitch, double level,
                Noise& noise) {
    Oscillator voice, rasp;
    Biquad ring, breath;
    ring.Set(Kind::Bandpass, 2300, 1.5);
    breath.Set(Kind::Bandpass, 2000, 2);
    Over(out, start, length, [&](int i, double t) {
        const double u = t / length;
        const double hz = pitch * Line(u, {{0, 780}, {0.18, 1150}, {0.5, 1050}, {1, 720}});
        const double tone = voice.Harmonics(hz, 1.5);
        const double rough = 1 + 0.25 * rasp.Sine(70);
        const double sound = (0.6 * tone + 1.2 * ring.Process(tone)) * rough;
        out[i] +=
            level * Arch(t, 0, length, 0.2) * (0.5 * sound + 0.3 * breath.Process(noise.White()));
    });
}

// 9: a seagull's short cry.
Samples GullCry(int count) {
    Samples out(count);
    Noise noise(9);
    AddGullCry(out, 0.01, 0.26, 1.0, 1.0, noise);
    return out;
}

// 14: gulls far off: three cries, dulled by the distance, with an echo off the water and a
// breath of surf under them.
Samples DistantGulls(int count) {
    Samples near(count);
    Noise noise(14);
    AddGullCry(near, 0.02, 0.26, 1.05, 1.0, noise);
    AddGullCry(near, 0.33, 0.22, 0.95, 0.7, noise);
    AddGullCry(near, 0.62, 0.3, 1.0, 0.85, noise);
    Samples out(count);
    Biquad distance;
    distance.Set(Kind::Lowpass, 1800, 0.7);
    OnePole surf;
    surf.SetCutoff(300);
    const int echo = SampleAt(0.07);
    for (int i = 0; i < count; ++i) {
        const double heard = near[i] + (i >= echo ? 0.3 * near[i - echo] : 0);
        out[i] = distance.Process(heard) +
                 0.3 * surf.Lowpass(noise.White()) * Arch(Time(i), 0, Time(count), 0.5);
    }
    return out;
}

// 17: a small bird: three quick rising chirps and a falling trill.
Samples BirdChirp(int count) {
    Samples out(count);
    struct Chirp {
        double start, length, from, to;
    };
    constexpr Chirp kChirps[] = {{0.015, 0.05, 2900, 4300},
                                 {0.095, 0.05, 3000, 4400},
                                 {0.175, 0.05, 3100, 4500},
                                 {0.26, 0.11, 4200, 3000}};
    for (const Chirp& chirp : kChirps) {
        Oscillator tone, trill;
        Over(out, chirp.start, chirp.length, [&](int i, double t) {
            const double hz = chirp.from + (chirp.to - chirp.from) * t / chirp.length;
            out[i] += tone.Sine(hz * (1 + 0.03 * trill.Sine(90))) * Arch(t, 0, chirp.length, 0.3);
        });
    }
    return out;
}

// ---- the tune ----

// A struck bar between a marimba and a steel drum: the note, its octave and the bar's high mode
// near four times the note, each ringing down faster than the one below, the pitch settling just
// after the stroke.
void AddMalletNote(Samples& out, double start, double hz, double level, double ringing) {
    struct Partial {
        double ratio, amplitude, decay;
    };
    const Partial partials[] = {
        {1.0, 1.0, ringing}, {2.0, 0.3, 0.5 * ringing}, {3.93, 0.18, 0.2 * ringing}};
    Over(out, start, 6 * ringing, [&](int i, double t) {
        const double settle = 1 + 0.004 * std::exp(-t / 0.01);
        for (const Partial& p : partials) {
            if (p.ratio * hz >= kHighestPartial) continue;
            out[i] += level * p.amplitude * Strike(t, 0.002, p.decay) *
                      std::sin(2 * kPi * hz * p.ratio * settle * t);
        }
    });
}

// 25: the story episode's opening: E G A G, then a ringing C with E under it.
Samples Jingle(int count) {
    Samples out(count);
    constexpr double kE5 = 659.26, kG5 = 783.99, kA5 = 880.0, kC6 = 1046.5;
    AddMalletNote(out, 0.01, kE5, 1.0, 0.16);
    AddMalletNote(out, 0.13, kG5, 0.9, 0.16);
    AddMalletNote(out, 0.25, kA5, 0.95, 0.16);
    AddMalletNote(out, 0.37, kG5, 0.85, 0.16);
    AddMalletNote(out, 0.52, kC6, 1.0, 0.22);
    AddMalletNote(out, 0.52, kE5, 0.35, 0.22);
    for (int i = 0; i < count; ++i) out[i] *= Line(Time(i), {{0.8, 1}, {Time(count), 0}});
    return out;
}

constexpr SoundEffect kSoundEffects[] = {
    {1, 11072, 0.68, BigSplash},     {2, 1488, 0.5, Plop},       {3, 7392, 0.5, Cast},
    {4, 4992, 0.6, HammerKnocks},    {5, 2816, 0.55, SoftThump}, {6, 15744, 0.45, Snore},
    {7, 14976, 0.45, HandSaw},       {8, 2304, 0.6, HollowBonk}, {9, 3040, 0.5, GullCry},
    {10, 20224, 0.45, Yawn},         {12, 5438, 0.5, Creak},     {14, 11328, 0.35, DistantGulls},
    {15, 2838, 0.4, HeyWhistle},     {16, 7604, 0.5, Chuckle},   {17, 4253, 0.3, BirdChirp},
    {18, 13943, 0.55, FireCatching}, {19, 3288, 0.55, FishFlap}, {20, 7215, 0.4, WhistledPhrase},
    {21, 4838, 0.5, Digging},        {22, 1292, 0.45, Footstep}, {23, 1515, 0.45, PageTurn},
    {24, 9672, 0.5, Swimming},       {25, 10262, 0.6, Jingle},
};

}  // namespace

std::span<const SoundEffect> SoundEffects() {
    return kSoundEffects;
}

std::vector<uint8_t> SoundFile(const SoundEffect& effect) {
    // The dither is seeded by the number, so each sound's is its own and never shifts.
    return WaveFile(Finish(effect.make(effect.sampleCount), effect.peak,
                           0xD17E0000u + static_cast<uint64_t>(effect.number)));
}

}  // namespace island_sounds
