/*
 * Wraps off-screen drawing through an EXT framebuffer object. drawIntoFramebuffer binds it,
 * attaches a colour texture and a depth renderbuffer, and checks completeness, reporting any
 * problem under a label. It then runs the caller's drawing and rebinds the window framebuffer.
 */
#include "framework/Framebuffer.hpp"

#include <epoxy/gl.h>

#include "util/Failure.hpp"

namespace framework::opengl::framebuffer {

// Gives texts for the incomplete and unsupported statuses; complete and unlisted statuses give
// nullptr, which the checker sends to the error report.
const char* framebufferStatusText(unsigned status) {
    switch (status) {
        case 0x8CD6: return "FramebufferIncomplete IncompleteAttachment";
        case 0x8CD7: return "FramebufferIncomplete IncompleteMissingAttachment";
        case 0x8CD9: return "FramebufferIncomplete IncompleteDimensions";
        case 0x8CDA: return "FramebufferIncomplete IncompleteFormats";
        case 0x8CDB: return "FramebufferIncomplete IncompleteDrawBuffer";
        case 0x8CDC: return "FramebufferIncomplete IncompleteReadBuffer";
        case 0x8CDD: return "FramebufferUnsupported";
        default: return nullptr;
    }
}

void checkFramebufferStatus(const std::string& label) {
    GLenum status = glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    if (status == GL_FRAMEBUFFER_COMPLETE_EXT) return;
    const char* text = framebufferStatusText(status);
    // Only a status without a text is raised as an error report; a listed incomplete status is
    // printed and the caller still draws.
    if (!text) failure::errorReport("checkFramebufferStatus: should not happen");
    failure::printLine(label + " " + text);
}

void attachTargets(unsigned colourTexture, unsigned depthRenderbuffer) {
    glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, colourTexture, 0);
    glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                 depthRenderbuffer);
}

void drawIntoFramebuffer(unsigned framebuffer, unsigned colourTexture, unsigned depthRenderbuffer,
                         const std::string& label, const std::function<void()>& draw) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    attachTargets(colourTexture, depthRenderbuffer);
    checkFramebufferStatus(label);
    draw();
    // Binding 0 sends drawing back to the window, while the attachments stay on the framebuffer
    // object for its next use.
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

}  // namespace framework::opengl::framebuffer
