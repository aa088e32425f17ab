// The two command-line tools of the data pack: the writer, which builds
// "stuff.dat" in the executable's directory from the files named on its
// command line (each argument is both the input path and the stored entry
// name), and the digest tool, which prints the keyed digest of each named
// file. Every entry the writer produces is scrambled.
#pragma once

#include <string>
#include <vector>

#include "files/Packed.hpp"
#include "util/ReplaceFile.hpp"

namespace files::packwriter {

// Writes the pack through util/ReplaceFile, committed only once every entry
// has been written. Refuses (fatal error, nothing left behind, no "ok.") an
// argument that names no regular file, a name longer than 60 bytes, an input
// of 2^31 bytes or more, and a pack that would reach 2^31 bytes. Returns the
// exit status.
int writePackFile(const std::vector<std::string>& arguments);

// Writes one entry (88-byte header, scrambled data) for the file `name`, read
// from its open regular file `input` (closed here), to the output;
// `packSize` is the number of bytes already written, used to keep the pack
// below 2^31 bytes. Returns the entry's record with f_offset = 0.
packed::File packOneFile(util::replacefile::Replacement& output, const std::string& name, int input,
                         std::int64_t packSize);

// One "<argument> -> <digest>" line per argument, then "ok.". Returns the exit
// status.
int printFileDigests(const std::vector<std::string>& arguments);

}  // namespace files::packwriter
