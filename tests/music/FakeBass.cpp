// A scripted stand-in for the audio library. Built twice: complete, and with
// FAKE_BASS_PARTIAL only the version and device entry points.
#include "FakeBass.hpp"

#include <cstring>

#include "audio/BassApi.hpp"

namespace {
// The single state that every entry point reads and writes; fakeBassState hands its address to the
// tests.
FakeBassState state;

// A letter is added only while a terminating zero still fits, so the log stays a C string; calls
// past 511 letters are not recorded.
void note(char c) {
    std::size_t n = std::strlen(state.log);
    if (n + 1 < sizeof state.log) state.log[n] = c;
}
}  // namespace

extern "C" {

TOVEN_BASS_API FakeBassState* fakeBassState() { return &state; }

std::uint32_t BASS_GetVersion() {
    note('v');
    return state.version;
}

const char* BASS_GetDeviceDescription(std::uint32_t device) {
    note('d');
    // Only the first 16 device numbers are kept. Devices 0 to 7 get their scripted description,
    // which may be null, and any other number gets null.
    if (state.askedDeviceCount < 16) state.askedDevices[state.askedDeviceCount++] = static_cast<int>(device);
    return device < 8 ? state.descriptions[device] : nullptr;
}

#ifndef FAKE_BASS_PARTIAL
// The comma operator logs the letter and then returns 1.
int BASS_SetDevice(std::uint32_t) { return note('S'), 1; }
int BASS_Free() { return note('F'), 1; }
int BASS_Start() { return note('T'), 1; }
int BASS_Stop() { return note('O'), 1; }
int BASS_Pause() { return note('U'), 1; }
std::uint32_t BASS_SetConfig(std::uint32_t, std::uint32_t) { return note('C'), 1; }

std::uint32_t BASS_GetConfig(std::uint32_t option) {
    note('g');
    // The option asked for is recorded, and the scripted value is returned whatever the option.
    state.configOption = option;
    return state.config;
}

// The arguments are stored as ints in initArgs in the order device, frequency, flags. initWindow
// and initDriver start non-null, so a null that is passed becomes visible.
int BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void* window, void* driver) {
    note('i');
    state.initArgs[0] = device;
    state.initArgs[1] = static_cast<int>(frequency);
    state.initArgs[2] = static_cast<int>(flags);
    state.initWindow = window;
    state.initDriver = driver;
    return state.initResult;
}

// The create fields start at -1 and 99, so any value passed, even 0, shows.
std::uint32_t BASS_StreamCreateFile(int fromMemory, const void* file, std::uint32_t offset,
                                    std::uint32_t length, std::uint32_t flags) {
    note('c');
    state.createFromMemory = fromMemory;
    state.createSource = file;
    state.createOffset = offset;
    state.createLength = length;
    state.createFlags = flags;
    return state.streamHandle;
}

int BASS_StreamFree(std::uint32_t stream) {
    note('f');
    state.freedStream = stream;
    return 1;
}

float BASS_ChannelBytes2Seconds(std::uint32_t channel, std::uint64_t bytes) {
    note('b');
    // Each channel call overwrites lastHandle, so it holds the handle of the most recent one.
    state.lastHandle = channel;
    state.bytesToSeconds = bytes;
    return state.seconds;
}

std::uint64_t BASS_ChannelGetLength(std::uint32_t channel) {
    note('l');
    state.lastHandle = channel;
    return state.lengthBytes;
}

int BASS_ChannelSetPosition(std::uint32_t channel, std::uint64_t bytes) {
    note('s');
    state.lastHandle = channel;
    state.seekBytes = bytes;
    return 1;
}

std::uint64_t BASS_ChannelGetPosition(std::uint32_t channel) {
    note('p');
    state.lastHandle = channel;
    return state.position;
}

int BASS_ChannelPlay(std::uint32_t channel, int restart) {
    note('P');
    state.lastHandle = channel;
    state.playRestart = restart;
    return 1;
}

int BASS_ChannelPause(std::uint32_t channel) {
    note('Z');
    state.lastHandle = channel;
    return 1;
}

int BASS_ErrorGetCode() { return note('e'), state.errorCode; }

int BASS_SetVolume(std::uint32_t volume) {
    note('V');
    state.masterVolume = volume;
    return 1;
}

int BASS_ChannelSetAttributes(std::uint32_t channel, int frequency, int volume, int pan) {
    note('A');
    state.lastHandle = channel;
    state.setAttrs[0] = frequency;
    state.setAttrs[1] = volume;
    state.setAttrs[2] = pan;
    return 1;
}

int BASS_ChannelGetAttributes(std::uint32_t channel, std::uint32_t* frequency,
                              std::uint32_t* volume, int* pan) {
    // The scripted attributes are written through the three out pointers, which are used without a
    // null check.
    note('a');
    state.lastHandle = channel;
    *frequency = state.attrFrequency;
    *volume = state.attrVolume;
    *pan = state.attrPan;
    return 1;
}
#endif

}  // extern "C"
