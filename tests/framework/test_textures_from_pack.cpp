/*
 * Loads textures out of an installed data pack and checks the results in GL. Once per suite, JPEG
 * entries are built: gradients, six solid cube faces and one entry that is not an image. They are
 * written as the process's pack and removed after the last test. The texture registry can be set
 * only once per process, so the unset and empty cases run in a forked child before the test that
 * fills it. JPEG is lossy, so pixel checks allow a small per-byte tolerance instead of exact
 * equality.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "GlContext.hpp"
#include "framework/Base.hpp"
#include "framework/Texturing.hpp"
#include "test_textures_gl.hpp"
#include "PackFixture.hpp"
#include "util/Failure.hpp"

namespace tx = framework::opengl::texturing;
namespace base = framework::opengl::base;
using texturetest::levelParam;
using texturetest::readLevel;
using texturetest::texParam;

namespace {

// Pixels are interleaved, channels per pixel, with rows packed with no padding.
struct Picture {
    int width, height, channels;
    std::vector<std::uint8_t> pixels;
};

// A smooth picture (JPEG keeps it within a few levels).
Picture gradient(int width, int height, int channels) {
    Picture p{width, height, channels, {}};
    // Channel 0 rises 8 per column, channel 1 rises 10 per row and channel 2 falls 4 per column.
    // For the 24 × 16 picture this spans 40–224, 30–180 and 200–108, all within a byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                p.pixels.push_back(static_cast<std::uint8_t>(c == 0 ? 40 + 8 * x : c == 1 ? 30 + 10 * y : 200 - 4 * x));
    return p;
}

Picture solid(int size, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Picture p{size, size, 3, {}};
    // Appends one r, g, b triple for each of size × size pixels.
    for (int i = 0; i < size * size; ++i) p.pixels.insert(p.pixels.end(), {r, g, b});
    return p;
}

// Encodes at quality 95 through stb's callback writer, collecting the JPEG bytes in a string
// instead of a file.
std::string jpeg(const Picture& p) {
    std::string out;
    stbi_write_jpg_to_func(
        [](void* context, void* data, int size) {
            // A capture-free lambda converts to the plain function pointer the C API needs. The
            // output string travels through the context pointer.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
        },
        &out, p.width, p.height, p.channels, p.pixels.data(), 95);
    return out;
}

// These pictures are built at static initialisation. They feed both the pack entries and the
// expected pixels.
const Picture grad = gradient(24, 16, 3);
const Picture grey = gradient(8, 8, 1);
const Picture wide = gradient(20, 12, 3);
// Colour i goes into entry sky<i>.jpg and is later compared with cube face i in the order +X, −X,
// +Y, −Y, +Z, −Z.
const std::uint8_t faceColours[6][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 255, 255}};



// Largest difference between two byte images of the same size.
int maxDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    // A size mismatch is reported, and the loop then compares only the overlapping bytes.
    EXPECT_EQ(a.size(), b.size());
    int worst = 0;
    // The bytes promote to int before subtracting, so a negative difference is taken as its
    // absolute value, not wrapped.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

constexpr int jpegTolerance = 10;

class PackTextures : public testing::Test {
protected:
    // Runs once for the whole suite. Every test shares one pack, with bad.jpg holding plain text.
    static void SetUpTestSuite() {
        testsupport::ensureGlContext();
        std::vector<packtest::NamedBytes> entries = {{"Data/grad.jpg", jpeg(grad)},
                                                {"Data/grey.jpg", jpeg(grey)},
                                                {"Data/wide.jpg", jpeg(wide)},
                                                {"Data/bad.jpg", "this is no picture"}};
        for (int i = 0; i < 6; ++i)
            entries.push_back({"Data/sky" + std::to_string(i) + ".jpg",
                               jpeg(solid(8, faceColours[i][0], faceColours[i][1], faceColours[i][2]))});
        // The temporary directory lives as long as this handle. Resetting it in TearDownTestSuite
        // removes the pack.
        pack = packtest::installPack(entries);
    }
    static void TearDownTestSuite() { pack.reset(); }
    // LoadTexturesKeepsOrderAndDecodedSizes turns non-power-of-two support off and does not
    // restore it, so each test turns it back on here.
    void SetUp() override { base::npotCell.replace(true); }
    static inline std::unique_ptr<testsupport::TempDir> pack;
};

// Runs in a child before any test of this process sets the registry (the
// registry test comes later in this file).
TEST_F(PackTextures, UnsetAndEmptyRegistries) {
    // In the child, a lookup before any registry is set must throw FatalError, or the child exits
    // with 2. After an empty registry is loaded, the lookup must throw TextureError instead. The
    // message on stderr must then match the whole pattern.
    EXPECT_EXIT(
        {
            try {
                tx::getTexture("grad.jpg");
                std::_Exit(2);
            } catch (const failure::FatalError&) {
            }
            tx::loadTexturesIntoRegistry({});
            try {
                tx::getTexture("grad.jpg");
            } catch (const tx::TextureError& e) {
                std::fprintf(stderr, "%s\n", e.what());
                std::_Exit(0);
            }
            std::_Exit(2);
        },
        testing::ExitedWithCode(0), "^texture 'grad.jpg' not found!\n$");
}

TEST_F(PackTextures, RegistryHoldsTheLoadedTexturesByFileName) {
    // grad.jpg is listed twice, so it is loaded twice. The registry keys on the name alone.
    tx::loadTexturesIntoRegistry({"grad.jpg", "grey.jpg", "grad.jpg"});

    tx::Tex g = tx::getTexture("grad.jpg");
    EXPECT_EQ(tx::texSize(g), (tx::TexSize{24, 16}));
    tx::Tex k = tx::getTexture("grey.jpg");
    EXPECT_EQ(k.texSize, (tx::TexSize{8, 8}));
    // Listed twice: two textures made, the later one kept.
    EXPECT_GT(tx::texObject(g), tx::texObject(k));
    // The duplicate name collapses, leaving two entries.
    EXPECT_EQ(tx::textureRegistry().size(), 2u);

    glBindTexture(GL_TEXTURE_2D, g.texObject);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_LE(maxDifference(readLevel(GL_TEXTURE_2D, GL_RGB, grad.pixels.size()), grad.pixels), jpegTolerance);
    glBindTexture(GL_TEXTURE_2D, k.texObject);
    // The JPEG writer stores grey pictures with three components; read back one.
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGB8);
    // Reading as GL_LUMINANCE returns one byte per texel, which is compared against the
    // one-channel source.
    EXPECT_LE(maxDifference(readLevel(GL_TEXTURE_2D, GL_LUMINANCE, grey.pixels.size()), grey.pixels), jpegTolerance);

    // Keys must match exactly. A full entry path, a different case, an unloaded name and the empty
    // string all miss, and each error message quotes the name as given.
    for (const char* missing : {"Data/grad.jpg", "GRAD.JPG", "wide.jpg", ""}) {
        try {
            tx::getTexture(missing);
            ADD_FAILURE() << missing << " found";
        } catch (const tx::TextureError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("texture '") + missing + "' not found!");
        }
    }
    // A second load into an already set registry throws.
    EXPECT_THROW(tx::loadTexturesIntoRegistry({"grey.jpg"}), failure::FatalError);  // set once only
}

TEST_F(PackTextures, EmptyListLoadsNothing) {
    GLuint before = 0, after = 0;
    // Two names generated around the call come out consecutive only if loadTextures created no
    // texture for the empty list.
    glGenTextures(1, &before);
    EXPECT_TRUE(tx::loadTextures({}).empty());
    glGenTextures(1, &after);
    EXPECT_EQ(after, before + 1);  // no texture made in between
}

TEST_F(PackTextures, LoadTexturesKeepsOrderAndDecodedSizes) {
    // With support off, uploads are padded to powers of two: 20 × 12 becomes 32 × 16 and 24 × 16
    // becomes 32 × 16. texSize still reports the decoded size.
    base::npotCell.replace(false);
    // Results come back as name and texture pairs in the order listed.
    auto loaded = tx::loadTextures({"wide.jpg", "grad.jpg"});
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].first, "wide.jpg");
    EXPECT_EQ(loaded[1].first, "grad.jpg");
    EXPECT_EQ(loaded[0].second.texSize, (tx::TexSize{20, 12}));  // as decoded, not as uploaded
    EXPECT_EQ(loaded[1].second.texSize, (tx::TexSize{24, 16}));
    glBindTexture(GL_TEXTURE_2D, loaded[0].second.texObject);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 16);
    glBindTexture(GL_TEXTURE_2D, loaded[1].second.texObject);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_HEIGHT), 16);
}

TEST_F(PackTextures, LoadByExactEntryName) {
    // loadTexture takes the full entry name, including Data/, and leaves the texture bound for
    // readLevel.
    tx::Tex t = tx::loadTexture("Data/grad.jpg");
    EXPECT_EQ(t.texSize, (tx::TexSize{24, 16}));
    EXPECT_LE(maxDifference(readLevel(GL_TEXTURE_2D, GL_RGB, grad.pixels.size()), grad.pixels), jpegTolerance);

    // Decoded as one channel, nearest filtering.
    tx::Tex l = tx::loadTextureWith("Data/grad.jpg", 1, false);
    EXPECT_EQ(l.texSize, (tx::TexSize{24, 16}));
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_LUMINANCE8);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(texParam(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    tx::loadTextureWith("Data/grey.jpg", 4, true);
    EXPECT_EQ(levelParam(GL_TEXTURE_2D, GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA8);
}

TEST_F(PackTextures, CubeMapFacesComeFromNumberedEntries) {
    // Prefix and extension pick out entries sky0 to sky5, which fill the six faces in GL face
    // order. The cube map is left bound.
    GLuint cube = tx::loadCubeMap("Data/sky", "jpg");
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(cube));
    EXPECT_EQ(texParam(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    const GLenum faces[6] = {GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y,
                             GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z};
    for (int i = 0; i < 6; ++i) {
        const Picture want = solid(8, faceColours[i][0], faceColours[i][1], faceColours[i][2]);
        EXPECT_LE(maxDifference(readLevel(faces[i], GL_RGB, want.pixels.size()), want.pixels), jpegTolerance)
            << "face " << i;
    }
}

TEST_F(PackTextures, UndecodableImageIsAFatalError) {
    // An entry that exists but will not decode throws FatalError, so the process keeps running.
    EXPECT_THROW(tx::loadTextures({"bad.jpg"}), failure::FatalError);
}

TEST_F(PackTextures, MissingEntryEndsTheProgram) {
    // A missing entry instead ends the process with code 1. The message goes to stdout, which is
    // redirected so the stderr pattern can see it. The bare name is looked up under Data/.
    EXPECT_EXIT(
        {
            packtest::stdoutToStderr();
            tx::loadTextures({"absent.jpg"});  // a forked child has no usable GL context
        },
        testing::ExitedWithCode(1), "^fatal error: file not found: Data/absent.jpg\n$");
}

}  // namespace
