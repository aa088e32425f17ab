// The music player: loads the audio output library (libbass.so beside the
// executable) at run time, opens the demo's one music stream, plays and
// pauses it and reports its position. musicPositionMs is the demo's clock.
//
// The player assumes 44100 sample frames per second at 4 bytes per frame.
// Every operation is harmless (returns 0, "" or 0.0, or does nothing) while
// the library is not loaded or lacks the entry point the operation needs.
#pragma once

#include <cstdint>
#include <string>

namespace musicplayer {

// Loads libbass.so from the executable's directory and fetches its 22 entry
// points. Prints "fatal error while loading bass.dll" when the library cannot
// be loaded; does nothing when a library is already loaded.
void loadBass();

// The same from an explicit path to the library.
void loadBassFrom(const std::string& libraryPath);

// Loads the library, checks interface version 2.3 and counts the output
// devices 1, 2, ... up to the first without a description. 1 = usable.
int musicCheckVersion();
int musicDeviceCount();
// The device's description, or "" when there is none. Owned by the library.
const char* musicDeviceName(int device);
// Opens the device at 44100 Hz; 1 = success.
int musicInit(int device);
// Opens the music stream from a file; 1 = success, 0 when the file is missing
// or cannot be decoded.
int musicLoadFile(const char* fileName);
// Opens the music stream from memory. No length is passed, so the library
// refuses it (returns 0).
int musicLoadMemory(const void* data);
void musicPlay();
void musicPause();

int musicPositionFrames();
float musicPositionMs();
int musicPositionMsInt();
float musicPositionSeconds();
float musicPositionBeats170();

void musicSeekMs(int ms);
int musicLengthMs();
void musicSetVolume(int volume);
// 1.0 = full volume.
void musicSetMasterVolume(float volume);
// Frees the stream, the output and the library, and clears the entry points.
void musicShutdown();

// The error code of the last failed initialisation or open (0 = none yet).
int lastAudioError();

}  // namespace musicplayer
