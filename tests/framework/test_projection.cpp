/*
 * Tests the fixed-function projection helpers by reading the legacy GL matrix stacks and depth
 * state back with glGet. Each GL case first calls dirty to put scaled matrices and a GREATER depth
 * test in place, then runs one helper and checks the matrix mode, projection matrix, modelview
 * matrix and depth state it leaves. The reset forms must leave modelview selected and reset, and
 * the load forms must leave projection selected and modelview untouched. The plain form multiplies
 * the current matrix. Frustum bounds are compared exactly with doubles, and the perspective forms
 * run through resetMatrix and must turn the depth test on with GL_LESS.
 */
#include "framework/Projection.hpp"

#include <gtest/gtest.h>

#include <array>

#include "GlContext.hpp"

namespace {

using namespace framework::opengl::projection;
using Matrix = std::array<float, 16>;

// Reads a whole 4x4 matrix, such as GL_PROJECTION_MATRIX, as 16 floats in GL's column-major order.
Matrix matrix(GLenum which) {
    Matrix m{};
    glGetFloatv(which, m.data());
    return m;
}

// Column-major, as GL returns it; only the listed entries differ from zero.
Matrix withEntries(std::initializer_list<std::pair<int, float>> entries) {
    Matrix m{};
    // Example: {5, 1.6f} sets m[5], which is row 1, column 1 in column-major order, the y scale.
    for (auto [i, v] : entries) m[static_cast<std::size_t>(i)] = v;
    return m;
}

// Entries 0, 5, 10 and 15 form the diagonal.
const Matrix identity = withEntries({{0, 1.0f}, {5, 1.0f}, {10, 1.0f}, {15, 1.0f}});

// EXPECT_FLOAT_EQ allows a few units in the last place, so matrices GL computed in float need not
// match bit for bit; the streamed index names the entry that differs.
void expectNear(const Matrix& actual, const Matrix& expected) {
    for (std::size_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "entry " << i;
}

GLint integer(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

// Leaves modelview scaled by 3 (entry 0 is 3), projection scaled by 2 and the depth test on with
// GL_GREATER, so each check can tell what a helper reset. It ends in projection mode, so a helper
// that leaves the mode alone reads back as GL_PROJECTION.
void dirty() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(3.0f, 3.0f, 3.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glScalef(2.0f, 2.0f, 2.0f);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_GREATER);
}

TEST(Projection, ResetAndLoadForms) {
    testsupport::ensureGlContext();
    // glOrtho(l, r, b, t, n, f): diagonal 2/(r-l), 2/(t-b), -2/(f-n).
    const Matrix ortho = withEntries({{0, 1.0f}, {5, 1.6f}, {10, -1.0f}, {15, 1.0f}});
    // Both ortho matrices have x scale / y scale = 1/1.6. With the x scale 1, 2/(r-l) = 1 gives
    // r-l = 2 and 2/(t-b) = 1.6 gives t-b = 1.25. The unit-height form instead has y scale 1, so
    // 0.625 = 1/1.6 on x.
    const Matrix orthoUnitHeight = withEntries({{0, 0.625f}, {5, 1.0f}, {10, -1.0f}, {15, 1.0f}});
    // modeAfter is the matrix mode expected afterwards; modelviewReset says whether modelview must
    // be identity or still carry dirty's scale by 3.
    struct Case {
        const char* what;
        void (*run)();
        Matrix projection;
        GLint modeAfter;
        bool modelviewReset;
    };
    const Case cases[] = {
        {"resetOrthoProjection", resetOrthoProjection, ortho, GL_MODELVIEW, true},
        {"resetOrthoProjectionUnitHeight", resetOrthoProjectionUnitHeight, orthoUnitHeight, GL_MODELVIEW, true},
        {"loadOrthoProjection", loadOrthoProjection, ortho, GL_PROJECTION, false},
        {"loadOrthoProjectionUnitHeight", loadOrthoProjectionUnitHeight, orthoUnitHeight, GL_PROJECTION, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Re-dirtied per case so no case passes on state the previous one left.
        dirty();
        c.run();
        EXPECT_EQ(integer(GL_MATRIX_MODE), c.modeAfter);
        expectNear(matrix(GL_PROJECTION_MATRIX), c.projection);
        if (c.modelviewReset) {
            EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), identity);
        } else {
            // The scale of 3 surviving shows the load forms never touched modelview.
            EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX)[0], 3.0f);
        }
        // Every orthographic form is expected to leave the depth test off.
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_GREATER);  // orthographic ones leave the function
    }
}

// From identity, two calls give 1.6 * 1.6 = 2.56 in entry 5, which only holds if each call
// multiplies rather than replaces.
TEST(Projection, PlainFormsMultiplyTheCurrentMatrix) {
    testsupport::ensureGlContext();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    orthoProjection();
    orthoProjection();
    EXPECT_FLOAT_EQ(matrix(GL_PROJECTION_MATRIX)[5], 2.56f);
    EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
    // Returns to modelview mode, as the reset forms leave it.
    glMatrixMode(GL_MODELVIEW);
}

// Bounds from tan(fov * 0.5 * f), f the single-precision degree factor
// 0.01745329238474369, on the single-precision inputs, in double (python3).
TEST(Projection, FrustumBounds) {
    // vertical selects perspectiveFrustumVertical; l through zf are the exact doubles expected
    // back.
    struct Case {
        float fov, n, f;
        bool vertical;
        double l, r, b, t, zn, zf;
    };
    // Example: at fov 90 the half-angle tangent is about 1, so the horizontal case has right about
    // 0.1 (the near plane) and top = 0.1 / 1.6 = 0.0625. The vertical case swaps these to top
    // about 0.1 and right 0.16. zNear 0.10000000149011612 is the float 0.1 widened to double.
    const Case cases[] = {
        {90.0f, 0.1f, 20.0f, false, -0.10000000027331966, 0.10000000027331966, -0.06250000017082478,
         0.06250000017082478, 0.10000000149011612, 20.0},
        {90.0f, 0.1f, 20.0f, true, -0.16000000043731147, 0.16000000043731147, -0.10000000027331966,
         0.10000000027331966, 0.10000000149011612, 20.0},
        {45.0f, 0.5f, 9.0f, false, -0.20710677940459038, 0.20710677940459038, -0.12944173712786897,
         0.12944173712786897, 0.5, 9.0},
    };
    for (const auto& c : cases) {
        auto fr = c.vertical ? perspectiveFrustumVertical(c.fov, {c.n, c.f}) : perspectiveFrustum(c.fov, {c.n, c.f});
        // EXPECT_EQ on doubles demands a bit-exact match with the reference computation.
        EXPECT_EQ(fr.left, c.l);
        EXPECT_EQ(fr.right, c.r);
        EXPECT_EQ(fr.bottom, c.b);
        EXPECT_EQ(fr.top, c.t);
        EXPECT_EQ(fr.zNear, c.zn);
        EXPECT_EQ(fr.zFar, c.zf);
    }
}

TEST(Projection, PerspectiveMatricesAndDepthTest) {
    testsupport::ensureGlContext();
    // glFrustum: 2n/(r-l), 2n/(t-b), -(f+n)/(f-n), -1, -2fn/(f-n) (python3).
    struct Case {
        const char* what;
        void (*run)();
        Matrix expected;
    };
    // Example for horizontal 90 with near 0.1 and far 20: 2n/(r-l) = 0.2/0.2 = 1, 2n/(t-b) =
    // 0.2/0.125 = 1.6 and -(f+n)/(f-n) = -20.1/19.9, about -1.01005.
    const Case cases[] = {
        {"horizontal 90", [] { perspectiveProjection(90.0f, {0.1f, 20.0f}); },
         withEntries({{0, 1.0f}, {5, 1.6f}, {10, -1.0100502967834473f}, {11, -1.0f}, {14, -0.2010050266981125f}})},
        {"vertical 90", [] { perspectiveProjectionVertical(90.0f, {0.1f, 20.0f}); },
         withEntries({{0, 0.625f}, {5, 1.0f}, {10, -1.0100502967834473f}, {11, -1.0f}, {14, -0.2010050266981125f}})},
        {"horizontal 45 (the growing scene's)", [] { perspectiveProjection(45.0f, {0.5f, 9.0f}); },
         withEntries({{0, 2.4142136573791504f}, {5, 3.862741708755493f}, {10, -1.1176470518112183f}, {11, -1.0f},
                      {14, -1.058823585510254f}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dirty();
        // Turned off first, so the check below passes only if this path enables it.
        glDisable(GL_DEPTH_TEST);
        resetMatrix(c.run);
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_MODELVIEW);
        expectNear(matrix(GL_PROJECTION_MATRIX), c.expected);
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), identity);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        // GL_LESS replacing dirty's GL_GREATER shows the perspective path sets the depth function
        // too.
        EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LESS);
    }
}

}  // namespace
