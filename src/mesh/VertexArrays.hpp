// Flat vertex arrays in raw memory, ready to be handed to a renderer as
// client-side arrays, and the operations that change their positions in place.
//
// Layouts (all f32, packed without gaps, n = vaCount):
//   vaPositions  n x 12 bytes: x, y, z per vertex
//   vaNormals    n x 12 bytes: x, y, z per vertex
//   vaTexCoords  n x 8 bytes: u, v per vertex; absent when there are none
//   ivaData      n x 24 bytes: normal x, y, z, then position x, y, z
//
// Each buffer comes from malloc and has exactly one owner: VertexBuffer is a
// move-only handle that frees its memory once, when it is released or
// destroyed. A VertexArrays or InterleavedVertexArray value is therefore
// moved, never copied, and freeing it twice is impossible.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/Vectors.hpp"

namespace mesh {

// A failed input, output or allocation: the message names the file (when
// there is one), the operation and what went wrong, as in
// "Data/cube: openBinaryFile: No such file or directory" or "malloc: out of
// memory". It is neither an error report nor a fatal error of its own kind.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void ioError(std::string_view location, std::string_view operation, std::string_view description);

// The largest vertex count whose 12-byte arrays stay within 2^31 - 1 bytes.
inline constexpr std::int32_t maxVertexCount = 178956970;

// One malloc'd buffer and its size in bytes. Empty (null, 0 bytes) when
// default-built, moved from or released.
class VertexBuffer {
public:
    VertexBuffer() = default;
    VertexBuffer(const VertexBuffer&) = delete;
    VertexBuffer& operator=(const VertexBuffer&) = delete;
    VertexBuffer(VertexBuffer&& other) noexcept;
    VertexBuffer& operator=(VertexBuffer&& other) noexcept;
    ~VertexBuffer();

    // bytes bytes from malloc, uninitialised. A null result for a non-zero
    // size is an IoError "malloc: out of memory"; zero bytes are allowed.
    static VertexBuffer allocate(std::size_t bytes);
    // A buffer holding a copy of the values.
    static VertexBuffer copyOf(std::span<const float> values);

    float* data() { return static_cast<float*>(memory_); }
    const float* data() const { return static_cast<const float*>(memory_); }
    std::size_t byteSize() const { return bytes_; }
    // The whole floats the buffer holds.
    std::span<const float> floats() const { return {data(), bytes_ / sizeof(float)}; }

    // Changes the size with realloc, keeping the leading bytes; the same
    // out-of-memory error as allocate, the buffer unchanged.
    void resize(std::size_t bytes);
    // Frees the memory now.
    void release();

private:
    void* memory_ = nullptr;
    std::size_t bytes_ = 0;
};

// Separate position, normal and optional texture-coordinate arrays of vaCount
// vertices.
struct VertexArrays {
    VertexBuffer vaPositions;
    VertexBuffer vaNormals;
    std::optional<VertexBuffer> vaTexCoords;
    std::int32_t vaCount = 0;
};

// Normal and position interleaved per vertex (the layout of GL's
// GL_N3F_V3F interleaved arrays, stride 24), without texture coordinates.
struct InterleavedVertexArray {
    VertexBuffer ivaData;
    std::int32_t ivaCount = 0;
};

// Refuses, with an error report "<operation>: ..." naming the fault, a value
// whose vaCount is negative or whose buffers (positions, normals and, when
// present, texture coordinates) hold fewer than vaCount vertices.
void checkVertexArrays(const VertexArrays& va, std::string_view operation);

// The position operations: each position i < vaCount in turn is read as
// (x, y, z), replaced by the new (x', y', z') and stored back, x' first.
// Normals and texture coordinates are not touched (normals do not follow a
// rotation). A vaCount of 0 or less changes nothing; a count beyond what the
// buffers hold is refused as by checkVertexArrays.

// Rotates every position about the axis through the origin by angle radians
// (right-handed: about (0, 0, 1) by pi/2, (1, 0, 0) goes to (0, 1, 0)). The
// axis need not have unit length; the zero axis has no direction and is
// refused with an error report, the positions left as they were.
void rotateVertices(float angle, const vectors::Vec3& axis, VertexArrays& va);
// (f x, f y, f z).
void scaleVertices(float factor, VertexArrays& va);
// (x + ox, y + oy, z + oz).
void translateVertices(const vectors::Vec3& offset, VertexArrays& va);

// Frees the positions, then the normals, then the texture coordinates when
// present, and leaves va empty (count 0, no texture coordinates).
void freeVertexArrays(VertexArrays& va);

}  // namespace mesh
