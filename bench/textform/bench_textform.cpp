// Reading and printing a scene store of 100, 1,000 and 10,000 scenes, next to
// a baseline that scans the same bytes and converts every number in them with
// std::from_chars (the same number of floats the reader converts).
// bench/textform.sh prints the ratios.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "state/RecordText.hpp"

namespace {

using globalstate::SceneStore;

// Builds a store of `scenes` entries named scene00000, scene00001 and so on from the fixed seed
// 1234, so each call with the same count draws the same floats and yields an equal store and the
// same printed text.
SceneStore makeStore(int scenes) {
    std::mt19937 gen(1234u);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f);
    // Each frame draws 8 floats (2 + 1 + 3 + 1 + 1). The braced initialisers evaluate left to
    // right, so the draw order is fixed. Six frames per scene give the 48 of floatsPerScene.
    auto frame = [&] {
        return globalstate::Targeted{{value(gen), value(gen)}, value(gen), {value(gen), value(gen), value(gen)},
                                     value(gen), value(gen)};
    };
    SceneStore store;
    for (int i = 0; i < scenes; ++i) {
        char name[16];
        // "%05d" gives names such as "scene09999", 10 characters plus the terminator, which fits
        // in name[16] for every count used here.
        std::snprintf(name, sizeof name, "scene%05d", i);
        // The flags follow i. For example, i = 3 gives {false, true, true} and i = 4 gives {true,
        // true, false}.
        store[name] = globalstate::Scene{{i % 2 == 0, true, i % 3 == 0}, frame(), frame(), frame(), frame(), frame(),
                                         frame(), "ponek01"};
    }
    return store;
}

// The three texts are printed once, on first use, and shared by all benchmarks. Their keys must
// match the Arg values, or .at throws.
const std::map<int, std::string>& storeTexts() {
    static const std::map<int, std::string> texts = [] {
        std::map<int, std::string> t;
        for (int n : {100, 1000, 10000}) t[n] = globalstate::showSceneStore(makeStore(n));
        return t;
    }();
    return texts;
}

constexpr std::int64_t floatsPerScene = 6 * 8;

void setCounters(benchmark::State& state, const std::string& text) {
    // Throughput is counted over the printed text's size for reading, printing and the baseline
    // alike, so their ratios compare the same bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["scenes"] = static_cast<double>(state.range(0));
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_ReadStore(benchmark::State& state) {
    const std::string& text = storeTexts().at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SceneStore store = globalstate::readSceneStore(text);
        benchmark::DoNotOptimize(store.size());
    }
    setCounters(state, text);
}

void BM_PrintStore(benchmark::State& state) {
    // The store is built outside the timed loop, so only showSceneStore is timed. It is an equal
    // store to the one storeTexts printed, so text.size() is the printed size.
    const SceneStore store = makeStore(static_cast<int>(state.range(0)));
    const std::string& text = storeTexts().at(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string printed = globalstate::showSceneStore(store);
        benchmark::DoNotOptimize(printed.data());
    }
    setCounters(state, text);
}

// Walks the text once: identifiers and string literals are stepped over,
// every number is converted with std::from_chars.
void BM_FromCharsBaseline(benchmark::State& state) {
    const std::string& text = storeTexts().at(static_cast<int>(state.range(0)));
    std::int64_t floats = 0;
    for (auto _ : state) {
        const char* p = text.data();
        const char* end = p + text.size();
        float sum = 0.0f;
        floats = 0;
        while (p < end) {
            const char c = *p;
            // An identifier starts with a letter or '_' and may then contain digits, so the digits
            // in names like scene00012 are never converted.
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') {
                while (p < end && ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                                   *p == '_'))
                    ++p;
            } else if (c == '"') {
                // Steps past the opening quote to the closing one, so digits inside string
                // literals are not converted either.
                ++p;
                while (p < end && *p != '"') ++p;
                ++p;
            } else if (c >= '0' && c <= '9') {
                float v = 0.0f;
                p = std::from_chars(p, end, v).ptr;
                sum += v;
                ++floats;
            } else {
                ++p;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    // floats is reset at the start of every iteration, so it holds the count of the last pass. For
    // example, 100 scenes must give 48 * 100 = 4800.
    if (floats != floatsPerScene * state.range(0)) state.SkipWithError("the baseline saw another number of floats");
    setCounters(state, text);
}

}  // namespace

BENCHMARK(BM_FromCharsBaseline)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReadStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintStore)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
