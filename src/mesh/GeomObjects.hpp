// Operations on whole geometric objects: a matrix or the object's own
// transform applied to its mesh, objects and meshes from plain triples, and
// the face and vertex counts. Every operation builds a new record; the name
// and the transform of the result are always the argument's (a transform
// applied to the mesh stays in the record and is applied again next time).
#pragma once

#include <cstdint>
#include <string>
#include <tuple>

#include "mesh/Records.hpp"

namespace mesh {

// (name, trafo, transformMesh(m, mesh)).
GeomObject transformGeomObject(const Mat4& m, const GeomObject& g);
// (name, trafo, transformMeshNormals(m, mesh)).
GeomObject transformGeomObjectNormals(const Mat3& m, const GeomObject& g);

// Writes the object's name and then its transform in text form ("Mat4 (Vec4
// 1.0 0.0 0.0 0.0) (Vec4 ...) ..."), each followed by a line feed, on
// standard error (a failed write goes unreported), then returns
// transformGeomObject(trafo, g).
GeomObject applyGeomObjectTrafo(const GeomObject& g);
// The same two lines, then transformGeomObjectNormals with the upper-left
// 3 x 3 of the transform: x, y, z of rows 1 to 3; nothing inverted or
// transposed.
GeomObject applyGeomObjectNormalTrafo(const GeomObject& g);

using MeshTriple = std::tuple<BoundedArray<Vec3>, BoundedArray<IndexTriple>, BoundedArray<FaceNormals>>;

// A mesh of (vertices, faces, normals) without texture coordinates.
Mesh meshFromTriple(const MeshTriple& triple);
// An object of (name, trafo, (vertices, faces, normals)).
GeomObject geomObjectFromTriple(const std::tuple<std::string, Mat4, MeshTriple>& triple);

// The upper index bound of meshFaces (meshVertices) + 1, wrapping in 32 bits;
// for the arrays of a mesh, which start at 0, the number of entries.
std::int32_t meshFaceCount(const Mesh& mesh);
std::int32_t meshVertexCount(const Mesh& mesh);

}  // namespace mesh
