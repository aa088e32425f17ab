// Our audio library for real, under SDL's dummy and disk output drivers,
// through the music player where the player can say it and through the
// library's own entry points where it cannot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "AudioSupport.hpp"
#include "Files.hpp"
#include "Process.hpp"
#include "audio/BassApi.hpp"
#include "music/MusicPlayer.hpp"

using namespace musicplayer;
using namespace audiotest;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

const std::string track = std::string(TOVEN_BIN_DIR) + "/zene.ogg";

// Latency added by the player: half of the library's 46 ms period.
constexpr int latency = 1014;  // trunc(46 x 44100 x 0.0005)

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { startOutput("dummy"); }
    void TearDown() override { musicShutdown(); }

    void startOutput(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        ASSERT_EQ(musicCheckVersion(), 1);
        ASSERT_EQ(musicDeviceCount(), 1);
        ASSERT_EQ(musicInit(1), 1);
    }

    // The library's own position of the stream, in milliseconds.
    static double libraryMs(std::uint32_t stream) {
        return static_cast<double>(BASS_ChannelGetPosition(stream)) / 176.4;
    }
};

TEST_F(LibraryTest, OutputDeviceOneIsSdlsDefault) {
    EXPECT_STREQ(musicDeviceName(1), "default output (SDL dummy)");
    EXPECT_EQ(BASS_GetDeviceDescription(2), nullptr);
    EXPECT_EQ(BASS_GetVersion() >> 16, 0x0203u);
    EXPECT_EQ(BASS_GetConfig(1), 46u);  // 2048 frames at 44100 Hz
    EXPECT_EQ(BASS_Init(1, 44100, 0, nullptr, nullptr), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), bassErrorAlready);
}

TEST_F(LibraryTest, LengthOfKnownFiles) {
    const TempDir scratch;
    const std::string dir = scratch.str();
    struct Case {
        double seconds;
        int channels;
        std::uint64_t bytes;
        int ms;
    };
    const Case cases[] = {
        {2.5, 2, 110250 * 4, 2500},
        {1.0, 1, 44100 * 4, 1000},  // mono is played as stereo
        {0.75, 2, 33075 * 4, 750},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        const std::string file = makeOgg(dir, "tone" + std::to_string(c.channels) + "_" +
                                                  std::to_string(c.ms) + ".ogg",
                                         c.seconds, 44100, c.channels);
        ASSERT_EQ(musicLoadFile(file.c_str()), 1);
        EXPECT_EQ(musicLengthMs(), c.ms);
        std::uint32_t stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 4);
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(BASS_ChannelGetLength(stream), c.bytes);
        EXPECT_EQ(BASS_StreamFree(stream), 1);
    }
}

TEST_F(LibraryTest, FilesThatCannotBePlayedAreRefused) {
    const TempDir scratch;
    const std::string dir = scratch.str();
    const std::string garbage = dir + "/garbage.ogg";
    const testsupport::RunResult random = testsupport::run({"head", "-c", "5000", "/dev/urandom"});
    ASSERT_EQ(random.status, 0);
    testsupport::writeFile(garbage, std::vector<std::uint8_t>(random.out.begin(), random.out.end()));
    const std::string empty = dir + "/empty.ogg";
    testsupport::writeFile(empty, {});
    const std::string rate48 = makeOgg(dir, "rate48.ogg", 1.0, 48000, 2);
    const std::pair<std::string, int> cases[] = {
        {dir + "/missing.ogg", bassErrorFileOpen},
        {garbage, bassErrorFileFormat},
        {empty, bassErrorFileFormat},
        {rate48, bassErrorFormat},
    };
    for (const auto& [file, error] : cases) {
        SCOPED_TRACE(file);
        EXPECT_EQ(musicLoadFile(file.c_str()), 0);
        EXPECT_EQ(lastAudioError(), error);
    }
    // A stream from memory needs its length.
    const std::vector<unsigned char> bytes = readFile(track);
    EXPECT_EQ(musicLoadMemory(bytes.data()), 0);
    EXPECT_EQ(lastAudioError(), bassErrorParameter);
    std::uint32_t stream = BASS_StreamCreateFile(1, bytes.data(), 0,
                                                 static_cast<std::uint32_t>(bytes.size()), 4);
    ASSERT_NE(stream, 0u);
    EXPECT_EQ(BASS_ChannelGetLength(stream), 7232400u * 4);
}

// Special files are refused without waiting on them, a file beyond 256 MiB
// is refused from its size, and junk after the last page is cut off without
// the decoder's search for the last page (quadratic in the junk).
TEST_F(LibraryTest, HostileFilesAreRefusedOrCutQuickly) {
    const TempDir scratch;
    const std::string dir = scratch.str();
    const auto run = [](const std::string& command) {
        return testsupport::run({"sh", "-c", command}).status == 0;
    };
    const std::string fifo = dir + "/fifo.ogg";
    ASSERT_TRUE(run("mkfifo " + fifo));
    const std::string huge = dir + "/huge.ogg";
    ASSERT_TRUE(run("cp " + track + " " + huge + " && truncate -s 300M " + huge));
    const std::string zeros = dir + "/zeros.ogg";
    ASSERT_TRUE(run("cp " + track + " " + zeros + " && head -c 40000000 /dev/zero >> " + zeros));
    // Text junk with a capture pattern in every line, and junk made of
    // nothing but capture patterns and zero bytes (beyond what is checked).
    const std::string text = dir + "/text.ogg";
    ASSERT_TRUE(run("cp " + track + " " + text + " && yes 'OggS, or so it says' | head -c 20000000 >> " + text));
    const std::string fakes = dir + "/fakes.ogg";
    ASSERT_TRUE(run("cp " + track + " " + fakes + " && yes OggS | tr '\\n' '\\0' | head -c 40000000 >> " + fakes));
    const std::string halfPage = dir + "/halfpage.ogg";  // the last page cut in two
    const std::vector<unsigned char> bytes = readFile(track);
    ASSERT_TRUE(run("head -c " + std::to_string(bytes.size() - 100) + " " + track + " > " + halfPage));

    struct Case {
        std::string file;
        int error;  // 0: plays
        std::uint64_t bytes;
    };
    const Case cases[] = {
        {fifo, bassErrorFileOpen, 0},
        {"/dev/zero", bassErrorFileOpen, 0},
        {dir, bassErrorFileOpen, 0},
        {huge, bassErrorFileFormat, 0},
        {zeros, 0, 7232400u * 4},
        {text, 0, 7232400u * 4},
        {fakes, bassErrorFileFormat, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const double start = nowMs();
        std::uint32_t stream = BASS_StreamCreateFile(0, c.file.c_str(), 0, 0, 4);
        EXPECT_LT(nowMs() - start, 1000.0);
        if (c.error != 0) {
            EXPECT_EQ(stream, 0u);
            EXPECT_EQ(BASS_ErrorGetCode(), c.error);
            continue;
        }
        ASSERT_NE(stream, 0u);
        EXPECT_EQ(BASS_ChannelGetLength(stream), c.bytes);
        EXPECT_EQ(BASS_StreamFree(stream), 1);
    }
    // A cut last page: the stream ends with the page before it.
    std::uint32_t cut = BASS_StreamCreateFile(0, halfPage.c_str(), 0, 0, 4);
    ASSERT_NE(cut, 0u);
    EXPECT_LT(BASS_ChannelGetLength(cut), 7232400u * 4);
    EXPECT_GT(BASS_ChannelGetLength(cut), 7000000u * 4);
}

TEST_F(LibraryTest, SeeksOutsideTheStreamAreRefusedAndOthersLandOnFrames) {
    const TempDir scratch;
    const std::string file = makeOgg(scratch.str(), "seek.ogg", 2.0, 44100, 2);
    std::uint32_t stream = BASS_StreamCreateFile(0, file.c_str(), 0, 0, 4);
    ASSERT_NE(stream, 0u);
    const std::uint64_t end = 88200 * 4;
    struct Case {
        std::int64_t bytes;
        int accepted;
        std::uint64_t position;  // after the seek (the position before when refused)
    };
    const Case cases[] = {
        {1000, 1, 1000},   {1003, 1, 1000}, {-176, 0, 1000}, {-1, 0, 1000},
        {static_cast<std::int64_t>(end) + 4, 0, 1000},     {static_cast<std::int64_t>(end), 1, end},
        {0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(BASS_ChannelSetPosition(stream, static_cast<std::uint64_t>(c.bytes)),
                  c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(BASS_ErrorGetCode(), bassErrorPosition);
        }
        EXPECT_EQ(BASS_ChannelGetPosition(stream), c.position);
    }
    // Through the player: a negative position leaves the stream where it is.
    ASSERT_EQ(musicLoadFile(file.c_str()), 1);
    musicSeekMs(1000);
    EXPECT_EQ(musicPositionFrames(), 44100 + latency);
    musicSeekMs(-1);
    EXPECT_EQ(musicPositionFrames(), 44100 + latency);
}

TEST_F(LibraryTest, PositionFollowsTheWallClockWhilePlaying) {
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    EXPECT_EQ(musicPositionFrames(), latency);
    musicPlay();
    sleepMs(500);
    const double wall0 = nowMs();
    const float music0 = musicPositionMs();
    EXPECT_NEAR(music0, 500.0, 100.0);
    float previous = music0;
    int readings = 0, moved = 0;
    double worst = 0.0;
    while (nowMs() - wall0 < 5000.0) {
        sleepMs(8);
        const float music = musicPositionMs();
        const double wall = nowMs();
        ASSERT_GE(music, previous);  // never backwards
        ++readings;
        if (music > previous) ++moved;
        previous = music;
        worst = std::max(worst, std::abs((music - music0) - (wall - wall0)));
    }
    EXPECT_LT(worst, 50.0);
    // It moves between SDL's callbacks, not only once per 46 ms block.
    EXPECT_GT(moved, readings * 8 / 10);
}

TEST_F(LibraryTest, PositionStandsStillWhilePaused) {
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    musicPlay();
    sleepMs(700);
    musicPause();
    const float paused = musicPositionMs();
    EXPECT_NEAR(paused, 700.0, 100.0);
    sleepMs(500);
    EXPECT_EQ(musicPositionMs(), paused);
    musicPlay();
    const double wall0 = nowMs();
    sleepMs(500);
    const double elapsed = nowMs() - wall0;
    // Resumes from where it stood; the first block after the resume waits
    // for SDL's next callback, up to one 46 ms period.
    EXPECT_NEAR(musicPositionMs() - paused, elapsed, 100.0);
}

TEST_F(LibraryTest, OutputPauseStartAndStop) {
    std::uint32_t stream = BASS_StreamCreateFile(0, track.c_str(), 0, 0, 4);
    ASSERT_NE(stream, 0u);
    ASSERT_EQ(BASS_ChannelPlay(stream, 0), 1);
    sleepMs(300);
    ASSERT_EQ(BASS_Pause(), 1);
    const double paused = libraryMs(stream);
    sleepMs(300);
    EXPECT_EQ(libraryMs(stream), paused);
    EXPECT_EQ(BASS_ChannelPause(stream), 0);  // not playing
    EXPECT_EQ(BASS_ErrorGetCode(), bassErrorNotPlaying);
    ASSERT_EQ(BASS_Start(), 1);  // resumes what BASS_Pause paused
    sleepMs(300);
    EXPECT_GT(libraryMs(stream), paused + 150.0);
    ASSERT_EQ(BASS_Stop(), 1);
    const double stopped = libraryMs(stream);
    ASSERT_EQ(BASS_Start(), 1);  // does not resume a stopped stream
    sleepMs(200);
    EXPECT_EQ(libraryMs(stream), stopped);
    // Configuration of the period is refused once the output runs.
    EXPECT_EQ(BASS_SetConfig(1, 100), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), bassErrorAlready);
}

TEST_F(LibraryTest, SeekMovesThePosition) {
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    musicSeekMs(60000);
    const float latencyMs = static_cast<float>(latency * (1000.0 / 44100.0));
    EXPECT_FLOAT_EQ(musicPositionMs(), static_cast<float>((2646000 + latency) * 0.022675736961451247));
    musicPlay();
    sleepMs(300);
    musicSeekMs(100000);
    const double wall0 = nowMs();
    EXPECT_NEAR(musicPositionMs(), 100000.0f + latencyMs, 5.0);
    sleepMs(400);
    EXPECT_NEAR(musicPositionMs() - (100000.0f + latencyMs), nowMs() - wall0, 100.0);
    // Seeking backwards while playing.
    musicSeekMs(1000);
    EXPECT_NEAR(musicPositionMs(), 1000.0f + latencyMs, 5.0);
}

TEST_F(LibraryTest, VolumeAttributesAreCheckedAndKept) {
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    std::uint32_t stream = BASS_StreamCreateFile(0, track.c_str(), 0, 0, 4);
    ASSERT_NE(stream, 0u);
    std::uint32_t frequency = 0, volume = 0;
    int pan = 1;
    ASSERT_EQ(BASS_ChannelGetAttributes(stream, &frequency, &volume, &pan), 1);
    EXPECT_EQ(frequency, 44100u);
    EXPECT_EQ(volume, 100u);
    EXPECT_EQ(pan, 0);
    EXPECT_EQ(BASS_ChannelSetAttributes(stream, 44100, 40, -20), 1);
    EXPECT_EQ(BASS_ChannelSetAttributes(stream, 44100, 101, 0), 0);  // refused whole
    EXPECT_EQ(BASS_ChannelSetAttributes(stream, 22050, 50, 0), 0);
    EXPECT_EQ(BASS_ChannelSetAttributes(stream, 44100, 50, 101), 0);
    ASSERT_EQ(BASS_ChannelGetAttributes(stream, &frequency, &volume, &pan), 1);
    EXPECT_EQ(volume, 40u);
    EXPECT_EQ(pan, -20);
    EXPECT_EQ(BASS_SetVolume(101), 0);
    EXPECT_EQ(BASS_SetVolume(100), 1);
    EXPECT_EQ(BASS_ChannelGetAttributes(9999, &frequency, &volume, &pan), 0);
    EXPECT_EQ(BASS_ErrorGetCode(), bassErrorHandle);
}

// The samples SDL's disk driver writes are the track as sox decodes it, from
// the frame the stream was moved to.
TEST_F(LibraryTest, DiskOutputEqualsTheDecodedTrack) {
    musicShutdown();
    const TempDir scratch;
    const std::string raw = scratch.str() + "/out.raw";
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    startOutput("disk");
    EXPECT_STREQ(musicDeviceName(1), "default output (SDL disk)");
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    musicSeekMs(60000);  // 10584000 bytes: frame 2646000
    musicPlay();
    sleepMs(2000);
    musicShutdown();

    const std::vector<unsigned char> written = readFile(raw);
    const std::vector<std::int16_t> decoded = soxDecode(track);
    ASSERT_EQ(decoded.size(), 7232400u * 2);
    const auto* reference = reinterpret_cast<const unsigned char*>(decoded.data()) + 2646000 * 4;
    // The stream starts at the start of one of SDL's blocks; before it, and
    // after it stopped, the driver writes silence.
    const unsigned char* begin = written.data();
    const unsigned char* end = written.data() + written.size();
    const unsigned char* start = std::search(begin, end, reference, reference + 4096);
    ASSERT_NE(start, end) << "the track's samples are not in the output";
    EXPECT_EQ((start - begin) % 8192, 0);  // blocks of 2048 frames
    const std::size_t played = static_cast<std::size_t>(end - start);
    const std::size_t compared = played - played % 8192;
    EXPECT_GT(compared, 176400u * 3 / 2);  // at least 1.5 s of the 2 s
    std::size_t same = 0;
    while (same < compared && start[same] == reference[same]) ++same;
    EXPECT_EQ(same, compared) << "first difference at byte " << same;
}

TEST(NoOutputDeviceTest, AnUnusableDriverGivesNoDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(musicCheckVersion(), 1);
    EXPECT_EQ(musicDeviceCount(), 0);
    EXPECT_STREQ(musicDeviceName(1), "");
    EXPECT_EQ(musicInit(1), 0);
    EXPECT_EQ(lastAudioError(), bassErrorDevice);
    EXPECT_EQ(musicLoadFile(track.c_str()), 0);
    musicShutdown();
}

}  // namespace
