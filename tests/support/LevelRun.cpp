/*
 * Drives a real level by hand in frames of 1/60 second. A test calls load, places its devices,
 * calls begin to get past the loading screen, then swipes and looks at the animal or the recorded
 * vibrations.
 */
#include "support/LevelRun.h"

#include <cmath>

#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/device/Device.h"
#include "platform/scene/Scene.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"

namespace barn {

void LevelRun::SetUp() {
  dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "level-run");
  engine.setInputSource(&keys);
  engine.system<Device>()->setRumble([this](int64_t ms) { vibrations.push_back(ms); });
}

void LevelRun::TearDown() {
  removeDataFolder(dataDir);
}

void LevelRun::load() {
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A", &error)) << error;
}

void LevelRun::run(float seconds) {
  // The margin absorbs the rounding error of the running sum, so that run(1.0f) makes 60 frames
  // and never a 61st.
  for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.frame(kFrame);
}

void LevelRun::swipe(const std::string& key) {
  keys.keys.push_back(key);
  // This frame feeds the key. The time handed to moveIsOver counts from 0 after it, and the wait
  // gives up after 4 seconds of game time.
  engine.frame(kFrame);
  for (float t = 0; t < 4; t += kFrame) {
    engine.frame(kFrame);
    if (moveIsOver(t)) return;
  }
  ADD_FAILURE() << "the move " << key << " did not end";
}

SceneObject& LevelRun::place(const std::string& templatePath, Vector3 position, Vector3 rotation,
                             const std::function<void(SceneObject&)>& complete) {
  SceneObject& holder = engine.activeScene().createObject("Devices");
  holder.setActive(false);
  SceneObject& copy = instantiate(engine.system<AssetStore>()->get<ObjectTemplate>(templatePath), &holder);
  copy.transform().setPosition(position);
  copy.transform().setLocalEulerAngles(rotation);
  // Runs after the placement, so it may still change the position or rotation.
  if (complete) complete(copy);
  holder.setActive(true);
  return copy;
}

PlayerControl& LevelRun::animal() {
  return *PlayerControl::instance;
}

Vector3 LevelRun::animalCell() {
  Vector3 p = animal().transform().position();
  // Cells are one unit wide and height is dropped: (4.02, 0.5, 6.98) gives (4, 0, 7).
  return {std::round(p.x), 0, std::round(p.z)};
}

}  // namespace barn
