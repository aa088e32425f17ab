// Mesh transforms: a whole mesh through a 4 x 4 matrix (positions and
// normals) or its normals through a 3 x 3 matrix. The input mesh is never
// changed; the result shares every array it leaves as it was.
//
// Matrix convention: a matrix is a list of rows (m[i] is row i), and a vector
// is multiplied as a row vector from the left, so the component j of v M is
// v0 M0j + v1 M1j + v2 M2j (+ v3 M3j), summed in this order, and a
// translation sits in the fourth row. The sums are written out here because
// GLM's matrix-vector product adds the four terms pairwise.
//
// Normals go through the same matrix as the positions (with weight 0, so
// without the translation row), not through its inverse transpose: under a
// non-uniform scale a normal follows the surface's stretch, e.g. diag(2, 1, 1)
// takes the normal (1, 1, 0) to the direction (2, 1, 0). Every normal is
// renormalised; a normal mapped to zero becomes (NaN, NaN, NaN), unguarded.
#pragma once

#include "mesh/Records.hpp"

namespace mesh {

// Positions (x, y, z) become the first three components of (x, y, z, 1) M,
// each rounded to f32, with no division by the fourth; every face normal and
// corner normal becomes transformNormal(M, n). meshFaces and meshUVCoords are
// the input's own.
Mesh transformMesh(const Mat4& m, const Mesh& mesh);

// (x', y', z', w') = (x, y, z, 0) M, each rounded to f32; L = sqrt(x'^2 + y'^2
// + z'^2), r = 1 / L; the result is (x' r, y' r, z' r) in f32.
Vec3 transformNormal(const Mat4& m, const Vec3& normal);

// Only meshNormals is rebuilt: each of the four vectors of an entry becomes
// (x', y', z') = (x, y, z) N, unrounded (double precision), scaled by 1 / its
// length and rounded to f32.
Mesh transformMeshNormals(const Mat3& n, const Mesh& mesh);

}  // namespace mesh
