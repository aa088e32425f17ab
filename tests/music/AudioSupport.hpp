// Helpers of the tests that run our audio library for real: tones made with
// sox and oggenc, files decoded with sox, the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// Encodes a tone with sox and oggenc into dir/name: seconds long, at rate and
// channels.
std::string makeOgg(const std::string& dir, const std::string& name, double seconds, int rate,
                    int channels);

// Milliseconds on the monotonic clock.
double nowMs();
void sleepMs(double ms);

// Decodes a file with sox into signed 16-bit little-endian stereo frames at
// 44100 Hz (or mono with channels = 1).
std::vector<std::int16_t> soxDecode(const std::string& path, int channels = 2);

}  // namespace audiotest
