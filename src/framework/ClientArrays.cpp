/*
 * Implements the single client-array draw: the vertex pointers are set inside a pushed client
 * attribute frame, so the caller's array state returns unchanged.
 */
#include "framework/ClientArrays.hpp"

namespace framework::opengl::clientarrays {

void drawFloatArrays(GLenum mode, GLsizei count, FloatArray positions, FloatArray colours) {
    if (count <= 0) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // Unbinding the array buffer makes the pointers client addresses rather than buffer offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(positions.size, GL_FLOAT, positions.stride, positions.data);
    if (colours.data != nullptr) {
        glEnableClientState(GL_COLOR_ARRAY);
        glColorPointer(colours.size, GL_FLOAT, colours.stride, colours.data);
    }
    glDrawArrays(mode, 0, count);
    glPopClientAttrib();
}

}  // namespace framework::opengl::clientarrays
