// The authoring loop against the real music player, our audio library and
// SDL's dummy output, which plays in real time.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PlayerTone.hpp"
#include "demo/Authoring.hpp"
#include "music/MusicPlayer.hpp"
#include "state/Clock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"

namespace {

namespace gs = globalstate;
using namespace std::chrono_literals;

// The library's output block: 2048 frames at 44100 Hz, the smallest power of
// two that covers its default period of 46 ms.
constexpr float outputPeriodMs = 2048.0f * 1000.0f / 44100.0f;

// The player's own controls, with what the clock showed around each call.
struct Seen {
    float atPause = 0.0f;
    float seekFrom = 0.0f, seekFromLater = 0.0f;
    std::int32_t seekTo = 0;
    std::vector<std::string> order;
};
Seen seen;

gs::MusicLink watchedPlayer() {
    return {&musicplayer::musicPositionMs,
            [] {
                musicplayer::musicPause();
                seen.atPause = musicplayer::musicPositionMs();
                seen.order.push_back("pause");
            },
            [] {
                seen.order.push_back("play");
                musicplayer::musicPlay();
            },
            [](std::int32_t ms) {
                // The clock stands still while the range is reset.
                seen.seekFrom = musicplayer::musicPositionMs();
                std::this_thread::sleep_for(60ms);
                seen.seekFromLater = musicplayer::musicPositionMs();
                seen.seekTo = ms;
                seen.order.push_back("seek");
                musicplayer::musicSeekMs(ms);
            }};
}

TEST(AuthoringPlayer, LoopWrapsAtTheRangesEndAndResumesAtItsStart) {
    ASSERT_NO_FATAL_FAILURE(testsupport::openPlayerWithTone("authoring_tone.ogg"));
    gs::setMusicLink(watchedPlayer());

    // Beats 1 to 3: 2434.78 ms to 3304.35 ms into the music.
    const float startMs = 2000.0f + gs::beatsToMs(1.0f);
    const float endMs = 2000.0f + gs::beatsToMs(3.0f);
    gs::paramSetCell().replace({{1.0f, false, "start", 0, 1.0f}, {2.0f, false, "middle", 0, 1.0f}});
    gs::setPlayRange(1.0f, 3.0f);
    musicplayer::musicSeekMs(3000);
    musicplayer::musicPlay();

    // The authoring step as a frame would run it, until the loop has wrapped.
    const auto limit = std::chrono::steady_clock::now() + 5s;
    float lastBefore = 0.0f;
    while (seen.order.empty() && std::chrono::steady_clock::now() < limit) {
        lastBefore = musicplayer::musicPositionMs();
        demo::authoring::loopPlayRange();
        gs::updateClock();
        std::this_thread::sleep_for(2ms);
    }
    const float resumed = musicplayer::musicPositionMs();
    ASSERT_EQ(seen.order, (std::vector<std::string>{"pause", "seek", "play"}));

    // Wrapped at the end of the range, not before and not much after (the
    // step runs every 2 ms).
    EXPECT_GE(seen.atPause, endMs);
    EXPECT_LT(seen.atPause, endMs + outputPeriodMs);
    EXPECT_LT(lastBefore, endMs + outputPeriodMs);
    // Paused while the range was reset and the seek made.
    EXPECT_EQ(seen.seekFrom, seen.seekFromLater);
    EXPECT_GE(seen.seekFrom, seen.atPause);
    // Resumed at the range's start, as the beat clock counts it.
    EXPECT_EQ(seen.seekTo, 2435);
    EXPECT_GE(resumed, startMs - 1.0f);
    EXPECT_LT(resumed, startMs + outputPeriodMs);
    EXPECT_NEAR(gs::beatAtPositionMs(resumed), 1.0f, outputPeriodMs / gs::beatsToMs(1.0f));
    // The range's events were re-armed: the one at its start applied at once,
    // the next one pending.
    EXPECT_EQ(gs::readParamValues().count("start"), 1u);
    EXPECT_EQ(gs::readParamValues().count("middle"), 0u);

    // And it plays on from there.
    std::this_thread::sleep_for(300ms);
    const float later = musicplayer::musicPositionMs();
    EXPECT_GT(later, resumed + 300.0f - outputPeriodMs);
    EXPECT_LT(later, resumed + 1000.0f);
}

}  // namespace
