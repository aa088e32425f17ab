/*
 * Builds test inputs for the pack and image readers. A pack is a run of entries, each a fixed-size
 * header from packed::writeEntryHeader followed by the entry's bytes. installPack writes one into
 * a temporary directory, points the base path there and loads its table. TestJpeg assembles a
 * small image from marker segments shaped by its fields, so tests can make well- and ill-formed
 * variants. hexOf and wordsText turn bytes into text for comparison.
 */
#include "PackFixture.hpp"

#include "files/ExePath.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"

namespace packtest {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> buildPack(const std::vector<Entry>& entries) {
    using namespace files;
    std::vector<std::uint8_t> pack;
    for (const Entry& e : entries) {
        packed::File f;
        f.f_name = e.name;
        // The digest covers the plain bytes, before any scrambling below.
        f.f_hash = md5::keyedDigest(e.data.data(), packed::digestKey(),
                                    static_cast<std::int32_t>(e.data.size()), packed::keyLength);
        f.f_format = packed::formatFromWord(e.flags);
        f.f_len = static_cast<std::int32_t>(e.data.size());
        std::uint8_t header[packed::entryHeaderSize];
        packed::writeEntryHeader(header, f);
        pack.insert(pack.end(), header, header + sizeof header);
        std::vector<std::uint8_t> data = e.data;
        // Flag bit 1 stores the data xored with the scramble key; the header's length and digest
        // stay those of the plain data.
        if (e.flags & 1u)
            md5::xorWithKey(data.data(), packed::scrambleKey(), f.f_len, packed::keyLength);
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return pack;
}

std::unique_ptr<testsupport::TempDir> installPack(const std::vector<NamedBytes>& entries) {
    auto dir = std::make_unique<testsupport::TempDir>();
    std::vector<Entry> packed;
    for (const auto& e : entries) packed.push_back({e.name, bytesOf(e.bytes)});
    const auto packPath = dir->path / files::packed::packFileName;
    testsupport::writeFile(packPath, buildPack(packed));
    // The base path includes the trailing slash. The caller must keep the returned directory alive
    // while the pack is read, since its destructor deletes the file.
    files::exepath::setBasePath(dir->str() + "/");
    files::packed::loadPackTable(packPath.string());
    return dir;
}

namespace {

void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Segment layout: 0xFF, the marker, a big-endian length that counts its own two bytes, then the
// body. A 65-byte body gets length 67, written 0x00 0x43.
void jpegSegment(std::vector<std::uint8_t>& out, int marker, const std::vector<std::uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(marker));
    put16(out, static_cast<int>(body.size()) + 2);
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<std::uint8_t> TestJpeg::build() const {
    std::vector<std::uint8_t> out{0xFF, 0xD8};
    if (defineQuant) {
        std::vector<std::uint8_t> q{0x00};
        // One leading byte and 64 entries, all 1.
        q.insert(q.end(), 64, 1);
        jpegSegment(out, 0xDB, q);
    }
    out.insert(out.end(), between.begin(), between.end());
    // The body is the byte 8, height and width as big-endian 16-bit values, the component count,
    // then three bytes per component, numbered from 1.
    std::vector<std::uint8_t> frame{8};
    put16(frame, height);
    put16(frame, width);
    frame.push_back(static_cast<std::uint8_t>(sampling.size()));
    for (std::size_t i = 0; i < sampling.size(); ++i)
        frame.insert(frame.end(), {static_cast<std::uint8_t>(i + 1), sampling[i], 0});
    jpegSegment(out, progressive ? 0xC2 : 0xC0, frame);
    // Each table is a header byte, count bytes, and then as many symbol bytes as the counts sum
    // to. This fixed table's counts sum to one, and a single zero symbol follows.
    std::vector<std::uint8_t> tables{0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (defineAc) {
        tables.push_back(0x10);
        tables.insert(tables.end(), acCounts.begin(), acCounts.end());
        int codes = 0;
        for (std::uint8_t c : acCounts) codes += c;
        tables.insert(tables.end(), static_cast<std::size_t>(codes), 0);
    }
    jpegSegment(out, 0xC4, tables);
    std::vector<std::uint8_t> scan{static_cast<std::uint8_t>(sampling.size())};
    for (std::size_t i = 0; i < sampling.size(); ++i)
        scan.insert(scan.end(), {static_cast<std::uint8_t>(i + 1), static_cast<std::uint8_t>(scanAcTable)});
    // The closing bytes differ only in the middle one: 0 when progressive, 63 otherwise.
    scan.insert(scan.end(), {0, static_cast<std::uint8_t>(progressive ? 0 : 63), 0});
    jpegSegment(out, 0xDA, scan);
    out.insert(out.end(), scanData.begin(), scanData.end());
    if (endMarker) out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

std::string hexOf(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, in lowercase, so byte 0xab gives "ab".
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string wordsText(const std::uint8_t* stored) {
    std::string out;
    char group[9];
    for (int w = 0; w < 4; ++w) {
        const std::uint8_t* b = stored + 4 * w;
        // Reads 16 bytes as four groups, each printed last byte first and joined by colons; stored
        // bytes 01 02 03 04 print "04030201".
        std::snprintf(group, sizeof group, "%02x%02x%02x%02x", b[3], b[2], b[1], b[0]);
        if (w) out += ':';
        out += group;
    }
    return out;
}

}  // namespace packtest
