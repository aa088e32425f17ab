// Feeds arbitrary bytes to the vertex-array file reader three ways: a
// seekable stream over the bytes (counts checked against the length), a
// stream without a length (arrays grow only with the bytes that arrive) and
// a file under Data/. Every refusal must be the reader's own (an IoError, or
// the fatal flag failure); the three ways must agree on whether the bytes
// read; and what was read must write back as exactly the bytes it came from.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mesh/VertexArrayFile.hpp"
#include "util/Failure.hpp"

using namespace mesh;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A stream with a read function and nothing else: it cannot tell its length.
struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

ssize_t readSource(void* cookie, char* into, std::size_t n) {
    auto* s = static_cast<Source*>(cookie);
    std::size_t k = n < s->size - s->at ? n : s->size - s->at;
    std::memcpy(into, s->data + s->at, k);
    s->at += k;
    return static_cast<ssize_t>(k);
}

// The objects as bytes in the file form, or nothing when the read refused.
std::optional<Bytes> readThrough(std::FILE* f, const std::string& name) {
    std::optional<Bytes> out;
    try {
        std::vector<VertexArrays> objects = readVertexArrays(f, name);
        char* data = nullptr;
        std::size_t size = 0;
        std::FILE* m = ::open_memstream(&data, &size);
        writeVertexArrays(m, objects);
        std::fclose(m);
        out = Bytes(data, data + size);
        std::free(data);
    } catch (const IoError&) {
    } catch (const failure::FatalError& e) {
        if (std::strcmp(e.what(), badFlagFailure) != 0) std::abort();
    }
    return out;
}

const std::filesystem::path& scratch() {
    static const std::filesystem::path* dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vertex-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) std::abort();
        std::filesystem::create_directory(std::filesystem::path(pattern) / "Data");
        std::filesystem::current_path(pattern);
        return new std::filesystem::path(pattern);
    }();
    return *dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1u << 20)) return 0;
    scratch();
    Bytes copy(bytes, bytes + size);
    copy.push_back(0);  // fmemopen wants a buffer even for no bytes

    std::FILE* seekable = ::fmemopen(copy.data(), size, "rb");
    std::optional<Bytes> a = readThrough(seekable, "memory");
    long consumed = std::ftell(seekable);
    std::fclose(seekable);

    Source source{bytes, size};
    std::FILE* unsized = ::fopencookie(&source, "rb", cookie_io_functions_t{readSource, nullptr, nullptr, nullptr});
    std::optional<Bytes> b = readThrough(unsized, "stream");
    std::fclose(unsized);

    // A new file every time: truncating the old one would make the file
    // system write it back on every close.
    ::unlink("Data/input");
    std::FILE* f = std::fopen("Data/input", "wb");
    if (size > 0) std::fwrite(bytes, 1, size, f);
    std::fclose(f);
    std::optional<Bytes> c;
    try {
        std::vector<VertexArrays> objects = loadVertexArrays("input");
        c = Bytes{};
    } catch (const IoError&) {
    } catch (const failure::FatalError& e) {
        if (std::strcmp(e.what(), badFlagFailure) != 0) std::abort();
    }

    if (a.has_value() != b.has_value() || a.has_value() != c.has_value()) std::abort();
    if (a && *a != *b) std::abort();
    if (a) {
        // A positive count writes back byte for byte what was read; a count
        // of 0 or less reads as no objects and writes back as the count 0.
        std::int32_t count;
        std::memcpy(&count, bytes, 4);
        if (count > 0) {
            if (consumed != static_cast<long>(a->size()) || std::memcmp(a->data(), bytes, a->size()) != 0)
                std::abort();
        } else if (*a != Bytes{0, 0, 0, 0}) {
            std::abort();
        }
    }
    return 0;
}
