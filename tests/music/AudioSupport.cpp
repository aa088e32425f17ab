#include "AudioSupport.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace audiotest {

std::string scratchDirectory() {
    char pattern[] = "/tmp/toven-audio-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) throw std::runtime_error("mkdtemp failed");
    return dir;
}

bool run(const std::string& command) {
    int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

std::string makeOgg(const std::string& dir, const std::string& name, double seconds, int rate,
                    int channels) {
    const std::string wav = dir + "/" + name + ".wav";
    const std::string ogg = dir + "/" + name;
    const std::string synth = "sox -D -n -r " + std::to_string(rate) + " -c " +
                              std::to_string(channels) + " -b 16 " + wav + " synth " +
                              std::to_string(seconds) + " sine 440 sine 587 gain -6";
    if (!run(synth + " 2>/dev/null") || !run("oggenc -Q -q 3 -o " + ogg + " " + wav))
        throw std::runtime_error("cannot make " + ogg);
    return ogg;
}

std::vector<unsigned char> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

std::vector<std::int16_t> soxDecode(const std::string& path, int channels) {
    const std::string raw = output("sox -D " + path + " -t raw -e signed -b 16 -L -r 44100 -c " +
                                   std::to_string(channels) + " - 2>/dev/null");
    std::vector<std::int16_t> samples(raw.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(raw[2 * i]) |
                                               (static_cast<unsigned char>(raw[2 * i + 1]) << 8));
    }
    return samples;
}

}  // namespace audiotest
