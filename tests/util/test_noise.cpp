// Expected values come from an independent implementation of the generator
// (Numerical Recipes' ran2, double product rounded to single, RNMX clamp),
// written in Python and run once; its outputs are pasted here as constants.
#include "util/Noise.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ranges>
#include <set>

#include "util/Misc.hpp"

namespace {

// Floats are compared by bit pattern, so equality is exact and a difference in sign or NaN bits
// cannot hide.
std::uint32_t bitsOf(float x) { return std::bit_cast<std::uint32_t>(x); }

// 64-bit FNV-1a: starts from the standard offset basis, then XORs in each byte and multiplies by
// the standard prime.
std::uint64_t fnv1a(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

// The tables are shared by the whole process. initNoise runs before each test, and a second call
// keeps the tables already built.
class Noise : public testing::Test {
protected:
    void SetUp() override { noise::initNoise(); }
    // Reads the float table with no masking, so i must be below tableSize.
    static float entry(std::uint32_t i) { return noise::noiseTable()[i]; }
};

struct IndexedBits {
    std::uint32_t index;
    std::uint32_t bits;
};

TEST_F(Noise, FloatTableHoldsGeneratorOutputsInOrder) {
    const IndexedBits expected[] = {{0, 0x3e921d72u},     {1, 0x3e81b82au},     {2, 0x3dbf6c6eu},
                                    {3, 0x3f1bc674u},     {5, 0x3e4892fbu},     {7, 0x3f7063b4u},
                                    {17, 0x3f5a191eu},    {100, 0x3ebe140au},   {1000, 0x3e102f8du},
                                    {12345, 0x3f1055fau}, {32768, 0x3e809ba2u}, {65534, 0x3d5584b5u},
                                    {65535, 0x3f577796u}};
    for (const auto& e : expected) EXPECT_EQ(bitsOf(entry(e.index)), e.bits) << "entry " << e.index;
    // The noise and native accessors return the same pointer.
    EXPECT_EQ(noise::noiseTable(), native::noiseFloatTable());
}

TEST_F(Noise, ByteTableContinuesTheSameGenerator) {
    const std::pair<std::uint32_t, int> expected[] = {{0, 24},     {1, 12},      {2, 169},
                                                      {100, 135},  {1000, 189},  {12345, 154},
                                                      {32768, 39}, {65534, 28},  {65535, 238}};
    for (const auto& [i, b] : expected) EXPECT_EQ(noise::noiseBytes()[i], b) << "byte " << i;
    EXPECT_EQ(noise::noiseBytes(), native::noiseByteTable());
}

TEST_F(Noise, WholeTablesMatchIndependentDigests) {
    // The float table is hashed as raw bytes, four per entry; the byte table has one byte per
    // entry.
    EXPECT_EQ(fnv1a(reinterpret_cast<const unsigned char*>(noise::noiseTable()), 4 * noise::tableSize),
              0xa8dddffe143ab6fcull);
    EXPECT_EQ(fnv1a(noise::noiseBytes(), noise::tableSize), 0x89e24434e8d6feb0ull);
}

// Every float lies strictly between 0 and 1, and no byte is 255.
TEST_F(Noise, EveryEntryIsInRange) {
    for (std::uint32_t i = 0; i < noise::tableSize; ++i) {
        ASSERT_GT(entry(i), 0.0f) << i;
        ASSERT_LT(entry(i), 1.0f) << i;
        ASSERT_NE(noise::noiseBytes()[i], 255) << i;
    }
}

// A second initNoise leaves the same pointers and the same contents.
TEST_F(Noise, SecondInitKeepsTables) {
    const float* table = noise::noiseTable();
    const std::uint8_t* bytes = noise::noiseBytes();
    noise::initNoise();
    EXPECT_EQ(noise::noiseTable(), table);
    EXPECT_EQ(noise::noiseBytes(), bytes);
    EXPECT_EQ(bitsOf(entry(0)), 0x3e921d72u);
}

// The only test that draws from the generator: the process-wide state is
// shared, so the continuation check comes first, the re-seeding after it.
TEST_F(Noise, GeneratorContinuesAfterTablesAndReseedsFromNonPositiveStates) {
    // These three draws share one generator state, so their order sets the expected values.
    EXPECT_EQ(bitsOf(noise::randomFloat()), 0x3f3d6f34u);  // output 131072
    EXPECT_EQ(bitsOf(native::uniformRandom()), 0x3da7fb95u);
    EXPECT_EQ(bitsOf(native::signedRandom()), bitsOf(2.0f * std::bit_cast<float>(0x3e47a93cu) - 1.0f));

    struct Case {
        std::int32_t state;
        std::uint32_t first, second, third;
    };
    // A state of -1, 0 or INT_MIN reseeds and repeats table entries 0, 1 and 2, the sequence that
    // fills the tables. -5 starts a different sequence. After the first draw the state is
    // positive, so later draws continue without reseeding.
    const Case cases[] = {
        {-1, 0x3e921d72u, 0x3e81b82au, 0x3dbf6c6eu},
        {0, 0x3e921d72u, 0x3e81b82au, 0x3dbf6c6eu},  // 0 seeds with 1
        {std::numeric_limits<std::int32_t>::min(), 0x3e921d72u, 0x3e81b82au, 0x3dbf6c6eu},
        {-5, 0x3ba6ba24u, 0x3f08040bu, 0x3df62cc7u},
    };
    for (const auto& c : cases) {
        std::int32_t state = c.state;
        EXPECT_EQ(bitsOf(native::ran2(&state)), c.first) << c.state;
        EXPECT_GT(state, 0) << c.state;
        EXPECT_EQ(bitsOf(native::ran2(&state)), c.second) << c.state;
        EXPECT_EQ(bitsOf(native::ran2(&state)), c.third) << c.state;
    }
}

TEST_F(Noise, NoiseListWrapsAndMasks) {
    struct Case {
        std::int32_t start, count;
        std::vector<std::uint32_t> indices;
    };
    // The start index is masked to the table, and the list wraps past the last entry: -1 starts at
    // 65535, and 65536*3 + 2 starts at 2. A zero or negative count gives an empty list.
    // readNoiseList must return the same list.
    const Case cases[] = {
        {65535, 3, {65535, 0, 1}},
        {-1, 2, {65535, 0}},
        {5, 0, {}},
        {5, -4, {}},
        {65536 * 3 + 2, 2, {2, 3}},
        {std::numeric_limits<std::int32_t>::min(), 2, {0, 1}},
        {std::numeric_limits<std::int32_t>::max() - 1, 2, {65534, 65535}},
    };
    for (const auto& c : cases) {
        auto list = noise::noiseList(c.start, c.count);
        ASSERT_EQ(list.size(), c.indices.size()) << c.start << " " << c.count;
        for (std::size_t k = 0; k < list.size(); ++k)
            EXPECT_EQ(bitsOf(list[k]), bitsOf(entry(c.indices[k]))) << c.start << " k=" << k;
        EXPECT_EQ(noise::readNoiseList(c.start, c.count), list);
    }
}

TEST_F(Noise, SingleReadersMaskTheirIndex) {
    // The single readers mask the same way: -65538 gives 65534, and INT_MIN gives 0.
    const std::pair<std::int32_t, std::uint32_t> cases[] = {
        {0, 0}, {-1, 65535}, {65536, 0}, {-65536 - 2, 65534}, {std::numeric_limits<std::int32_t>::min(), 0}};
    for (const auto& [i, m] : cases) {
        EXPECT_EQ(bitsOf(noise::noiseAt(i)), bitsOf(entry(m))) << i;
        EXPECT_EQ(noise::byteNoiseAt(i), noise::noiseBytes()[m]) << i;
    }
    // 2t - 1 in single precision.
    EXPECT_EQ(bitsOf(noise::signedNoiseAt(0)), 0xbedbc51cu);
    EXPECT_EQ(bitsOf(noise::signedNoiseAt(-2)), 0xbf654f69u);
    EXPECT_EQ(bitsOf(noise::signedNoiseAt(2)), 0xbf5024e4u);
}

TEST_F(Noise, NoiseAtScaledFloorsTheSingleProduct) {
    struct Case {
        std::int32_t i;
        float x, y;
        std::uint32_t index;
    };
    // The index is i plus the floor of the single-precision x*y, masked. 10 + floor(7.5) = 17. 0 +
    // floor(-0.5) = -1, which masks to 65535. 65535 + 1 masks to 0.
    const Case cases[] = {
        {10, 2.5f, 3.0f, 17},    {0, -0.5f, 1.0f, 65535}, {65535, 1.0f, 1.0f, 0},
        {3, 0.1f, 10.0f, 4},  // 0.1f * 10 rounds to exactly 1 in single precision
        {std::numeric_limits<std::int32_t>::max(), 1.0f, 1.0f, 0},  // wraps like 32-bit arithmetic
    };
    for (const auto& c : cases)
        EXPECT_EQ(bitsOf(noise::noiseAtScaled(c.i, c.x, c.y)), bitsOf(entry(c.index))) << c.i << " " << c.x;
}

TEST_F(Noise, RandomIndexUsesDoubleProductRoundedToSingle) {
    struct Case {
        std::int32_t n, i, expected;
    };
    const Case cases[] = {
        {10, 0, 2},
        {10, 5, 1},
        {1, 7, 0},
        {3, -1, 2},
        {1000, 65536 + 12, 399},
        {16777216, 4, 15156877},
        {2147483647, 9, 893205248},
        {100000007, 18, 63734576},  // a single-precision n - c would give 63734580
        {100000007, 25, 56913104},
    };
    for (const auto& c : cases) EXPECT_EQ(noise::randomIndex(c.n, c.i), c.expected) << c.n << " " << c.i;
    // Sweeping every table entry for n = 7 checks that each result stays in [0, 7).
    for (std::int32_t i = 0; i < 65536; ++i) {
        const std::int32_t r = noise::randomIndex(7, i);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 7);
    }
}

TEST(NoiseFloor, FloorToInt) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::int32_t lo = std::numeric_limits<std::int32_t>::min();
    const std::int32_t hi = std::numeric_limits<std::int32_t>::max();
    // Floors rather than truncates, so -1e-30 gives -1. Out-of-range values and infinities
    // saturate, and NaN gives 0.
    const std::pair<float, std::int32_t> cases[] = {
        {2.7f, 2},     {-0.5f, -1},      {-3.0f, -3},         {-0.25f, -1},
        {3.0f, 3},     {2.999f, 2},      {0.0f, 0},           {-0.0f, 0},
        {-1e-30f, -1}, {2147483520.0f, 2147483520},           {-2147483648.0f, lo},
        {2147483648.0f, hi},  {1e30f, hi}, {-1e30f, lo},      {inf, hi},
        {-inf, lo},    {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& [x, expected] : cases) EXPECT_EQ(noise::floorToInt(x), expected) << x;
}

TEST(NoiseStreams, EndlessKeptAndInRange) {
    // The first 2000 values must all lie in [-1, 1] and reach close to both ends.
    auto a = noise::signedRandomStream();
    auto first = misc::toVector(a | std::views::take(2000));
    ASSERT_EQ(first.size(), 2000u);
    float lo = 2.0f, hi = -2.0f;
    for (float x : first) {
        ASSERT_GE(x, -1.0f);
        ASSERT_LE(x, 1.0f);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    EXPECT_LT(lo, -0.99f);  // spread over the whole interval
    EXPECT_GT(hi, 0.99f);
    // A second handle sees the values already drawn.
    EXPECT_EQ(misc::toVector(noise::signedRandomStream() | std::views::take(2000)), first);

    auto unit = misc::toVector(noise::unitRandomStream() | std::views::take(2000));
    for (float x : unit) {
        ASSERT_GE(x, 0.0f);
        ASSERT_LE(x, 1.0f);
    }
    // No value repeats in 2000 unit draws.
    EXPECT_EQ(std::set<float>(unit.begin(), unit.end()).size(), unit.size());
    EXPECT_NE(unit[0], (first[0] + 1.0f) / 2.0f);  // independent seeds

    // Groups of an endless stream never meet a short tail.
    auto quads = misc::toVector(misc::struct4(noise::unitRandomStream()) | std::views::take(3));
    ASSERT_EQ(quads.size(), 3u);
    // quads[2][3] is the twelfth element, index 11, of a fresh unit stream. It matches unit[11],
    // so this stream is shared across handles too.
    EXPECT_EQ(quads[2][3], unit[11]);
}

}  // namespace
