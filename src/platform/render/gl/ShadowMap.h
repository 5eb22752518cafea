#pragma once

#include <GLES3/gl3.h>

namespace barn {

// A square depth texture with a framebuffer to draw casters into; sampled with comparison
// (and linear filtering, which gives 2x2 comparisons per tap).
class ShadowMap {
 public:
  ShadowMap() = default;
  ShadowMap(const ShadowMap&) = delete;
  ShadowMap& operator=(const ShadowMap&) = delete;
  // Frees the texture (its context must be current).
  ~ShadowMap() { release(); }

  // Gives the map `size` x `size` texels; false when the GL cannot draw into it.
  bool make(int size);
  void release();

  GLuint framebuffer() const { return fbo_; }
  GLuint texture() const { return texture_; }

 private:
  GLuint fbo_ = 0, texture_ = 0;
};

}  // namespace barn
