// Orbit frames turned into geometry: the eye of a frame, its placement matrix
// and a look-at view matrix.
//
// Angles of a Targeted: yaw = pi * rot.x (rot.x counts half-turns), pitch =
// (pi * rot.y) * 0.5 (quarter-turns), roll = pi * roll (half-turns), with pi
// the float nearest to pi.
//
// Matrices are laid out for row vectors: a point is the row (x, y, z, 1)
// times the matrix, rows 0 to 2 are the images of the axes and row 3 is the
// translation. A Mat4 m holds row i in m[i]; as a GLM (column-vector) matrix
// that is the transpose, i.e. the same matrix for column vectors, and its
// memory is what glLoadMatrixf expects.
#pragma once

#include <utility>

#include <glm/glm.hpp>

#include "state/Records.hpp"

namespace globalstate {

using Mat4 = glm::mat4;
using EyeTarget = std::pair<glm::vec3, glm::vec3>;  // (eye, target)

// eye = tgt + dist * (Ry(yaw) * (Rx(pitch) * base)); the target is tgt.
EyeTarget orbitEyeTarget(glm::vec3 base, const Targeted& t);
EyeTarget targetedEyeTarget(const Targeted& t);

// Places a local point q at tgt + dist * Rz(roll) * Ry(yaw) * Rx(pitch) * q.
Mat4 targetedMatrix(const Targeted& t);

// A view matrix from an eye, a target and a roll in radians.
Mat4 lookAtMatrix(float roll, const EyeTarget& eyeTarget);

}  // namespace globalstate
