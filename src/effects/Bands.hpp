// Coloured bands along a pattern coordinate (0.0 at the pattern's origin, 1.0
// at the end of the drawn range) and the band sequences the screen patterns
// draw: the two noise-built constant lists, their scrolling and the
// alternating darkening of every second band.
//
// A band sequence is produced on demand: a band is made when a reader first
// asks for it and is then kept with the sequence, so an unbounded list only
// ever holds the prefix its readers have looked at.
#pragma once

#include "effects/ScreenPatterns.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ranges>
#include <span>
#include <string_view>
#include <vector>

namespace bands {

struct Band {
    float start = 0.0f;
    float end = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// A width and a colour: one step of laying bands end to end.
struct BandPiece {
    float width = 0.0f;
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

// A band sequence produced on demand. Copies share one cache, so a sequence
// can be handed around by value; bands already produced are never recomputed.
// at(k) gives band k (nullptr past the end), produced() how many exist.
class BandSequence : public screenpatterns::KeptSequence<Band> {
public:
    // Makes the band at index k (k = 0, 1, ... in order) given the band
    // before it (nullptr for k = 0); nothing ends the sequence there.
    using Producer = std::function<std::optional<Band>(std::size_t k, const Band* previous)>;

    explicit BandSequence(Producer produce);
};

// A finite sequence of the given bands.
BandSequence finiteBands(std::vector<Band> bands);

// True when the band starts inside the drawn range (start < 1.0; false for NaN).
bool bandOnScreen(const Band& band);

// The band from the previous band's end to that end plus the piece's width,
// in the piece's colour. Only the previous band's end is read.
Band bandStep(const Band& previous, const BandPiece& piece);
inline Band nextBand(const Band& previous, const BandPiece& piece) { return bandStep(previous, piece); }

// Lays the pieces piece(0), piece(1), ... end to end from 0.0 with bandStep,
// starting from a seed band whose end is 0.0; the seed is not part of the
// result. Each piece is asked for when its band is first read.
BandSequence layBands(std::function<BandPiece(std::size_t k)> piece);

// The leading bands while bandOnScreen holds; reading stops at the first band
// that fails it (or at the end of a finite sequence).
std::vector<Band> onScreenBands(const BandSequence& bands);

// The float noise table read from index n upward: noise[n AND 0xFFFF],
// noise[(n + 1) AND 0xFFFF], ..., ending after index 2^31 - 1.
inline auto noiseStream(std::int32_t n) { return screenpatterns::noiseFrom(n); }

// The ring list and the stripe list, built from the float noise table (band k
// reads noise[4k + 1] .. noise[4k + 4]). Each is created on first use and kept
// for the life of the process; the noise table must be filled before.
const BandSequence& ringBands();
const BandSequence& stripeBands();

// Every band shifted by offset with wrap-around at 1.0, in input order; a band
// whose shifted ends lie 0.5 or more apart (or are NaN) becomes the two
// pieces (s, 1.0) and (0.0, t). An empty input is a fatal error.
std::vector<Band> scrollIt(float offset, std::span<const Band> bands);

// The same bands, the colours of bands 1, 3, 5, ... (counting from 0)
// multiplied by factor. Asking for the band at position k of a finite input
// with k bands is a fatal error (the flip message for even k, flop for odd).
BandSequence flipFlopBands(float factor, BandSequence bands);

// flipFlopBands(0.0, ringBands()): every second ring black. Created on first
// use and kept.
const BandSequence& ringBandsAlternating();

// The texts of the band transformers' fatal errors.
inline constexpr std::string_view scrollItFailure =
    "Lightmaps:(134,0)-(143,15): Non-exhaustive patterns in function scrollIt";
inline constexpr std::string_view flipFailure = "Lightmaps:130:2-30: Non-exhaustive patterns in function flip";
inline constexpr std::string_view flopFailure = "Lightmaps:131:2-79: Non-exhaustive patterns in function flop";

}  // namespace bands
