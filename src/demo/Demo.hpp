// The top of the program: the hand-over to the framework's launcher, the
// keyboard callback and the one-time start-up.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/Base.hpp"

namespace demo {

extern const char* const windowTitle;
extern const char* const musicFileName;

// The seven pictures, in loading order.
const std::vector<std::string>& demoTextureList();

// Program name -> (vertex shader names, fragment shader names).
using ProgramTable = std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>>;
const ProgramTable& shaderProgramTable();
// The shader names of all programs in program-name order, first occurrence kept.
const std::vector<std::string>& vertexShaderNames();
const std::vector<std::string>& fragmentShaderNames();

// "window resolution = (fw,fh)"
std::string windowResolutionLine(int fw, int fh);

void keyboardCallback(framework::opengl::base::InputKey key, framework::opengl::base::KeyDirection direction,
                      framework::opengl::base::KeyModifiers modifiers);
void initDemo();
void setupDemo();
// The start-up's loading of the shaders: the sources of vertexShaderNames and
// fragmentShaderNames read from the pack and compiled into the shader
// registries, nothing linked, as setupGraphics loads them before it links.
// Nothing in the demo calls it.
void loadDemoShaders();
// The start-up's graphics, everything but the music: the pictures, the
// picture size (printed), the render targets, the growing structures and the
// shader programs ("shaders linked ok"). setupDemo runs it between opening
// the music and starting it.
void setupGraphics();

// The render targets of the start-up, for a picture of the given size: the
// two post-processing textures and the deformation and noise textures, then
// the framebuffer object and the depth renderbuffer and the clear of both
// post-processing textures, all stored in the global state's cells.
void createPostTargets(framework::opengl::base::Size picture);
void createFramebufferTargets(framework::opengl::base::Size picture);
// Clears both post-processing textures to transparent black through the
// framebuffer object, leaves no attachment on it and binds framebuffer 0.
void clearPostTargets();
void runDemo();

// The process entry's body: pack, then the launcher.
int demoMain();

}  // namespace demo
