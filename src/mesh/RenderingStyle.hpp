// The mesh renderer's drawing styles, in declaration order (values 0 to 5),
// with their text form (the name), their ordinals, successor and predecessor,
// and the range sequences of an ordered enumeration. Nothing here draws.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>

#include "util/Misc.hpp"

namespace mesh {

enum class RenderingStyle {
    Wireframe,
    Flatshading,
    CameraLight,
    Textured,
    WithShadows,
    FullDemoStyle,
};

inline constexpr std::array<RenderingStyle, 6> allRenderingStyles = {
    RenderingStyle::Wireframe, RenderingStyle::Flatshading, RenderingStyle::CameraLight,
    RenderingStyle::Textured,  RenderingStyle::WithShadows, RenderingStyle::FullDemoStyle,
};

// ---- text form ---------------------------------------------------------------

// "Wireframe", "Flatshading", ..., "FullDemoStyle".
std::string renderingStyleName(RenderingStyle style);
// The name followed by rest. A style is never put in parentheses, so the
// precedence a caller passes changes nothing.
std::string showRenderingStyle(RenderingStyle style, std::string_view rest = {});
std::string showRenderingStyle(RenderingStyle style, int precedence, std::string_view rest);

// "[]" + rest when empty, else "[" + the names separated by "," + "]" + rest.
template <std::ranges::input_range R>
std::string showRenderingStyleList(R&& styles, std::string_view rest = {}) {
    std::string text = "[";
    bool first = true;
    for (RenderingStyle s : styles) {
        if (!first) text += ',';
        text += renderingStyleName(s);
        first = false;
    }
    text += ']';
    text += rest;
    return text;
}

// ---- ordinals --------------------------------------------------------------------

std::int32_t fromEnum(RenderingStyle style);

// The value of ordinal n. Declared for each enumeration that has one.
template <class E>
E toEnum(std::int32_t n);
// Outside 0..5 an error report "toEnum{RenderingStyle}: tag (<n>) is outside
// of enumeration's range (0,5)".
template <>
RenderingStyle toEnum<RenderingStyle>(std::int32_t n);

// The next value; FullDemoStyle is an error report
// "succ{RenderingStyle}: tried to take `succ' of last tag in enumeration".
RenderingStyle succ(RenderingStyle style);
// The previous value; Wireframe is an error report
// "pred{RenderingStyle}: tried to take `pred' of first tag in enumeration".
RenderingStyle pred(RenderingStyle style);

// ---- ranges ----------------------------------------------------------------------

// The styles of the ordinals first, first + step, first + 2 step, ... as long
// as they do not pass bound (upward when step >= 0, downward when step < 0),
// produced on demand. A step of 0 within the bound repeats one style without
// end; the consumer decides where to stop. A view (see enable_view below),
// not a view_interface: clang 14 cannot instantiate that over this class.
class StyleSequence {
public:
    class iterator : public misc::ForwardIteratorBase<iterator, RenderingStyle> {
    public:
        using misc::ForwardIteratorBase<iterator, RenderingStyle>::operator++;

        iterator() = default;
        iterator(std::int32_t first, std::int32_t step, std::int32_t bound)
            : first_(first), step_(step), bound_(bound) {}

        RenderingStyle operator*() const { return allRenderingStyles[static_cast<std::size_t>(ordinal())]; }
        iterator& operator++() {
            ++k_;
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.k_ == b.k_; }
        friend bool operator==(const iterator& a, std::default_sentinel_t) {
            std::int64_t o = a.ordinal();
            return a.step_ >= 0 ? o > a.bound_ : o < a.bound_;
        }

    private:
        // Within the bound, first + k step lies in 0..5: the bound is an
        // ordinal, and a non-zero step reaches it within six steps.
        std::int64_t ordinal() const { return first_ + k_ * step_; }

        std::int32_t first_ = 0;
        std::int32_t step_ = 1;
        std::int32_t bound_ = -1;
        std::int64_t k_ = 0;
    };

    StyleSequence() = default;
    StyleSequence(std::int32_t first, std::int32_t step, std::int32_t bound)
        : first_(first), step_(step), bound_(bound) {}

    iterator begin() const { return iterator(first_, step_, bound_); }
    std::default_sentinel_t end() const { return std::default_sentinel; }

private:
    std::int32_t first_ = 0;
    std::int32_t step_ = 1;
    std::int32_t bound_ = -1;
};

// x and every later style up to FullDemoStyle.
StyleSequence stylesFrom(RenderingStyle x);
// x, y, y + (y - x), ... up to FullDemoStyle (step >= 0) or down to
// Wireframe (step < 0); x = y repeats x without end.
StyleSequence stylesFromThen(RenderingStyle x, RenderingStyle y);
// x through z by single steps; empty when x comes after z.
StyleSequence stylesFromTo(RenderingStyle x, RenderingStyle z);
// The progression of stylesFromThen bounded by z.
StyleSequence stylesFromThenTo(RenderingStyle x, RenderingStyle y, RenderingStyle z);

}  // namespace mesh

template <>
inline constexpr bool std::ranges::enable_view<mesh::StyleSequence> = true;

// Iterators hold their own state, so they outlive the sequence object.
template <>
inline constexpr bool std::ranges::enable_borrowed_range<mesh::StyleSequence> = true;
