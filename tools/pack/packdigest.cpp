// packdigest FILE...: prints the keyed digest that a pack entry of each file's
// content carries.
#include <string>
#include <vector>

#include "files/PackWriter.hpp"
#include "util/Failure.hpp"

int main(int argc, char** argv) {
    return failure::guardMain(argc, argv, [&] {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        return files::packwriter::printFileDigests(arguments);
    });
}
