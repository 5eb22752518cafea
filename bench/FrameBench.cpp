// One frame with its physics step for a level-sized scene: 1,000 objects, of which 200 move
// as bodies (or none, to see the cost of keeping a still level up to date), 50 are trigger
// volumes and the rest are static walls.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// Slides back and forth along its lane, turning round at every solid contact, the way the
// animal and the blades drive their bodies.
class Shuttle : public Component {
 public:
  float direction = 1;
  float speed = 8;
  int triggers = 0;
  void onFixedUpdate() override {
    RigidBody* rb = getComponent<RigidBody>();
    Vector3 v = rb->velocity();
    rb->setVelocity({direction * speed, v.y, 0});
  }
  void onContactBegin(const Contact&) override { direction = -direction; }
  void onTriggerEnter(Collider&) override { ++triggers; }
};

struct LevelScene {
  Engine engine;
  PhysicsWorld* physics;

  explicit LevelScene(int moversPerLane) {
    Log::global().setEcho(false);
    physics = &engine.addSystem<PhysicsWorld>(engine);
    auto scene = std::make_unique<Scene>(engine, "Bench");
    SceneObject& world = scene->createObject("World");
    int walls = 0, movers = 0, zones = 0;
    auto wall = [&](float x, float z) {
      SceneObject& o = world.createChild("Wall");
      o.setTag("Wall");
      o.setStatic(true);
      o.transform().setPosition({x, 0.5f, z});
      o.addComponent<BoxCollider>();
      ++walls;
    };
    // Twenty lanes along x, each closed at both ends; walls between the lanes.
    constexpr int kLanes = 20;
    constexpr float kLength = 36;
    for (int lane = 0; lane < kLanes; ++lane) {
      float z = 2.0f * static_cast<float>(lane);
      wall(-1, z);
      wall(kLength, z);
      for (int i = 0; i < 35; ++i) wall(static_cast<float>(i), z + 1);
      for (int i = 0; i < moversPerLane; ++i) {
        SceneObject& o = world.createChild("Mover");
        o.transform().setPosition({1.0f + 3.4f * static_cast<float>(i), 0.5f, z});
        o.addComponent<BoxCollider>().setSize({0.8f, 0.8f, 0.8f});
        o.addComponent<RigidBody>();
        o.addComponent<Shuttle>().direction = i % 2 ? 1.0f : -1.0f;
        ++movers;
      }
      for (int i = 0; i < 2 + (lane % 2); ++i) {
        if (zones == 50) break;
        SceneObject& o = world.createChild("Zone");
        o.transform().setPosition({5.0f + 12.0f * static_cast<float>(i), 0.5f, z});
        auto& box = o.addComponent<BoxCollider>();
        box.setTrigger(true);
        box.setSize({0.5f, 0.5f, 0.5f});
        ++zones;
      }
    }
    while (walls + movers + zones < 1000) wall(-3, 2.0f * static_cast<float>(walls % 40));
    engine.setActiveScene(std::move(scene));
    engine.frame(engine.time().fixedDeltaTime);
  }
};

void BM_FrameWithPhysics(benchmark::State& state) {
  LevelScene level(static_cast<int>(state.range(0)));
  const float frameTime = level.engine.time().fixedDeltaTime;  // one physics step per frame
  for (auto _ : state) level.engine.frame(frameTime);
  state.counters["colliders"] = static_cast<double>(level.physics->colliderCount());
  state.counters["bodies"] = static_cast<double>(level.physics->bodyCount());
}
BENCHMARK(BM_FrameWithPhysics)->Arg(10)->Arg(0)->ArgName("moversPerLane")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace barn
