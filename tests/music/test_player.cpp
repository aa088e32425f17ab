/*
 * Tests the music player against the fake library that FakeLibraryTest loads and resets. Each test
 * scripts the fake's results, version, device descriptions and byte position, then checks the
 * arguments the player passed, the fake's one-letter call log and the numbers the player derives.
 * Latency is half the library's reported period, in frames at 44100 Hz, and is added to every
 * position reading. A reading turns the byte position into frames (the low 32 bits of bytes / 4)
 * and adds the latency with 32-bit wrap-around. It then converts the result to milliseconds,
 * seconds and beats at 170 per minute. After shutdown, and with a partial or missing library,
 * calls are expected to do nothing and read zero.
 */
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PlayerFixture.hpp"

using namespace musicplayer;

namespace {

using PlayerTest = FakeLibraryTest;

// A period the library reports, in ms, and the latency in frames it should give.
struct LatencyCase {
    std::uint32_t period;
    int frames;
};

TEST_F(PlayerTest, InitOpensDevice44100AndTakesHalfThePeriodAsLatency) {
    // Half of period × 44.1 frames, truncated: 100 gives 2205, 5 gives 110.25 → 110, and 1 gives
    // 22.05 → 22.
    const LatencyCase cases[] = {
        {100, 2205}, {5, 110}, {1, 22}, {0, 0},
        // (2^32 - 1) x 22.05 frames does not fit: saturated.
        {0xFFFFFFFFu, INT32_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.period);
        fake->position = 0;
        initWithPeriod(c.period);
        EXPECT_EQ(fake->initArgs[0], 1);
        EXPECT_EQ(fake->initArgs[1], 44100);
        EXPECT_EQ(fake->initArgs[2], 0);
        EXPECT_EQ(fake->initWindow, nullptr);
        EXPECT_EQ(fake->initDriver, nullptr);
        // The period is read from configuration option 1.
        EXPECT_EQ(fake->configOption, 1u);
        EXPECT_EQ(musicPositionFrames(), c.frames);
    }
}

// One byte position and period, with every reading expected from them.
struct PositionCase {
    std::uint32_t period;  // 100 ms -> 2205 frames of latency
    std::uint64_t bytes;
    int frames;
    float ms;
    int msInt;
    float seconds;
    float beats170;
};

// Expected values computed independently (python: double products rounded
// to single precision with struct.pack('f')).
TEST_F(PlayerTest, PositionReadingsFollowTheFixedArithmetic) {
    // For example, 45 frames are 45000 / 44100 = 1.02 ms, so msInt is 1, while 44 frames give
    // 0.998 ms and 0; 1000 ms is 1000 × 170 / 60000 = 2.833 beats. In the wrap case, 2147483647 +
    // 2205 exceeds INT32_MAX and wraps to −2147481444.
    const PositionCase cases[] = {
        {100, 0, 2205, 50.0f, 50, 0.0f, 0x1.222222p-3f},
        {0, 44 * 4, 44, 0x1.fed6c8p-1f, 0, 0.0f, 0x1.728750p-9f},
        {0, 45 * 4, 45, 0x1.053978p+0f, 1, 0.0f, 0x1.7af31cp-9f},
        {0, 44 * 4 + 3, 44, 0x1.fed6c8p-1f, 0, 0.0f, 0x1.728750p-9f},  // below a frame
        {0, 44099 * 4, 44099, 0x1.f3fd18p+9f, 999, 0.0f, 0x1.6aa890p+1f},
        {0, 44100 * 4, 44100, 1000.0f, 1000, 1.0f, 0x1.6aaaaap+1f},
        {0, 88200 * 4, 88200, 2000.0f, 2000, 2.0f, 0x1.6aaaaap+2f},
        // Only the low 32 bits of the frame count are kept.
        {0, (std::uint64_t{1} << 34) + 8, 2, 0x1.7384f0p-5f, 0, 0.0f, 0x1.0d79aep-13f},
        // A byte count of -4 is frame -1; whole values truncate toward zero.
        {0, ~std::uint64_t{0} - 3, -1, -0x1.7384f0p-6f, 0, 0.0f, -0x1.0d79aep-14f},
        {0, std::uint64_t(0) - 44100 * 4, -44100, -1000.0f, -1000, -1.0f, -0x1.6aaaaap+1f},
        // The latency is added with 32-bit wrap-around.
        {100, std::uint64_t{0x7FFFFFFF} * 4, -2147481444, -0x1.7384d6p+25f, -48695724, -48695.0f,
         -0x1.0d799cp+17f},
    };
    // One stream serves all cases; each case initialises again so that its own period sets the
    // latency.
    openStream();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        initWithPeriod(c.period);
        fake->position = c.bytes;
        EXPECT_EQ(musicPositionFrames(), c.frames);
        EXPECT_EQ(musicPositionMs(), c.ms);
        EXPECT_EQ(musicPositionMsInt(), c.msInt);
        EXPECT_EQ(musicPositionSeconds(), c.seconds);
        EXPECT_EQ(musicPositionBeats170(), c.beats170);
        // Every reading asks about the open stream's handle.
        EXPECT_EQ(fake->lastHandle, fake->streamHandle);
    }
}

TEST_F(PlayerTest, EveryReadingAsksTheLibraryAgain) {
    initWithPeriod(0);
    openStream();
    fake->position = 44100 * 4;
    EXPECT_EQ(musicPositionMs(), 1000.0f);
    fake->position = 88200 * 4;
    EXPECT_EQ(musicPositionMs(), 2000.0f);
}

TEST_F(PlayerTest, VersionMustHaveHighWord0203) {
    static char first[] = "first";
    static char second[] = "second";
    fake->descriptions[1] = first;
    fake->descriptions[2] = second;
    fake->descriptions[4] = second;  // after the gap at 3: never seen
    const std::pair<std::uint32_t, int> cases[] = {
        {0x02030000u, 1}, {0x0203FFFFu, 1}, {0x02040000u, 0}, {0x02020000u, 0},
        {0x00000203u, 0},
    };
    for (auto [version, usable] : cases) {
        SCOPED_TRACE(version);
        fake->version = version;
        fake->askedDeviceCount = 0;
        // Only a high word of exactly 0203 is accepted; 0x00000203 has it in the low word.
        EXPECT_EQ(musicCheckVersion(), usable);
        if (usable) {
            EXPECT_EQ(musicDeviceCount(), 2);
            // Enumeration asks for devices 1, 2 and 3 and stops at 3, the first without a
            // description, so the count is 2.
            ASSERT_EQ(fake->askedDeviceCount, 3);
            EXPECT_EQ(std::vector<int>(fake->askedDevices, fake->askedDevices + 3),
                      (std::vector<int>{1, 2, 3}));
        } else {
            // The count of the last accepted check stands; no device is asked.
            EXPECT_EQ(musicDeviceCount(), 2);
            EXPECT_EQ(fake->askedDeviceCount, 0);
        }
    }
    EXPECT_STREQ(musicDeviceName(1), "first");
    // Device 3 lies beyond the count and gives an empty name.
    EXPECT_STREQ(musicDeviceName(3), "");
}

// Enumeration stops at the missing device 1, so device 2 is never counted.
TEST_F(PlayerTest, NoDeviceGivesCountZero) {
    fake->descriptions[2] = "device 2 only";
    EXPECT_EQ(musicCheckVersion(), 1);
    EXPECT_EQ(musicDeviceCount(), 0);
}

// After the failed init the latency stays at the 2205 frames of the earlier 100 ms init, not the
// 110 a 5 ms period would give, and the fake's error code is kept for lastAudioError.
TEST_F(PlayerTest, FailedInitKeepsLatencyAndStoresTheError) {
    initWithPeriod(100);
    fake->initResult = 0;
    fake->errorCode = 42;
    fake->config = 5;
    EXPECT_EQ(musicInit(1), 0);
    EXPECT_EQ(lastAudioError(), 42);
    fake->position = 0;
    EXPECT_EQ(musicPositionFrames(), 2205);
}

// The length is the fake's seconds for the stream's byte length, truncated to whole ms: 2.0004 s
// gives 2000 and NaN gives 0.
TEST_F(PlayerTest, OpeningSetsTheLengthInWholeMilliseconds) {
    const std::pair<float, int> cases[] = {{2.5f, 2500}, {2.0004f, 2000}, {0.0f, 0},
                                           {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (auto [seconds, ms] : cases) {
        SCOPED_TRACE(seconds);
        fake->lengthBytes = 441000;
        fake->seconds = seconds;
        const char* path = "some/music.ogg";
        EXPECT_EQ(musicLoadFile(path), 1);
        EXPECT_EQ(fake->createFromMemory, 0);
        EXPECT_EQ(fake->createSource, path);
        EXPECT_EQ(fake->createOffset, 0u);
        EXPECT_EQ(fake->createLength, 0u);
        EXPECT_EQ(fake->createFlags, 4u);
        EXPECT_EQ(fake->bytesToSeconds, 441000u);
        EXPECT_EQ(musicLengthMs(), ms);
    }
    // The memory load passes its pointer with the memory flag set to 1.
    int data = 0;
    EXPECT_EQ(musicLoadMemory(&data), 1);
    EXPECT_EQ(fake->createFromMemory, 1);
    EXPECT_EQ(fake->createSource, &data);
}

// A failed open sets the handle to 0 but keeps the earlier length of 2500 ms.
TEST_F(PlayerTest, FailedOpenLeavesStreamZeroAndTheLengthAsItWas) {
    openStream(2.5f);
    fake->streamHandle = 0;
    fake->errorCode = 17;
    clearLog();
    EXPECT_EQ(musicLoadFile("missing.ogg"), 0);
    EXPECT_EQ(lastAudioError(), 17);
    EXPECT_EQ(musicLengthMs(), 2500);
    // The earlier stream is not freed; later calls pass handle 0.
    EXPECT_EQ(std::strchr(fake->log, 'f'), nullptr);
    musicPlay();
    EXPECT_EQ(fake->lastHandle, 0u);
}

// The byte offset is ms × 176.4 (44100 frames × 4 bytes per second) truncated: 1 gives 176, 1000
// gives 176400, and −1 gives −176, sign-extended to 64 bits. Products beyond int32 saturate.
TEST_F(PlayerTest, SeekPassesTruncatedBytesSignExtended) {
    const std::pair<int, std::int64_t> cases[] = {
        {1, 176}, {2, 352}, {1000, 176400}, {-1, -176}, {0, 0},
        // ms x 176.4 beyond the int32 range saturates.
        {INT_MAX, INT32_MAX}, {INT_MIN, INT32_MIN},
    };
    openStream();
    for (auto [ms, bytes] : cases) {
        SCOPED_TRACE(ms);
        musicSeekMs(ms);
        EXPECT_EQ(static_cast<std::int64_t>(fake->seekBytes), bytes);
        EXPECT_EQ(fake->lastHandle, fake->streamHandle);
    }
}

// The volume is set by reading the attributes (a) and writing them back (A) with only the volume
// replaced, so frequency 22050 and pan −30 survive.
TEST_F(PlayerTest, StreamVolumeKeepsFrequencyAndPan) {
    openStream();
    fake->attrFrequency = 22050;
    fake->attrVolume = 50;
    fake->attrPan = -30;
    clearLog();
    musicSetVolume(150);  // passed unclamped
    EXPECT_STREQ(fake->log, "aA");
    EXPECT_EQ(fake->setAttrs[0], 22050);
    EXPECT_EQ(fake->setAttrs[1], 150);
    EXPECT_EQ(fake->setAttrs[2], -30);
}

TEST_F(PlayerTest, MasterVolumeRoundsHalfAwayFromZeroAndClamps) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::pair<float, std::uint32_t> cases[] = {
        {0.257f, 26}, {0.255f, 25}, {1.5f, 100}, {-0.2f, 0}, {1.0f, 100}, {0.995f, 100},
        {0.005f, 0}, {std::numeric_limits<float>::quiet_NaN(), 100}, {inf, 100}, {-inf, 0},
    };
    for (auto [volume, level] : cases) {
        SCOPED_TRACE(volume);
        // 999 lies outside every expected level, so each case shows that a write happened.
        fake->masterVolume = 999;
        musicSetMasterVolume(volume);
        EXPECT_EQ(fake->masterVolume, level);
    }
}

TEST_F(PlayerTest, PlayAndPauseCommandTheStream) {
    openStream();
    clearLog();
    musicPlay();
    EXPECT_EQ(fake->playRestart, 0);
    musicPause();
    EXPECT_STREQ(fake->log, "PZ");
    EXPECT_EQ(fake->lastHandle, fake->streamHandle);
}

TEST_F(PlayerTest, ShutdownFreesStreamThenOutputAndMakesEverythingHarmless) {
    static char name[] = "speaker";
    fake->descriptions[1] = name;
    ASSERT_EQ(musicCheckVersion(), 1);
    initWithPeriod(100);
    openStream(2.5f);
    fake->position = 44100 * 4;
    clearLog();
    musicShutdown();
    // The stream is freed (f) before the output (F).
    EXPECT_STREQ(fake->log, "fF");
    EXPECT_EQ(fake->freedStream, fake->streamHandle);

    // From here on, each call must read zero or fail and leave the log empty, the second shutdown
    // included.
    clearLog();
    EXPECT_EQ(musicPositionFrames(), 0);
    EXPECT_EQ(musicPositionMs(), 0.0f);
    EXPECT_EQ(musicPositionMsInt(), 0);
    EXPECT_EQ(musicPositionSeconds(), 0.0f);
    EXPECT_EQ(musicPositionBeats170(), 0.0f);
    EXPECT_STREQ(musicDeviceName(1), "");
    EXPECT_EQ(musicInit(1), 0);
    EXPECT_EQ(musicLoadFile("music.ogg"), 0);
    musicPlay();
    musicPause();
    musicSeekMs(5);
    musicSetVolume(5);
    musicSetMasterVolume(0.5f);
    musicShutdown();
    EXPECT_STREQ(fake->log, "");  // nothing reached the unloaded library
}

TEST_F(PlayerTest, ShutdownWithoutStreamOnlyFreesTheOutput) {
    clearLog();
    musicShutdown();
    EXPECT_STREQ(fake->log, "F");
}

// Uses the fake library at FAKE_BASS_PARTIAL_PATH, with which the version and device queries
// answer but init and both loads fail.
class PartialLibraryTest : public FakeLibraryTest {
protected:
    const char* libraryPath() const override { return FAKE_BASS_PARTIAL_PATH; }
};

TEST_F(PartialLibraryTest, MissingEntryPointsMakeOperationsHarmless) {
    static char name[] = "only device";
    fake->descriptions[1] = name;
    EXPECT_EQ(musicCheckVersion(), 1);
    EXPECT_EQ(musicDeviceCount(), 1);
    EXPECT_STREQ(musicDeviceName(1), "only device");
    EXPECT_EQ(musicInit(1), 0);
    EXPECT_EQ(musicLoadFile("music.ogg"), 0);
    EXPECT_EQ(musicLoadMemory("x"), 0);
    EXPECT_EQ(musicPositionMs(), 0.0f);
    EXPECT_EQ(musicPositionFrames(), 0);
    musicPlay();
    musicPause();
    musicSeekMs(100);
    musicSetVolume(50);
    musicSetMasterVolume(0.5f);
}

// This executable has no libbass.so beside it.
TEST(NoLibraryTest, LoadFailureIsPrintedAndTheProgramGoesOn) {
    // The count from an earlier accepted check in this process stays, so the test compares with it
    // rather than with 0.
    const int countBefore = musicDeviceCount();
    testing::internal::CaptureStdout();
    int usable = musicCheckVersion();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usable, 0);
    EXPECT_EQ(out, "fatal error while loading bass.dll\n");
    EXPECT_EQ(musicDeviceCount(), countBefore);
    EXPECT_STREQ(musicDeviceName(1), "");
    EXPECT_EQ(musicInit(1), 0);
    EXPECT_EQ(musicLoadFile("zene.ogg"), 0);
    EXPECT_EQ(musicPositionMs(), 0.0f);
    musicPlay();
    musicShutdown();
}

}  // namespace
