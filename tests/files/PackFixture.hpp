// Helpers of the data pack tests: temporary directories, packs built in
// memory, running executables as a user does, and death tests that look at
// standard output.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "files/Packed.hpp"

namespace packtest {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed again.
struct TempDir {
    fs::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path.string(); }
};

struct Entry {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint32_t flags = 1;  // scrambled
};

std::vector<std::uint8_t> bytesOf(const std::string& text);

// A pack of the entries, headers and data as the writer lays them out, the
// scrambled ones XORed with the scramble key.
std::vector<std::uint8_t> buildPack(const std::vector<Entry>& entries);

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const fs::path& path);

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs program with the arguments from the working directory, as a shell
// would, and collects its output and exit status.
RunResult run(const fs::path& program, const std::vector<std::string>& arguments,
              const fs::path& workingDirectory);

// Copies a built executable into dir (so that its base path is dir).
fs::path installExecutable(const std::string& name, const fs::path& dir);

// Inside a death test: sends standard output to standard error, where the
// death test's pattern looks.
inline void stdoutToStderr() {
    std::fflush(stdout);
    ::dup2(2, 1);
}

// A one-component baseline JPEG built segment by segment, for crafting bad
// ones: quantization table 0, the frame header, a DC and an AC Huffman
// table (one code each unless acCounts says otherwise), one scan over
// scanData, the end-of-image marker.
struct TestJpeg {
    int width = 16;
    int height = 16;
    std::vector<std::uint8_t> acCounts = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bool defineAc = true;
    bool defineQuant = true;
    int scanAcTable = 0;
    std::vector<std::uint8_t> scanData = std::vector<std::uint8_t>(8, 0x00);
    bool endMarker = true;
    std::vector<std::uint8_t> between;  // bytes after the quantization table

    std::vector<std::uint8_t> build() const;
};

// Lower-case hexadecimal of n bytes, in order.
std::string hexOf(const std::uint8_t* bytes, std::size_t n);

// The words of a digest as showMD5 prints them, formatted here from the 16
// stored bytes independently of the code under test.
std::string wordsText(const std::uint8_t* stored);

}  // namespace packtest
