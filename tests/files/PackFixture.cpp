/*
 * Helpers for the pack tests: a temporary directory made with mkdtemp and removed recursively when
 * it goes out of scope, pack bytes built entry by entry with the header writer and keyed digest,
 * plain binary file I/O, a hand-assembled JPEG whose segments can be dropped or altered, and a
 * runner that starts a program through the shell. buildPack uses the same key tables as the code
 * under test, so a pack it makes reads back only if both sides agree on the header layout, the
 * digest and the scrambling. run quotes every piece in single quotes, sends output to files in its
 * own TempDir, and reports a signal death as 128 plus the signal number.
 */
#include "PackFixture.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/MD5.hpp"

namespace packtest {

TempDir::TempDir() {
    // mkdtemp needs a writable, NUL-terminated buffer ending in XXXXXX, which it rewrites in
    // place, so the name is copied back into path afterwards; on failure the process aborts.
    std::string pattern = (fs::temp_directory_path() / "packtest-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) std::abort();
    path = name.data();
}

TempDir::~TempDir() {
    // The error_code overload keeps a failing removal from throwing inside a destructor.
    std::error_code ec;
    fs::remove_all(path, ec);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> buildPack(const std::vector<Entry>& entries) {
    using namespace files;
    std::vector<std::uint8_t> pack;
    for (const Entry& e : entries) {
        packed::File f;
        f.f_name = e.name;
        // The digest covers the plain bytes, before any scrambling.
        f.f_hash = md5::keyedDigest(e.data.data(), packed::digestKey(),
                                    static_cast<std::int32_t>(e.data.size()), packed::keyLength);
        // The flags go through formatFromWord, so only the bits a Format keeps reach the header.
        f.f_format = packed::formatFromWord(e.flags);
        f.f_len = static_cast<std::int32_t>(e.data.size());
        std::uint8_t header[packed::entryHeaderSize];
        packed::writeEntryHeader(header, f);
        pack.insert(pack.end(), header, header + sizeof header);
        std::vector<std::uint8_t> data = e.data;
        // Bit 0 of flags selects scrambling; the XOR covers f_len bytes, with the key restarting
        // every keyLength bytes.
        if (e.flags & 1u)
            md5::xorWithKey(data.data(), packed::scrambleKey(), f.f_len, packed::keyLength);
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return pack;
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    // The parent directories are created first; trunc replaces any earlier contents.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // istreambuf_iterator reads raw bytes with no whitespace skipping; a missing file gives an
    // empty vector.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

namespace {

// Writes a 16-bit value big-endian, as JPEG lengths and dimensions are stored.
void put16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void jpegSegment(std::vector<std::uint8_t>& out, int marker, const std::vector<std::uint8_t>& body) {
    out.push_back(0xFF);
    out.push_back(static_cast<std::uint8_t>(marker));
    // The length counts its own two bytes but not the marker, so a 65-byte body is stored as 67.
    put16(out, static_cast<int>(body.size()) + 2);
    out.insert(out.end(), body.begin(), body.end());
}

}  // namespace

std::vector<std::uint8_t> TestJpeg::build() const {
    // SOI marker, then an optional DQT: 0x00 selects 8-bit precision table 0, followed by 64 ones.
    std::vector<std::uint8_t> out{0xFF, 0xD8};
    if (defineQuant) {
        std::vector<std::uint8_t> q{0x00};
        q.insert(q.end(), 64, 1);
        jpegSegment(out, 0xDB, q);
    }
    out.insert(out.end(), between.begin(), between.end());
    // SOF0 body: precision 8, height, width, then one component with id 1, sampling 0x11 and
    // quantization table 0.
    std::vector<std::uint8_t> frame{8};
    put16(frame, height);
    put16(frame, width);
    frame.insert(frame.end(), {1, 1, 0x11, 0});
    jpegSegment(out, 0xC0, frame);
    // DHT body starting with 0x00 (DC class, table 0), sixteen code-length counts of which only
    // length 1 has one code, and one symbol value 0.
    std::vector<std::uint8_t> tables{0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (defineAc) {
        // 0x10 is AC class, table 0; one zero symbol byte follows for each code that acCounts
        // declares.
        tables.push_back(0x10);
        tables.insert(tables.end(), acCounts.begin(), acCounts.end());
        int codes = 0;
        for (std::uint8_t c : acCounts) codes += c;
        tables.insert(tables.end(), static_cast<std::size_t>(codes), 0);
    }
    jpegSegment(out, 0xC4, tables);
    // SOS body: one component with id 1, and a selector byte whose high nibble (DC table 0) and
    // low nibble (AC table scanAcTable) pick the tables; spectral range 0..63, approximation 0.
    jpegSegment(out, 0xDA, {1, 1, static_cast<std::uint8_t>(scanAcTable), 0, 63, 0});
    out.insert(out.end(), scanData.begin(), scanData.end());
    if (endMarker) out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

namespace {
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
        // Each ' becomes '\'' (close the quote, escaped quote, reopen), so it's turns into
        // 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

RunResult run(const fs::path& program, const std::vector<std::string>& arguments,
              const fs::path& workingDirectory) {
    TempDir capture;
    // The caller's ASAN_OPTIONS is passed through when set; otherwise leak detection is turned off
    // for the child.
    std::string command = "cd " + quote(workingDirectory.string()) + " && ASAN_OPTIONS=" +
                          quote(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS")
                                                            : "detect_leaks=0") +
                          " " + quote(program.string());
    for (const std::string& a : arguments) command += " " + quote(a);
    command += " >" + quote((capture.path / "out").string()) + " 2>" +
               quote((capture.path / "err").string());
    int raw = std::system(command.c_str());
    RunResult r;
    // std::system returns a wait status: a normal exit gives its code, and a death by signal 11
    // gives 139.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    // Both files are read before capture is destroyed, since its destructor deletes them.
    r.out = slurp(capture.path / "out");
    r.err = slurp(capture.path / "err");
    return r;
}

fs::path installExecutable(const std::string& name, const fs::path& dir) {
    fs::path target = dir / name;
    // TOVEN_BIN_DIR is a build-time macro; overwrite_existing lets repeated installs into the same
    // directory succeed.
    fs::copy_file(fs::path(TOVEN_BIN_DIR) / name, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string hexOf(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
        // High nibble first, so 0x3a gives "3a".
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
        // Each group prints its four bytes in reverse, reading them as a little-endian word:
        // stored 01 02 03 04 becomes "04030201". The buffer holds 8 digits plus NUL.
        std::snprintf(group, sizeof group, "%02x%02x%02x%02x", b[3], b[2], b[1], b[0]);
        if (w) out += ':';
        out += group;
    }
    return out;
}

}  // namespace packtest
