// The vectors and matrices of the whole program: 2, 3 and 4 single-precision
// floats and 3x3 / 4x4 float matrices, as GLM types.
//
// Matrix convention: the program's matrices are laid out for row vectors. A
// point is the row (x, y, z, 1) times the matrix; rows 0 to 2 are the images
// of the axes and row 3 is the translation. A Mat4 m holds row i in m[i]. As
// a GLM (column-vector) matrix that is the transpose, i.e. the same mapping
// for column vectors, so `m * v` in GLM is the row vector v times the matrix,
// and the memory of m is what glLoadMatrixf expects.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace vectors {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;

}  // namespace vectors
