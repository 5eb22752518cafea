#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <vector>

namespace barn {

// An array buffer refilled, once or more, every frame.
class StreamBuffer {
 public:
  StreamBuffer() = default;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  // Frees the buffer (its context must be current).
  ~StreamBuffer() { glDeleteBuffers(1, &id_); }

  void create() { glGenBuffers(1, &id_); }
  GLuint id() const { return id_; }

  // Binds the buffer as GL_ARRAY_BUFFER and fills it with `data`. Each fill gives the buffer new
  // storage: draws of this frame may still read the old contents, and writing over them would
  // make the driver wait for those draws (WebGL's does, for every fill).
  template <class V>
  void upload(const std::vector<V>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    size_t bytes = data.size() * sizeof(V);
    if (bytes) glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data.data(), GL_STREAM_DRAW);
  }

 private:
  GLuint id_ = 0;
};

}  // namespace barn
