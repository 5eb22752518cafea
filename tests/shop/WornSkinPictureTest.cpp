/*
 * Renders a level off screen with a given skin worn and counts the pixels around the animal that
 * have that look's colour. Each case writes the skin into the save, reloads the level, runs it
 * until the loading screen is gone and then reads the picture back. Where no GL is available the
 * tests are skipped.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "persistence/JsonLoad.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/RenderSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/window/Window.h"
#include "player/PlayerControl.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

// What a look shows from above, in the pixels of the animal's cell.
struct LookCase {
  const char* name;
  int skin;
  std::function<bool(const Color&)> mark;
  int atLeast;  // pixels with the mark
};

// Blue must exceed green, which separates pink from orange: (1.0, 0.6, 0.7) counts, (1.0, 0.6,
// 0.5) does not.
bool pink(const Color& c) {
  return c.r > 0.8f && c.r - c.g > 0.2f && c.b > c.g + 0.03f;
}
// Blue has to lead both other channels, so bright white or grey never counts.
bool capBlue(const Color& c) {
  return c.b > 0.6f && c.b > c.r + 0.3f && c.b > c.g + 0.2f;
}
bool headbandRed(const Color& c) {
  return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f;
}

class WornSkinPictureTest : public ::testing::TestWithParam<LookCase> {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "wornskin");
    std::string error;
    // A skip in SetUp still runs TearDown, so the data folder, made first, is removed.
    if (!enableOffscreenRendering(engine, &error)) GTEST_SKIP() << "no GL for offscreen rendering: " << error;
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // The level as it opens with `skin` worn (the save file on disk says so).
  void openWearing(int skin) {
    // The first load provides the JsonLoad instance to write through; the second opens the level
    // anew after the save. Saving must come between them.
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    JsonLoad::instance->valores.actualSkin = skin;
    setBought(skin);
    ASSERT_TRUE(JsonLoad::instance->SaveDados());
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    for (int frame = 0; frame < 75; ++frame) engine.frame(1 / 60.f);  // the loading screen lifts
  }
  void setBought(int skin) {
    auto& bought = JsonLoad::instance->valores.skinPurchase;
    // A skin beyond the list is ignored; a negative one turns into a huge index and is ignored
    // too.
    if (static_cast<size_t>(skin) < bought.size()) bought[static_cast<size_t>(skin)] = true;
  }
  // Pixels with `mark` in the square of the animal's cell on screen.
  int countAroundTheAnimal(const std::function<bool(const Color&)>& mark) {
    std::string error;
    auto picture = engine.system<RenderSystem>()->readPixels(&error);
    EXPECT_TRUE(picture) << error;
    // Both early returns of 0 follow a failed expectation, so a missing picture or camera cannot
    // pass as "no pink".
    if (!picture) return 0;
    const Camera* camera = nullptr;
    for (auto& root : engine.activeScene().roots())
      if (!camera) camera = root->getComponentInChildren<Camera>();
    EXPECT_TRUE(camera);
    if (!camera) return 0;
    // Projected with the picture's own size, so the point is in the same pixels that are read
    // below.
    const Vector3 at = camera->worldToScreenPoint(PlayerControl::instance->transform().position(),
                                                  picture->width(), picture->height());
    // A picture 1080 wide gives a reach of 60, a square of 121 by 121 pixels centred on the
    // animal.
    const int reach = picture->width() / 18;  // about one cell
    int count = 0;
    for (int y = static_cast<int>(at.y) - reach; y <= static_cast<int>(at.y) + reach; ++y)
      for (int x = static_cast<int>(at.x) - reach; x <= static_cast<int>(at.x) + reach; ++x)
        if (mark(picture->pixel(x, y))) ++count;
    return count;
  }

  Engine engine;
  std::filesystem::path dataDir;
};

TEST_P(WornSkinPictureTest, TheWornLookShowsOnTheAnimal) {
  const LookCase& c = GetParam();
  openWearing(c.skin);
  EXPECT_GE(countAroundTheAnimal(c.mark), c.atLeast);
  // Skin 0 is the pink look itself. For the others a few stray pink pixels are tolerated, up to
  // 19.
  if (c.skin != 0) {
    EXPECT_LT(countAroundTheAnimal(pink), 20) << "no pink pig under the new look";
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, WornSkinPictureTest,
                         ::testing::Values(LookCase{"PinkPig", 0, pink, 150},
                                           LookCase{"KestrumBreakCap", 8, capBlue, 40},
                                           LookCase{"NuviNinjaHeadband", 18, headbandRed, 40}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
}  // namespace barn
