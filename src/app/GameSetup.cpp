/*
 * Gives the engine its content and then the systems the game runs on. Each system is added only
 * where the engine has none, so a caller may install its own beforehand. Order matters where one
 * is built from another: the simulated ad network asks Device for the connection, and analytics
 * takes its folder from Storage.
 */
#include "app/GameSetup.h"

#include "game_registration.h"
#include "platform/analytics/JsonLinesAnalytics.h"
#include "platform/animation/Animator.h"
#include "platform/content/ContentEngine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderSystem.h"
#include "platform/runner/StateDump.h"
#include "platform/storage/Storage.h"
#include "platform/ui/UiSystem.h"

namespace barn {

ContentLibrary& setUpGame(Engine& engine, const GameSetup& setup) {
  ContentLibrary& content = attachContent(engine, setup.contentDir, registerAllTypes);
  if (!engine.system<Storage>()) engine.addSystem<Storage>(setup.dataDir);
  if (!engine.system<Device>()) engine.addSystem<Device>(engine, setup.device);
  if (!engine.system<AdsClient>()) {
    Device* device = engine.system<Device>();
    // Registered under the interface's type, so looking up AdsClient finds it. The callback asks
    // Device at each call instead of keeping the answer from setup, so the device must outlive the
    // network.
    engine.addSystem(typeid(AdsClient), std::make_unique<SimulatedAdNetwork>(engine, setup.ads, [device] {
                       return device->internetReachable();
                     }));
  }
  if (!engine.system<AnalyticsClient>())
    engine.addSystem(typeid(AnalyticsClient),
                     std::make_unique<JsonLinesAnalytics>(engine.system<Storage>()->folder()));
  if (!engine.system<PhysicsWorld>()) engine.addSystem<PhysicsWorld>(engine);
  if (!engine.system<UiSystem>()) engine.addSystem<UiSystem>(engine);
  if (!engine.system<AnimationSystem>()) engine.addSystem<AnimationSystem>();
  if (!engine.system<AudioSystem>()) engine.addSystem<AudioSystem>(engine, setup.audio);
  // Draws nothing until the window or the offscreen context gives it an output, but keeps
  // trails and particles going, so a headless run plays like a windowed one.
  if (!engine.system<RenderSystem>()) engine.addSystem<RenderSystem>(engine);
  setDumpSection("controls", [](Engine& running) { return dumpControls(running); });
  return content;
}

}  // namespace barn
