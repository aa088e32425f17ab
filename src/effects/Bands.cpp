/*
 * Builds band sequences on demand, lays bands end to end, and moves or recolours them for the
 * screen patterns. Each BandSequence wraps a producer in a closure that counts the index and
 * remembers the last band, so producers see their predecessor. layBands and noiseBands chain
 * widths from a seed ending at 0.0. The two noise lists and the alternating ring list are built
 * once, from the float noise table, on first use. onScreenBands and scrollIt turn a sequence into
 * a finite, wrapped list for drawing.
 */
#include "effects/Bands.hpp"

#include "util/Cell.hpp"
#include "util/ColorSpaces.hpp"
#include "util/Failure.hpp"
#include "util/Misc.hpp"
#include "util/Noise.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

namespace bands {

// The closure keeps its own counter k and the last band, so it assumes it is called exactly once
// per index, in order 0, 1, 2, ...; a skipped or repeated call would hand the producer the wrong k
// and predecessor.
BandSequence::BandSequence(Producer produce)
    : KeptSequence<Band>([produce = std::move(produce), k = std::size_t{0},
                          previous = std::optional<Band>()]() mutable -> std::optional<Band> {
          std::optional<Band> band = produce(k, previous ? &*previous : nullptr);
          ++k;
          // Overwritten even with nullopt, so after the sequence ends the next call would see a
          // null predecessor.
          previous = band;
          return band;
      }) {}

BandSequence finiteBands(std::vector<Band> bands) {
    return BandSequence([all = std::move(bands)](std::size_t k, const Band*) -> std::optional<Band> {
        if (k < all.size()) return all[k];
        return std::nullopt;
    });
}

bool bandOnScreen(const Band& band) { return band.start < 1.0f; }

Band bandStep(const Band& previous, const BandPiece& piece) {
    const float start = previous.end;
    return Band{start, start + piece.width, piece.r, piece.g, piece.b};
}

BandSequence layBands(std::function<BandPiece(std::size_t k)> piece) {
    return BandSequence(
        [piece = std::move(piece)](std::size_t k, const Band* previous) -> std::optional<Band> {
            // Band 0 therefore starts at 0.0: widths 0.02 and 0.03 give [0.0, 0.02] and [0.02,
            // 0.05].
            const Band seed{};  // only its end (0.0) is read
            return bandStep(previous ? *previous : seed, piece(k));
        });
}

std::vector<Band> onScreenBands(const BandSequence& bands) {
    std::vector<Band> kept;
    // For an unbounded sequence the loop ends only once a band starts at 1.0 or later, so its
    // widths must add up past 1.0.
    for (std::size_t k = 0;; ++k) {
        const Band* band = bands.at(k);
        if (band == nullptr || !bandOnScreen(*band)) return kept;
        kept.push_back(*band);
    }
}

namespace {

// Band widths of base + a x spread and HSL colours of hue
// frac((b - 0.5) x 0.2 + hueBase), saturation c x 0.4 + 0.6, lightness d x 0.8.
BandSequence noiseBands(float base, float spread, float hueBase) {
    // Band k reads noise[4k + 1] .. noise[4k + 4].
    const auto groups = screenpatterns::keptNoiseGroups<4>(1);
    // Worked case for the ring list (base 0.01, spread 0.05, hueBase 0.1): a = 0.5 gives width
    // 0.035, and b = 0.5 gives hue frac(0.0 + 0.1) = 0.1.
    return layBands([=](std::size_t k) {
        const auto [a, b, c, d] = *groups.at(k);
        const float hue = misc::frac((b - 0.5f) * 0.2f + hueBase);
        const auto rgb = data::colorspaces::hslToRgb(hue, c * 0.4f + 0.6f, d * 0.8f);
        return BandPiece{base + a * spread, rgb[0], rgb[1], rgb[2]};
    });
}

}  // namespace

const BandSequence& ringBands() {
    // NeverDestroyed keeps the cached prefix alive for the whole process, so references handed out
    // stay valid at exit.
    static const util::cell::NeverDestroyed<BandSequence> bands(noiseBands(0.01f, 0.05f, 0.1f));
    return *bands;
}

const BandSequence& stripeBands() {
    static const util::cell::NeverDestroyed<BandSequence> bands(noiseBands(0.007f, 0.03f, 0.6f));
    return *bands;
}

std::vector<Band> scrollIt(float offset, std::span<const Band> bands) {
    if (bands.empty()) failure::fatalError(std::string(scrollItFailure));
    std::vector<Band> out;
    out.reserve(bands.size() + 2);
    for (const Band& band : bands) {
        // Worked case, offset 0.3 and band [0.6, 0.9]: s = 0.9, e = 1.2, t = 0.2, d = 0.7, so it
        // splits into (0.9, 1.0) and (0.0, 0.2); band [0.1, 0.2] gives s = 0.4, t = 0.5 and stays
        // whole.
        const float s = misc::frac(band.start + offset);
        // The end is clipped to 1.0 before the shift; a NaN end shifts as it is.
        const float e = band.end >= 1.0f ? offset + 1.0f : band.end + offset;
        const float t = misc::frac(e);
        const float d = s - t >= 0.0f ? s - t : t - s;
        if (d < 0.5f) {
            out.push_back(Band{s, t, band.r, band.g, band.b});
        } else {
            out.push_back(Band{s, 1.0f, band.r, band.g, band.b});
            out.push_back(Band{0.0f, t, band.r, band.g, band.b});
        }
    }
    return out;
}

BandSequence flipFlopBands(float factor, BandSequence bands) {
    return BandSequence(
        [factor, bands = std::move(bands)](std::size_t k, const Band*) -> std::optional<Band> {
            // Even positions pass through unchanged; odd ones are scaled, so factor 0.0 gives
            // black.
            const bool flip = k % 2 == 0;
            const Band* band = bands.at(k);
            if (band == nullptr) failure::fatalError(std::string(flip ? flipFailure : flopFailure));
            if (flip) return *band;
            return Band{band->start, band->end, band->r * factor, band->g * factor, band->b * factor};
        });
}

const BandSequence& ringBandsAlternating() {
    static const util::cell::NeverDestroyed<BandSequence> bands(flipFlopBands(0.0f, ringBands()));
    return *bands;
}

}  // namespace bands
