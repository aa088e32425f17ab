// An RGBA8 framebuffer object of a fixed size for GL tests, bound with the
// viewport set to it and the scissor test off while it lives; the window framebuffer is bound again
// when it goes.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace testsupport {

class OffscreenTarget {
public:
    OffscreenTarget(int width, int height);
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool complete() const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_;
    int height_;
    GLuint fbo_ = 0;
    GLuint colour_ = 0;
};

}  // namespace testsupport
