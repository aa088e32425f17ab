// Orbit frames turned into geometry: the eye of a frame, its placement matrix
// and a look-at view matrix.
//
// Angles of a Targeted: yaw = pi * rot.x (rot.x counts half-turns), pitch =
// (pi * rot.y) * 0.5 (quarter-turns), roll = pi * roll (half-turns), with pi
// the float nearest to pi.
//
// Matrices follow the program's row-vector convention (util/Vectors.hpp): a
// Mat4 m holds row i in m[i], row 3 is the translation, and its memory is
// what glLoadMatrixf expects.
#pragma once

#include <utility>

#include "state/Records.hpp"
#include "util/Vectors.hpp"

namespace globalstate {

using vectors::Mat4;
using vectors::Vec3;
using EyeTarget = std::pair<Vec3, Vec3>;  // (eye, target)

// eye = tgt + dist * (Ry(yaw) * (Rx(pitch) * base)); the target is tgt.
EyeTarget orbitEyeTarget(Vec3 base, const Targeted& t);
EyeTarget targetedEyeTarget(const Targeted& t);

// Places a local point q at tgt + dist * Rz(roll) * Ry(yaw) * Rx(pitch) * q.
Mat4 targetedMatrix(const Targeted& t);

// A view matrix from an eye, a target and a roll in radians.
Mat4 lookAtMatrix(float roll, const EyeTarget& eyeTarget);

}  // namespace globalstate
