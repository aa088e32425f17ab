#include "PackFixture.hpp"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "files/MD5.hpp"

namespace packtest {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "packtest-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!::mkdtemp(name.data())) std::abort();
    path = name.data();
}

TempDir::~TempDir() {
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
        f.f_hash = md5::keyedDigest(e.data.data(), packed::digestKey(),
                                    static_cast<std::int32_t>(e.data.size()), packed::keyLength);
        f.f_format = packed::formatFromWord(e.flags);
        f.f_len = static_cast<std::int32_t>(e.data.size());
        std::uint8_t header[packed::entryHeaderSize];
        packed::writeEntryHeader(header, f);
        pack.insert(pack.end(), header, header + sizeof header);
        std::vector<std::uint8_t> data = e.data;
        if (e.flags & 1u)
            md5::xorWithKey(data.data(), packed::scrambleKey(), f.f_len, packed::keyLength);
        pack.insert(pack.end(), data.begin(), data.end());
    }
    return pack;
}

void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

namespace {
std::string quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) {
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
    std::string command = "cd " + quote(workingDirectory.string()) + " && ASAN_OPTIONS=" +
                          quote(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS")
                                                            : "detect_leaks=0") +
                          " " + quote(program.string());
    for (const std::string& a : arguments) command += " " + quote(a);
    command += " >" + quote((capture.path / "out").string()) + " 2>" +
               quote((capture.path / "err").string());
    int raw = std::system(command.c_str());
    RunResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = slurp(capture.path / "out");
    r.err = slurp(capture.path / "err");
    return r;
}

fs::path installExecutable(const std::string& name, const fs::path& dir) {
    fs::path target = dir / name;
    fs::copy_file(fs::path(TOVEN_BIN_DIR) / name, target, fs::copy_options::overwrite_existing);
    return target;
}

std::string hexOf(const std::uint8_t* bytes, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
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
        std::snprintf(group, sizeof group, "%02x%02x%02x%02x", b[3], b[2], b[1], b[0]);
        if (w) out += ':';
        out += group;
    }
    return out;
}

}  // namespace packtest
