#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace barn {

class Mesh;
class Texture;

// A mesh's GL copy: its vertex array (mesh attributes from its buffers, instance attributes
// turned on and pointed at each draw's instances) and its index count.
struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  uint64_t version = 0;
  std::weak_ptr<const void> watch;
};

// The GL copies of meshes and textures, uploaded when first drawn and again when their
// version changes; copies of assets that are gone are freed by collectGarbage().
class GpuAssetCache {
 public:
  GpuAssetCache() = default;
  GpuAssetCache(const GpuAssetCache&) = delete;
  GpuAssetCache& operator=(const GpuAssetCache&) = delete;
  // Frees every copy (their context must be current).
  ~GpuAssetCache();

  // Makes the plain white texture that stands in for "no texture".
  void create();

  GpuMesh& mesh(const Mesh& mesh);
  // The texture's GL name; white for none (or an image without pixels).
  GLuint texture(const Texture* texture);
  void collectGarbage();

 private:
  struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    std::weak_ptr<const void> watch;
  };
  static void release(GpuMesh& mesh);

  std::unordered_map<const Mesh*, GpuMesh> meshes_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  GLuint white_ = 0;
};

}  // namespace barn
