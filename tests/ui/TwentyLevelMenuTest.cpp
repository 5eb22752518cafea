#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>

#include <unistd.h>

#include "persistence/JsonLoad.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Controls.h"
#include "support/MenuFixture.h"
#include "ui/SceneMenuScenes.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// The game's content with a build of twenty levels and a menu that implements twenty: the
// levels the build lacks play the scenes of level 1 under their own names, so the menu can be
// tried against the whole game's length whatever the levels the build holds today.
class TwentyLevelMenuTest : public MenuFixture {
 protected:
  static void SetUpTestSuite() {
    folder() = fs::temp_directory_path() / ("barnslide-twenty-levels-" + std::to_string(::getpid()));
    fs::remove_all(folder());
    fs::copy(BARNSLIDE_CONTENT_DIR, folder(), fs::copy_options::recursive);
    nlohmann::ordered_json build;
    std::ifstream(folder() / "build.json") >> build;
    // Every level from 1 to 20 that the build lacks is added, playing level 1's scenes.
    std::set<std::string> built;
    for (const auto& name : build["scenes"]) built.insert(name.get<std::string>());
    for (int level = 1; level <= 20; ++level)
      for (char subStage : {'A', 'B', 'C'}) {
        const std::string scene = "FasesOficiais - " + std::to_string(level) + subStage;
        if (built.count(scene)) continue;
        build["scenes"].push_back(scene);
        build["paths"][scene] = std::string("scenes/FasesOficiais - 1") + subStage + ".json";
      }
    std::ofstream(folder() / "build.json") << build.dump(2);
    // The menu of that build: twenty levels implemented.
    nlohmann::ordered_json menu;
    std::ifstream(folder() / "scenes/Menu.json") >> menu;
    for (auto& object : menu["objects"])
      if (object["name"] == "Menu")
        for (auto& component : object["components"])
          if (component["type"] == "SceneMenuScenes") component["fields"]["fasesImplement"] = 20;
    std::ofstream(folder() / "scenes/Menu.json") << menu.dump(1);
  }
  static void TearDownTestSuite() { fs::remove_all(folder()); }
  static fs::path& folder() {
    static fs::path path;
    return path;
  }
  fs::path contentDir() const override { return folder(); }
};

struct ReachedCase {
  int saved;
  int opens;
};

class TwentyLevelPlayTest : public TwentyLevelMenuTest, public ::testing::WithParamInterface<ReachedCase> {};

// Play opens the level reached, level 1 for a new player, and the last level for a player
// beyond it.
TEST_P(TwentyLevelPlayTest, PlayOpensTheLevelReached) {
  saveReachedLevel(GetParam().saved);
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  ASSERT_EQ(SceneMenuScenes::instance->fasesImplement, 20);
  tap("Menu/Card/Play");
  run(1.0f);
  EXPECT_EQ(scene(), "FasesOficiais - " + std::to_string(GetParam().opens) + "A");
}

INSTANTIATE_TEST_SUITE_P(Reached, TwentyLevelPlayTest,
                         ::testing::Values(ReachedCase{0, 1}, ReachedCase{7, 7}, ReachedCase{25, 20}));

struct LevelsKeyCase {
  int levelsKey;
  int unlocked;
  int badges;
};

class TwentyLevelSelectTest : public TwentyLevelMenuTest,
                              public ::testing::WithParamInterface<LevelsKeyCase> {};

// The level select lists all twenty levels, every one on screen inside its card, and unlocks
// them from the key "Levels": with 1 only the first level (a new player's), with 3 the first
// two, of which only the first shows the passed badge.
TEST_P(TwentyLevelSelectTest, TwentyButtonsUnlockedFromTheKey) {
  const LevelsKeyCase& c = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  engine.system<Storage>()->setInt("Levels", c.levelsKey);
  run(0.2f);
  tap("Menu/Card/ChooseLevel");
  run(0.5f);
  const std::string levels = "Menu/LevelSelect/Window/Card/Levels";
  ASSERT_EQ(at(levels).childCount(), 20u);
  const std::optional<Vector2> modes = controlCentre(engine, "Menu/LevelSelect/Window/Card/Modes/History");
  ASSERT_TRUE(modes);
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    const std::string path = levels + "/Level " + std::to_string(level);
    const std::optional<Vector2> centre = controlCentre(engine, path);
    ASSERT_TRUE(centre) << "on screen";
    EXPECT_GT(centre->y, modes->y + 60) << "above the mode buttons";
    EXPECT_EQ(at(path).getComponent<Button>()->interactable, level <= c.unlocked);
    EXPECT_EQ(at(path + "/Badge").activeSelf(), level <= c.badges);
  }
}

INSTANTIATE_TEST_SUITE_P(Keys, TwentyLevelSelectTest,
                         ::testing::Values(LevelsKeyCase{1, 1, 0}, LevelsKeyCase{3, 2, 1}));

}  // namespace
}  // namespace barn
