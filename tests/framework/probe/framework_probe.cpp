// Runs the framework's launcher the way the demo does and reports what it
// sees, for the process tests.
//
//   framework_probe frames [W H] [extra args...]
//     Three frames. Every frame after the first prints the GL state it found
//     (after the framework's reset), then dirties that state; the third frame
//     requests quit.
//   framework_probe safe
//     runFrameworkSafe; prints the report it returns, exit status 5.
//   framework_probe keys
//     Prints every key, key-state and motion callback; quits on ESC.
#include <epoxy/gl.h>
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

#include "framework/Base.hpp"
#include "util/Failure.hpp"

namespace {

namespace base = framework::opengl::base;

// Prints "1" or "0" for whether a capability is enabled.
std::string onOff(GLenum cap) { return glIsEnabled(cap) ? "1" : "0"; }

template <class T>
std::string joined(const T* v, int count) {
    std::ostringstream s;
    for (int i = 0; i < count; ++i) s << (i ? "," : "") << v[i];
    return s.str();
}

// The 16-value buffer holds every query used here; only the first count values are printed.
std::string ints(GLenum name, int count) {
    GLint v[16] = {};
    glGetIntegerv(name, v);
    return joined(v, count);
}

std::string floats(GLenum name, int count) {
    GLfloat v[16] = {};
    glGetFloatv(name, v);
    return joined(v, count);
}

// Compares exactly against the identity matrix: indexes 0, 5, 10 and 15 (i % 5 == 0) must be 1 and
// all the others 0. Any glScalef, as in scale(), makes it false.
bool isIdentity(GLenum name) {
    GLfloat m[16];
    glGetFloatv(name, m);
    for (int i = 0; i < 16; ++i) {
        if (m[i] != ((i % 5 == 0) ? 1.0f : 0.0f)) return false;
    }
    return true;
}

// Created in init and bound by dirtyState. binding1 compares the current 2D binding on unit 1
// against textures[0].
GLuint textures[3];  // 2D on unit 1, cube map on unit 2, 1D on unit 3

// Reads the S, T and R wrap modes of the texture bound to target on the active unit.
std::string wraps(GLenum target) {
    GLint s = 0, t = 0, r = 0;
    glGetTexParameteriv(target, GL_TEXTURE_WRAP_S, &s);
    glGetTexParameteriv(target, GL_TEXTURE_WRAP_T, &t);
    glGetTexParameteriv(target, GL_TEXTURE_WRAP_R, &r);
    return std::to_string(s) + "," + std::to_string(t) + "," + std::to_string(r);
}

// The state the frame found. The plain items are read before the per-unit
// ones, which switch units and matrix modes.
std::string dumpState() {
    std::ostringstream s;
    // glFinish makes the earlier drawing complete before the single pixel at (1,1) is read back.
    // Only its red, green and blue are printed.
    glFinish();
    unsigned char px[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    s << "pixel=" << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
    s << " blend=" << onOff(GL_BLEND) << " cull=" << onOff(GL_CULL_FACE) << " depth=" << onOff(GL_DEPTH_TEST)
      << " depthfunc=" << ints(GL_DEPTH_FUNC, 1) << " depthmask=" << ints(GL_DEPTH_WRITEMASK, 1)
      << " scissor=" << onOff(GL_SCISSOR_TEST) << " matrixmode=" << ints(GL_MATRIX_MODE, 1)
      << " activetexture=" << ints(GL_ACTIVE_TEXTURE, 1) << " color=" << floats(GL_CURRENT_COLOR, 4)
      << " viewport=" << ints(GL_VIEWPORT, 4) << " clearcolor=" << floats(GL_COLOR_CLEAR_VALUE, 4)
      << " blendfunc=" << ints(GL_BLEND_SRC, 1) << "," << ints(GL_BLEND_DST, 1)
      << " projection=" << isIdentity(GL_PROJECTION_MATRIX) << " modelview=" << isIdentity(GL_MODELVIEW_MATRIX);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    s << " texenv0=" << env;
    // For units 0 to 3, prints three digits for 1D, 2D and cube-map enables, then whether that
    // unit's texture matrix is the identity. The loop leaves unit 3 active.
    for (int unit = 0; unit < 4; ++unit) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        s << " tex" << unit << "=" << onOff(GL_TEXTURE_1D) << onOff(GL_TEXTURE_2D) << onOff(GL_TEXTURE_CUBE_MAP);
        s << " texmatrix" << unit << "=" << isIdentity(GL_TEXTURE_MATRIX);
    }
    glActiveTexture(GL_TEXTURE1);
    s << " binding1=" << (ints(GL_TEXTURE_BINDING_2D, 1) == std::to_string(textures[0]))
      << " wrap2d1=" << wraps(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE2);
    s << " wrapcube2=" << wraps(GL_TEXTURE_CUBE_MAP);
    glActiveTexture(GL_TEXTURE3);
    s << " wrap1d3=" << wraps(GL_TEXTURE_1D);
    // Prints the framework's cell size next to GLUT's window size and position, so they can be
    // compared.
    auto cell = base::getWindowSize();
    s << " cell=" << cell.width << "x" << cell.height;
    s << " window=" << glutGet(GLUT_WINDOW_WIDTH) << "x" << glutGet(GLUT_WINDOW_HEIGHT)
      << " at=" << glutGet(GLUT_WINDOW_X) << "," << glutGet(GLUT_WINDOW_Y);
    return s.str();
}

// Resets the matrix of that mode and scales it uniformly, so isIdentity reports 0 for it.
void scale(GLenum mode, float f) {
    glMatrixMode(mode);
    glLoadIdentity();
    glScalef(f, f, f);
}

// Leaves behind everything the reset must undo, and some state it must keep.
void dirtyState() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
    glDepthMask(GL_FALSE);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    // Unit 0 gets the 1D texture enabled and REPLACE as its environment mode.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_1D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    for (GLenum p : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_2D, p, GL_CLAMP_TO_EDGE);
    scale(GL_TEXTURE, 2.0f);  // unit 1 is not active at the next frame start
    glActiveTexture(GL_TEXTURE2);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_CUBE_MAP, textures[1]);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
    glActiveTexture(GL_TEXTURE3);
    glEnable(GL_TEXTURE_CUBE_MAP);
    glBindTexture(GL_TEXTURE_1D, textures[2]);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    scale(GL_TEXTURE, 3.0f);  // unit 3 stays active
    scale(GL_MODELVIEW, 4.0f);
    scale(GL_PROJECTION, 5.0f);  // projection stays current
    // The viewport 1,2,3,4 is an odd value easy to spot in the dump. The 2x2 scissor box at
    // 200,200 does not cover the pixel dumpState reads at (1,1).
    glViewport(1, 2, 3, 4);
    glScissor(200, 200, 2, 2);
    glEnable(GL_SCISSOR_TEST);
}

// A size is taken only when at least two arguments follow the mode and the first starts with a
// digit. "frames 320 240" gives 320x240; otherwise the size is left empty.
int frames(int argc, char** argv) {
    std::optional<base::Size> size;
    if (argc >= 4 && argv[2][0] >= '0' && argv[2][0] <= '9') size = base::Size{std::atoi(argv[2]), std::atoi(argv[3])};
    // Creates the textures before any frame, because dirtyState binds them. Also prints the cell
    // size and the read() values of npotCell and multisampleCell.
    auto init = [] {
        glGenTextures(3, textures);
        auto s = base::getWindowSize();
        failure::printLine("init cell=" + std::to_string(s.width) + "x" + std::to_string(s.height) +
                           " npot=" + std::to_string(base::npotCell.read()) +
                           " multisample=" + std::to_string(base::multisampleCell.read()));
    };
    // n is static, so it counts frames across calls. Frame 1 prints no dump because nothing has
    // dirtied the state yet. Frame 3 still dirties the state and prints "drawn" after asking to
    // quit.
    auto frame = [] {
        static int n = 0;
        ++n;
        if (n > 1) failure::printLine("frame " + std::to_string(n) + " found " + dumpState());
        dirtyState();
        if (n == 3) {
            base::requestQuit();
            failure::printLine("quit requested");
        }
        failure::printLine("frame " + std::to_string(n) + " drawn");
    };
    base::runFramework(size, "framework probe", init, frame);
    return 2;  // the main loop does not return
}

std::string bit(bool b) { return b ? "1" : "0"; }

// Five digits, in order: ctrl, alt, shift, left button, right button.
std::string stateText(const base::MyKeyState& s) {
    return bit(s.ctrlDown) + bit(s.altDown) + bit(s.shiftDown) + bit(s.leftButtonDown) + bit(s.rightButtonDown);
}

int keys() {
    auto onKey = [](base::InputKey key, base::KeyDirection direction, base::KeyModifiers m) {
        const char* kind = key.kind == base::InputKey::Kind::Char      ? "char"
                           : key.kind == base::InputKey::Kind::Special ? "special"
                                                                       : "mouse";
        failure::printLine(std::string("key ") + kind + " " + std::to_string(key.code) +
                           (direction == base::KeyDirection::Pressed ? " pressed" : " released") + " shift=" +
                           bit(m.shiftHeld) + " ctrl=" + bit(m.ctrlHeld) + " alt=" + bit(m.altHeld));
        // Quits only on the release of character 27, so that release's line is printed first.
        if (key.kind == base::InputKey::Kind::Char && key.code == 27 && direction == base::KeyDirection::Released)
            base::requestQuit();
    };
    auto onKeyState = [](base::MyKeyState s) { failure::printLine("state " + stateText(s)); };
    auto onMotion = [](bool held, base::MyKeyState s, int x, int y) {
        failure::printLine("motion " + bit(held) + " " + stateText(s) + " " + std::to_string(x) + "," +
                           std::to_string(y));
    };
    // Prints "ready" once, on the first frame.
    auto frame = [] {
        static bool first = true;
        if (first) failure::printLine("ready");
        first = false;
    };
    base::runFramework(std::nullopt, "framework probe", {}, frame, onKey, onKeyState, onMotion);
    return 2;
}

// The frame asks to quit at once. An empty report is printed as "success", and the exit status 5
// tells this mode's normal end from other exits.
int safe() {
    auto report = base::runFrameworkSafe(std::nullopt, "framework probe", [] { failure::printLine("init ran"); },
                                         [] { base::requestQuit(); });
    failure::printLine("safe: " + report.value_or("success"));
    return 5;
}

}  // namespace

// argv[1] picks the mode. A missing or unknown mode goes to fatalError with the text given.
int main(int argc, char** argv) {
    return failure::guardMain(argc, argv, [&]() -> int {
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "frames") return frames(argc, argv);
        if (mode == "keys") return keys();
        if (mode == "safe") return safe();
        failure::fatalError("unknown mode: " + mode);
    });
}
