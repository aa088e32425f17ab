/*
 * Tests the orbit camera helpers. targetedEyeTarget and orbitEyeTarget turn a Targeted frame into
 * an eye and target. targetedMatrix builds a model matrix from the same frame, and lookAtMatrix
 * builds a mirrored view matrix from an eye/target pair and a roll. Expected values are worked out
 * independently: float trigonometry for eyes, a double-precision column-vector product for the
 * model matrix, and orthonormality and mapping checks for views. All matrix checks use the
 * row-vector convention of applyRow, so m[3] is the translation row.
 */
#include <cmath>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "state/GlobalState.hpp"
#include "state/Orbit.hpp"

namespace {

using namespace globalstate;

// Fields go in order rotation, distance, target, roll, fov, with target at the origin, roll 0 and
// fov 30 by default, so each case names only what it varies.
Targeted frame(glm::vec2 rot, float dist, glm::vec3 tgt = glm::vec3(0.0f), float roll = 0.0f, float fov = 30.0f) {
    return Targeted{rot, dist, tgt, roll, fov};
}

// Each glm column m[i] serves as a row of the row-vector matrix. The fourth component is dropped
// without dividing, so this holds only for affine matrices; the tests check m[i][3] is 0 and
// m[3][3] is 1 for that reason.
glm::vec3 applyRow(const Mat4& m, glm::vec3 p) {  // the row (p, 1) times m
    glm::vec4 r = p.x * m[0] + p.y * m[1] + p.z * m[2] + m[3];
    return {r.x, r.y, r.z};
}

// Components are compared one at a time with one absolute tolerance, so a failure reports which
// axis is off.
void expectNear(glm::vec3 got, glm::vec3 want, float tolerance) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Eyes worked out independently in single precision (float sin and cos of
// the float angles, products and sums in the written order).
TEST(OrbitEye, EyePositionsOfFrames) {
    struct Case {
        Targeted t;
        glm::vec3 eye;
    };
    // Tiny values such as -4.37e-8 come from float cos(pi/2) not being zero. With rotation (0, 0)
    // and distance 2 the eye sits 2 along +Z from target (1, -2, 3), giving (1, -2, 5). With
    // distance 0 the eye lands on the target whatever the rotation.
    Case cases[] = {
        {defaultCamFrame, {0.0f, 0.0f, 5.0f}},
        {defaultUiviewFrame, {0.0f, 2.557920455932617f, 1.5674958229064941f}},
        {defaultLightFrame, {2.7950849533081055f, 1.5450849533081055f, 3.847104549407959f}},
        {defaultLight2Frame, {-2.7950849533081055f, 1.5450849533081055f, 3.847104549407959f}},
        {frame({0.5f, 0.0f}, 1.0f), {1.0f, 0.0f, -4.371138828673793e-08f}},
        {frame({0.0f, 1.0f}, 1.0f), {0.0f, -1.0f, -4.371138828673793e-08f}},
        {frame({1.0f, 0.0f}, 1.0f), {-8.742277657347586e-08f, 0.0f, -1.0f}},
        {frame({0.0f, 0.0f}, 2.0f, {1.0f, -2.0f, 3.0f}), {1.0f, -2.0f, 5.0f}},
        {frame({0.3f, 0.4f}, 0.0f, {1.0f, -2.0f, 3.0f}), {1.0f, -2.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        auto [eye, target] = targetedEyeTarget(c.t);
        // EXPECT_FLOAT_EQ allows a few ulps of difference, while the target must come back exactly
        // as given.
        EXPECT_FLOAT_EQ(eye.x, c.eye.x);
        EXPECT_FLOAT_EQ(eye.y, c.eye.y);
        EXPECT_FLOAT_EQ(eye.z, c.eye.z);
        EXPECT_EQ(target, c.t.targeted_tgt);
    }
    auto [uiEye, uiTarget] = targetedEyeTarget(defaultUiviewFrame);
    // A cross-check against rounded decimals, readable without the float digits above.
    expectNear(uiEye, {0.0f, 2.5579f, 1.5675f}, 1e-4f);
}

TEST(OrbitEye, BaseDirectionIsTurnedByPitchThenYaw) {
    // A quarter-turn of yaw takes +X to -Z; a quarter-turn of pitch takes +Y to +Z.
    auto [eye1, t1] = orbitEyeTarget({1.0f, 0.0f, 0.0f}, frame({0.5f, 0.0f}, 2.0f));
    // Yaw 0.5 is a = pi * 0.5, a quarter-turn, so +X at distance 2 ends at (0, 0, -2) from the
    // origin target.
    expectNear(eye1, {0.0f, 0.0f, -2.0f}, 1e-6f);
    // Pitch 1.0 gives p = pi * 1.0 * 0.5, a quarter-turn, taking +Y at distance 3 to (0, 0, 3).
    auto [eye2, t2] = orbitEyeTarget({0.0f, 1.0f, 0.0f}, frame({0.0f, 1.0f}, 3.0f));
    expectNear(eye2, {0.0f, 0.0f, 3.0f}, 1e-6f);
}

TEST(TargetedMatrix, PlacesPointsByPitchYawRollScaleAndTranslation) {
    // Yaw a = pi * 0.3, pitch p = pi * -0.4 * 0.5 = -0.2 pi, roll r = 0.7 pi, distance 2.5 as a
    // uniform scale.
    Targeted t = frame({0.3f, -0.4f}, 2.5f, {1.0f, 2.0f, -3.0f}, 0.7f);
    // Independent column-vector form in double precision.
    double a = M_PI * 0.3, p = M_PI * -0.4 * 0.5, r = M_PI * 0.7;
    // glm's dmat3 constructor takes columns, so rx, ry and rz are the usual column-vector
    // rotations about X, Y and Z.
    glm::dmat3 rx(1, 0, 0, 0, std::cos(p), std::sin(p), 0, -std::sin(p), std::cos(p));
    glm::dmat3 ry(std::cos(a), 0, -std::sin(a), 0, 1, 0, std::sin(a), 0, std::cos(a));
    glm::dmat3 rz(std::cos(r), std::sin(r), 0, -std::sin(r), std::cos(r), 0, 0, 0, 1);
    Mat4 m = targetedMatrix(t);
    for (glm::dvec3 q : {glm::dvec3(1, 0, 0), glm::dvec3(0, 1, 0), glm::dvec3(0, 0, 1), glm::dvec3(0.5, -2, 3)}) {
        // Pitch acts first, then yaw, then roll, then the scale and the translation by the target.
        glm::dvec3 want = glm::dvec3(1, 2, -3) + 2.5 * (rz * (ry * (rx * q)));
        expectNear(applyRow(m, glm::vec3(q)), glm::vec3(want), 1e-5f);
    }
    // In row-vector form these are the fourth column, which must be zero for the matrix to be
    // affine.
    EXPECT_EQ(m[0][3], 0.0f);
    EXPECT_EQ(m[1][3], 0.0f);
    EXPECT_EQ(m[2][3], 0.0f);
    EXPECT_EQ(m[3], glm::vec4(1.0f, 2.0f, -3.0f, 1.0f));

    Targeted otherFov = t;
    otherFov.targeted_fov = 90.0f;
    // The field of view must not reach the model matrix; changing it to 90 leaves every entry
    // identical.
    EXPECT_EQ(targetedMatrix(otherFov), m);
}

TEST(TargetedMatrix, ZeroDistanceAndPureTranslation) {
    // Distance 0 scales every rotated axis to zero, so the three upper rows vanish whatever the
    // rotation and roll, while the translation row keeps the target.
    Mat4 zero = targetedMatrix(frame({0.3f, 0.2f}, 0.0f, {4.0f, 5.0f, 6.0f}, 0.1f));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(zero[row], glm::vec4(0.0f)) << row;
    EXPECT_EQ(zero[3], glm::vec4(4.0f, 5.0f, 6.0f, 1.0f));

    Mat4 moved = targetedMatrix(frame({0.0f, 0.0f}, 1.0f, {4.0f, 5.0f, 6.0f}));
    // Zero rotation with distance 1 must give exactly the identity plus the translation row, with
    // no rounding residue.
    Mat4 want(1.0f);
    want[3] = {4.0f, 5.0f, 6.0f, 1.0f};
    EXPECT_EQ(moved, want);
}

TEST(LookAtMatrix, MirroredSideAxisLookingDownMinusZ) {
    // Eye (0, 0, 5) looking at the origin: 5 * m[2] + m[3] = (0, 0, 5) + (0, 0, -5) maps the eye
    // to 0. The side row is -X, which makes the basis mirrored.
    Mat4 m = lookAtMatrix(0.0f, {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}});
    EXPECT_EQ(m[0], glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m[1], glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m[2], glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m[3], glm::vec4(0.0f, 0.0f, -5.0f, 1.0f));

    // A quarter-turn of roll: x = -u, y = s.
    Mat4 rolled = lookAtMatrix(1.5707964f, {{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 0.0f}});
    expectNear(glm::vec3(rolled[0]), {0.0f, -1.0f, 0.0f}, 1e-6f);
    expectNear(glm::vec3(rolled[1]), {-1.0f, 0.0f, 0.0f}, 1e-6f);
    expectNear(glm::vec3(rolled[2]), {0.0f, 0.0f, 1.0f}, 1e-6f);
}

// The view axes are orthonormal and mirrored, the eye maps to the origin and
// the target onto -Z at its distance, for every roll.
void expectViewOf(const Mat4& m, glm::vec3 eye, glm::vec3 target) {
    // The upper 3x3 block is taken column by column. Its Gram matrix being the identity means
    // unit, mutually perpendicular axes.
    glm::mat3 axes{glm::vec3(m[0]), glm::vec3(m[1]), glm::vec3(m[2])};
    glm::mat3 gram = glm::transpose(axes) * axes;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(gram[i][j], i == j ? 1.0f : 0.0f, 1e-5f);
    // Determinant -1 rather than +1 confirms the basis is a reflection, matching the -X side row.
    EXPECT_NEAR(glm::determinant(axes), -1.0f, 1e-5f);
    expectNear(applyRow(m, eye), glm::vec3(0.0f), 1e-4f);
    expectNear(applyRow(m, target), {0.0f, 0.0f, -glm::length(target - eye)}, 1e-4f);
    EXPECT_EQ(m[0][3], 0.0f);
    EXPECT_EQ(m[3][3], 1.0f);
}

TEST(LookAtMatrix, ViewPropertiesForEyesRollsAndDegenerateFrames) {
    struct Case {
        glm::vec3 eye, target;
    };
    // Besides general eyes, the cases look straight down or up the Y axis, or place the eye on the
    // target. In the last case there is no direction to look along, and every property must still
    // hold.
    Case cases[] = {
        {{1.0f, 2.0f, 3.0f}, {-4.0f, 0.5f, 2.0f}},
        {{0.0f, 2.5579f, 1.5675f}, {0.0f, 0.0f, 0.0f}},
        {{3.0f, 1.0f, -2.0f}, {3.0f, 1.0f, 7.0f}},
        {{0.0f, 5.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},    // straight down
        {{1.0f, -5.0f, 2.0f}, {1.0f, 3.0f, 2.0f}},   // straight up
        {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}},    // eye on the target
    };
    for (const Case& c : cases)
        for (float roll : {0.0f, 0.4f, -2.0f, 3.1415927f}) {
            SCOPED_TRACE(testing::Message() << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z
                                            << " roll " << roll);
            expectViewOf(lookAtMatrix(roll, {c.eye, c.target}), c.eye, c.target);
        }
}

TEST(LookAtMatrix, EyeOnTheTargetLooksDownMinusZ) {
    // Distance 0 puts the eye on target (1, 2, 3), and the frame's rotation no longer matters. The
    // view then equals looking down -Z from the eye: -1 + 1, 2 - 2, 3 - 3 map the eye to the
    // origin.
    Mat4 m = lookAtMatrix(0.0f, targetedEyeTarget(frame({0.2f, 0.1f}, 0.0f, {1.0f, 2.0f, 3.0f})));
    EXPECT_EQ(m[0], glm::vec4(-1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m[1], glm::vec4(0.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_EQ(m[2], glm::vec4(0.0f, 0.0f, 1.0f, 0.0f));
    EXPECT_EQ(m[3], glm::vec4(1.0f, -2.0f, -3.0f, 1.0f));
}

}  // namespace
