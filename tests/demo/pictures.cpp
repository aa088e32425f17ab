// The demo's pictures at fixed music positions, checked against digests
// recorded from a known-good build. The real pack of the build (its generated
// pictures and the shader sources), the start-up's own graphics steps and the
// real frame entry, on an X server of its own at 640x400; each frame is read
// back from the window's back buffer before any swap, the software
// renderer pinned to one processor feature set.
//
// Every pixel counts: a change of the drawing code that is meant to leave the
// pictures as they are must leave these digests as they are. A change that is
// meant to alter a picture records the new digests (TOVEN_PRINT_DIGESTS=1
// prints the table as it is today).

#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "GlContext.hpp"
#include "demo/Demo.hpp"
#include "demo/FrameDriver.hpp"
#include "files/ExePath.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"
#include "framework/Base.hpp"
#include "framework/FrameReset.hpp"
#include "music/DemoClock.hpp"
#include "state/MusicLink.hpp"
#include "util/Noise.hpp"

namespace {

namespace base = framework::opengl::base;

constexpr int screenWidth = 640;
constexpr int screenHeight = 400;

float position = 0.0f;
float readPosition() { return position; }

void startDemoGraphics() {
    static bool started = false;
    if (started) return;
    started = true;
    // The software renderer compiles its shaders for the processor's own
    // vector units, and the pixels differ in their last bits between, say,
    // AVX-512 and SSE 4.1. Pinned to SSE 4.1, which every x86-64 machine
    // that runs the tests has, the pictures are the same everywhere.
    setenv("GALLIUM_OVERRIDE_CPU_CAPS", "sse4.1", 1);
    testsupport::ensureGlContextOnOwnServer(screenWidth, screenHeight);
    base::windowSizeCell.replace({screenWidth, screenHeight});
    if (!base::npotCell.isSet()) base::npotCell.replace(true);
    globalstate::setMusicLink(globalstate::positionOnlyLink(readPosition));
    files::exepath::setBasePath(std::string(TOVEN_BIN_DIR) + "/");
    files::packed::loadPackTable(std::string(TOVEN_BIN_DIR) + "/" + files::packed::packFileName);
    noise::initNoise();
    demo::setupGraphics();
}

// One frame as the framework's display callback draws it, without the swap.
std::string frameDigest(float ms) {
    position = ms;
    framework::opengl::framereset::beginFrame();
    glClear(framework::opengl::framereset::frameClearBuffers);
    demo::framedriver::demoFrame();
    glFinish();
    glReadBuffer(GL_BACK);
    // What the screen shows: red, green and blue. The window's alpha channel
    // is never shown, and nothing in a frame reads it back.
    const std::vector<std::uint8_t> rgba = testsupport::readPixelsRGBA(0, 0, screenWidth, screenHeight);
    std::vector<std::uint8_t> pixels;
    pixels.reserve(rgba.size() / 4 * 3);
    for (std::size_t i = 0; i < rgba.size(); i += 4) pixels.insert(pixels.end(), &rgba[i], &rgba[i + 3]);
    return files::md5::showMD5(files::md5::md5OfBuffer(pixels.data(), static_cast<std::int32_t>(pixels.size())));
}

// The music position of a main-part beat, with the beat as the main part
// writes it (0.43478259 s). The recorded pictures are of these positions.
float mainBeatMs(double beat) {
    return static_cast<float>(double{democlock::demoStartOffsetMs} + democlock::titleLengthMs +
                              beat * 434.78259);
}

struct Shot {
    const char* what;
    float ms;
    const char* digest;
};

std::vector<Shot> shots() {
    return {
        {"before beat zero", 1000.0f, "f94cb3b3:e98ff7f1:7d229dc5:07aef15c"},
        {"title", 9000.0f, "5ed67a55:d0586734:46fe4355:1e5a64a9"},
        {"title, fading", 15200.0f, "4f210616:e8896712:0439e5c0:dab3ff9f"},
        {"beat 4.5", mainBeatMs(4.5), "05be9efc:1e8470f9:6980e345:31cd3d49"},
        {"beat 20.25 (black flicker)", mainBeatMs(20.25), "7810718f:8e30ddef:04a1b19d:2cc248d8"},
        {"beat 60.5 (rainbow)", mainBeatMs(60.5), "abc6054c:6dac29fe:1cbfbe6d:ca546d17"},
        {"beat 100.25 (noise)", mainBeatMs(100.25), "aa990243:61fd7f69:6d01f1e7:e0d0e08b"},
        {"beat 140.5 (white flash)", mainBeatMs(140.5), "7e073220:3d0afb6b:0c6c0088:8d09044c"},
        {"beat 160.5 (growing, even)", mainBeatMs(160.5), "379c573b:72456b98:ef272157:1993f38b"},
        {"beat 161.5 (growing, odd)", mainBeatMs(161.5), "ee3d0bf3:7e417ad7:edcb52c7:59f95012"},
        {"beat 163.75 (overlay)", mainBeatMs(163.75), "14f728d9:ab5ae073:87058853:de1e8477"},
        {"beat 200.5", mainBeatMs(200.5), "c3156626:0eda02d8:8dc725e8:8b23b8cb"},
        {"beat 230.25 (rings)", mainBeatMs(230.25), "87d9fa8d:ab980254:97c51fad:e5bb260b"},
        {"beat 262.5", mainBeatMs(262.5), "861e51df:38c06520:1079ea38:b8ab93a1"},
        {"beat 300.5", mainBeatMs(300.5), "3d22de2a:13db34e8:2a3681e5:ea4921cc"},
        {"beat 322.5 (fade to black)", mainBeatMs(322.5), "dcf0e848:ce79966a:04525395:f939226a"},
        {"beat 330", mainBeatMs(330.0), "f94cb3b3:e98ff7f1:7d229dc5:07aef15c"},
    };
}

TEST(DemoPictures, EveryPictureMatchesItsRecordedDigest) {
    startDemoGraphics();
    const bool print = std::getenv("TOVEN_PRINT_DIGESTS") != nullptr;
    for (const Shot& shot : shots()) {
        const std::string digest = frameDigest(shot.ms);
        if (print) std::printf("        {\"%s\", %s, \"%s\"},\n", shot.what, "?", digest.c_str());
        EXPECT_EQ(digest, shot.digest) << shot.what << " at " << shot.ms << " ms";
    }
}

// A frame depends on its music position only, not on the frames before it.
TEST(DemoPictures, APictureDoesNotDependOnTheFrameBefore) {
    startDemoGraphics();
    const float growing = mainBeatMs(161.5);
    const std::string alone = frameDigest(growing);
    frameDigest(mainBeatMs(230.25));
    EXPECT_EQ(frameDigest(growing), alone);
    frameDigest(mainBeatMs(100.25));
    EXPECT_EQ(frameDigest(growing), alone);
}

}  // namespace
