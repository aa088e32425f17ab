// The one framebuffer object the program draws off-screen through: its
// status check and the attach, check, draw, unbind sequence that every
// off-screen drawing uses.
#pragma once

#include <functional>
#include <string>

namespace framework::opengl::framebuffer {

// The text of a framebuffer status, or nullptr for "complete" and for
// statuses that have no text.
const char* framebufferStatusText(unsigned status);

// Asks GL for the status of the framebuffer bound to GL_FRAMEBUFFER_EXT.
// Complete: nothing. Otherwise prints "LABEL STATUS-TEXT"; a status without
// a text raises the error report "checkFramebufferStatus: should not happen".
void checkFramebufferStatus(const std::string& label);

// GL object names are passed as unsigned (GLuint), so that this header needs
// no GL header of its own.

// On the bound framebuffer: colour attachment 0 := the 2D texture (level 0),
// depth attachment := the renderbuffer; 0 removes an attachment.
void attachTargets(unsigned colourTexture, unsigned depthRenderbuffer);

// Binds the framebuffer, attaches the targets, checks the status under the
// label, runs draw and binds framebuffer 0. The attachments stay.
void drawIntoFramebuffer(unsigned framebuffer, unsigned colourTexture, unsigned depthRenderbuffer,
                         const std::string& label, const std::function<void()>& draw);

}  // namespace framework::opengl::framebuffer
