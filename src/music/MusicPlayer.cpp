/*
 * Loads libbass.so with dlopen, fetches the entry points by name with dlsym into an EntryPoints
 * table, and keeps the handle, the table, the stream handle and derived numbers in process-wide
 * cells. Each operation reads the table through bass() and checks the slot it needs before calling
 * it. musicCheckVersion loads the library and counts devices, musicInit opens the output and
 * stores the latency, and openStream creates the stream and stores its length. Every position
 * reader converts frames from positionFrames. musicShutdown clears the handle, the table and the
 * stream, so loadBass can load again.
 */
#include "music/MusicPlayer.hpp"

#include <dlfcn.h>

#include <climits>
#include <cmath>
#include <exception>

#include "audio/BassApi.hpp"
#include "files/ExePath.hpp"
#include "util/Cell.hpp"
#include "util/Conversions.hpp"
#include "util/Failure.hpp"

namespace musicplayer {
namespace {

using conversions::truncateToInt32;  // towards zero, saturating, NaN gives 0

// One slot per entry point, in the order loadBass fetches them.
struct EntryPoints {
    decltype(&BASS_SetDevice) setDevice = nullptr;
    decltype(&BASS_Free) free = nullptr;
    decltype(&BASS_Start) start = nullptr;
    decltype(&BASS_Stop) stop = nullptr;
    decltype(&BASS_Pause) pause = nullptr;
    decltype(&BASS_SetConfig) setConfig = nullptr;
    decltype(&BASS_GetConfig) getConfig = nullptr;
    decltype(&BASS_GetVersion) getVersion = nullptr;
    decltype(&BASS_GetDeviceDescription) getDeviceDescription = nullptr;
    decltype(&BASS_Init) init = nullptr;
    decltype(&BASS_StreamCreateFile) streamCreateFile = nullptr;
    decltype(&BASS_StreamFree) streamFree = nullptr;
    decltype(&BASS_ChannelBytes2Seconds) channelBytes2Seconds = nullptr;
    decltype(&BASS_ChannelGetLength) channelGetLength = nullptr;
    decltype(&BASS_ChannelSetPosition) channelSetPosition = nullptr;
    decltype(&BASS_ChannelGetPosition) channelGetPosition = nullptr;
    decltype(&BASS_ChannelPlay) channelPlay = nullptr;
    decltype(&BASS_ChannelPause) channelPause = nullptr;
    decltype(&BASS_ErrorGetCode) errorGetCode = nullptr;
    decltype(&BASS_SetVolume) setVolume = nullptr;
    decltype(&BASS_ChannelSetAttributes) channelSetAttributes = nullptr;
    decltype(&BASS_ChannelGetAttributes) channelGetAttributes = nullptr;
};

// The player's cells: plain values, constant-initialized, so nothing is torn
// down at exit while the library's audio thread may still run.
using util::cell::ValueCell;
constinit ValueCell<void*> libraryCell{"bassLibrary", nullptr};
constinit ValueCell<EntryPoints> entryPointsCell{"bassEntryPoints", EntryPoints{}};
constinit ValueCell<std::uint32_t> streamCell{"musicStream", 0};
constinit ValueCell<int> deviceCountCell{"audioDeviceCount", 0};
constinit ValueCell<int> latencyFramesCell{"latencyFrames", 0};
constinit ValueCell<int> lengthMsCell{"musicLength", 0};
constinit ValueCell<int> lastErrorCell{"lastAudioError", 0};

const EntryPoints& bass() { return entryPointsCell.read(); }
std::uint32_t stream() { return streamCell.read(); }

template <typename F>
void fetch(void* library, F& slot, const char* name) {
    // dlsym yields nullptr for an absent symbol, which leaves the slot null, so callers that check
    // it skip the call.
    slot = reinterpret_cast<F>(dlsym(library, name));
}

void storeError() {
    // Without the error entry point the code stored is bassErrorNotInit.
    lastErrorCell.replace(bass().errorGetCode ? bass().errorGetCode() : bassErrorNotInit);
}

// The frame count of the playback position: the byte position shifted right
// by two, its low 32 bits as int32, plus the latency, wrapping in 32 bits.
// Returns false when there is no library to ask.
bool positionFrames(std::int32_t& frames) {
    if (!bass().channelGetPosition) return false;
    std::uint64_t bytes = bass().channelGetPosition(stream());
    // Shifting right by two turns bytes into frames at 4 bytes per frame: 176400 bytes give 44100
    // frames, one second.
    std::uint32_t low = static_cast<std::uint32_t>(bytes >> 2);
    // The latency is added in uint32, so a sum past the int32 range wraps instead of overflowing
    // signed arithmetic.
    frames = static_cast<std::int32_t>(low + static_cast<std::uint32_t>(latencyFramesCell.read()));
    return true;
}

}  // namespace

void loadBassFrom(const std::string& libraryPath) {
    // A second call keeps the first handle and table.
    if (libraryCell.read()) return;
    void* library = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        failure::printLine("fatal error while loading bass.dll");
        return;
    }
    libraryCell.replace(library);
    EntryPoints entries;
    fetch(library, entries.setDevice, "BASS_SetDevice");
    fetch(library, entries.free, "BASS_Free");
    fetch(library, entries.start, "BASS_Start");
    fetch(library, entries.stop, "BASS_Stop");
    fetch(library, entries.pause, "BASS_Pause");
    fetch(library, entries.setConfig, "BASS_SetConfig");
    fetch(library, entries.getConfig, "BASS_GetConfig");
    fetch(library, entries.getVersion, "BASS_GetVersion");
    fetch(library, entries.getDeviceDescription, "BASS_GetDeviceDescription");
    fetch(library, entries.init, "BASS_Init");
    fetch(library, entries.streamCreateFile, "BASS_StreamCreateFile");
    fetch(library, entries.streamFree, "BASS_StreamFree");
    fetch(library, entries.channelBytes2Seconds, "BASS_ChannelBytes2Seconds");
    fetch(library, entries.channelGetLength, "BASS_ChannelGetLength");
    fetch(library, entries.channelSetPosition, "BASS_ChannelSetPosition");
    fetch(library, entries.channelGetPosition, "BASS_ChannelGetPosition");
    fetch(library, entries.channelPlay, "BASS_ChannelPlay");
    fetch(library, entries.channelPause, "BASS_ChannelPause");
    fetch(library, entries.errorGetCode, "BASS_ErrorGetCode");
    fetch(library, entries.setVolume, "BASS_SetVolume");
    fetch(library, entries.channelSetAttributes, "BASS_ChannelSetAttributes");
    fetch(library, entries.channelGetAttributes, "BASS_ChannelGetAttributes");
    // The table is written with one replace, after all 22 slots are filled.
    entryPointsCell.replace(entries);
}

void loadBass() {
    if (libraryCell.read()) return;
    std::string directory;
    try {
        directory = files::exepath::splitFileName(files::exepath::executablePath()).directory;
    } catch (const std::exception&) {
        // No path to the executable: the load below fails and says so.
        directory = "/nonexistent/";
    }
    loadBassFrom(directory + "libbass.so");
}

int musicCheckVersion() {
    loadBass();
    if (!libraryCell.read() || !bass().getVersion) return 0;
    // The high 16 bits of the version must be 0x0203; any other value returns 0 and leaves the
    // device count as it was.
    if ((bass().getVersion() >> 16) != 0x0203u) return 0;
    int count = 0;
    if (bass().getDeviceDescription) {
        // Descriptions are probed at 1, 2, ... until the first null: with devices 1 and 2
        // described, the probe of 3 returns null and the count is 2.
        while (count < INT_MAX &&
               bass().getDeviceDescription(static_cast<std::uint32_t>(count) + 1u) != nullptr) {
            ++count;
        }
    }
    deviceCountCell.replace(count);
    return 1;
}

int musicDeviceCount() { return deviceCountCell.read(); }

const char* musicDeviceName(int device) {
    if (!bass().getDeviceDescription) return "";
    const char* description = bass().getDeviceDescription(static_cast<std::uint32_t>(device));
    return description ? description : "";
}

int musicInit(int device) {
    // init is called only when present; a missing entry point and a failed init both store an
    // error code and return 0.
    if (!bass().init || !bass().init(device, 44100, 0, nullptr, nullptr)) {
        storeError();
        return 0;
    }
    std::uint32_t period = bass().getConfig ? bass().getConfig(bassConfigBuffer) : 0;
    // The buffer length in ms times 44100 times 0.0005 is half the buffer in frames: 500 ms gives
    // 11025 frames, which are added to every position read. Without getConfig the latency is 0.
    latencyFramesCell.replace(truncateToInt32((static_cast<double>(period) * 44100.0) * 0.0005));
    return 1;
}

namespace {

int openStream(int fromMemory, const void* source) {
    // The stream cell is replaced even when the open fails, so a failed open leaves stream 0.
    streamCell.replace(bass().streamCreateFile ? bass().streamCreateFile(fromMemory, source, 0, 0, bassFlagPrescan)
                                               : 0);
    if (stream() == 0) {
        storeError();
        return 0;
    }
    std::uint64_t bytes = bass().channelGetLength ? bass().channelGetLength(stream()) : 0;
    float seconds = bass().channelBytes2Seconds ? bass().channelBytes2Seconds(stream(), bytes)
                                              : 0.0f;
    // The length goes from bytes to seconds through the library, then to ms in double: 180.5 s
    // gives 180500, truncated toward zero into lengthMsCell.
    float ms = static_cast<float>(static_cast<double>(seconds) * 1000.0);
    lengthMsCell.replace(truncateToInt32(ms));
    return 1;
}

}  // namespace

int musicLoadFile(const char* fileName) { return openStream(0, fileName); }

// The first argument 1 tells streamCreateFile that the source is memory; 0 means a file name.
int musicLoadMemory(const void* data) { return openStream(1, data); }

void musicPlay() {
    if (bass().channelPlay) bass().channelPlay(stream(), 0);
}

void musicPause() {
    if (bass().channelPause) bass().channelPause(stream());
}

int musicPositionFrames() {
    std::int32_t f = 0;
    return positionFrames(f) ? f : 0;
}

float musicPositionMs() {
    std::int32_t f = 0;
    if (!positionFrames(f)) return 0.0f;
    // The factor is 1000/44100 ms per frame: 44100 frames give 1000 ms.
    return static_cast<float>(static_cast<double>(f) * 0.022675736961451247);
}

int musicPositionMsInt() {
    std::int32_t f = 0;
    if (!positionFrames(f)) return 0;
    // The same factor, truncated toward zero: 22050 frames give 500 ms.
    return truncateToInt32(static_cast<double>(f) * 0.022675736961451247);
}

float musicPositionSeconds() {
    std::int32_t f = 0;
    if (!positionFrames(f)) return 0.0f;
    return static_cast<float>(f / 44100);
}

float musicPositionBeats170() {
    std::int32_t f = 0;
    if (!positionFrames(f)) return 0.0f;
    // The factor is 170/(60 * 44100) beats per frame: 2646000 frames, 60 s, give 170 beats.
    return static_cast<float>(static_cast<double>(f) * 6.424792139077853e-05);
}

void musicSeekMs(int ms) {
    if (!bass().channelSetPosition) return;
    // The factor 176.4 is 44100 frames * 4 bytes / 1000 ms: 1000 ms seeks to byte 176400. The
    // int32 byte count is sign-extended through int64 before the widening to uint64.
    std::int32_t bytes = truncateToInt32(static_cast<double>(ms) * 176.4);
    bass().channelSetPosition(stream(),
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(bytes)));
}

int musicLengthMs() { return lengthMsCell.read(); }

void musicSetVolume(int volume) {
    if (!bass().channelGetAttributes || !bass().channelSetAttributes) return;
    std::uint32_t frequency = 0;
    std::uint32_t current = 0;
    int pan = 0;
    // The current frequency and pan are read back so that only the volume changes; the old volume
    // in current is not used.
    bass().channelGetAttributes(stream(), &frequency, &current, &pan);
    bass().channelSetAttributes(stream(), static_cast<int>(frequency), volume, pan);
}

void musicSetMasterVolume(float volume) {
    if (!bass().setVolume) return;
    // Example: 0.756 gives 75.6, which rounds to 76. Results are clamped to 0..100, and NaN
    // selects 100.
    double r = std::round(static_cast<double>(volume) * 100.0);
    std::uint32_t level = 100;
    if (!std::isnan(r)) {
        if (r < 0.0) r = 0.0;
        if (r > 100.0) r = 100.0;
        level = static_cast<std::uint32_t>(r);
    }
    bass().setVolume(level);
}

void musicShutdown() {
    // The stream and the output are released through the library's own entry points before
    // dlclose; the table is then emptied, so later calls find null slots.
    if (stream() != 0 && bass().streamFree) bass().streamFree(stream());
    if (bass().free) bass().free();
    if (libraryCell.read()) dlclose(libraryCell.read());
    libraryCell.replace(nullptr);
    entryPointsCell.replace(EntryPoints{});
    streamCell.replace(0);
}

int lastAudioError() { return lastErrorCell.read(); }

}  // namespace musicplayer
