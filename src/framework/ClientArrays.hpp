// Drawing from client-side float arrays: the one sequence the effects use to
// hand a run of vertices to GL in a single draw call, with the client array
// state as it was afterwards.
#pragma once

#include <epoxy/gl.h>

namespace framework::opengl::clientarrays {

// One attribute: `size` floats per vertex, `stride` bytes from one vertex's
// first float to the next's (0: tightly packed), starting at `data`.
struct FloatArray {
    GLint size;
    GLsizei stride;
    const GLfloat* data;
};

// Draws `count` vertices as `mode` from the positions and, when colours.data
// is not null, per-vertex colours; no buffer object is bound while drawing.
// The client array state (enables, pointers, the array buffer binding) is
// restored. A colour array leaves the current colour undefined: callers that
// pass one set it afterwards.
void drawFloatArrays(GLenum mode, GLsizei count, FloatArray positions, FloatArray colours = {0, 0, nullptr});

}  // namespace framework::opengl::clientarrays
