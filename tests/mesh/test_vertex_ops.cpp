/*
 * Tests the in-place operations on VertexArrays: rotation, scaling, translation and freeing. Each
 * test builds arrays with makeArrays, changes them, and compares the positions as floats. Where no
 * change is wanted, it compares raw bytes, so that even a changed sign of zero would show.
 * Rotations go through rotated, which pairs the positions with zero normals of the same size and
 * returns only the rotated positions.
 */
#include "mesh/VertexArrays.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <type_traits>

#include "Caught.hpp"
#include "MeshFixture.hpp"
#include "util/Failure.hpp"

using namespace mesh;
using testsupport::messageOf;
using namespace meshtest;

namespace {

// Three vertices; the rotation checks compare results with each other, not with fixed values.
const std::vector<float> somePositions = {1.5f, -2.25f, 3.0f, 0.1f, 7.0f, -0.3f, -4.0f, 0.0f, 12.5f};
const std::vector<float> someNormals = {0, 0, 1, 0, 1, 0, 1, 0, 0};
const std::vector<float> someTexCoords = {0.5f, 0.25f, 1, 0, 0, 1};

std::vector<float> rotated(float angle, vectors::Vec3 axis, const std::vector<float>& positions) {
    VertexArrays va = makeArrays(positions, std::vector<float>(positions.size(), 0.0f));
    rotateVertices(angle, axis, va);
    return floatsOf(va.vaPositions);
}

// VertexArrays can only be moved, and moving cannot throw; InterleavedVertexArray cannot be copied
// either.
static_assert(!std::is_copy_constructible_v<VertexArrays> && std::is_nothrow_move_constructible_v<VertexArrays>);
static_assert(!std::is_copy_constructible_v<InterleavedVertexArray>);

TEST(VertexOperations, QuarterTurnAboutZ) {
    const float c = std::cos(std::numbers::pi_v<float> / 2.0f);
    // In float, cos(pi/2) is not 0 but this small value, which the expected rotated positions
    // carry.
    ASSERT_EQ(c, -4.37113883e-08f);
    // Row 3 of the rotation is (0, 0, t + c), t = 1 - c rounded to 1: 0.99999994.
    EXPECT_EQ(rotated(std::numbers::pi_v<float> / 2.0f, {0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 3, 0}),
              (std::vector<float>{c, 1, 0, -1, c, 0, 0, 0, 0.99999994f, 2 * c - 3, 2 + 3 * c, 0}));
}

TEST(VertexOperations, AxisLengthAndZeroAngle) {
    const float a = 0.7f;
    // Only the axis direction matters: scaled axes give bit-equal results.
    EXPECT_EQ(rotated(a, {0, 0, 2}, somePositions), rotated(a, {0, 0, 1}, somePositions));
    EXPECT_EQ(rotated(a, {2, -4, 6}, somePositions), rotated(a, {1, -2, 3}, somePositions));
    // Only the zero axis lacks a direction: a tiny one still has its own.
    EXPECT_EQ(rotated(a, {0, 0, 1e-30f}, somePositions), rotated(a, {0, 0, 1}, somePositions));
    VertexArrays va = makeArrays(somePositions, someNormals);
    Bytes before = bytesOf(va.vaPositions);
    // A zero angle leaves the position bytes exactly as they were.
    rotateVertices(0.0f, {1, 2, 3}, va);
    EXPECT_EQ(bytesOf(va.vaPositions), before);
}

TEST(VertexOperations, ZeroAxisIsRefusedAndChangesNothing) {
    VertexArrays va = makeArrays(somePositions, someNormals);
    Bytes before = bytesOf(va.vaPositions);
    // Components of -0.0f also count as a zero axis.
    for (vectors::Vec3 axis : {vectors::Vec3(0, 0, 0), vectors::Vec3(-0.0f, 0, -0.0f)}) {
        EXPECT_EQ(messageOf<failure::ErrorReport>([&] { rotateVertices(1.0f, axis, va); }),
                  "rotateVertices: the zero vector is no rotation axis");
        // The refusal comes before any position changes.
        EXPECT_EQ(bytesOf(va.vaPositions), before);
    }
}

TEST(VertexOperations, ScaleTranslateAndWhatTheyLeaveAlone) {
    VertexArrays va = makeArrays(somePositions, someNormals, someTexCoords);
    const Bytes normals = bytesOf(va.vaNormals), tex = bytesOf(*va.vaTexCoords), positions = bytesOf(va.vaPositions);
    // Scale 1 and translation 0 leave the bytes unchanged.
    scaleVertices(1.0f, va);
    translateVertices({0, 0, 0}, va);
    EXPECT_EQ(bytesOf(va.vaPositions), positions);
    scaleVertices(-1.0f, va);
    std::vector<float> mirrored;
    for (float x : somePositions) mirrored.push_back(-x);
    EXPECT_EQ(floatsOf(va.vaPositions), mirrored);
    translateVertices({0.5f, 1, -2}, va);
    scaleVertices(2.0f, va);
    // 1.5 mirrored is -1.5, plus 0.5 is -1.0, doubled is -2.0.
    EXPECT_EQ(floatsOf(va.vaPositions)[0], 2.0f * (-1.5f + 0.5f));
    // -0.3 mirrored is 0.3, plus -2 is -1.7, doubled is -3.4.
    EXPECT_EQ(floatsOf(va.vaPositions)[5], 2.0f * (0.3f + -2.0f));
    rotateVertices(1.0f, {1, 1, 0}, va);
    // Rotation changes only the positions; normals and texture coordinates keep their bytes.
    EXPECT_EQ(bytesOf(va.vaNormals), normals);
    EXPECT_EQ(bytesOf(*va.vaTexCoords), tex);
}

TEST(VertexOperations, CountsOfZeroOrLessChangeNothingAndTooLargeOnesAreRefused) {
    // Counts of zero or less, down to INT32_MIN, make every operation leave the positions alone.
    for (std::int32_t count : {0, -1, INT32_MIN}) {
        VertexArrays va = makeArrays(somePositions, someNormals);
        va.vaCount = count;
        scaleVertices(3.0f, va);
        translateVertices({1, 1, 1}, va);
        rotateVertices(1.0f, {0, 1, 0}, va);
        EXPECT_EQ(floatsOf(va.vaPositions), somePositions) << count;
    }
    VertexArrays va = makeArrays(somePositions, someNormals);
    va.vaCount = 4;
    // Four vertices need 48 bytes but the buffer holds 36, three vertices, so scaling is refused
    // and nothing moves.
    EXPECT_EQ(messageOf<failure::ErrorReport>([&] { scaleVertices(2.0f, va); }),
              "scaleVertices: position buffer of 36 bytes holds fewer than 4 vertices");
    EXPECT_EQ(floatsOf(va.vaPositions), somePositions);
}

TEST(VertexOperations, FreeReleasesEveryBufferOnce) {
    VertexArrays va = makeArrays(somePositions, someNormals, someTexCoords);
    // Freeing nulls the buffers, drops the texture array and sets the count to 0.
    freeVertexArrays(va);
    EXPECT_EQ(va.vaPositions.data(), nullptr);
    EXPECT_EQ(va.vaNormals.byteSize(), 0u);
    EXPECT_FALSE(va.vaTexCoords.has_value());
    EXPECT_EQ(va.vaCount, 0);
    freeVertexArrays(va);  // nothing left to free: no second release

    VertexArrays empty = makeArrays({}, {});
    freeVertexArrays(empty);
    // A moved-from value owns nothing; only the new owner frees.
    VertexArrays a = makeArrays(somePositions, someNormals);
    // After the move, a owns no buffer and b holds the positions.
    VertexArrays b = std::move(a);
    EXPECT_EQ(a.vaPositions.data(), nullptr);
    EXPECT_EQ(floatsOf(b.vaPositions), somePositions);
}

}  // namespace
