// Data packs for tests: packs built in memory exactly as the pack writer
// lays them out, installed as the process's pack; digests as text; and death
// tests that look at standard output.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Files.hpp"

namespace packtest {

struct Entry {
    std::string name;
    std::vector<std::uint8_t> data;
    std::uint32_t flags = 1;  // scrambled
};

std::vector<std::uint8_t> bytesOf(const std::string& text);

// A pack of the entries, headers and data as the writer lays them out, the
// scrambled ones XORed with the scramble key.
std::vector<std::uint8_t> buildPack(const std::vector<Entry>& entries);

// An entry for installPack: its stored name (e.g. "Shaders/copy.vsh") and
// its contents byte for byte, stored scrambled.
struct NamedBytes {
    std::string name;
    std::string bytes;
};

// Writes a pack of the entries into a fresh directory and installs it as the
// process's pack (base path and entry table). The directory lives as long as
// the returned handle.
std::unique_ptr<testsupport::TempDir> installPack(const std::vector<NamedBytes>& entries);

// Inside a death test: sends standard output to standard error, where the
// death test's pattern looks.
inline void stdoutToStderr() {
    std::fflush(stdout);
    ::dup2(2, 1);
}

// A baseline JPEG (one component unless sampling says otherwise) built
// segment by segment, for crafting bad ones: quantization table 0, the frame
// header, a DC and an AC Huffman table (one code each unless acCounts says
// otherwise), one scan of every component over scanData, the end-of-image
// marker. A progressive one has a first DC scan in place of the full scan.
struct TestJpeg {
    int width = 16;
    int height = 16;
    bool progressive = false;
    std::vector<std::uint8_t> sampling = {0x11};  // per component, horizontal << 4 | vertical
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
