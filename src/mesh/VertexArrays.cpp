/*
 * Implements the buffer handle, the vertex-count check and the in-place position operations.
 * ioError joins its non-empty parts with ": " and throws. VertexBuffer's move operations empty
 * their source, so exactly one handle frees each block. Rotation, scaling and translation all go
 * through mapPositions. mapPositions skips counts of zero or less, runs checkVertexArrays, and
 * then rewrites each xyz triple in place.
 */
#include "mesh/VertexArrays.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "util/Failure.hpp"

namespace mesh {

void ioError(std::string_view location, std::string_view operation, std::string_view description) {
    std::string message;
    for (std::string_view part : {location, operation, description}) {
        // Empty parts are skipped, so ("", "malloc", "out of memory") gives "malloc: out of
        // memory" with no leading separator.
        if (part.empty()) continue;
        if (!message.empty()) message += ": ";
        message += part;
    }
    throw IoError(message);
}

// ---- buffers ---------------------------------------------------------------

VertexBuffer::VertexBuffer(VertexBuffer&& other) noexcept
    : memory_(std::exchange(other.memory_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

VertexBuffer& VertexBuffer::operator=(VertexBuffer&& other) noexcept {
    // Without this guard a self-move would free its own memory and then take the null it had just
    // stored.
    if (this != &other) {
        release();
        memory_ = std::exchange(other.memory_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
    }
    return *this;
}

VertexBuffer::~VertexBuffer() { release(); }

VertexBuffer VertexBuffer::allocate(std::size_t bytes) {
    VertexBuffer b;
    b.memory_ = std::malloc(bytes);
    // malloc may return null for zero bytes; that is accepted, and the buffer then records 0
    // bytes.
    if (b.memory_ == nullptr && bytes != 0) ioError("", "malloc", "out of memory");
    b.bytes_ = bytes;
    return b;
}

VertexBuffer VertexBuffer::copyOf(std::span<const float> values) {
    VertexBuffer b = allocate(values.size_bytes());
    // Skipped for an empty span, whose data pointer may be null.
    if (!values.empty()) std::memcpy(b.data(), values.data(), values.size_bytes());
    return b;
}

void VertexBuffer::resize(std::size_t bytes) {
    // Zero is requested as 1 byte, so a null result always means failure; bytes_ still records 0.
    void* grown = std::realloc(memory_, bytes == 0 ? 1 : bytes);
    // A failed realloc leaves the old block in place, so memory_ and bytes_ stay as they were.
    if (grown == nullptr) ioError("", "malloc", "out of memory");
    memory_ = grown;
    bytes_ = bytes;
}

void VertexBuffer::release() {
    // free of null does nothing, so releasing an already empty buffer is harmless.
    std::free(memory_);
    memory_ = nullptr;
    bytes_ = 0;
}

// ---- checks ----------------------------------------------------------------

void checkVertexArrays(const VertexArrays& va, std::string_view operation) {
    const std::int64_t n = va.vaCount;
    auto refuse = [&](const std::string& why) { failure::errorReport(std::string(operation) + ": " + why); };
    if (n < 0) refuse("negative vertex count " + std::to_string(n));
    auto holds = [n](const VertexBuffer& b, std::size_t perVertex) {
        // Dividing instead of multiplying avoids overflow: a 100-byte buffer holds 100 / 12 = 8
        // positions, so a count of 9 is refused.
        return static_cast<std::uint64_t>(n) <= b.byteSize() / perVertex;
    };
    auto tooSmall = [&](const char* what, const VertexBuffer& b) {
        refuse(std::string(what) + " buffer of " + std::to_string(b.byteSize()) + " bytes holds fewer than " +
               std::to_string(n) + " vertices");
    };
    if (!holds(va.vaPositions, 12)) tooSmall("position", va.vaPositions);
    if (!holds(va.vaNormals, 12)) tooSmall("normal", va.vaNormals);
    if (va.vaTexCoords && !holds(*va.vaTexCoords, 8)) tooSmall("texture-coordinate", *va.vaTexCoords);
}

// ---- position operations ---------------------------------------------------

namespace {

// Replaces every position p of the first vaCount by f(p).
template <class F>
void mapPositions(VertexArrays& va, const char* operation, F f) {
    // Returns before the check, so a negative count changes nothing and is not reported here.
    if (va.vaCount <= 0) return;
    checkVertexArrays(va, operation);
    float* p = va.vaPositions.data();
    for (std::int32_t i = 0; i < va.vaCount; ++i, p += 3) {
        vectors::Vec3 q = f(vectors::Vec3(p[0], p[1], p[2]));
        p[0] = q.x;
        p[1] = q.y;
        p[2] = q.z;
    }
}

}  // namespace

void rotateVertices(float angle, const vectors::Vec3& axis, VertexArrays& va) {
    if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f)
        failure::errorReport("rotateVertices: the zero vector is no rotation axis");
    // The unit axis. Its length is taken in double precision, so that only the
    // zero axis (refused above) has none; the components are rounded to f32.
    const double ax = axis.x, ay = axis.y, az = axis.z;
    // In double, tiny components such as 1e-30 do not underflow to a zero length as their f32
    // squares would; axis (0, 0, 2) gives r = 0.5 and k = (0, 0, 1).
    const double r = 1.0 / std::sqrt(ax * ax + ay * ay + az * az);
    const float kx = static_cast<float>(ax * r);
    const float ky = static_cast<float>(ay * r);
    const float kz = static_cast<float>(az * r);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    const float t = 1.0f - c;
    // The rotation matrix for row vectors, each entry in exactly this order
    // of operations (angle 0 gives exactly the identity).
    const float r11 = c + t * kx * kx, r12 = kx * ky * t + s * kz, r13 = kx * kz * t - ky * s;
    const float r21 = kx * ky * t - kz * s, r22 = ky * ky * t + c, r23 = ky * kz * t + kx * s;
    const float r31 = kz * kx * t + ky * s, r32 = kz * ky * t - kx * s, r33 = kz * kz * t + c;
    mapPositions(va, "rotateVertices", [&](const vectors::Vec3& p) {
        // Row vector times matrix: component j sums p.x r1j, p.y r2j and p.z r3j.
        return vectors::Vec3(p.x * r11 + p.y * r21 + p.z * r31, p.x * r12 + p.y * r22 + p.z * r32,
                             p.x * r13 + p.y * r23 + p.z * r33);
    });
}

void scaleVertices(float factor, VertexArrays& va) {
    mapPositions(va, "scaleVertices", [factor](const vectors::Vec3& p) {
        return vectors::Vec3(factor * p.x, factor * p.y, factor * p.z);
    });
}

void translateVertices(const vectors::Vec3& offset, VertexArrays& va) {
    mapPositions(va, "translateVertices", [&offset](const vectors::Vec3& p) {
        return vectors::Vec3(p.x + offset.x, p.y + offset.y, p.z + offset.z);
    });
}

void freeVertexArrays(VertexArrays& va) {
    va.vaPositions.release();
    va.vaNormals.release();
    // Released explicitly before reset, as the header describes, though reset alone would also
    // free it through the destructor.
    if (va.vaTexCoords) va.vaTexCoords->release();
    va.vaTexCoords.reset();
    va.vaCount = 0;
}

}  // namespace mesh
