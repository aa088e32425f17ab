// The 16:10 picture inside a window of any size: the fit, the letter-boxed
// and picture-sized viewports, and the texture wrap setter they share with
// the per-frame reset.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <utility>

#include "framework/Base.hpp"

namespace framework::opengl::viewport {

using base::Size;

// The picture's width-to-height ratio, 8/5, in the caller's floating type.
template <class F>
constexpr F pictureAspect() {
    return static_cast<F>(8) / static_cast<F>(5);
}

// The largest 16:10 size inside (width, height), in double precision with
// ties rounded to even. A zero side gives (0, 0).
Size aspectFit(std::int32_t width, std::int32_t height);

// The same fit in 64-bit integers, for callers that compute further with it
// without overflow. Every fit of a 32-bit size fits in 32 bits, so the two
// forms always give the same numbers.
struct WideSize {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const WideSize&, const WideSize&) = default;
};
WideSize aspectFitInteger(std::int32_t width, std::int32_t height);

// glViewport on the fit of the stored window size, offset by half the spare
// room of (width, height) (floored); scissor test off.
void letterboxViewport(std::int32_t width, std::int32_t height);
void setLetterboxViewport();
// glViewport(0, 0, fit) for renders into picture-sized textures; scissor off.
void setPictureViewport();
// The whole window; scissor off.
void setWindowViewport();
// Whole-window viewport with the scissor box on the letter-boxed picture.
void setLetterboxScissor();

void disableScissor();

// Wrap mode S, T and R of the texture bound to target on the active unit.
void setTextureWrap(GLenum target, GLint mode);

Size getPictureSize();
WideSize getPictureSizeInteger();

template <class N>
std::pair<N, N> getPictureSizeAs() {
    Size s = getPictureSize();
    return {static_cast<N>(s.width), static_cast<N>(s.height)};
}

template <class N, class F>
std::pair<std::pair<N, N>, F> getPictureSizeAndAspect() {
    return {getPictureSizeAs<N>(), pictureAspect<F>()};
}

// The window's width divided by its height.
template <class F>
F withWindowSize() {
    Size s = base::getWindowSize();
    return static_cast<F>(static_cast<double>(s.width) / static_cast<double>(s.height));
}

}  // namespace framework::opengl::viewport
