// The two fixed noise tables (65536 floats in (0, 1), 65536 bytes in 0..254)
// and their readers. Every reader masks its index with 0xFFFF.
#pragma once

#include <cstdint>
#include <vector>

namespace noise {

constexpr std::uint32_t tableSize = 65536;

// Fills both tables once; the start-up calls it before anything reads them.
void initNoise();

const float* noiseTable();
const std::uint8_t* noiseBytes();

// Element k is float table entry (start + k) AND 0xFFFF; empty when count <= 0.
std::vector<float> noiseList(std::int32_t start, std::int32_t count);
std::vector<float> readNoiseList(std::int32_t start, std::int32_t count);

// The largest integer not greater than x.
std::int32_t floorToInt(float x);

float randomFloat();
float noiseAt(std::int32_t i);
float signedNoiseAt(std::int32_t i);
float noiseAtScaled(std::int32_t i, float x, float y);
std::int32_t randomIndex(std::int32_t n, std::int32_t i);
std::uint8_t byteNoiseAt(std::int32_t i);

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
