/*
 * Keeps one freeglut window per process as the GL context for tests, optionally on a private X
 * server, and reads pixels back from the bound framebuffer.
 */
#include "GlContext.hpp"
#include "PrivateX.hpp"

#include <GL/freeglut.h>
#include <epoxy/glx.h>

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

namespace {
// Zero until the window exists; later calls only reselect it, so the first call's size sticks.
int window = 0;
void noDisplay() {}
}  // namespace

void ensureGlContext(int width, int height) {
    if (window != 0) {
        glutSetWindow(window);
        return;
    }
    if (std::getenv("DISPLAY") == nullptr) throw std::runtime_error("GL tests need a DISPLAY (run under Xvfb)");
    int argc = 1;
    char name[] = "gltest";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGBA | GLUT_ALPHA | GLUT_DEPTH);
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(width, height);
    window = glutCreateWindow("gltest");
    glutDisplayFunc(noDisplay);
}

void ensureGlContextOnOwnServer(int width, int height) {
    if (glXGetCurrentContext() == nullptr) {
        // Made only when no GL context is current, and never deleted, so the server lasts as long
        // as the process. If it fails, DISPLAY is left unchanged.
        static auto* server = new PrivateX(640, 400, true);
        if (server->ok()) setenv("DISPLAY", server->display().c_str(), 1);
    }
    ensureGlContext(width, height);
}

std::vector<std::uint8_t> readPixelsRGBA(int x, int y, int width, int height) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // With alignment 1, each row takes exactly width*4 bytes, matching the size of out.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

}  // namespace testsupport
