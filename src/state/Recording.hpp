// Recorded parameter values as numbers for drawing code: the values of a
// parameter name, padded or trimmed; four periodic wave shapes; and named
// oscillators whose phase follows the music clock at a rate that may change
// from call to call without a jump in phase.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "state/Cells.hpp"
#include "util/TextForm.hpp"

namespace recording {

struct Sin {};
struct Saw {};
struct SawUp {};
struct DistSin {
    float gain = 0.0f;
};
using Wave = std::variant<Sin, Saw, SawUp, DistSin>;

// The wave's value at a phase (one cycle per unit of phase), in [0, 1]:
// computed in double precision, rounded to single precision.
float waveValue(const Wave& wave, double phase);

// The first n slot values of the parameter name, read now; none when the
// parameter has no values, an empty list for n <= 0, and the error report
// "Error in array index" for n > 8.
std::optional<std::vector<float>> getParamValues(const std::string& name, std::int32_t n);
std::vector<float> paramValuesOrEmpty(const std::string& name);

// The first n values, continued with 0.0; never empty (n <= 1 gives one).
std::vector<float> padValues(const std::vector<float>& values, std::int32_t n);
std::vector<float> paramValuesPadded(const std::string& name, std::int32_t k);

// Slot 0 of the parameter, or 0.0 when it has no values.
float paramValue(const std::string& name);

// An oscillator's anchor: the demo time of its last evaluation (ms) and the
// phase computed then.
struct WaveStart {
    float t0 = 0.0f;
    double phase0 = 0.0;
};
globalstate::ValueCell<std::map<std::string, WaveStart>>& waveStartCell();

// Advances the named oscillator to the current demo time (music position -
// 2000 ms) at the rate and re-anchors it there: phase = phase0 + (rate *
// 0.001) * (t0 - t). For a positive rate the phase falls by rate per second.
// A name's first call starts from (0 ms, phase 0).
double oscillatorPhase(const std::string& name, float rate);
float oscillatorPhaseFloat(const std::string& name, float rate);

// The wave at the oscillator of the parameter's own name, whose rate is
// exp((paramValue(name) - 0.5) * 5) (0.5 gives rate 1).
float paramWave(const Wave& wave, const std::string& name);

// The phase of the oscillator oscName at rate paramValue(paramName) - 0.5.
float paramPhase(const std::string& paramName, const std::string& oscName);

// The printed form of a wave: "Sin", "Saw", "SawUp", "DistSin 2.0". The gain
// is an argument, so a negative one is parenthesised ("DistSin (-0.5)"), and
// at precedence 11 or above a DistSin is itself parenthesised.
std::string showWave(const Wave& wave, int precedence = 0);
// "[" + the waves at precedence 0, separated by "," + "]".
std::string showWaveList(const std::vector<Wave>& waves);

// Reads those forms in any number of extra parentheses: a DistSin with any
// number as its gain, unparenthesised only at precedence 10 or below. The
// wave and the offset just after it, or none.
std::optional<textform::Parsed<Wave>> readWave(std::string_view text, int precedence = 0);
std::optional<textform::Parsed<std::vector<Wave>>> readWaveList(std::string_view text);

}  // namespace recording

template <>
struct textform::Form<recording::Wave> {
    static void show(std::string& out, const recording::Wave& wave, int prec) {
        if (const auto* d = std::get_if<recording::DistSin>(&wave))
            showApplication(out, prec, "DistSin", d->gain);
        else
            out.append(std::holds_alternative<recording::Sin>(wave) ? "Sin"
                       : std::holds_alternative<recording::Saw>(wave) ? "Saw"
                                                                       : "SawUp");
    }
    static bool read(Reader& in, int prec, recording::Wave& wave) {
        return parens(in, prec, [&](int p) {
            if (in.identifier("Sin")) {
                wave = recording::Sin{};
            } else if (in.identifier("Saw")) {
                wave = recording::Saw{};
            } else if (in.identifier("SawUp")) {
                wave = recording::SawUp{};
            } else {
                recording::DistSin d;
                if (!readApplication(in, p, "DistSin", d.gain)) return false;
                wave = d;
            }
            return true;
        });
    }
};
