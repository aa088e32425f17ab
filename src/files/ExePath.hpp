// The base path: the running executable's directory, with its trailing
// separator, which every file beside the executable (the pack, the music) is
// joined to. "./" until initBasePath has run.
#pragma once

#include <string>
#include <string_view>

namespace files::exepath {

std::string getBasePath();
void setBasePath(const std::string& path);

// Sets the base path from /proc/self/exe. When that path does not name an
// existing regular file, prints "fatal error: demo executable not found" and
// ends the process with exit status 1. When the path cannot be obtained at
// all, raises a fatal error.
void initBasePath();

// The running executable's full path (symbolic links resolved).
std::string executablePath();

// Splits a path at its last '/': the directory including that separator
// (empty when there is none) and the file name after it.
struct SplitPath {
    std::string directory;
    std::string fileName;
};
SplitPath splitFileName(std::string_view path);

// Joins a relative name to a directory: an absolute b is returned as is; an
// empty side gives the other; otherwise a, a '/' unless a already ends in one,
// then b.
std::string joinPath(std::string_view a, std::string_view b);

}  // namespace files::exepath
