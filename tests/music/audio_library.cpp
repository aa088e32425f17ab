// Our audio library for real, under SDL's dummy and disk output drivers,
// through the music player where the player can say it and through the
// library's own entry points where it cannot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// The frames of one of SDL's output blocks.
constexpr std::int64_t block = 2048;

// A reading taken between two counts of the frames the disk driver has
// written.
struct Bracketed {
    std::int64_t before;
    std::int64_t value;
    std::int64_t after;
};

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

    // SDL's disk driver in place of the dummy one. It writes each block to
    // diskFile() right after the callback that filled it, then sleeps 46 ms,
    // so the file's size tells what the device has taken however late a
    // loaded machine wakes SDL's audio thread: at most one block more than
    // the file holds (the block between its callback and its write).
    void startDiskOutput() {
        musicShutdown();
        setenv("SDL_DISKAUDIOFILE", diskFile().c_str(), 1);
        startOutput("disk");
    }
    std::string diskFile() const { return scratch.str() + "/out.raw"; }

    // read() between two counts of the frames written.
    template <typename F>
    Bracketed bracketed(F read) const {
        const auto written = [this] {
            return static_cast<std::int64_t>(std::filesystem::file_size(diskFile()) / 4);
        };
        Bracketed b{};
        b.before = written();
        b.value = read();
        b.after = written();
        return b;
    }

    // Whether the frames gained since a play, seek or resume agree with the
    // frames the device took in that time, known to lie in [lowest, highest]:
    // the first block after it starts where the stream stood, and the
    // position is the start of the block SDL took last plus at most that
    // block.
    static ::testing::AssertionResult withinTaken(std::int64_t gained, std::int64_t lowest,
                                                  std::int64_t highest) {
        if (gained < lowest - block)
            return ::testing::AssertionFailure() << gained << " frames gained, behind the device's "
                                                 << lowest << " or more";
        if (gained > highest)
            return ::testing::AssertionFailure() << gained << " frames gained, ahead of the device's "
                                                 << highest << " or fewer";
        return ::testing::AssertionSuccess();
    }

    // As above, from brackets around the restart and around the reading.
    static ::testing::AssertionResult withinTaken(std::int64_t gained, const Bracketed& restart,
                                                  const Bracketed& reading) {
        return withinTaken(gained, reading.before - (restart.after + block),
                           reading.after + block - restart.before);
    }

    // The most frames a position can gain in ms of wall time: it moves by the
    // clock within a block, and SDL sleeps 46 ms after each block it takes
    // (whatever the load, it takes blocks no faster).
    static double aheadOfTheClockAtMost(double ms) { return ms * block / 46.0; }

    const TempDir scratch;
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

// On a loaded machine SDL's audio thread wakes late and the output falls
// behind the wall clock, so the position is checked against the audio the
// device took.
TEST_F(LibraryTest, PositionFollowsTheAudioTakenWhilePlaying) {
    startDiskOutput();
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    constexpr std::int64_t from = 2646000;  // 60 s, where the track is not silent
    musicSeekMs(60000);
    const auto gained = [] { return std::int64_t{musicPositionFrames()} - latency - from; };
    EXPECT_EQ(gained(), 0);
    const double wall0 = nowMs();
    musicPlay();
    std::vector<Bracketed> readings;
    std::int64_t previous = 0;
    while (nowMs() - wall0 < 4000.0) {
        sleepMs(8);
        const Bracketed reading = bracketed(gained);
        const double wall = nowMs();
        ASSERT_GE(reading.value, previous) << "backwards";
        ASSERT_LE(reading.value, aheadOfTheClockAtMost(wall - wall0)) << "ahead of the wall clock";
        previous = reading.value;
        readings.push_back(reading);
    }
    musicShutdown();
    // The stream's first block is the first block of the output that is not
    // silence.
    const std::vector<unsigned char> written = readFile(diskFile());
    const auto sound = std::find_if(written.begin(), written.end(), [](unsigned char b) { return b != 0; });
    ASSERT_NE(sound, written.end()) << "the stream was not played";
    const std::int64_t start = (sound - written.begin()) / (block * 4) * block;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const Bracketed& r = readings[i];
        ASSERT_TRUE(withinTaken(r.value, r.before - start, r.after + block - start)) << "reading " << i;
    }
    // It moves between SDL's callbacks: a position that moved only when SDL
    // took a block would move at most once per block.
    int moved = 0;
    for (std::size_t i = 1; i < readings.size(); ++i) moved += readings[i].value > readings[i - 1].value;
    const std::int64_t blocks = (readings.back().after - readings.front().before) / block + 1;
    EXPECT_GT(moved, 2 * blocks) << readings.size() << " readings";
}

TEST_F(LibraryTest, PositionStandsStillWhilePaused) {
    startDiskOutput();
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    const auto frame = [] { return std::int64_t{musicPositionFrames()} - latency; };
    const Bracketed play = bracketed([] {
        musicPlay();
        return 0;
    });
    sleepMs(700);
    const Bracketed pause = bracketed([&] {
        musicPause();
        return frame();
    });
    EXPECT_TRUE(withinTaken(pause.value, play, pause));
    sleepMs(500);
    EXPECT_EQ(frame(), pause.value);
    // Resumes from where it stood.
    const Bracketed resume = bracketed([] {
        musicPlay();
        return 0;
    });
    sleepMs(500);
    const Bracketed resumed = bracketed(frame);
    EXPECT_TRUE(withinTaken(resumed.value - pause.value, resume, resumed));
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
    startDiskOutput();
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    musicSeekMs(60000);
    EXPECT_FLOAT_EQ(musicPositionMs(), static_cast<float>((2646000 + latency) * 0.022675736961451247));
    musicPlay();
    sleepMs(300);
    // While playing, the position starts from the target at once.
    const auto seekWhilePlaying = [this](int ms, std::int64_t target) {
        const double wall0 = nowMs();
        const Bracketed seek = bracketed([&] {
            musicSeekMs(ms);
            return std::int64_t{musicPositionFrames()} - latency - target;
        });
        EXPECT_GE(seek.value, 0);
        EXPECT_LE(seek.value, aheadOfTheClockAtMost(nowMs() - wall0));
        return seek;
    };
    const Bracketed seek = seekWhilePlaying(100000, 4410000);
    sleepMs(400);
    const Bracketed later = bracketed([] { return std::int64_t{musicPositionFrames()} - latency - 4410000; });
    EXPECT_TRUE(withinTaken(later.value, seek, later));
    // Seeking backwards while playing.
    seekWhilePlaying(1000, 44100);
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
// the frame the stream was moved to. The driver writes silence before the
// stream starts and after it stops, in whole blocks: the shutdown frees the
// stream before it closes the output, and the audio thread may take a block
// or more in between.
TEST_F(LibraryTest, DiskOutputEqualsTheDecodedTrack) {
    startDiskOutput();
    EXPECT_STREQ(musicDeviceName(1), "default output (SDL disk)");
    ASSERT_EQ(musicLoadFile(track.c_str()), 1);
    musicSeekMs(60000);  // 10584000 bytes: frame 2646000
    musicPlay();
    sleepMs(2000);
    musicShutdown();

    const std::vector<unsigned char> written = readFile(diskFile());
    const std::vector<std::int16_t> decoded = soxDecode(track);
    ASSERT_EQ(decoded.size(), 7232400u * 2);
    const auto* reference = reinterpret_cast<const unsigned char*>(decoded.data()) + 2646000 * 4;
    const auto* referenceEnd = reinterpret_cast<const unsigned char*>(decoded.data() + decoded.size());
    constexpr std::size_t blockBytes = block * 4;
    const auto sound = [](unsigned char b) { return b != 0; };
    const unsigned char* begin = written.data();
    const unsigned char* end = written.data() + written.size();
    const unsigned char* start = std::search(begin, end, reference, reference + 4096);
    ASSERT_NE(start, end) << "the track's samples are not in the output";
    EXPECT_EQ((start - begin) % blockBytes, 0u) << "the stream starts inside a block";
    EXPECT_EQ(std::find_if(begin, start, sound), start) << "sound before the stream starts";
    // The played part: the whole blocks from the start that equal the track.
    const unsigned char* differs = std::mismatch(start, end, reference, referenceEnd).first;
    const unsigned char* stopped = start + (differs - start) / blockBytes * blockBytes;
    EXPECT_GT(stopped - start, 176400 * 3 / 2) << "less than 1.5 s of the 2 s played";
    const unsigned char* after = std::find_if(stopped, end, sound);
    EXPECT_EQ(after, end) << "first difference at byte " << (differs - begin) << ", after "
                          << (stopped - start) / blockBytes << " blocks of the track; sound at byte "
                          << (after - begin) << " of " << written.size();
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
