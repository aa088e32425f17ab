/*
 * Maps a mesh's vertex positions and its face and corner normals through a matrix and builds a new
 * Mesh whose faces and UV coordinates are taken unchanged from the input. The private
 * rowTimesColumn sums serve two cases: positions use weight 1, and transformNormal uses weight 0.
 * normalThree handles the 3 x 3 case in double before rounding. mapNormals applies one vector
 * function to all four vectors of each FaceNormals entry, so both public mesh functions share it.
 */
#include "mesh/Transforms.hpp"

#include <cmath>

namespace mesh {

namespace {

// Component j of the row vector (x, y, z, w) times m, in f32, left to right.
float rowTimesColumn(const Mat4& m, float x, float y, float z, float w, int j) {
    return x * m[0][j] + y * m[1][j] + z * m[2][j] + w * m[3][j];
}

Vec3 position(const Mat4& m, const Vec3& p) {
    return Vec3(rowTimesColumn(m, p.x, p.y, p.z, 1.0f, 0), rowTimesColumn(m, p.x, p.y, p.z, 1.0f, 1),
                rowTimesColumn(m, p.x, p.y, p.z, 1.0f, 2));
}

Vec3 normalThree(const Mat3& n, const Vec3& v) {
    const double x = v.x, y = v.y, z = v.z;
    double tx = x * n[0][0] + y * n[1][0] + z * n[2][0];
    double ty = x * n[0][1] + y * n[1][1] + z * n[2][1];
    double tz = x * n[0][2] + y * n[1][2] + z * n[2][2];
    // The length is taken in double from the unrounded products, so only the final scaled
    // components are rounded to f32.
    double r = 1.0 / std::sqrt(tx * tx + ty * ty + tz * tz);
    return Vec3(static_cast<float>(tx * r), static_cast<float>(ty * r), static_cast<float>(tz * r));
}

template <class F>
BoundedArray<FaceNormals> mapNormals(const BoundedArray<FaceNormals>& normals, F f) {
    // Each entry's face normal and its three corner normals go through the same f, in that order.
    return mapArray(normals, [&f](const FaceNormals& e) {
        return FaceNormals{f(e.faceNormal), {f(e.cornerNormals[0]), f(e.cornerNormals[1]), f(e.cornerNormals[2])}};
    });
}

}  // namespace

Vec3 transformNormal(const Mat4& m, const Vec3& normal) {
    const float x = rowTimesColumn(m, normal.x, normal.y, normal.z, 0.0f, 0);
    const float y = rowTimesColumn(m, normal.x, normal.y, normal.z, 0.0f, 1);
    const float z = rowTimesColumn(m, normal.x, normal.y, normal.z, 0.0f, 2);
    const float r = 1.0f / std::sqrt(x * x + y * y + z * z);
    return Vec3(x * r, y * r, z * r);
}

Mesh transformMesh(const Mat4& m, const Mesh& mesh) {
    // Positions use weight 1, so the fourth row adds the translation; normals go through
    // transformNormal with weight 0 and drop it.
    return Mesh{mapArray(mesh.meshVertices, [&m](const Vec3& p) { return position(m, p); }), mesh.meshFaces,
                mapNormals(mesh.meshNormals, [&m](const Vec3& v) { return transformNormal(m, v); }),
                mesh.meshUVCoords};
}

Mesh transformMeshNormals(const Mat3& n, const Mesh& mesh) {
    return Mesh{mesh.meshVertices, mesh.meshFaces,
                mapNormals(mesh.meshNormals, [&n](const Vec3& v) { return normalThree(n, v); }), mesh.meshUVCoords};
}

}  // namespace mesh
