// Trails, lines and particles as camera-facing triangles, without a GL context.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Texture.h"
#include "platform/render/batching/SpriteBatches.h"
#include "render/FrameValues.h"

namespace barn::render_test {
namespace {

// The top camera: right is +x, up is +z, so sprites lie flat in the x,z plane.
class SpriteBatchesTest : public ::testing::Test {
 protected:
  // Works on whatever the scene holds at the moment. A test may change the scene and call it
  // again, and the counts it then checks are those of the second build alone.
  void build() { sprites.build(scene, camera); }
  // A trail along +x whose points were left 0, 0.1, ... seconds before now, oldest first.
  FrameTrail& addTrail(int points, Vector3 head) {
    FrameTrail t;
    // All trails share one point array, so the first index has to be taken before the loop appends
    // to it.
    t.firstPoint = scene.trailPoints.size();
    t.pointCount = static_cast<size_t>(points);
    // With 4 points at time 10 the stamps are 9.7, 9.8, 9.9 and 10: the newest point was left just
    // now and the oldest is 0.3 s old.
    for (int i = 0; i < points; ++i)
      scene.trailPoints.push_back({{static_cast<float>(i), 0, 0}, scene.time - 0.1 * (points - 1 - i)});
    t.head = head;
    t.time = 0.5f;
    t.startWidth = 0.4f;
    t.endWidth = 0;
    t.startColor = {1, 1, 1, 1};
    t.endColor = {1, 1, 1, 0};
    scene.trails.push_back(t);
    // The reference points into the vector and holds only until the next trail is added, so
    // callers use it in the same statement.
    return scene.trails.back();
  }
  FrameParticles& addParticles(std::initializer_list<FrameParticle> particles,
                               const Texture* texture = nullptr) {
    FrameParticles ps;
    ps.first = scene.particles.size();
    ps.count = particles.size();
    scene.particles.insert(scene.particles.end(), particles);
    ps.startSize = 1;
    ps.endSize = 0.5f;
    ps.startColor = {1, 0, 0, 1};
    ps.endColor = {0, 0, 1, 0};
    ps.texture = texture;
    scene.particleSystems.push_back(ps);
    return scene.particleSystems.back();
  }
  // The band's width at a vertex pair (left, right) of quad n.
  float widthAt(int quad, bool far) const {
    const auto& v = sprites.vertices();
    // A quad is two triangles of six vertices: 0 and 1 are its near edge, 5 and 2 its far one.
    // Quad 3 starts at vertex 18, so its far edge is 23 and 20.
    size_t base = static_cast<size_t>(quad) * 6;
    Vector3 left = far ? v[base + 5].position : v[base].position;
    Vector3 right = far ? v[base + 2].position : v[base + 1].position;
    return Vector3::distance(left, right);
  }

  FrameScene scene;
  FrameCamera camera = topCamera();
  SpriteBatches sprites;
};

TEST_F(SpriteBatchesTest, ATrailNarrowsAndFadesFromItsHeadAtTheObject) {
  scene.time = 10;
  addTrail(4, {4, 0, 0});  // points at x 0..3, the object already at 4
  build();
  ASSERT_EQ(sprites.batches().size(), 1u);
  EXPECT_EQ(sprites.batches()[0].shape, SpriteShape::Band);
  ASSERT_EQ(sprites.vertices().size(), 4u * 6) << "the head and four points: four quads";
  EXPECT_EQ(sprites.vertices()[0].position.x, 4) << "the ribbon starts at the object";
  EXPECT_NEAR(widthAt(0, false), 0.4f, 1e-5f);
  // The width falls in a straight line to zero over the trail's 0.5 s: at 0.3 s it is 0.4 * 0.4 =
  // 0.16.
  EXPECT_NEAR(widthAt(3, true), 0.4f * (1 - 0.3f / 0.5f), 1e-4f) << "the oldest point is 0.3 s old";
  EXPECT_LT(sprites.vertices().back().color.a, sprites.vertices().front().color.a);
  for (const SpriteVertex& v : sprites.vertices()) EXPECT_NEAR(v.position.y, 0, 1e-5f) << "facing the camera";
}

TEST_F(SpriteBatchesTest, ATrailThatStoppedEmittingOrStandsStillHasNoExtraHead) {
  scene.time = 10;
  // Each trail draws only the two quads between its own three points: this one ignores its head at
  // x 9 because it no longer emits, the next because its head lies on its newest point at x 2.
  addTrail(3, {9, 0, 0}).emitting = false;
  addTrail(3, {2, 0, 0});  // the object is where the newest point is
  build();
  EXPECT_EQ(sprites.vertices().size(), 2u * 2 * 6);
}

TEST_F(SpriteBatchesTest, ATrailNeedsTwoPoints) {
  // The one point lies exactly at the head, so no length is left to draw; the second trail has a
  // head but no points. Neither may leave an empty batch behind.
  addTrail(1, {0, 0, 0});
  addTrail(0, {5, 0, 0});
  build();
  EXPECT_TRUE(sprites.vertices().empty());
  EXPECT_TRUE(sprites.batches().empty());
}

TEST_F(SpriteBatchesTest, ALoopedLineClosesAndKeepsItsWidth) {
  scene.linePoints = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}};
  scene.lines.push_back({0, 3, 0.2f, {0, 1, 0}, true});
  build();
  ASSERT_EQ(sprites.vertices().size(), 3u * 6) << "three sides";
  EXPECT_EQ(sprites.batches()[0].shape, SpriteShape::Textured);
  EXPECT_NEAR(widthAt(0, false), 0.2f, 1e-5f);
  EXPECT_NEAR(widthAt(2, true), 0.2f, 1e-5f);
  scene.lines[0].loop = false;
  build();
  EXPECT_EQ(sprites.vertices().size(), 2u * 6);
}

TEST_F(SpriteBatchesTest, ParticlesAreQuadsFacingTheCameraSizedAndColouredByAge) {
  addParticles({{{1, 0, 2}, 0.5f, 1, 2}});
  build();
  ASSERT_EQ(sprites.vertices().size(), 6u);
  EXPECT_EQ(sprites.batches()[0].shape, SpriteShape::Puff);
  // Half-way: size 0.75, times the particle's scale 2; half of it on each side.
  Vector3 lo = sprites.vertices()[0].position, hi = sprites.vertices()[2].position;
  // Vertices 0 and 2 are opposite corners around the centre {1, 0, 2}, so x runs from 0.25 to 1.75
  // and z from 1.25 to 2.75.
  EXPECT_NEAR(lo.x, 1 - 0.75f, 1e-5f);
  EXPECT_NEAR(hi.x, 1 + 0.75f, 1e-5f);
  EXPECT_NEAR(lo.z, 2 - 0.75f, 1e-5f);
  EXPECT_NEAR(hi.z, 2 + 0.75f, 1e-5f);
  EXPECT_NEAR(lo.y, 0, 1e-5f);
  Color c = sprites.vertices()[0].color;
  EXPECT_NEAR(c.r, 0.5f, 1e-5f);
  EXPECT_NEAR(c.b, 0.5f, 1e-5f);
  EXPECT_NEAR(c.a, 0.5f, 1e-5f);
}

TEST_F(SpriteBatchesTest, NeighboursOfOneShapeAndTextureShareABatch) {
  Texture smoke(2, 2);
  addParticles({{{0, 0, 0}, 0, 1, 1}});
  addParticles({{{1, 0, 0}, 0, 1, 1}, {{2, 0, 0}, 0, 1, 1}});
  addParticles({{{3, 0, 0}, 0, 1, 1}}, &smoke);
  build();
  // The first two systems have no texture and join into one batch of 18 vertices. The texture of
  // the third also changes the shape, so a second batch starts at vertex 18.
  ASSERT_EQ(sprites.batches().size(), 2u);
  EXPECT_EQ(sprites.batches()[0].count, 3 * 6);
  EXPECT_EQ(sprites.batches()[1].shape, SpriteShape::Textured);
  EXPECT_EQ(sprites.batches()[1].texture, &smoke);
  EXPECT_EQ(sprites.batches()[1].first, 3 * 6);
}

}  // namespace
}  // namespace barn::render_test
