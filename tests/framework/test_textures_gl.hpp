// Reading texture state back from the GL, for the texture tests.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

namespace texturetest {

inline GLint texParam(GLenum target, GLenum pname) {
    GLint v = 0;
    glGetTexParameteriv(target, pname, &v);
    return v;
}

inline GLint levelParam(GLenum target, GLenum pname) {
    GLint v = 0;
    glGetTexLevelParameteriv(target, 0, pname, &v);
    return v;
}

// Level 0 of the texture bound to target (or of one cube face), tight rows.
template <class T = std::uint8_t>
std::vector<T> readLevel(GLenum target, GLenum format, std::size_t count, GLenum type = GL_UNSIGNED_BYTE) {
    std::vector<T> out(count);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(target, 0, format, type, out.data());
    return out;
}

}  // namespace texturetest
