// Meshes into vertex arrays: an indexed mesh into flat, unindexed triangle
// lists (three vertices of its own per triangle), and a sequence of vertex
// arrays into one interleaved normal-and-position array.
#pragma once

#include <span>

#include "mesh/Records.hpp"
#include "mesh/VertexArrays.hpp"

namespace mesh {

// Vertex k is corner k mod 3 of triangle k div 3: its position from
// meshVertices (by the face's corner index, checked with arrayAt), its normal
// from the triangle's cornerNormals (face normals are not used) and, with a
// texture-coordinate set, the x and y of its texture vertex. vaCount is
// 3 x (upper bound of meshFaces + 1).
//
// Refused before anything is allocated, with an error report: a face,
// normal or texture-face array that does not start at 0, normal or
// texture-face counts that differ from the face count, and more than
// 59652323 faces (36 bytes per face within 2^31 - 1). A corner index outside
// meshVertices fails with "Error in array index" before any allocation; one
// outside meshTVertices fails the same way after the position and normal
// buffers were filled, and frees them.
VertexArrays meshToVertexArrays(const Mesh& mesh);

// meshToVertexArrays of the object's mesh; its transform is not applied.
VertexArrays geomObjectToVertexArrays(const GeomObject& g);

// One buffer of 24 x total bytes (total = the sum of the vertex counts), the
// objects back to back in order, per vertex the normal x, y, z then the
// position x, y, z, copied bit for bit. Texture coordinates are dropped.
// Refused with an error report, before anything is allocated: a negative
// vertex count, buffers that hold fewer vertices than their count, and a
// total beyond 2^31 - 1.
InterleavedVertexArray interleaveVertexArrays(std::span<const VertexArrays> objects);

}  // namespace mesh
