/*
 * Turns the global parameter table into float vectors, evaluates four periodic wave shapes, and
 * runs named oscillators anchored in a map cell. Parameter reads go through getParamValues, are
 * padded by padValues, and the single value from paramValue sets oscillator rates in paramWave and
 * paramPhase. Each oscillatorPhase call reads the name's anchor, computes the phase at the current
 * music time and stores that as the new anchor, so every call advances the oscillator. Text forms
 * delegate to textform.
 */
#include "state/Recording.hpp"

#include <algorithm>
#include <cmath>

#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"
#include "util/TextForm.hpp"

namespace recording {

namespace {
constexpr double pi = 3.141592653589793;

// Merges several lambdas into one visitor, so std::visit picks the lambda whose parameter matches
// the held alternative.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;
}  // namespace

float waveValue(const Wave& wave, double t) {
    double v = std::visit(
        Overloaded{
            [&](Sin) { return std::sin(t * 2.0 * pi) * 0.5 + 0.5; },
            [&](Saw) { return 1.0 - (t - std::floor(t)); },
            [&](SawUp) { return t - std::floor(t); },
            [&](DistSin d) {
                // The gain scales the amplitude before clamping: gain 4 at t = 0.25 gives 2.5,
                // clamped to 1; gain 0 gives a constant 0.5.
                double s = std::sin(t * 2.0 * pi) * (static_cast<double>(d.gain) * 0.5) + 0.5;
                // A NaN gain or phase yields 0 rather than NaN.
                if (s < 0.0 || std::isnan(s)) return 0.0;
                if (s >= 1.0) return 1.0;
                return s;
            },
        },
        wave);
    return static_cast<float>(v);
}

// Looks the name up in the current table; a missing name is none, and n <= 0 gives an empty list
// because the loop never runs.
std::optional<std::vector<float>> getParamValues(const std::string& name, std::int32_t n) {
    const globalstate::ParamValues& values = globalstate::readParamValues();
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    std::vector<float> out;
    const globalstate::ParamBlock& block = found->second;
    for (std::int32_t i = 0; i < n; ++i) {
        // Each index is checked against the block's count before its slot is read.
        globalstate::checkArrayIndex(i, block.count);
        out.push_back(block.values->read(i));
    }
    return out;
}

std::vector<float> paramValuesOrEmpty(const std::string& name) {
    // A missing parameter becomes an empty list here, so callers cannot tell it from no values.
    return getParamValues(name, globalstate::paramChannelCount).value_or(std::vector<float>{});
}

std::vector<float> padValues(const std::vector<float>& values, std::int32_t n) {
    // n <= 1 still gives one value, which lets paramValue call front() safely on an empty input.
    std::size_t count = n <= 1 ? 1 : static_cast<std::size_t>(n);
    // Copies at most count values: values {0.3, 0.7} with n = 4 become {0.3, 0.7, 0, 0}, and with
    // n = 1 become {0.3}.
    std::vector<float> out(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(std::min(count, values.size())));
    out.resize(count, 0.0f);
    return out;
}

std::vector<float> paramValuesPadded(const std::string& name, std::int32_t k) {
    // Unlike padValues, k <= 0 gives an empty list here.
    if (k <= 0) return {};
    return padValues(paramValuesOrEmpty(name), k);
}

float paramValue(const std::string& name) { return padValues(paramValuesOrEmpty(name), 1).front(); }

globalstate::ValueCell<std::map<std::string, WaveStart>>& waveStartCell() {
    // Allocated and never deleted, so the map outlives static destruction; it starts empty.
    static auto* cell = new globalstate::ValueCell<std::map<std::string, WaveStart>>({});
    return *cell;
}

double oscillatorPhase(const std::string& name, float rate) {
    const auto& starts = waveStartCell().read();
    float t = globalstate::musicLink().positionMs() - 2000.0f;
    WaveStart anchor;
    if (auto found = starts.find(name); found != starts.end()) anchor = found->second;
    // The rate acts only over the time since the last call, so changing the rate changes the slope
    // without a jump in phase. With t0 = 1000, phase0 = 0.5, rate 2 and t = 1500, the phase is 0.5
    // + 0.002 * (-500) = -0.5.
    double phase = anchor.phase0 + (static_cast<double>(rate) * 0.001) *
                                       (static_cast<double>(anchor.t0) - static_cast<double>(t));
    // Re-anchors the oscillator at (t, phase); starts is not used after this, because the map it
    // refers to is replaced.
    waveStartCell().update([&](const auto& old) {
        auto next = old;
        next[name] = WaveStart{t, phase};
        return next;
    });
    return phase;
}

float oscillatorPhaseFloat(const std::string& name, float rate) {
    return static_cast<float>(oscillatorPhase(name, rate));
}

float paramWave(const Wave& wave, const std::string& name) {
    // A value of 0.5 gives rate 1, 1.0 gives about 12.2, and 0 or a missing parameter gives about
    // 0.082.
    float rate = std::exp((paramValue(name) - 0.5f) * 5.0f);
    return waveValue(wave, oscillatorPhase(name, rate));
}

float paramPhase(const std::string& paramName, const std::string& oscName) {
    // A value below 0.5 gives a negative rate and runs the phase the other way; exactly 0.5 holds
    // it still.
    return static_cast<float>(oscillatorPhase(oscName, paramValue(paramName) - 0.5f));
}

std::string showWave(const Wave& wave, int precedence) { return textform::shown(wave, precedence); }

std::string showWaveList(const std::vector<Wave>& waves) { return textform::shown(waves); }

std::optional<textform::Parsed<Wave>> readWave(std::string_view text, int precedence) {
    return textform::readPrefix<Wave>(text, 0, precedence);
}

std::optional<textform::Parsed<std::vector<Wave>>> readWaveList(std::string_view text) {
    return textform::readPrefix<std::vector<Wave>>(text);
}

}  // namespace recording
