/*
 * Sets the projection matrix for 2D and perspective drawing, shaped by the picture's aspect ratio.
 * The ortho variants turn depth testing off; the perspective ones turn it on with GL_LESS.
 * resetMatrix loads a projection and leaves an identity model-view matrix current, while
 * loadProjection leaves the projection matrix current.
 */
#include "framework/Projection.hpp"

#include <epoxy/gl.h>

#include <cmath>

#include "framework/Viewport.hpp"

namespace framework::opengl::projection {

namespace {

constexpr double aspect = viewport::pictureAspect<double>();
constexpr float degreesToRadians = 0.017453292519943295f;

// tan of half the angle: fov * 0.5 * factor, in double from the float inputs.
double halfTan(float fovDegrees) {
    // For example, halfTan(90) is tan(45 degrees), about 1.
    return std::tan(static_cast<double>(fovDegrees) * 0.5 * static_cast<double>(degreesToRadians));
}

void depthOff() { glDisable(GL_DEPTH_TEST); }

void depthLess() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
}

void frustum(const Frustum& f) { glFrustum(f.left, f.right, f.bottom, f.top, f.zNear, f.zFar); }

}  // namespace

void orthoProjection() {
    // Width spans -1 to 1 and the height follows from the aspect: with an aspect of 2, the height
    // range is -0.5 to 0.5.
    double h = 1.0 / aspect;
    glOrtho(-1.0, 1.0, -h, h, -1.0, 1.0);
    depthOff();
}

void orthoProjectionUnitHeight() {
    glOrtho(-aspect, aspect, -1.0, 1.0, -1.0, 1.0);
    depthOff();
}

Frustum perspectiveFrustum(float fovDegrees, std::pair<float, float> nearFar) {
    double n = nearFar.first, t = halfTan(fovDegrees);
    // Here fov is the horizontal angle: with near 1 and fov 90, x is 1 and y is 1/aspect.
    double x = n * t, y = n * t / aspect;
    return {-x, x, -y, y, n, static_cast<double>(nearFar.second)};
}

Frustum perspectiveFrustumVertical(float fovDegrees, std::pair<float, float> nearFar) {
    double n = nearFar.first, t = halfTan(fovDegrees);
    // Here fov sets the vertical angle, and the width grows with the aspect.
    double x = aspect * n * t, y = n * t;
    return {-x, x, -y, y, n, static_cast<double>(nearFar.second)};
}

void perspectiveProjection(float fovDegrees, std::pair<float, float> nearFar) {
    frustum(perspectiveFrustum(fovDegrees, nearFar));
    depthLess();
}

void perspectiveProjectionVertical(float fovDegrees, std::pair<float, float> nearFar) {
    frustum(perspectiveFrustumVertical(fovDegrees, nearFar));
    depthLess();
}

void loadProjection(const std::function<void()>& projection) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    projection();
}

void resetMatrix(const std::function<void()>& projection) {
    loadProjection(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void resetOrthoProjection() { resetMatrix(orthoProjection); }
void resetOrthoProjectionUnitHeight() { resetMatrix(orthoProjectionUnitHeight); }
void loadOrthoProjection() { loadProjection(orthoProjection); }
void loadOrthoProjectionUnitHeight() { loadProjection(orthoProjectionUnitHeight); }

// Leaves the ortho projection, an identity model-view matrix current, and depth writes and depth
// testing both off.
void setupProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    resetMatrix(orthoProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
}

}  // namespace framework::opengl::projection
