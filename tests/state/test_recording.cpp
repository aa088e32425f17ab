/*
 * Tests the recording module in three parts. Pure functions come first: waveValue shapes a phase
 * into 0 to 1, and padValues fits a list to a length. State-dependent readers follow, with slots
 * filled by arming playback, time set through statetest::positionMs and oscillator anchors kept
 * per name in waveStartCell. Last is the text form of waves: showWave and showWaveList print with
 * precedence-driven parentheses, and readWave and readWaveList must accept that text and more. The
 * fixture empties the anchor cell so each oscillator name starts from a fresh anchor.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "Caught.hpp"
#include "StateFixture.hpp"
#include "state/Recording.hpp"
#include "util/Failure.hpp"

namespace {

using namespace recording;
using globalstate::ParamEvent;
using statetest::positionMs;
using statetest::StateTest;

TEST(WaveValue, ShapesAtChosenPhases) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Wave wave;
        double phase;
        float value;
    };
    // SawUp is the fractional part (-0.25 gives 0.75, 3.125 gives 0.125) and Saw falls the other
    // way. Sin is sin(2 pi phase) * 0.5 + 0.5. DistSin with gain 0 is a constant 0.5, a negative
    // gain inverts it, and a NaN phase gives 0.
    Case cases[] = {
        {Saw{}, 2.0, 1.0f},          {SawUp{}, 2.0, 0.0f},         {SawUp{}, -0.25, 0.75f},
        {Saw{}, -0.25, 0.25f},       {SawUp{}, 3.125, 0.125f},     {Sin{}, 0.25, 1.0f},
        {Sin{}, 0.75, 0.0f},         {Sin{}, -0.75, 1.0f},         {DistSin{4.0f}, 0.25, 1.0f},
        {DistSin{4.0f}, 0.75, 0.0f}, {DistSin{0.0f}, 0.3, 0.5f},   {DistSin{0.0f}, -7.9, 0.5f},
        {DistSin{1.0f}, 0.25, 1.0f}, {DistSin{-1.0f}, 0.25, 0.0f}, {DistSin{1.5f}, 1.0 / 12.0, 0.875f},
        {DistSin{1.0f}, nan, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.wave.index() << " phase " << c.phase);
        EXPECT_FLOAT_EQ(waveValue(c.wave, c.phase), c.value);
    }
    // Rounded once from double precision: sin(0.1 * 2 * pi) * 0.5 + 0.5.
    EXPECT_EQ(waveValue(Sin{}, 0.1), static_cast<float>(std::sin(0.1 * 2.0 * 3.141592653589793) * 0.5 + 0.5));
}

TEST(PadValues, TrimsPadsAndNeverReturnsEmpty) {
    struct Case {
        std::vector<float> list;
        std::int32_t n;
        std::vector<float> result;
    };
    // Longer lists are cut and shorter ones padded with zeros. For n <= 0 the result keeps one
    // element, the first value or 0, so it is never empty.
    Case cases[] = {
        {{}, 0, {0.0f}},           {{}, -3, {0.0f}},
        {{1.0f}, 3, {1.0f, 0.0f, 0.0f}},
        {{1.0f, 2.0f}, 3, {1.0f, 2.0f, 0.0f}},
        {{1.0f, 2.0f, 3.0f}, 2, {1.0f, 2.0f}},
        {{4.0f, 5.0f}, 1, {4.0f}}, {{4.0f, 5.0f}, 0, {4.0f}},
    };
    for (const Case& c : cases) EXPECT_EQ(padValues(c.list, c.n), c.result) << c.n;
}

class RecordingTest : public StateTest {
protected:
    void SetUp() override {
        StateTest::SetUp();
        waveStartCell().replace({});
    }
    // Puts the values into the parameter's slots through playback.
    static void setParam(const std::string& name, std::vector<float> values) {
        globalstate::ParamSet events;
        for (std::size_t i = 0; i < values.size(); ++i)
            events.push_back(ParamEvent{0.0f, false, name, static_cast<std::int32_t>(i), values[i]});
        arm(events, 0.0f);
    }
};

TEST_F(RecordingTest, GetParamValuesReadsSlotsOrFails) {
    setParam("p", {1.0f, 2.0f, 3.0f});
    // Names are case-sensitive, and a name never set gives nullopt rather than zeros.
    EXPECT_EQ(getParamValues("missing", 3), std::nullopt);
    EXPECT_EQ(getParamValues("P", 3), std::nullopt);
    EXPECT_EQ(getParamValues("p", 0), std::vector<float>{});
    EXPECT_EQ(getParamValues("p", -1), std::vector<float>{});
    EXPECT_EQ(getParamValues("p", 2), (std::vector<float>{1.0f, 2.0f}));
    // Up to 8 values are read, unset slots reading 0. Slot 9 does not exist and reports an index
    // error.
    EXPECT_EQ(getParamValues("p", 8), (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(testsupport::messageOf<failure::ErrorReport>([] { getParamValues("p", 9); }), "Error in array index");
    EXPECT_EQ(paramValuesOrEmpty("missing"), std::vector<float>{});
    // Padding goes past the eight slots with zeros, and a missing name gives all zeros.
    EXPECT_EQ(paramValuesPadded("p", 10), (std::vector<float>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(paramValuesPadded("p", 0), std::vector<float>{});
    EXPECT_EQ(paramValuesPadded("missing", 2), (std::vector<float>{0, 0}));
    EXPECT_EQ(paramValue("p"), 1.0f);
    EXPECT_EQ(paramValue("missing"), 0.0f);
}

TEST_F(RecordingTest, OscillatorAccumulatesPhaseAcrossRateChanges) {
    positionMs = 3000.0f;
    // The numbers fit elapsed ms = positionMs - 2000, and phase = phase0 - rate * 0.001 * (ms -
    // t0). From (0, 0) at 1000 ms with rate 1 the phase is -1.
    EXPECT_EQ(oscillatorPhase("osc", 1.0f), -1.0);
    positionMs = 3500.0f;
    // The new rate 2 applies only since the last call: -1 - 2 * 0.001 * 500 = -2. The anchor then
    // moves to (1500, -2).
    EXPECT_EQ(oscillatorPhase("osc", 2.0f), -2.0);
    const WaveStart& anchor = waveStartCell().read().at("osc");
    EXPECT_EQ(anchor.t0, 1500.0f);
    EXPECT_EQ(anchor.phase0, -2.0);
    EXPECT_EQ(oscillatorPhase("osc", 7.0f), -2.0);  // same time, same phase
    positionMs = 1500.0f;                          // before beat 0: the phase runs back up
    // At -500 ms: -2 - 0.5 * 0.001 * (-500 - 1500) = -1, rounded once to float.
    EXPECT_EQ(oscillatorPhaseFloat("osc", 0.5f), static_cast<float>(-2.0 + 0.0005 * 2000.0));
    positionMs = 2250.0f;
    EXPECT_EQ(oscillatorPhase("other", 1.0f), -0.25);  // a new name starts at (0 ms, 0)
}

TEST_F(RecordingTest, ParameterDrivenRatesAndPhases) {
    setParam("speed", {0.5f});  // rate exp(0) = 1
    positionMs = 2250.0f;
    // Rate exp((0.5 - 0.5) * 5) = 1. At 250 ms the phase is -0.25, whose SawUp value is 0.75.
    EXPECT_EQ(paramWave(SawUp{}, "speed"), 0.75f);  // phase -0.25

    setParam("fast", {0.7f});  // rate exp(1) in single precision
    positionMs = 2100.0f;
    // The rate is formed in float and widened, as exp((0.7 - 0.5) * 5), so the expected value
    // rounds the same way.
    double rate = static_cast<double>(std::exp(static_cast<float>((0.7f - 0.5f) * 5.0f)));
    double phase = (rate * 0.001) * -100.0;
    EXPECT_EQ(paramWave(SawUp{}, "fast"), static_cast<float>(phase - std::floor(phase)));

    setParam("still", {0.5f});
    positionMs = 3000.0f;
    // These numbers fit a rate of value - 0.5 on the oscillator named by the second argument. At
    // 0.5 the rate is 0, and anchor "drift" is left at (1000 ms, 0).
    EXPECT_EQ(paramPhase("still", "drift"), 0.0f);  // rate 0 stops the phase
    setParam("back", {0.25f});
    positionMs = 4000.0f;
    // Sharing anchor "drift": 0 - (0.25 - 0.5) * 0.001 * (2000 - 1000) = 0.25.
    EXPECT_EQ(paramPhase("back", "drift"), 0.25f);  // negative rate: the phase rises
    // A missing parameter reads 0, giving rate -0.5. From a fresh anchor at 2000 ms the phase is
    // -(-0.5) * 0.001 * 2000 = 1.
    EXPECT_EQ(paramPhase("missing", "drift2"), static_cast<float>(-0.5 * 0.001 * -2000.0));
}

}  // namespace

namespace {

TEST(WaveText, PrintedForms) {
    using recording::DistSin;
    constexpr float inf = std::numeric_limits<float>::infinity();
    struct Case {
        recording::Wave wave;
        int precedence;
        const char* text;
    };
    // DistSin is parenthesised only at precedence 11, not 10. A negative gain, including -0.0, NaN
    // aside, is always parenthesised. Small magnitudes print in exponent form such as 9.0e-2.
    Case cases[] = {
        {recording::Sin{}, 0, "Sin"},          {recording::Saw{}, 11, "Saw"},
        {recording::SawUp{}, 0, "SawUp"},      {DistSin{2.0f}, 0, "DistSin 2.0"},
        {DistSin{-0.5f}, 0, "DistSin (-0.5)"}, {DistSin{2.0f}, 10, "DistSin 2.0"},
        {DistSin{2.0f}, 11, "(DistSin 2.0)"},  {DistSin{-0.0f}, 11, "(DistSin (-0.0))"},
        {DistSin{0.09f}, 0, "DistSin 9.0e-2"}, {DistSin{-inf}, 0, "DistSin (-Infinity)"},
        {DistSin{std::numeric_limits<float>::quiet_NaN()}, 0, "DistSin NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(recording::showWave(c.wave, c.precedence), c.text);
    EXPECT_EQ(recording::showWaveList({}), "[]");
    EXPECT_EQ(recording::showWaveList({recording::Saw{}, DistSin{-1.5f}, DistSin{4.0f}}),
              "[Saw,DistSin (-1.5),DistSin 4.0]");
}

// The wave's text, "DistSin g" with the gain's bits, or "none".
std::string readBack(std::string_view text, int precedence = 0) {
    // "partial" means the reading stopped before the end of the text, so trailing input can be
    // told apart from a failed reading.
    auto got = recording::readWave(text, precedence);
    if (!got) return "none";
    if (got->end != text.size()) return "partial";
    return std::visit(
        [](const auto& w) -> std::string {
            using W = std::decay_t<decltype(w)>;
            if constexpr (std::is_same_v<W, recording::DistSin>)
                return std::isnan(w.gain) ? "DistSin NaN" : "DistSin " + std::to_string(std::bit_cast<std::uint32_t>(w.gain));
            else if constexpr (std::is_same_v<W, recording::Sin>)
                return "Sin";
            else if constexpr (std::is_same_v<W, recording::Saw>)
                return "Saw";
            else
                return "SawUp";
        },
        got->value);
}

// Same form readBack gives for a DistSin, for writing the expected gains.
std::string gainBits(float g) { return "DistSin " + std::to_string(std::bit_cast<std::uint32_t>(g)); }

TEST(WaveText, Readings) {
    struct Case {
        const char* text;
        int precedence;
        std::string wave;
    } cases[] = {
        {"Sin", 0, "Sin"},
        {" ( Saw )", 0, "Saw"},
        {"SawUp", 11, "SawUp"},
        {"((SawUp))", 0, "SawUp"},
        {"DistSin 2.0", 0, gainBits(2.0f)},
        {"DistSin 2.0", 10, gainBits(2.0f)},
        {"DistSin (-0.5)", 0, gainBits(-0.5f)},
        {"DistSin -0.5", 0, gainBits(-0.5f)},
        {"DistSin\n((0x2))", 0, gainBits(2.0f)},
        {"(DistSin 2)", 11, gainBits(2.0f)},
        {"DistSin (-0.0)", 0, gainBits(-0.0f)},
        {"DistSin NaN", 0, "DistSin NaN"},
        {"DistSin (-Infinity)", 0, gainBits(-std::numeric_limits<float>::infinity())},
        {"DistSin 2.0", 11, "none"},
        {"sin", 0, "none"},
        {"DistSin", 0, "none"},
        {"DistSin x", 0, "none"},
        {"DistSin True", 0, "none"},
        {"Sin 2.0", 0, "partial"},
        {"(DistSin) 2.0", 0, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(readBack(c.text, c.precedence), c.wave) << c.text << " at " << c.precedence;
}

TEST(WaveText, PrintedListsReadBack) {
    using recording::DistSin;
    const std::vector<recording::Wave> waves = {recording::Saw{}, DistSin{-1.5f}, DistSin{4.0f}, recording::Sin{},
                                                recording::SawUp{}, DistSin{1.0f / 3.0f}};
    const std::string text = recording::showWaveList(waves);
    auto back = recording::readWaveList(text);
    ASSERT_TRUE(back);
    // Print, read and print again must give identical text, including 1/3, whose float needs every
    // printed digit.
    EXPECT_EQ(recording::showWaveList(back->value), text);
    EXPECT_TRUE(recording::readWaveList(" [ ] "));
    // Spaces inside the brackets are allowed, but a trailing comma and a missing comma fail.
    EXPECT_FALSE(recording::readWaveList("[Saw,]"));
    EXPECT_FALSE(recording::readWaveList("[Saw DistSin 1]"));
}

}  // namespace
