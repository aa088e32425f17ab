/*
 * Reads and writes the vertex-array file through C stdio streams. Reading goes through Reader,
 * which learns the stream's remaining length once at construction and tracks how many bytes it has
 * consumed. Every count is checked against that length before any buffer for it is allocated.
 * Writing runs checkWritable over all objects before writeChecked emits a byte.
 * writeVertexArraysFile sends the same writer through an fopencookie stream into a
 * util::replacefile::Replacement, which is committed only after the stream is flushed and closed.
 * Failures surface as an IoError built by ioError.
 */
#include "mesh/VertexArrayFile.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <system_error>

#include "util/Failure.hpp"
#include "util/RegularFile.hpp"
#include "util/ReplaceFile.hpp"

namespace mesh {

namespace {

std::string errnoText(int e) { return std::strerror(e); }

std::int32_t littleEndianInt32(const unsigned char* b) {
    // The bytes are assembled as unsigned so the shifts stay defined; the final cast maps, for
    // example, FF FF FF FF to -1.
    std::uint32_t u = std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 |
                      std::uint32_t{b[3]} << 24;
    return static_cast<std::int32_t>(u);
}

// Reads size bytes with one fread; true when all arrived, otherwise the
// number that did is in got.
bool readAll(std::FILE* stream, void* into, std::size_t size, std::size_t& got) {
    // fread is skipped for size 0, so a zero-length request succeeds without touching the stream.
    got = size == 0 ? 0 : std::fread(into, 1, size, stream);
    return got == size;
}

void writeAll(std::FILE* stream, const void* from, std::size_t size, std::string_view location) {
    if (size == 0) return;
    if (std::fwrite(from, 1, size, stream) != size) {
        // errno is captured at once, before building the message can change it; a stream may fail
        // without setting it, hence the fallback text.
        int e = errno;
        ioError(location, "hPutBuf", e != 0 ? errnoText(e) : "write refused");
    }
}

void putInt32(std::FILE* stream, std::int32_t v, std::string_view location) {
    auto u = static_cast<std::uint32_t>(v);
    // The bytes come from the unsigned form, least significant first, so -1 is written as four
    // 0xFF bytes.
    unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                          static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    writeAll(stream, b, 4, location);
}

// One vertex-array file read from a stream, every read and count checked.
class Reader {
public:
    Reader(std::FILE* stream, const std::string& name) : stream_(stream), name_(name) {
        // The bytes left in a seekable stream; pipes and the like have no
        // known length, and their arrays then grow only as bytes arrive.
        errno = 0;
        off_t here = ::ftello(stream);
        if (here >= 0 && ::fseeko(stream, 0, SEEK_END) == 0) {
            off_t end = ::ftello(stream);
            // A failed return to the starting position is an IoError, since reading on from the
            // end would yield nothing.
            if (::fseeko(stream, here, SEEK_SET) != 0) ioError(name_, "hSeek", errnoText(errno));
            // A negative difference leaves left_ unset, so the length is treated as unknown.
            if (end >= here) left_ = static_cast<std::int64_t>(end - here);
        }
        // Clears any error or end-of-file indicator the probing left, so later ferror checks see
        // only failures of real reads.
        std::clearerr(stream);
    }

    std::int64_t offset() const { return offset_; }

    // Fails unless bytes more bytes are known to remain (or the length is unknown).
    void need(std::int64_t bytes, const std::string& what) const {
        // left_ minus offset_ is what remains: with 100 bytes known and 96 consumed, need(8) fails
        // and reports 4 remaining.
        if (left_ && bytes > *left_ - offset_) endOfFile(what, bytes, *left_ - offset_);
    }

    std::int32_t int32(const std::string& what) {
        need(4, what);
        unsigned char b[4];
        read(b, 4, what);
        return littleEndianInt32(b);
    }

    // A new buffer holding the next size bytes.
    VertexBuffer array(std::size_t size, const std::string& what) {
        need(static_cast<std::int64_t>(size), what);
        // With a known length, need has already confirmed the bytes, so the full buffer is
        // allocated at once.
        if (left_) {
            VertexBuffer b = VertexBuffer::allocate(size);
            read(b.data(), size, what);
            return b;
        }
        // Unknown length: grow the buffer with what actually arrives.
        constexpr std::size_t firstChunk = std::size_t{1} << 16;
        VertexBuffer b = VertexBuffer::allocate(size < firstChunk ? size : firstChunk);
        std::size_t have = 0;
        while (have < size) {
            // The buffer doubles until the rest fits: for size 200000 it starts at 65536, grows to
            // 131072, and then, since 68928 remain, to exactly 200000.
            if (have == b.byteSize()) b.resize(size - have < have ? size : 2 * have);
            std::size_t want = b.byteSize() - have, got = 0;
            bool all = readAll(stream_, reinterpret_cast<unsigned char*>(b.data()) + have, want, got);
            have += got;
            // A short read throws; b's destructor then frees the partly filled buffer.
            if (!all) failedRead(what, static_cast<std::int64_t>(size), static_cast<std::int64_t>(have));
        }
        // The offset advances only after every byte has arrived, so messages name the offset where
        // the failed read began.
        offset_ += static_cast<std::int64_t>(size);
        return b;
    }

    [[noreturn]] void refuse(std::int64_t at, const std::string& why) const {
        // The operation is empty, so the message reads "<name>: offset <at>: <why>".
        ioError(name_, "", "offset " + std::to_string(at) + ": " + why);
    }

private:
    void read(void* into, std::size_t size, const std::string& what) {
        std::size_t got = 0;
        if (!readAll(stream_, into, size, got))
            failedRead(what, static_cast<std::int64_t>(size), static_cast<std::int64_t>(got));
        offset_ += static_cast<std::int64_t>(size);
    }

    [[noreturn]] void failedRead(const std::string& what, std::int64_t wanted, std::int64_t got) const {
        // ferror separates a failed read, reported with the system's reason, from a plain end of
        // stream.
        if (std::ferror(stream_)) ioError(name_, "hGetBuf", errnoText(errno));
        endOfFile(what, wanted, got);
    }

    [[noreturn]] void endOfFile(const std::string& what, std::int64_t wanted, std::int64_t available) const {
        ioError(name_, "", "unexpected end of file at offset " + std::to_string(offset_) + " (" + what + ": " +
                               std::to_string(wanted) + " bytes, " + std::to_string(available) + " remain)");
    }

    std::FILE* stream_;
    const std::string& name_;
    std::optional<std::int64_t> left_;  // bytes from the start, when known
    // Bytes consumed since construction; offsets in messages count from the stream's position at
    // that moment.
    std::int64_t offset_ = 0;
};

// The objects' vertex counts and buffers must make a readable file.
void checkWritable(std::span<const VertexArrays> objects, const std::string& name) {
    // The object count must fit the int32 written as the file's first field.
    if (objects.size() > static_cast<std::size_t>(INT32_MAX))
        ioError(name, "writeVertexArrays", std::to_string(objects.size()) + " objects do not fit the count");
    for (std::size_t k = 0; k < objects.size(); ++k) {
        const VertexArrays& va = objects[k];
        std::string object = "object " + std::to_string(k + 1);
        if (va.vaCount < 0)
            ioError(name, "hPutBuf",
                    "illegal buffer size (" + std::to_string(std::int64_t{va.vaCount} * 12) + ") of " + object +
                        " (vertex count " + std::to_string(va.vaCount) + "); nothing written");
        if (va.vaCount > maxVertexCount)
            ioError(name, "writeVertexArrays",
                    object + " has " + std::to_string(va.vaCount) + " vertices, more than a file holds (" +
                        std::to_string(maxVertexCount) + "); nothing written");
        // Buffer sizes are checked last, only for counts already known to be in range.
        checkVertexArrays(va, "writeVertexArrays: " + object);
    }
}

void writeChecked(std::FILE* stream, std::span<const VertexArrays> objects, const std::string& name) {
    putInt32(stream, static_cast<std::int32_t>(objects.size()), name);
    for (const VertexArrays& va : objects) {
        // vaCount is non-negative here only because checkWritable ran first; the size_t conversion
        // then keeps its value.
        const auto n = static_cast<std::size_t>(va.vaCount);
        // The flag is 1 exactly when texture coordinates are present, one of the two values the
        // reader accepts.
        putInt32(stream, va.vaTexCoords ? 1 : 0, name);
        putInt32(stream, va.vaCount, name);
        // Positions, normals, then texture coordinates: the order the reader expects.
        writeAll(stream, va.vaPositions.data(), 12 * n, name);
        writeAll(stream, va.vaNormals.data(), 12 * n, name);
        if (va.vaTexCoords) writeAll(stream, va.vaTexCoords->data(), 8 * n, name);
    }
}

struct CloseFile {
    // Closes the stream on every exit path, including exceptions raised by ioError.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, CloseFile>;

// A stream whose bytes go to a replacement file, its failures as errno.
ssize_t writeToReplacement(void* cookie, const char* data, std::size_t size) {
    // A non-zero result of tryWrite is an errno value; returning -1 tells stdio the write failed,
    // so fflush or fwrite reports it.
    if (int e = static_cast<util::replacefile::Replacement*>(cookie)->tryWrite(data, size)) {
        errno = e;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

}  // namespace

// ---- reading -----------------------------------------------------------------

std::vector<VertexArrays> readVertexArrays(std::FILE* stream, const std::string& streamName) {
    Reader in(stream, streamName);
    std::vector<VertexArrays> objects;
    const std::int32_t count = in.int32("the object count");
    // A count of zero or less yields no objects, and nothing after the count is read.
    if (count <= 0) return objects;
    // Every record takes at least its 8 header bytes.
    in.need(std::int64_t{count} * 8, std::to_string(count) + " object records of 8 bytes or more");
    for (std::int32_t k = 1; k <= count; ++k) {
        const std::string object = "object " + std::to_string(k);
        // The record's start offset, named by refuse messages instead of the offset reached after
        // the header.
        const std::int64_t start = in.offset();
        const std::int32_t flag = in.int32("the flag of " + object);
        const std::int32_t n = in.int32("the vertex count of " + object);
        if (n < 0) in.refuse(start, object + " has a negative vertex count " + std::to_string(n));
        if (n > maxVertexCount)
            in.refuse(start, object + " has " + std::to_string(n) + " vertices, more than " +
                                 std::to_string(maxVertexCount) + " (arrays of 2^31 bytes or more)");
        const auto bytes = static_cast<std::size_t>(n) * 12;
        // With flag 1 and n = 10 this asks for 320 bytes; any other flag asks for 24 per vertex.
        in.need(std::int64_t{n} * (flag == 1 ? 32 : 24), "the arrays of " + object);
        VertexArrays va;
        va.vaCount = n;
        va.vaPositions = in.array(bytes, "the positions of " + object);
        va.vaNormals = in.array(bytes, "the normals of " + object);
        if (flag == 1)
            va.vaTexCoords = in.array(static_cast<std::size_t>(n) * 8, "the texture coordinates of " + object);
        else if (flag != 0)
            failure::fatalError(badFlagFailure);
        // Moved, because VertexBuffer cannot be copied.
        objects.push_back(std::move(va));
    }
    return objects;
}

std::vector<VertexArrays> loadVertexArrays(const std::string& name) {
    const std::string path = std::string(vertexArrayFolder) + name;
    // Non-blocking, so that a FIFO does not wait for a writer before it is refused.
    util::regularfile::OpenedFile opened = util::regularfile::openRegularFile(path);
    if (opened.notRegular) ioError(path, "openBinaryFile", "not a regular file");
    if (opened.fd < 0) ioError(path, "openBinaryFile", errnoText(opened.error));
    int fd = opened.fd;
    // On success the FILE owns fd, and FileHandle closes both on return or on a throw from
    // readVertexArrays.
    FileHandle file(::fdopen(fd, "rb"));
    if (!file) {
        // errno is saved before close can change it; the descriptor is still ours here because
        // fdopen failed.
        int e = errno;
        ::close(fd);
        ioError(path, "openBinaryFile", errnoText(e));
    }
    return readVertexArrays(file.get(), path);
}

// ---- writing -----------------------------------------------------------------

void writeVertexArrays(std::FILE* stream, std::span<const VertexArrays> objects, const std::string& streamName) {
    checkWritable(objects, streamName);
    writeChecked(stream, objects, streamName);
}

void writeVertexArraysFile(const std::string& path, std::span<const VertexArrays> objects) {
    checkWritable(objects, path);
    // Held in an optional so its constructor's exception can be caught and converted while out
    // stays in scope.
    std::optional<util::replacefile::Replacement> out;
    try {
        out.emplace(path);
    } catch (const std::system_error& e) {
        ioError(path, "openBinaryFile", errnoText(e.code().value()));
    }
    // Only a write function is given; the stream is write-only and closing it leaves the
    // Replacement to commit.
    FileHandle file(::fopencookie(&*out, "wb", cookie_io_functions_t{nullptr, writeToReplacement, nullptr, nullptr}));
    if (!file) ioError(path, "openBinaryFile", errnoText(errno));
    writeChecked(file.get(), objects, path);
    // Flushing before the close pushes buffered bytes through tryWrite, so a failure still carries
    // errno.
    if (std::fflush(file.get()) != 0) ioError(path, "hPutBuf", errnoText(errno));
    // The stream is closed before commit, so no buffered byte can reach the replacement
    // afterwards.
    file.reset();
    try {
        out->commit();
    } catch (const std::system_error& e) {
        ioError(path, "hClose", errnoText(e.code().value()));
    }
}

// ---- binary values -------------------------------------------------------------

void readExactly(std::FILE* stream, void* into, std::size_t size, const char* operation) {
    std::size_t got = 0;
    if (readAll(stream, into, size, got)) return;
    // The location is empty, so the message begins with the operation name.
    if (std::ferror(stream)) ioError("", operation, errnoText(errno));
    ioError("", operation, "unexpected end of file");
}

// The location is empty, so a refused write reads "hPutBuf: <reason>".
void writeExactly(std::FILE* stream, const void* from, std::size_t size) { writeAll(stream, from, size, ""); }

std::int32_t hGetInt32(std::FILE* stream) {
    unsigned char b[4];
    readExactly(stream, b, 4, "hGetInt32");
    return littleEndianInt32(b);
}

void hPutInt32(std::FILE* stream, std::int32_t v) { putInt32(stream, v, ""); }

}  // namespace mesh
