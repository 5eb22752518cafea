#pragma once

#include <GLES3/gl3.h>

namespace barn {

// A framebuffer with a colour and a depth renderbuffer of one size, multisampled when asked.
// Made again only when the size or the sample count changes. Its colour can be a texture
// instead, to be drawn elsewhere (single-sampled only): a power of two on each side, at least
// the framebuffer's size, sampled nearest with the default wrapping, its image in the corner at
// (0, 0), so that it samples like the interface's plain white texture.
class Framebuffer {
 public:
  enum class Colour { Renderbuffer, Texture };
  explicit Framebuffer(Colour colour = Colour::Renderbuffer) : colourKind_(colour) {}
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;
  // Frees the buffers (their context must be current when there are any).
  ~Framebuffer() { release(); }

  // `samples` above 1 multisamples. False (and nothing kept) when the GL cannot make it.
  bool ensure(int width, int height, int samples = 1);
  void release();

  GLuint id() const { return fbo_; }
  // The colour texture and its size (Colour::Texture), or 0.
  GLuint colourTexture() const { return colourTexture_; }
  int textureWidth() const { return textureWidth_; }
  int textureHeight() const { return textureHeight_; }
  int width() const { return width_; }
  int height() const { return height_; }

 private:
  Colour colourKind_;
  GLuint fbo_ = 0, color_ = 0, colourTexture_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0, samples_ = 0, textureWidth_ = 0, textureHeight_ = 0;
};

}  // namespace barn
