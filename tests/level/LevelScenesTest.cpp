#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "level/CameraHandlerV1.h"
#include "mechanics/CoinCollectable.h"
#include "mechanics/EspinhosPassagem.h"
#include "mechanics/MecanicWatherFall.h"
#include "platform/content/AssetStore.h"
#include "platform/input/Input.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

// Presses one key on one frame.
class KeyPress : public InputSource {
 public:
  std::string key;
  uint64_t frame = 0;
  // Fires on the single frame whose number equals the chosen one. A frame already past is never
  // matched, so the number must lie ahead when the source is installed.
  void feed(uint64_t current, Input& input) override {
    if (!key.empty() && current == frame) input.feedKeyDown(key);
  }
};

// The last level scene of the build list ("FasesOficiais - 5C"...).
std::string lastLevelScene() {
  std::ifstream in(std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "build.json");
  const nlohmann::json build = nlohmann::json::parse(in);
  std::string last;
  for (const auto& scene : build["scenes"])
    if (scene.get<std::string>().rfind("FasesOficiais - ", 0) == 0) last = scene.get<std::string>();
  return last;
}

// The level scenes of the game, played headless from the real content.
class LevelScenesTest : public ::testing::TestWithParam<const char*> {
 protected:
  // The setup returns the data folder it made for this run, and TearDown removes that same folder,
  // so saved state does not pass from one test to the next.
  void SetUp() override { dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "levels"); }
  void TearDown() override { removeDataFolder(dataDir); }
  // A missing or malformed file makes parse throw, which ends the test as a failure before any
  // comparison.
  static nlohmann::json sideFile(const std::string& level) {
    std::ifstream in(std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "levels" / (level + ".json"));
    return nlohmann::json::parse(in);
  }

  Engine engine;
  std::filesystem::path dataDir;
};

TEST_P(LevelScenesTest, LoadsAndBuildsAPlayableLevel) {
  const std::string level = GetParam();
  const nlohmann::json side = sideFile(level);
  const int width = side["width"], height = side["height"];
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level, &error)) << error;
  engine.frame(1 / 60.0f);
  engine.frame(1 / 60.0f);
  for (const LogLine& line : Log::global().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;

  SceneObject* world = engine.find("World");
  ASSERT_TRUE(world);
  EXPECT_EQ(world->childCount(), static_cast<size_t>(width * height));
  EXPECT_GT(engine.findAllWithTag("Wall").size(), 0u);
  EXPECT_EQ(engine.findAllWithTag("Win").size(), 1u) << "exactly one goal";
  // Something deadly: spikes, or a device whose deadly part comes and goes.
  EXPECT_TRUE(!engine.findAllWithTag("Damage").empty() || engine.findComponent<EspinhosPassagem>() ||
              engine.findComponent<MecanicWatherFall>());
  size_t floors = 0;
  for (auto& cell : world->children()) floors += cell->name() == "Floor";
  EXPECT_GT(floors, 0u);

  GameManager* manager = GameManager::instance.get();
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->actualScene, "FasesOficiais - " + level);
  EXPECT_EQ(manager->actualLevel, std::stoi(level));
  EXPECT_EQ(manager->intSubFases, level.back() - 'A' + 1);
  // The last level of the build list carries the mark; the end of the whole game comes with its
  // final scene.
  EXPECT_EQ(manager->lastLevel, "FasesOficiais - " + level == lastLevelScene());
  EXPECT_FALSE(manager->lastLevelGame);

  std::vector<CoinCollectable*> coins;
  world->getComponentsInChildren(coins);
  const size_t arraySize = level.back() == 'A' ? 8 : level.back() == 'B' ? 12 : 20;
  EXPECT_EQ(coins.size(), side["coins"].get<size_t>());
  EXPECT_LE(coins.size(), arraySize);
  EXPECT_EQ(manager->allCoinsInLevel, static_cast<int>(coins.size()));

  // The camera stands over the middle of the level and frames its width.
  Camera* camera = engine.find("Main Camera")->getComponent<Camera>();
  CameraHandlerV1* rig = engine.find("Camera Rig")->getComponent<CameraHandlerV1>();
  ASSERT_TRUE(camera && rig);
  const Vector3 at = camera->transform().position();
  EXPECT_NEAR(at.x, (width - 1) / 2.0f, 1e-4f);
  EXPECT_NEAR(at.z, (height - 1) / 2.0f - 3.7f, 1e-4f);
  EXPECT_NEAR(camera->orthographicSize, (width - 1) * rig->cameraSizeCoefficient, 1e-4f);
  EXPECT_GE(camera->orthographicSize * 2 * 540 / 960.0f, width + 0.5f) << "the whole width shows in portrait";

  const Vector3 player = engine.find("Player")->transform().position();
  EXPECT_NEAR(player.x, side["start"][0].get<float>(), 1e-4f);
  EXPECT_NEAR(player.z, side["start"][1].get<float>(), 1e-4f);
}

// Where a slide from `start` along (dx, dy) comes to rest on the level image, or false when it
// runs onto spikes or into the goal (or never stops).
bool restCell(const Texture& image, int x, int y, int dx, int dy, int& restX, int& restY) {
  // Sorts a pixel into wall 'W', spikes 'X', goal 'G', outside '-' or free '.'. Coins and other
  // opaque colours count as free, since they do not stop a slide.
  auto kind = [&](int cx, int cy) {
    uint8_t p[4];
    image.pixelBytes(cx, cy, p);
    if (p[0] == 140 && p[1] == 140 && p[2] == 140) return 'W';
    if (p[0] == 255 && p[1] == 0 && p[2] == 0) return 'X';
    if (p[0] == 0 && p[1] == 255 && p[2] == 0) return 'G';
    if (p[3] == 0) return '-';
    return '.';
  };
  // Looks one cell ahead before moving. From x = 1 going right with a wall at x = 4, it moves to 2
  // and 3, then sees the wall and rests at 3. The bound of 64 steps ends a slide that meets
  // nothing.
  for (int steps = 0; steps < 64; ++steps) {
    const char next = kind(x + dx, y + dy);
    if (next == 'W') {
      restX = x;
      restY = y;
      // A wall right beside the start means no movement, which proves nothing about sliding, so it
      // counts as no result.
      return steps > 0;
    }
    if (next != '.') return false;
    x += dx;
    y += dy;
  }
  return false;
}

// Whether the slide from (x, y) to its resting cell runs over a spike trap or through water of the
// loaded level.
bool crossesTimedDevice(Engine& engine, int x, int y, int dx, int dy, int restX, int restY) {
  std::vector<Vector3> cells;
  std::vector<EspinhosPassagem*> traps;
  std::vector<MecanicWatherFall*> falls;
  for (auto& root : engine.activeScene().roots()) {
    root->getComponentsInChildren(traps);
    root->getComponentsInChildren(falls);
  }
  for (auto* trap : traps) cells.push_back(trap->transform().position());
  for (auto* fall : falls)
    for (int along = -2; along <= 2; ++along)  // its strip is five cells long
      cells.push_back(fall->transform().position() + Vector3{static_cast<float>(along), 0, 0});
  while (true) {
    x += dx, y += dy;
    for (const Vector3& cell : cells)
      if (std::lround(cell.x) == x && std::lround(cell.z) == y) return true;
    if (x == restX && y == restY) return false;
  }
}

TEST_P(LevelScenesTest, TheAnimalSlidesUntilAWallStopsItOnTheGrid) {
  const std::string level = GetParam();
  const nlohmann::json side = sideFile(level);
  const int startX = side["start"][0], startY = side["start"][1];
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level, &error)) << error;
  const Texture& image =
      engine.system<AssetStore>()->get<Texture>("levels/" + side["image"].get<std::string>());
  struct Way {
    const char* key;
    int dx, dy;
  };
  for (const Way& way : {Way{"Up", 0, 1}, Way{"Down", 0, -1}, Way{"Right", 1, 0}, Way{"Left", -1, 0}}) {
    int restX = 0, restY = 0;
    if (!restCell(image, startX, startY, way.dx, way.dy, restX, restY)) continue;
    // Traps and water are floor in the image: a slide that ends on a trap or crosses water
    // depends on them.
    if (crossesTimedDevice(engine, startX, startY, way.dx, way.dy, restX, restY)) continue;
    KeyPress press;
    press.key = way.key;
    press.frame = engine.time().frameCount + 30;
    engine.setInputSource(&press);
    for (int i = 0; i < 200; ++i) engine.frame(1 / 50.0f);
    engine.setInputSource(nullptr);
    const Vector3 at = engine.find("Player")->transform().position();
    EXPECT_NEAR(at.x, static_cast<float>(restX), 1e-4f) << way.key;
    EXPECT_NEAR(at.z, static_cast<float>(restY), 1e-4f) << way.key;
    EXPECT_FALSE(GameManager::instance->dead);
    return;
  }
  FAIL() << "no safe slide from the start of " << level;
}

// The camera looks at the level from its bottom edge, tilted: the middle of every goal must show
// on screen, above the outline of any wall between it and the camera.
TEST_P(LevelScenesTest, EveryGoalShowsOverTheWallsInFrontOfIt) {
  const std::string level = GetParam();
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - " + level));
  engine.frame(1 / 60.0f);
  const Camera* camera = engine.findComponent<Camera>();
  ASSERT_TRUE(camera);
  const int width = engine.screen().width, height = engine.screen().height;
  const std::vector<SceneObject*> goals = engine.findAllWithTag("Win");
  ASSERT_FALSE(goals.empty());
  for (SceneObject* goal : goals) {
    const Vector3 middle = goal->transform().position();
    const Vector3 seen = camera->worldToScreenPoint(middle, width, height);
    for (SceneObject* wall : engine.findAllWithTag("Wall")) {
      const Vector3 at = wall->transform().position();
      if (at.z >= middle.z) continue;  // behind the goal or beside it: it covers nothing of it
      const MeshFilter* shape = wall->getComponentInChildren<MeshFilter>();
      ASSERT_TRUE(shape && shape->mesh);
      // The wall's outline on screen: the box around its mesh's corners.
      const Vector3 lo = at + shape->mesh->boundsMin(), hi = at + shape->mesh->boundsMax();
      // Starts inside out, so the first projected corner replaces all four limits.
      float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
      for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose low or high per axis: corner 5 is binary 101, so
        // high x, low y, high z. The bounds are shifted by the wall's position alone, so this
        // holds for walls that are not turned or scaled.
        const Vector3 p{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z};
        const Vector3 q = camera->worldToScreenPoint(p, width, height);
        left = std::min(left, q.x), right = std::max(right, q.x);
        bottom = std::min(bottom, q.y), top = std::max(top, q.y);
      }
      // The box is at least as large as the wall's true outline, so a goal outside it is clear of
      // the wall, while one inside an empty corner of the box is still reported.
      EXPECT_FALSE(seen.x > left && seen.x < right && seen.y > bottom && seen.y < top)
          << level << ": the wall at (" << at.x << ", " << at.z << ") hides the goal at (" << middle.x << ", "
          << middle.z << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelScenesTest,
                         ::testing::Values("1A", "1B", "1C", "2A", "2B", "2C", "3A", "3B", "3C", "4A", "4B",
                                           "4C", "10A", "10B", "10C", "11A", "11B", "11C", "12A", "12B",
                                           "12C", "13A", "13B", "13C"));

}  // namespace
}  // namespace barn
