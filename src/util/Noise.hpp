// The two fixed noise tables (65536 floats in (0, 1), 65536 bytes in 0..254)
// and their readers. Every reader masks its index with 0xFFFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ranges>
#include <vector>

#include "util/Conversions.hpp"
#include "util/Misc.hpp"

namespace noise {

constexpr std::uint32_t tableSize = 65536;

// Fills both tables once; the start-up calls it before anything reads them.
void initNoise();

const float* noiseTable();
const std::uint8_t* noiseBytes();

// Element k is float table entry (start + k) AND 0xFFFF; empty when count <= 0.
std::vector<float> noiseList(std::int32_t start, std::int32_t count);
std::vector<float> readNoiseList(std::int32_t start, std::int32_t count);

// The largest integer not greater than x; floors outside the 32-bit range
// saturate to its ends, NaN gives 0 (conversions::floorToInt32).
inline std::int32_t floorToInt(float x) { return conversions::floorToInt32(x); }

float randomFloat();
float noiseAt(std::int32_t i);
float signedNoiseAt(std::int32_t i);
float noiseAtScaled(std::int32_t i, float x, float y);
std::int32_t randomIndex(std::int32_t n, std::int32_t i);
std::uint8_t byteNoiseAt(std::int32_t i);

// An endless list of floats from a seeded generator, drawn when first read and
// kept for the life of the process. A cheap handle: copies share the values.
class Stream : public std::ranges::view_interface<Stream> {
public:
    struct State;

    class iterator : public misc::ForwardIteratorBase<iterator, float> {
        State* state_ = nullptr;
        std::size_t index_ = 0;

    public:
        using misc::ForwardIteratorBase<iterator, float>::operator++;

        iterator() = default;
        iterator(State* state, std::size_t index) : state_(state), index_(index) {}

        float operator*() const;
        iterator& operator++() {
            ++index_;
            return *this;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }
    };

    Stream() = default;
    explicit Stream(State* state) : state_(state) {}

    iterator begin() const { return iterator(state_, 0); }
    std::unreachable_sentinel_t end() const { return std::unreachable_sentinel; }

private:
    State* state_ = nullptr;
};

// Uniform floats in [-1, 1] (seed 7654567) and in [0, 1] (seed 1234321);
// independent of the tables and of ran2.
Stream signedRandomStream();
Stream unitRandomStream();

}  // namespace noise

// The generator behind the tables: Numerical Recipes' ran2 (L'Ecuyer with a
// Bays-Durham shuffle), single-precision result.
namespace native {

float ran2(std::int32_t* state);
float uniformRandom();
float signedRandom();
void initNoiseTables();
const float* noiseFloatTable();
const std::uint8_t* noiseByteTable();

}  // namespace native
