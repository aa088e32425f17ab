/*
 * Converts rendering styles to names and ordinals, steps between them, and builds bounded ordinal
 * progressions. Each range function turns its styles into a first ordinal, a step and a bound, and
 * StyleSequence produces the styles lazily from these.
 */
#include "mesh/RenderingStyle.hpp"

#include "util/Failure.hpp"

namespace mesh {

namespace {
// Indexed by ordinal, so the order must match the declaration order of RenderingStyle.
constexpr std::array<const char*, 6> styleNames = {
    "Wireframe", "Flatshading", "CameraLight", "Textured", "WithShadows", "FullDemoStyle",
};
constexpr std::int32_t lastOrdinal = 5;
}  // namespace

std::string renderingStyleName(RenderingStyle style) {
    return styleNames[static_cast<std::size_t>(fromEnum(style))];
}

std::string showRenderingStyle(RenderingStyle style, std::string_view rest) {
    return renderingStyleName(style) + std::string(rest);
}

std::string showRenderingStyle(RenderingStyle style, int /*precedence*/, std::string_view rest) {
    return showRenderingStyle(style, rest);
}

std::int32_t fromEnum(RenderingStyle style) { return static_cast<std::int32_t>(style); }

template <>
RenderingStyle toEnum<RenderingStyle>(std::int32_t n) {
    // This check keeps the array index below within 0 to 5.
    if (n < 0 || n > lastOrdinal)
        failure::errorReport("toEnum{RenderingStyle}: tag (" + std::to_string(n) +
                             ") is outside of enumeration's range (0," + std::to_string(lastOrdinal) + ")");
    return allRenderingStyles[static_cast<std::size_t>(n)];
}

RenderingStyle succ(RenderingStyle style) {
    // The last style has no successor. Every other style reads the next slot of
    // allRenderingStyles.
    if (style == RenderingStyle::FullDemoStyle)
        failure::errorReport("succ{RenderingStyle}: tried to take `succ' of last tag in enumeration");
    return allRenderingStyles[static_cast<std::size_t>(fromEnum(style) + 1)];
}

RenderingStyle pred(RenderingStyle style) {
    if (style == RenderingStyle::Wireframe)
        failure::errorReport("pred{RenderingStyle}: tried to take `pred' of first tag in enumeration");
    return allRenderingStyles[static_cast<std::size_t>(fromEnum(style) - 1)];
}

// The step is 1 and the bound is the last ordinal. For example, Textured gives 3, 4, 5.
StyleSequence stylesFrom(RenderingStyle x) { return StyleSequence(fromEnum(x), 1, lastOrdinal); }

StyleSequence stylesFromThen(RenderingStyle x, RenderingStyle y) {
    std::int32_t step = fromEnum(y) - fromEnum(x);
    // A negative step runs downward to ordinal 0. For example, x = Textured (3) and y =
    // Flatshading (1) give a step of -2, producing 3 and 1, then stopping at -1. A step of 0
    // repeats x without end.
    return StyleSequence(fromEnum(x), step, step >= 0 ? lastOrdinal : 0);
}

StyleSequence stylesFromTo(RenderingStyle x, RenderingStyle z) { return StyleSequence(fromEnum(x), 1, fromEnum(z)); }

StyleSequence stylesFromThenTo(RenderingStyle x, RenderingStyle y, RenderingStyle z) {
    // For example, Wireframe, CameraLight, FullDemoStyle give a step of 2 and a bound of 5,
    // producing ordinals 0, 2 and 4, then stopping at 6.
    return StyleSequence(fromEnum(x), fromEnum(y) - fromEnum(x), fromEnum(z));
}

}  // namespace mesh
