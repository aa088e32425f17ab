/*
 * Flattens an indexed triangle mesh into unindexed per-corner buffers, and joins several such
 * results into one interleaved normal-and-position buffer. meshToVertexArrays first checks the
 * bounds and counts of every per-face array and the face limit. It then fills positions and
 * texture coordinates through cornerValues, which looks up each corner index, and copies normals
 * straight from each face's cornerNormals. interleaveVertexArrays checks every object and totals
 * their vertex counts before it allocates, then copies each vertex's normal and then its position.
 */
#include "mesh/Conversion.hpp"

#include <cstdint>
#include <cstring>
#include <ranges>
#include <string>

#include "util/Failure.hpp"
#include "util/Misc.hpp"

namespace mesh {

namespace {

// 36 bytes per face must stay within a 32-bit signed size.
constexpr std::int64_t maxFaces = INT32_MAX / 36;

// Reports an error unless the array is indexed densely from 0 and has one entry per face. For
// example, bounds (1,3) with three entries give "has the bounds (1,3), not (0,2)".
template <class T>
void checkPerFace(const BoundedArray<T>& array, const char* name, std::int64_t faces) {
    auto refuse = [&](const std::string& why) {
        failure::errorReport(std::string("meshToVertexArrays: ") + name + " " + why);
    };
    // Upper is widened to 64 bits so that an upper bound of INT32_MAX does not overflow when 1 is
    // added.
    if (array.lower() != 0 || std::int64_t{array.upper()} + 1 != static_cast<std::int64_t>(array.count()))
        refuse("has the bounds (" + std::to_string(array.lower()) + "," + std::to_string(array.upper()) +
               "), not (0," + std::to_string(static_cast<std::int64_t>(array.count()) - 1) + ")");
    if (static_cast<std::int64_t>(array.count()) != faces)
        refuse("has " + std::to_string(array.count()) + " entries for " + std::to_string(faces) + " faces");
}

// The corner indices of the faces, checked against the indexed array before
// anything is allocated; then, per corner, `per` floats of the element it
// indexes, written front to back into one buffer of the exact size.
template <class Pick>
VertexBuffer cornerValues(const BoundedArray<IndexTriple>& faces, const BoundedArray<Vec3>& indexed,
                          std::size_t per, Pick pick) {
    auto corners = misc::flatten3(arrayElements(static_cast<std::int64_t>(faces.count()), faces.storage()));
    // The lookup result is discarded, so this pass only makes an out-of-range index fail through
    // arrayAt.
    for (std::int32_t i : corners) (void)arrayAt(indexed, i);
    VertexBuffer out = VertexBuffer::allocate(faces.count() * 3 * per * sizeof(float));
    float* p = out.data();
    // Every index passed the arrayAt pass above, so the unchecked slot at offset i - lower is in
    // range. pick writes its floats and returns the advanced pointer.
    for (std::int32_t i : corners) p = pick(indexed.slot(static_cast<std::size_t>(std::int64_t{i} - indexed.lower())), p);
    return out;
}

}  // namespace

VertexArrays meshToVertexArrays(const Mesh& mesh) {
    const std::int64_t faces = static_cast<std::int64_t>(mesh.meshFaces.count());
    // Comparing meshFaces with its own count is always equal, so only its bounds check matters
    // here.
    checkPerFace(mesh.meshFaces, "meshFaces", faces);
    checkPerFace(mesh.meshNormals, "meshNormals", faces);
    if (mesh.meshUVCoords) checkPerFace(mesh.meshUVCoords->meshTFaces, "meshTFaces", faces);
    // This comes after the per-face checks, so faces is also the count of normals and texture
    // faces, and every buffer size below stays under 2^31 bytes.
    if (faces > maxFaces)
        failure::errorReport("meshToVertexArrays: " + std::to_string(faces) + " faces, more than " +
                             std::to_string(maxFaces));

    VertexArrays va;
    va.vaPositions = cornerValues(mesh.meshFaces, mesh.meshVertices, 3, [](const Vec3& v, float* p) {
        p[0] = v.x;
        p[1] = v.y;
        p[2] = v.z;
        return p + 3;
    });

    // 36 bytes per face are 3 corners of 3 floats of 4 bytes. The count equals faces, which was
    // checked against maxFaces.
    va.vaNormals = VertexBuffer::allocate(mesh.meshNormals.count() * 36);
    float* p = va.vaNormals.data();
    auto corners = arrayElements(static_cast<std::int64_t>(mesh.meshNormals.count()), mesh.meshNormals.storage()) |
                   std::views::transform(&FaceNormals::cornerNormals);
    // The normals go in face order and then corner order, matching the corner order of the
    // positions.
    for (const Vec3& n : misc::flatten3(corners)) {
        p[0] = n.x;
        p[1] = n.y;
        p[2] = n.z;
        p += 3;
    }

    if (mesh.meshUVCoords) {
        const MeshUV& uv = *mesh.meshUVCoords;
        va.vaTexCoords = cornerValues(uv.meshTFaces, uv.meshTVertices, 2, [](const Vec3& v, float* q) {
            q[0] = v.x;
            q[1] = v.y;
            return q + 2;
        });
    }
    // The lower bound was checked to be 0, so upper + 1 is the face count. For example, 4 faces
    // with upper 3 give 12 vertices.
    va.vaCount = static_cast<std::int32_t>(3 * (std::int64_t{mesh.meshFaces.upper()} + 1));
    return va;
}

VertexArrays geomObjectToVertexArrays(const GeomObject& g) { return meshToVertexArrays(g.geomObj_mesh); }

InterleavedVertexArray interleaveVertexArrays(std::span<const VertexArrays> objects) {
    std::int64_t total = 0;
    for (std::size_t k = 0; k < objects.size(); ++k) {
        // Objects are numbered from 1 in the error label.
        checkVertexArrays(objects[k], "interleaveVertexArrays: object " + std::to_string(k + 1));
        total += objects[k].vaCount;
        // The check runs after every addition, so the 64-bit total never goes far past INT32_MAX
        // and never overflows.
        if (total > INT32_MAX)
            failure::errorReport("interleaveVertexArrays: more than " + std::to_string(INT32_MAX) + " vertices");
    }
    InterleavedVertexArray out;
    // 24 bytes per vertex are 6 floats: 3 for the normal, 3 for the position.
    out.ivaData = VertexBuffer::allocate(static_cast<std::size_t>(total) * 24);
    out.ivaCount = static_cast<std::int32_t>(total);
    float* q = out.ivaData.data();
    for (const VertexArrays& va : objects) {
        const float* pos = va.vaPositions.data();
        const float* nor = va.vaNormals.data();
        // The output advances 6 floats per vertex, each input buffer 3 floats.
        for (std::int32_t i = 0; i < va.vaCount; ++i, q += 6, pos += 3, nor += 3) {
            std::memcpy(q, nor, 12);
            std::memcpy(q + 3, pos, 12);
        }
    }
    return out;
}

}  // namespace mesh
