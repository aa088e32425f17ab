// packwriter FILE...: writes stuff.dat beside this executable, one scrambled
// entry per file, each stored under its argument as the entry name.
#include <string>
#include <vector>

#include "files/PackWriter.hpp"
#include "util/Failure.hpp"
#include "util/ReplaceFile.hpp"

int main(int argc, char** argv) {
    util::replacefile::removeTemporaryOnSignals();
    return failure::guardMain(argc, argv, [&] {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        return files::packwriter::writePackFile(arguments);
    });
}
