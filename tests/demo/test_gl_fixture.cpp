/*
 * Runs the demo's start-up once per process on a real GL context and gives the GL tests small
 * helpers around it. ensureDemoStarted builds a temporary pack of generated PNG pictures and the
 * repository's shader sources. While that pack is installed, it loads the textures, makes the
 * render targets at the letterboxed picture size and compiles and links the programs. The music
 * position is a file-scope float that the demo reads through a position-only music link, so
 * setMusicPosition steers every later timing read. pictureSize and fillTexture use the size stored
 * by ensureDemoStarted, so they need it to have run first.
 */
#include "test_gl_fixture.hpp"

#include "Files.hpp"
#include "GlContext.hpp"
#include "PackFixture.hpp"
#include "demo/Demo.hpp"
#include "framework/LoadShaders.hpp"
#include "framework/Shaders.hpp"
#include "framework/Texturing.hpp"
#include "framework/Viewport.hpp"
#include "state/MusicLink.hpp"
#include "util/Noise.hpp"

#include <GL/freeglut.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <stdexcept>
#include <string>

namespace demogl {

namespace base = framework::opengl::base;

namespace {

// Music position in milliseconds, returned to the demo by readPosition.
float position = 0.0f;
base::Size picture{};

float readPosition() { return position; }

// Callback for stb's PNG writer: appends each chunk of encoded bytes to the std::string passed as
// context.
void appendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// A small PNG (the pack's reader decodes by content, whatever the name says).
std::string pictureBytes(const std::string& name) {
    // Tightly packed RGBA rows: 16·10·4 = 640 bytes.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(pictureWidth * pictureHeight * 4));
    for (int y = 0; y < pictureHeight; ++y)
        for (int x = 0; x < pictureWidth; ++x) {
            std::uint8_t* p = &rgba[static_cast<std::size_t>((y * pictureWidth + x) * 4)];
            // "moire_tempfix.jpg" gets 255 on rows 0 to 4 and 0 below; every other name is a flat
            // 160 grey. Alpha is always opaque.
            std::uint8_t v = name == "moire_tempfix.jpg" ? (y < pictureHeight / 2 ? 255 : 0) : 160;
            p[0] = v;
            p[1] = v;
            p[2] = v;
            p[3] = 255;
        }
    std::string out;
    // The row stride is width·4 because the rows carry no padding.
    stbi_write_png_to_func(appendBytes, &out, pictureWidth, pictureHeight, 4, rgba.data(), pictureWidth * 4);
    return out;
}

std::string sourceFile(const std::string& name) {
    // TOVEN_SOURCE_DIR is a compile-time path, so the sources come from the checkout's
    // data/Shaders, not from the pack.
    return testsupport::readText(std::string(TOVEN_SOURCE_DIR) + "/data/Shaders/" + name);
}

// Compiles one shader and returns its name. On a failed compile it throws std::runtime_error
// carrying up to 2048 bytes of the info log.
GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("probe shader: ") + log);
    }
    return shader;
}

}  // namespace

void ensureDemoStarted() {
    // The flag is set before any step runs, so if a later step throws, further calls return at
    // once and do not retry.
    static bool started = false;
    if (started) return;
    started = true;
    testsupport::ensureGlContext();
    base::windowSizeCell.replace({glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)});
    // A value already in the cell is kept; true is only the default.
    if (!base::npotCell.isSet()) base::npotCell.replace(true);
    globalstate::setMusicLink(globalstate::positionOnlyLink(readPosition));
    noise::initNoise();

    // The handle is destroyed when this function returns, which removes the pack. Every step below
    // that reads from the pack has to stay inside this function.
    const auto pack = installDemoPack();  // read here, not needed afterwards

    // The start-up's own steps, but for the music and the growing structures,
    // which are not needed here.
    framework::opengl::texturing::loadTexturesIntoRegistry(demo::demoTextureList());
    base::Size window = base::getWindowSize();
    // Both kinds of target are made at this aspect-fitted size, which pictureSize later reports.
    picture = framework::opengl::viewport::aspectFit(window.width, window.height);
    demo::createPostTargets(picture);
    demo::createFramebufferTargets(picture);
    // Programs are linked from the shaders loaded here, so loading must come before linking.
    framework::opengl::loadshaders::loadShaderPrograms(demo::vertexShaderNames(), demo::fragmentShaderNames());
    framework::opengl::shaders::linkShaderPrograms(demo::shaderProgramTable());
}

std::unique_ptr<testsupport::TempDir> installDemoPack() {
    std::vector<packtest::NamedBytes> entries;
    // Entries are named "Data/" + texture name, and "Shaders/" + name + ".vsh" or ".fsh". A shader
    // name x is read from data/Shaders/x.vsh and stored as Shaders/x.vsh.
    for (const std::string& name : demo::demoTextureList()) entries.push_back({"Data/" + name, pictureBytes(name)});
    for (const std::string& name : demo::vertexShaderNames())
        entries.push_back({"Shaders/" + name + ".vsh", sourceFile(name + ".vsh")});
    for (const std::string& name : demo::fragmentShaderNames())
        entries.push_back({"Shaders/" + name + ".fsh", sourceFile(name + ".fsh")});
    return packtest::installPack(entries);
}

base::Size pictureSize() { return picture; }

void setMusicPosition(float ms) { position = ms; }

std::vector<std::uint8_t> textureTexels(GLuint texture) {
    GLint width = 0, height = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    // Sized in size_t from the queried level-0 width and height, 4 bytes per texel.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Alignment 1 keeps rows unpadded so they match the vector's size for any width.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void fillTexture(GLuint texture, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
    // The upload covers the picture size, so the texture must be at least that large and
    // ensureDemoStarted must have set the picture size.
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4);
    for (std::size_t i = 0; i < texels.size(); i += 4) {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
        texels[i + 3] = a;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows in the buffer are tightly packed, so unpack alignment must be 1.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
}

GLuint probeProgram(const char* fragmentSource) {
    // Passes positions through untouched, so callers give vertices directly in clip space; colour
    // and texture coordinate 0 are forwarded to the fragment stage.
    static const char* const vertex =
        "#version 120\n"
        "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_FrontColor = gl_Color; gl_Position = gl_Vertex; }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // A link failure throws without the program log.
    if (!ok) throw std::runtime_error("probe program does not link");
    return program;
}

}  // namespace demogl
