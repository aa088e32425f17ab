// Small builders shared by the mesh tests: vertex arrays from float lists,
// the bytes a function writes to a stream, streams over given bytes, and a
// scratch directory that is the working directory while a test runs.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mesh/VertexArrays.hpp"

namespace meshtest {

using Bytes = std::vector<std::uint8_t>;

inline mesh::VertexArrays makeArrays(const std::vector<float>& positions, const std::vector<float>& normals,
                                     const std::optional<std::vector<float>>& texCoords = std::nullopt) {
    mesh::VertexArrays va;
    va.vaPositions = mesh::VertexBuffer::copyOf(positions);
    va.vaNormals = mesh::VertexBuffer::copyOf(normals);
    if (texCoords) va.vaTexCoords = mesh::VertexBuffer::copyOf(*texCoords);
    va.vaCount = static_cast<std::int32_t>(positions.size() / 3);
    return va;
}

inline std::vector<float> floatsOf(const mesh::VertexBuffer& b) {
    auto f = b.floats();
    return {f.begin(), f.end()};
}

inline Bytes bytesOf(const mesh::VertexBuffer& b) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(b.data());
    return Bytes(p, p + b.byteSize());
}

// What write puts on a memory stream.
inline Bytes written(const std::function<void(std::FILE*)>& write) {
    char* data = nullptr;
    std::size_t size = 0;
    std::FILE* f = ::open_memstream(&data, &size);
    try {
        write(f);
    } catch (...) {
        std::fclose(f);
        std::free(data);
        throw;
    }
    std::fclose(f);
    Bytes out(reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + size);
    std::free(data);
    return out;
}

// A read-only stream over a copy of the bytes.
class MemoryStream {
public:
    explicit MemoryStream(const Bytes& bytes) : copy_(bytes) {
        if (copy_.empty()) copy_.push_back(0);  // fmemopen needs a buffer; the stream still has size 0
        file_ = ::fmemopen(copy_.data(), bytes.size(), "rb");
    }
    ~MemoryStream() { std::fclose(file_); }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
    std::FILE* get() const { return file_; }

private:
    Bytes copy_;
    std::FILE* file_ = nullptr;
};

// Little-endian int32 and f32 writers for hand-made files.
inline void putI32(Bytes& b, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}
inline void putF32(Bytes& b, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    putI32(b, static_cast<std::int32_t>(u));
}

// A fresh directory with a Data/ folder, the working directory until the
// scope ends.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "mesh-test-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        std::filesystem::create_directory(dir_ / "Data");
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(dir_);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return dir_; }
    void write(const std::string& relative, const Bytes& bytes) const {
        std::FILE* f = std::fopen((dir_ / relative).c_str(), "wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

}  // namespace meshtest
