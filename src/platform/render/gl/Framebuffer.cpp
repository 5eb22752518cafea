#include "platform/render/gl/Framebuffer.h"

namespace barn {

bool Framebuffer::ensure(int width, int height, int samples) {
  if (fbo_ && width_ == width && height_ == height && samples_ == samples) return true;
  release();
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  auto storage = [&](GLuint buffer, GLenum format) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  };
  storage(color_, GL_RGBA8);
  storage(depth_, GL_DEPTH_COMPONENT24);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  samples_ = samples;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    release();
    // The result says it failed; the errors it raised are not left for later calls to find.
    while (glGetError() != GL_NO_ERROR) {
    }
    return false;
  }
  return true;
}

void Framebuffer::release() {
  // Without buffers there may be no context either: then no GL call.
  if (fbo_ || color_ || depth_) {
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteRenderbuffers(1, &depth_);
  }
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = samples_ = 0;
}

}  // namespace barn
