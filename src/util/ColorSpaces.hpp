// Colour records (RGB, HSL, HSV) and the conversions between them, all in
// single precision in a fixed order of operations. Hue is in turns (red 0,
// green 1/3, blue 2/3) and taken modulo 1.
#pragma once

#include <array>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "util/TextForm.hpp"

namespace data::colorspaces {

// Three components in record order: (r, g, b), (h, s, l) or (h, s, v).
using Triple = std::array<float, 3>;

struct RGB {
    Triple unRGB;
};
struct HSL {
    Triple unHSL;
};
struct HSV {
    Triple unHSV;
};

// (h, s, l) -> (r, g, b). s and l are clamped to [0, 1] (NaN counts as 1);
// the result is not clamped. Never fails.
Triple hslToRgb(float h, float s, float l);
// (h, s, v) -> (r, g, b). s and v clamped like hslToRgb. A NaN or infinite
// hue is a fatal error.
Triple hsvToRgb(float h, float s, float v);
// (r, g, b) -> (h, s, v). Fatal error when the hue cannot be found (a NaN red
// channel).
Triple rgbToHsv(float r, float g, float b);
// (r, g, b) -> (h, s, l). Fatal error when the hue or the saturation cannot
// be found (a NaN red or blue channel, or +inf and -inf together).
Triple rgbToHsl(float r, float g, float b);

// The hue in turns of channels whose smallest is mn and largest mx.
float hue(float mn, float mx, float r, float g, float b);
// HSL saturation for the smallest and largest channel and the lightness.
float hsl_sat(float mn, float mx, float l);

// Each channel c becomes exp(k * ln(c + 1e-11)).
RGB powerRGB(float k, const RGB& colour);

// The colour-space interface: toRGB and fromRGB, chosen by the record type.
RGB toRGB(const RGB& c);
RGB toRGB(const HSL& c);
RGB toRGB(const HSV& c);

template <class C>
C fromRGB(const RGB& c);
template <>
RGB fromRGB<RGB>(const RGB& c);
template <>
HSL fromRGB<HSL>(const RGB& c);
template <>
HSV fromRGB<HSV>(const RGB& c);

template <class C>
concept ColorSpace = requires(const C& c, const RGB& rgb) {
    { toRGB(c) } -> std::same_as<RGB>;
    { fromRGB<C>(rgb) } -> std::same_as<C>;
};

// Text forms: "RGB {unRGB = (1.0,0.5,0.0)}" (likewise HSL/unHSL, HSV/unHSV),
// in parentheses at precedence 11 or more; lists "[...,...]". Reading takes
// exactly that token sequence (the field label included), in any number of
// extra parentheses, unparenthesised at precedence 11 or less; components
// are any numbers. No reading is none, without a message.
template <ColorSpace C>
std::string showColor(const C& colour, int prec = 0) {
    return textform::shown(colour, prec);
}
template <ColorSpace C>
std::string showColorList(const std::vector<C>& colours) {
    return textform::shown(colours);
}
// The colour and the offset just after it in text (the rest is text.substr(end)).
template <ColorSpace C>
std::optional<textform::Parsed<C>> readColor(std::string_view text, int prec = 0) {
    return textform::readPrefix<C>(text, 0, prec);
}
template <ColorSpace C>
std::optional<textform::Parsed<std::vector<C>>> readColorList(std::string_view text) {
    return textform::readPrefix<std::vector<C>>(text);
}

}  // namespace data::colorspaces

template <>
struct textform::Form<data::colorspaces::RGB> : textform::RecordForm<data::colorspaces::RGB> {
    static constexpr std::string_view name = "RGB";
    static auto fields(auto& c) { return std::tuple{field("unRGB", c.unRGB)}; }
};
template <>
struct textform::Form<data::colorspaces::HSL> : textform::RecordForm<data::colorspaces::HSL> {
    static constexpr std::string_view name = "HSL";
    static auto fields(auto& c) { return std::tuple{field("unHSL", c.unHSL)}; }
};
template <>
struct textform::Form<data::colorspaces::HSV> : textform::RecordForm<data::colorspaces::HSV> {
    static constexpr std::string_view name = "HSV";
    static auto fields(auto& c) { return std::tuple{field("unHSV", c.unHSV)}; }
};
