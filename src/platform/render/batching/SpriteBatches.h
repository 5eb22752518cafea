#pragma once

#include <vector>

#include "platform/render/FrameScene.h"

namespace barn {

// One corner of a trail, line or particle triangle, in world space.
struct SpriteVertex {
  Vector3 position;
  Vector2 uv;
  Color color;
};

// How the sprite shader shapes a triangle's alpha (the shader is given these values by name).
enum class SpriteShape { Textured = 0, Puff = 1, Band = 2 };

// A run of sprite triangles drawn with one call.
struct SpriteBatch {
  int first;  // vertex
  int count;  // vertices, never 0
  SpriteShape shape;
  const Texture* texture;
};

// Trails, lines and particles as triangles facing the camera: trails as bands that narrow and
// fade along their age (the head at the object itself), lines as bands of one width and colour,
// particles as puffs (or their texture) growing and changing colour over their life.
// Neighbouring runs of the same shape and texture share a batch.
class SpriteBatches {
 public:
  void build(const FrameScene& scene, const FrameCamera& camera);

  const std::vector<SpriteVertex>& vertices() const { return vertices_; }
  const std::vector<SpriteBatch>& batches() const { return batches_; }

 private:
  void begin(SpriteShape shape, const Texture* texture);
  void end();
  // A band through points_ with widths_ and colours_ per point.
  void band(Vector3 toEye, Vector3 cameraRight);

  std::vector<SpriteVertex> vertices_;
  std::vector<SpriteBatch> batches_;
  std::vector<Vector3> points_, left_, right_;
  std::vector<float> widths_;
  std::vector<Color> colors_;
};

}  // namespace barn
