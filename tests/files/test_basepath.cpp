/*
 * Tests the path helpers in files::exepath: splitting a path at its last '/', joining a directory
 * with a name, and finding this test program's own path. Each table of cases is checked in a loop
 * that prints the input on failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "files/ExePath.hpp"

using namespace files::exepath;

TEST(BasePath, SplitAtTheLastSlash) {
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
    };
    // The directory keeps its trailing slash; with no slash the directory is empty, and with a
    // trailing slash the file name is empty.
    const Case cases[] = {
        {"/opt/show/tovenquist", "/opt/show/", "tovenquist"},
        {"/tovenquist", "/", "tovenquist"},
        {"tovenquist", "", "tovenquist"},
        {"/odd\\dir/player", "/odd\\dir/", "player"},  // a backslash is a name character here
        {"/a//b/", "/a//b/", ""},
    };
    for (const Case& c : cases) {
        SplitPath s = splitFileName(c.path);
        EXPECT_EQ(s.directory, c.directory) << c.path;
        EXPECT_EQ(s.fileName, c.fileName) << c.path;
    }
}

TEST(BasePath, JoinInsertsOneSeparatorWhereNeeded) {
    struct Case {
        const char* a;
        const char* b;
        const char* joined;
    };
    // A '/' is added only when a is non-empty and lacks one; an empty b returns a unchanged, and
    // an absolute b replaces a.
    const Case cases[] = {
        {"/opt/show/", "stuff.dat", "/opt/show/stuff.dat"},
        {"/opt/show", "stuff.dat", "/opt/show/stuff.dat"},
        {"./", "stuff.dat", "./stuff.dat"},
        {"", "zene.ogg", "zene.ogg"},
        {"/opt/show/", "", "/opt/show/"},
        {"/opt/show/", "/abs/zene.ogg", "/abs/zene.ogg"},
    };
    for (const Case& c : cases) EXPECT_EQ(joinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(BasePath, ExecutablePathIsThisTestProgram) {
    std::string self = executablePath();
    // The check depends on the test binary being named files_tests, and the path must be absolute.
    EXPECT_EQ(splitFileName(self).fileName, "files_tests");
    EXPECT_EQ(self.front(), '/');
}
