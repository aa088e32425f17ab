#include "demo/Demo.hpp"
#include "util/Failure.hpp"
#include "util/ReplaceFile.hpp"

int main(int argc, char** argv) {
    // A save beyond the file-size limit fails as a write error instead of ending the demo.
    util::replacefile::failWritesAtSizeLimit();
    return failure::guardMain(argc, argv, demo::demoMain);
}
