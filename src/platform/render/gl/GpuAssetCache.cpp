/*
 * Keeps one GL copy per mesh and texture, looked up by the asset's address. A copy is reused while
 * its version matches and its watch is alive; otherwise the data is uploaded again into the same
 * GL names. create() has to run before drawing, since texture() hands out the white texture it
 * makes, and collectGarbage() erases entries whose asset is gone. All of it needs the GL context
 * current.
 */
#include "platform/render/gl/GpuAssetCache.h"

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"
#include "platform/render/gl/MipChain.h"
#include "platform/render/gl/VertexAttributes.h"

namespace barn {

GpuAssetCache::~GpuAssetCache() {
  for (auto& [mesh, gpu] : meshes_) release(gpu);
  for (auto& [texture, gpu] : textures_) glDeleteTextures(1, &gpu.id);
  glDeleteTextures(1, &white_);
}

void GpuAssetCache::create() {
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const uint8_t white[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

void GpuAssetCache::release(GpuMesh& m) {
  glDeleteVertexArrays(1, &m.vao);
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ibo);
}

// The lookup inserts an empty entry for a new mesh, whose zero vao leads to the first upload. The
// reference returned stays valid while other meshes are added, but not once collectGarbage()
// erases this entry.
GpuMesh& GpuAssetCache::mesh(const Mesh& m) {
  GpuMesh& g = meshes_[&m];
  // An expired watch: the mesh this copy was made from is gone and a new one has its address.
  if (g.vao && g.version == m.version() && !g.watch.expired()) return g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  g.version = m.version();
  g.watch = m.watch();
  // Bound before the buffers because the vertex array records the index buffer binding and the
  // attribute pointers set below.
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices().size() * sizeof(MeshVertex)),
               m.vertices().data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices().size() * sizeof(uint32_t)),
               m.indices().data(), GL_STATIC_DRAW);
  g.indexCount = static_cast<GLsizei>(m.indices().size());
  enableAttributes(kMeshAttributes, false);
  pointAttributes(kMeshAttributes, sizeof(MeshVertex));
  enableAttributes(kInstanceAttributes, true);
  // Unbinding keeps a later index buffer binding from being recorded in this mesh's vertex array.
  glBindVertexArray(0);
  return g;
}

// An upload leaves the texture bound, but a reused copy is returned without binding, so the caller
// has to bind the name itself.
GLuint GpuAssetCache::texture(const Texture* t) {
  if (!t || t->width() <= 0 || t->height() <= 0) return white_;
  GpuTexture& g = textures_[t];
  if (g.id && g.version == t->version() && !g.watch.expired()) return g.id;
  if (!g.id) glGenTextures(1, &g.id);
  g.version = t->version();
  g.watch = t->watch();
  glBindTexture(GL_TEXTURE_2D, g.id);
  // Rows are packed without gaps. With GL's default alignment of 4, a coverage image 3 pixels wide
  // would be read as 4 bytes a row and come out skewed.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // A coverage image goes up as one red channel; the interface's shader reads it as white.
  const bool coverage = t->format() == TextureFormat::Alpha8;
  const GLint internalFormat = coverage ? GL_R8 : GL_RGBA8;
  const GLenum format = coverage ? GL_RED : GL_RGBA;
  glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, t->width(), t->height(), 0, format, GL_UNSIGNED_BYTE,
               t->pixels().data());
  if (t->filterNearest) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    // Level 0 is already uploaded above, so the chain goes in from level 1; the mipmapped filter
    // below needs these smaller levels.
    int level = 1;
    for (const MipLevel& m : mipChain(t->width(), t->height(), t->pixels(), t->bytesPerPixel()))
      glTexImage2D(GL_TEXTURE_2D, level++, internalFormat, m.width, m.height, 0, format, GL_UNSIGNED_BYTE,
                   m.pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return g.id;
}

void GpuAssetCache::collectGarbage() {
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.watch.expired()) {
      release(it->second);
      // erase() returns the next entry, so the iterator advances only when nothing was removed.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.watch.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace barn
