// Feeds arbitrary bytes to the start-up scan and, through packs whose digests
// the harness repairs, to the lookup, the readers, the image decoder and the
// positioned access. Every refusal must be a clean pack failure (turned into
// an exception here); anything else is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "Files.hpp"
#include "files/ExePath.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"

using namespace files;

namespace {

struct Refused {};

void refuse(std::string_view) { throw Refused{}; }

// A scratch directory under TMPDIR, kept for the whole run (never destroyed:
// the fuzz script removes TMPDIR afterwards).
const std::string& packDir() {
    static const auto* dir = new testsupport::TempDir;
    static const std::string path = dir->str() + "/";
    return path;
}

std::uint32_t load(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Recomputes the stored digest of every entry whose header and data lie
// inside the buffer, so that the scan accepts packs it would otherwise stop
// at the first entry.
void repairDigests(std::vector<std::uint8_t>& pack) {
    std::size_t pos = 0;
    while (pack.size() - pos >= packed::entryHeaderSize) {
        std::uint8_t* h = pack.data() + pos;
        auto len = static_cast<std::int32_t>(load(h + 84));
        if (len < 0 || static_cast<std::size_t>(len) > pack.size() - pos - packed::entryHeaderSize)
            return;
        std::uint8_t* data = h + packed::entryHeaderSize;
        bool scrambled = (load(h + 80) & 1u) != 0;
        if (scrambled) md5::xorWithKey(data, packed::scrambleKey(), len, packed::keyLength);
        md5::writeMD5(h + 64, md5::keyedDigest(data, packed::digestKey(), len, packed::keyLength));
        if (scrambled) md5::xorWithKey(data, packed::scrambleKey(), len, packed::keyLength);
        pos += packed::entryHeaderSize + static_cast<std::size_t>(len);
    }
}

void readEverything() {
    for (const packed::File& f : packed::getPackTable()) {
        try {
            // Names may repeat; the first entry of the name is served.
            std::string text = packed::readPackedString(f.f_name);
            if (text.size() != static_cast<std::size_t>(packed::lookupPackedEntry(f.f_name).f_len))
                std::abort();
        } catch (const Refused&) {
        }
        try {
            packed::PackedImage img = packed::loadPackedImage(f.f_name);
            if (img.decoded) {
                const packed::DecodedImage& d = *img.decoded;
                volatile std::uint8_t last =
                    d.pixels.get()[static_cast<std::size_t>(d.width) * d.height * d.channels - 1];
                (void)last;
            }
        } catch (const Refused&) {
        }
        try {
            packed::PackStream s = packed::seekPackedEntry(f.f_name);
        } catch (const Refused&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    packed::setPackFailureHandler(refuse);
    bool repair = (bytes[0] & 1u) != 0;
    std::vector<std::uint8_t> pack(bytes + 1, bytes + size);
    if (repair) repairDigests(pack);

    // The scan on its own, over an exact-size buffer.
    {
        std::vector<std::uint8_t> copy = pack;
        try {
            packed::scanPackEntries(static_cast<std::int32_t>(copy.size()), copy.data(), 0);
        } catch (const Refused&) {
            if (!repair) return 0;
        }
        if (copy != pack) std::abort();  // the scan must leave the buffer as it found it
    }

    // The whole start-up from a file, then every reader.
    std::string path = packDir() + packed::packFileName;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(pack.data(), 1, pack.size(), f);
    std::fclose(f);
    exepath::setBasePath(packDir());
    try {
        packed::loadPackTable(path);
    } catch (const Refused&) {
        return 0;
    }
    readEverything();
    return 0;
}
