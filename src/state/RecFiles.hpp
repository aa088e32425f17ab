// The parameter file and the scene store file, and their backups.
//
//   Rec/params.txt                 the parameter set, e.g. [(0.0,False,"size",0,1.5)]
//   Rec/store.txt                  the scene store, e.g. fromList [("a",Scene {...})]
//   RecBackup/params<stamp>.txt    copies of the two, <stamp> the UTC time of the
//   RecBackup/scenes<stamp>.txt    backup as "_-_%Y_%m_%d_-_%H_%M_%S"
//
// Each file holds exactly the printed text form (state/RecordText), one line
// of printable ASCII with no newline. Loading reads only the data pack's
// entries of the two names; saving writes only loose files of those paths
// relative to the working directory, and creates no directory.
//
// A load does not parse: the cell holds the entry's text until its value is
// first needed, and a text that does not parse raises the whole-text read's
// error report at that use and at every later one, until the next load.
//
// A write replaces the file as util/ReplaceFile does: through its symbolic
// links, whole or not at all, except for a file with a second hard link or in
// a directory that may not be written, which is written in place. A failure
// (a missing directory, a read-only file, a full disk) is raised as
// std::system_error naming the path; the old file stays as it was where the
// file was replaced whole. A value that does not parse fails before any file
// is touched.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace globalstate {

inline constexpr const char* paramsFileName = "Rec/params.txt";
inline constexpr const char* storeFileName = "Rec/store.txt";
inline constexpr const char* paramsBackupPrefix = "RecBackup/params";
inline constexpr const char* scenesBackupPrefix = "RecBackup/scenes";

// paramSetCell := the pack entry "Rec/params.txt", parsed at its first use.
void loadParams();
// sceneStoreCell := the pack entry "Rec/store.txt", parsed at its first use;
// not merged with the scenes stored before.
void loadSceneStore();

// The printed parameter set, or scene store, as the whole file at path.
void writeShownFile(const std::string& path);
void writeShownStoreFile(const std::string& path);

void saveParams();      // writeShownFile("Rec/params.txt")
void saveSceneStore();  // writeShownStoreFile("Rec/store.txt")
void backupParams();      // writeShownFile(backupPath("RecBackup/params", now))
void backupSceneStore();  // writeShownStoreFile(backupPath("RecBackup/scenes", now))

// prefix + the UTC stamp of t + ".txt".
std::string backupPath(std::string_view prefix, std::time_t t);

}  // namespace globalstate
