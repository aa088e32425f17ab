// The demo's start-up on the real driver, for the GL tests: a window, the
// noise tables, the seven pictures (small generated stand-ins, packed into a
// test pack) in the texture registry, the render targets made by the
// start-up's own steps, and the sixteen programs compiled and linked from
// the shader sources of data/ through the pack. Done once per process.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Files.hpp"
#include "framework/Base.hpp"

namespace demogl {

// Width and height of the stand-in pictures, and the colour of their every
// texel except in "moire_tempfix.jpg", whose top half is white and bottom
// half black.
constexpr int pictureWidth = 16;
constexpr int pictureHeight = 10;

void ensureDemoStarted();

// Installs the test pack of ensureDemoStarted (the stand-in pictures and the
// shader sources of data/) again, for a test that reads from it afterwards;
// it stays installed as long as the handle lives.
std::unique_ptr<testsupport::TempDir> installDemoPack();

// The picture size the render targets were made with.
framework::opengl::base::Size pictureSize();

// The music position the demo reads from now on (through the music link).
void setMusicPosition(float ms);

// RGBA8 texels of level 0 of a 2D texture.
std::vector<std::uint8_t> textureTexels(GLuint texture);
// Fills level 0 of a 2D texture of the picture size with one colour.
void fillTexture(GLuint texture, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

// Compiles and links a program outside the demo's registry; positions go
// through unchanged, and the fragment source does the rest.
GLuint probeProgram(const char* fragmentSource);

}  // namespace demogl
