/*
 * Creates and frees an off-screen drawing target made of a depth buffer and either a colour
 * renderbuffer or a colour texture. ensure() does nothing when size and sample count already
 * match; otherwise it releases the old objects first and builds new ones. It does not bind the
 * framebuffer on that early return, so callers bind id() themselves.
 */
#include "platform/render/gl/Framebuffer.h"

namespace barn {

namespace {
// Doubles from 1, so 720 gives 1024, an exact power stays as it is, and zero or less gives 1.
int powerOfTwoAtLeast(int n) {
  int p = 1;
  while (p < n) p *= 2;
  return p;
}
}  // namespace

bool Framebuffer::ensure(int width, int height, int samples) {
  if (fbo_ && width_ == width && height_ == height && samples_ == samples) return true;
  release();
  // A multisampled request falls back to a renderbuffer even for Colour::Texture, and
  // colourTexture() is then 0.
  const bool textured = colourKind_ == Colour::Texture && samples <= 1;
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &depth_);
  auto storage = [&](GLuint buffer, GLenum format) {
    glBindRenderbuffer(GL_RENDERBUFFER, buffer);
    if (samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  };
  storage(depth_, GL_DEPTH_COMPONENT24);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  if (textured) {
    textureWidth_ = powerOfTwoAtLeast(width);
    textureHeight_ = powerOfTwoAtLeast(height);
    glGenTextures(1, &colourTexture_);
    glBindTexture(GL_TEXTURE_2D, colourTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, textureWidth_, textureHeight_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The default minifying filter expects mip levels; with level 0 alone the texture would be
    // incomplete and could not be sampled properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colourTexture_, 0);
  } else {
    glGenRenderbuffers(1, &color_);
    storage(color_, GL_RGBA8);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  width_ = width;
  height_ = height;
  samples_ = samples;
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // Also clears the sizes just stored, so the next ensure() tries again.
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
  if (fbo_ || color_ || colourTexture_ || depth_) {
    // GL ignores the name 0 here, so the colour kind that was not made needs no test.
    glDeleteFramebuffers(1, &fbo_);
    glDeleteRenderbuffers(1, &color_);
    glDeleteTextures(1, &colourTexture_);
    glDeleteRenderbuffers(1, &depth_);
  }
  fbo_ = color_ = colourTexture_ = depth_ = 0;
  width_ = height_ = samples_ = textureWidth_ = textureHeight_ = 0;
}

}  // namespace barn
