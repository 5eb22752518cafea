/*
 * Builds triangles for trails, then lines, then particle systems, all into one vertex list. Each
 * source calls begin(), appends its vertices and calls end(), which sets the batch's count from
 * the length of the list. Trails and lines first fill points_, widths_ and colors_ with one entry
 * per point, and band() turns these into quads. Sources with fewer than two points are skipped
 * before begin(), because end() expects the batch to hold vertices.
 */
#include "platform/render/batching/SpriteBatches.h"

#include <algorithm>
#include <cassert>

namespace barn {

namespace {

// Clamped so that a trail point older than the trail's time keeps the end colour.
Color lerp(Color a, Color b, float t) {
  return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

}  // namespace

// When the last batch matches, it stays open with its old first vertex, and end() then counts the
// earlier and the new vertices together.
void SpriteBatches::begin(SpriteShape shape, const Texture* texture) {
  if (!batches_.empty() && batches_.back().shape == shape && batches_.back().texture == texture) return;
  batches_.push_back({static_cast<int>(vertices_.size()), 0, shape, texture});
}

void SpriteBatches::end() {
  batches_.back().count = static_cast<int>(vertices_.size()) - batches_.back().first;
  assert(batches_.back().count > 0);
}

void SpriteBatches::band(Vector3 toEye, Vector3 cameraRight) {
  size_t n = points_.size();
  assert(n >= 2 && widths_.size() == n && colors_.size() == n);
  left_.resize(n);
  right_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Runs from the previous point to the next, or along the single segment at either end. Both
    // segments at a joint share the same two edge points, so the band has no gaps at bends.
    Vector3 dir = points_[std::min(i + 1, n - 1)] - points_[i > 0 ? i - 1 : 0];
    // Perpendicular to both the band and the view, which turns the band's flat side to the camera.
    Vector3 side = Vector3::cross(dir, toEye).normalized();
    if (side.sqrLength() == 0) side = cameraRight;  // points on top of each other, or along the view
    left_[i] = points_[i] - side * (widths_[i] * 0.5f);
    right_[i] = points_[i] + side * (widths_[i] * 0.5f);
  }
  for (size_t i = 0; i + 1 < n; ++i) {
    // u advances by point, not by length: with five points each segment covers 0.25, however long
    // it is.
    float u0 = static_cast<float>(i) / static_cast<float>(n - 1),
          u1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
    SpriteVertex a{left_[i], {u0, 0}, colors_[i]}, b{right_[i], {u0, 1}, colors_[i]};
    SpriteVertex c{left_[i + 1], {u1, 0}, colors_[i + 1]}, d{right_[i + 1], {u1, 1}, colors_[i + 1]};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, c});
  }
}

void SpriteBatches::build(const FrameScene& scene, const FrameCamera& camera) {
  vertices_.clear();
  batches_.clear();
  Vector3 toEye = -camera.forward;
  for (const FrameTrail& trail : scene.trails) {
    points_.clear();
    widths_.clear();
    colors_.clear();
    // Keeps a trail time of zero from dividing by zero below.
    float life = std::max(trail.time, 1e-4f);
    // Newest first, the object itself as the head.
    if (trail.emitting && trail.pointCount > 0 &&
        !samePosition(scene.trailPoints[trail.firstPoint + trail.pointCount - 1].position, trail.head)) {
      points_.push_back(trail.head);
      widths_.push_back(trail.startWidth);
      colors_.push_back(trail.startColor);
    }
    // Tests before it decrements, so the unsigned index never wraps inside the loop: three points
    // give 2, 1, 0, and no points give no pass.
    for (size_t i = trail.pointCount; i-- > 0;) {
      const FrameTrailPoint& p = scene.trailPoints[trail.firstPoint + i];
      // The point's age as a share of the trail's time: at scene time 10, a point from 9.5 in a
      // trail of 2 seconds gives 0.25, and a width going from 1 to 0 is then 0.75.
      float t = static_cast<float>((scene.time - p.time) / life);
      points_.push_back(p.position);
      widths_.push_back(trail.startWidth + (trail.endWidth - trail.startWidth) * std::clamp(t, 0.0f, 1.0f));
      colors_.push_back(lerp(trail.startColor, trail.endColor, t));
    }
    if (points_.size() < 2) continue;
    begin(SpriteShape::Band, trail.texture);
    band(toEye, camera.right);
    end();
  }
  for (const FrameLine& line : scene.lines) {
    if (line.pointCount < 2) continue;
    auto first = scene.linePoints.begin() + static_cast<std::ptrdiff_t>(line.firstPoint);
    points_.assign(first, first + static_cast<std::ptrdiff_t>(line.pointCount));
    // Repeating the first point closes the loop. It must come before the widths and colours are
    // filled, since their number follows points_.
    if (line.loop) points_.push_back(points_.front());
    widths_.assign(points_.size(), line.width);
    colors_.assign(points_.size(), line.color);
    begin(SpriteShape::Textured, nullptr);
    band(toEye, camera.right);
    end();
  }
  for (const FrameParticles& ps : scene.particleSystems) {
    assert(ps.count > 0);
    begin(ps.texture ? SpriteShape::Textured : SpriteShape::Puff, ps.texture);
    for (size_t i = ps.first; i < ps.first + ps.count; ++i) {
      const FrameParticle& p = scene.particles[i];
      float t = p.age / p.lifetime;
      // Half the size, as the corners lie this far to either side of the centre: growing from 1 to
      // 3 at half its life, a particle of scale 1 is 2 wide and gets 1 here.
      float size = (ps.startSize + (ps.endSize - ps.startSize) * t) * p.sizeScale * 0.5f;
      Color c = lerp(ps.startColor, ps.endColor, t);
      Vector3 rx = camera.right * size, ry = camera.up * size;
      SpriteVertex a{p.position - rx - ry, {0, 0}, c}, b{p.position + rx - ry, {1, 0}, c};
      SpriteVertex cc{p.position - rx + ry, {0, 1}, c}, d{p.position + rx + ry, {1, 1}, c};
      vertices_.insert(vertices_.end(), {a, b, d, a, d, cc});
    }
    end();
  }
}

}  // namespace barn
