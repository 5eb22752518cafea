/*
 * Checks that the shop copies the skin chosen in the save into the current-skin asset. The tests
 * start the scene, reach the shop through ShopSistem::instance and look at assets in the
 * AssetStore, which hands out shared objects; comparing addresses therefore tells which asset a
 * shop holds.
 */
#include <gtest/gtest.h>

#include "persistence/PersistenceTestSupport.h"
#include "persistence/SOPlayer.h"
#include "platform/content/AssetStore.h"
#include "shop/ShopSistem.h"

namespace barn {
namespace {

// The shop scene: the save component starts new saves with actualSkin 3, the first shop holds
// the current-skin asset and skins 0 to 3, a second shop follows it.
class ShopSistemTest : public testing_support::PersistenceTest {
 protected:
  SOPlayer& asset(const std::string& path) { return engine.system<AssetStore>()->get<SOPlayer>(path); }
};

TEST_F(ShopSistemTest, TheFirstShopCreatedIsTheSingleton) {
  start("Shop Scene");
  ASSERT_TRUE(ShopSistem::instance);
  EXPECT_EQ(&ShopSistem::instance->object(), engine.find("Shop"));
  // The second shop exists and holds its own skin, yet did not take over the instance.
  EXPECT_EQ(engine.find("Second Shop")->getComponent<ShopSistem>()->soPlayer, &asset("assets/Skin0.json"));
}

TEST_F(ShopSistemTest, StartSkinModifyCopiesTheSkinInUseIntoTheCurrentSkin) {
  JsonLoad& save = start("Shop Scene");
  ASSERT_EQ(save.valores.actualSkin, 3);
  ShopSistem::instance->Start_SkinModify();
  const SOPlayer& current = asset("assets/CurrentSkin.json");
  const SOPlayer& skin3 = asset("assets/Skin3.json");
  EXPECT_EQ(current.numberSkin, 77);
  EXPECT_EQ(current.myMesh, skin3.myMesh);
  EXPECT_EQ(current.myMaterial, skin3.myMaterial);
  EXPECT_EQ(current.shockPlay, skin3.shockPlay);
  EXPECT_EQ(current.sfxWin, skin3.sfxWin);
  // The copy is what brings 0.75 here: a later test finds 0.1 in this field when nothing was
  // copied.
  EXPECT_FLOAT_EQ(current.volShockPlayer, 0.75f);
  EXPECT_FLOAT_EQ(current.PitShockPlayer, 1.25f);
  EXPECT_FLOAT_EQ(current.volSfxWin, 0.5f);
  EXPECT_FLOAT_EQ(current.PitSfxWin, 1.5f);
  EXPECT_EQ(current.gopsBack, skin3.gopsBack);
  EXPECT_EQ(current.gotrTrail, nullptr) << "skin 3 has no trail, so neither has the current skin";

  // The current skin is shared for the run: the next scene sees the copy.
  start("Shop Scene");
  // Start_SkinModify() is not called by the test after this second start, so the value has
  // outlived the first scene.
  EXPECT_FLOAT_EQ(asset("assets/CurrentSkin.json").volShockPlayer, 0.75f);
}

TEST_F(ShopSistemTest, ASkinWithoutAnAssetLeavesTheCurrentSkinAndSaysSo) {
  // A reference into the running scene: changing actualSkin through it changes what the shop reads
  // next.
  JsonLoad& save = start("Shop Scene");
  // One past the last skin, far past it, and below zero.
  for (int skin : {4, 49, -1}) {
    save.valores.actualSkin = skin;
    // Cleared each round so that the message found belongs to this skin.
    Log::global().clear();
    ShopSistem::instance->Start_SkinModify();
    EXPECT_FLOAT_EQ(asset("assets/CurrentSkin.json").volShockPlayer, 0.1f);
    EXPECT_TRUE(Log::global().contains("skin " + std::to_string(skin) + " has no asset")) << skin;
  }
}

TEST_F(ShopSistemTest, ChosePlayerIsAvailableToControls) {
  start("Shop Scene");
  ShopSistem& shop = *ShopSistem::instance;
  // Calls the method by name through the type information. The cast makes the argument a pointer
  // to the base class Asset.
  ASSERT_TRUE(
      shop.typeInfo()->invoke(shop, "ChosePlayer", OpArg{static_cast<Asset*>(&asset("assets/Skin1.json"))}));
  EXPECT_EQ(shop.soPlayer, &asset("assets/Skin1.json"));
}

}  // namespace
}  // namespace barn
