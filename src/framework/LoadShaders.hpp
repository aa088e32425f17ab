// Reads vertex and fragment shader sources from the data pack and hands them
// to the shader builder. The source of shader NAME is the pack entry
// "Shaders/NAME.vsh" (vertex) or "Shaders/NAME.fsh" (fragment), taken byte for
// byte (NULs and line endings kept).
#pragma once

#include <string>
#include <vector>

namespace framework::opengl::loadshaders {

// Reads every vertex source, then every fragment source, in list order, and
// compiles them with buildShaderPrograms. A name listed twice keeps the later
// source. A missing entry ends the program (the pack's failure).
void loadShaderPrograms(const std::vector<std::string>& vertexNames, const std::vector<std::string>& fragmentNames);

// Only vertex shaders, or only fragment shaders.
void loadVertexShaders(const std::vector<std::string>& names);
void loadFragmentShaders(const std::vector<std::string>& names);

// The text of the pack entry "Shaders" joined with the file name.
std::string readShaderSource(const std::string& fileName);

std::string vertexSourceName(const std::string& name);    // name + ".vsh"
std::string fragmentSourceName(const std::string& name);  // name + ".fsh"

}  // namespace framework::opengl::loadshaders
