#pragma once

#include <GLES3/gl3.h>

namespace barn {

// A framebuffer with a colour and a depth renderbuffer of one size, multisampled when asked.
// Made again only when the size or the sample count changes.
class Framebuffer {
 public:
  Framebuffer() = default;
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  // Frees the buffers (their context must be current when there are any).
  ~Framebuffer() { release(); }

  // `samples` above 1 multisamples. False (and nothing kept) when the GL cannot make it.
  bool ensure(int width, int height, int samples = 1);
  void release();

  GLuint id() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0;
};

}  // namespace barn
