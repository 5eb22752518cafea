#pragma once

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace barn {

// An array buffer refilled every frame; it grows (doubling) and never shrinks.
class StreamBuffer {
 public:
  StreamBuffer() = default;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  // Frees the buffer (its context must be current).
  ~StreamBuffer() { glDeleteBuffers(1, &id_); }

  void create() { glGenBuffers(1, &id_); }
  GLuint id() const { return id_; }

  // Binds the buffer as GL_ARRAY_BUFFER and fills it with `data`.
  template <class V>
  void upload(const std::vector<V>& data) {
    glBindBuffer(GL_ARRAY_BUFFER, id_);
    size_t bytes = data.size() * sizeof(V);
    if (bytes > capacity_) {
      capacity_ = std::max(bytes, capacity_ * 2);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data.data());
  }

 private:
  GLuint id_ = 0;
  size_t capacity_ = 0;
};

}  // namespace barn
