// The real music player on SDL's dummy output, which plays in real time,
// with an eight-second 440 Hz stereo tone (made with sox) as its stream.
// Header-only: the support library does not link the music library; its
// users do.
#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Files.hpp"
#include "Process.hpp"
#include "music/MusicPlayer.hpp"

namespace testsupport {

// Loads the audio library, opens device 1 and the tone (under the file name
// in a scratch directory of this process, kept while the process runs); a
// failed step fails the calling test.
inline void openPlayerWithTone(const std::string& fileName) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static const TempDir scratch;
    const std::string path = scratch.str() + "/" + fileName;
    const RunResult made = run({"sox", "-q", "-n", "-r", "44100", "-c", "2", path, "synth", "8", "sine", "440"});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(musicplayer::musicCheckVersion(), 1);
    ASSERT_GE(musicplayer::musicDeviceCount(), 1);
    ASSERT_EQ(musicplayer::musicInit(1), 1);
    ASSERT_EQ(musicplayer::musicLoadFile(path.c_str()), 1);
}

}  // namespace testsupport
