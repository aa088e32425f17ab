#include "demo/Demo.hpp"
#include "util/Failure.hpp"

int main(int argc, char** argv) { return failure::guardMain(argc, argv, demo::demoMain); }
