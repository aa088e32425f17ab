// The binary vertex-array file, its reader and its writer.
//
// No magic number, version, padding or end marker; integers are 32-bit
// signed little-endian, floats IEEE single precision little-endian, stored
// exactly as the vertex buffers hold them:
//
//   offset 0   int32  c, the number of objects (c <= 0: no objects)
//   offset 4   c object records, back to back:
//     +0       int32  flag: 0 = no texture coordinates, 1 = they follow
//     +4       int32  n, the number of vertices (0 .. 178956970)
//     +8       n x 12 bytes of positions (x, y, z)
//     +8+12n   n x 12 bytes of normals (x, y, z)
//     +8+24n   n x 8 bytes of texture coordinates (u, v), only for flag 1
//
// A record is 8 + 24 n bytes long, 8 + 32 n with flag 1. Bytes after the
// c-th record are never read.
//
// The reader checks every read and every count: a count is accepted only
// when the bytes it announces are still in the stream (for a stream whose
// length cannot be known in advance, a buffer grows only with the bytes that
// actually arrive). Any refusal frees what was read so far and raises an
// IoError naming the file, the offset and the reason; a file that ends early
// is "unexpected end of file". A flag other than 0 or 1 is found after the
// object's positions and normals were read and is the fatal error
// "Mesh:(294,18)-(299,22): Non-exhaustive patterns in case" (with a final
// line feed).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "mesh/VertexArrays.hpp"

namespace mesh {

// The folder of vertex-array files, relative to the working directory.
inline constexpr const char* vertexArrayFolder = "Data/";

// The flag-2 failure of the reader.
inline constexpr const char* badFlagFailure = "Mesh:(294,18)-(299,22): Non-exhaustive patterns in case\n";

// Reads the regular file "Data/" + name (relative to the working directory,
// the name unchanged) and closes it; the objects in file order. A file that
// cannot be opened, or is not a regular file, is an IoError
// "Data/<name>: openBinaryFile: <reason>".
std::vector<VertexArrays> loadVertexArrays(const std::string& name);

// Reads one vertex-array file from the stream's current position; the stream
// stays open. streamName names the stream in messages.
std::vector<VertexArrays> readVertexArrays(std::FILE* stream, const std::string& streamName = "<stream>");

// Writes the file form of the objects at the stream's current position; the
// stream is neither flushed nor closed. Every object is checked before the
// first byte goes out: a vertex count below 0 (refused as "hPutBuf: illegal
// buffer size (<bytes>)") or above 178956970, or buffers that hold fewer
// vertices, write nothing. A write the stream refuses is an IoError
// "<streamName>: hPutBuf: <reason>"; what was written before stays written.
void writeVertexArrays(std::FILE* stream, std::span<const VertexArrays> objects,
                       const std::string& streamName = "<stream>");

// Writes the file at path (as given; no folder is added) as util/ReplaceFile
// replaces a file: whole or not at all (the old file's mode kept), or in
// place where a rename would not give what an open for writing gives. A
// failure is an IoError "<path>: openBinaryFile|hPutBuf|hClose: <reason>".
void writeVertexArraysFile(const std::string& path, std::span<const VertexArrays> objects);

// ---- binary values ---------------------------------------------------------

// The next 4 bytes as a little-endian int32; a stream that ends first is an
// IoError "hGetInt32: unexpected end of file".
std::int32_t hGetInt32(std::FILE* stream);
// The 4 bytes of v, least significant first, in one write.
void hPutInt32(std::FILE* stream, std::int32_t v);

// Reads exactly size bytes with one bulk read; a stream that ends first is
// an IoError "<operation>: unexpected end of file", a failed read one naming
// the reason.
void readExactly(std::FILE* stream, void* into, std::size_t size, const char* operation);
// Writes size bytes with one bulk write; a refused write is an IoError
// "hPutBuf: <reason>".
void writeExactly(std::FILE* stream, const void* from, std::size_t size);

// A plain value of fixed byte size (an integer, a float, a vector of floats)
// from the next sizeof(T) bytes, in the value's in-memory byte order. Never
// returns bytes that were not read: a short stream is an IoError.
template <class T>
    requires std::is_trivially_copyable_v<T>
T hGetValue(std::FILE* stream) {
    unsigned char bytes[sizeof(T)];
    readExactly(stream, bytes, sizeof(T), "hGetValue");
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

// The sizeof(T) bytes of the value, in its in-memory byte order, in one write.
template <class T>
    requires std::is_trivially_copyable_v<T>
void hPutValue(std::FILE* stream, const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    writeExactly(stream, bytes, sizeof(T));
}

}  // namespace mesh
