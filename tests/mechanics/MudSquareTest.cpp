/*
 * Checks how mud squares are counted, painted and turned into a win. loadWithMud() draws squares
 * into a copy of the level image before the level is built from it, so the squares come from the
 * game's own builder; the tests then swipe the animal across them and read the manager's counters.
 * A square counts on its first crossing, while vibration and the last-square position follow each
 * crossing by the animal. Painting the last square ends an arcade level, whether the animal or a
 * wall paints it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "level/LevelLoader.h"
#include "mechanics/CoinCollectable.h"
#include "mechanics/SquareMudInGame.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponents.h"
#include "platform/render/Texture.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "player/PlayerControl.h"
#include "support/LevelRun.h"

namespace barn {
namespace {

struct Cell {
  int x, z;
};

// Level 1A with mud squares painted into its level image, placed by the level's own builder
// from the palette entries our levels give them: amarelo4_00 a square, amarelo6_00 a square
// holding a coin.
class MudSquareTest : public LevelRun {
 protected:
  void loadWithMud(const std::vector<Cell>& mud, const std::vector<Cell>& mudWithCoin = {},
                   ModeGame mode = ModeGame::arcade) {
    load();
    LevelLoader& loader = *engine.find("World")->getComponent<LevelLoader>();
    // Must be the level's own texture, not the copy from an earlier call: assigning image below
    // frees that copy. Calling load() first brings in a fresh loader.
    const Texture& original = *loader.levelTexture;
    // The level's texture is left untouched, and the copy lives in the fixture because the loader
    // keeps just a pointer to it.
    image = std::make_unique<Texture>(original.width(), original.height());
    image->mutablePixels() = original.pixels();
    auto paint = [&](const std::vector<Cell>& cells, uint8_t value) {
      for (Cell c : cells) {
        // Four bytes per pixel, rows along z: cell (4, 3) starts at byte (3 * width + 4) * 4. Red
        // and green carry the value that selects the palette entry, 120 for plain mud and 170 for
        // mud with a coin.
        uint8_t* pixel = &image->mutablePixels()[static_cast<size_t>((c.z * image->width() + c.x) * 4)];
        pixel[0] = pixel[1] = value;
        pixel[2] = 0;
        pixel[3] = 255;
      }
    };
    paint(mud, 120);
    paint(mudWithCoin, 170);
    auto& assets = *engine.system<AssetStore>();
    loader.levelTexture = image.get();
    loader.amarelo4_00 = &assets.get<ObjectTemplate>("templates/tiles/Mud.json");
    loader.amarelo6_00 = &assets.get<ObjectTemplate>("templates/tiles/MudCoin.json");
    GameManager::instance->modeGame = mode;
  }
  // The square placed in `cell`.
  SquareMudInGame& square(Cell cell) {
    for (const auto& tile : engine.find("World")->children()) {
      Vector3 p = tile->transform().position();
      // Exact comparison works because tiles stand on whole coordinates. The square is a child of
      // the tile, and a tile in the same cell without one is passed over.
      if (p.x == static_cast<float>(cell.x) && p.z == static_cast<float>(cell.z))
        for (const auto& child : tile->children())
          if (auto* s = child->getComponent<SquareMudInGame>()) return *s;
    }
    throw std::runtime_error("no mud square at " + std::to_string(cell.x) + "," + std::to_string(cell.z));
  }
  GameManager& game() { return *GameManager::instance; }

  std::unique_ptr<Texture> image;
};

TEST_F(MudSquareTest, FiveSquaresCountBeforeTheFirstFrameAndTheFifthWinsAnArcadeLevel) {
  const std::vector<Cell> path = {{4, 3}, {4, 4}, {4, 5}, {4, 6}, {4, 7}};
  for (ModeGame mode : {ModeGame::arcade, ModeGame::history}) {
    SCOPED_TRACE(mode == ModeGame::arcade ? "arcade" : "history");
    loadWithMud(path, {}, mode);
    // The squares have to be counted within this single frame; were they counted later, the first
    // one painted could look like the last.
    engine.frame(kFrame);
    EXPECT_EQ(game().allMudInGame, 5) << "counted in before the level's first frame ends";
    EXPECT_EQ(game().squareOfMudActual, 0);
    begin();
    keys.keys.push_back("Up");
    bool wonBeforeTheFifth = false;
    for (float t = 0; t < 2 && game().squareOfMudActual < 5; t += kFrame) {
      engine.frame(kFrame);
      // Checked on each frame, since a win declared too early would look the same as a correct one
      // once the fifth square is painted.
      if (game().squareOfMudActual < 5 && game().endGame) wonBeforeTheFifth = true;
    }
    ASSERT_EQ(game().squareOfMudActual, 5);
    EXPECT_FALSE(wonBeforeTheFifth);
    EXPECT_EQ(game().endGame, mode == ModeGame::arcade)
        << "the fifth square wins at once, in arcade mode only";
    EXPECT_EQ(animal().win, mode == ModeGame::arcade);
    const Material* painted = square({4, 5}).myChild->material;
    ASSERT_NE(painted, nullptr);
    ASSERT_NE(animal().mySO, nullptr);
    EXPECT_EQ(painted, animal().mySO->myVfx) << "painted with the current skin's effect";
    EXPECT_NE(painted, square({4, 5}).normalMud);
  }
}

TEST_F(MudSquareTest, RepaintingVibratesAndMovesTheLastSquareButCountsOnceAndNeighboursStayClean) {
  // (5, 7) lies beside the animal's resting cell, (3, 5) beside its way.
  loadWithMud({{4, 3}, {4, 4}, {5, 7}, {3, 5}});
  begin();
  vibrations.clear();
  swipe("Up");
  EXPECT_EQ(game().squareOfMudActual, 2);
  EXPECT_TRUE(samePosition(game().lastSquadPosition, {4, 0, 4}));
  swipe("Down");
  EXPECT_EQ(game().squareOfMudActual, 2) << "painted squares do not count again";
  EXPECT_TRUE(samePosition(game().lastSquadPosition, {4, 0, 3}));
  // Two squares crossed on the way up and again on the way down make four entries, each with the
  // configured length.
  EXPECT_EQ(vibrations, std::vector<int64_t>(4, game().valorVibration)) << "every crossing vibrates";
  EXPECT_TRUE(square({5, 7}).active) << "a square never catches the animal beside it";
  EXPECT_TRUE(square({3, 5}).active);
  EXPECT_FALSE(game().endGame);
}

TEST_F(MudSquareTest, TheCoinOfASquareIsTakenOnTheFirstCrossingOnly) {
  // The plain square at (1, 11) is out of the animal's way; without it, painting (4, 4) would win
  // the level before the second crossing.
  loadWithMud({{1, 11}}, {{4, 4}});
  begin();
  SquareMudInGame& withCoin = square({4, 4});
  ASSERT_TRUE(withCoin.myColect) << "the coin of the square's \"Koins\"";
  EXPECT_FALSE(square({1, 11}).myColect);
  const int32_t purse = JsonLoad::instance->valores.actualCoins;
  swipe("Up");
  swipe("Down");
  EXPECT_FALSE(withCoin.myColect->actived);
  EXPECT_EQ(game().actualCoinsInLevel, 1);
  EXPECT_EQ(JsonLoad::instance->valores.actualCoins, purse + 1);
}

// A sticky box (a kinematic body tagged "Wall") travelling over the last square paints it and
// wins; the animal, resting far from it, stays where it is rather than jumping to the square it
// crossed before.
TEST_F(MudSquareTest, AWallPaintingTheLastSquareWinsWithTheAnimalLeftInPlace) {
  loadWithMud({{4, 4}, {7, 10}});
  begin();
  swipe("Up");
  ASSERT_EQ(game().squareOfMudActual, 1);
  const Vector3 resting = animal().transform().position();
  // Cleared after the animal's own swipe, so that anything recorded from here on would come from
  // the box.
  vibrations.clear();
  place("templates/devices/StickyBox.json", {5, 0, 10}, {}, [](SceneObject& path) {
    // The point is relative to the box: 5 + 2 = 7 puts its goal on the last square at (7, 10).
    path.createChild("Point").transform().setLocalPosition({2, 0.5f, 0});
  });
  for (float t = 0; t < 4 && !game().endGame; t += kFrame) engine.frame(kFrame);
  EXPECT_EQ(game().squareOfMudActual, 2);
  EXPECT_TRUE(game().endGame);
  EXPECT_TRUE(samePosition(animal().transform().position(), resting));
  EXPECT_TRUE(vibrations.empty()) << "a wall feels nothing";
}

TEST_F(MudSquareTest, TheLastSquarePaintedByTheAnimalPutsItThereForTheWin) {
  loadWithMud({{4, 4}});
  begin();
  swipe("Up");
  EXPECT_TRUE(game().endGame);
  // The slide would otherwise carry the animal on up the column to 7, so ending at 4 shows that
  // the win moved it.
  EXPECT_EQ(animalCell().z, 4) << "the win animation stands the animal on the square";
}

}  // namespace
}  // namespace barn
