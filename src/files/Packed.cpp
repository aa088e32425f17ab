/*
 * Reads the pack, a run of entries each made of an 88-byte header and the entry's data, and serves
 * files from it by name. loadPackTable reads the whole file into one buffer, and scanPackEntries
 * walks it, checking each header's bounds and keyed digest and recording where each entry's data
 * starts; the table goes into a process-wide cell that every lookup reads. Readers reopen the
 * pack, seek to the entry, read its bytes and undo the scramble. Pack failures go through
 * packFailure, which runs an optional handler and then ends the process.
 */
#include "files/Packed.hpp"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <stb/stb_image.h>

#include "files/ExePath.hpp"
#include "files/PictureCheck.hpp"
#include "files/StbImage.hpp"
#include "util/Cell.hpp"
#include "util/Failure.hpp"
#include "util/RegularFile.hpp"

#ifndef TOVEN_SCRAMBLE_KEY_SEED
#error "TOVEN_SCRAMBLE_KEY_SEED must be set by the build"
#endif
#ifndef TOVEN_DIGEST_KEY_SEED
#error "TOVEN_DIGEST_KEY_SEED must be set by the build"
#endif

namespace files::packed {

using util::regularfile::OpenedFile;
using util::regularfile::openRegularFile;

namespace {

using md5::loadLE32;
using md5::storeLE32;

// Takes the bit pattern as two's complement, so 0xFFFFFFFF reads as -1 and can be refused as a
// negative length.
std::int32_t loadSigned(const std::uint8_t* p) { return static_cast<std::int32_t>(loadLE32(p)); }

// An input/output failure of the pack's own handlers.
struct IoFailure {};

// A file descriptor closed on every path out.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    // Closes now, reporting a failure of close itself.
    void close() {
        int f = fd;
        fd = -1;
        // fd is cleared first so the destructor never closes the same descriptor again, even when
        // close fails and this throws.
        if (f >= 0 && ::close(f) != 0) throw IoFailure{};
    }
};

// Anything but a regular file is an input/output failure of the pack.
Fd openForReading(const std::string& path) {
    OpenedFile opened = openRegularFile(path);
    // Every open failure, a non-regular file included, becomes IoFailure, and the callers report
    // them all with one message.
    if (opened.fd < 0) throw IoFailure{};
    return Fd(opened.fd);
}

// Reads exactly length bytes at the current position; fewer is a failure.
void readExactly(int fd, std::uint8_t* out, std::size_t length) {
    std::size_t done = 0;
    while (done < length) {
        ssize_t n = ::read(fd, out + done, length - done);
        // EINTR retries; a read of 0 before length bytes means the file is short and fails like an
        // error.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw IoFailure{};
        done += static_cast<std::size_t>(n);
    }
}

std::unique_ptr<std::uint8_t[]> allocate(std::size_t length) {
    try {
        // A zero-length entry still gets a one-byte allocation, so the buffer pointer is never
        // null.
        return std::unique_ptr<std::uint8_t[]>(new std::uint8_t[length == 0 ? 1 : length]);
    } catch (const std::bad_alloc&) {
        throw IoFailure{};
    }
}

struct FreeDeleter {
    void operator()(std::uint8_t* p) const { std::free(p); }
};
using PackBuffer = std::unique_ptr<std::uint8_t, FreeDeleter>;

// The whole-file buffer of the start-up scan. A large one is placed on 2 MiB
// boundaries and asked for transparent huge pages: with 4 KiB pages, faulting
// the fresh memory in during the read and the page walks during the digest
// cost more than the digest itself.
PackBuffer allocatePackBuffer(std::size_t length) {
    constexpr std::size_t huge = std::size_t{1} << 21;
    void* p = nullptr;
    if (length >= huge) {
        // aligned_alloc takes a size that is a multiple of the alignment: 5 MiB rounds up to 6
        // MiB, three 2 MiB units.
        std::size_t rounded = (length + huge - 1) / huge * huge;
        p = std::aligned_alloc(huge, rounded);
        if (p) ::madvise(p, rounded, MADV_HUGEPAGE);  // a hint; failure changes nothing
    } else {
        // malloc(0) may return null, which would read as a failure below; asking for one byte
        // avoids that.
        p = std::malloc(length == 0 ? 1 : length);
    }
    if (!p) throw IoFailure{};
    return PackBuffer(static_cast<std::uint8_t*>(p));
}

using util::cell::NeverDestroyed;
using KeyTable = std::vector<std::uint8_t>;

// The entry table: unset until a pack has been read, replaced by each read.
util::cell::ValueCell<std::vector<File>>& packTableCell() {
    // Starting unset lets getPackTable tell a pack not yet read from a table that was read.
    static NeverDestroyed<util::cell::ValueCell<std::vector<File>>> cell(util::cell::unset, "packTable");
    return *cell;
}

// scrambleKey XOR digestKey: the scan digests stored scrambled bytes through
// it directly, which equals descrambling, digesting and scrambling again.
const std::uint8_t* combinedKey() {
    static const NeverDestroyed<KeyTable> table([] {
        KeyTable t(static_cast<std::size_t>(keyLength));
        const std::uint8_t* s = scrambleKey();
        const std::uint8_t* d = digestKey();
        for (std::int32_t i = 0; i < keyLength; ++i) t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(s[i] ^ d[i]);
        return t;
    }());
    return table->data();
}

// Scrambled entries use the combined key, plain ones the digest key alone; both then give the
// digest the writer stored for the plain data.
md5::MD5 digestOfStored(const std::uint8_t* data, std::int32_t length, bool scrambled) {
    return md5::keyedDigest(data, scrambled ? combinedKey() : digestKey(), length, keyLength);
}

}  // namespace

namespace {
// constinit makes the cell ready before any dynamic initialiser runs, so the handler can be set
// during start-up in any order.
constinit util::cell::ValueCell<PackFailureHandler> packFailureHandler{"packFailureHandler", nullptr};
}

void setPackFailureHandler(PackFailureHandler handler) { packFailureHandler.replace(handler); }

// The handler runs first; if it returns, the message is printed, stdout is flushed by hand because
// _Exit skips that, and the process ends with status 1.
[[noreturn]] void packFailure(std::string_view message) {
    if (PackFailureHandler handler = packFailureHandler.read()) handler(message);
    failure::printLine(message);
    std::fflush(stdout);
    std::_Exit(1);
}

bool operator==(const Format& a, const Format& b) {
    return a.isEncrypted == b.isEncrypted && a.isCompressed == b.isCompressed;
}

// ---- stored layouts ------------------------------------------------------

Format formatFromWord(std::uint32_t word) { return Format{(word & 1u) != 0, (word & 2u) != 0}; }

// Bit 0 is encryption and bit 1 compression; reading ignores the other bits, so word 3 is both and
// word 4 neither.
std::uint32_t formatWord(const Format& format) {
    return (format.isEncrypted ? 1u : 0u) | (format.isCompressed ? 2u : 0u);
}

Format readFormat(const void* address) {
    return formatFromWord(loadLE32(static_cast<const std::uint8_t*>(address)));
}

void writeFormat(void* address, const Format& format) {
    storeLE32(static_cast<std::uint8_t*>(address), formatWord(format));
}

std::int32_t storedNameCount(const void* header) {
    return loadSigned(static_cast<const std::uint8_t*>(header));
}

std::vector<std::uint8_t> readFixedNameBytes(const void* address) {
    const auto* p = static_cast<const std::uint8_t*>(address);
    std::int32_t count = loadSigned(p);
    // A count of zero or less gives no bytes; a count over 60 is clipped to the field, so 75 reads
    // 60 bytes.
    if (count <= 0) return {};
    auto n = static_cast<std::size_t>(count) < maxNameLength ? static_cast<std::size_t>(count)
                                                             : maxNameLength;
    return std::vector<std::uint8_t>(p + 4, p + 4 + n);
}

std::string readFixedName(const void* address) {
    std::vector<std::uint8_t> bytes = readFixedNameBytes(address);
    return std::string(bytes.begin(), bytes.end());
}

void writeFixedNameBytes(void* address, std::span<const std::uint8_t> bytes) {
    if (bytes.size() > maxNameLength)
        failure::fatalError("writeFixedName: name of " + std::to_string(bytes.size()) +
                            " bytes does not fit the 60-byte field");
    auto* p = static_cast<std::uint8_t*>(address);
    storeLE32(p, static_cast<std::uint32_t>(bytes.size()));
    if (!bytes.empty()) std::memcpy(p + 4, bytes.data(), bytes.size());
    // The unused tail of the 60-byte field is zeroed, so the same name always gives the same
    // header bytes.
    std::memset(p + 4 + bytes.size(), 0, maxNameLength - bytes.size());
}

void writeFixedName(void* address, std::string_view name) {
    std::vector<std::uint8_t> bytes(name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(static_cast<unsigned char>(name[i]) & 0xFFu);
    writeFixedNameBytes(address, bytes);
}

// Layout: count word at 0, name bytes 4..63, digest 64..79, format word at 80, length word at 84,
// 88 bytes in all; no offset is stored, so f_offset is left 0.
File readEntryHeader(const void* address) {
    const auto* p = static_cast<const std::uint8_t*>(address);
    File f;
    f.f_name = readFixedName(p);
    f.f_hash = md5::readMD5(p + 64);
    f.f_format = readFormat(p + 80);
    f.f_len = loadSigned(p + 84);
    f.f_offset = 0;
    return f;
}

void writeEntryHeader(void* address, const File& file) {
    auto* p = static_cast<std::uint8_t*>(address);
    writeFixedName(p, file.f_name);
    md5::writeMD5(p + 64, file.f_hash);
    writeFormat(p + 80, file.f_format);
    // Stores the bit pattern of f_len; loadSigned turns it back into the same signed value.
    storeLE32(p + 84, static_cast<std::uint32_t>(file.f_len));
}

File readEntryHeaderElement(const void* array, std::size_t index) {
    return readEntryHeader(static_cast<const std::uint8_t*>(array) + index * entryHeaderSize);
}

void writeEntryHeaderElement(void* array, std::size_t index, const File& file) {
    writeEntryHeader(static_cast<std::uint8_t*>(array) + index * entryHeaderSize, file);
}

// ---- key tables ------------------------------------------------------------

std::vector<std::uint8_t> keyTableFromSeed(std::uint64_t seed, std::size_t count) {
    // Each step adds a fixed increment to the state and mixes the state with shifts and
    // multiplies; the top byte of the mix is the key byte, so one seed always gives the same
    // table.
    std::vector<std::uint8_t> out(count);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        out[i] = static_cast<std::uint8_t>(z >> 56);
    }
    return out;
}

// The two key tables, made on first use and kept until the process ends.
const std::uint8_t* scrambleKey() {
    // Built from the build-time seed on the first call; static local initialisation runs once even
    // with concurrent callers.
    static const NeverDestroyed<KeyTable> table(keyTableFromSeed(TOVEN_SCRAMBLE_KEY_SEED, static_cast<std::size_t>(keyLength)));
    return table->data();
}

const std::uint8_t* digestKey() {
    static const NeverDestroyed<KeyTable> table(keyTableFromSeed(TOVEN_DIGEST_KEY_SEED, static_cast<std::size_t>(keyLength)));
    return table->data();
}

md5::MD5 keyedDigestOfFile(const std::string& path) {
    OpenedFile opened = openRegularFile(path);
    // Unlike the pack readers, this reports failures through fatalError with the system error
    // text.
    if (opened.notRegular) failure::fatalError("cannot read " + path + ": not a file");
    if (opened.fd < 0) failure::fatalError("cannot open " + path + ": " + std::strerror(opened.error));
    Fd file(opened.fd);
    struct stat info {};
    // A failing fstat is let through here; the limit given to readToEnd still stops an oversized
    // file.
    if (::fstat(file.fd, &info) == 0 && info.st_size > INT32_MAX)
        failure::fatalError("cannot read " + path + ": 2^31 bytes or more");
    std::vector<std::uint8_t> bytes;
    if (!readToEnd(file.fd, bytes, INT32_MAX)) {
        if (bytes.size() > INT32_MAX) failure::fatalError("cannot read " + path + ": 2^31 bytes or more");
        failure::fatalError("cannot read " + path + ": " + std::strerror(errno));
    }
    // Same key and chunking as the writer, so the printed digest is what packOneFile stores for
    // the same file.
    return md5::keyedDigest(bytes.data(), digestKey(), static_cast<std::int32_t>(bytes.size()), keyLength);
}

// ---- opening and reading files -------------------------------------------

bool readToEnd(int fd, std::vector<std::uint8_t>& out, std::size_t limit) {
    // Appends after whatever out already holds; limit counts only the bytes added by this call.
    const std::size_t start = out.size();
    std::size_t used = start;
    // Room for the reported size and one byte more, so that a true report
    // ends with a read of 0 bytes and the buffer never grows.
    std::size_t room = 65536;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        room = std::min(static_cast<std::size_t>(info.st_size), limit) + 1;
    out.resize(start + room);
    for (;;) {
        // When full, grows by the larger of 64 KiB and the bytes read so far: after 70000 bytes it
        // adds 70000 more.
        if (used == out.size()) out.resize(out.size() + std::max<std::size_t>(65536, used - start));
        ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            out.resize(used);
            // 0 is end of file and success; any other negative result is a failure with errno set
            // by read.
            return n == 0;
        }
        used += static_cast<std::size_t>(n);
        // Stops as soon as the limit is passed, leaving more than limit new bytes in out, which is
        // how callers tell an oversized input from a read error.
        if (used - start > limit) {
            out.resize(used);
            return false;
        }
    }
}

// ---- start-up scan ---------------------------------------------------------

std::vector<File> scanPackEntries(std::int32_t size, std::uint8_t* header, std::int32_t position) {
    std::vector<File> entries;
    std::int64_t pos = position;
    std::uint8_t* here = header;
    for (;;) {
        // Checked in 64 bits so that a position near INT32_MAX cannot wrap.
        if (static_cast<std::int64_t>(size) - pos < static_cast<std::int64_t>(entryHeaderSize))
            packFailure("fatal error: pack entry header at offset " + std::to_string(pos) +
                        " runs past the end of the file (" + std::to_string(size) + " bytes)");
        // The raw count is checked here because readEntryHeader would clip it to 60 without a
        // word.
        std::int32_t count = storedNameCount(here);
        if (count < 0 || count > static_cast<std::int32_t>(maxNameLength))
            packFailure("fatal error: pack entry at offset " + std::to_string(pos) +
                        " has a name length of " + std::to_string(count) + " (0 to 60 allowed)");
        File e = readEntryHeader(here);
        if (e.f_len < 0)
            packFailure("fatal error: pack entry at offset " + std::to_string(pos) +
                        " has a negative length " + std::to_string(e.f_len));
        std::int64_t dataStart = pos + static_cast<std::int64_t>(entryHeaderSize);
        // pos 0 and f_len 100 give data at 88..187 and the next header at 188; next equal to size
        // means this entry ends exactly at the end of the file.
        std::int64_t next = dataStart + e.f_len;
        if (next > size)
            packFailure("fatal error: pack entry at offset " + std::to_string(pos) + " (" +
                        e.f_name + "): data of " + std::to_string(e.f_len) +
                        " bytes runs past the end of the file");
        std::uint8_t* data = here + entryHeaderSize;
        // Every entry, scrambled or not, must match its digest before it is taken; the scan
        // digests the stored bytes and never descrambles them.
        if (digestOfStored(data, e.f_len, e.f_format.isEncrypted) != e.f_hash) {
            // The writer never stores an empty name: such a header is most
            // likely junk after the last entry (zero bytes, say).
            if (e.f_name.empty())
                packFailure("data corrupted: the entry at offset " + std::to_string(pos) +
                            " has no name and does not match its digest");
            packFailure("data corrupted: " + e.f_name);
        }
        // dataStart is at most size, checked above, so it fits the 32-bit offset.
        e.f_offset = static_cast<std::int32_t>(dataStart);
        entries.push_back(std::move(e));
        // The loop stops only at the exact end of the file; a pack of 0 bytes fails the first
        // header check, so a loaded table holds at least one entry.
        if (next >= size) break;
        // Moves the buffer pointer by exactly f_len bytes, keeping it in step with pos.
        here = data + (next - dataStart);
        pos = next;
    }
    return entries;
}

void loadPackTable(const std::string& path) {
    std::vector<File> entries;
    try {
        Fd file = openForReading(path);
        struct stat info {};
        if (::fstat(file.fd, &info) != 0) throw IoFailure{};
        if (info.st_size > INT32_MAX)
            packFailure("fatal error: pack file of 2^31 bytes or more: " + path);
        auto size = static_cast<std::int32_t>(info.st_size);
        // The whole pack is held only for the scan; the buffer is freed when this block ends, and
        // the entries keep just their offsets.
        PackBuffer buffer = allocatePackBuffer(static_cast<std::size_t>(size));
        readExactly(file.fd, buffer.get(), static_cast<std::size_t>(size));
        entries = scanPackEntries(size, buffer.get(), 0);
        // Closing explicitly makes a failing close an I/O failure; the destructor would ignore it.
        file.close();
    } catch (const IoFailure&) {
        // Any open, stat, allocation, read or close failure gets the same not-found message.
        packFailure("fatal error: file not found: " + path);
    }
    // Replaced only after a complete scan, since a failed scan ends the process before reaching
    // this line.
    packTableCell().replace(std::move(entries));
}

void initPackedFiles() {
    exepath::initBasePath();
    loadPackTable(exepath::joinPath(exepath::getBasePath(), packFileName));
    failure::printLine("oke");
}

const std::vector<File>& getPackTable() {
    const auto& cell = packTableCell();
    if (!cell.isSet()) failure::fatalError("getPackTable: the pack has not been read yet");
    return cell.read();
}

// ---- lookup and readers ----------------------------------------------------

std::string packKey(std::string_view name) {
    // Backslashes become '/', so "a\b.png" finds the entry stored as "a/b.png".
    std::string key(name);
    for (char& c : key)
        if (c == '\\') c = '/';
    return key;
}

File lookupPackedEntry(std::string_view name) {
    std::string key = packKey(name);
    // A linear search; if a name appears twice, the first entry wins.
    for (const File& f : getPackTable())
        if (f.f_name == key) return f;
    packFailure("fatal error: file not found: " + key);
}

PackedFile readEntryData(const std::string& base, const File& entry, std::string_view requested) {
    PackedFile out;
    try {
        // Reopens the pack from the given base on every read, so no descriptor is kept between
        // reads.
        Fd file = openForReading(exepath::joinPath(base, packFileName));
        if (entry.f_len < 0 || entry.f_offset < 0) throw IoFailure{};
        if (::lseek(file.fd, entry.f_offset, SEEK_SET) < 0) throw IoFailure{};
        out.buffer = allocate(static_cast<std::size_t>(entry.f_len));
        readExactly(file.fd, out.buffer.get(), static_cast<std::size_t>(entry.f_len));
        out.length = entry.f_len;
        // Descrambles in place with the same repeating key the writer used; XORing twice gives the
        // plain bytes back.
        if (entry.f_format.isEncrypted)
            md5::xorWithKey(out.buffer.get(), scrambleKey(), entry.f_len, keyLength);
        if (entry.f_format.isCompressed) packFailure("compression not supported yet");
        file.close();
    } catch (const IoFailure&) {
        packFailure("fatal error: file not found: " + std::string(requested));
    }
    return out;
}

PackedFile readPackedFile(std::string_view name) {
    File entry = lookupPackedEntry(name);
    return readEntryData(exepath::getBasePath(), entry, name);
}

PackedBytes readPackedBytes(std::string_view name) {
    PackedFile file = readPackedFile(name);
    PackedBytes out;
    out.length = file.length;
    // The unique buffer's ownership moves into a shared pointer that keeps the array deleter.
    out.data = std::shared_ptr<const std::uint8_t[]>(std::move(file.buffer));
    return out;
}

std::string readPackedString(std::string_view name) {
    PackedFile file = readPackedFile(name);
    // Copies the bytes into a string, which may hold NUL bytes, so binary content comes through
    // whole.
    return std::string(reinterpret_cast<const char*>(file.buffer.get()),
                       static_cast<std::size_t>(file.length));
}

DecodedImage fromRight(const PackedImage& image) {
    if (!image.decoded) failure::fatalError("fromRight: the image could not be decoded");
    // Returns a copy of the record that shares its pixel buffer with the original.
    return *image.decoded;
}

PackedImage decodeImage(std::span<const std::uint8_t> bytes, int channels) {
    // Byte counts beyond int or channel requests outside 0..4 give an empty result rather than a
    // fatal error.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX) || channels < 0 || channels > 4) return {};
    int width = 0, height = 0, fileChannels = 0;
    // The headers first: a picture the checks refuse fails to decode. The
    // decoder then runs within the memory the checks allow.
    if (picturecheck::looksLikeJpeg(bytes)) {
        if (!picturecheck::checkJpeg(bytes, channels).decodable) return {};
    } else if (stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                     &fileChannels) &&
               !picturecheck::checkSize(width, height, channels == 0 ? fileChannels : channels).decodable) {
        return {};
    }
    const stbimage::Decoded decoded = stbimage::loadFromMemory(
        bytes, channels, picturecheck::maxDecoderBytes + picturecheck::decoderStateBytes);
    if (!decoded.pixels) return {};
    auto image = std::make_shared<DecodedImage>();
    image->width = decoded.width;
    image->height = decoded.height;
    image->channels = channels == 0 ? decoded.fileChannels : channels;
    // Rows are packed with no padding, hence alignment 1.
    image->rowAlignment = 1;
    // The pixels are released by stbi_image_free when their last shared owner goes.
    image->pixels = std::shared_ptr<std::uint8_t>(decoded.pixels, [](std::uint8_t* p) { stbi_image_free(p); });
    return PackedImage{std::move(image)};
}

PackedImage loadPackedImage(std::string_view name) { return loadPackedImageWith(name, 0); }

PackedImage loadPackedImageWith(std::string_view name, int channels) {
    PackedFile file = readPackedFile(name);
    return decodeImage({file.buffer.get(), static_cast<std::size_t>(file.length)}, channels);
}

// ---- positioned access -----------------------------------------------------

void FileCloser::operator()(std::FILE* f) const {
    if (f) std::fclose(f);
}

PackStream seekPackedEntry(std::string_view name) {
    File entry = lookupPackedEntry(name);
    std::string base = exepath::getBasePath();
    std::string path = exepath::joinPath(base, packFileName);
    OpenedFile opened = openRegularFile(path);
    // A successful fdopen hands the descriptor to the stream, which closes it; when fdopen fails,
    // the next line closes the descriptor by hand.
    PackStream stream(opened.fd < 0 ? nullptr : ::fdopen(opened.fd, "rb"));
    if (!stream && opened.fd >= 0) ::close(opened.fd);
    if (!stream || entry.f_offset < 0 || std::fseek(stream.get(), entry.f_offset, SEEK_SET) != 0)
        packFailure(std::string("fatal error: file not found: ") + packFileName);
    // The stream is left at the raw stored bytes, so scrambled and compressed entries are refused.
    if (entry.f_format.isEncrypted) packFailure("seeking at encrypted data");
    if (entry.f_format.isCompressed) packFailure("seeking at compressed data");
    return stream;
}

// ---- text forms ------------------------------------------------------------

std::string showFormat(const Format& format, int level) { return textform::shown(format, level); }
std::string showFile(const File& file, int level) { return textform::shown(file, level); }
std::string showFormatList(const std::vector<Format>& formats) { return textform::shown(formats); }
std::string showFileList(const std::vector<File>& files) { return textform::shown(files); }

}  // namespace files::packed
