// The typed face of the music player for the rest of the program: truth
// values, integers, floats and texts in place of the player's native results.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "music/DemoClock.hpp"
#include "util/Conversions.hpp"

namespace music {

// Music position of beat 0, in milliseconds.
using democlock::demoStartOffsetMs;

bool checkAudioLibrary();
int getAudioDeviceCount();
// The device numbers 1..getAudioDeviceCount(); empty when there is none.
std::vector<int> getAudioDevices();
// "" when the device has no description.
std::string getAudioDeviceName(int device);
bool initAudioDevice(int device);
// The player's raw 1 / 0.
int loadMusicPath(const char* path);
// The path's bytes are passed unchanged (Linux paths are bytes).
bool loadMusic(const std::string& path);
bool loadMusicFromMemory(const void* data);
void playMusic();
void pauseMusic();
void seekMusicMs(int ms);
void setMusicVolume(int volume);
void shutdownMusic();
int getMusicLengthMs();
// The music position less demoStartOffsetMs, negative before beat 0.
float getDemoTimeMs();
int getDemoTimeMsInt();

// A process-wide float cell that nothing writes: the readers see 0.0.
float readMusicFloat();
float readMusicFloatScaled();
std::int64_t readMusicFloatRounded();

// Rounds to the nearest integer, halves to the even neighbour; NaN gives 0
// and values beyond the 64-bit range saturate (conversions::nearestEvenToInt64).
inline std::int64_t roundHalfEven(float x) { return conversions::nearestEvenToInt64(x); }

}  // namespace music
