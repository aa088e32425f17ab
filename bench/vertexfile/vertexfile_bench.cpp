// vertexfile_bench DIR [benchmark flags]: writes DIR/Data/bench.va (about
// 100 MB: objects with and without texture coordinates) with the project's
// writer, then times, in the same run, loadVertexArrays of it (with the
// allocation and release of its buffers) against one fread of the same bytes
// into one new malloc'd buffer (and its release).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mesh/VertexArrayFile.hpp"

namespace {

const char* fileName = "bench.va";
std::string path;
std::size_t fileSize = 0;

void writeBenchFile() {
    // Four objects: 32 + 24 + 32 + 24 bytes per vertex, 112 * 892857 = 99999984.
    const std::int32_t n = 892857;
    std::vector<mesh::VertexArrays> objects;
    for (int k = 0; k < 4; ++k) {
        std::vector<float> p(3 * static_cast<std::size_t>(n)), q(p.size()), t(2 * static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < p.size(); ++i) {
            p[i] = static_cast<float>(i) * 0.25f + static_cast<float>(k);
            q[i] = 1.0f / static_cast<float>(i + 1);
        }
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<float>(i % 1024) / 1024.0f;
        mesh::VertexArrays va;
        va.vaPositions = mesh::VertexBuffer::copyOf(p);
        va.vaNormals = mesh::VertexBuffer::copyOf(q);
        if (k % 2 == 0) va.vaTexCoords = mesh::VertexBuffer::copyOf(t);
        va.vaCount = n;
        objects.push_back(std::move(va));
    }
    mesh::writeVertexArraysFile(path, objects);
    fileSize = std::filesystem::file_size(path);
}

// Every iteration gets memory the process has not touched yet, as a single
// load in a real run does: the allocator hands back what it kept from the
// previous iteration only after malloc_trim, outside the timing.
void returnFreedMemory(benchmark::State& state) {
    state.PauseTiming();
    ::malloc_trim(0);
    state.ResumeTiming();
}

void loadFile(benchmark::State& state) {
    for (auto _ : state) {
        {
            std::vector<mesh::VertexArrays> objects = mesh::loadVertexArrays(fileName);
            benchmark::DoNotOptimize(objects.data());
        }
        returnFreedMemory(state);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fileSize));
}

// The baseline: one fread of the whole file into one new malloc'd buffer.
void oneFread(benchmark::State& state) {
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        void* buffer = std::malloc(fileSize);
        if (!f || !buffer || std::fread(buffer, 1, fileSize, f) != fileSize) state.SkipWithError("fread failed");
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
        if (f) std::fclose(f);
        returnFreedMemory(state);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fileSize));
}

// For reference: one fread into a buffer whose pages are already there, the
// cost of the bytes without that of new memory.
void oneFreadTouched(benchmark::State& state) {
    std::vector<unsigned char> buffer(fileSize, 1);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f || std::fread(buffer.data(), 1, fileSize, f) != fileSize) state.SkipWithError("fread failed");
        benchmark::DoNotOptimize(buffer.data());
        if (f) std::fclose(f);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(fileSize));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vertexfile_bench DIR [benchmark flags]\n");
        return 2;
    }
    std::filesystem::create_directories(std::filesystem::path(argv[1]) / "Data");
    std::filesystem::current_path(argv[1]);
    path = std::string(mesh::vertexArrayFolder) + fileName;
    writeBenchFile();
    std::printf("file: %zu bytes\n", fileSize);
    benchmark::RegisterBenchmark("oneFread", oneFread)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("oneFreadTouched", oneFreadTouched)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("loadVertexArrays", loadFile)->UseRealTime()->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
