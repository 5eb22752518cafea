/*
 * Plays the game's player template inside a small walled yard and lets tests drive it with
 * scripted input. Each test gets a fresh engine and its own data folder, and has to call buildPen
 * before player(), position(), velocity() or animator(), because playerObject is null until then.
 * The swipe and press helpers queue one callback per frame in input.frames and then step the
 * engine by as many frames, so a test can check the result as soon as the helper returns.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/content/AssetStore.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedInput.h"

namespace barn::testing_support {

struct Cell {
  // Whole-number grid coordinates; place() uses them directly as world x and z, so one cell is one
  // world unit.
  int x, z;
};

// A pen of hay-bale walls (the game's own tile) around an open yard, with the game's Player
// template in it, played by an engine set up with the game's content.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "player");
    engine.setInputSource(&input);
  }
  void TearDown() override { removeDataFolder(dataDir); }

  AssetStore& store() { return *engine.system<AssetStore>(); }
  const ObjectTemplate& tile(const std::string& path) { return store().get<ObjectTemplate>(path); }

  // The yard spans x 1..width-2 and z 1..depth-2; walls stand on the border cells.
  void buildPen(Cell player, int width = 7, int depth = 5, bool withManager = true) {
    // The scene has to be active first, because the walls and the player are looked up and created
    // in the active scene.
    engine.setActiveScene(std::make_unique<Scene>(engine, "Pen"));
    const ObjectTemplate& wall = tile("templates/tiles/Wall.json");
    // The default 7 by 5 pen takes 35 - 15 = 20 walls and leaves a yard of x 1..5 and z 1..3.
    for (int x = 0; x < width; ++x)
      for (int z = 0; z < depth; ++z)
        if (x == 0 || z == 0 || x == width - 1 || z == depth - 1) place(wall, {x, z});
    SceneObject& animal = instantiate(store().get<ObjectTemplate>("templates/player/Player.json"), nullptr,
                                      {static_cast<float>(player.x), 0.5f, static_cast<float>(player.z)},
                                      Quaternion::identity());
    playerObject = &animal;
    // Without a manager the `manager` pointer stays null, so a test that asks for that must not
    // use it.
    if (withManager) {
      SceneObject& managerObject = engine.activeScene().createObject("GameManager");
      manager = &managerObject.addComponent<GameManager>();
    }
  }
  SceneObject& place(const ObjectTemplate& source, Cell cell) {
    return instantiate(source, nullptr, {static_cast<float>(cell.x), 0, static_cast<float>(cell.z)},
                       Quaternion::identity());
  }

  SceneObject& wallAt(Cell cell) {
    // The exact comparison works because place() puts walls at whole coordinates with y 0. A wall
    // that has left its cell is not found, and the call throws.
    for (const auto& root : engine.activeScene().roots())
      if (root->compareTag("Wall") && root->transform().position() == Vector3(cell.x, 0, cell.z))
        return *root;
    throw std::runtime_error("no wall there");
  }

  PlayerControl& player() { return *playerObject->getComponent<PlayerControl>(); }
  Vector3 position() { return playerObject->transform().position(); }
  Vector3 velocity() { return playerObject->getComponent<RigidBody>()->velocity(); }
  Animator& animator() { return *playerObject->getComponent<Animator>(); }

  void step(int frames = 1, float dt = 0.02f) {
    for (int i = 0; i < frames; ++i) engine.frame(dt);
  }
  // One finger: down in one frame, moved by `delta` in the next, lifted in the third.
  void swipe(Vector2 delta, float dt = 0.02f, Vector2 from = {270, 480}) {
    // The callbacks copy `from` and `delta` since they run later, inside step(). A delta of {100,
    // 0} with the default start goes down at {270, 480}, then moves and lifts at {370, 480}.
    input.frames.push_back([from](Input& in) { in.feedTouch(0, TouchPhase::Began, from); });
    input.frames.push_back([from, delta](Input& in) { in.feedTouch(0, TouchPhase::Moved, from + delta); });
    input.frames.push_back([from, delta](Input& in) { in.feedTouch(0, TouchPhase::Ended, from + delta); });
    step(3, dt);
  }
  void press(const std::string& key) {
    // Down and up are fed in the same frame, so a single step covers the whole key press.
    input.frames.push_back([key](Input& in) {
      in.feedKeyDown(key);
      in.feedKeyUp(key);
    });
    step();
  }
  bool anyMovementFlag() {
    PlayerControl& p = player();
    return p.blRight || p.blLeft || p.blUp || p.blDown;
  }

  Engine engine;
  ScriptedInput input;
  std::filesystem::path dataDir;
  SceneObject* playerObject = nullptr;
  GameManager* manager = nullptr;
};

}  // namespace barn::testing_support
