/*
 * Checks how coins register with the level manager, pay into the purse and are remembered per
 * sub-stage, using a small test scene in place of the shipped levels. start() loads the scene,
 * sets the sub-stage and lets the coins register in one frame; take() and moveTo() then put the
 * player on them. The results are read from three places: the manager's counters for this load,
 * the purse in JsonLoad, and the flag arrays of soLogoHoofrun, which outlast a reload of the
 * scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/GameManager.h"
#include "mechanics/CoinCollectable.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "platform/runtime/Engine.h"
#include "support/HeadlessGame.h"

namespace barn {
namespace {

constexpr float kFrame = 1 / 50.0f;

// The "Coins" scene: a level manager with its progress asset, a kinematic "Player" box and
// nine coins in a row ("Koins/Coin 0" ... "Coin 8", two units apart; coin 3 pays 5).
class CoinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, std::filesystem::path(BARNSLIDE_TEST_DATA_DIR) / "level" / "content",
                                "coins");
  }
  void TearDown() override { removeDataFolder(dataDir); }

  // Loads the scene with the given sub-stage and coin verification, runs its first frame.
  GameManager& start(int subStage, bool verification = true, const std::string& scene = "Coins") {
    std::string error;
    // A fatal assertion cannot be used in a function that returns a value, so a failed load is
    // reported here and the throw below ends the test if there is no manager.
    EXPECT_TRUE(engine.loadSceneNow(scene, &error)) << error;
    GameManager* manager = GameManager::instance.get();
    if (!manager) throw std::runtime_error("the scene has no live GameManager");
    // Both fields are set after the load and before the first frame, because the coins register in
    // that frame and take their index according to them.
    manager->intSubFases = static_cast<uint8_t>(subStage);
    manager->verificationActiveCoin = verification;
    engine.frame(kFrame);
    return *manager;
  }
  SceneObject& coinObject(int i) { return *engine.activeScene().findPath("Koins/Coin " + std::to_string(i)); }
  CoinCollectable& coin(int i) { return *coinObject(i).getComponent<CoinCollectable>(); }
  SOLogoHoofrun& progress() { return *GameManager::instance->soLogoHoofrun; }
  int32_t purse() { return JsonLoad::instance->valores.actualCoins; }

  // Slides the player onto coin i (or anywhere) and lets physics see it.
  void moveTo(Vector3 position) {
    engine.find("Player")->transform().setPosition(position);
    for (int i = 0; i < 3; ++i) engine.frame(kFrame);
  }
  void take(int i) {
    // Coin i lies at x = 2 * i, so coin 3 is at 6. The player jumps there without touching the
    // coins between, and is then parked at z -5, clear of the row, so that a later visit is a new
    // entry.
    moveTo(Vector3{2.0f * static_cast<float>(i), 0.5f, 0});
    moveTo(Vector3{0, 0.5f, -5});
  }

  Engine engine;
  std::filesystem::path dataDir;
};

TEST_F(CoinTest, CoinsRegisterInSceneOrderAndAllCountIntoTheLevel) {
  GameManager& manager = start(2);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(coin(i).indexMyCoin, i);
    EXPECT_EQ(coin(i).multiplierCoins, i == 3 ? 5 : 1) << "a multiplier of 0 pays 1";
    EXPECT_TRUE(coin(i).actived);
    EXPECT_TRUE(coin(i).myAnim) << "the coin's own controller";
  }
  EXPECT_EQ(manager.allCoinsInLevel, 9);
  // With verification on, this matches allCoinsInLevel; with it off it stays 0 while the level
  // total is still 9.
  EXPECT_EQ(manager.allCoinsDesabled, 9);
}

TEST_F(CoinTest, ACoinPaysOnceAndIsRemembered) {
  GameManager& manager = start(2);
  const int32_t before = purse();
  moveTo(Vector3{6, 0.5f, 0});  // coin 3, worth 5
  EXPECT_EQ(purse(), before + 5);
  EXPECT_EQ(manager.actualCoinsInLevel, 1) << "a coin worth 5 still counts as one coin";
  EXPECT_TRUE(progress().countCoinslv2[3]);
  EXPECT_FALSE(coin(3).actived);
  EXPECT_TRUE(coin(3).myAnim->isPlaying("Collected"));
  EXPECT_TRUE(coinObject(3).activeSelf()) << "the coin's object stays; its animation shows the pick-up";

  moveTo(Vector3{0, 0.5f, -5});
  // The player has left and comes back, so the coin sees a second entry and not one long contact.
  moveTo(Vector3{6, 0.5f, 0});
  EXPECT_EQ(purse(), before + 5) << "entering again pays nothing";
  EXPECT_EQ(manager.actualCoinsInLevel, 1);
}

TEST_F(CoinTest, TakenCoinsStayHiddenWhenTheSubStageIsLoadedAgain) {
  start(2);
  take(0);
  take(2);
  // The reload resets the manager's counters but not the flags. Coins 0 and 2 are marked in
  // countCoinslv2, so they are hidden at load, still add to the total of 9, and do not count as
  // collected in this run.
  GameManager& again = start(2);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(coinObject(i).activeSelf(), i != 0 && i != 2) << "coin " << i;
  EXPECT_EQ(again.allCoinsInLevel, 9) << "hidden coins still count into the level";
  EXPECT_EQ(again.actualCoinsInLevel, 0);

  // Another sub-stage keeps flags of its own.
  start(3);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(coinObject(i).activeSelf()) << "coin " << i;
}

TEST_F(CoinTest, WinningSubStageCShowsEveryCoinAgain) {
  GameManager& manager = start(3);
  take(1);
  take(4);
  EXPECT_TRUE(progress().countCoinslv3[1] && progress().countCoinslv3[4]);
  // Called directly, without playing to a win: it must clear the whole of countCoinslv3, the array
  // of sub-stage 3, so that coins 1 and 4 show again.
  manager.EndGameCoinsSo();
  for (bool taken : progress().countCoinslv3) EXPECT_FALSE(taken);
  start(3);
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(coinObject(i).activeSelf()) << "coin " << i;
}

TEST_F(CoinTest, ACoinBeyondItsSubStageArrayStillCountsAndPays) {
  // Sub-stage A remembers 8 coins; the scene has 9.
  GameManager& manager = start(1);
  EXPECT_EQ(coin(8).indexMyCoin, 8);
  EXPECT_EQ(manager.allCoinsInLevel, 9);
  // An array of 8 covers indices 0 to 7, so coin 8 is the first one without a flag. The log is
  // read before the second start(), which registers that coin again.
  int beyond = 0;
  for (const LogLine& line : Log::global().lines())
    if (line.text.find("coin index 8 is beyond") != std::string::npos) ++beyond;
  EXPECT_EQ(beyond, 1) << "one line names the coin";

  const int32_t before = purse();
  take(8);
  EXPECT_EQ(purse(), before + 1);
  EXPECT_EQ(manager.actualCoinsInLevel, 1);
  EXPECT_EQ(progress().countCoinslv1.size(), 8u) << "nothing is written past the array";
  for (bool taken : progress().countCoinslv1) EXPECT_FALSE(taken);

  GameManager& again = start(1);
  EXPECT_TRUE(coinObject(8).activeSelf()) << "an unremembered coin shows again";
  EXPECT_EQ(again.allCoinsInLevel, 9);
}

TEST_F(CoinTest, WithVerificationOffCoinsPayNothingAndAllShareIndexZero) {
  GameManager& manager = start(2, /*verification=*/false);
  const int32_t before = purse();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(coin(i).indexMyCoin, 0);
  EXPECT_EQ(manager.allCoinsDesabled, 0);
  EXPECT_EQ(manager.allCoinsInLevel, 9);
  take(5);
  EXPECT_EQ(purse(), before);
  EXPECT_EQ(manager.actualCoinsInLevel, 0);
  EXPECT_TRUE(coin(5).myAnim->isPlaying("Collected"));
  EXPECT_TRUE(progress().countCoinslv2[0]) << "the shared index 0 is marked";

  start(2, false);
  // Flag 0 is set and all nine coins share index 0, so if the flags were applied here the whole
  // row would vanish.
  for (int i = 0; i < 9; ++i) EXPECT_TRUE(coinObject(i).activeSelf()) << "nothing is hidden at load";
}

TEST_F(CoinTest, ASubStageOutsideOneToThreeRemembersNothing) {
  // Verification is on, so a coin pays as usual, but sub-stage 4 has no array; all three are
  // checked to show that none was written in its place.
  GameManager& manager = start(4);
  const int32_t before = purse();
  take(2);
  EXPECT_EQ(purse(), before + 1);
  EXPECT_EQ(manager.allCoinsInLevel, 9);
  for (auto* flags : {&progress().countCoinslv1, &progress().countCoinslv2, &progress().countCoinslv3})
    for (bool taken : *flags) EXPECT_FALSE(taken);
}

TEST_F(CoinTest, PickupsHideOnlyForThePlayer) {
  std::string error;
  // Loaded directly, because start() throws unless the scene has a live GameManager.
  ASSERT_TRUE(engine.loadSceneNow("Pickups", &error)) << error;
  engine.frame(kFrame);
  engine.find("Stranger")->transform().setPosition(Vector3{6, 0.5f, 0});
  // The three frames inside moveTo serve the stranger as well, so both bodies have met their
  // pickup before the checks.
  moveTo(Vector3{0, 0.5f, 0});
  EXPECT_FALSE(engine.activeScene().findPath("Power Up")->activeSelf());
  EXPECT_TRUE(engine.activeScene().findPath("Other Power Up")->activeSelf()) << "only the player takes it";
}

}  // namespace
}  // namespace barn
