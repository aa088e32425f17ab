// The built demo run as a user runs it: from a copy of its directory, with
// another working directory, under its own 1280x800 Xvfb, keys sent with
// xdotool; its console lines, standard error and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Files.hpp"
#include "PackFixture.hpp"
#include "PrivateX.hpp"
#include "Process.hpp"

namespace {

namespace fs = std::filesystem;
using testsupport::Child;
using testsupport::Seconds;
using testsupport::TempDir;

// A directory laid out like the build's bin: the demo, its pack, its audio
// library and its music, each a copy.
struct Installed {
    TempDir dir;
    Installed() {
        for (const char* name : {"tovenquist", "stuff.dat", "libbass.so", "zene.ogg"})
            testsupport::installExecutable(name, dir.path);
    }
    fs::path file(const std::string& name) const { return dir.path / name; }
};

const Seconds startUpLimit(240);  // to "shaders linked ok", on a loaded 2-core machine
const Seconds endLimit(60);

const std::string deviceLine = "playing @ default output (SDL dummy)";
const std::string resolutionLine = "window resolution = (1280,800)";
const std::string linkedLine = "shaders linked ok";
const std::string vsyncLine = "wglSwapInterval not supported :(";

class DemoProcess : public testing::Test {
protected:
    testsupport::PrivateX screen;  // 1280x800
    Installed bin;
    TempDir work;

    void SetUp() override { ASSERT_TRUE(screen.ok()) << "Xvfb did not start"; }

    std::map<std::string, std::string> demoEnv(const std::string& audioDriver = "dummy") const {
        return {{"DISPLAY", screen.display()}, {"SDL_AUDIODRIVER", audioDriver}};
    }

    Child start(const std::string& audioDriver = "dummy") {
        return Child({bin.file("tovenquist").string()}, demoEnv(audioDriver), work.path);
    }

    int xdotool(const std::vector<std::string>& args) { return testsupport::xdotool(screen.display(), args); }

    std::string startUpFailure(const std::string& audioDriver = "dummy") {
        Child demo = start(audioDriver);
        status = demo.finish(startUpLimit);
        err = demo.err;
        return demo.out;
    }

    // The same with more variables set, and a shorter limit: what is tested
    // with it must not wait.
    std::string quickFailure(const std::map<std::string, std::string>& more, Seconds limit = Seconds(60)) {
        std::map<std::string, std::string> env = demoEnv();
        for (const auto& [key, value] : more) env[key] = value;
        Child demo({bin.file("tovenquist").string()}, env, work.path);
        status = demo.finish(limit);
        err = demo.err;
        return demo.out;
    }

    int status = -1;
    std::string err;
};

// The lines after the start-up: the swap-interval notice when the context
// has no swap control, then "ESC pressed" once or twice (press and release).
void expectEscEnding(const std::vector<std::string>& lines, std::size_t from) {
    std::size_t i = from;
    if (i < lines.size() && lines[i] == vsyncLine) ++i;
    std::size_t esc = 0;
    for (; i < lines.size() && lines[i] == "ESC pressed"; ++i) ++esc;
    EXPECT_GE(esc, 1u);
    EXPECT_LE(esc, 2u);
    EXPECT_EQ(i, lines.size()) << "unexpected line: " << (i < lines.size() ? lines[i] : "");
}

TEST_F(DemoProcess, StartUpLinesInOrderThenEscEndsWithStatusZero) {
    Child demo = start();
    ASSERT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
    // Let it draw the first seconds of the title before quitting.
    demo.readFor(Seconds(3));
    ASSERT_TRUE(demo.running()) << demo.out << demo.err;
    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    EXPECT_EQ(demo.finish(endLimit), 0) << demo.err;

    std::vector<std::string> lines = demo.outLines();
    ASSERT_GE(lines.size(), 5u) << demo.out;
    EXPECT_EQ(lines[0], "oke");
    EXPECT_EQ(lines[1], deviceLine);
    EXPECT_EQ(lines[2], resolutionLine);
    EXPECT_EQ(lines[3], linkedLine);
    expectEscEnding(lines, 4);
    EXPECT_EQ(demo.err, "");
}

TEST_F(DemoProcess, TerminationSignalEndsTheDemo) {
    Child demo = start();
    ASSERT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
    demo.readFor(Seconds(1));
    ASSERT_TRUE(demo.running()) << demo.out << demo.err;
    demo.sendSignal(SIGTERM);
    EXPECT_EQ(demo.finish(Seconds(10)), 128 + SIGTERM) << demo.err;
}

// The X server going away while the demo runs: the program's failure line
// on standard error and exit status 1, at once. A write to the closed
// connection raises SIGPIPE, which must not end the demo before the loss is
// reported; whether a write or a read meets the loss first is down to timing,
// so the signal is also sent on its own.
TEST_F(DemoProcess, LosingTheDisplayEndsWithTheFailureLine) {
    Child demo = start();
    ASSERT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
    demo.sendSignal(SIGPIPE);
    demo.readFor(Seconds(1));
    ASSERT_TRUE(demo.running()) << "ended after SIGPIPE, status " << demo.finish(Seconds(1)) << "\n" << demo.out << demo.err;
    const std::size_t before = demo.out.size();
    screen.end();
    EXPECT_EQ(demo.finish(Seconds(10)), 1) << "-1: still running\n" << demo.err;
    EXPECT_EQ(demo.err, "tovenquist: the connection to the X display was lost\n");
    std::string after = demo.out.substr(before);
    if (after == vsyncLine + "\n") after.clear();
    EXPECT_EQ(after, "");
}

TEST_F(DemoProcess, OtherKeysAndMouseButtonsChangeNothing) {
    Child demo = start();
    ASSERT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
    demo.readFor(Seconds(1));
    const std::size_t before = demo.out.size();
    ASSERT_EQ(xdotool({"key", "a", "space", "Return", "q", "F1", "Left", "ctrl+c"}), 0);
    ASSERT_EQ(xdotool({"click", "1", "click", "3", "mousemove", "400", "300"}), 0);
    demo.readFor(Seconds(3));
    EXPECT_TRUE(demo.running()) << "a key other than ESC ended the demo: " << demo.out;
    std::string after = demo.out.substr(before);
    if (after == vsyncLine + "\n") after.clear();
    EXPECT_EQ(after, "");

    ASSERT_EQ(xdotool({"key", "Escape"}), 0);
    EXPECT_EQ(demo.finish(endLimit), 0) << demo.err;
    expectEscEnding(demo.outLines(), 4);
}

TEST_F(DemoProcess, NoAudioDeviceIsReportedAndEndsWithStatusOne) {
    struct Case {
        const char* what;
        std::string driver;
        bool removeLibrary;
        std::string out;
    };
    const Case cases[] = {
        {"a driver that cannot open", "no-such-driver", false, "oke\nno audio device found\n"},
        {"no audio library beside the demo", "dummy", true,
         "oke\nfatal error while loading bass.dll\nno audio device found\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.removeLibrary) fs::remove(bin.file("libbass.so"));
        EXPECT_EQ(startUpFailure(c.driver), c.out);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "");
    }
}

TEST_F(DemoProcess, UnplayableMusicFileIsReportedByName) {
    const fs::path music = bin.file("zene.ogg");
    const fs::path source = fs::path(TOVEN_BIN_DIR) / "zene.ogg";
    std::vector<std::uint8_t> track = testsupport::readFile(source);
    ASSERT_GT(track.size(), 10000u);
    // A real Ogg Vorbis file at a sample rate the output cannot play as is.
    const fs::path wrongRate = work.path / "wrong-rate.ogg";
    ASSERT_EQ(testsupport::run({"/usr/bin/sox", "-q", "-n", "-r", "22050", "-c", "2", wrongRate.string(), "synth",
                                "2", "sine", "440"})
                  .status,
              0);
    std::vector<std::uint8_t> garbage(5000);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<std::uint8_t>(i * 131 + 7);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> contents;
        bool present;
    };
    const Case cases[] = {
        {"missing", {}, false},
        {"empty", {}, true},
        {"not Ogg", garbage, true},
        {"header only", std::vector<std::uint8_t>(track.begin(), track.begin() + 58), true},
        {"22050 Hz", testsupport::readFile(wrongRate), true},
    };
    const std::string expected = "oke\n" + deviceLine + "\ncannot play the music file " + music.string() + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(music);
        if (c.present) testsupport::writeFile(music, c.contents);
        EXPECT_EQ(startUpFailure(), expected);
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "");
    }
}

// A track shorter than the timeline: the demo ends with the track.
TEST_F(DemoProcess, ShortTrackEndsTheDemoWhenItEnds) {
    const fs::path music = bin.file("zene.ogg");
    fs::remove(music);
    ASSERT_EQ(testsupport::run({"/usr/bin/sox", "-q", "-n", "-r", "44100", "-c", "2", music.string(), "synth", "4",
                                "sine", "440"})
                  .status,
              0);
    Child demo = start();
    ASSERT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
    const auto played = std::chrono::steady_clock::now();
    EXPECT_EQ(demo.finish(Seconds(4) + endLimit), 0) << demo.out << demo.err;
    const double seconds = Seconds(std::chrono::steady_clock::now() - played).count();
    EXPECT_GE(seconds, 3.8) << "ended before the track did";
    std::vector<std::string> lines = demo.outLines();
    if (lines.size() == 5 && lines[4] == vsyncLine) lines.pop_back();
    EXPECT_EQ(lines, (std::vector<std::string>{"oke", deviceLine, resolutionLine, linkedLine}));
    EXPECT_EQ(demo.err, "");
}

// The entries of a pack, read here from its layout: a 32-bit little-endian
// name length, the name padded to 60 bytes, a 16-byte digest, 32-bit flags,
// a 32-bit data length, then the data.
struct PackEntry {
    std::string name;
    std::size_t header;
    std::size_t length;
};

std::vector<PackEntry> packEntries(const std::vector<std::uint8_t>& pack) {
    auto word = [&](std::size_t at) {
        return static_cast<std::uint32_t>(pack[at]) | static_cast<std::uint32_t>(pack[at + 1]) << 8 |
               static_cast<std::uint32_t>(pack[at + 2]) << 16 | static_cast<std::uint32_t>(pack[at + 3]) << 24;
    };
    std::vector<PackEntry> entries;
    for (std::size_t at = 0; at + 88 <= pack.size();) {
        PackEntry e{std::string(reinterpret_cast<const char*>(&pack[at + 4]), word(at)), at, word(at + 84)};
        entries.push_back(e);
        at += 88 + e.length;
    }
    return entries;
}

TEST_F(DemoProcess, DamagedPackStopsTheStartWithTheEntryName) {
    const fs::path pack = bin.file("stuff.dat");
    const std::vector<std::uint8_t> good = testsupport::readFile(pack);
    const std::vector<PackEntry> entries = packEntries(good);
    ASSERT_GE(entries.size(), 20u);
    const PackEntry& last = entries.back();
    ASSERT_EQ(last.header + 88 + last.length, good.size());

    auto findEntry = [&](const std::string& name) -> const PackEntry& {
        for (const PackEntry& e : entries)
            if (e.name == name) return e;
        ADD_FAILURE() << name << " is not in the pack";
        return entries.front();
    };
    const PackEntry& shader = findEntry("Shaders/title.fsh");
    const PackEntry& picture = findEntry("Data/toven_final.jpg");

    struct Case {
        const char* what;
        const PackEntry& entry;
        std::size_t at;  // the byte changed
    };
    const Case cases[] = {
        {"first byte of the first entry's data", entries.front(), entries.front().header + 88},
        {"middle of a shader source", shader, shader.header + 88 + shader.length / 2},
        {"last byte of the pack", last, good.size() - 1},
        {"a picture's stored digest", picture, picture.header + 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bad = good;
        bad[c.at] ^= 0x20;
        testsupport::writeFile(pack, bad);
        EXPECT_EQ(startUpFailure(), "data corrupted: " + c.entry.name + "\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "");
    }

    // Junk after the last entry (here one header's worth of zero bytes)
    // reads as an entry without a name: the message says where it is.
    std::vector<std::uint8_t> padded = good;
    padded.resize(good.size() + 88, 0);
    testsupport::writeFile(pack, padded);
    EXPECT_EQ(startUpFailure(), "data corrupted: the entry at offset " + std::to_string(good.size()) +
                                    " has no name and does not match its digest\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "");

    fs::remove(pack);
    testsupport::writeFile(work.path / "stuff.dat", good);
    EXPECT_EQ(startUpFailure(), "fatal error: file not found: " + pack.string() + "\n")
        << "found beside the executable, not in the working directory";
    EXPECT_EQ(status, 1);
}

// A driver between GL 1.2 and 2.0 offers shaders only through the ARB
// extension the checks require; a driver without non-power-of-two textures
// reports such a version too. Both draw the first frames and end on ESC.
TEST_F(DemoProcess, DriversBelowGl2RunAndEndOnEsc) {
    struct Case {
        const char* variable;
        const char* value;
        bool npot;
    };
    const Case cases[] = {
        {"MESA_GL_VERSION_OVERRIDE", "1.5", true},
        {"MESA_EXTENSION_OVERRIDE", "-GL_ARB_texture_non_power_of_two", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variable);
        std::map<std::string, std::string> env = demoEnv();
        env[c.variable] = c.value;
        Child demo({bin.file("tovenquist").string()}, env, work.path);
        ASSERT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
        demo.readFor(Seconds(3));
        ASSERT_TRUE(demo.running()) << demo.out << demo.err;
        ASSERT_EQ(xdotool({"key", "Escape"}), 0);
        EXPECT_EQ(demo.finish(endLimit), 0) << demo.err;

        std::vector<std::string> expected{"oke"};
        if (!c.npot) expected.push_back("non-power-of-two textures not allowed.");
        expected.insert(expected.end(), {deviceLine, resolutionLine, linkedLine});
        std::vector<std::string> lines = demo.outLines();
        ASSERT_GE(lines.size(), expected.size()) << demo.out;
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + static_cast<long>(expected.size())),
                  expected);
        expectEscEnding(lines, expected.size());
        EXPECT_EQ(demo.err, "");
    }
}

// A FIFO in place of the pack or the music would block open() until a
// writer came: each is refused at once with that file's own message.
TEST_F(DemoProcess, SpecialFilesBesideTheDemoAreRefusedWithoutWaiting) {
    const fs::path pack = bin.file("stuff.dat");
    const fs::path music = bin.file("zene.ogg");
    for (const fs::path& file : {pack, music}) {
        SCOPED_TRACE(file.filename().string());
        const fs::path kept = work.path / file.filename();
        fs::rename(file, kept);
        ASSERT_EQ(testsupport::run({"/usr/bin/mkfifo", file.string()}).status, 0);
        const std::string expected = file == pack ? "fatal error: file not found: " + pack.string() + "\n"
                                                  : "oke\n" + deviceLine + "\ncannot play the music file " +
                                                        music.string() + "\n";
        EXPECT_EQ(quickFailure({}), expected);
        EXPECT_EQ(status, 1) << "-1: still waiting";
        EXPECT_EQ(err, "");
        fs::remove(file);
        fs::rename(kept, file);
    }
}

// The disk driver with an output file it cannot create: the device cannot
// start, which is why the music cannot play, and the report says so.
TEST_F(DemoProcess, AnAudioDeviceThatCannotStartIsNamed) {
    const std::string disk = "default output (SDL disk)";
    EXPECT_EQ(quickFailure({{"SDL_AUDIODRIVER", "disk"},
                            {"SDL_DISKAUDIOFILE", (work.path / "no" / "such" / "out.raw").string()}}),
              "oke\nplaying @ " + disk + "\ncannot start the audio device: " + disk + "\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "");
}

// Pictures the decoder must not be handed: one whose Huffman table declares
// more codes than the decoder's tables hold, and 200 bytes that declare
// 11328 x 63743 pixels. Both are decode failures, reported when the texture
// is made from them.
TEST_F(DemoProcess, CraftedPicturesEndTheStartWithTheDecodeFailure) {
    const fs::path pack = bin.file("stuff.dat");
    const std::vector<std::uint8_t> good = testsupport::readFile(pack);
    const std::string name = "Data/background1_2048_1280_flipped.jpg";  // the first texture loaded
    const std::vector<PackEntry> entries = packEntries(good);
    auto it = std::find_if(entries.begin(), entries.end(), [&](const PackEntry& e) { return e.name == name; });
    ASSERT_NE(it, entries.end());

    packtest::TestJpeg tooManyCodes;
    tooManyCodes.acCounts = {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255};
    packtest::TestJpeg huge;
    huge.width = 11328;
    huge.height = 63743;
    for (const packtest::TestJpeg& picture : {tooManyCodes, huge}) {
        SCOPED_TRACE(picture.width);
        std::vector<std::uint8_t> bad(good.begin(), good.begin() + static_cast<long>(it->header));
        std::vector<std::uint8_t> entry = packtest::buildPack({{name, picture.build(), 1}});
        bad.insert(bad.end(), entry.begin(), entry.end());
        bad.insert(bad.end(), good.begin() + static_cast<long>(it->header + 88 + it->length), good.end());
        testsupport::writeFile(pack, bad);
        EXPECT_EQ(quickFailure({}), "oke\n" + deviceLine + "\n");
        EXPECT_EQ(status, 1);
        EXPECT_EQ(err, "tovenquist: fromRight: the image could not be decoded\n");
    }
}

// 40 MB of zero bytes after the music's last page: the start-up costs no
// more than 2 s longer than with the clean file (the decoder's own search
// for the last page took minutes), and the music plays. The cost is counted
// in CPU time up to the picture-size line, which follows the opening of the
// music: wall time of the same work grows with the load of the machine.
TEST_F(DemoProcess, MusicWithJunkAfterItsLastPageStartsAsQuickly) {
    const fs::path music = bin.file("zene.ogg");
    const std::vector<std::uint8_t> clean = testsupport::readFile(music);
    std::vector<std::uint8_t> junk = clean;
    junk.resize(clean.size() + 40000000, 0);

    // CPU seconds to the picture-size line; the demo then plays and ends on ESC.
    auto startUp = [&](const std::vector<std::uint8_t>& track) {
        testsupport::writeFile(music, track);
        Child demo = start();
        EXPECT_TRUE(demo.waitForLine(resolutionLine, startUpLimit)) << demo.out << demo.err;
        const double seconds = demo.running() ? demo.cpuSeconds() : 1e9;
        EXPECT_TRUE(demo.waitForLine(linkedLine, startUpLimit)) << demo.out << demo.err;
        demo.readFor(Seconds(1));
        EXPECT_TRUE(demo.running()) << demo.out << demo.err;
        EXPECT_EQ(xdotool({"key", "Escape"}), 0);
        EXPECT_EQ(demo.finish(endLimit), 0) << demo.err;
        EXPECT_EQ(demo.err, "");
        return seconds;
    };
    // The least of up to three runs each, taken by turns (the junk costs a
    // tenth of a second).
    double cleanSeconds = 1e9, junkSeconds = 1e9;
    for (int pair = 0; pair < 3 && (pair == 0 || junkSeconds >= cleanSeconds + 2.0); ++pair) {
        cleanSeconds = std::min(cleanSeconds, startUp(clean));
        junkSeconds = std::min(junkSeconds, startUp(junk));
    }
    RecordProperty("clean_start_up_cpu_s", std::to_string(cleanSeconds));
    RecordProperty("junk_start_up_cpu_s", std::to_string(junkSeconds));
    EXPECT_LT(junkSeconds, cleanSeconds + 2.0) << "clean " << cleanSeconds << " CPU s, with junk " << junkSeconds << " CPU s";
}

}  // namespace
