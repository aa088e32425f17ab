/*
 * Loads shader sources from the data pack's Shaders entries and passes them, keyed by shader name,
 * to the shader builder. The vertex-only and fragment-only loaders differ from the combined one
 * only in which source map they leave empty.
 */
#include "framework/LoadShaders.hpp"

#include <cstddef>

#include "files/ExePath.hpp"
#include "files/Packed.hpp"
#include "framework/Shaders.hpp"

namespace framework::opengl::loadshaders {

namespace {

// All files are read first and only then put into the map, so reads follow list order.
// insert_or_assign lets a name listed twice keep the later source.
shaders::SourceMap readSources(const std::vector<std::string>& names, std::string (*fileName)(const std::string&)) {
    std::vector<std::string> texts;
    texts.reserve(names.size());
    // fileName adds the suffix, e.g. "water" becomes "water.vsh" for the vertex list.
    for (const auto& name : names) texts.push_back(readShaderSource(fileName(name)));
    shaders::SourceMap map;
    for (std::size_t i = 0; i < names.size(); ++i) map.insert_or_assign(names[i], std::move(texts[i]));
    return map;
}

}  // namespace

std::string vertexSourceName(const std::string& name) { return name + ".vsh"; }
std::string fragmentSourceName(const std::string& name) { return name + ".fsh"; }

std::string readShaderSource(const std::string& fileName) {
    files::packed::PackedFile file = files::packed::readPackedFile(files::exepath::joinPath("Shaders", fileName));
    // A zero or negative length or a missing buffer gives an empty source, instead of building a
    // string from no data.
    if (file.length <= 0 || !file.buffer) return {};
    return std::string(reinterpret_cast<const char*>(file.buffer.get()), static_cast<std::size_t>(file.length));
}

void loadShaderPrograms(const std::vector<std::string>& vertexNames, const std::vector<std::string>& fragmentNames) {
    // Vertex files are read before fragment files.
    auto vertex = readSources(vertexNames, vertexSourceName);
    auto fragment = readSources(fragmentNames, fragmentSourceName);
    shaders::buildShaderPrograms(vertex, fragment);
}

void loadVertexShaders(const std::vector<std::string>& names) {
    shaders::buildShaderPrograms(readSources(names, vertexSourceName), {});
}

void loadFragmentShaders(const std::vector<std::string>& names) {
    shaders::buildShaderPrograms({}, readSources(names, fragmentSourceName));
}

}  // namespace framework::opengl::loadshaders
