// Fixed projections of the 16:10 picture. Orthographic ones switch the depth
// test off; perspective ones switch it on with GL_LESS. The plain forms
// multiply the current matrix; the reset and load forms start from a fresh
// projection matrix.
#pragma once

#include <functional>
#include <utility>

namespace framework::opengl::projection {

// x -1..1, y -0.625..0.625, z -1..1.
void orthoProjection();
// x -1.6..1.6, y -1..1, z -1..1.
void orthoProjectionUnitHeight();

// fovDegrees is the horizontal field of view.
void perspectiveProjection(float fovDegrees, std::pair<float, float> nearFar);
// fovDegrees is the vertical field of view.
void perspectiveProjectionVertical(float fovDegrees, std::pair<float, float> nearFar);

// Projection identity, the action, then model-view current with identity.
void resetMatrix(const std::function<void()>& projection);
void resetOrthoProjection();
void resetOrthoProjectionUnitHeight();

// Projection current with identity, then the action; projection stays current.
void loadProjection(const std::function<void()>& projection);
void loadOrthoProjection();
void loadOrthoProjectionUnitHeight();

// The picture's 2D set-up that every flat drawing starts from: projection
// identity, then orthoProjection through resetMatrix, model-view identity
// (left current), depth writes and the depth test off.
void setupProjection();

// The six glFrustum values (left, right, bottom, top, near, far).
struct Frustum {
    double left, right, bottom, top, zNear, zFar;
};
Frustum perspectiveFrustum(float fovDegrees, std::pair<float, float> nearFar);
Frustum perspectiveFrustumVertical(float fovDegrees, std::pair<float, float> nearFar);

}  // namespace framework::opengl::projection
