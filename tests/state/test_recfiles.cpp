// The parameter file, the scene store file and their backups, in a working
// directory of the test's own with a data pack of the test's own.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "Caught.hpp"
#include "Files.hpp"
#include "PackFixture.hpp"
#include "Process.hpp"
#include "state/Clock.hpp"
#include "state/CurrentScene.hpp"
#include "state/GlobalState.hpp"
#include "state/RecFiles.hpp"
#include "state/RecordText.hpp"
#include "util/Failure.hpp"
#include "util/TextForm.hpp"

namespace {

using namespace globalstate;
namespace fs = std::filesystem;
using testsupport::messageOf;
using testsupport::inChild;
using testsupport::readText;

// Printed form of params. Saved files are compared with it byte for byte.
const std::string paramsText = R"([(0.0,False,"size",0,1.5),(16.0,True,"dummy",7,-0.25)])";
const ParamSet params{ParamEvent{0.0f, false, "size", 0, 1.5f}, ParamEvent{16.0f, true, "dummy", 7, -0.25f}};

// Starts from the current scene and changes the object and camera distance, so stored scenes
// differ from each other.
Scene namedScene(const std::string& object) {
    Scene s = getCurrentScene();
    s.scene_ojjekt = object;
    s.scene_cam.targeted_dist = 2.5f;
    return s;
}

// Each helper runs f and returns the message of the named exception type, so tests compare message
// text.
std::string ioErrorOf(const std::function<void()>& f) { return messageOf<std::system_error>(f); }
std::string reportOf(const std::function<void()>& f) { return messageOf<failure::ErrorReport>(f); }

class RecFiles : public testing::Test {
protected:
    // Relative paths such as Rec/params.txt resolve inside a fresh temporary directory. Both cells
    // are emptied, and the pack holds valid params text and an empty store.
    void SetUp() override {
        previous_ = fs::current_path();
        fs::current_path(work_.path);
        paramSetCell().replace({});
        sceneStoreCell().replace({});
        pack_ = packtest::installPack({{paramsFileName, paramsText}, {storeFileName, "fromList []"}});
    }
    // Restores the working directory before work_ is destroyed.
    void TearDown() override { fs::current_path(previous_); }

    static void installEntries(const std::string& paramsEntry, const std::string& storeEntry) {
        // pack_ is static so lambdas and static helpers can reach it. Assigning the new unique_ptr
        // destroys the previous pack's TempDir.
        pack_ = packtest::installPack({{paramsFileName, paramsEntry}, {storeFileName, storeEntry}});
    }

    // The names in a directory of the working directory, sorted.
    std::vector<std::string> namesIn(const std::string& dir) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(work_.path / dir))
            names.push_back(entry.path().filename().string());
        // Sorted so comparisons do not depend on directory iteration order.
        std::sort(names.begin(), names.end());
        return names;
    }

    void writeOld(const std::string& path, const std::string& text) const {
        testsupport::writeText(work_.path / path, text);
    }

    testsupport::TempDir work_;
    fs::path previous_;
    static inline std::unique_ptr<testsupport::TempDir> pack_;
};

TEST_F(RecFiles, EmptyValuesSaveAsTheirBareFormsAndASaveReplacesTheFile) {
    fs::create_directory("Rec");
    saveParams();
    saveSceneStore();
    EXPECT_EQ(readText("Rec/params.txt"), "[]");
    EXPECT_EQ(readText("Rec/store.txt"), "fromList []");
    // 11 bytes is exactly "fromList []": the save adds no trailing newline.
    EXPECT_EQ(fs::file_size("Rec/store.txt"), 11u);

    paramSetCell().replace(params);
    saveParams();
    EXPECT_EQ(readText("Rec/params.txt"), paramsText);
    saveParams();
    EXPECT_EQ(readText("Rec/params.txt"), paramsText);
    paramSetCell().replace({});
    saveParams();
    EXPECT_EQ(readText("Rec/params.txt"), "[]");
    // Repeated saves rewrite the file in place of the old text and leave no other names in Rec.
    EXPECT_EQ(namesIn("Rec"), (std::vector<std::string>{"params.txt", "store.txt"}));
}

TEST_F(RecFiles, LoadingReadsOnlyThePackAndParsesAtTheFirstUse) {
    const SceneStore store{{"b", namedScene("bee")}, {"a", namedScene("ay")}};
    // Leading spaces, CRLF and a trailing newline must all be accepted. The old Rec/params.txt and
    // the old store cell must play no part in the result.
    installEntries("  " + paramsText + "\r\n", showSceneStore(store) + "\n");
    fs::create_directory("Rec");
    writeOld("Rec/params.txt", "[(1.0,False,\"loose\",0,1.0)]");
    sceneStoreCell().replace({{"old", namedScene("old")}});

    loadParams();
    loadSceneStore();
    // Loading only defers the text; parsing waits for the first use.
    EXPECT_TRUE(paramSetCell().isDeferred());
    EXPECT_TRUE(sceneStoreCell().isDeferred());
    setPlayRange(0.0f, 4.0f);  // arming playback is a use
    EXPECT_FALSE(paramSetCell().isDeferred());
    EXPECT_EQ(getParamSet(), params);
    ASSERT_EQ(pendingEvents().size(), 1u);
    // After arming over 0 to 4, only the beat-16 event remains pending.
    EXPECT_EQ(pendingEvents()[0].beat, 16.0f);

    loadScene("b");  // so is a scene lookup; the old store is gone, not merged
    EXPECT_FALSE(sceneStoreCell().isDeferred());
    EXPECT_EQ(sceneStoreCell().read(), store);
    EXPECT_EQ(getCurrentScene().scene_ojjekt, "bee");
}

TEST_F(RecFiles, DamagedEntryLoadsAndFailsAtEveryUseUntilTheNextLoad) {
    fs::create_directory("Rec");
    writeOld("Rec/params.txt", "old params");
    writeOld("Rec/store.txt", "old store");
    // Trailing text after a valid value makes each entry unreadable. Loading still succeeds, and
    // the failure surfaces at use.
    installEntries(paramsText + " x", "fromList [] []");
    loadParams();
    loadSceneStore();

    // Two rounds show a failed use does not clear the damaged state: every use fails again until a
    // new load.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(reportOf([] { saveParams(); }), textform::noReadingMessage);
        EXPECT_EQ(reportOf([] { backupSceneStore(); }), textform::noReadingMessage);
        EXPECT_EQ(reportOf([] { saveSceneStore(); }), textform::noReadingMessage);
        EXPECT_EQ(reportOf([] { setPlayRange(0.0f, 1.0f); }), textform::noReadingMessage);
        EXPECT_EQ(reportOf([] { storeSceneAs("new"); }), textform::noReadingMessage);
    }
    // No failed use touched the files in Rec or left extra names there.
    EXPECT_EQ(readText("Rec/params.txt"), "old params");
    EXPECT_EQ(readText("Rec/store.txt"), "old store");
    EXPECT_EQ(namesIn("Rec"), (std::vector<std::string>{"params.txt", "store.txt"}));

    installEntries(paramsText, "fromList []");
    loadParams();
    loadSceneStore();
    saveParams();
    saveSceneStore();
    EXPECT_EQ(readText("Rec/params.txt"), paramsText);
    EXPECT_EQ(readText("Rec/store.txt"), "fromList []");
}

TEST_F(RecFiles, MissingDirectoryIsAnIoErrorNamingThePath) {
    sceneStoreCell().replace({{"kept", namedScene("kept")}});
    // Without a Rec directory the message is "cannot create", the path and the system error text.
    EXPECT_EQ(ioErrorOf([] { saveParams(); }), "cannot create Rec/params.txt: No such file or directory");
    const std::time_t before = std::time(nullptr);
    // The backup name carries the second it runs, so one of the two stamps taken around the call
    // must match.
    const std::string message = ioErrorOf([] { backupSceneStore(); });
    const std::time_t after = std::time(nullptr);
    EXPECT_TRUE(message == "cannot create " + backupPath("RecBackup/scenes", before) + ": No such file or directory" ||
                message == "cannot create " + backupPath("RecBackup/scenes", after) + ": No such file or directory")
        << message;
    EXPECT_EQ(sceneStoreCell().read().size(), 1u);
    // The failed save and backup created nothing, not even the missing directories, and the store
    // cell survived.
    EXPECT_TRUE(fs::is_empty(work_.path));
}

TEST_F(RecFiles, FailedSaveLeavesTheOldFileAndNoTemporary) {
    struct Case {
        const char* what;
        bool readOnly;      // the old file's permission bits
        void (*inChild)();  // the child's set-up before it saves
        const char* message;
    };
    // Each case runs in a child process because setrlimit and setuid change the whole process and
    // cannot be undone in it. Exit code 3 means the set-up failed, 4 a wrong message and 0 the
    // expected one.
    const Case cases[] = {
        // The new text is longer than a file may grow.
        {"write fails", false, [] {
             ::signal(SIGXFSZ, SIG_IGN);
             const rlimit limit{16, 16};
             if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
         },
         "cannot write Rec/params.txt: File too large"},
        // As root every file is writable: the check runs as an ordinary user.
        {"read-only file", true, [] {
             // 65534 is used only when running as root. As an ordinary user the read-only bits are
             // enough.
             if (::getuid() == 0 && ::setuid(65534) != 0) std::_Exit(3);
         },
         "cannot write Rec/params.txt: Permission denied"},
    };
    fs::create_directory("Rec");
    // Full permission bits on both directories let an unprivileged child still create files there,
    // so only the file's own bits can refuse the write.
    fs::permissions(work_.path, fs::perms::all);
    fs::permissions("Rec", fs::perms::all);
    paramSetCell().replace(params);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeOld("Rec/params.txt", "old params");
        if (c.readOnly)
            fs::permissions("Rec/params.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        const int rc = inChild([&c] {
            c.inChild();
            const std::string message = ioErrorOf([] { saveParams(); });
            std::cerr << "child: " << message << "\n";
            return message == c.message ? 0 : 4;
        });
        EXPECT_EQ(rc, 0);
        // After either failure the old text is intact and no temporary name remains in Rec.
        EXPECT_EQ(readText("Rec/params.txt"), "old params");
        EXPECT_EQ(namesIn("Rec"), (std::vector<std::string>{"params.txt"}));
        // Removed so the next case starts from a fresh file with normal permissions.
        fs::remove("Rec/params.txt");
    }
}

// The saves write where an open for writing would: through a symbolic link
// to the file it names, into both names of a hard-linked file, keeping its
// permission bits.
TEST_F(RecFiles, SavesWriteTheFileTheNameLeadsTo) {
    fs::create_directories("Rec");
    fs::create_directories("RecBackup");
    writeOld("shared.txt", "old params");
    fs::permissions("shared.txt", fs::perms::owner_read | fs::perms::owner_write);
    // The link target is relative to Rec, so it resolves to the shared.txt in the working
    // directory.
    fs::create_symlink("../shared.txt", "Rec/params.txt");
    writeOld("Rec/store.txt", "old store");
    fs::create_hard_link("Rec/store.txt", "RecBackup/store-link.txt");
    paramSetCell().replace(params);
    sceneStoreCell().replace({{"kept", namedScene("kept")}});
    saveParams();
    saveSceneStore();
    EXPECT_TRUE(fs::is_symlink("Rec/params.txt"));
    EXPECT_EQ(readText("shared.txt"), paramsText);
    // The save must not reset the owner-only read and write bits.
    EXPECT_EQ(fs::status("shared.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    const std::string store = showSceneStore(sceneStoreCell().read());
    EXPECT_EQ(readText("Rec/store.txt"), store);
    EXPECT_EQ(readText("RecBackup/store-link.txt"), store);
    // Both names still share one file with the new text, so the save wrote through the existing
    // file rather than putting a new file under the name.
    EXPECT_EQ(fs::hard_link_count("Rec/store.txt"), 2u);
    EXPECT_EQ(namesIn("Rec"), (std::vector<std::string>{"params.txt", "store.txt"}));
    EXPECT_EQ(namesIn("RecBackup"), (std::vector<std::string>{"store-link.txt"}));
}

TEST_F(RecFiles, BackupNamesCarryTheUtcStamp) {
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone ? zone : "";
    // XST-9 is a POSIX TZ value for nine hours east of UTC. The expected names are UTC, so local
    // time must not leak into them.
    setenv("TZ", "XST-9", 1);  // nine hours east of UTC
    tzset();
    // Names take the form prefix_-_YYYY_MM_DD_-_HH_MM_SS.txt under RecBackup.
    EXPECT_EQ(backupPath(paramsBackupPrefix, 1270398005), "RecBackup/params_-_2010_04_04_-_16_20_05.txt");
    EXPECT_EQ(backupPath(scenesBackupPrefix, 946684800), "RecBackup/scenes_-_2000_01_01_-_00_00_00.txt");
    // Restores the caller's TZ, or its absence, so later tests see the same local time.
    if (zone) setenv("TZ", savedZone.c_str(), 1); else unsetenv("TZ");
    tzset();

    fs::create_directory("RecBackup");
    paramSetCell().replace(params);
    const std::time_t before = std::time(nullptr);
    backupParams();
    backupSceneStore();
    const std::time_t after = std::time(nullptr);
    for (const std::string& name : namesIn("RecBackup")) {
        const std::string path = "RecBackup/" + name;
        const bool isParams = name.rfind("params", 0) == 0;
        const char* prefix = isParams ? paramsBackupPrefix : scenesBackupPrefix;
        // Fixed-width, zero-padded stamps sort like the times they show, so string bounds from the
        // stamps before and after bracket the real name.
        EXPECT_GE(path, backupPath(prefix, before));
        EXPECT_LE(path, backupPath(prefix, after));
        // The store cell is empty here, so its backup holds the bare empty form.
        EXPECT_EQ(readText(path), isParams ? paramsText : "fromList []");
    }
    EXPECT_EQ(namesIn("RecBackup").size(), 2u);
}

}  // namespace
