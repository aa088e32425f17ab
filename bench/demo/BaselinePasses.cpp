/*
 * Makes the GL objects for the baseline passes and draws one baseline frame with them.
 * makePassTargets has to run once, with the window's context current, before any drawPasses call,
 * because drawPasses only reads the PassTargets it returns. drawPasses carries the source picture
 * through the pass program, alternating the two ping-pong textures until the last pass lands in
 * the window. It then blends the overlays from the source picture and puts back the fixed-function
 * state it changed.
 */
#include "BaselinePasses.hpp"

#include <cstdint>
#include <vector>

#include "effects/Postprocess.hpp"
#include "framework/Viewport.hpp"
#include "util/Failure.hpp"

namespace benchbaseline {

namespace viewport = framework::opengl::viewport;

namespace {

// A failed compile is reported through failure::errorReport. The shader is not deleted here,
// because it stays attached to the program built from it.
GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) failure::errorReport("baseline: the pass shader does not compile");
    return s;
}

// The vertex stage passes texture coordinate 0 through the fixed-function transform, and the
// fragment stage copies one texel of the bound texture. Each pass is therefore a plain textured
// copy of its source.
GLuint passProgram() {
    static const char* vertex =
        "void main() { gl_TexCoord[0] = gl_MultiTexCoord0; gl_Position = ftransform(); }\n";
    static const char* fragment =
        "uniform sampler2D tex;\n"
        "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].st); }\n";
    GLuint program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER, vertex));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER, fragment));
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) failure::errorReport("baseline: the pass program does not link");
    return program;
}

// Linear filtering, one level: the demo's own textures are made the same way.
GLuint pictureTexture(base::Size size, bool pattern) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::vector<unsigned char> pixels;
    if (pattern) {
        pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4);
        // A 32-bit linear congruential generator seeded with 12345 fills the bytes from the top
        // byte of each state. Every source picture gets the same noise on every run.
        std::uint32_t x = 12345;
        for (auto& p : pixels) {
            x = x * 1664525u + 1013904223u;
            p = static_cast<unsigned char>(x >> 24);
        }
    }
    // With a null pointer, storage is allocated and left unset. The ping-pong textures are always
    // written by a pass before a later pass reads them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pattern ? pixels.data() : nullptr);
    return name;
}

}  // namespace

PassTargets makePassTargets() {
    PassTargets t;
    base::Size window = base::getWindowSize();
    t.picture = viewport::aspectFit(window.width, window.height);
    t.windowSized = pictureTexture(t.picture, true);
    t.demoSized = pictureTexture(demoPictureSize, true);
    // The pass targets are picture-sized, so every intermediate pass matches the letter-boxed
    // picture rather than the source.
    t.pingPong[0] = pictureTexture(t.picture, false);
    t.pingPong[1] = pictureTexture(t.picture, false);
    glGenFramebuffersEXT(1, &t.framebuffer);
    t.program = passProgram();
    t.texLocation = glGetUniformLocation(t.program, "tex");
    return t;
}

void drawPasses(const PassTargets& t, Draws d, Source source) {
    const GLuint picture = source == Source::DemoSized ? t.demoSized : t.windowSized;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glUseProgram(t.program);
    glUniform1i(t.texLocation, 0);
    // With passes = 3, pass 0 reads the source into pingPong[0] and pass 1 reads pingPong[0] into
    // pingPong[1]. Pass 2 reads pingPong[1] into the window. With passes = 1, only the window pass
    // runs, straight from the source.
    GLuint read = picture;
    int write = 0;
    for (int i = 0; i < d.passes; ++i) {
        const bool last = i + 1 == d.passes;
        if (last) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            viewport::setLetterboxViewport();
        } else {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t.framebuffer);
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      t.pingPong[write], 0);
            // Completeness is checked on each pass into the framebuffer object, after the
            // ping-pong texture is attached.
            if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
                failure::fatalError("baseline: the framebuffer is not complete");
            viewport::setPictureViewport();
        }
        glBindTexture(GL_TEXTURE_2D, read);
        postprocess::drawPassQuad();
        read = t.pingPong[write];
        write ^= 1;
    }
    // This rebind matters when passes is 0, because the loop then never binds the window and the
    // overlays still have to reach it.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    viewport::setLetterboxViewport();
    if (d.overlays > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // The overlays read the source picture, not the result of the passes.
        glBindTexture(GL_TEXTURE_2D, picture);
        for (int i = 0; i < d.overlays; ++i) postprocess::drawPassQuad();
        glDisable(GL_BLEND);
    }
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

}  // namespace benchbaseline
