/*
 * Makes and frees a depth texture and the framebuffer that draws into it; make() may be called
 * again to change the size, and leaves both bound.
 */
#include "platform/render/gl/ShadowMap.h"

namespace barn {

bool ShadowMap::make(int size) {
  if (!texture_) {
    glGenTextures(1, &texture_);
    glGenFramebuffers(1, &fbo_);
  }
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Lets a sampler2DShadow compare: a lookup gives 1 where the reference depth is at or below the
  // stored one.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
  GLenum none = GL_NONE;
  // There is no colour attachment to draw to or read from.
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// GL ignores the name 0, so releasing twice does nothing more, and a later make() creates new
// names.
void ShadowMap::release() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteTextures(1, &texture_);
  fbo_ = texture_ = 0;
}

}  // namespace barn
