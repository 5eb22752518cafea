#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/input/SdlInput.h"
#include "platform/runtime/Engine.h"
#include "player/PlayerControl.h"
#include "support/ControlTaps.h"
#include "support/HeadlessGame.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// Level 1A played through SDL's touch events, as the window's event pump hands them over: one
// finger lifts in the very frame another lands.
class FingerHandOverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "handover");
    engine.setInputSource(&source);
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    run(1.0f);  // the loading screen lifts
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  // A finger event at a point in screen pixels (y up), for the next frame.
  void finger(Uint32 type, SDL_FingerID id, Vector2 at) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = at.x / static_cast<float>(engine.screen().width);
    e.tfinger.y = 1.0f - at.y / static_cast<float>(engine.screen().height);
    source.push(e);
  }

  std::filesystem::path dataDir;
  Engine engine;
  SdlInputSource source{engine.screen()};
};

// The first finger rests on the right of the screen and lifts as the second lands on the left;
// the second then creeps one pixel to the right per frame. Taken as one touch, the jump from
// where the first lifted reads as a long swipe to the left.
TEST_F(FingerHandOverTest, AFingerLandingAsAnotherLiftsSwipesFromWhereItLanded) {
  PlayerControl& pig = *PlayerControl::instance;
  const Vector3 start = pig.transform().position();
  const Vector2 lifted{450, 400};
  Vector2 landed{90, 400};
  finger(SDL_FINGERDOWN, 11, lifted);
  run(0.1f);
  finger(SDL_FINGERUP, 11, lifted);
  finger(SDL_FINGERDOWN, 12, landed);
  engine.frame(1.0f / 60);
  for (int i = 0; i < 3; ++i) {
    landed.x += 1;
    finger(SDL_FINGERMOTION, 12, landed);
    engine.frame(1.0f / 60);
  }
  run(1.5f);
  EXPECT_FALSE(GameManager::instance->dead);
  EXPECT_GT(pig.transform().position().x, start.x + 0.5f) << "the animal went left, or nowhere";
}

// A finger taps the bar's gear and lifts in the frame another finger lands on the level: the tap
// still counts, and the settings panel opens.
TEST_F(FingerHandOverTest, AButtonReleasedAsAnotherFingerLandsIsClicked) {
  Animator* panel = UIManager::instance->goSettings->getComponent<Animator>();
  ASSERT_TRUE(panel);
  ASSERT_NE(panel->currentState(), "Shown");
  const std::optional<Vector2> gear =
      controlCentre(engine, UIManager::instance->object().path() + "/InGame/TopBar/Settings");
  ASSERT_TRUE(gear);
  finger(SDL_FINGERDOWN, 11, *gear);
  engine.frame(1.0f / 60);
  finger(SDL_FINGERUP, 11, *gear);
  finger(SDL_FINGERDOWN, 12, {270, 300});
  engine.frame(1.0f / 60);
  EXPECT_EQ(panel->currentState(), "Shown");
}

}  // namespace
}  // namespace barn
