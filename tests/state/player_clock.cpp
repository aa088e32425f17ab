// The beat clock, the music pause and the seek through the real music player,
// our audio library and SDL's dummy output, which plays in real time.
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "PlayerTone.hpp"
#include "music/MusicPlayer.hpp"
#include "state/Clock.hpp"
#include "state/GlobalState.hpp"
#include "state/MusicLink.hpp"

namespace {

using namespace globalstate;
using namespace std::chrono_literals;

class PlayerClock : public testing::Test {
protected:
    static void SetUpTestSuite() { testsupport::openPlayerWithTone("state_clock_tone.ogg"); }

    // Polls the clock as the renderer does, until the predicate holds.
    template <class P>
    static bool clockUntil(P done, std::chrono::milliseconds limit) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            updateClock();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    static bool fired(const std::string& name) { return readParamValues().count(name) == 1; }
};

TEST_F(PlayerClock, DefaultLinkIsThePlayer) {
    EXPECT_EQ(musicLink().positionMs, &musicplayer::musicPositionMs);
    EXPECT_EQ(musicLink().pause, &musicplayer::musicPause);
    EXPECT_EQ(musicLink().play, &musicplayer::musicPlay);
}

TEST_F(PlayerClock, EventsFireAsTheMusicPlaysPausesAndSeeks) {
    // Beat -4.37 lies 100 ms into the music, beat -2.3 at 1000 ms.
    paramSetCell().replace({ParamEvent{-4.37f, false, "early", 0, 1.0f},
                            ParamEvent{-2.3f, false, "late", 0, 2.0f}});
    setPlayRange(-10.0f, 400.0f);
    musicplayer::musicPlay();

    ASSERT_TRUE(clockUntil([] { return fired("early"); }, 3000ms));
    EXPECT_FALSE(fired("late"));
    EXPECT_LT(musicplayer::musicPositionMs(), 1000.0f);

    // While paused the clock stands still; it runs again afterwards.
    float before = 0.0f, after = 0.0f;
    withMusicPaused([&] {
        before = musicplayer::musicPositionMs();
        std::this_thread::sleep_for(400ms);
        after = musicplayer::musicPositionMs();
    });
    EXPECT_EQ(before, after);
    std::this_thread::sleep_for(300ms);
    EXPECT_GT(musicplayer::musicPositionMs(), after);

    // A seek to beat 0 puts the clock at 2000 ms and the late event is due.
    seekToBeat(0.0f);
    float at = musicplayer::musicPositionMs();
    EXPECT_GE(at, 2000.0f);
    EXPECT_LT(at, 3000.0f);
    updateClock();
    EXPECT_TRUE(fired("late"));
    EXPECT_EQ(readParamValues().at("late").values->read(0), 2.0f);
    EXPECT_TRUE(pendingEvents().empty());
}

}  // namespace
