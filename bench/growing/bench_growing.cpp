// Start-up construction of the 64-structure table and one frame's box
// geometry of the growing scene, each next to a baseline loop that only
// writes the same number of records or vertices. bench/growing.sh prints the
// ratios.
#include "effects/Growing.hpp"
#include "util/Noise.hpp"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using growing::BoxVertex;
using growing::Vec3;

const growing::BoxColours sceneColours = {Vec3{1.0f, 1.0f, 1.0f}, Vec3{0.85f, 0.85f, 0.9f}, Vec3{0.35f, 0.35f, 0.65f},
                                          Vec3{0.35f, 0.35f, 0.6f}};
constexpr growing::BoxHeights sceneHeights{-0.035f, 0.035f};
constexpr float sceneTime = 50000.0f;
constexpr std::int32_t sceneBeat = 160;  // first even beat of the scene

std::size_t countSegments(const growing::RelativeGrow& r) {
    std::size_t n = 1;
    for (const auto& c : r.relGrow_grow.grow_children) n += countSegments(c);
    return n;
}

std::size_t tableSegments() {
    std::size_t n = 0;
    for (const auto& s : growing::buildGrowTable()) n += countSegments(s.second);
    return n;
}

std::vector<BoxVertex> sceneFrame(const std::vector<growing::GrowStructure>& growers) {
    growing::growSeedCell.replace(771);
    growing::growLineParams.replace({0.03f, 0.03f});
    return growing::growerBoxVertices(sceneHeights, sceneColours, growers, sceneTime);
}

void BM_InitGrowing(benchmark::State& state) {
    for (auto _ : state) {
        auto table = growing::buildGrowTable();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["segments"] = static_cast<double>(tableSegments());
}

// Writes the three numbers of one segment record per segment of the table,
// into memory allocated once.
void BM_InitGrowingBaseline(benchmark::State& state) {
    const std::size_t n = tableSegments();
    std::vector<growing::Grow> records(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const float f = static_cast<float>(i);
            records[i].grow_width = f;
            records[i].grow_length = f;
            records[i].grow_speed = f;
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    state.counters["segments"] = static_cast<double>(n);
}

void BM_SceneFrameWalk(benchmark::State& state) {
    const auto growers = growing::randomGrowStart(7 * sceneBeat + 666);
    std::size_t vertices = 0;
    for (auto _ : state) {
        auto v = sceneFrame(growers);
        vertices = v.size();
        benchmark::DoNotOptimize(v.data());
    }
    state.counters["vertices"] = static_cast<double>(vertices);
}

// The scene builds its ten growers and walks them at the first frame of an
// even beat (later frames of the beat draw the boxes kept from it).
void BM_SceneFrameBuildAndWalk(benchmark::State& state) {
    for (auto _ : state) {
        auto v = sceneFrame(growing::randomGrowStart(7 * sceneBeat + 666));
        benchmark::DoNotOptimize(v.data());
    }
}

// Writes the frame's vertices into memory allocated once.
void BM_SceneFrameBaseline(benchmark::State& state) {
    const std::size_t n = sceneFrame(growing::randomGrowStart(7 * sceneBeat + 666)).size();
    std::vector<BoxVertex> v(n);
    for (auto _ : state) {
        for (std::size_t i = 0; i < n; ++i) {
            const float f = static_cast<float>(i);
            v[i] = BoxVertex{sceneColours[i & 3], Vec3{f, f, f}};
        }
        benchmark::DoNotOptimize(v.data());
        benchmark::ClobberMemory();
    }
    state.counters["vertices"] = static_cast<double>(n);
}

}  // namespace

BENCHMARK(BM_InitGrowing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitGrowingBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameBuildAndWalk)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneFrameBaseline)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    noise::initNoise();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
