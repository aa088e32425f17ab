/*
 * Fits a 16:10 picture into the stored window size and points the GL viewport or scissor box at
 * it: at the origin, centred, or across the whole window. aspectFit does the arithmetic, and
 * letterbox and letterboxViewport centre its result with floorHalf. The setters read
 * base::getWindowSize on each call, so they always follow the current window.
 */
#include "framework/Viewport.hpp"

#include <cmath>

#include "util/Conversions.hpp"

namespace framework::opengl::viewport {

namespace {

// Half of a (possibly negative) difference, rounded towards minus infinity.
std::int32_t floorHalf(std::int64_t difference) {
    // Example: 5 gives 2, and -5 gives -((5 + 1) / 2) = -3, where plain integer division would
    // give -2.
    return static_cast<std::int32_t>(difference >= 0 ? difference / 2 : -((-difference + 1) / 2));
}

// Rounds half to even; the argument is finite and within 32-bit range since
// it is at most 1.6 times a 32-bit side.
std::int32_t roundEven(double x) { return conversions::nearestEvenToInt32(x); }

struct Placement {
    Size fit;
    std::int32_t x, y;
};

// The fit plus the offset that centres it: 1920x1080 gives 1728x1080 at (96, 0).
Placement letterbox(Size window) {
    Size fit = aspectFit(window.width, window.height);
    return {fit, floorHalf(std::int64_t{window.width} - fit.width),
            floorHalf(std::int64_t{window.height} - fit.height)};
}

}  // namespace

Size aspectFit(std::int32_t width, std::int32_t height) {
    const double aspect = 1.6;
    double w = width, h = height;
    double r = w / h;
    // Too wide, so the height is kept: 1920x1080 has r about 1.78 and gets width roundEven(1728.0)
    // = 1728. A zero height gives r = infinity and width 0.
    if (r > aspect) return {roundEven(h * aspect), height};
    if (r == aspect) return {width, height};
    // Too tall, or NaN when both sides are 0.
    return {width, roundEven(w / aspect)};
}

WideSize aspectFitInteger(std::int32_t width, std::int32_t height) {
    Size fit = aspectFit(width, height);
    return {fit.width, fit.height};
}

void disableScissor() { glDisable(GL_SCISSOR_TEST); }

void letterboxViewport(std::int32_t width, std::int32_t height) {
    // The size comes from the window, and only the offsets come from the arguments.
    Size fit = getPictureSize();
    glViewport(floorHalf(std::int64_t{width} - fit.width), floorHalf(std::int64_t{height} - fit.height),
               fit.width, fit.height);
    disableScissor();
}

void setLetterboxViewport() {
    Size s = base::getWindowSize();
    letterboxViewport(s.width, s.height);
}

void setPictureViewport() {
    Size fit = getPictureSize();
    glViewport(0, 0, fit.width, fit.height);
    disableScissor();
}

void setWindowViewport() {
    Size s = base::getWindowSize();
    glViewport(0, 0, s.width, s.height);
    disableScissor();
}

void setLetterboxScissor() {
    Size s = base::getWindowSize();
    glViewport(0, 0, s.width, s.height);
    Placement p = letterbox(s);
    glScissor(p.x, p.y, p.fit.width, p.fit.height);
    glEnable(GL_SCISSOR_TEST);
}

void setTextureWrap(GLenum target, GLint mode) {
    glTexParameteri(target, GL_TEXTURE_WRAP_S, mode);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, mode);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, mode);
}

Size getPictureSize() {
    Size s = base::getWindowSize();
    return aspectFit(s.width, s.height);
}

WideSize getPictureSizeInteger() {
    Size s = base::getWindowSize();
    return aspectFitInteger(s.width, s.height);
}

}  // namespace framework::opengl::viewport
