// Scratch directories and whole-file reads and writes for tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
struct TempDir {
    fs::path path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string str() const { return path.string(); }
};

// The bytes of a file; throws std::runtime_error when it cannot be opened.
std::vector<std::uint8_t> readFile(const fs::path& path);
// The same bytes as a string.
std::string readText(const fs::path& path);

// Replaces the file with the bytes, creating its directory first.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes);
// The same with the bytes of a string.
void writeText(const fs::path& path, const std::string& text);

}  // namespace testsupport
