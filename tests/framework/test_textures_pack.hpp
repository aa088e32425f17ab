// A small data pack for GL tests: the entries laid out as the pack writer
// does (by the pack tests' own builder) in a temporary directory and
// installed as the process's pack (base path and entry table).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PackFixture.hpp"
#include "files/ExePath.hpp"
#include "files/Packed.hpp"

namespace testpack {

struct Entry {
    std::string name;   // stored name, e.g. "Shaders/copy.vsh"
    std::string bytes;  // contents, byte for byte
};

// The directory lives as long as the returned handle.
inline std::unique_ptr<packtest::TempDir> installPack(const std::vector<Entry>& entries) {
    auto dir = std::make_unique<packtest::TempDir>();
    std::vector<packtest::Entry> packed;
    for (const auto& e : entries) packed.push_back({e.name, std::vector<std::uint8_t>(e.bytes.begin(), e.bytes.end())});
    const auto packPath = dir->path / files::packed::packFileName;
    packtest::writeFile(packPath, packtest::buildPack(packed));
    files::exepath::setBasePath(dir->str() + "/");
    files::packed::loadPackTable(packPath.string());
    return dir;
}

}  // namespace testpack
