// A clock of the tests' own in place of the music player, and a fixture that
// empties the parameter cells before each test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "state/Clock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"

namespace statetest {

inline float positionMs = 0.0f;
inline std::vector<std::string> musicCalls;

inline globalstate::MusicLink testLink() {
    return {[] { return positionMs; }, [] { musicCalls.push_back("pause"); },
            [] { musicCalls.push_back("play"); },
            [](std::int32_t ms) { musicCalls.push_back("seek " + std::to_string(ms)); }};
}

class StateTest : public testing::Test {
protected:
    void SetUp() override {
        positionMs = 0.0f;
        musicCalls.clear();
        globalstate::setMusicLink(testLink());
        globalstate::paramSetCell().replace({});
        globalstate::pendingEventsCell().replace({});
        globalstate::paramValuesCell().replace({});
        globalstate::playRangeCell().replace({0.0f, 382.5f});
        globalstate::musicPauseFlagCell().replace(true);
    }

    // The parameter set as the pending events after a rewind to `from`.
    static void arm(const globalstate::ParamSet& events, float from = -1000.0f) {
        globalstate::paramSetCell().replace(events);
        globalstate::setPlayRange(from, 1000.0f);
    }

    static std::vector<float> slots(const std::string& name) {
        std::vector<float> out;
        const auto& values = globalstate::readParamValues();
        auto found = values.find(name);
        if (found == values.end()) return out;
        for (int i = 0; i < 8; ++i) out.push_back(found->second.values->read(i));
        return out;
    }

    static std::vector<float> pendingBeats() {
        std::vector<float> out;
        for (const auto& e : globalstate::pendingEvents()) out.push_back(e.beat);
        return out;
    }
};

// Runs the checks in a fresh copy of the test process, where every cell still
// holds its default.
inline void inFreshProcess(void (*checks)()) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            checks();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace statetest
