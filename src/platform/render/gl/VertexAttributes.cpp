/*
 * Applies the attribute tables to the bound vertex array, one GL call per entry and setting.
 */
#include "platform/render/gl/VertexAttributes.h"

#include <GLES3/gl3.h>

namespace barn {

void enableAttributes(std::span<const VertexAttribute> table, bool perInstance) {
  for (const VertexAttribute& a : table) {
    glEnableVertexAttribArray(a.location);
    if (perInstance) glVertexAttribDivisor(a.location, 1);
  }
}

// InstanceData is 96 bytes, so with that stride a `base` of 960 makes drawing start at the
// eleventh instance.
void pointAttributes(std::span<const VertexAttribute> table, size_t stride, size_t base) {
  for (const VertexAttribute& a : table)
    glVertexAttribPointer(a.location, a.floats, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          reinterpret_cast<const void*>(base + a.offset));
}

}  // namespace barn
