#include "files/PictureCheck.hpp"

#include <algorithm>
#include <array>

namespace files::picturecheck {

namespace {

// The decoder's "no marker" code.
constexpr int markerNone = 0xFF;

bool isRestart(int m) { return m >= 0xD0 && m <= 0xD7; }
bool isFrameStart(int m) { return m == 0xC0 || m == 0xC1 || m == 0xC2; }

// The decoder's view of the bytes: reads past the end give 0 and do not
// move; skips may move past the end.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    int pendingMarker = markerNone;  // found at the end of entropy-coded data

    bool atEnd() const { return pos >= bytes.size(); }
    int get8() { return pos < bytes.size() ? bytes[pos++] : 0; }
    int get16() {
        int high = get8();
        return (high << 8) | get8();
    }
    void skip(int n) { pos += static_cast<std::size_t>(n); }

    // One 0xFF, any further 0xFF fill bytes, then the marker code; no
    // marker when the next byte is not 0xFF.
    int getMarker() {
        if (pendingMarker != markerNone) {
            int m = pendingMarker;
            pendingMarker = markerNone;
            return m;
        }
        int x = get8();
        if (x != 0xFF) return markerNone;
        while (x == 0xFF) x = get8();
        return x;
    }

    // Skips entropy-coded data to its first marker that is not a restart
    // marker (0xFF 0x00 is a data byte). False at the end of the bytes.
    bool skipEntropyCodedData() {
        while (pos < bytes.size()) {
            if (bytes[pos++] != 0xFF) continue;
            while (pos < bytes.size() && bytes[pos] == 0xFF) ++pos;
            if (pos >= bytes.size()) return false;
            int code = bytes[pos++];
            if (code == 0x00 || isRestart(code)) continue;
            pendingMarker = code;
            return true;
        }
        return false;
    }
};

struct Component {
    int id = 0;
    int quantTable = 0;
    int h = 1;  // sampling factors
    int v = 1;
};

struct Walk {
    Reader reader;
    std::array<bool, 4> dcDefined{};
    std::array<bool, 4> acDefined{};
    std::array<bool, 4> quantDefined{};
    bool progressive = false;
    int width = 0;
    int height = 0;
    int componentCount = 0;
    int hMax = 1;
    int vMax = 1;
    std::array<Component, 4> components{};
    std::string refusal;

    bool refuse(std::string why) {
        refusal = std::move(why);
        return false;
    }

    // A segment the decoder handles between other segments.
    bool segment(int m) {
        Reader& r = reader;
        if (m == markerNone) return refuse("a marker expected at offset " + std::to_string(r.pos));
        if (m == 0xDD) {  // restart interval
            if (r.get16() != 4) return refuse("bad restart interval segment");
            r.get16();
            return true;
        }
        if (m == 0xDB) {  // quantization tables
            int left = r.get16() - 2;
            while (left > 0) {
                int q = r.get8();
                int precision = q >> 4;
                if ((precision != 0 && precision != 1) || (q & 15) > 3)
                    return refuse("bad quantization table");
                quantDefined[static_cast<std::size_t>(q & 15)] = true;
                r.skip(precision ? 128 : 64);
                left -= precision ? 129 : 65;
            }
            return left == 0 || refuse("bad quantization segment length");
        }
        if (m == 0xC4) {  // Huffman tables
            int left = r.get16() - 2;
            while (left > 0) {
                int q = r.get8();
                int tableClass = q >> 4;
                int slot = q & 15;
                if (tableClass > 1 || slot > 3) return refuse("bad Huffman table header");
                int codes = 0;
                for (int i = 0; i < 16; ++i) codes += r.get8();
                if (codes > 256)
                    return refuse("a Huffman table of " + std::to_string(codes) + " codes (at most 256)");
                (tableClass == 0 ? dcDefined : acDefined)[static_cast<std::size_t>(slot)] = true;
                r.skip(codes);
                left -= 17 + codes;
            }
            return left == 0 || refuse("bad Huffman segment length");
        }
        if ((m >= 0xE0 && m <= 0xEF) || m == 0xFE) {  // application data, comment
            int length = r.get16();
            if (length < 2) return refuse("bad segment length");
            r.skip(length - 2);
            return true;
        }
        return refuse("unknown marker " + std::to_string(m));
    }

    bool frameHeader(int m) {
        Reader& r = reader;
        progressive = m == 0xC2;
        int length = r.get16();
        if (length < 11 || r.get8() != 8) return refuse("bad frame header");
        height = r.get16();
        width = r.get16();
        if (height == 0 || width == 0) return refuse("a picture without a size in its frame header");
        componentCount = r.get8();
        if (componentCount != 1 && componentCount != 3 && componentCount != 4)
            return refuse("bad component count");
        if (length != 8 + 3 * componentCount) return refuse("bad frame header length");
        for (int i = 0; i < componentCount; ++i) {
            Component& c = components[static_cast<std::size_t>(i)];
            c.id = r.get8();
            int q = r.get8();
            c.h = q >> 4;
            c.v = q & 15;
            c.quantTable = r.get8();
            if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quantTable > 3)
                return refuse("bad component in the frame header");
            hMax = std::max(hMax, c.h);
            vMax = std::max(vMax, c.v);
        }
        for (std::size_t k = 0; k < static_cast<std::size_t>(componentCount); ++k)
            if (hMax % components[k].h != 0 || vMax % components[k].v != 0) return refuse("bad sampling factors");
        return true;
    }

    // The scan header; every table the scan will decode with must have been
    // defined (the decoder would read an uninitialised one).
    bool scanHeader() {
        Reader& r = reader;
        int length = r.get16();
        int count = r.get8();
        if (count < 1 || count > 4 || count > componentCount || length != 6 + 2 * count)
            return refuse("bad scan header");
        std::array<int, 4> dc{}, ac{};
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            int id = r.get8();
            int q = r.get8();
            const Component* component = nullptr;
            for (std::size_t c = 0; c < static_cast<std::size_t>(componentCount) && !component; ++c)
                if (components[c].id == id) component = &components[c];
            if (!component) return refuse("a scan of an unknown component");
            if (!quantDefined[static_cast<std::size_t>(component->quantTable)])
                return refuse("a scan uses a quantization table that was never defined");
            dc[i] = q >> 4;
            ac[i] = q & 15;
            if (dc[i] > 3 || ac[i] > 3) return refuse("bad Huffman table in the scan header");
        }
        int spectralStart = r.get8();
        int spectralEnd = r.get8();
        int approximation = r.get8();
        int high = approximation >> 4;
        int low = approximation & 15;
        bool usesDc = true, usesAc = true;
        if (progressive) {
            if (spectralStart > 63 || spectralEnd > 63 || spectralStart > spectralEnd || high > 13 || low > 13)
                return refuse("bad progressive scan header");
            usesDc = spectralStart == 0 && high == 0;
            usesAc = spectralStart != 0;
        } else if (spectralStart != 0 || high != 0 || low != 0) {
            return refuse("bad scan header");
        }
        for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
            if ((usesDc && !dcDefined[static_cast<std::size_t>(dc[i])]) ||
                (usesAc && !acDefined[static_cast<std::size_t>(ac[i])]))
                return refuse("a scan uses a Huffman table that was never defined");
        }
        return true;
    }

    bool run() {
        Reader& r = reader;
        if (r.getMarker() != 0xD8) return refuse("not a JPEG");
        // Up to the frame header, the decoder scans over bytes between
        // segments for the next marker.
        int m = r.getMarker();
        while (!isFrameStart(m)) {
            if (!segment(m)) return false;
            m = r.getMarker();
            while (m == markerNone) {
                if (r.atEnd()) return refuse("no frame header");
                m = r.getMarker();
            }
        }
        if (!frameHeader(m)) return false;
        // From there on, a segment must follow the previous one directly.
        for (m = r.getMarker(); m != 0xD9; m = r.getMarker()) {
            if (m == 0xDA) {
                if (!scanHeader()) return false;
                if (!r.skipEntropyCodedData()) return refuse("no end-of-image marker");
            } else if (m == 0xDC) {  // number of lines
                if (r.get16() != 4 || r.get16() != height) return refuse("bad number-of-lines segment");
            } else if (!segment(m)) {
                return false;
            }
        }
        return true;
    }
};

// What the decoder allocates for the picture, all held at once at the end:
// for each component a plane over the picture padded to whole MCUs (the
// largest sampling factors times 8 pixels), 15 bytes over for alignment,
// and in a progressive file a coefficient store of two bytes a sample over
// the same plane; one line buffer a component, the width and 3 bytes; the
// output and one byte.
std::uint64_t jpegDecoderBytes(const Walk& walk, int channels) {
    using U = std::uint64_t;
    const U width = static_cast<U>(walk.width);
    const U height = static_cast<U>(walk.height);
    const U mcuColumns = (width + U(8) * U(walk.hMax) - 1) / (U(8) * U(walk.hMax));
    const U mcuRows = (height + U(8) * U(walk.vMax) - 1) / (U(8) * U(walk.vMax));
    U bytes = 0;
    for (std::size_t k = 0; k < static_cast<std::size_t>(walk.componentCount); ++k) {
        const U samples = mcuColumns * U(walk.components[k].h) * 8 * mcuRows * U(walk.components[k].v) * 8;
        bytes += samples + 15;
        if (walk.progressive) bytes += 2 * samples + 15;
        bytes += width + 3;
    }
    return bytes + U(channels) * width * height + 1;
}

std::string mebibytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

PictureVerdict refused(std::string reason) {
    PictureVerdict v;
    v.reason = std::move(reason);
    return v;
}

}  // namespace

bool looksLikeJpeg(std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && bytes[i] == 0xFF) ++i;
    return i > 0 && i < bytes.size() && bytes[i] == 0xD8;
}

PictureVerdict checkSize(int width, int height, int channels) {
    PictureVerdict v;
    v.width = width;
    v.height = height;
    v.channels = channels;
    const std::uint64_t bytes = static_cast<std::uint64_t>(std::max(width, 0)) *
                                static_cast<std::uint64_t>(std::max(height, 0)) *
                                static_cast<std::uint64_t>(std::max(channels, 1));
    if (width > maxPictureSide || height > maxPictureSide)
        v.reason = std::to_string(width) + " x " + std::to_string(height) + " pixels: more than " +
                   std::to_string(maxPictureSide) + " on a side";
    else if (bytes > maxDecodedBytes)
        v.reason = std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(channels) +
                   " bytes decoded: more than " + mebibytes(maxDecodedBytes);
    else
        v.decodable = true;
    return v;
}

PictureVerdict checkJpeg(std::span<const std::uint8_t> bytes, int requestedChannels) {
    Walk walk;
    walk.reader.bytes = bytes;
    if (!walk.run()) {
        PictureVerdict v = refused(walk.refusal);
        v.isJpeg = true;
        return v;
    }
    // The decoder gives three channels for three or four components, one for
    // one, unless asked for a count; it works on one plane per component.
    const int channels = requestedChannels != 0 ? requestedChannels : (walk.componentCount >= 3 ? 3 : 1);
    PictureVerdict v = checkSize(walk.width, walk.height, std::max(channels, walk.componentCount));
    v.channels = channels;
    v.isJpeg = true;
    if (!v.decodable) return v;
    v.decoderBytes = jpegDecoderBytes(walk, channels);
    if (v.decoderBytes > maxDecoderBytes) {
        v.decodable = false;
        v.reason = std::to_string(walk.width) + " x " + std::to_string(walk.height) + " x " +
                   std::to_string(walk.componentCount) + (walk.progressive ? " progressive" : " baseline") +
                   " JPEG: " + std::to_string(v.decoderBytes) + " bytes of decoder memory, more than " +
                   mebibytes(maxDecoderBytes);
    }
    return v;
}

}  // namespace files::picturecheck
