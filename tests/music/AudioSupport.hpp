// Helpers of the tests that run our audio library for real: scratch files,
// external tools, the wall clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace audiotest {

// A fresh scratch directory for one test.
std::string scratchDirectory();

// Runs a shell command; true when it exits with status 0.
bool run(const std::string& command);

// Runs a shell command and returns its standard output.
std::string output(const std::string& command);

// Encodes a tone with sox and oggenc: seconds long, at rate and channels.
std::string makeOgg(const std::string& dir, const std::string& name, double seconds, int rate,
                    int channels);

std::vector<unsigned char> readFile(const std::string& path);

// Milliseconds on the monotonic clock.
double nowMs();
void sleepMs(double ms);

// Decodes a file with sox into signed 16-bit little-endian stereo frames at
// 44100 Hz (or mono with channels = 1).
std::vector<std::int16_t> soxDecode(const std::string& path, int channels = 2);

}  // namespace audiotest
