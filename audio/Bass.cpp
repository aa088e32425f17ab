// Our audio output library: Ogg Vorbis streams decoded with libvorbisfile and
// mixed into one SDL2 output device at 44100 Hz, 16-bit stereo.
//
// Positions and lengths are in bytes of that format (4 bytes per frame). A
// playing stream's position is the first frame of the block SDL took last
// plus the time since SDL took it (by a monotonic clock, at most the block's
// length), so it moves between callbacks, never goes backwards while playing
// and stands still while paused.
//
// All state lives in one object created on first use and never destroyed:
// SDL's audio thread may still run while the process exits.
//
// A stream opens only a regular file (a FIFO or a device is refused without
// waiting on it) of at most maxStreamBytes, and ends at the end of its last
// whole Ogg page: junk after that page is cut off before libvorbisfile sees
// the file, as its search for the last page costs time quadratic in the
// junk's size.

#include <SDL.h>
#include <fcntl.h>
#include <ogg/ogg.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BassApi.hpp"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int outputRate = 44100;
constexpr std::uint32_t bytesPerFrame = 4;
constexpr std::uint32_t defaultPeriodMs = 46;

// The largest music file or block of memory a stream is made from.
constexpr std::size_t maxStreamBytes = std::size_t{256} << 20;  // 256 MiB

thread_local int lastError = bassOk;

int fail(int code) {
    lastError = code;
    return 0;
}

int succeed() {
    lastError = bassOk;
    return 1;
}

// Where a stream's compressed bytes come from: a window of a file, or a copy
// of a block of memory.
struct Source {
    std::FILE* file = nullptr;
    long fileStart = 0;
    std::vector<unsigned char> memory;
    std::size_t size = 0;
    std::size_t position = 0;

    Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;
    ~Source() {
        if (file) std::fclose(file);
    }
};

std::size_t sourceRead(void* out, std::size_t size, std::size_t count, void* data) {
    auto* source = static_cast<Source*>(data);
    if (size == 0) return 0;
    std::size_t wanted = std::min(size * count, source->size - source->position);
    std::size_t got = 0;
    if (source->file) {
        if (std::fseek(source->file, source->fileStart + static_cast<long>(source->position),
                       SEEK_SET) != 0)
            return 0;
        got = std::fread(out, 1, wanted, source->file);
    } else {
        std::memcpy(out, source->memory.data() + source->position, wanted);
        got = wanted;
    }
    source->position += got;
    return got / size;
}

int sourceSeek(void* data, ogg_int64_t offset, int whence) {
    auto* source = static_cast<Source*>(data);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<ogg_int64_t>(source->position);
    else if (whence == SEEK_END) base = static_cast<ogg_int64_t>(source->size);
    else if (whence != SEEK_SET) return -1;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > static_cast<ogg_int64_t>(source->size)) return -1;
    source->position = static_cast<std::size_t>(target);
    return 0;
}

long sourceTell(void* data) { return static_cast<long>(static_cast<Source*>(data)->position); }

// Reads length bytes at offset of the source's window; false when fewer came.
bool readAt(Source& source, std::size_t offset, unsigned char* out, std::size_t length) {
    if (offset > source.size || length > source.size - offset) return false;
    source.position = offset;
    return sourceRead(out, 1, length, &source) == length;
}

// Whether a whole, intact Ogg page (its checksum verified by libogg) starts
// at offset; its length in bytes, or 0. Adds the bytes it read to examined.
std::size_t pageAt(Source& source, std::size_t offset, std::vector<unsigned char>& scratch,
                   std::size_t& examined) {
    constexpr std::size_t headerBytes = 27;
    unsigned char header[headerBytes + 255];
    examined += headerBytes;
    if (!readAt(source, offset, header, headerBytes) || header[4] != 0) return 0;
    const std::size_t segments = header[26];
    if (!readAt(source, offset + headerBytes, header + headerBytes, segments)) return 0;
    std::size_t length = headerBytes + segments;
    for (std::size_t i = 0; i < segments; ++i) length += header[headerBytes + i];
    examined += length;
    scratch.resize(length);
    if (!readAt(source, offset, scratch.data(), length)) return 0;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(length));
    std::size_t found = 0;
    if (buffer) {
        std::memcpy(buffer, scratch.data(), length);
        ogg_sync_wrote(&sync, static_cast<long>(length));
        ogg_page page;
        if (ogg_sync_pageseek(&sync, &page) == static_cast<long>(length)) found = length;
    }
    ogg_sync_clear(&sync);
    return found;
}

// The end of the source's last whole Ogg page, searched backwards from the
// end of its window, or 0 when there is none (or when more than a bounded
// amount of candidate pages fail their check: a file made of capture
// patterns). The search reads the window once, so its work is linear in the
// window's size.
std::size_t lastPageEnd(Source& source) {
    constexpr std::size_t block = 65536;
    constexpr std::size_t checkBudget = std::size_t{16} << 20;
    static constexpr unsigned char capture[4] = {'O', 'g', 'g', 'S'};
    std::vector<unsigned char> bytes(block + 3);
    std::vector<unsigned char> scratch;
    std::size_t checked = 0;
    std::size_t end = source.size;  // the bytes from here on have been searched
    while (end > 0) {
        const std::size_t start = end > block ? end - block : 0;
        // Three bytes of overlap find a capture pattern across two blocks.
        const std::size_t length = std::min(end + 3, source.size) - start;
        if (!readAt(source, start, bytes.data(), length)) return 0;
        for (std::size_t i = end - start; i-- > 0;) {
            if (i + 4 > length || std::memcmp(bytes.data() + i, capture, 4) != 0) continue;
            if (i + 5 <= length && bytes[i + 4] != 0) continue;  // stream structure version 0
            checked += 64;  // every candidate counts, however early it fails
            std::size_t page = pageAt(source, start + i, scratch, checked);
            if (page != 0) return start + i + page;
            if (checked > checkBudget) return 0;
        }
        end = start;
    }
    return 0;
}

// Opens path for reading only when it is a regular file, without waiting on
// a FIFO (whose open blocks until a writer comes) or a device. The same rule
// as util/RegularFile, kept here because this library links nothing of src/.
std::FILE* openRegularFile(const char* path) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info {};
    int flags = ::fcntl(fd, F_GETFL);
    std::FILE* f = nullptr;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && flags >= 0 &&
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        f = ::fdopen(fd, "rb");
    if (!f) ::close(fd);
    return f;
}

enum class StreamState { Stopped, Playing, Paused, Ended };

struct Stream {
    std::unique_ptr<Source> source;
    OggVorbis_File vorbis{};
    int channels = 2;
    std::uint64_t totalFrames = 0;
    // Next frame to hand to SDL.
    std::uint64_t frames = 0;
    StreamState state = StreamState::Stopped;
    int volume = 100;
    int pan = 0;
    // The block SDL took last: its first frame, its length and when.
    std::uint64_t blockStart = 0;
    std::uint64_t blockFrames = 0;
    Clock::time_point blockTime{};
    std::uint64_t lastReported = 0;

    ~Stream() { ov_clear(&vorbis); }

    void restartClock(Clock::time_point now) {
        blockStart = frames;
        blockFrames = 0;
        blockTime = now;
        lastReported = frames;
    }

    std::uint64_t positionFrames(Clock::time_point now) {
        if (state != StreamState::Playing && state != StreamState::Ended) return frames;
        double elapsed = std::chrono::duration<double>(now - blockTime).count() * outputRate;
        std::uint64_t played = blockFrames;
        if (elapsed < static_cast<double>(blockFrames)) {
            played = elapsed > 0.0 ? static_cast<std::uint64_t>(elapsed) : 0;
        }
        lastReported = std::max(lastReported, blockStart + played);
        return lastReported;
    }

    // Moves the decoder to frame target; false when the decoder refuses.
    bool seekTo(std::uint64_t target, Clock::time_point now) {
        if (ov_pcm_seek(&vorbis, static_cast<ogg_int64_t>(target)) != 0) return false;
        frames = target;
        restartClock(now);
        return true;
    }
};

struct Output {
    std::mutex lock;
    bool sdlStarted = false;
    bool initialised = false;
    SDL_AudioDeviceID device = 0;
    std::uint32_t periodMs = defaultPeriodMs;
    std::uint32_t periodFrames = 0;
    int masterVolume = 100;
    std::string description;
    std::map<std::uint32_t, std::unique_ptr<Stream>> streams;
    std::vector<std::uint32_t> pausedByOutput;
    std::uint32_t nextHandle = 1;
    std::vector<std::int16_t> decodeBuffer;
    std::vector<std::int16_t> blockBuffer;
    std::vector<float> mixBuffer;
};

Output& output() {
    static Output* instance = new Output;
    return *instance;
}

Stream* findStream(Output& out, std::uint32_t handle) {
    auto it = out.streams.find(handle);
    return it == out.streams.end() ? nullptr : it->second.get();
}

// The output block for a period: the smallest power of two of frames that
// covers it (SDL's drivers pace themselves correctly only on powers of two).
Uint16 periodFrames(std::uint32_t periodMs) {
    std::uint32_t wanted = periodMs * outputRate / 1000;
    std::uint32_t frames = 256;
    while (frames < wanted) frames *= 2;
    return static_cast<Uint16>(frames);
}

bool startSdl(Output& out) {
    // SDL would otherwise catch SIGINT and SIGTERM and turn them into quit
    // events that nobody reads, so the program could not be interrupted.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!out.sdlStarted) out.sdlStarted = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    return out.sdlStarted;
}

// Decodes up to count frames of the stream as interleaved stereo into dest;
// returns the number of frames decoded (fewer only at the end of the stream).
std::uint64_t decodeFrames(Stream& stream, std::int16_t* dest, std::uint64_t count,
                           std::vector<std::int16_t>& scratch) {
    std::uint64_t done = 0;
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    scratch.resize(static_cast<std::size_t>(count) * 2);
    while (done < count) {
        std::uint64_t wanted = count - done;
        int link = 0;
        long got = ov_read(&stream.vorbis, reinterpret_cast<char*>(scratch.data()),
                           static_cast<int>(wanted * 2 * static_cast<std::uint64_t>(stream.channels)),
                           bigEndian, 2, 1, &link);
        if (got == OV_HOLE) continue;
        if (got <= 0) break;
        auto n = static_cast<std::uint64_t>(got) / (2 * static_cast<std::uint64_t>(stream.channels));
        for (std::uint64_t i = 0; i < n; ++i) {
            if (stream.channels == 1) {
                dest[(done + i) * 2] = scratch[i];
                dest[(done + i) * 2 + 1] = scratch[i];
            } else {
                dest[(done + i) * 2] = scratch[i * 2];
                dest[(done + i) * 2 + 1] = scratch[i * 2 + 1];
            }
        }
        done += n;
    }
    return done;
}

void audioCallback(void*, Uint8* data, int length) {
    Output& out = output();
    auto* samples = reinterpret_cast<std::int16_t*>(data);
    const std::uint64_t count = static_cast<std::uint64_t>(length) / bytesPerFrame;
    std::lock_guard<std::mutex> guard(out.lock);
    const Clock::time_point now = Clock::now();
    out.mixBuffer.assign(static_cast<std::size_t>(count) * 2, 0.0f);
    std::vector<std::int16_t>& block = out.blockBuffer;
    block.resize(static_cast<std::size_t>(count) * 2);
    for (auto& [handle, stream] : out.streams) {
        if (stream->state != StreamState::Playing) continue;
        std::uint64_t got = decodeFrames(*stream, block.data(), count, out.decodeBuffer);
        stream->blockStart = stream->frames;
        stream->blockFrames = got;
        stream->blockTime = now;
        stream->frames += got;
        if (got < count) stream->state = StreamState::Ended;
        const float gain = static_cast<float>(stream->volume) * 0.01f *
                           static_cast<float>(out.masterVolume) * 0.01f;
        const float left = stream->pan > 0 ? static_cast<float>(100 - stream->pan) * 0.01f : 1.0f;
        const float right = stream->pan < 0 ? static_cast<float>(100 + stream->pan) * 0.01f : 1.0f;
        for (std::uint64_t i = 0; i < got; ++i) {
            out.mixBuffer[i * 2] += static_cast<float>(block[i * 2]) * (gain * left);
            out.mixBuffer[i * 2 + 1] += static_cast<float>(block[i * 2 + 1]) * (gain * right);
        }
    }
    for (std::size_t i = 0; i < out.mixBuffer.size(); ++i) {
        float v = std::nearbyint(out.mixBuffer[i]);
        v = std::clamp(v, -32768.0f, 32767.0f);
        samples[i] = static_cast<std::int16_t>(v);
    }
}

std::uint32_t openStream(Output& out, std::unique_ptr<Source> source) {
    if (source->size > maxStreamBytes) return static_cast<std::uint32_t>(fail(bassErrorFileFormat));
    source->size = lastPageEnd(*source);
    source->position = 0;
    if (source->size == 0) return static_cast<std::uint32_t>(fail(bassErrorFileFormat));
    auto stream = std::make_unique<Stream>();
    stream->source = std::move(source);
    const ov_callbacks callbacks{sourceRead, sourceSeek, nullptr, sourceTell};
    // A failed open leaves the decoder cleared, so the stream's destructor
    // may clear it again.
    if (ov_open_callbacks(stream->source.get(), &stream->vorbis, nullptr, 0, callbacks) != 0)
        return static_cast<std::uint32_t>(fail(bassErrorFileFormat));
    if (!ov_seekable(&stream->vorbis)) return static_cast<std::uint32_t>(fail(bassErrorFileFormat));
    for (long link = 0; link < ov_streams(&stream->vorbis); ++link) {
        vorbis_info* info = ov_info(&stream->vorbis, static_cast<int>(link));
        if (!info || info->rate != outputRate || (info->channels != 1 && info->channels != 2))
            return static_cast<std::uint32_t>(fail(bassErrorFormat));
        if (link == 0) stream->channels = info->channels;
        else if (info->channels != stream->channels)
            return static_cast<std::uint32_t>(fail(bassErrorFormat));
    }
    ogg_int64_t total = ov_pcm_total(&stream->vorbis, -1);
    if (total < 0) return static_cast<std::uint32_t>(fail(bassErrorFileFormat));
    stream->totalFrames = static_cast<std::uint64_t>(total);

    std::lock_guard<std::mutex> guard(out.lock);
    std::uint32_t handle = out.nextHandle++;
    if (out.nextHandle == 0) out.nextHandle = 1;
    out.streams[handle] = std::move(stream);
    succeed();
    return handle;
}

// Runs action(stream) under the lock, or fails with bassErrorHandle and
// returns refused when handle names no stream.
template <typename R, typename F>
R onStream(std::uint32_t handle, R refused, F action) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    Stream* stream = findStream(out, handle);
    if (!stream) {
        fail(bassErrorHandle);
        return refused;
    }
    return action(*stream);
}

void pauseStream(Stream& stream) {
    const Clock::time_point now = Clock::now();
    std::uint64_t at = stream.positionFrames(now);
    stream.state = StreamState::Paused;
    // Resume from the frame that was reached, not from the end of the block
    // SDL was given.
    if (at != stream.frames && !stream.seekTo(at, now)) stream.frames = at;
}

}  // namespace

extern "C" {

std::uint32_t BASS_GetVersion() { return 0x02030000u; }

int BASS_ErrorGetCode() { return lastError; }

const char* BASS_GetDeviceDescription(std::uint32_t device) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (device != 1 || !startSdl(out)) {
        fail(bassErrorDevice);
        return nullptr;
    }
    // -1: the driver cannot list its devices but has a default output.
    if (SDL_GetNumAudioDevices(0) == 0) {
        fail(bassErrorDevice);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    out.description = std::string("default output (SDL ") + (driver ? driver : "audio") + ")";
    succeed();
    return out.description.c_str();
}

std::uint32_t BASS_SetConfig(std::uint32_t option, std::uint32_t value) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (option != bassConfigBuffer || value < 5 || value > 700)
        return static_cast<std::uint32_t>(fail(bassErrorParameter));
    if (out.initialised) return static_cast<std::uint32_t>(fail(bassErrorAlready));
    out.periodMs = value;
    return static_cast<std::uint32_t>(succeed());
}

std::uint32_t BASS_GetConfig(std::uint32_t option) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (option != bassConfigBuffer) return static_cast<std::uint32_t>(fail(bassErrorParameter));
    succeed();
    if (!out.initialised) return out.periodMs;
    return static_cast<std::uint32_t>(
        std::lround(static_cast<double>(out.periodFrames) * 1000.0 / outputRate));
}

int BASS_Init(int device, std::uint32_t frequency, std::uint32_t, void*, void*) {
    Output& out = output();
    {
        std::lock_guard<std::mutex> guard(out.lock);
        if (out.initialised) return fail(bassErrorAlready);
        if (device != 1 && device != -1) return fail(bassErrorDevice);
        if (frequency != outputRate) return fail(bassErrorParameter);
        if (!startSdl(out) || SDL_GetNumAudioDevices(0) == 0) return fail(bassErrorDevice);
    }
    SDL_AudioSpec want{};
    want.freq = outputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = periodFrames(out.periodMs);
    want.callback = audioCallback;
    SDL_AudioSpec have{};
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) return fail(bassErrorDriver);
    {
        std::lock_guard<std::mutex> guard(out.lock);
        out.device = id;
        out.periodFrames = have.samples;
        out.initialised = true;
    }
    SDL_PauseAudioDevice(id, 0);
    return succeed();
}

int BASS_Free() {
    Output& out = output();
    SDL_AudioDeviceID id = 0;
    {
        std::lock_guard<std::mutex> guard(out.lock);
        if (!out.initialised) return fail(bassErrorNotInit);
        id = out.device;
        out.initialised = false;
        out.device = 0;
    }
    // Closing waits for the audio thread, which takes the lock.
    SDL_CloseAudioDevice(id);
    std::lock_guard<std::mutex> guard(out.lock);
    out.streams.clear();
    out.pausedByOutput.clear();
    if (out.sdlStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    out.sdlStarted = false;
    return succeed();
}

int BASS_SetDevice(std::uint32_t device) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (device != 1) return fail(bassErrorDevice);
    if (!out.initialised) return fail(bassErrorNotInit);
    return succeed();
}

// The output runs from BASS_Init on; BASS_Start resumes the streams that
// BASS_Pause paused.
int BASS_Start() {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (!out.initialised) return fail(bassErrorNotInit);
    const Clock::time_point now = Clock::now();
    for (std::uint32_t handle : out.pausedByOutput) {
        if (Stream* stream = findStream(out, handle); stream && stream->state == StreamState::Paused) {
            stream->state = StreamState::Playing;
            stream->restartClock(now);
        }
    }
    out.pausedByOutput.clear();
    return succeed();
}

int BASS_Pause() {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (!out.initialised) return fail(bassErrorNotInit);
    for (auto& [handle, stream] : out.streams) {
        if (stream->state != StreamState::Playing) continue;
        pauseStream(*stream);
        out.pausedByOutput.push_back(handle);
    }
    return succeed();
}

// Stops every stream where it stands; BASS_Start does not resume them.
int BASS_Stop() {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (!out.initialised) return fail(bassErrorNotInit);
    for (auto& [handle, stream] : out.streams) {
        if (stream->state == StreamState::Playing) pauseStream(*stream);
        if (stream->state == StreamState::Paused) stream->state = StreamState::Stopped;
    }
    out.pausedByOutput.clear();
    return succeed();
}

int BASS_SetVolume(std::uint32_t volume) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (volume > 100) return fail(bassErrorParameter);
    out.masterVolume = static_cast<int>(volume);
    return succeed();
}

// From a file: file is a NUL-terminated path, offset and length select a
// part of it (length 0 = to the end). From memory: file points at length
// bytes, which are copied; a length of 0 is refused, as nothing else tells
// how much there is to read.
std::uint32_t BASS_StreamCreateFile(int fromMemory, const void* file, std::uint32_t offset,
                                    std::uint32_t length, std::uint32_t) {
    Output& out = output();
    {
        std::lock_guard<std::mutex> guard(out.lock);
        if (!out.initialised) return static_cast<std::uint32_t>(fail(bassErrorNotInit));
    }
    if (!file) return static_cast<std::uint32_t>(fail(bassErrorParameter));
    auto source = std::make_unique<Source>();
    if (fromMemory) {
        if (length == 0) return static_cast<std::uint32_t>(fail(bassErrorParameter));
        if (length > maxStreamBytes) return static_cast<std::uint32_t>(fail(bassErrorFileFormat));
        const auto* bytes = static_cast<const unsigned char*>(file) + offset;
        source->memory.assign(bytes, bytes + length);
        source->size = length;
    } else {
        std::FILE* f = openRegularFile(static_cast<const char*>(file));
        if (!f) return static_cast<std::uint32_t>(fail(bassErrorFileOpen));
        long size = -1;
        source->file = f;
        if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
        if (size < 0) return static_cast<std::uint32_t>(fail(bassErrorFileOpen));
        if (offset > static_cast<unsigned long>(size))
            return static_cast<std::uint32_t>(fail(bassErrorParameter));
        std::size_t rest = static_cast<std::size_t>(size) - offset;
        source->fileStart = static_cast<long>(offset);
        source->size = length == 0 ? rest : std::min<std::size_t>(rest, length);
    }
    // The file stays open for as long as the stream exists.
    return openStream(out, std::move(source));
}

int BASS_StreamFree(std::uint32_t handle) {
    Output& out = output();
    std::lock_guard<std::mutex> guard(out.lock);
    if (out.streams.erase(handle) == 0) return fail(bassErrorHandle);
    return succeed();
}

float BASS_ChannelBytes2Seconds(std::uint32_t handle, std::uint64_t bytes) {
    return onStream(handle, -1.0f, [bytes](Stream&) {
        succeed();
        return static_cast<float>(static_cast<double>(bytes) / (bytesPerFrame * outputRate));
    });
}

std::uint64_t BASS_ChannelGetLength(std::uint32_t handle) {
    return onStream(handle, ~std::uint64_t{0}, [](Stream& stream) {
        succeed();
        return stream.totalFrames * bytesPerFrame;
    });
}

std::uint64_t BASS_ChannelGetPosition(std::uint32_t handle) {
    return onStream(handle, ~std::uint64_t{0}, [](Stream& stream) {
        succeed();
        return stream.positionFrames(Clock::now()) * bytesPerFrame;
    });
}

// The position is taken as a signed byte count; positions before the start
// or past the end are refused, others are moved down to a frame boundary.
int BASS_ChannelSetPosition(std::uint32_t handle, std::uint64_t bytes) {
    return onStream(handle, 0, [bytes](Stream& stream) {
        if (static_cast<std::int64_t>(bytes) < 0 || bytes > stream.totalFrames * bytesPerFrame)
            return fail(bassErrorPosition);
        if (!stream.seekTo(bytes / bytesPerFrame, Clock::now())) return fail(bassErrorPosition);
        if (stream.state == StreamState::Ended) stream.state = StreamState::Stopped;
        return succeed();
    });
}

int BASS_ChannelPlay(std::uint32_t handle, int restart) {
    return onStream(handle, 0, [restart](Stream& stream) {
        const Clock::time_point now = Clock::now();
        if (restart) {
            if (!stream.seekTo(0, now)) return fail(bassErrorPosition);
        } else if (stream.state == StreamState::Playing) {
            return succeed();
        }
        stream.state = StreamState::Playing;
        stream.restartClock(now);
        return succeed();
    });
}

int BASS_ChannelPause(std::uint32_t handle) {
    return onStream(handle, 0, [](Stream& stream) {
        if (stream.state != StreamState::Playing) return fail(bassErrorNotPlaying);
        pauseStream(stream);
        return succeed();
    });
}

int BASS_ChannelGetAttributes(std::uint32_t handle, std::uint32_t* frequency,
                              std::uint32_t* volume, int* pan) {
    return onStream(handle, 0, [=](Stream& stream) {
        if (frequency) *frequency = outputRate;
        if (volume) *volume = static_cast<std::uint32_t>(stream.volume);
        if (pan) *pan = stream.pan;
        return succeed();
    });
}

// frequency: 0, -1 or 44100 (streams play at 44100 Hz only); volume 0..100 or
// -1 to keep it; pan -100 (left) .. 100 (right). Nothing changes when any
// value is out of range.
int BASS_ChannelSetAttributes(std::uint32_t handle, int frequency, int volume, int pan) {
    return onStream(handle, 0, [=](Stream& stream) {
        if ((frequency != 0 && frequency != -1 && frequency != outputRate) || volume < -1 ||
            volume > 100 || pan < -100 || pan > 100)
            return fail(bassErrorParameter);
        if (volume >= 0) stream.volume = volume;
        stream.pan = pan;
        return succeed();
    });
}

}  // extern "C"
