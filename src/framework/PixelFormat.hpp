// Texel types that a texture can be filled with from computed float values,
// with the GL formats that read them and their conversions from floats.
//
// Every pixel type is a plain, tightly packed value type (no padding; an
// array of pixels has a stride equal to the size). Multi-byte components are
// stored in native (little-endian) byte order.
#pragma once

#include <epoxy/gl.h>

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "util/Vectors.hpp"

namespace framework::opengl::pixelformat {

// Component encodings. Each multiplies (and offsets) in single precision,
// rounds half to even and wraps modulo the component range without clamping:
// unitToByte(1.001f) is 0, unitToByte(-0.003f) is 255. NaN and infinities
// give 0.
std::uint8_t unitToByte(float x);      // round(x * 255.45)
std::uint8_t signedToByte(float x);    // round(x * 127.4 + 127.5)
std::uint16_t signedToShort(float x);  // round(x * 32767.45 + 32767.5)

struct PixelRGBAf {
    float r, g, b, a;
    using Source = vectors::Vec4;
    static constexpr GLenum pixelFormat = GL_RGBA;
    static constexpr GLenum internalFormat = GL_RGBA;
    static constexpr GLenum dataType = GL_FLOAT;
    static PixelRGBAf fromFloats(Source v) { return {v.x, v.y, v.z, v.w}; }
};

struct PixelA8 {
    std::uint8_t a;
    using Source = float;
    static constexpr GLenum pixelFormat = GL_ALPHA;
    static constexpr GLenum internalFormat = GL_ALPHA8;
    static constexpr GLenum dataType = GL_UNSIGNED_BYTE;
    static PixelA8 fromFloats(Source v) { return {unitToByte(v)}; }
};

struct PixelRGB8 {
    std::uint8_t r, g, b;
    using Source = vectors::Vec3;
    static constexpr GLenum pixelFormat = GL_RGB;
    static constexpr GLenum internalFormat = GL_RGB8;
    static constexpr GLenum dataType = GL_UNSIGNED_BYTE;
    static PixelRGB8 fromFloats(Source v) { return {unitToByte(v.x), unitToByte(v.y), unitToByte(v.z)}; }
};

struct PixelRGBA8 {
    std::uint8_t r, g, b, a;
    using Source = vectors::Vec4;
    static constexpr GLenum pixelFormat = GL_RGBA;
    static constexpr GLenum internalFormat = GL_RGBA8;
    static constexpr GLenum dataType = GL_UNSIGNED_BYTE;
    static PixelRGBA8 fromFloats(Source v) {
        return {unitToByte(v.x), unitToByte(v.y), unitToByte(v.z), unitToByte(v.w)};
    }
};

struct PixelA8s {
    std::uint8_t a;
    using Source = float;
    static constexpr GLenum pixelFormat = GL_ALPHA;
    static constexpr GLenum internalFormat = GL_ALPHA8;
    static constexpr GLenum dataType = GL_UNSIGNED_BYTE;
    static PixelA8s fromFloats(Source v) { return {signedToByte(v)}; }
};

struct PixelA16s {
    std::uint16_t a;
    using Source = float;
    static constexpr GLenum pixelFormat = GL_ALPHA;
    static constexpr GLenum internalFormat = GL_ALPHA16;
    static constexpr GLenum dataType = GL_UNSIGNED_SHORT;
    static PixelA16s fromFloats(Source v) { return {signedToShort(v)}; }
};

struct PixelRGB8s {
    std::uint8_t r, g, b;
    using Source = vectors::Vec3;
    static constexpr GLenum pixelFormat = GL_RGB;
    static constexpr GLenum internalFormat = GL_RGB8;
    static constexpr GLenum dataType = GL_UNSIGNED_BYTE;
    static PixelRGB8s fromFloats(Source v) {
        return {signedToByte(v.x), signedToByte(v.y), signedToByte(v.z)};
    }
};

struct PixelRGBA8s {
    std::uint8_t r, g, b, a;
    using Source = vectors::Vec4;
    static constexpr GLenum pixelFormat = GL_RGBA;
    static constexpr GLenum internalFormat = GL_RGBA8;
    static constexpr GLenum dataType = GL_UNSIGNED_BYTE;
    static PixelRGBA8s fromFloats(Source v) {
        return {signedToByte(v.x), signedToByte(v.y), signedToByte(v.z), signedToByte(v.w)};
    }
};

// A type whose values can be copied to and from raw memory byte for byte.
template <class P>
concept FullPixelFormat = std::is_trivially_copyable_v<P> && std::is_standard_layout_v<P>;

// A texel type the GL can read: its formats and its conversion from floats.
template <class P>
concept HasPixelFormat = FullPixelFormat<P> && requires(typename P::Source s) {
    { P::pixelFormat } -> std::convertible_to<GLenum>;
    { P::internalFormat } -> std::convertible_to<GLenum>;
    { P::dataType } -> std::convertible_to<GLenum>;
    { P::fromFloats(s) } -> std::same_as<P>;
};

// Storage of one pixel in raw memory: at an address, at a byte offset from
// it, or at an element index of a pixel array. The address need not be
// aligned.
template <FullPixelFormat P>
P peekPixel(const void* at) {
    P p;
    std::memcpy(&p, at, sizeof(P));
    return p;
}
template <FullPixelFormat P>
void pokePixel(void* at, const P& p) {
    std::memcpy(at, &p, sizeof(P));
}
template <FullPixelFormat P>
P peekPixelByteOff(const void* base, std::size_t offset) {
    return peekPixel<P>(static_cast<const std::byte*>(base) + offset);
}
template <FullPixelFormat P>
void pokePixelByteOff(void* base, std::size_t offset, const P& p) {
    pokePixel(static_cast<std::byte*>(base) + offset, p);
}
template <FullPixelFormat P>
P peekPixelElemOff(const void* base, std::size_t index) {
    return peekPixelByteOff<P>(base, index * sizeof(P));
}
template <FullPixelFormat P>
void pokePixelElemOff(void* base, std::size_t index, const P& p) {
    pokePixelByteOff(base, index * sizeof(P), p);
}

}  // namespace framework::opengl::pixelformat
