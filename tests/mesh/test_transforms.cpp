/*
 * Checks how transformMesh, transformNormal and transformMeshNormals apply matrices to meshes, and
 * how the GeomObject wrappers apply a given matrix or their own trafo. Matrices follow the
 * row-vector convention: a position (x,y,z,1) times the matrix gives the new position, with the
 * fourth column dropped. A normal goes through the same matrix with weight 0 and is then
 * normalised. Arrays a transform does not change are expected to stay shared with the input
 * (sameArray). Applying an object's own trafo writes its name and matrix to stderr on every call,
 * which traceOf captures.
 */
#include "mesh/GeomObjects.hpp"
#include "mesh/Transforms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mesh;

namespace {

// Rows as given (row-vector convention: m[i] is row i).
Mat4 rows(Vec4 a, Vec4 b, Vec4 c, Vec4 d) {
    // Sets each row m[i] from one argument, so the matrices below read as they act on row vectors.
    Mat4 m;
    m[0] = a;
    m[1] = b;
    m[2] = c;
    m[3] = d;
    return m;
}

const Mat4 identity(1.0f);

// The normals have lengths 2, sqrt 2, 3 and 4, so every transform's normalisation shows in the
// results.
Mesh sampleMesh() {
    return Mesh{BoundedArray<Vec3>({{1, 2, 3}, {-1, 0.5f, 4}, {0, 0, -2}}), BoundedArray<IndexTriple>({{0, 1, 2}}),
                BoundedArray<FaceNormals>({FaceNormals{{0, 0, 2}, {Vec3(1, 1, 0), Vec3(0, 3, 0), Vec3(0, 0, -4)}}}),
                MeshUV{BoundedArray<Vec3>({{0.5f, 0.5f, 0}}), BoundedArray<IndexTriple>({{0, 0, 0}})}};
}

bool isNaN3(Vec3 v) { return std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z); }

TEST(MeshTransforms, IdentityKeepsPositionsAndNormalisesNormals) {
    Mesh m = sampleMesh();
    Mesh t = transformMesh(identity, m);
    EXPECT_EQ(t.meshVertices, m.meshVertices);
    const FaceNormals& n = t.meshNormals.slot(0);
    // (0,0,2) comes out scaled to unit length.
    EXPECT_EQ(n.faceNormal, Vec3(0, 0, 1));
    const float r = 1.0f / std::sqrt(2.0f);
    EXPECT_EQ(n.cornerNormals[0], Vec3(r, r, 0));
    EXPECT_EQ(n.cornerNormals[1], Vec3(0, 1, 0));
    EXPECT_EQ(n.cornerNormals[2], Vec3(0, 0, -1));
    EXPECT_TRUE(isNaN3(transformNormal(identity, {0, 0, 0})));  // unguarded
    // What the transform does not change is the input's own.
    EXPECT_TRUE(t.meshFaces.sameArray(m.meshFaces));
    // The texture faces are untouched too and stay shared through the optional texture set.
    EXPECT_TRUE(t.meshUVCoords->meshTFaces.sameArray(m.meshUVCoords->meshTFaces));
    // The input itself is left unchanged.
    EXPECT_EQ(m, sampleMesh());
}

TEST(MeshTransforms, TranslationScaleAndNoProjectiveDivision) {
    Mesh m = sampleMesh();
    // The last row is the translation, added with weight 1, so vertex (1,2,3) becomes
    // (11,-18,3.5).
    Mat4 move = rows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, -20, 0.5f, 1});
    Mesh t = transformMesh(move, m);
    EXPECT_EQ(t.meshVertices.slot(0), Vec3(11, -18, 3.5f));
    // Normals ignore the translation row and are only renormalised: (0,3,0) becomes (0,1,0).
    EXPECT_EQ(t.meshNormals.slot(0).cornerNormals[1], Vec3(0, 1, 0));

    Mesh twice = transformMesh(Mat4(2.0f), m);  // diag(2, 2, 2, 2)
    // (-1,0.5,4) doubles to (-2,1,8); dividing by the w of 2 would have undone the doubling.
    EXPECT_EQ(twice.meshVertices.slot(1), Vec3(-2, 1, 8));
    // Uniform scaling leaves normal directions alone, so (0,0,2) comes out as (0,0,1).
    EXPECT_EQ(twice.meshNormals.slot(0).faceNormal, Vec3(0, 0, 1));

    // The fourth column is discarded, never divided by.
    Mat4 projective = rows({1, 0, 0, 7}, {0, 1, 0, -3}, {0, 0, 1, 2}, {0, 0, 0, 9});
    EXPECT_EQ(transformMesh(projective, m), transformMesh(identity, m));
}

TEST(MeshTransforms, NormalsGoThroughTheMatrixItself) {
    Mat4 stretch = rows({2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    // (2,1,0) has length sqrt 5, so r normalises it.
    const float r = 1.0f / std::sqrt(5.0f);
    EXPECT_EQ(transformNormal(stretch, {1, 1, 0}), Vec3(2 * r, r, 0));  // along (2, 1, 0), not (0.5, 1, 0)
    // The translation row has weight 0.
    Mat4 move = rows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {5, 5, 5, 1});
    EXPECT_EQ(transformNormal(move, {0, 3, 0}), Vec3(0, 1, 0));
}

TEST(MeshTransforms, PositionSumsRunInRowOrder) {
    // x' = ((1e8 + 1) + -1e8) + 1 = 1 in f32; summed pairwise it would be 0.
    Mat4 m = rows({1e8f, 0, 0, 0}, {1, 1, 0, 0}, {-1e8f, 0, 1, 0}, {1, 0, 0, 1});
    // Only the position matters here; the faces and normals arrays are empty.
    Mesh one{BoundedArray<Vec3>({{1, 1, 1}}), {}, {}, std::nullopt};
    EXPECT_EQ(transformMesh(m, one).meshVertices.slot(0), Vec3(1, 1, 1));
}

TEST(MeshTransforms, NormalsOnlyWithAThreeByThree) {
    Mesh m = sampleMesh();
    // This 3x3 doubles the x of each normal; positions and faces are not touched.
    Mat3 n(1.0f);
    n[0][0] = 2.0f;
    Mesh t = transformMeshNormals(n, m);
    EXPECT_TRUE(t.meshVertices.sameArray(m.meshVertices));
    EXPECT_TRUE(t.meshFaces.sameArray(m.meshFaces));
    const float r = static_cast<float>(1.0 / std::sqrt(5.0));
    // (1,1,0) becomes (2,1,0), and dividing by its length sqrt 5 gives (2r,r,0).
    EXPECT_EQ(t.meshNormals.slot(0).cornerNormals[0], Vec3(2 * r, r, 0));
    // With the identity 3x3, the normals match those of the 4x4 identity transform.
    EXPECT_EQ(transformMeshNormals(Mat3(1.0f), m).meshNormals, transformMesh(identity, m).meshNormals);

    // Empty arrays keep their bounds through a transform, such as the reversed (7,1) bounds of the
    // normals.
    Mesh empty{BoundedArray<Vec3>(3, 2, {}), BoundedArray<IndexTriple>(), BoundedArray<FaceNormals>(7, 1, {}), std::nullopt};
    EXPECT_EQ(transformMesh(identity, empty).meshNormals.bounds(), std::make_pair(7, 1));
}

// ---- objects ------------------------------------------------------------------

GeomObject sampleObject(const std::string& name, const Mat4& trafo) { return GeomObject{name, trafo, sampleMesh()}; }

// Returns what f writes to stderr while it runs.
std::string traceOf(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

TEST(GeomObjects, TransformsKeepNameAndTrafo) {
    Mat4 move = rows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1});
    GeomObject g = sampleObject("box", identity);
    // transformGeomObject moves the mesh by the given matrix and leaves the name and stored trafo
    // as they were, so applying move twice takes (1,2,3) to (3,6,9).
    GeomObject once = transformGeomObject(move, g);
    GeomObject twice = transformGeomObject(move, once);
    EXPECT_EQ(once.geomObj_name, "box");
    EXPECT_EQ(twice.geomObj_trafo, identity);
    EXPECT_EQ(twice.geomObj_mesh.meshVertices.slot(0), Vec3(3, 6, 9));

    Mat3 n(1.0f);
    GeomObject normals = transformGeomObjectNormals(n, sampleObject("n", move));
    EXPECT_EQ(normals.geomObj_trafo, move);
    // The vertices stay as in sampleMesh; only the normals go through the 3x3.
    EXPECT_TRUE(normals.geomObj_mesh.meshVertices == sampleMesh().meshVertices);
}

TEST(GeomObjects, ApplyingTheOwnTrafoTracesNameAndMatrixEveryTime) {
    GeomObject g = sampleObject("ident", identity);
    GeomObject result;
    // The trace is the name, a newline, the trafo in its Mat4 text form and another newline.
    EXPECT_EQ(traceOf([&] { result = applyGeomObjectTrafo(g); }),
              "ident\nMat4 (Vec4 1.0 0.0 0.0 0.0) (Vec4 0.0 1.0 0.0 0.0) (Vec4 0.0 0.0 1.0 0.0) (Vec4 0.0 0.0 0.0 1.0)\n");
    EXPECT_EQ(result.geomObj_mesh.meshVertices, g.geomObj_mesh.meshVertices);
    EXPECT_EQ(result.geomObj_mesh.meshNormals.slot(0).faceNormal, Vec3(0, 0, 1));

    const float inf = std::numeric_limits<float>::infinity();
    // The matrix mixes values that need parentheses, exponent form, -Infinity and NaN in the
    // trace.
    Mat4 odd = rows({-1, -0.0f, 0.05f, 12345678}, {1e7f, 1.0f / 3.0f, -inf, std::nanf("")}, {0, 0, 2, 0},
                    {0.5f, -0.25f, 9999999, 1});
    GeomObject h = sampleObject("we\"ird \\ name", odd);
    // The name is written raw, with its quote and backslash unescaped, while the matrix uses the
    // same real forms as the mesh text.
    std::string line = "we\"ird \\ name\nMat4 (Vec4 (-1.0) (-0.0) 5.0e-2 1.2345678e7) (Vec4 1.0e7 0.33333334 (-Infinity) NaN) "
                       "(Vec4 0.0 0.0 2.0 0.0) (Vec4 0.5 (-0.25) 9999999.0 1.0)\n";
    EXPECT_EQ(traceOf([&] { applyGeomObjectNormalTrafo(h); }), line);

    Mat4 move = rows({1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 1});
    GeomObject m1, m2;
    std::string both = traceOf([&] {
        m1 = applyGeomObjectTrafo(sampleObject("m", move));
        m2 = applyGeomObjectTrafo(m1);
    });
    std::string one = traceOf([&] { applyGeomObjectTrafo(m2); });
    // Each call traces once, including a call on an object made by an earlier call, so two calls
    // give the same lines twice.
    EXPECT_EQ(both, one + one);
    // The stored trafo is not reset after it is applied, so each call moves x by 1 again: 1 + 1 +
    // 1 = 3.
    EXPECT_EQ(m2.geomObj_mesh.meshVertices.slot(0), Vec3(3, 2, 3));
    EXPECT_EQ(m2.geomObj_trafo, move);
}

TEST(GeomObjects, NormalTrafoUsesTheUpperLeftThreeByThree) {
    // a differs from b only outside the upper-left 3x3, in its fourth column and last row, so the
    // normal trafo gives both the same normals.
    Mat4 a = rows({2, 0, 0, 4}, {0, 1, 0, 4}, {0, 0, 1, 4}, {0, 0, 5, 1});
    Mat4 b = rows({2, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1});
    GeomObject ga, gb;
    traceOf([&] {
        ga = applyGeomObjectNormalTrafo(sampleObject("a", a));
        gb = applyGeomObjectNormalTrafo(sampleObject("b", b));
    });
    EXPECT_EQ(ga.geomObj_mesh.meshNormals, gb.geomObj_mesh.meshNormals);
    EXPECT_TRUE(ga.geomObj_mesh.meshVertices == sampleMesh().meshVertices);
    Mat3 upper(1.0f);
    upper[0][0] = 2.0f;
    EXPECT_EQ(ga.geomObj_mesh.meshNormals, transformMeshNormals(upper, sampleMesh()).meshNormals);
}

TEST(GeomObjects, TriplesAndCounts) {
    Mesh m = sampleMesh();
    // The triple holds vertices, faces and normals; the mesh built from it has no texture set and
    // shares the given arrays.
    GeomObject g = geomObjectFromTriple({"t", identity, {m.meshVertices, m.meshFaces, m.meshNormals}});
    EXPECT_EQ(g.geomObj_name, "t");
    EXPECT_FALSE(g.geomObj_mesh.meshUVCoords.has_value());
    EXPECT_TRUE(g.geomObj_mesh.meshVertices.sameArray(m.meshVertices));
    EXPECT_EQ(meshFromTriple({m.meshVertices, m.meshFaces, m.meshNormals}), g.geomObj_mesh);

    std::vector<IndexTriple> ten(10, IndexTriple{0, 0, 0});
    // The bounds (0,3) hold 4 vertices and (0,9) hold 10 faces.
    Mesh counted{BoundedArray<Vec3>(0, 3, std::vector<Vec3>(4)), BoundedArray<IndexTriple>(0, 9, ten), {}, std::nullopt};
    EXPECT_EQ(meshFaceCount(counted), 10);
    EXPECT_EQ(meshVertexCount(counted), 4);
    // A default Mesh has no faces.
    EXPECT_EQ(meshFaceCount(Mesh{}), 0);
}

}  // namespace
