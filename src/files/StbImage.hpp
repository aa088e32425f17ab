// stb_image's decoding from memory, with a limit on the memory the decoder
// holds while it decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace files::stbimage {

struct Decoded {
    std::uint8_t* pixels = nullptr;  // from the decoder, freed with stbi_image_free; null on failure
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    std::size_t peakBytes = 0;  // the most the decoder's allocations held at once
};

// Decodes as stbi_load_from_memory does, while the decoder may hold at most
// limit bytes of allocations at once: an allocation past that fails, and the
// decoder gives the picture up as out of memory. Counts the allocations of
// this call on this thread only.
Decoded loadFromMemory(std::span<const std::uint8_t> bytes, int requestedChannels, std::size_t limit);

}  // namespace files::stbimage
