// The C interface of the audio output library (interface version 2.3) as the
// music player calls it. The library in this folder defines these functions;
// the player fetches them by name at run time and calls them through pointers
// of the same types, so both sides agree on every argument list.
#pragma once

#include <cstdint>

// Every entry point is exported from the library, which hides everything else.
#define TOVEN_BASS_API __attribute__((visibility("default")))

extern "C" {

// Stream creation flag 4: the stream measures its exact length when it is
// opened (our decoder always does, so the flag is accepted and changes nothing;
// every other flag bit is ignored as well).
inline constexpr std::uint32_t bassFlagPrescan = 4;

// Configuration option 1: the output buffer period in milliseconds.
inline constexpr std::uint32_t bassConfigBuffer = 1;

// Error codes of BASS_ErrorGetCode (our own numbering).
inline constexpr int bassOk = 0;
inline constexpr int bassErrorFileOpen = 1;     // the file cannot be opened
inline constexpr int bassErrorFileFormat = 2;   // not an Ogg Vorbis stream
inline constexpr int bassErrorFormat = 3;       // not 44100 Hz mono or stereo
inline constexpr int bassErrorHandle = 4;       // not a stream handle
inline constexpr int bassErrorPosition = 5;     // seek outside the stream
inline constexpr int bassErrorNotInit = 6;      // the output is not initialised
inline constexpr int bassErrorAlready = 7;      // the output is already initialised
inline constexpr int bassErrorDevice = 8;       // no such device
inline constexpr int bassErrorDriver = 9;       // the output device cannot be opened
inline constexpr int bassErrorParameter = 10;   // an argument out of range
inline constexpr int bassErrorMemory = 11;      // out of memory
inline constexpr int bassErrorNotPlaying = 12;  // the stream is not playing

TOVEN_BASS_API int BASS_SetDevice(std::uint32_t device);
TOVEN_BASS_API int BASS_Free();
TOVEN_BASS_API int BASS_Start();
TOVEN_BASS_API int BASS_Stop();
TOVEN_BASS_API int BASS_Pause();
TOVEN_BASS_API std::uint32_t BASS_SetConfig(std::uint32_t option, std::uint32_t value);
TOVEN_BASS_API std::uint32_t BASS_GetConfig(std::uint32_t option);
TOVEN_BASS_API std::uint32_t BASS_GetVersion();
TOVEN_BASS_API const char* BASS_GetDeviceDescription(std::uint32_t device);
TOVEN_BASS_API int BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void* window,
              void* driverId);
TOVEN_BASS_API std::uint32_t BASS_StreamCreateFile(int fromMemory, const void* file, std::uint32_t offset,
                                    std::uint32_t length, std::uint32_t flags);
TOVEN_BASS_API int BASS_StreamFree(std::uint32_t stream);
TOVEN_BASS_API float BASS_ChannelBytes2Seconds(std::uint32_t channel, std::uint64_t bytes);
TOVEN_BASS_API std::uint64_t BASS_ChannelGetLength(std::uint32_t channel);
TOVEN_BASS_API int BASS_ChannelSetPosition(std::uint32_t channel, std::uint64_t bytes);
TOVEN_BASS_API std::uint64_t BASS_ChannelGetPosition(std::uint32_t channel);
TOVEN_BASS_API int BASS_ChannelPlay(std::uint32_t channel, int restart);
TOVEN_BASS_API int BASS_ChannelPause(std::uint32_t channel);
TOVEN_BASS_API int BASS_ErrorGetCode();
TOVEN_BASS_API int BASS_SetVolume(std::uint32_t volume);
TOVEN_BASS_API int BASS_ChannelSetAttributes(std::uint32_t channel, int frequency, int volume, int pan);
TOVEN_BASS_API int BASS_ChannelGetAttributes(std::uint32_t channel, std::uint32_t* frequency,
                              std::uint32_t* volume, int* pan);

}  // extern "C"
