// The demo's music: a small synthesiser that renders the track note by note
// and encodes it as Ogg Vorbis (44100 Hz stereo). The same input gives the
// same file every time: the noise comes from a fixed-seed generator and the
// encoder gets a fixed stream serial number.
//
// 138 beats per minute, beat 0 at 2.000 s. Sections, in beats from beat 0
// (main-part beat m = beat - 32):
//   before 0      pad swelling in
//   0-15          title: pad, soft bass, hats, a kick on every second beat
//   16-31         title, second half: kick on every beat, claps, arpeggio
//   m 0-95        groove: kick, claps, hats, bass line, pad; arpeggio in bars
//                 4-7 of every 8
//   m 96-287      eight-beat pulse of chord stabs: hits on 0 and 1, a swell
//                 on 2 and 3, a fading hit on 4, rest on 5-7
//   m 128-287     strong accents on every beat; a crash every 16 beats from
//                 m 160
//   m 224-287     sixteenth-note bells at steps 0, 3, 6, 10, 12 of every bar
//   m 288-319     calm: pad and soft bass
//   m 320-323     fade out; silence from then on
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "util/ReplaceFile.hpp"

namespace {

// With 60/138 s per beat, one beat is about 0.4348 s.
constexpr int rate = 44100;
constexpr double beatSeconds = 60.0 / 138.0;
constexpr double beatZeroSeconds = 2.0;
// The fade ends after m 323, at beat 356 ≈ 2 + 356 * 0.4348 ≈ 156.8 s. The remaining time holds
// only silence, because master zeroes it.
constexpr double trackSeconds = 164.0;
constexpr double twoPi = 6.283185307179586;

double beatTime(double beat) { return beatZeroSeconds + beat * beatSeconds; }
// m 0 is demo beat 32, at about 2 + 32 * 0.4348 ≈ 15.91 s.
double mainBeatTime(double m) { return beatTime(m + 32.0); }

// Note 69 is 440 Hz and each semitone is a factor of 2^(1/12), so note 57 is 220 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// Linear congruential noise. The top 24 bits are mapped to [-1, 1). arrange passes one instance to
// every noisy instrument, so a change in how many values any note draws changes every noise sound
// after it.
struct Noise {
    std::uint32_t state;
    float next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// Equal-power placement, -1 (left) .. 1 (right).
struct Pan {
    float l, r;
    // Position 0 gives l = r ≈ 0.707, and l² + r² = 1 at every position; -1 gives l = 1, r = 0.
    // The implicit conversion lets callers pass a plain float where a Pan is expected.
    Pan(float position)  // NOLINT: a pan is written as its position
        : l(std::sqrt(0.5f * (1.0f - position))), r(std::sqrt(0.5f * (1.0f + position))) {}
};

// Dry stereo buffers plus the send buffers that applyEcho reads. All four have the same length.
struct Mix {
    std::vector<float> left, right;
    std::vector<float> sendLeft, sendRight;  // into the echo
    explicit Mix(std::size_t frames)
        : left(frames), right(frames), sendLeft(frames), sendRight(frames) {}
    std::size_t frames() const { return left.size(); }

    // Adds sample v at frame i, placed by pan, with an echo send level.
    void add(std::size_t i, float v, const Pan& pan, float send = 0.0f);
};

void Mix::add(std::size_t i, float v, const Pan& pan, float send) {
    // Frames past the end are dropped, so notes that run past the track are cut off without error.
    if (i >= left.size()) return;
    left[i] += v * pan.l;
    right[i] += v * pan.r;
    if (send > 0.0f) {
        sendLeft[i] += v * pan.l * send;
        sendRight[i] += v * pan.r * send;
    }
}

// Times at or before zero map to frame 0. Other times round to the nearest frame.
std::size_t frameAt(double seconds) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * rate));
}

// One-pole low-pass coefficient 1 - e^(-2π fc / rate). For example, 1700 Hz gives about 0.215, the
// share of the gap to the input closed each sample.
float onePoleCoefficient(double cutoff) {
    return static_cast<float>(1.0 - std::exp(-twoPi * cutoff / rate));
}

// Band-limited sawtooth step (polyBLEP).
float saw(double& phase, double increment) {
    const double t = phase;
    double v = 2.0 * t - 1.0;
    if (t < increment) {
        const double x = t / increment;
        v -= x + x - x * x - 1.0;
    } else if (t > 1.0 - increment) {
        const double x = (t - 1.0) / increment;
        v -= x * x + x + x + 1.0;
    }
    phase += increment;
    if (phase >= 1.0) phase -= 1.0;
    return static_cast<float>(v);
}

// ---- instruments ---------------------------------------------------------

void kick(Mix& mix, double at, float gain) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(0.42);
    double phase = 0.0;
    const Pan centre(0.0f);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Pitch falls from 164 Hz to 44 Hz. The phase is accumulated rather than computed from t,
        // so the sweep stays continuous.
        const double hz = 44.0 + 120.0 * std::exp(-t * 28.0);
        phase += hz / rate;
        const float body = static_cast<float>(std::sin(twoPi * phase) * std::exp(-t * 7.5));
        const float click = static_cast<float>(std::exp(-t * 400.0)) * 0.4f;
        // tanh soft-clips the body and click together, so a higher gain adds weight without hard
        // clipping.
        mix.add(start + i, gain * std::tanh(1.6f * (body + click)), centre);
    }
}

void clap(Mix& mix, Noise& noise, double at, float gain) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(0.3);
    float low = 0.0f, band = 0.0f;
    // State-variable filter tuned near 1500 Hz using f = 2 sin(π fc / rate). The 0.6 on band is
    // its damping, and band is the output used.
    const float f = 2.0f * static_cast<float>(std::sin(3.141592653589793 * 1500.0 / rate));
    const Pan place(0.1f);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        // Three quick bursts, then the tail.
        const double burst = t < 0.03 ? std::exp(-std::fmod(t, 0.01) * 300.0) : 0.0;
        const double env = burst * 0.6 + std::exp(-t * 16.0);
        const float x = noise.next();
        const float high = x - low - 0.6f * band;
        band += f * high;
        low += f * band;
        const float tone = static_cast<float>(std::sin(twoPi * 185.0 * t) * std::exp(-t * 30.0));
        mix.add(start + i, gain * (band * static_cast<float>(env) * 0.9f + tone * 0.35f), place,
                0.15f);
    }
}

void hat(Mix& mix, Noise& noise, double at, float gain, bool open) {
    const std::size_t start = frameAt(at);
    // Open hats ring for 0.45 s with decay rate 9; closed hats last 0.09 s with rate 55.
    const double decay = open ? 9.0 : 55.0;
    const std::size_t length = frameAt(open ? 0.45 : 0.09);
    float previous = 0.0f, smooth = 0.0f;
    const Pan place(0.35f);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float x = noise.next();
        const float high = x - previous;  // first difference: a bright noise
        previous = x;
        // Half-step smoothing of the differenced noise takes the harshest top off.
        smooth += 0.5f * (high - smooth);
        mix.add(start + i, gain * smooth * static_cast<float>(std::exp(-t * decay)), place);
    }
}

void crash(Mix& mix, Noise& noise, double at, float gain) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(2.2);
    float previous = 0.0f;
    const Pan left(-0.3f), right(0.4f);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const float x = noise.next();
        const float high = x - 0.7f * previous;
        previous = x;
        // The level rises over 2.5 ms (t * 400 reaches 1 at 0.0025 s), then decays slowly.
        const float env = static_cast<float>(std::exp(-t * 2.2) * std::min(1.0, t * 400.0));
        mix.add(start + i, gain * high * env * 0.5f, left, 0.2f);
        // This second layer draws its own noise value, so a crash takes two values from the shared
        // generator per frame.
        mix.add(start + i, gain * noise.next() * env * 0.15f, right);
    }
}

void bass(Mix& mix, double at, double seconds, double note, float gain) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(seconds + 0.04);
    const double hz = midiHz(note);
    double phase = 0.0, sub = 0.0;
    float low = 0.0f, cutoff = 0.0f;
    const Pan centre(0.0f);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        // 4 ms attack, then a settle from full level down to 65%. The 40 ms after seconds is a
        // linear release.
        double env = std::min(1.0, t / 0.004) * (0.65 + 0.35 * std::exp(-t * 9.0));
        if (t > seconds) env *= std::max(0.0, 1.0 - (t - seconds) / 0.04);
        // The cutoff falls from 1580 Hz to 180 Hz. The coefficient is recomputed only every 16
        // frames to limit calls to exp.
        if (i % 16 == 0) cutoff = onePoleCoefficient(180.0 + 1400.0 * std::exp(-t * 14.0));
        low += cutoff * (saw(phase, hz / rate) - low);
        sub += hz / rate;
        // A sine at the same pitch adds the low end that the filtered saw lacks.
        const float s = static_cast<float>(std::sin(twoPi * sub));
        mix.add(start + i, gain * static_cast<float>(env) * (0.6f * low + 0.55f * s), centre);
    }
}

// A soft chord: three detuned saws per note, low-passed twice.
void pad(Mix& mix, double at, double seconds, const std::vector<int>& notes, float gain,
         double attack = 0.25, double release = 0.6) {
    // Each note and voice is rendered separately and summed into the mix, so the cost grows with
    // notes times three.
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(seconds + release);
    const float cutoff = onePoleCoefficient(1700.0);
    for (std::size_t n = 0; n < notes.size(); ++n) {
        for (int voice = 0; voice < 3; ++voice) {
            // Voices are detuned by -0.45%, 0 and +0.45%, and panned to -0.6, 0 and 0.6 to match.
            const double detune = (voice - 1) * 0.0045;
            const double hz = midiHz(notes[n]) * (1.0 + detune);
            // Staggered starting phases keep the voices from starting in phase with each other.
            double phase = 0.13 * static_cast<double>(voice) + 0.31 * static_cast<double>(n);
            phase -= std::floor(phase);
            float a = 0.0f, b = 0.0f;
            const Pan pan(0.6f * static_cast<float>(voice - 1));
            for (std::size_t i = 0; i < length; ++i) {
                const double t = static_cast<double>(i) / rate;
                double env = std::min(1.0, t / attack);
                if (t > seconds) env *= std::max(0.0, 1.0 - (t - seconds) / release);
                a += cutoff * (saw(phase, hz / rate) - a);
                // Two cascaded one-pole stages at 1700 Hz make a steeper slope than one alone.
                b += cutoff * (a - b);
                mix.add(start + i, gain * 0.16f * static_cast<float>(env) * b, pan, 0.35f);
            }
        }
    }
}

// A plucked tone: decaying harmonics, each a rotating phasor that shrinks a
// little every sample.
void pluck(Mix& mix, double at, double note, float gain, Pan pan, double decay = 7.0) {
    const std::size_t start = frameAt(at);
    // Example lengths: decay 7 gives 6/7 ≈ 0.857 s, decay 12 gives 0.5 s, and decay 4 would give
    // 1.5 s but is capped at 1.2 s.
    const std::size_t length = frameAt(std::min(1.2, 6.0 / decay));
    const double hz = midiHz(note);
    constexpr int harmonics = 5;
    double re[harmonics], im[harmonics], c[harmonics], s[harmonics];
    for (int h = 0; h < harmonics; ++h) {
        const double w = twoPi * hz * (h + 1) / rate;
        // Higher harmonics shrink faster, so the tone darkens as it decays.
        const double shrink = std::exp(-decay * (0.6 + 0.5 * (h + 1)) / rate);
        c[h] = std::cos(w) * shrink;
        s[h] = std::sin(w) * shrink;
        // Harmonic h + 1 starts at amplitude 1/(h + 1) with a zero imaginary part. The output is
        // the imaginary part, so each partial starts as a sine from zero.
        re[h] = 1.0 / (h + 1);
        im[h] = 0.0;
    }
    for (std::size_t i = 0; i < length; ++i) {
        double v = 0.0;
        for (int h = 0; h < harmonics; ++h) {
            v += im[h];
            // Multiplying by (c + is) rotates each phasor by one sample's angle and shrinks it.
            // This replaces a sin and exp per sample.
            const double r = re[h] * c[h] - im[h] * s[h];
            im[h] = re[h] * s[h] + im[h] * c[h];
            re[h] = r;
        }
        // A 2 ms ramp in softens the start.
        const double attack = std::min(1.0, static_cast<double>(i) / (0.002 * rate));
        mix.add(start + i, gain * static_cast<float>(v * attack), pan, 0.45f);
    }
}

// A bell: two inharmonic partials by frequency modulation.
void bell(Mix& mix, double at, double note, float gain, Pan pan) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(0.5);
    const double hz = midiHz(note);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double index = 2.2 * std::exp(-t * 12.0);
        // The modulator runs at 1.41 times the carrier, which makes the partials inharmonic. The
        // index falls from 2.2, so the tone gets purer as it fades.
        const double v = std::sin(twoPi * hz * t + index * std::sin(twoPi * hz * 1.41 * t));
        const double env = std::exp(-t * 9.0) * std::min(1.0, t / 0.001);
        mix.add(start + i, gain * static_cast<float>(v * env), pan, 0.4f);
    }
}

// A bright chord stab with a fast decay, or a swell that rises to its end.
void stab(Mix& mix, double at, double seconds, const std::vector<int>& notes, float gain,
          bool swell) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(seconds);
    for (std::size_t n = 0; n < notes.size(); ++n) {
        for (int voice = 0; voice < 2; ++voice) {
            // Two voices per note, 0.6% flat and 0.6% sharp, panned to -0.45 and 0.45.
            const double hz = midiHz(notes[n]) * (voice ? 1.006 : 0.994);
            double phase = 0.2 * static_cast<double>(n) + 0.5 * voice;
            phase -= std::floor(phase);
            float low = 0.0f, cutoff = 0.0f;
            const Pan pan(voice ? 0.45f : -0.45f);
            for (std::size_t i = 0; i < length; ++i) {
                const double t = static_cast<double>(i) / rate;
                const double x = t / seconds;
                double env, cutoffHz;
                if (swell) {
                    // The swell rises as x², with its cutoff opening from 400 Hz to 4000 Hz by the
                    // end.
                    env = x * x;
                    cutoffHz = 400.0 + 3600.0 * x * x;
                } else {
                    // A hit has a 3 ms attack and decays; the last 10 ms fades to zero, so the cut
                    // at length does not click.
                    env = std::exp(-t * 7.0) * std::min(1.0, t / 0.003) *
                          std::min(1.0, (seconds - t) / 0.01);
                    cutoffHz = 900.0 + 4000.0 * std::exp(-t * 10.0);
                }
                if (i % 16 == 0) cutoff = onePoleCoefficient(cutoffHz);
                low += cutoff * (saw(phase, hz / rate) - low);
                mix.add(start + i, gain * 0.2f * static_cast<float>(env) * low, pan, 0.3f);
            }
        }
    }
}

void riser(Mix& mix, Noise& noise, double at, double seconds, float gain) {
    const std::size_t start = frameAt(at);
    const std::size_t length = frameAt(seconds);
    float low = 0.0f, cutoff = 0.0f;
    const Pan centre(0.0f);
    for (std::size_t i = 0; i < length; ++i) {
        const double x = static_cast<double>(i) / static_cast<double>(length);
        // Cutoff and level both rise as the square of the progress through the riser.
        if (i % 16 == 0) cutoff = onePoleCoefficient(300.0 + 6000.0 * x * x);
        low += cutoff * (noise.next() - low);
        mix.add(start + i, gain * low * static_cast<float>(x * x), centre, 0.3f);
    }
}

// ---- arrangement ---------------------------------------------------------

// A minor: Am, F, C, G, two bars each.
struct Chord {
    // MIDI note numbers: a bass note, the pad triad and four arpeggio notes.
    int bass;
    std::vector<int> pad;
    std::vector<int> arp;
};

const std::vector<Chord>& progression() {
    static const std::vector<Chord> chords = {
        {45, {57, 60, 64}, {69, 72, 76, 81}},
        {41, {57, 60, 65}, {65, 69, 72, 77}},
        {48, {55, 60, 64}, {67, 72, 76, 79}},
        {43, {55, 59, 62}, {67, 71, 74, 79}},
    };
    return chords;
}

// The chord of main-part beat m (the title uses the same cycle from beat 0).
const Chord& chordAt(int beat) {
    // A 32-beat cycle of four chords, 8 beats each. The double modulo keeps negative beats in
    // 0..31, so beat -1 gives 31 (chord 3) and beat 40 gives 8 (chord 1).
    const int cycle = ((beat % 32) + 32) % 32;
    return progression()[static_cast<std::size_t>(cycle / 8)];
}

void arrange(Mix& mix) {
    Noise noise{0x5eed1234u};
    const double eighth = beatSeconds / 2.0;
    const double sixteenth = beatSeconds / 4.0;

    // Before beat 0: the first chord swells in.
    pad(mix, 0.15, beatTime(0.0) - 0.15, progression()[0].pad, 0.8f, 1.6, 0.4);

    // Title, demo beats 0-31.
    for (int b = 0; b < 32; ++b) {
        const Chord& c = chordAt(b);
        const double t = beatTime(b);
        // One pad per chord, started at each chord change.
        if (b % 8 == 0) pad(mix, t, 8.0 * beatSeconds, c.pad, 0.9f);
        bass(mix, t, beatSeconds * 0.9, c.bass, b < 16 ? 0.22f : 0.3f);
        hat(mix, noise, t + eighth, b < 16 ? 0.12f : 0.18f, false);
        if (b < 16) {
            if (b % 2 == 0) kick(mix, t, b == 0 ? 0.8f : 0.55f);
        } else {
            kick(mix, t, b == 16 ? 0.85f : 0.7f);
            if (b % 2 == 1) clap(mix, noise, t, 0.35f);
            // The index (b * 4 + s) % 4 equals s, so the arpeggio plays its four notes in order on
            // each beat.
            for (int s = 0; s < 4; ++s)
                pluck(mix, t + s * sixteenth, c.arp[static_cast<std::size_t>((b * 4 + s) % 4)],
                      0.07f, s % 2 ? 0.4f : -0.4f);
        }
    }
    // A crash marks the start of the title's second half.
    crash(mix, noise, beatTime(16.0), 0.35f);

    // Main part, beats m 0-287.
    for (int m = 0; m < 288; ++m) {
        const Chord& c = chordAt(m);
        const double t = mainBeatTime(m);
        // Four-beat bars counted 0..7 over eight bars, so bars 4-7 are the second half of each
        // cycle.
        const int bar = (m / 4) % 8;
        const bool pulse = m >= 96;
        const bool accents = m >= 128;
        const int inPulse = m % 8;

        if (m % 8 == 0) pad(mix, t, 8.0 * beatSeconds, c.pad, pulse ? 0.6f : 1.0f);
        if (m % 16 == 0 && (m < 96 || m >= 160)) crash(mix, noise, t, m == 0 ? 0.45f : 0.3f);

        // Drums.
        if (!pulse || accents || inPulse <= 4) {
            float kickGain = 0.75f;
            if (accents) {
                const float section = m < 160 ? 0.9f : m < 192 ? 0.75f : m < 224 ? 0.85f
                                      : m < 256 ? 0.92f : 1.0f;
                // For example, section 0.75 gives a kick gain of 0.8 + 0.15 = 0.95.
                kickGain = 0.8f + 0.2f * section;
            } else if (pulse) {
                kickGain = inPulse <= 1 ? 0.9f : 0.6f;
            }
            kick(mix, t, kickGain);
        }
        if (m % 2 == 1 && (!pulse || accents)) clap(mix, noise, t, 0.38f);
        if (!pulse || accents || inPulse <= 4) {
            // An open hat on the last beat of each bar, closed ones elsewhere.
            hat(mix, noise, t + eighth, 0.2f, m % 4 == 3);
            if (accents || (!pulse && bar >= 4)) {
                hat(mix, noise, t + sixteenth, 0.08f, false);
                hat(mix, noise, t + 3.0 * sixteenth, 0.08f, false);
            }
        }

        // Bass: eighth notes with an octave on the off-beat.
        if (!pulse || accents || inPulse <= 4) {
            bass(mix, t, eighth * 0.85, c.bass, 0.3f);
            // On odd beats the off-beat bass note goes up an octave.
            bass(mix, t + eighth, eighth * 0.85, c.bass + (m % 2 ? 12 : 0), 0.24f);
        }

        // Arpeggio in bars 4-7 of every eight bars.
        if (bar >= 4 && m < 224) {
            for (int s = 0; s < 4; ++s) {
                // m * 12 is a multiple of 4, so k = 3s % 4. The sixteenths play arp notes 0, 3, 2,
                // 1.
                const std::size_t k = static_cast<std::size_t>((m * 4 + s) * 3 % 4);
                pluck(mix, t + s * sixteenth, c.arp[k], 0.08f, s % 2 ? 0.5f : -0.5f);
            }
        }

        // The eight-beat pulse.
        if (pulse) {
            if (inPulse == 0 || inPulse == 1) stab(mix, t, beatSeconds * 0.95, c.pad, 1.0f, false);
            if (inPulse == 2) {
                stab(mix, t, 2.0 * beatSeconds, c.pad, 0.8f, true);
                riser(mix, noise, t, 2.0 * beatSeconds, 0.18f);
            }
            if (inPulse == 4) stab(mix, t, 3.0 * beatSeconds, c.pad, 0.9f, false);
        }

        // Accents on every beat.
        if (accents) {
            const float section = m < 160 ? 0.9f : m < 192 ? 0.75f : m < 224 ? 0.85f
                                  : m < 256 ? 0.92f : 1.0f;
            clap(mix, noise, t, 0.18f * section);
            pluck(mix, t, c.arp[0] + 12, 0.12f * section, 0.0f, 12.0);
        }

        // Sixteenth-note bells at steps 0, 3, 6, 10 and 12 of every bar.
        if (m >= 224) {
            // step / 4 picks the beat of the bar and step % 4 the sixteenth within it. Step 6, for
            // example, falls on beat 1 at its third sixteenth.
            const int beatInBar = m % 4;
            static const int steps[] = {0, 3, 6, 10, 12};
            for (int step : steps) {
                if (step / 4 != beatInBar) continue;
                const double at = t + (step % 4) * sixteenth;
                const std::size_t k = static_cast<std::size_t>(step % 4);
                // The arp note is chosen by step % 4 and raised an octave. Odd steps pan right,
                // even steps left.
                bell(mix, at, c.arp[k] + 12, 0.16f, step % 2 ? 0.6f : -0.6f);
            }
        }
    }

    // Calm part, m 288-323: pad and soft bass, the last chord held into the
    // fade.
    for (int m = 288; m < 324; m += 8) {
        const Chord& c = chordAt(m);
        const double t = mainBeatTime(m);
        const double length = std::min(8.0, 324.0 - m) * beatSeconds;
        pad(mix, t, length, c.pad, 1.0f, 0.3, 0.8);
        for (int b = 0; b < 8 && m + b < 324; b += 2)
            bass(mix, t + b * beatSeconds, 1.8 * beatSeconds, c.bass, 0.2f);
        for (int b = 0; b < 8 && m + b < 324; ++b)
            pluck(mix, t + b * beatSeconds, c.arp[static_cast<std::size_t>(b % 4)], 0.05f,
                  b % 2 ? 0.6f : -0.6f, 4.0);
    }
}

// A ping-pong echo of three sixteenths, added to the dry mix.
void applyEcho(Mix& mix) {
    // Three sixteenths is about 0.326 s, or 14380 frames.
    const std::size_t delay = frameAt(3.0 * beatSeconds / 4.0);
    const float feedback = 0.38f;
    std::vector<float> l(mix.frames()), r(mix.frames());
    float toneL = 0.0f, toneR = 0.0f;
    const float damp = onePoleCoefficient(3500.0);
    for (std::size_t i = 0; i < mix.frames(); ++i) {
        // Each side reads the other side's delayed line, so every repeat crosses between left and
        // right.
        const float backL = i >= delay ? r[i - delay] : 0.0f;
        const float backR = i >= delay ? l[i - delay] : 0.0f;
        // The damping low-pass darkens the signal on each trip round the loop, and feedback 0.38
        // makes each repeat quieter.
        toneL += damp * (backL - toneL);
        toneR += damp * (backR - toneR);
        l[i] = mix.sendLeft[i] + feedback * toneL;
        r[i] = mix.sendRight[i] + feedback * toneR;
        // The echo return is added to the dry mix at half level.
        mix.left[i] += 0.5f * toneL;
        mix.right[i] += 0.5f * toneR;
    }
}

// The master: the fade from m 320 to the end of m 323, silence after it,
// and a level that puts the loudest sample at 0.9.
void master(Mix& mix) {
    const double fadeStart = mainBeatTime(320.0);
    const double fadeEnd = mainBeatTime(324.0);
    float peak = 0.0f;
    for (std::size_t i = 0; i < mix.frames(); ++i) {
        const double t = static_cast<double>(i) / rate;
        float gain = 1.0f;
        // The gain falls from 1 to 0 as the square of the remaining fade. Everything after the
        // fade, echo tails included, is zeroed.
        if (t >= fadeEnd) gain = 0.0f;
        else if (t > fadeStart) {
            const double x = (fadeEnd - t) / (fadeEnd - fadeStart);
            gain = static_cast<float>(x * x);
        }
        mix.left[i] *= gain;
        mix.right[i] *= gain;
        peak = std::max({peak, std::fabs(mix.left[i]), std::fabs(mix.right[i])});
    }
    // Normalises to a peak of 0.9. A silent mix is left unscaled instead of being divided by zero.
    const float scale = peak > 0.0f ? 0.9f / peak : 1.0f;
    for (std::size_t i = 0; i < mix.frames(); ++i) {
        mix.left[i] *= scale;
        mix.right[i] *= scale;
    }
}

void writePages(ogg_stream_state& stream, std::string& out, bool flush) {
    ogg_page page;
    // flush also pushes out a partly filled page; pageout returns only full pages.
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        out.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    }
}

// The whole Ogg stream into out.
bool encode(const Mix& mix, std::string& out) {
    vorbis_info info;
    vorbis_info_init(&info);
    // VBR quality 0.4, two channels. On failure the info is cleared and encode reports false.
    if (vorbis_encode_init_vbr(&info, 2, rate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "TITLE", "zene");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x7a656e65);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // The headers are flushed onto their own pages, so the audio data starts on a fresh page.
    writePages(stream, out, true);

    const std::size_t chunk = 4096;
    for (std::size_t at = 0;; at += chunk) {
        // Once all frames are consumed, n is 0. vorbis_analysis_wrote(0) marks the end of the
        // stream so the encoder can drain its remaining blocks before the loop breaks.
        const std::size_t n = at < mix.frames() ? std::min(chunk, mix.frames() - at) : 0;
        if (n > 0) {
            // Channel 0 takes the left buffer and channel 1 the right.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            std::copy_n(mix.left.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[0]);
            std::copy_n(mix.right.begin() + static_cast<std::ptrdiff_t>(at), n, buffer[1]);
        }
        vorbis_analysis_wrote(&dsp, static_cast<int>(n));
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                writePages(stream, out, false);
            }
        }
        if (n == 0) break;
    }
    // Pushes out the last partial page.
    writePages(stream, out, true);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    util::replacefile::removeTemporaryOnSignals();
    if (argc != 2) {
        std::fprintf(stderr, "usage: musicgen OUTPUT.ogg\n");
        return 2;
    }
    // The order matters: arrange fills the dry and send buffers, applyEcho reads the sends and
    // adds to the dry mix, and master fades and normalises afterwards, so the echo is faded and
    // levelled too.
    Mix mix(frameAt(trackSeconds));
    arrange(mix);
    applyEcho(mix);
    master(mix);

    // Replaced whole, so a failed run leaves no half-written track behind.
    const std::string target = argv[1];
    std::string encoded;
    // encode fails only if the Vorbis encoder cannot be set up.
    if (!encode(mix, encoded)) {
        std::fprintf(stderr, "musicgen: cannot write %s\n", target.c_str());
        return 1;
    }
    try {
        // Only std::system_error is caught here.
        util::replacefile::replaceFile(target, encoded);
    } catch (const std::system_error& e) {
        std::fprintf(stderr, "musicgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
