/*
 * Builds and decodes test audio by running sox and oggenc through run. makeOgg synthesizes a
 * two-tone 16-bit WAV and encodes it to Ogg, and soxDecode reads any file back as raw 16-bit
 * samples.
 */
#include "AudioSupport.hpp"

#include <stdexcept>
#include <thread>

#include "Process.hpp"

namespace audiotest {

using testsupport::run;

std::string makeOgg(const std::string& dir, const std::string& name, double seconds, int rate,
                    int channels) {
    const std::string wav = dir + "/" + name + ".wav";
    const std::string ogg = dir + "/" + name;
    // The WAV is kept beside the result as name.wav, and the Ogg is written to dir/name with no
    // extension added; a nonzero status from either tool throws.
    if (run({"sox", "-D", "-n", "-r", std::to_string(rate), "-c", std::to_string(channels), "-b", "16", wav,
             "synth", std::to_string(seconds), "sine", "440", "sine", "587", "gain", "-6"})
                .status != 0 ||
        run({"oggenc", "-Q", "-q", "3", "-o", ogg, wav}).status != 0)
        throw std::runtime_error("cannot make " + ogg);
    return ogg;
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

std::vector<std::int16_t> soxDecode(const std::string& path, int channels) {
    // Output goes to standard output ("-") as raw signed 16-bit little-endian samples at 44100 Hz.
    const std::string raw = run({"sox", "-D", path, "-t", "raw", "-e", "signed", "-b", "16", "-L", "-r", "44100",
                                 "-c", std::to_string(channels), "-"})
                                .out;
    // Halving the byte count drops an odd trailing byte; each pair is low byte then high byte, so
    // 0x34 then 0x12 gives 0x1234.
    std::vector<std::int16_t> samples(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                               (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace audiotest
