/*
 * Builds new geometric-object records by applying a matrix, or the object's own transform, to its
 * mesh while keeping the name and transform. It also builds meshes and objects from plain tuples
 * and derives face and vertex counts from array bounds. Applying the object's own transform first
 * traces the object on standard error.
 */
#include "mesh/GeomObjects.hpp"

#include <cstdio>

#include "mesh/Transforms.hpp"
#include "util/TextForm.hpp"

namespace mesh {

namespace {

// The name and transform are joined into one string and written with a single fwrite, then flushed
// so the trace appears at once.
void traceObject(const GeomObject& g) {
    std::string lines = g.geomObj_name;
    lines += '\n';
    // The transform as the object's text form writes that field.
    textform::show(lines, g.geomObj_trafo, 0);
    lines += '\n';
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

// The addition is done in unsigned arithmetic so that INT32_MAX wraps to INT32_MIN instead of
// overflowing a signed value.
std::int32_t upperPlusOne(std::int32_t upper) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(upper) + 1u);
}

}  // namespace

GeomObject transformGeomObject(const Mat4& m, const GeomObject& g) {
    return GeomObject{g.geomObj_name, g.geomObj_trafo, transformMesh(m, g.geomObj_mesh)};
}

GeomObject transformGeomObjectNormals(const Mat3& m, const GeomObject& g) {
    return GeomObject{g.geomObj_name, g.geomObj_trafo, transformMeshNormals(m, g.geomObj_mesh)};
}

GeomObject applyGeomObjectTrafo(const GeomObject& g) {
    traceObject(g);
    return transformGeomObject(g.geomObj_trafo, g);
}

GeomObject applyGeomObjectNormalTrafo(const GeomObject& g) {
    traceObject(g);
    const Mat4& t = g.geomObj_trafo;
    // This copies rows 0 to 2, columns 0 to 2; the fourth row and column, which hold the
    // translation, are left out.
    Mat3 upperLeft;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) upperLeft[i][j] = t[i][j];
    return transformGeomObjectNormals(upperLeft, g);
}

Mesh meshFromTriple(const MeshTriple& triple) {
    return Mesh{std::get<0>(triple), std::get<1>(triple), std::get<2>(triple), std::nullopt};
}

GeomObject geomObjectFromTriple(const std::tuple<std::string, Mat4, MeshTriple>& triple) {
    return GeomObject{std::get<0>(triple), std::get<1>(triple), meshFromTriple(std::get<2>(triple))};
}

std::int32_t meshFaceCount(const Mesh& mesh) { return upperPlusOne(mesh.meshFaces.upper()); }

std::int32_t meshVertexCount(const Mesh& mesh) { return upperPlusOne(mesh.meshVertices.upper()); }

}  // namespace mesh
