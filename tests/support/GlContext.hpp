// A real GL context for tests: a freeglut window on the current DISPLAY
// (Xvfb in CI), created once per test process and kept.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// Creates the window and makes its context current the first time; later
// calls only make it current again. Width and height apply to the first call.
void ensureGlContext(int width = 256, int height = 160);

// An RGBA8 colour renderbuffer of the given size behind a framebuffer object
// of its own: bound, with the viewport on the whole of it and the scissor
// test off, from construction; unbound and deleted at the end.
class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
    bool complete() const;

private:
    GLuint fbo_ = 0;
    GLuint colour_ = 0;
};

// Reads back RGBA8 pixels of the currently bound read framebuffer.
std::vector<std::uint8_t> readPixelsRGBA(int x, int y, int width, int height);

}  // namespace testsupport
