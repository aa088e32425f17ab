// Textures: images from the data pack as 2D textures and the registry that
// keeps them by file name, empty render and data textures, depth textures,
// and textures computed texel by texel from a function.
//
// Every operation needs the current GL context, runs on the main thread and
// leaves the texture it makes bound to its target on the active unit.
// Texture objects are never deleted.
#pragma once

#include <epoxy/gl.h>
#include <glm/geometric.hpp>

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "files/Packed.hpp"
#include "framework/PixelFormat.hpp"
#include "util/Failure.hpp"
#include "util/Vectors.hpp"

namespace framework::opengl::texturing {

// A failure of the user-error kind: a texture name not in the registry, or a
// texture-name step that got no name from the GL. Not an error report, so the
// top of the program does not print it as one.
struct TextureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

using TexSize = std::pair<std::int32_t, std::int32_t>;  // width, height

// A texture loaded from the pack: its GL name and the image's size as
// decoded, before any power-of-two resampling.
struct Tex {
    GLuint texObject = 0;
    TexSize texSize{0, 0};
};
inline GLuint texObject(const Tex& t) { return t.texObject; }
inline TexSize texSize(const Tex& t) { return t.texSize; }

using TextureMap = std::map<std::string, Tex>;

// ---- channel counts --------------------------------------------------------

struct ChannelFormats {
    GLenum external;  // pixel format of the uploaded data
    GLint internal;   // internal format of the texture
    friend bool operator==(const ChannelFormats&, const ChannelFormats&) = default;
};

// 1: LUMINANCE / LUMINANCE8, 2: LUMINANCE_ALPHA / LUMINANCE8_ALPHA8,
// 3: RGB / RGB8, 4: RGBA / RGBA8; any other count is a fatal error.
ChannelFormats channelFormats(std::int32_t channels);

template <class N>
ChannelFormats formatForChannels(N n) {
    if (n == static_cast<N>(1)) return channelFormats(1);
    if (n == static_cast<N>(2)) return channelFormats(2);
    if (n == static_cast<N>(3)) return channelFormats(3);
    if (n == static_cast<N>(4)) return channelFormats(4);
    failure::fatalError("formatForChannels: no pixel format for this channel count");
}

// ---- the registry ----------------------------------------------------------

// The texture stored under exactly this name; otherwise a TextureError
// "texture 'NAME' not found!".
Tex getTexture(const std::string& name);

// Reads "Data/NAME" for each name in turn, uploads it with linear filtering
// and pairs the name with its Tex; keeps the input order, leaves the registry.
std::vector<std::pair<std::string, Tex>> loadTextures(const std::vector<std::string>& names);

// loadTextures, then the registry set to the resulting map (a name listed
// twice keeps its later texture). Setting the registry a second time is a
// fatal error.
void loadTexturesIntoRegistry(const std::vector<std::string>& names);

// The registry's map; a fatal error before loadTexturesIntoRegistry ran.
const TextureMap& textureRegistry();

// The pack entry of exactly this name (no "Data" prefix) as a linear texture.
Tex loadTexture(const std::string& name);
// The same, decoded with the given channel count and filter.
Tex loadTextureWith(const std::string& name, int channels, bool linear);

// One new 2D texture from a decoded image. Linear or nearest filtering, no
// mipmaps, default wrap modes. When the non-power-of-two flag is off, the
// image is first resampled bilinearly to power-of-two sides (also when they
// already are). The unpack alignment is set for the upload and restored.
GLuint textureFromImage(const files::packed::DecodedImage& image, bool linear);
GLuint textureFromImageLinear(const files::packed::DecodedImage& image);

// A cube map from the six pack images PREFIX0.EXT .. PREFIX5.EXT, in the
// order +X, -X, +Y, -Y, +Z, -Z; linear filtering, no resampling.
GLuint loadCubeMap(const std::string& prefix, const std::string& extension);

// The smallest power of two not below n (1 for n <= 1): 2048 -> 2048,
// 1280 -> 2048, 1000 -> 1024.
std::int32_t nextPowerOfTwo(std::int32_t n);

// ---- render and data textures ----------------------------------------------

// A 2D texture name with linear filtering and no image.
GLuint newTextureObject();
// An empty 2D colour texture with linear filtering and GL_CLAMP wrapping.
GLuint newColorTexture2D(std::int32_t width, std::int32_t height, std::int32_t channels);
GLuint newColorTexture2DOfSize(TexSize size, std::int32_t channels);
// An empty 2D texture with a one-texel border of the given colour, clamped to
// the border.
GLuint newBorderedTexture2D(vectors::Vec4 borderColour, TexSize size, std::int32_t channels);
// An empty 1D texture with linear filtering and GL_CLAMP wrapping.
GLuint newTexture1D(std::int32_t length, std::int32_t channels);
// An empty 32-bit depth texture with linear filtering and GL_CLAMP wrapping.
GLuint newDepthTexture(std::int32_t width, std::int32_t height);
GLuint newDepthTexture(TexSize size);

// Uploads level 0 of the texture bound to GL_TEXTURE_1D (or to target) with an
// unpack alignment of 1 (pixels are tightly packed), restoring the previous
// alignment afterwards.
void texImage1DPacked(GLint internal, GLsizei width, GLenum format, GLenum type, const void* pixels);
void texImage2DPacked(GLenum target, GLint internal, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      const void* pixels);

// ---- textures generated from functions -------------------------------------

namespace detail {
// Generates one texture name and binds it to target; a TextureError naming
// step when the GL gives none.
GLuint generateBound(GLenum target, const char* step);
void setFilters(GLenum target, bool linear);

struct CubeFace {
    GLenum target;
    float sx, sy, sz;
    int permutation;  // 0: (c, b, a), 1: (a, c, b), 2: (a, b, c)
};
inline constexpr std::array<CubeFace, 6> cubeFaces = {{
    {GL_TEXTURE_CUBE_MAP_POSITIVE_X, 1.0f, -1.0f, -1.0f, 0},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, -1.0f, 1.0f, -1.0f, 0},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Y, 1.0f, 1.0f, 1.0f, 1},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, -1.0f, 1.0f, -1.0f, 1},
    {GL_TEXTURE_CUBE_MAP_POSITIVE_Z, 1.0f, 1.0f, -1.0f, 2},
    {GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, -1.0f, -1.0f, -1.0f, 2},
}};

// The unit direction of pixel (row, column) of a face with centre offset c:
// (sy (column - c), sz (row - c), sx c) divided by its length in single
// precision, then permuted.
vectors::Vec3 cubeDirection(const CubeFace& face, std::int32_t row, std::int32_t column, float c);
}  // namespace detail

// A 1D texture of n texels, texel i = P::fromFloats(generator(i)).
template <pixelformat::HasPixelFormat P, class Generator>
GLuint texture1DFromFunction(std::int32_t length, Generator generator, bool linear) {
    GLuint name = detail::generateBound(GL_TEXTURE_1D, "texture1DFromFunction");
    detail::setFilters(GL_TEXTURE_1D, linear);
    const std::size_t n = length > 0 ? static_cast<std::size_t>(length) : 0;
    std::vector<P> staging(n);
    for (std::size_t i = 0; i < n; ++i) staging[i] = P::fromFloats(generator(static_cast<std::int32_t>(i)));
    texImage1DPacked(static_cast<GLint>(P::internalFormat), length, P::pixelFormat, P::dataType,
                             staging.data());
    return name;
}

// A cube map with faces of size x size texels; each texel is
// P::fromFloats(generator(direction)) for the unit direction it stands for.
// With size 1 every direction is the zero vector divided by zero; the
// generator then gets (0, 0, 0).
template <pixelformat::HasPixelFormat P, class Generator>
GLuint cubeMapFromFunction(std::int32_t size, Generator generator, bool linear) {
    GLuint name = detail::generateBound(GL_TEXTURE_CUBE_MAP, "cubeMapFromFunction");
    detail::setFilters(GL_TEXTURE_CUBE_MAP, linear);
    const std::size_t n = size > 0 ? static_cast<std::size_t>(size) : 0;
    std::vector<P> staging(n * n);
    const float c = static_cast<float>(size - 1) * 0.5f;
    for (const auto& face : detail::cubeFaces) {
        for (std::int32_t x = 0; x < size; ++x)
            for (std::int32_t y = 0; y < size; ++y)
                staging[static_cast<std::size_t>(x) * n + static_cast<std::size_t>(y)] =
                    P::fromFloats(generator(detail::cubeDirection(face, x, y, c)));
        texImage2DPacked(face.target, static_cast<GLint>(P::internalFormat), size, size, P::pixelFormat,
                                 P::dataType, staging.data());
    }
    return name;
}

}  // namespace framework::opengl::texturing
