#include "effects/ScreenPatterns.hpp"

namespace screenpatterns {

void blendOn() { glEnable(GL_BLEND); }
void blendOff() { glDisable(GL_BLEND); }
void texture2DOn() { glEnable(GL_TEXTURE_2D); }
void texture2DOff() { glDisable(GL_TEXTURE_2D); }
void bindTexture2D(GLuint texture) { glBindTexture(GL_TEXTURE_2D, texture); }
void depthTestOff() { glDisable(GL_DEPTH_TEST); }
void cullFaceOff() { glDisable(GL_CULL_FACE); }

}  // namespace screenpatterns
