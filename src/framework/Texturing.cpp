/*
 * Creates GL textures from packed images and as empty storage, and holds a registry of textures by
 * name. texFromPack decodes an image and passes it to textureFromImage. That function uploads the
 * image as it is when the npot flag is set; otherwise it first resamples to power-of-two sizes
 * with resampleBilinear. Each image upload runs inside withUnpackAlignment, which sets
 * GL_UNPACK_ALIGNMENT and restores it afterwards. Texture names come from generateBound, which
 * binds each new name so that the filter and wrap settings that follow apply to it.
 * loadTexturesIntoRegistry fills the registry once; textureRegistry and getTexture fail fatally if
 * called before it.
 */
#include "framework/Texturing.hpp"

#include <cstring>
#include <optional>

#include "files/ExePath.hpp"
#include "framework/Base.hpp"
#include "framework/Resample.hpp"
#include "util/Cell.hpp"
#include "util/Failure.hpp"

namespace framework::opengl::texturing {

namespace {

util::cell::SetOnceSlot<TextureMap>& registryCell() {
    // The slot starts empty and is filled once, by loadTexturesIntoRegistry.
    static util::cell::NeverDestroyed<util::cell::SetOnceSlot<TextureMap>> slot("textureRegistry");
    return *slot;
}

// Runs upload with GL_UNPACK_ALIGNMENT set to alignment, then restores it.
template <class Upload>
void withUnpackAlignment(GLint alignment, Upload upload) {
    // The previous alignment is read first and put back after the upload; 4 is used if the query
    // writes nothing.
    GLint saved = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved);
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    upload();
    glPixelStorei(GL_UNPACK_ALIGNMENT, saved);
}

// The alignments GL accepts; anything else is read as tightly packed rows.
GLint validAlignment(int rowAlignment) {
    // A value such as 3 or 0 is treated as 1.
    return (rowAlignment == 1 || rowAlignment == 2 || rowAlignment == 4 || rowAlignment == 8) ? rowAlignment : 1;
}

std::size_t rowStride(const files::packed::DecodedImage& image) {
    const auto align = static_cast<std::size_t>(validAlignment(image.rowAlignment));
    const std::size_t row = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
    // Rounds the row up to a multiple of the alignment: width 5 with 3 channels and alignment 4
    // gives 15 bytes, then a stride of 16.
    return (row + align - 1) / align * align;
}

// The image's pixels in tightly packed rows, as the resampler reads them.
std::vector<std::uint8_t> tightPixels(const files::packed::DecodedImage& image) {
    const std::size_t row = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.channels);
    const std::size_t stride = rowStride(image);
    // Copies each row without its padding, so the output is exactly width * channels * height
    // bytes.
    std::vector<std::uint8_t> out(row * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y)
        std::memcpy(out.data() + static_cast<std::size_t>(y) * row, image.pixels.get() + static_cast<std::size_t>(y) * stride,
                    row);
    return out;
}

// Uploads an image (its channels choose the formats) to a 2D target.
void uploadImage(GLenum target, int width, int height, int channels, GLint alignment, const void* pixels) {
    // channelFormats fails fatally for channel counts other than 1 to 4, before any GL upload.
    ChannelFormats formats = channelFormats(channels);
    withUnpackAlignment(alignment, [&] {
        glTexImage2D(target, 0, formats.internal, width, height, 0, formats.external, GL_UNSIGNED_BYTE, pixels);
    });
}

void uploadDecoded(GLenum target, const files::packed::DecodedImage& image) {
    uploadImage(target, image.width, image.height, image.channels, validAlignment(image.rowAlignment),
                image.pixels.get());
}

Tex texFromPack(const std::string& entry, std::optional<int> channels, bool linear) {
    // When a channel count is given, the image is decoded with that count; otherwise the default
    // loader is used.
    auto packed = channels ? files::packed::loadPackedImageWith(entry, *channels) : files::packed::loadPackedImage(entry);
    files::packed::DecodedImage image = files::packed::fromRight(packed);
    GLuint name = textureFromImage(image, linear);
    // The Tex keeps the decoded image's size, even when textureFromImage uploaded a resampled
    // power-of-two image.
    return Tex{name, {image.width, image.height}};
}

void setClampST(GLenum target) {
    // Both axes clamp, so sampling does not wrap around the edges.
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

// The texture-name step shared by the 2D creators.
GLuint newTexture2DName() { return detail::generateBound(GL_TEXTURE_2D, "newTextureObject"); }

}  // namespace

namespace detail {

GLuint generateBound(GLenum target, const char* step) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // A name of 0 means no texture was generated; a TextureError naming the step is thrown before
    // anything is bound.
    if (name == 0) throw TextureError(std::string(step) + ": the GL gave no texture name");
    // The new name is left bound, so the parameter and image calls that follow apply to it.
    glBindTexture(target, name);
    return name;
}

void setFilters(GLenum target, bool linear) {
    // The same filter is used for minification and magnification; no mipmap filter is chosen.
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
}

}  // namespace detail

void texImage1DPacked(GLint internal, GLsizei width, GLenum format, GLenum type, const void* pixels) {
    // An alignment of 1 makes the GL read the rows as tightly packed.
    withUnpackAlignment(1, [&] { glTexImage1D(GL_TEXTURE_1D, 0, internal, width, 0, format, type, pixels); });
}

void texImage2DPacked(GLenum target, GLint internal, GLsizei width, GLsizei height, GLenum format, GLenum type,
                      const void* pixels) {
    withUnpackAlignment(1, [&] { glTexImage2D(target, 0, internal, width, height, 0, format, type, pixels); });
}

namespace detail {

vectors::Vec3 cubeDirection(const CubeFace& face, std::int32_t row, std::int32_t column, float c) {
    // Column and row are offset by c and scaled by the face's signs. The depth component is the
    // face's sx sign times c.
    const float a = face.sy * (static_cast<float>(column) - c);
    const float b = face.sz * (static_cast<float>(row) - c);
    const float z = face.sx * c;
    const float length = std::sqrt(a * a + b * b + z * z);
    // When all three components are zero, a zero vector is returned rather than dividing by zero.
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f};
    const vectors::Vec3 v{a / length, b / length, z / length};
    // With v = (a, b, z), permutation 0 swaps the first and third components, permutation 1 swaps
    // the second and third, and any other value keeps the order.
    switch (face.permutation) {
        case 0: return {v.z, v.y, v.x};
        case 1: return {v.x, v.z, v.y};
        default: return v;
    }
}

}  // namespace detail

ChannelFormats channelFormats(std::int32_t channels) {
    switch (channels) {
        case 1: return {GL_LUMINANCE, GL_LUMINANCE8};
        case 2: return {GL_LUMINANCE_ALPHA, GL_LUMINANCE8_ALPHA8};
        case 3: return {GL_RGB, GL_RGB8};
        case 4: return {GL_RGBA, GL_RGBA8};
        default:
            // Any channel count outside 1 to 4 is a fatal error.
            failure::fatalError("channelFormats: no pixel format for " + std::to_string(channels) + " channels");
    }
}

const TextureMap& textureRegistry() {
    const auto& slot = registryCell();
    // Reading the registry before it is filled is a fatal error.
    if (!slot.isFilled()) failure::fatalError("textureRegistry read before the textures were loaded");
    return slot.read();
}

Tex getTexture(const std::string& name) {
    const TextureMap& map = textureRegistry();
    auto it = map.find(name);
    // A missing texture throws a TextureError rather than ending the program.
    if (it == map.end()) throw TextureError("texture '" + name + "' not found!");
    return it->second;
}

std::vector<std::pair<std::string, Tex>> loadTextures(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, Tex>> out;
    out.reserve(names.size());
    // Each name is loaded from under "Data" with the decoder's default channel count and linear
    // filtering.
    for (const auto& name : names) out.emplace_back(name, texFromPack(files::exepath::joinPath("Data", name), {}, true));
    return out;
}

void loadTexturesIntoRegistry(const std::vector<std::string>& names) {
    // A second call is fatal, and the check comes first, so nothing is loaded in that case.
    if (registryCell().isFilled())
        failure::fatalError("loadTexturesIntoRegistry: the texture registry is already set");
    auto loaded = loadTextures(names);
    TextureMap map;
    // With a duplicate name, the later texture wins the entry, but the earlier texture object was
    // still created.
    for (auto& [name, tex] : loaded) map.insert_or_assign(name, tex);
    registryCell().store(std::move(map));
}

Tex loadTexture(const std::string& name) { return texFromPack(name, {}, true); }

Tex loadTextureWith(const std::string& name, int channels, bool linear) { return texFromPack(name, channels, linear); }

GLuint textureFromImage(const files::packed::DecodedImage& image, bool linear) {
    GLuint name = newTextureObject();
    // newTextureObject has already set linear filters; only the nearest case needs another call.
    if (!linear) detail::setFilters(GL_TEXTURE_2D, false);
    if (base::npotCell.read()) {
        uploadDecoded(GL_TEXTURE_2D, image);
    } else {
        channelFormats(image.channels);  // an unknown channel count fails before anything is resampled
        // A 300 by 200 image becomes 512 by 256.
        const std::int32_t width = nextPowerOfTwo(image.width);
        const std::int32_t height = nextPowerOfTwo(image.height);
        // The decoded rows may be padded, and the resampler reads tight rows.
        std::vector<std::uint8_t> source = tightPixels(image);
        std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                                         static_cast<std::size_t>(image.channels));
        native::resampleBilinear(source.data(), image.width, image.height, scaled.data(), width, height,
                                 image.channels);
        // The scaled buffer is tightly packed, so it is uploaded with alignment 1.
        uploadImage(GL_TEXTURE_2D, width, height, image.channels, 1, scaled.data());
    }
    return name;
}

GLuint textureFromImageLinear(const files::packed::DecodedImage& image) { return textureFromImage(image, true); }

GLuint loadCubeMap(const std::string& prefix, const std::string& extension) {
    GLuint name = detail::generateBound(GL_TEXTURE_CUBE_MAP, "loadCubeMap");
    // Only the filters are set on the cube map; no wrap mode is chosen.
    detail::setFilters(GL_TEXTURE_CUBE_MAP, true);
    for (std::size_t i = 0; i < detail::cubeFaces.size(); ++i) {
        // Faces are read as prefix, index, a dot and the extension, in cubeFaces order: prefix
        // "sky" with extension "png" gives "sky0.png", "sky1.png" and so on.
        auto packed = files::packed::loadPackedImage(prefix + std::to_string(i) + "." + extension);
        files::packed::DecodedImage image = files::packed::fromRight(packed);
        uploadDecoded(detail::cubeFaces[i].target, image);
    }
    return name;
}

std::int32_t nextPowerOfTwo(std::int32_t n) {
    // 2^30 is the largest power of two an int32 holds, so any larger n is fatal.
    if (n > (1 << 30)) failure::fatalError("nextPowerOfTwo: " + std::to_string(n) + " has no 32-bit power of two");
    std::int32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

GLuint newTextureObject() {
    GLuint name = newTexture2DName();
    detail::setFilters(GL_TEXTURE_2D, true);
    return name;
}

GLuint newColorTexture2D(std::int32_t width, std::int32_t height, std::int32_t channels) {
    GLuint name = newTextureObject();
    setClampST(GL_TEXTURE_2D);
    ChannelFormats formats = channelFormats(channels);
    // The null pixel pointer allocates storage without supplying data.
    glTexImage2D(GL_TEXTURE_2D, 0, formats.internal, width, height, 0, formats.external, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

GLuint newColorTexture2DOfSize(TexSize size, std::int32_t channels) {
    return newColorTexture2D(size.first, size.second, channels);
}

GLuint newBorderedTexture2D(vectors::Vec4 borderColour, TexSize size, std::int32_t channels) {
    GLuint name = newTextureObject();
    ChannelFormats formats = channelFormats(channels);
    // The border argument of 1 gives the texture a one-texel border.
    glTexImage2D(GL_TEXTURE_2D, 0, formats.internal, size.first, size.second, 1, formats.external, GL_UNSIGNED_BYTE,
                 nullptr);
    const GLfloat colour[4] = {borderColour.x, borderColour.y, borderColour.z, borderColour.w};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    return name;
}

GLuint newTexture1D(std::int32_t length, std::int32_t channels) {
    GLuint name = detail::generateBound(GL_TEXTURE_1D, "newTexture1D");
    detail::setFilters(GL_TEXTURE_1D, true);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    ChannelFormats formats = channelFormats(channels);
    glTexImage1D(GL_TEXTURE_1D, 0, formats.internal, length, 0, formats.external, GL_UNSIGNED_BYTE, nullptr);
    return name;
}

GLuint newDepthTexture(std::int32_t width, std::int32_t height) {
    GLuint name = newTextureObject();
    setClampST(GL_TEXTURE_2D);
    // 32-bit depth storage is allocated with no data, and both axes clamp.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    return name;
}

GLuint newDepthTexture(TexSize size) { return newDepthTexture(size.first, size.second); }

}  // namespace framework::opengl::texturing
