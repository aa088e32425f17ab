/*
 * Reads and writes the current scene as eight separate cells and keeps named copies in
 * sceneStoreCell. storeSceneAs snapshots the eight cells under a name and overwrites any earlier
 * scene of that name. loadScene copies a stored scene back into the cells; for an unknown name it
 * prints a quoted not-found line and leaves the cells as they are.
 */
#include "state/CurrentScene.hpp"

#include "state/GlobalState.hpp"
#include "util/Failure.hpp"
#include "util/TextForm.hpp"

namespace globalstate {

Scene getCurrentScene() {
    return Scene{sceneHatterCell().read(),   sceneCamCell().read(),      sceneUiviewCell().read(),
                 sceneLightCell().read(),    sceneLight2Cell().read(),   sceneOjjTrafoCell().read(),
                 sceneHatTrafoCell().read(), sceneOjjektCell().read()};
}

void setCurrentScene(const Scene& scene) {
    sceneHatterCell().replace(scene.scene_hatter);
    sceneCamCell().replace(scene.scene_cam);
    sceneUiviewCell().replace(scene.scene_uiview);
    sceneLightCell().replace(scene.scene_light);
    sceneLight2Cell().replace(scene.scene_light2);
    sceneOjjTrafoCell().replace(scene.scene_ojj_trafo);
    sceneHatTrafoCell().replace(scene.scene_hat_trafo);
    sceneOjjektCell().replace(scene.scene_ojjekt);
}

void storeSceneAs(const std::string& name) {
    Scene snapshot = getCurrentScene();
    // The store is copied, changed and replaced as a whole, not edited in place.
    sceneStoreCell().update([&](const SceneStore& old) {
        SceneStore next = old;
        next.insert_or_assign(name, std::move(snapshot));
        return next;
    });
}

std::string sceneNotFoundLine(const std::string& name) {
    return textform::quoted("loadScene: scene \"" + name + "\" not found");
}

void loadScene(const std::string& name) {
    const SceneStore& store = sceneStoreCell().read();
    auto found = store.find(name);
    if (found == store.end()) {
        failure::printLine(sceneNotFoundLine(name));
        return;
    }
    // The eight cells are written from a copy of the stored scene.
    setCurrentScene(Scene(found->second));
}

}  // namespace globalstate
