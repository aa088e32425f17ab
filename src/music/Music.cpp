/*
 * Turns the music player's integer and C-string results into truth values, vectors and strings,
 * and derives demo time from the player's position by subtracting the 2000 ms start offset. Nearly
 * every function forwards one call to musicplayer, so they share the player's state.
 */
#include "music/Music.hpp"

#include "music/MusicPlayer.hpp"
#include "util/Cell.hpp"

namespace music {
namespace {

// Nothing writes it; a plain value, so nothing is destroyed at exit.
constinit util::cell::ValueCell<float> musicFloatCell{"musicFloatCell", 0.0f};

}  // namespace

bool checkAudioLibrary() { return musicplayer::musicCheckVersion() != 0; }

int getAudioDeviceCount() { return musicplayer::musicDeviceCount(); }

// Device numbers start at 1, as the player counts descriptions 1, 2, ...: a count of 3 gives {1,
// 2, 3}, and a count of 0 gives an empty vector.
std::vector<int> getAudioDevices() {
    std::vector<int> devices;
    int count = getAudioDeviceCount();
    for (int device = 1; device <= count; ++device) devices.push_back(device);
    return devices;
}

std::string getAudioDeviceName(int device) { return musicplayer::musicDeviceName(device); }

bool initAudioDevice(int device) { return musicplayer::musicInit(device) != 0; }

int loadMusicPath(const char* path) { return musicplayer::musicLoadFile(path); }

bool loadMusic(const std::string& path) { return loadMusicPath(path.c_str()) != 0; }

bool loadMusicFromMemory(const void* data) { return musicplayer::musicLoadMemory(data) != 0; }

void playMusic() { musicplayer::musicPlay(); }

void pauseMusic() { musicplayer::musicPause(); }

void seekMusicMs(int ms) { musicplayer::musicSeekMs(ms); }

void setMusicVolume(int volume) { musicplayer::musicSetVolume(volume); }

void shutdownMusic() { musicplayer::musicShutdown(); }

int getMusicLengthMs() { return musicplayer::musicLengthMs(); }

float getDemoTimeMs() { return musicplayer::musicPositionMs() - demoStartOffsetMs; }

int getDemoTimeMsInt() {
    // 32-bit wrap-around without signed overflow.
    constexpr auto offset = static_cast<std::uint32_t>(demoStartOffsetMs);
    // A position of 500 ms becomes 500 - 2000 in uint32, which wraps to 4294965796 and comes back
    // as -1500 after the cast to int32.
    auto ms = static_cast<std::uint32_t>(musicplayer::musicPositionMsInt());
    return static_cast<std::int32_t>(ms - offset);
}

float readMusicFloat() { return musicFloatCell.read(); }

float readMusicFloatScaled() { return musicFloatCell.read() * 0.001f; }

// The cell holds 0.0, so this gives 0, and readMusicFloatScaled gives 0.0.
std::int64_t readMusicFloatRounded() { return roundHalfEven(musicFloatCell.read()); }

}  // namespace music
