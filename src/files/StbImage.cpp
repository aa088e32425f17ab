// The one translation unit that holds stb_image's implementation. Only the
// decoding from memory is used; the file and stdio readers are left out.
// Every allocation of the decoder goes through a counting allocator.
#include "files/StbImage.hpp"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace files::stbimage {

namespace {

// The limit and the count of one decoding on this thread.
struct Held {
    std::size_t limit = 0;
    std::size_t bytes = 0;
    std::size_t peak = 0;
};

thread_local Held* current = nullptr;

// Each block starts with its size, in a header that keeps malloc's alignment.
constexpr std::size_t headerSize = alignof(std::max_align_t);

std::size_t sizeOf(void* p) {
    std::size_t n = 0;
    std::memcpy(&n, static_cast<char*>(p) - headerSize, sizeof n);
    return n;
}

void* withHeader(void* block, std::size_t n) {
    if (!block) return nullptr;
    std::memcpy(block, &n, sizeof n);
    return static_cast<char*>(block) + headerSize;
}

// Whether growing the count by more bytes stays within the limit; counts them
// when it does.
bool take(std::size_t more) {
    if (!current) return true;
    if (more > current->limit - current->bytes) return false;
    current->bytes += more;
    current->peak = std::max(current->peak, current->bytes);
    return true;
}

void give(std::size_t less) {
    if (current) current->bytes -= std::min(less, current->bytes);
}

void* allocate(std::size_t n) {
    if (n > SIZE_MAX - headerSize || !take(n)) return nullptr;
    void* p = withHeader(std::malloc(n + headerSize), n);
    if (!p) give(n);
    return p;
}

void release(void* p) {
    if (!p) return;
    give(sizeOf(p));
    std::free(static_cast<char*>(p) - headerSize);
}

// On failure the old block stays, as with realloc.
void* reallocate(void* p, std::size_t n) {
    if (!p) return allocate(n);
    const std::size_t old = sizeOf(p);
    if (n > SIZE_MAX - headerSize || (n > old && !take(n - old))) return nullptr;
    void* q = withHeader(std::realloc(static_cast<char*>(p) - headerSize, n + headerSize), n);
    if (!q) {
        if (n > old) give(n - old);
        return nullptr;
    }
    if (n < old) give(old - n);
    return q;
}

}  // namespace

}  // namespace files::stbimage

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#define STBI_MALLOC(sz) files::stbimage::allocate(sz)
#define STBI_REALLOC(p, newsz) files::stbimage::reallocate(p, newsz)
#define STBI_FREE(p) files::stbimage::release(p)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace files::stbimage {

Decoded loadFromMemory(std::span<const std::uint8_t> bytes, int requestedChannels, std::size_t limit) {
    Decoded out;
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return out;
    Held held;
    held.limit = limit;
    Held* const outer = current;
    current = &held;
    out.pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &out.width, &out.height,
                                       &out.fileChannels, requestedChannels);
    current = outer;
    out.peakBytes = held.peak;
    return out;
}

}  // namespace files::stbimage
