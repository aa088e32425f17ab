// The current scene and the scene store. The current scene lives field by
// field in the eight current-scene cells (sceneHatterCell .. sceneOjjektCell,
// whose defaults form the default scene); the store maps scene names, compared
// exactly, to scenes.
#pragma once

#include <string>

#include "state/Records.hpp"

namespace globalstate {

// The scene the eight cells hold now.
Scene getCurrentScene();

// Replaces the eight cells with the scene's fields, in field order.
void setCurrentScene(const Scene& scene);

// Stores a snapshot of the current scene under the name, replacing the scene
// stored under it before.
void storeSceneAs(const std::string& name);

// Makes the scene stored under the name current. A name the store lacks
// changes nothing and prints, as one quoted string,
//   "loadScene: scene \"<name>\" not found"
void loadScene(const std::string& name);

// That line for a name.
std::string sceneNotFoundLine(const std::string& name);

}  // namespace globalstate
