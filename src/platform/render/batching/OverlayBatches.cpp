/*
 * Expands each visible quad into six vertices and opens a new run when the texture or the clipping
 * differs from the last run's. Only the last run is ever extended, so quads keep their painting
 * order even when an earlier run would match.
 */
#include "platform/render/batching/OverlayBatches.h"

#include <cmath>

namespace barn {

namespace {

bool sameClipping(const OverlayRun& a, const OverlayRun& b) {
  if (a.clipped != b.clipped) return false;
  return !a.clipped || (a.scissorX == b.scissorX && a.scissorY == b.scissorY &&
                        a.scissorWidth == b.scissorWidth && a.scissorHeight == b.scissorHeight);
}

}  // namespace

void OverlayBatches::build(const std::vector<OverlayQuad>& quads) {
  vertices_.clear();
  runs_.clear();
  for (const OverlayQuad& q : quads) {
    if (q.rect.width == 0 || q.rect.height == 0 || q.color.a <= 0) continue;
    OverlayRun run{static_cast<int>(vertices_.size()), 0, q.texture, q.clipped, 0, 0, 0, 0};
    if (q.clipped) {
      // Rounds outwards so that partly covered pixels stay in: a clip from x 10.4 with width 5.2
      // ends at 15.6 and becomes 10 to 16, a width of 6.
      run.scissorX = static_cast<int>(std::floor(q.clip.x));
      run.scissorY = static_cast<int>(std::floor(q.clip.y));
      run.scissorWidth = static_cast<int>(std::ceil(q.clip.x + q.clip.width)) - run.scissorX;
      run.scissorHeight = static_cast<int>(std::ceil(q.clip.y + q.clip.height)) - run.scissorY;
      // Leaves before a run is added, which keeps runs without vertices out of the list.
      if (run.scissorWidth <= 0 || run.scissorHeight <= 0) continue;
    }
    if (runs_.empty() || runs_.back().texture != q.texture || !sameClipping(runs_.back(), run))
      runs_.push_back(run);
    float x0 = q.rect.x, y0 = q.rect.y, x1 = q.rect.x + q.rect.width, y1 = q.rect.y + q.rect.height;
    float u0 = q.uv.x, v0 = q.uv.y, u1 = q.uv.x + q.uv.width, v1 = q.uv.y + q.uv.height;
    OverlayVertex a{x0, y0, u0, v0, q.color}, b{x1, y0, u1, v0, q.color};
    OverlayVertex c{x0, y1, u0, v1, q.color}, d{x1, y1, u1, v1, q.color};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, c});
    runs_.back().count += 6;
  }
}

}  // namespace barn
