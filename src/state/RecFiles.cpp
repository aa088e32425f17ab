#include "state/RecFiles.hpp"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "files/Packed.hpp"
#include "files/ReplaceFile.hpp"
#include "state/GlobalState.hpp"
#include "state/RecordText.hpp"
#include "util/Misc.hpp"

namespace globalstate {

namespace {

// The text is complete before the file is touched; an existing file that may
// not be written is refused, as opening it for writing would be.
void writeWhole(const std::string& path, const std::string& text) {
    if (::access(path.c_str(), F_OK) == 0 && ::access(path.c_str(), W_OK) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot write " + path);
    files::replacefile::replaceFile(path, text);
}

}  // namespace

void loadParams() {
    std::string text = files::packed::readPackedString(paramsFileName);
    paramSetCell().replaceDeferred([text = std::move(text)] { return readParamEvents(text); });
}

void loadSceneStore() {
    std::string text = files::packed::readPackedString(storeFileName);
    sceneStoreCell().replaceDeferred([text = std::move(text)] { return readSceneStore(text); });
}

void writeShownFile(const std::string& path) { writeWhole(path, showParamEvents(paramSetCell().read())); }

void writeShownStoreFile(const std::string& path) { writeWhole(path, showSceneStore(sceneStoreCell().read())); }

void saveParams() { writeShownFile(paramsFileName); }

void saveSceneStore() { writeShownStoreFile(storeFileName); }

std::string backupPath(std::string_view prefix, std::time_t t) {
    std::string path(prefix);
    path += misc::timeStampAt(t);
    path += ".txt";
    return path;
}

void backupParams() { writeShownFile(backupPath(paramsBackupPrefix, std::time(nullptr))); }

void backupSceneStore() { writeShownStoreFile(backupPath(scenesBackupPrefix, std::time(nullptr))); }

}  // namespace globalstate
