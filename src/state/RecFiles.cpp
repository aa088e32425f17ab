/*
 * Connects the parameter set and the scene store to their files. Loads hand the pack text to the
 * deferred cells as parse closures, and saves and backups print the current value and replace the
 * file with it.
 */
#include "state/RecFiles.hpp"

#include <string>

#include "files/Packed.hpp"
#include "state/GlobalState.hpp"
#include "state/RecordText.hpp"
#include "util/Misc.hpp"
#include "util/ReplaceFile.hpp"

namespace globalstate {

void loadParams() {
    std::string text = files::packed::readPackedString(paramsFileName);
    // The text is moved into the closure, which owns it until the first read parses it.
    paramSetCell().replaceDeferred([text = std::move(text)] { return readParamEvents(text); });
}

void loadSceneStore() {
    std::string text = files::packed::readPackedString(storeFileName);
    sceneStoreCell().replaceDeferred([text = std::move(text)] { return readSceneStore(text); });
}

// The text is complete before the file is touched.
void writeShownFile(const std::string& path) {
    util::replacefile::replaceFile(path, showParamEvents(paramSetCell().read()));
}

void writeShownStoreFile(const std::string& path) {
    util::replacefile::replaceFile(path, showSceneStore(sceneStoreCell().read()));
}

void saveParams() { writeShownFile(paramsFileName); }

void saveSceneStore() { writeShownStoreFile(storeFileName); }

std::string backupPath(std::string_view prefix, std::time_t t) {
    std::string path(prefix);
    path += misc::timeStampAt(t);
    path += ".txt";
    return path;
}

// Two backupParams calls in the same second produce the same path, so the second replaces the
// first.
void backupParams() { writeShownFile(backupPath(paramsBackupPrefix, std::time(nullptr))); }

void backupSceneStore() { writeShownStoreFile(backupPath(scenesBackupPrefix, std::time(nullptr))); }

}  // namespace globalstate
