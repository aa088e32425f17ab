// pack_bench PACK [benchmark flags]: times the start-up scan (one read of the
// whole file, then descrambling, keyed digest and scrambling again of every
// entry in place) and md5sum over the same file, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "files/Packed.hpp"

namespace {

std::string packPath;

void startUpScan(benchmark::State& state) {
    for (auto _ : state) {
        files::packed::loadPackTable(packPath);
        benchmark::DoNotOptimize(files::packed::getPackTable().size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(packPath)));
}

void md5sumBaseline(benchmark::State& state) {
    std::string command = "md5sum '" + packPath + "' >/dev/null";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("md5sum failed");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(packPath)));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: pack_bench PACK [benchmark flags]\n");
        return 2;
    }
    packPath = argv[1];
    benchmark::RegisterBenchmark("md5sum", md5sumBaseline)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("startUpScan", startUpScan)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
