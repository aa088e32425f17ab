/*
 * Tests the conversion of meshes into flat per-corner vertex arrays and the packing of several
 * objects' arrays into one interleaved buffer. meshToVertexArrays writes three corners for each
 * face: the indexed position, that corner's own normal and, when there is a UV set, the x and y of
 * the indexed texture vertex. Out-of-range indices and broken array shapes raise ErrorReports,
 * whose messages reportOf captures. interleaveVertexArrays writes normal then position for every
 * vertex, objects back to back, and checks each count against its buffers.
 */
#include "mesh/Conversion.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "Caught.hpp"
#include "MeshFixture.hpp"
#include "util/Failure.hpp"

using namespace mesh;
using testsupport::messageOf;
using namespace meshtest;

namespace {

// Gives the message of the failure::ErrorReport that f throws.
std::string reportOf(const std::function<void()>& f) { return messageOf<failure::ErrorReport>(f); }

// With the default bounds, only the indices 0, 1 and 2 are valid for oneFace.
const BoundedArray<Vec3> threeVertices({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});

// The face normal (9,9,9) differs from all three corner normals, so a test can tell which of them
// reaches the arrays.
Mesh oneFace(IndexTriple face) {
    return Mesh{threeVertices, BoundedArray<IndexTriple>({face}),
                BoundedArray<FaceNormals>({FaceNormals{{9, 9, 9}, {Vec3(0, 0, 1), Vec3(0, 1, 0), Vec3(1, 0, 0)}}}),
                std::nullopt};
}

MeshUV uvSet(IndexTriple face, float z = 0.0f) {
    // Two texture vertices, so only the texture indices 0 and 1 are valid; z lets a test show that
    // it is dropped.
    return MeshUV{BoundedArray<Vec3>({{0.25f, 0.5f, z}, {0.75f, 1.0f, z}}), BoundedArray<IndexTriple>({face})};
}

TEST(MeshToVertexArrays, OneFaceInCornerOrder) {
    // Face {2,0,1} gives vertices (7,8,9), (1,2,3), (4,5,6) in corner order, and the normals
    // follow the corners, not the vertices.
    VertexArrays va = meshToVertexArrays(oneFace({2, 0, 1}));
    EXPECT_EQ(va.vaCount, 3);
    EXPECT_EQ(floatsOf(va.vaPositions), (std::vector<float>{7, 8, 9, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(floatsOf(va.vaNormals), (std::vector<float>{0, 0, 1, 0, 1, 0, 1, 0, 0}));
    EXPECT_FALSE(va.vaTexCoords.has_value());

    Mesh textured = oneFace({2, 0, 1});
    textured.meshUVCoords = uvSet({1, 0, 1});
    VertexArrays vt = meshToVertexArrays(textured);
    // Texture face {1,0,1} gives (0.75,1), (0.25,0.5), (0.75,1): two floats per corner.
    EXPECT_EQ(floatsOf(*vt.vaTexCoords), (std::vector<float>{0.75f, 1, 0.25f, 0.5f, 0.75f, 1}));

    // Neither the face normal nor the z of a texture vertex reaches the arrays.
    Mesh other = textured;
    other.meshNormals = BoundedArray<FaceNormals>({FaceNormals{{-1, 0, 0}, textured.meshNormals.slot(0).cornerNormals}});
    other.meshUVCoords = uvSet({1, 0, 1}, 5.0f);
    VertexArrays vo = meshToVertexArrays(other);
    EXPECT_EQ(bytesOf(vo.vaNormals), bytesOf(vt.vaNormals));
    EXPECT_EQ(bytesOf(*vo.vaTexCoords), bytesOf(*vt.vaTexCoords));

    // The Mat4(3) transform is not applied; the positions match those of the bare mesh byte for
    // byte.
    GeomObject g{"g", Mat4(3.0f), textured};
    VertexArrays vg = geomObjectToVertexArrays(g);
    EXPECT_EQ(bytesOf(vg.vaPositions), bytesOf(vt.vaPositions));
}

TEST(MeshToVertexArrays, CornerIndicesAreChecked) {
    // A repeated index is allowed and still gives three corners.
    EXPECT_EQ(meshToVertexArrays(oneFace({2, 2, 0})).vaCount, 3);
    Mesh shifted = oneFace({5, 6, 7});
    // With bounds (5,7), the indices 5 to 7 address slots 0 to 2.
    shifted.meshVertices = BoundedArray<Vec3>(5, 7, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}});
    EXPECT_EQ(floatsOf(meshToVertexArrays(shifted).vaPositions), (std::vector<float>{1, 1, 1, 2, 2, 2, 3, 3, 3}));
    // Above the upper bound, below the lower bound and INT32_MIN all give the same report.
    for (IndexTriple bad : {IndexTriple{0, 3, 1}, IndexTriple{-1, 0, 1}, IndexTriple{0, 1, INT32_MIN}})
        EXPECT_EQ(reportOf([&] { meshToVertexArrays(oneFace(bad)); }), "Error in array index");
    Mesh badTexture = oneFace({0, 1, 2});
    // Texture index 2 lies past the two texture vertices, so texture faces are checked too.
    badTexture.meshUVCoords = uvSet({0, 2, 1});
    EXPECT_EQ(reportOf([&] { meshToVertexArrays(badTexture); }), "Error in array index");
}

TEST(MeshToVertexArrays, NoFaces) {
    // An empty array has the bounds (0,-1); an empty UV set still yields a texture buffer, only an
    // empty one.
    Mesh none{threeVertices, BoundedArray<IndexTriple>(0, -1, {}), BoundedArray<FaceNormals>(0, -1, {}),
              MeshUV{BoundedArray<Vec3>(), BoundedArray<IndexTriple>()}};
    VertexArrays va = meshToVertexArrays(none);
    EXPECT_EQ(va.vaCount, 0);
    EXPECT_EQ(va.vaPositions.byteSize(), 0u);
    ASSERT_TRUE(va.vaTexCoords.has_value());
    EXPECT_EQ(va.vaTexCoords->byteSize(), 0u);
}

// Each case breaks one shape rule and must give its own message: normals or texture faces not one
// per face, or faces and normals not starting at 0.
TEST(MeshToVertexArrays, MeshesThatBreakTheirInvariantsAreRefused) {
    Mesh twoNormals = oneFace({0, 1, 2});
    twoNormals.meshNormals =
        BoundedArray<FaceNormals>({twoNormals.meshNormals.slot(0), twoNormals.meshNormals.slot(0)});
    Mesh fromOne = oneFace({0, 1, 2});
    fromOne.meshFaces = BoundedArray<IndexTriple>(1, 1, {{0, 1, 2}});
    Mesh oddEmpty = oneFace({0, 1, 2});
    oddEmpty.meshFaces = BoundedArray<IndexTriple>(0, -5, {});
    oddEmpty.meshNormals = BoundedArray<FaceNormals>();
    Mesh shiftedNormals = oneFace({0, 1, 2});
    shiftedNormals.meshNormals = BoundedArray<FaceNormals>(3, 3, {shiftedNormals.meshNormals.slot(0)});
    Mesh twoTextureFaces = oneFace({0, 1, 2});
    twoTextureFaces.meshUVCoords =
        MeshUV{uvSet({0, 0, 0}).meshTVertices, BoundedArray<IndexTriple>({{0, 0, 0}, {1, 1, 1}})};
    struct Case {
        const Mesh& mesh;
        const char* message;
    } cases[] = {
        {twoNormals, "meshToVertexArrays: meshNormals has 2 entries for 1 faces"},
        {fromOne, "meshToVertexArrays: meshFaces has the bounds (1,1), not (0,0)"},
        {oddEmpty, "meshToVertexArrays: meshFaces has the bounds (0,-5), not (0,-1)"},
        {shiftedNormals, "meshToVertexArrays: meshNormals has the bounds (3,3), not (0,0)"},
        {twoTextureFaces, "meshToVertexArrays: meshTFaces has 2 entries for 1 faces"},
    };
    for (const Case& c : cases) EXPECT_EQ(reportOf([&] { meshToVertexArrays(c.mesh); }), c.message);
}

// ---- interleaving -------------------------------------------------------------

std::vector<float> ivaFloats(const InterleavedVertexArray& iva) { return floatsOf(iva.ivaData); }

TEST(InterleaveVertexArrays, NormalThenPositionObjectsBackToBack) {
    std::vector<VertexArrays> none;
    InterleavedVertexArray empty = interleaveVertexArrays(none);
    EXPECT_EQ(empty.ivaCount, 0);
    EXPECT_EQ(empty.ivaData.byteSize(), 0u);

    std::vector<VertexArrays> objects;
    objects.push_back(makeArrays({1, 2, 3, 4, 5, 6}, {0, 0, 1, 0, 1, 0}));
    objects.push_back(makeArrays({}, {}));
    objects.push_back(makeArrays({7, 8, 9, 10, 11, 12, 13, 14, 15}, {1, 0, 0, -1, 0, 0, 0, -1, 0},
                                 std::vector<float>{9, 9, 9, 9, 9, 9}));
    InterleavedVertexArray iva = interleaveVertexArrays(objects);
    // 2 + 0 + 3 = 5 vertices, at 6 floats of 4 bytes each, give 120 bytes; the object with no
    // vertices adds nothing.
    EXPECT_EQ(iva.ivaCount, 5);
    EXPECT_EQ(iva.ivaData.byteSize(), 120u);
    EXPECT_EQ(ivaFloats(iva), (std::vector<float>{0, 0, 1, 1, 2, 3, 0, 1, 0, 4, 5, 6, 1, 0, 0, 7, 8, 9,
                                                  -1, 0, 0, 10, 11, 12, 0, -1, 0, 13, 14, 15}));
    // Texture coordinates make no difference.
    objects[2].vaTexCoords.reset();
    EXPECT_EQ(ivaFloats(interleaveVertexArrays(objects)), ivaFloats(iva));
}

TEST(InterleaveVertexArrays, RefusesNegativeAndOversizedCounts) {
    std::vector<VertexArrays> objects;
    objects.push_back(makeArrays({1, 2, 3}, {0, 0, 1}));
    objects.push_back(makeArrays({1, 2, 3}, {0, 0, 1}));
    objects[1].vaCount = -1;
    // Objects are numbered from 1 in the messages.
    EXPECT_EQ(reportOf([&] { interleaveVertexArrays(objects); }),
              "interleaveVertexArrays: object 2: negative vertex count -1");
    objects[1].vaCount = 2;
    // Twelve bytes hold one vertex of three floats, too few for a count of 2.
    EXPECT_EQ(reportOf([&] { interleaveVertexArrays(objects); }),
              "interleaveVertexArrays: object 2: position buffer of 12 bytes holds fewer than 2 vertices");
    objects[1].vaCount = 1;
    // Eight bytes are two floats, short of the twelve that one normal needs.
    objects[1].vaNormals.resize(8);
    EXPECT_EQ(reportOf([&] { interleaveVertexArrays(objects); }),
              "interleaveVertexArrays: object 2: normal buffer of 8 bytes holds fewer than 1 vertices");
}

}  // namespace
