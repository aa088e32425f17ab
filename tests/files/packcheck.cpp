// packcheck [--base] [NAME | --image=NAME | --seek=NAME]...: starts like the
// demo (reads and verifies the pack beside this executable), then reads the
// named entries and prints one line about each.
#include <cstdio>
#include <string>
#include <vector>

#include "files/ExePath.hpp"
#include "files/MD5.hpp"
#include "files/Packed.hpp"
#include "util/Failure.hpp"

using namespace files;

// --base is only recognised as the first argument; the base path is printed before and after
// initPackedFiles, so the output shows it on both sides of initialisation.
int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    bool showBase = !arguments.empty() && arguments.front() == "--base";
    if (showBase) {
        arguments.erase(arguments.begin());
        failure::printLine("base before: " + exepath::getBasePath());
    }
    packed::initPackedFiles();
    return failure::guardMain(argc, argv, [&] {
        if (showBase) failure::printLine("base after: " + exepath::getBasePath());
        for (const std::string& a : arguments) {
            // rfind(prefix, 0) == 0 tests whether the argument starts with the prefix; substr(8)
            // then drops the 8-character "--image=".
            if (a.rfind("--image=", 0) == 0) {
                packed::DecodedImage img = packed::fromRight(packed::loadPackedImage(a.substr(8)));
                failure::printLine(a.substr(8) + ": " + std::to_string(img.width) + "x" +
                                   std::to_string(img.height) + "x" + std::to_string(img.channels));
            } else if (a.rfind("--seek=", 0) == 0) {
                packed::PackStream s = packed::seekPackedEntry(a.substr(7));
                // Prints the file position the seek left the entry's stream at; substr(7) drops
                // "--seek=".
                failure::printLine(a.substr(7) + ": at " + std::to_string(std::ftell(s.get())));
            } else {
                // Any other argument is read whole as an entry name, and its size and MD5 in word
                // form are printed.
                std::string text = packed::readPackedString(a);
                failure::printLine(a + ": " + std::to_string(text.size()) + " bytes " +
                                   md5::showMD5(md5::md5OfBuffer(
                                       text.data(), static_cast<std::int32_t>(text.size()))));
            }
        }
        return 0;
    });
}
