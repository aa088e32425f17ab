// The demo benchmarks' baseline: plain full-screen textured passes, the kind
// of draw the demo's frames are made of, with nothing else around them.
//
// One frame of L:O draws L passes through a framebuffer object and two
// ping-pong textures of the picture size (the first L-1 into the textures,
// the last into the window's letter-boxed picture), then O alpha-blended
// full-screen textured quads over the window's picture. L = 0 leaves the
// framework's cleared frame. The first pass and the overlays read a source
// picture: either one of the picture size (every texel sampled once), or one
// of the size of the demo's own pictures, minified onto the picture as the
// demo's scenes minify theirs (no mipmaps, as in the demo).
#pragma once

#include <epoxy/gl.h>

#include "framework/Base.hpp"

namespace benchbaseline {

namespace base = framework::opengl::base;

// The size of the demo's pictures.
inline constexpr base::Size demoPictureSize{2048, 1280};

struct PassTargets {
    GLuint framebuffer = 0;
    GLuint windowSized = 0;  // a source picture of the picture size
    GLuint demoSized = 0;    // a source picture of demoPictureSize
    GLuint pingPong[2] = {};
    GLuint program = 0;
    GLint texLocation = -1;
    base::Size picture;
};

enum class Source { WindowSized, DemoSized };

struct Draws {
    int passes = 0;
    int overlays = 0;
};

// Textures, framebuffer object and the pass program for the current window.
PassTargets makePassTargets();

// One frame of d.passes passes and d.overlays overlays reading the source.
void drawPasses(const PassTargets& targets, Draws d, Source source);

}  // namespace benchbaseline
