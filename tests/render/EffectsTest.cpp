/*
 * Steps particle systems and trails through engine frames of 0.1 s and compares the live particles
 * or points with counts worked out by hand. The fixture gives each test its own engine with a
 * render system and an active scene, and attaches no output, so time is the only thing that moves
 * the effects. A separate test at the end runs no frames: it sets a mesh renderer's colour through
 * the animation interface and checks how the material tints it.
 */
#include <gtest/gtest.h>

#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// Effects advance on game time through the render system, with or without a GL output.
class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    engine.addSystem<RenderSystem>(engine);
    auto s = std::make_unique<Scene>(engine, "Effects");
    engine.setActiveScene(std::move(s));
  }
  // Leaves the system silent: with a rate of 0 and no play on awake, particles come only from what
  // a test sets before it calls play(). The scene keeps the object, so the reference is good while
  // that scene lives.
  ParticleSystem& addParticles(bool playOnAwake = false) {
    SceneObject& o = engine.activeScene().createObject("PS");
    o.setActive(false);  // configured before it wakes up
    ParticleSystem& ps = o.addComponent<ParticleSystem>();
    ps.playOnAwake = playOnAwake;
    ps.rate = 0;
    o.setActive(true);
    return ps;
  }
  void run(float seconds) {
    // The small margin absorbs rounding in the summed float: run(0.5f) makes five frames, and a
    // sum that lands just under 0.5 does not add a sixth.
    for (float t = 0; t < seconds - 1e-4f; t += 0.1f) engine.frame(0.1f);
  }
  Engine engine;
};

TEST_F(EffectsTest, BurstEmitsAtOnceAndParticlesDieAfterTheirLifetime) {
  ParticleSystem& ps = addParticles();
  ps.burst = 12;
  ps.lifetime = 0.5f;
  ps.looping = false;
  ps.duration = 0.2f;
  // The burst leaves during this call, before any frame, so the settings above must already be in
  // place.
  ps.play();
  EXPECT_TRUE(ps.isPlaying());
  EXPECT_EQ(ps.particles().size(), 12u);
  // Emission ended at 0.2 s, but the particles live for 0.5 s, so at 0.3 s all 12 are still there.
  run(0.3f);
  EXPECT_EQ(ps.particles().size(), 12u);
  ASSERT_FALSE(ps.particles().empty());
  Vector3 moved = ps.particles().front().position;
  EXPECT_GT(moved.length(), 0.0f) << "particles fly";
  run(0.5f);
  EXPECT_TRUE(ps.particles().empty());
  EXPECT_FALSE(ps.isPlaying()) << "a one-shot effect ends when its particles are gone";
}

TEST_F(EffectsTest, RateEmitsOverTimeUntilStopped) {
  ParticleSystem& ps = addParticles();
  ps.rate = 10;
  ps.lifetime = 10;
  ps.play();
  run(1.0f);
  // 10 a second for 1 s gives 10; one either way is allowed because rounding may move an emission
  // across the last frame. The long lifetime keeps deaths out of the count.
  EXPECT_NEAR(static_cast<int>(ps.particles().size()), 10, 1);
  ps.stop();
  EXPECT_FALSE(ps.isPlaying());
  size_t count = ps.particles().size();
  run(0.5f);
  EXPECT_EQ(ps.particles().size(), count) << "stopping ends emission; live particles stay";
  ps.clear();
  EXPECT_TRUE(ps.particles().empty());
}

TEST_F(EffectsTest, PlayOnAwakeStartsWhenEnabledAndMaxParticlesCaps) {
  SceneObject& o = engine.activeScene().createObject("Fountain");
  o.setActive(false);
  ParticleSystem& ps = o.addComponent<ParticleSystem>();
  ps.rate = 1000;
  ps.maxParticles = 20;
  ps.lifetime = 5;
  EXPECT_FALSE(ps.isPlaying());
  o.setActive(true);
  EXPECT_TRUE(ps.isPlaying());
  // The rate asks for about 500 particles in this time, so the count can only be the cap.
  run(0.5f);
  EXPECT_EQ(ps.particles().size(), 20u);
}

TEST_F(EffectsTest, PlayStopAndClearReachChildSystems) {
  ParticleSystem& parent = addParticles();
  SceneObject& sparks = parent.object().createChild("Sparks");
  sparks.setActive(false);
  ParticleSystem& child = sparks.addComponent<ParticleSystem>();
  child.playOnAwake = false;
  sparks.setActive(true);
  child.burst = 3;
  child.lifetime = 5;
  // The child was woken without playing, so only this call can have started it.
  parent.play();
  EXPECT_TRUE(child.isPlaying());
  EXPECT_EQ(child.particles().size(), 3u);
  parent.clear();
  EXPECT_TRUE(child.particles().empty());
  parent.stop();
  EXPECT_FALSE(child.isPlaying());
}

TEST_F(EffectsTest, SameRandomStartGivesTheSameEffect) {
  ParticleSystem& a = addParticles();
  ParticleSystem& b = addParticles();
  for (ParticleSystem* ps : {&a, &b}) {
    ps->burst = 5;
    ps->randomStart = 7;
    ps->play();
  }
  ASSERT_EQ(a.particles().size(), b.particles().size());
  for (size_t i = 0; i < a.particles().size(); ++i)
    EXPECT_EQ(a.particles()[i].velocity, b.particles()[i].velocity);
}

TEST_F(EffectsTest, TrailKeepsRecentPointsAndClearsOnDemand) {
  SceneObject& o = engine.activeScene().createObject("Runner");
  TrailRenderer& trail = o.addComponent<TrailRenderer>();
  // 0.35 lies between two frame ages, so rounding cannot decide which points survive: those at x =
  // 6 to 9 are 0.3 to 0 s old, while x = 5 is 0.4 s old.
  trail.time = 0.35f;
  for (int i = 0; i < 10; ++i) {
    o.transform().setPosition({static_cast<float>(i), 0, 0});
    engine.frame(0.1f);
  }
  // Points live 0.35 s: the last four frames' positions remain.
  ASSERT_EQ(trail.points().size(), 4u);
  EXPECT_EQ(trail.points().back().position, (Vector3{9, 0, 0}));
  trail.clear();
  EXPECT_TRUE(trail.points().empty());
  trail.emitting = false;
  o.transform().setPosition({20, 0, 0});
  engine.frame(0.1f);
  EXPECT_TRUE(trail.points().empty()) << "a trail that does not emit adds no points";
}

TEST_F(EffectsTest, StandingStillAddsNoPoints) {
  SceneObject& o = engine.activeScene().createObject("Idle");
  TrailRenderer& trail = o.addComponent<TrailRenderer>();
  // Longer than the 0.5 s run, so a count of one cannot come from points expiring.
  trail.time = 10;
  for (int i = 0; i < 5; ++i) engine.frame(0.1f);
  EXPECT_EQ(trail.points().size(), 1u);
}

}  // namespace
}  // namespace barn

namespace barn {
namespace {

TEST(MeshRendererTest, AnimationDrivesItsColour) {
  Engine engine;
  auto s = std::make_unique<Scene>(engine, "Tint");
  MeshRenderer& r = s->createObject("Box").addComponent<MeshRenderer>();
  Animatable& animatable = r;
  const float rgb[3] = {0.2f, 0.4f, 0.6f};
  EXPECT_TRUE(animatable.setAnimatedProperty("color", rgb, 3));
  EXPECT_EQ(r.color, (Color{0.2f, 0.4f, 0.6f, 1}));
  const float rgba[4] = {1, 0, 0, 0.5f};
  EXPECT_TRUE(animatable.setAnimatedProperty("color", rgba, 4));
  EXPECT_EQ(r.color, (Color{1, 0, 0, 0.5f}));
  // A name it does not know, or too few values for a colour, is refused with false.
  EXPECT_FALSE(animatable.setAnimatedProperty("alpha", rgba, 1));
  EXPECT_FALSE(animatable.setAnimatedProperty("color", rgba, 1));
  Material m;
  m.color = {0.5f, 0.5f, 0.5f, 1};
  r.material = &m;
  // Channel by channel, the renderer's colour times the material's: red 1 x 0.5 = 0.5, alpha 0.5 x
  // 1 = 0.5.
  EXPECT_EQ(r.finalColor(), (Color{0.5f, 0, 0, 0.5f}));
}

}  // namespace
}  // namespace barn
