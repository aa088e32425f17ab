// The known GL state every frame starts from.
#pragma once

#include <epoxy/gl.h>

namespace framework::opengl::framereset {

// The buffers the display callback clears after the reset.
inline constexpr GLbitfield frameClearBuffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;

// Identity on the current matrix, then on the projection and model-view
// matrices (model-view stays current); opaque white; texturing off and wrap
// modes GL_REPEAT for the 1D, 2D and cube-map targets of units 0 to 3; unit 0
// active with GL_MODULATE; blending and culling off; depth test GL_LESS with
// writes on; the letter-boxed viewport with the scissor test off.
void resetGLState();

// Scissor test off, texture matrix current, resetGLState.
void beginFrame();

}  // namespace framework::opengl::framereset
