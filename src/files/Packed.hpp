// The data pack "stuff.dat": its stored form, the start-up scan that verifies
// it, and the readers that serve its entries by name.
//
// The file is a plain run of entries: an 88-byte header (name count, 60 name
// bytes, keyed digest, flags word, data length; all integers 32-bit
// little-endian) directly followed by the entry's data. Scrambled data is the
// plain data XORed with scrambleKey(), restarting at every entry; the stored
// digest is the MD5 of the plain data XORed with digestKey(). Scrambling and
// the keyed digest detect damage only; they give no secrecy and no
// authentication.
//
// Every failure of the scan and the readers prints one line on standard
// output and ends the process with exit status 1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/MD5.hpp"
#include "util/TupleStorage.hpp"
#include "util/TextForm.hpp"

namespace files::packed {

inline constexpr const char* packFileName = "stuff.dat";

inline constexpr std::size_t entryHeaderSize = 88;
inline constexpr std::size_t fixedNameSize = 64;
inline constexpr std::size_t maxNameLength = 60;
inline constexpr std::size_t formatStoredSize = 4;
inline constexpr std::int32_t keyLength = 4096;

struct Format {
    bool isEncrypted = false;
    bool isCompressed = false;
};

bool operator==(const Format& a, const Format& b);

// One entry of the pack. f_offset is the absolute position of the entry's
// first data byte (header position + 88); a header read on its own gives 0.
struct File {
    std::string f_name;
    md5::MD5 f_hash;
    Format f_format;
    std::int32_t f_len = 0;
    std::int32_t f_offset = 0;
};

// ---- stored layouts ------------------------------------------------------

// Flags word: bit 0 isEncrypted, bit 1 isCompressed, other bits ignored.
Format formatFromWord(std::uint32_t word);
std::uint32_t formatWord(const Format& format);
Format readFormat(const void* address);
void writeFormat(void* address, const Format& format);

// The 64-byte counted name: count at 0, bytes from 4, zero fill to 64. A count
// of 0 or less reads as the empty name; a count above 60 reads the 60 bytes
// the field holds (the scan refuses such headers before reading them).
std::vector<std::uint8_t> readFixedNameBytes(const void* address);
std::string readFixedName(const void* address);
// Writes at most 60 bytes; a longer name raises a fatal error and writes
// nothing. Each character is stored as its code AND 0xFF.
void writeFixedNameBytes(void* address, std::span<const std::uint8_t> bytes);
void writeFixedName(void* address, std::string_view name);

// The 88-byte header. writeEntryHeader does not store f_offset; a name longer
// than 60 bytes raises a fatal error and writes nothing.
File readEntryHeader(const void* address);
void writeEntryHeader(void* address, const File& file);
File readEntryHeaderElement(const void* array, std::size_t index);
void writeEntryHeaderElement(void* array, std::size_t index, const File& file);

// The stored name count of a header, as a signed value.
std::int32_t storedNameCount(const void* header);

// The same three layouts as stored layouts, for the generic operations of
// util::tuplestorage: sizeOf, alignment, peek and poke at an address, peekAt
// and pokeAt at an address plus a byte offset, peekElement and pokeElement of
// an array (stride = size). FixedName has a byte form and a text form.
// A layout of alignment 4 over its read and write functions.
template <class Value, std::ptrdiff_t size, auto read, auto write>
struct PackLayout {
    using value_type = Value;
    static constexpr std::ptrdiff_t sizeOf = size;
    static constexpr std::ptrdiff_t alignment = 4;
    static Value peek(const std::byte* p) { return read(p); }
    static void poke(std::byte* p, const Value& v) { write(p, v); }
};

using FormatLayout = PackLayout<Format, formatStoredSize, readFormat, writeFormat>;

template <class Value>
struct FixedName;
template <>
struct FixedName<std::vector<std::uint8_t>>
    : PackLayout<std::vector<std::uint8_t>, fixedNameSize, readFixedNameBytes, writeFixedNameBytes> {};
template <>
struct FixedName<std::string> : PackLayout<std::string, fixedNameSize, readFixedName, writeFixedName> {};
using FixedNameBytes = FixedName<std::vector<std::uint8_t>>;
using FixedNameText = FixedName<std::string>;

struct PackEntryHeader : PackLayout<File, entryHeaderSize, readEntryHeader, writeEntryHeader> {};

static_assert(util::tuplestorage::StoredLayout<FormatLayout>);
static_assert(util::tuplestorage::StoredLayout<FixedNameBytes>);
static_assert(util::tuplestorage::StoredLayout<FixedNameText>);
static_assert(util::tuplestorage::StoredLayout<PackEntryHeader>);

// ---- key tables ------------------------------------------------------------

// The two 4096-byte key tables, built on first use from the build's seeds and
// kept for the life of the process.
const std::uint8_t* scrambleKey();
const std::uint8_t* digestKey();

// The generator behind the key tables: SplitMix64; each drawn byte is the top
// 8 bits of one output.
std::vector<std::uint8_t> keyTableFromSeed(std::uint64_t seed, std::size_t count);

// The keyed digest of the whole file at path (relative to the working
// directory), read to its end. A file that cannot be opened or read, or that
// is not a regular file, raises a fatal error.
md5::MD5 keyedDigestOfFile(const std::string& path);

// ---- opening and reading files -------------------------------------------

// Reads fd from its position to the end of the file, whatever size fstat
// reported (files under /proc report 0 or a guess), appending to out. False
// on a read error or when the file holds more than limit bytes.
bool readToEnd(int fd, std::vector<std::uint8_t>& out, std::size_t limit);

// ---- start-up scan ---------------------------------------------------------

// Sets the base path, reads and verifies base path + "stuff.dat", stores the
// entry table and prints "oke".
void initPackedFiles();

// Reads and verifies the pack at path and stores its entry table (without the
// base path step and without printing "oke"); initPackedFiles uses it.
void loadPackTable(const std::string& path);

// Verifies the entry whose header lies at header (= buffer start + position)
// and every following one, returning their records in file order. The
// buffer's bytes are unchanged when it returns. Damage and malformed headers
// end the process with one line naming the problem: "data corrupted: " and
// the entry's name, or, for an entry without a name, its offset.
std::vector<File> scanPackEntries(std::int32_t size, std::uint8_t* header, std::int32_t position);

const std::vector<File>& getPackTable();

// ---- lookup and readers ----------------------------------------------------

// Backslashes become slashes, then the first entry whose name equals the key
// exactly is returned; none: "fatal error: file not found: <key>", exit 1.
std::string packKey(std::string_view name);
File lookupPackedEntry(std::string_view name);

struct PackedFile {
    std::int32_t length = 0;
    std::unique_ptr<std::uint8_t[]> buffer;
};

// Reads one entry's plain data from the pack in directory base.
PackedFile readEntryData(const std::string& base, const File& entry, std::string_view requested);

PackedFile readPackedFile(std::string_view name);

// An immutable byte string that keeps the reader's buffer alive.
struct PackedBytes {
    std::shared_ptr<const std::uint8_t[]> data;
    std::int32_t length = 0;
    std::span<const std::uint8_t> bytes() const {
        return {data.get(), static_cast<std::size_t>(length)};
    }
};
PackedBytes readPackedBytes(std::string_view name);

// The entry's bytes as text, one char per byte (NULs included).
std::string readPackedString(std::string_view name);

// A decoded image: 8-bit components, channels interleaved, rows top-down and
// tightly packed (row alignment 1). The pixels are released through the
// decoder's own release function.
struct DecodedImage {
    int width = 0;
    int height = 0;
    int channels = 0;
    int rowAlignment = 1;
    std::shared_ptr<std::uint8_t> pixels;
};

// The result of decoding: the image, or a failure that surfaces only when
// fromRight unwraps it.
struct PackedImage {
    std::shared_ptr<const DecodedImage> decoded;  // empty when decoding failed
};

// The decoded image; for a failed decode, a fatal error naming fromRight.
DecodedImage fromRight(const PackedImage& image);

// Decodes an entry with the file's own channel count, or with the requested
// count (0..4, passed to the decoder unchanged).
PackedImage loadPackedImage(std::string_view name);
PackedImage loadPackedImageWith(std::string_view name, int channels);

// Decodes an image from memory (what the two image readers use).
PackedImage decodeImage(std::span<const std::uint8_t> bytes, int channels);

// ---- positioned access -----------------------------------------------------

// An open stream on the pack positioned at a plain entry's first data byte.
// Scrambled: "seeking at encrypted data"; compressed: "seeking at compressed
// data"; pack missing: "fatal error: file not found: stuff.dat"; exit 1.
struct FileCloser {
    void operator()(std::FILE* f) const;
};
using PackStream = std::unique_ptr<std::FILE, FileCloser>;
PackStream seekPackedEntry(std::string_view name);

// Prints the line and ends the process with exit status 1 (the pack's way of
// failing).
[[noreturn]] void packFailure(std::string_view message);

// Replaces what packFailure does before its default (print, exit 1). A handler
// that returns falls through to the default; the fuzzing harness throws.
using PackFailureHandler = void (*)(std::string_view message);
void setPackFailureHandler(PackFailureHandler handler);

// ---- text forms ------------------------------------------------------------

// "Format {isEncrypted = True, isCompressed = False}" and
// "File {f_name = \"Rec/params.txt\", f_hash = 00000000:...:00000000,
// f_format = Format {...}, f_len = 2, f_offset = 88}": the name as a quoted
// literal, the digest as showMD5 gives it, numbers in decimal. At level 11 or
// more the whole text is in parentheses. Lists: "[" the records at level 0
// separated by "," "]".
std::string showFormat(const Format& format, int level = 0);
std::string showFile(const File& file, int level = 0);
std::string showFormatList(const std::vector<Format>& formats);
std::string showFileList(const std::vector<File>& files);

}  // namespace files::packed

// The digest prints bare, as showMD5 gives it (it has no reader).
template <>
struct textform::Form<files::md5::MD5> {
    static void show(std::string& out, const files::md5::MD5& digest, int) { out.append(files::md5::showMD5(digest)); }
};
template <>
struct textform::Form<files::packed::Format> : textform::RecordForm<files::packed::Format> {
    static constexpr std::string_view name = "Format";
    static auto fields(auto& f) { return std::tuple{field("isEncrypted", f.isEncrypted), field("isCompressed", f.isCompressed)}; }
};
template <>
struct textform::Form<files::packed::File> : textform::RecordForm<files::packed::File> {
    static constexpr std::string_view name = "File";
    static auto fields(auto& f) {
        return std::tuple{field("f_name", f.f_name), field("f_hash", f.f_hash), field("f_format", f.f_format),
                          field("f_len", f.f_len), field("f_offset", f.f_offset)};
    }
};
