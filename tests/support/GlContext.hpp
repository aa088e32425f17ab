// A real GL context for tests: a freeglut window on the current DISPLAY
// (Xvfb in CI), created once per test process and kept.
#pragma once

#include "OffscreenTarget.hpp"

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace testsupport {

// Creates the window and makes its context current the first time; later
// calls only make it current again. Width and height apply to the first call.
void ensureGlContext(int width = 256, int height = 160);

// ensureGlContext, on an X server of the process's own when the process has
// no window yet: for tests that read what the server shows or that move the
// focus, which windows of tests running beside them would disturb. The server
// ends with the process's connection.
void ensureGlContextOnOwnServer(int width = 256, int height = 160);

// Reads back RGBA8 pixels of the currently bound read framebuffer.
std::vector<std::uint8_t> readPixelsRGBA(int x, int y, int width, int height);

}  // namespace testsupport
