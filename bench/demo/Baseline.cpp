// The demo benchmark's baseline: the framework's own full-screen window and
// frame loop drawing nothing but plain full-screen textured passes.
//
//   demo_baseline SECONDS WARMUP L:O [L:O ...]
//
// Each L:O is one phase: every frame draws L passes through a framebuffer
// object and two ping-pong textures of the picture size (the first L-1 into
// the textures, the last into the window's letter-boxed picture), then O
// alpha-blended full-screen textured quads over the window's picture. L = 0
// leaves the framework's cleared frame. After WARMUP seconds a phase counts
// its frames for SECONDS seconds and prints one line:
//
//   baseline L O FRAMES SECONDS FROM_NS TO_NS
//
// (SECONDS of the counted frames, from the first counted frame's start to
// the start of the frame after the last; FROM_NS and TO_NS the same two
// moments on the monotonic clock, in nanoseconds). Then the next phase; after
// the last (and a quarter second more of it, uncounted) the program quits
// through the framework's quit flag.

#include <epoxy/gl.h>

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "effects/Postprocess.hpp"
#include "framework/Base.hpp"
#include "framework/Viewport.hpp"
#include "util/Failure.hpp"

namespace {

namespace base = framework::opengl::base;
namespace viewport = framework::opengl::viewport;
using Clock = std::chrono::steady_clock;

struct Phase {
    int passes = 0;
    int overlays = 0;
};

struct Plan {
    double seconds = 2.0;
    double warmup = 0.5;
    std::vector<Phase> phases;
};

struct Targets {
    GLuint framebuffer = 0;
    GLuint source = 0;       // the picture the first pass reads
    GLuint pingPong[2] = {};
    GLuint program = 0;
    GLint texLocation = -1;
    base::Size picture;
};

// Long-lived state of the one main thread; never destroyed.
Plan* plan = nullptr;
Targets* targets = nullptr;

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr, "demo_baseline: %s\nusage: demo_baseline SECONDS WARMUP L:O [L:O ...]\n", why);
    std::exit(2);
}

Plan parsePlan(int argc, char** argv) {
    if (argc < 4) usage("too few arguments");
    Plan p;
    char* end = nullptr;
    p.seconds = std::strtod(argv[1], &end);
    if (*end || !(p.seconds > 0.0)) usage("SECONDS must be a positive number");
    p.warmup = std::strtod(argv[2], &end);
    if (*end || !(p.warmup >= 0.0)) usage("WARMUP must be a number of at least 0");
    for (int i = 3; i < argc; ++i) {
        Phase ph;
        int used = 0;
        if (std::sscanf(argv[i], "%d:%d%n", &ph.passes, &ph.overlays, &used) != 2 || argv[i][used] != '\0' ||
            ph.passes < 0 || ph.overlays < 0 || ph.passes > 64 || ph.overlays > 64)
            usage("a phase must be L:O with 0 <= L, O <= 64");
        p.phases.push_back(ph);
    }
    return p;
}

GLuint compile(GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = GL_FALSE;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) failure::errorReport("demo_baseline: the pass shader does not compile");
    return s;
}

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
    if (!ok) failure::errorReport("demo_baseline: the pass program does not link");
    return program;
}

GLuint pictureTexture(base::Size size, bool pattern) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::vector<unsigned char> pixels;
    if (pattern) {
        pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4);
        std::uint32_t x = 12345;
        for (auto& p : pixels) {
            x = x * 1664525u + 1013904223u;
            p = static_cast<unsigned char>(x >> 24);
        }
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width, size.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pattern ? pixels.data() : nullptr);
    return name;
}

void initBaseline() {
    targets = new Targets();
    base::Size window = base::getWindowSize();
    targets->picture = viewport::aspectFit(window.width, window.height);
    targets->source = pictureTexture(targets->picture, true);
    targets->pingPong[0] = pictureTexture(targets->picture, false);
    targets->pingPong[1] = pictureTexture(targets->picture, false);
    glGenFramebuffersEXT(1, &targets->framebuffer);
    targets->program = passProgram();
    targets->texLocation = glGetUniformLocation(targets->program, "tex");
    std::printf("baseline picture %dx%d\n", targets->picture.width, targets->picture.height);
    std::fflush(stdout);
}

void drawFrame(const Phase& phase) {
    Targets& t = *targets;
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
    GLuint read = t.source;
    int write = 0;
    for (int i = 0; i < phase.passes; ++i) {
        const bool last = i + 1 == phase.passes;
        if (last) {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            viewport::setLetterboxViewport();
        } else {
            glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t.framebuffer);
            glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D,
                                      t.pingPong[write], 0);
            if (glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT)
                failure::fatalError("demo_baseline: the framebuffer is not complete");
            viewport::setPictureViewport();
        }
        glBindTexture(GL_TEXTURE_2D, read);
        postprocess::drawPassQuad();
        read = t.pingPong[write];
        write ^= 1;
    }
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    viewport::setLetterboxViewport();
    if (phase.overlays > 0) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glBindTexture(GL_TEXTURE_2D, t.source);
        for (int i = 0; i < phase.overlays; ++i) postprocess::drawPassQuad();
        glDisable(GL_BLEND);
    }
    glUseProgram(0);
    glDisable(GL_TEXTURE_2D);
    glDepthMask(GL_TRUE);
}

void baselineFrame() {
    static std::size_t index = 0;
    static Clock::time_point phaseStart = Clock::now();
    static Clock::time_point countStart{};
    static long counted = -1;  // -1: warming up
    static std::optional<Clock::time_point> lingerUntil;
    const Clock::time_point now = Clock::now();
    if (lingerUntil) {
        if (now >= *lingerUntil) {
            base::requestQuit();
            return;
        }
        drawFrame(plan->phases.back());
        return;
    }
    const double sincePhase = std::chrono::duration<double>(now - phaseStart).count();
    if (counted < 0 && sincePhase >= plan->warmup) {
        counted = 0;
        countStart = now;
    }
    if (counted >= 0) {
        const double measured = std::chrono::duration<double>(now - countStart).count();
        if (measured >= plan->seconds && counted > 0) {
            const Phase& done = plan->phases[index];
            auto ns = [](Clock::time_point t) {
                return static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count());
            };
            std::printf("baseline %d %d %ld %.6f %lld %lld\n", done.passes, done.overlays, counted, measured,
                        ns(countStart), ns(now));
            std::fflush(stdout);
            ++index;
            counted = -1;
            phaseStart = now;
            if (index >= plan->phases.size()) {
                // A short uncounted tail on the last phase, so that an
                // observer sampling this process still sees it at the
                // moment the last phase ended.
                lingerUntil = now + std::chrono::milliseconds(250);
                drawFrame(plan->phases.back());
                return;
            }
        } else {
            ++counted;
        }
    }
    drawFrame(plan->phases[index]);
}

}  // namespace

int main(int argc, char** argv) {
    plan = new Plan(parsePlan(argc, argv));
    return failure::guardMain(argc, argv, [] {
        base::runFramework(std::nullopt, "demo baseline", initBaseline, baselineFrame);
        return 0;
    });
}
