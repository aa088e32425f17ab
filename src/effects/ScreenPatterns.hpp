// What the screen patterns share: fixed index ranges and fraction constants,
// nearest-integer rounding, the light-map status label, the GL state
// switches the pattern renderers use in place of bare GL calls, the noise
// sequences and kept (computed-once) sequences the patterns read, batches of
// coloured shapes with their two emitters, and the full-screen quads: plain,
// in a colour, textured, and the noise overlay that jumps with the clock.
//
// Every pattern computes its geometry and colours first, as plain records,
// and only then hands them to GL; nothing between a glBegin and its glEnd
// can fail.
#pragma once

#include <epoxy/gl.h>

#include "util/Misc.hpp"
#include "util/Noise.hpp"
#include "util/Vectors.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/Conversions.hpp"

namespace screenpatterns {

using vectors::Vec2;
using vectors::Vec3;

namespace detail {
template <std::size_t N>
constexpr std::array<std::int32_t, N> indicesFromZero() {
    std::array<std::int32_t, N> a{};
    for (std::size_t i = 0; i < N; ++i) a[i] = static_cast<std::int32_t>(i);
    return a;
}
}  // namespace detail

// 0, 1, ..., 32: the outline points of a disk in the shape grids.
inline constexpr std::array<std::int32_t, 33> diskOutlineIndices = detail::indicesFromZero<33>();
// 0, 1, ..., 15 and 0, 1, ..., 46.
inline constexpr std::array<std::int32_t, 16> indices16 = detail::indicesFromZero<16>();
inline constexpr std::array<std::int32_t, 47> indices47 = detail::indicesFromZero<47>();

// 0, 1, 2, ... without end. Counted in 64 bits: no reader comes near the end.
inline auto integersFromZero() { return std::views::iota(std::uint64_t{0}); }

// Single-precision 1/100 (the base width of the ring bands), 1/25 and 1/10.
inline constexpr float oneHundredth = 0.01f;
inline constexpr float oneTwentyFifth = 0.04f;
inline constexpr float oneTenth = 0.1f;

// The label the light-map renderer passes to the framebuffer status check.
inline constexpr std::string_view lightmapStatusLabel = "renderIntoLightmap";

// Nearest integer, ties to the even one (2.5 gives 2, 3.5 gives 4). NaN and
// values beyond the 64-bit range give 0: they have no nearest integer.
inline std::int64_t roundHalfEven(float x) { return conversions::nearestEvenToInt64InRange(x).value_or(0); }
// The same as a 32-bit integer: values beyond the 32-bit range give its
// ends; NaN gives 0.
inline std::int32_t roundHalfEvenInt32(float x) { return conversions::nearestEvenToInt32(x); }

// GL state switches.
void blendOn();
void blendOff();
void texture2DOn();
void texture2DOff();
void bindTexture2D(GLuint texture);
void depthTestOff();
void cullFaceOff();

// ------------------------------------------------------------ sequences

// The float noise table from index k upward: noise[k AND 0xFFFF],
// noise[(k + 1) AND 0xFFFF], ..., ending after index 2^31 - 1 (counted in 64
// bits, so the last index does not overflow). Each element reads the table
// when it is dereferenced.
inline auto noiseFrom(std::int32_t k) {
    return std::views::iota(std::int64_t{k}, std::int64_t{2147483648}) |
           std::views::transform([](std::int64_t i) { return noise::noiseTable()[i & 0xFFFF]; });
}

// A sequence produced on demand and kept: element k is made when a reader
// first reaches it and never again. Copies share what has been produced.
template <class T>
class KeptSequence : public std::ranges::view_interface<KeptSequence<T>> {
public:
    // The next element, or none at the end of the sequence.
    using Next = std::function<std::optional<T>()>;

private:
    struct Cache {
        Next next;
        std::deque<T> items;
        bool ended = false;

        const T* at(std::size_t k) {
            while (items.size() <= k && !ended) {
                std::optional<T> item = next();
                if (item)
                    items.push_back(std::move(*item));
                else
                    ended = true;
            }
            return k < items.size() ? &items[k] : nullptr;
        }
    };

public:
    class iterator : public misc::ForwardIteratorBase<iterator, T> {
        Cache* cache_ = nullptr;
        std::size_t index_ = 0;

    public:
        using misc::ForwardIteratorBase<iterator, T>::operator++;

        iterator() = default;
        iterator(Cache* cache, std::size_t index) : cache_(cache), index_(index) {}

        const T& operator*() const { return *cache_->at(index_); }
        iterator& operator++() {
            ++index_;
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
        friend bool operator==(const iterator& a, std::default_sentinel_t) { return a.cache_->at(a.index_) == nullptr; }
    };

    KeptSequence() : KeptSequence([] { return std::optional<T>(); }) {}
    explicit KeptSequence(Next next) : cache_(std::make_shared<Cache>()) { cache_->next = std::move(next); }

    // Element k, producing the elements up to it first; nullptr when the
    // sequence ends at or before k. Elements keep their address.
    const T* at(std::size_t k) const { return cache_->at(k); }

    // How many elements have been produced so far.
    std::size_t produced() const { return cache_->items.size(); }

    iterator begin() const { return iterator(cache_.get(), 0); }
    std::default_sentinel_t end() const { return std::default_sentinel; }

private:
    std::shared_ptr<Cache> cache_;
};

// The elements of a forward range, read from it as a KeptSequence asks.
template <std::ranges::forward_range R>
    requires std::ranges::view<R>
KeptSequence<std::ranges::range_value_t<R>> keepSequence(R range) {
    using T = std::ranges::range_value_t<R>;
    // The range and its cursor stay at one address for the cursor's sake.
    struct Source {
        R range;
        std::ranges::iterator_t<R> cursor;
        explicit Source(R r) : range(std::move(r)), cursor(std::ranges::begin(range)) {}
    };
    auto source = std::make_shared<Source>(std::move(range));
    return KeptSequence<T>([source]() -> std::optional<T> {
        if (source->cursor == std::ranges::end(source->range)) return std::nullopt;
        T item = *source->cursor;
        ++source->cursor;
        return item;
    });
}

// struct3 (N = 3) or struct4 (N = 4) of noiseFrom(start), kept.
template <std::size_t N>
KeptSequence<std::array<float, N>> keptNoiseGroups(std::int32_t start) {
    static_assert(N == 3 || N == 4);
    if constexpr (N == 3)
        return keepSequence(misc::struct3(noiseFrom(start)));
    else
        return keepSequence(misc::struct4(noiseFrom(start)));
}

// f of the first n elements of source, but at least of one: f(first) alone
// when n <= 1, nothing when source is empty. Produced on demand.
template <class F, std::ranges::viewable_range R>
auto takeOneOrMore(F f, R&& source, std::int32_t n) {
    return std::views::all(std::forward<R>(source)) | std::views::take(std::max(n, std::int32_t{1})) |
           std::views::transform(std::move(f));
}

// -------------------------------------------------------- coloured shapes

// Shapes of one colour each, all with the same number of vertices: shape k
// is colours[k] with vertices[k * verticesPerShape] onwards.
struct ColouredShapes {
    std::size_t verticesPerShape = 0;
    std::vector<Vec3> colours;
    std::vector<Vec2> vertices;
};

// Per shape in order: glColor3f, glBegin(mode), its glVertex2f calls, glEnd.
void drawShapesEach(GLenum mode, const ColouredShapes& shapes);
// glBegin(mode) once; per shape glColor3f and its glVertex2f calls; glEnd
// (also for no shapes).
void drawShapesTogether(GLenum mode, const ColouredShapes& shapes);

// ------------------------------------------------------ full-screen quads

// The corners of every full-screen quad, in the order they are issued.
inline constexpr std::array<Vec2, 4> unitSquareCorners = {Vec2(-1.0f, -1.0f), Vec2(-1.0f, 1.0f), Vec2(1.0f, 1.0f),
                                                          Vec2(1.0f, -1.0f)};

// The texture coordinates of the four corners: (u, v + span), (u, v),
// (u + span, v), (u + span, v + span).
std::array<Vec2, 4> quadTexCoords(float u, float v, float span);

// The textured screen quad's coordinates for offsets (u, v): quadTexCoords of
// (frac u, frac v) with span 1, so whole-number offsets draw the same.
std::array<Vec2, 4> screenQuadTexCoords(float u, float v);

// The four corners as glVertex2f calls, nothing else: the caller wraps them
// in a GL_QUADS primitive.
void drawUnitSquare();

// 2D texturing off; glColor3f(colour); one GL_QUADS primitive of
// drawUnitSquare. Leaves 2D texturing off.
void drawColoredScreen(Vec3 colour);
inline void fillScreenColour(Vec3 colour) { drawColoredScreen(colour); }

// 2D texturing on; the texture bound to GL_TEXTURE_2D of the active unit; one
// GL_QUADS primitive with screenQuadTexCoords(u, v); 2D texturing off. Leaves
// texturing off and the texture bound.
void drawTexturedScreenQuad(GLuint texture, float u, float v);
void drawTexturedScreenQuad(GLuint texture, Vec2 offset);
inline void drawTextureOffset(GLuint texture, Vec2 offset) { drawTexturedScreenQuad(texture, offset); }

// glColor3f(red, green, blue), then drawTexturedScreenQuad with the texture
// registered under the name (a name not registered fails as getTexture does,
// after the colour is set and before anything is drawn).
void drawNamedTextureQuad(float red, float green, float blue, const std::string& name, float u, float v);
void drawNamedTextureQuad(Vec3 colour, const std::string& name, Vec2 offset);
inline void drawNamedTexture(Vec3 colour, const std::string& name, Vec2 offset) {
    drawNamedTextureQuad(colour, name, offset);
}
void drawNamedTextureWhite(const std::string& name, Vec2 offset);

// The GL texture object of the noise texture cell (filled by the start-up).
GLuint getNoiseTexture();

// What the noise overlay draws at music position ms: the table entries
// noise[i1 AND 0xFFFF] with i1 = round((ms - 2000) + 333) (vertical origin
// j1) and noise[i2 AND 0xFFFF] with i2 = round((ms - 2000) x 3.7 + 517)
// (horizontal origin j2), rounding half to even; the colour k x c and the
// texture coordinates quadTexCoords(j2, j1, (1 - t) x 4).
struct JitteredOverlay {
    std::int64_t verticalIndex = 0;
    std::int64_t horizontalIndex = 0;
    Vec3 colour{0.0f};
    std::array<Vec2, 4> texCoords{};
};
JitteredOverlay jitteredOverlayAt(float ms, Vec3 colour, float spread, float brightness);

// Reads the music position once and draws jitteredOverlayAt it: 2D texturing
// on, the noise texture bound, glColor3f, one GL_QUADS primitive, blending
// off. Leaves texturing on, the noise texture bound and blending off.
void drawJitteredOverlay(Vec3 colour, float spread, float brightness);
void drawJitteredOverlayWhite(float spread, float brightness);

}  // namespace screenpatterns
