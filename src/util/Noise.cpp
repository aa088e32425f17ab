/*
 * Builds two noise tables from a ran2 generator whose state lives in file-scope variables, and
 * serves reads from the tables and from two seeded streams. initNoiseTables draws 65536 floats,
 * then 65536 bytes, from uniformRandom and stores them once in a slot. The readers index the float
 * table through a 0xFFFF mask and do not check for null, so initNoise has to run first. A Stream
 * points at a State that lasts for the whole process and draws its Mersenne Twister values lazily,
 * then keeps them, so every copy sees the same values.
 */
#include "util/Noise.hpp"

#include <cmath>
#include <limits>
#include <random>

#include "util/Cell.hpp"

namespace native {

namespace {
constexpr std::int32_t IM1 = 2147483563, IM2 = 2147483399;
constexpr std::int32_t IA1 = 40014, IA2 = 40692;
constexpr std::int32_t IQ1 = 53668, IQ2 = 52774;
constexpr std::int32_t IR1 = 12211, IR2 = 3791;
constexpr std::int32_t IMM1 = IM1 - 1;
constexpr int NTAB = 32;
constexpr std::int32_t NDIV = 1 + IMM1 / NTAB;
constexpr double AM = 1.0 / IM1;
constexpr double RNMX = 1.0 - 1.2e-7;

// Starting at -1 makes the first call, seeing a non-positive state, seed itself from 1.
std::int32_t ran2State = -1;
std::int32_t secondState = 123456789;
std::int32_t lastOutput = 0;
std::int32_t shuffle[NTAB] = {};

// The two tables, filled once by initNoiseTables and never released.
struct NoiseTables {
    std::vector<float> floats;
    std::vector<std::uint8_t> bytes;
};
// A function-local static, created on first use.
util::cell::SetOnceSlot<NoiseTables>& tablesSlot() {
    static util::cell::NeverDestroyed<util::cell::SetOnceSlot<NoiseTables>> slot("noiseTables");
    return *slot;
}

// Schrage's method: a * (s mod m) without overflowing 32 bits.
std::int32_t step(std::int32_t s, std::int32_t a, std::int32_t q, std::int32_t r, std::int32_t m) {
    std::int32_t k = s / q;
    s = a * (s - k * q) - k * r;
    if (s < 0) s += m;
    return s;
}
}  // namespace

float ran2(std::int32_t* p) {
    if (*p <= 0) {
        // -(*p), or 1 when that is not positive (as 32-bit negation of the
        // most negative value would leave it negative).
        const std::int64_t negated = -static_cast<std::int64_t>(*p);
        *p = (negated < 1 || negated > std::numeric_limits<std::int32_t>::max())
                 ? 1
                 : static_cast<std::int32_t>(negated);
        secondState = *p;
        // The loop runs 40 steps: the first 8 are discarded and the last 32 fill shuffle from
        // index 31 down to 0.
        for (int j = NTAB + 7; j >= 0; --j) {
            *p = step(*p, IA1, IQ1, IR1, IM1);
            if (j < NTAB) shuffle[j] = *p;
        }
        lastOutput = shuffle[0];
    }
    *p = step(*p, IA1, IQ1, IR1, IM1);
    secondState = step(secondState, IA2, IQ2, IR2, IM2);
    // lastOutput stays in 0 .. IMM1, so j falls in 0 .. NTAB - 1.
    int j = lastOutput / NDIV;
    lastOutput = shuffle[j] - secondState;
    shuffle[j] = *p;
    // The difference can be zero or negative; adding IMM1 brings it back into 1 .. IMM1.
    if (lastOutput < 1) lastOutput += IMM1;
    float u = static_cast<float>(AM * lastOutput);
    // This cap keeps the float result below 1.0.
    if (static_cast<double>(u) > RNMX) return static_cast<float>(RNMX);
    return u;
}

float uniformRandom() { return ran2(&ran2State); }

float signedRandom() { return 2.0f * uniformRandom() - 1.0f; }

// Fills the tables once; a later call keeps them (and the pointers handed
// out) as they are.
void initNoiseTables() {
    if (tablesSlot().isFilled()) return;
    NoiseTables tables{std::vector<float>(noise::tableSize), std::vector<std::uint8_t>(noise::tableSize)};
    for (std::uint32_t i = 0; i < noise::tableSize; ++i) tables.floats[i] = uniformRandom();
    for (std::uint32_t i = 0; i < noise::tableSize; ++i) {
        float scaled = uniformRandom() * 255.0f;
        // uniformRandom stays below 1, so scaled stays below 255 and the byte falls in 0 .. 254.
        tables.bytes[i] = static_cast<std::uint8_t>(conversions::truncateToInt32(scaled) & 0xFF);
    }
    tablesSlot().store(std::move(tables));  // the vectors' blocks move with them: the addresses stay
}

// Null before initNoiseTables.
const float* noiseFloatTable() { return tablesSlot().isFilled() ? tablesSlot().read().floats.data() : nullptr; }
const std::uint8_t* noiseByteTable() {
    return tablesSlot().isFilled() ? tablesSlot().read().bytes.data() : nullptr;
}

}  // namespace native

namespace noise {

namespace {
std::uint32_t masked(std::int32_t i) { return static_cast<std::uint32_t>(i) & 0xFFFFu; }
}  // namespace

void initNoise() { native::initNoiseTables(); }

const float* noiseTable() { return native::noiseFloatTable(); }
const std::uint8_t* noiseBytes() { return native::noiseByteTable(); }

std::vector<float> noiseList(std::int32_t start, std::int32_t count) {
    std::vector<float> out;
    if (count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    const float* t = noiseTable();
    // k and start + k are 64-bit, so the sum cannot overflow before the mask wraps it; a start of
    // -1 reads entry 65535.
    for (std::int64_t k = 0; k < count; ++k)
        out.push_back(t[static_cast<std::uint32_t>(static_cast<std::int64_t>(start) + k) & 0xFFFFu]);
    return out;
}

std::vector<float> readNoiseList(std::int32_t start, std::int32_t count) { return noiseList(start, count); }

float randomFloat() { return native::uniformRandom(); }
float noiseAt(std::int32_t i) { return noiseTable()[masked(i)]; }
float signedNoiseAt(std::int32_t i) { return static_cast<float>(2.0f * noiseAt(i) - 1.0f); }
float noiseAtScaled(std::int32_t i, float x, float y) {
    float xy = x * y;
    // The floor of x*y is added in 64 bits and then masked: i = 10, x = 2.5, y = 1.5 gives xy =
    // 3.75, floor 3, entry 13.
    return noiseTable()[static_cast<std::uint32_t>(static_cast<std::int64_t>(i) + floorToInt(xy)) & 0xFFFFu];
}
// t * (n - c) in double precision, rounded to single before the floor.
std::int32_t randomIndex(std::int32_t n, std::int32_t i) {
    // Example: n = 10 and a table value of 0.25 give 2.4999999750, which rounds to 2.5 in single
    // precision and floors to 2.
    const double c = static_cast<double>(1e-7f);
    const double t = noiseAt(i);
    return floorToInt(static_cast<float>(t * (static_cast<double>(n) - c)));
}
std::uint8_t byteNoiseAt(std::int32_t i) { return noiseBytes()[masked(i)]; }

// ---------------------------------------------------------------- streams

struct Stream::State {
    // produced caches every value drawn, so index k always gives the same float, however often it
    // is read.
    std::mt19937 engine;
    float lo, hi;
    std::vector<float> produced;

    State(std::uint32_t seed, float lo_, float hi_) : engine(seed), lo(lo_), hi(hi_) {}

    float at(std::size_t k) {
        while (produced.size() <= k) {
            // A uniform draw from the closed interval [lo, hi].
            const double u = static_cast<double>(engine()) / 4294967295.0;
            produced.push_back(static_cast<float>(lo + (hi - lo) * u));
        }
        return produced[k];
    }
};

// Draws values up to index_ if they are not yet produced.
float Stream::iterator::operator*() const { return state_->at(index_); }

Stream signedRandomStream() {
    // The State is static, so every call returns a handle to the same sequence, not a fresh one.
    static util::cell::NeverDestroyed<Stream::State> state(7654567u, -1.0f, 1.0f);
    return Stream(&*state);
}

Stream unitRandomStream() {
    static util::cell::NeverDestroyed<Stream::State> state(1234321u, 0.0f, 1.0f);
    return Stream(&*state);
}

}  // namespace noise
