/*
 * Tests the music:: functions on top of the player, with the fake library that FakeLibraryTest
 * loads and resets for each test. Each test sets fields of the fake's state, calls one function,
 * and checks what the fake recorded or what came back. Device names and counts are read after
 * checkAudioLibrary, and times are derived from the fake's byte position.
 */
#include <cmath>
#include <limits>
#include <string>

#include "PlayerFixture.hpp"
#include "music/Music.hpp"

namespace {

using BindingsTest = FakeLibraryTest;

TEST_F(BindingsTest, DeviceListRunsFromOneToTheCount) {
    EXPECT_TRUE(music::checkAudioLibrary());
    EXPECT_TRUE(music::getAudioDevices().empty());
    fake->descriptions[1] = "a";
    fake->descriptions[2] = "b";
    fake->descriptions[3] = "c";
    EXPECT_TRUE(music::checkAudioLibrary());
    EXPECT_EQ(music::getAudioDeviceCount(), 3);
    EXPECT_EQ(music::getAudioDevices(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(music::getAudioDeviceName(2), "b");
    EXPECT_EQ(music::getAudioDeviceName(4), "");
    // A version whose high word is not 0203 makes the check fail.
    fake->version = 0x02040000u;
    EXPECT_FALSE(music::checkAudioLibrary());
}

TEST_F(BindingsTest, TruthValuesAreAnyNonZeroResult) {
    // Any non-zero init result counts as success, not only 1.
    fake->initResult = 7;
    EXPECT_TRUE(music::initAudioDevice(1));
    fake->initResult = 0;
    EXPECT_FALSE(music::initAudioDevice(1));
    // A zero stream handle makes each load fail, and loadMusicPath reports the same outcome as 0
    // or 1.
    fake->streamHandle = 0;
    EXPECT_FALSE(music::loadMusic("x.ogg"));
    EXPECT_EQ(music::loadMusicPath("x.ogg"), 0);
    int data = 0;
    EXPECT_FALSE(music::loadMusicFromMemory(&data));
    fake->streamHandle = 3;
    EXPECT_TRUE(music::loadMusicFromMemory(&data));
    EXPECT_EQ(music::loadMusicPath("x.ogg"), 1);
}

TEST_F(BindingsTest, LoadMusicPassesThePathBytes) {
    const std::string path = "/tmp/m\xc3\xbcsik/zene.ogg";
    EXPECT_TRUE(music::loadMusic(path));
    // The source the fake recorded must match the path's bytes, the non-ASCII ones included.
    EXPECT_STREQ(static_cast<const char*>(fake->createSource), path.c_str());
}

TEST_F(BindingsTest, DemoTimeIsThePositionLessTwoSeconds) {
    initWithPeriod(0);
    openStream();
    // 132300 frames are 3000 ms, and less 2000 that gives 1000; 44100 frames give 1000 − 2000 =
    // −1000.
    const std::pair<std::uint64_t, float> cases[] = {
        {88200 * 4, 0.0f}, {0, -2000.0f}, {44100 * 4, -1000.0f}, {132300 * 4, 1000.0f}};
    for (auto [bytes, ms] : cases) {
        fake->position = bytes;
        EXPECT_EQ(music::getDemoTimeMs(), ms);
    }
    fake->position = 88199 * 4;  // 1999.977 ms truncates to 1999 first
    // So the result is 1999 − 2000 = −1, not the 0 that truncating −0.023 would give.
    EXPECT_EQ(music::getDemoTimeMsInt(), -1);
    fake->position = 88200 * 4;
    EXPECT_EQ(music::getDemoTimeMsInt(), 0);
}

TEST_F(BindingsTest, PlayPauseSeekVolumeLengthReachThePlayer) {
    openStream(2.5f);
    EXPECT_EQ(music::getMusicLengthMs(), 2500);
    clearLog();
    music::playMusic();
    music::pauseMusic();
    music::seekMusicMs(1000);
    music::setMusicVolume(40);
    // P is play and Z is pause, s is the seek, and the volume reads the attributes (a) before
    // setting them (A); 1000 ms seeks to 176400 bytes.
    EXPECT_STREQ(fake->log, "PZsaA");
    EXPECT_EQ(fake->seekBytes, 176400u);
    EXPECT_EQ(fake->setAttrs[1], 40);
    music::shutdownMusic();
    // After shutdown the player's position reads zero, so demo time is −2000.
    EXPECT_EQ(music::getDemoTimeMs(), -2000.0f);
}

TEST(MusicFloatCellTest, ReadersSeeZero) {
    EXPECT_EQ(music::readMusicFloat(), 0.0f);
    EXPECT_EQ(music::readMusicFloatScaled(), 0.0f);
    EXPECT_EQ(music::readMusicFloatRounded(), 0);
}

TEST(MusicFloatCellTest, RoundingTakesHalvesToEven) {
    // NaN gives 0, and values beyond the int64 range saturate to its limits.
    const std::pair<float, std::int64_t> cases[] = {
        {2.5f, 2}, {3.5f, 4}, {-2.5f, -2}, {-3.5f, -4}, {2.4999f, 2}, {0.5f, 0}, {-0.5f, 0},
        {2.5001f, 3}, {-2.7f, -3}, {16777216.0f, 16777216},
        {std::numeric_limits<float>::quiet_NaN(), 0}, {1e30f, INT64_MAX}, {-1e30f, INT64_MIN},
    };
    for (auto [x, n] : cases) {
        SCOPED_TRACE(x);
        EXPECT_EQ(music::roundHalfEven(x), n);
    }
}

}  // namespace
