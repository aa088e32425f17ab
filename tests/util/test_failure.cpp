/*
 * Death tests for how the failure helpers end the process. guardMain runs a body as a program's
 * main and returns its status. An error report exits with 1 and prints nothing. Any other failure
 * exits with 1 and prints the base name of argv[0] with its message. An exception thrown through
 * guardCallback ends the process instead of propagating.
 */
#include "util/Failure.hpp"

#include <gtest/gtest.h>

namespace {

// The name is copied into a std::string so that argv[0] points to writable, null-terminated
// storage.
int runAs(const char* argv0, const std::function<int()>& body) {
    std::string name = argv0;
    char* argv[] = {name.data(), nullptr};
    return failure::guardMain(1, argv, body);
}

void reportAtStartup() {
    runAs("/some/dir/prog", []() -> int { failure::errorReport("no audio device found"); });
}

void fatalAtStartup() {
    runAs("/some/dir/prog", []() -> int { failure::fatalError("struct4 failed"); });
}

TEST(Failure, ErrorReportEndsWithStatus1AndNothingOnStderr) {
    EXPECT_EXIT(reportAtStartup(), testing::ExitedWithCode(1), "^$");
}

TEST(Failure, OtherFailuresGoToStderrWithProgramName) {
    EXPECT_EXIT(fatalAtStartup(), testing::ExitedWithCode(1), "^prog: struct4 failed\n$");
}

TEST(Failure, CallbackGuardEndsProcessInsteadOfUnwinding) {
    EXPECT_EXIT(failure::guardCallback([] { throw std::runtime_error("boom"); }),
                testing::ExitedWithCode(1), "boom");
}

TEST(Failure, GuardMainReturnsBodyStatus) { EXPECT_EQ(runAs("prog", [] { return 7; }), 7); }

}  // namespace
