/*
 * Plays the animal's death, win, power-up, revive and skin changes through whole game steps and
 * checks the player, the level manager and the HUD together. A test builds a level, places hazards
 * or a goal, steps so that the scene settles, then swipes the animal into them or calls the player
 * directly. The manager's dead and endGame flags carry the outcome, while colliders, animator
 * state and HUD panels show its effects. The skin tests put a shop in the scene before the first
 * step, because the look is taken over during that step.
 */
#include <gtest/gtest.h>

#include "ads/MainThreadWorker.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/device/Device.h"
#include "platform/render/Material.h"
#include "platform/render/RenderComponents.h"
#include "platform/ui/Controls.h"
#include "player/PlayerTestSupport.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

using testing_support::Cell;

// The pen with the level's HUD, and a hazard or the goal placed in the yard.
class PlayerLifecycleTest : public testing_support::PlayerTest {
 protected:
  // Builds the pen first, then adds the job worker and the HUD to the same scene. The sub-stage is
  // narrowed to a byte, so it has to fit 0 to 255. The default of 2 is one of the stages whose
  // death brings up the death screen.
  void buildLevel(Cell player, int subStage = 2) {
    buildPen(player);
    engine.activeScene().createObject("Jobs").addComponent<MainThreadWorker>();
    instantiate(store().get<ObjectTemplate>("templates/hud/Hud.json"), nullptr);
    manager->intSubFases = static_cast<uint8_t>(subStage);
  }
  UIManager& hud() { return *UIManager::instance; }
  // True only when every box collider is enabled, so expecting false proves that at least one is
  // off, not that all are.
  bool collidersEnabled() {
    for (BoxCollider* box : playerObject->getComponents<BoxCollider>())
      if (!box->enabled()) return false;
    return true;
  }
};

TEST_F(PlayerLifecycleTest, SlidingIntoSpikesKillsTheAnimal) {
  buildLevel({1, 2});
  place(tile("templates/tiles/Spikes.json"), {4, 2});
  step(2);
  swipe({12, 0});
  // 20 steps of 0.02 s at speed 10 would cover 4 units, enough to reach the spikes at x = 4 from x
  // = 1.
  step(20);
  PlayerControl& p = player();
  EXPECT_TRUE(manager->endGame);
  EXPECT_TRUE(manager->dead);
  EXPECT_EQ(animator().currentState(), "Stunned");
  EXPECT_FALSE(collidersEnabled());
  EXPECT_FALSE(anyMovementFlag());
  EXPECT_FALSE(p.activeCollision);
  EXPECT_FALSE(p.sfxDeathPlayer);
  EXPECT_LT(position().x, 4);
  // Kept to compare after 20 more steps: a velocity left over from the slide would show as a
  // changed position.
  Vector3 where = position();
  step(20);
  EXPECT_EQ(position(), where) << "a dead animal does not slide on";
  EXPECT_TRUE(hud().uiDeathHud->activeSelf());
  EXPECT_FALSE(hud().uiInGame->activeSelf());
}

TEST_F(PlayerLifecycleTest, TheDeathNoticeDependsOnTheSubStage) {
  struct Case {
    int subStage;
    bool deathScreen;
    bool stage1Notice;
    bool stage23Notice;
  };
  // Sub-stage 1 shows its own notice and no death screen; 2 and 3 show the death screen together
  // with the shared notice. For sub-stage 1 the check after two seconds holds from the start,
  // since that shared notice never appeared.
  const Case cases[] = {{1, false, true, false}, {2, true, false, true}, {3, true, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subStage);
    buildLevel({2, 2}, c.subStage);
    step(2);
    // Called directly, so the outcome depends on the sub-stage and not on a slide into a hazard.
    player().DeathPlayer(0);
    step();
    EXPECT_EQ(hud().uiDeathHud->activeSelf(), c.deathScreen);
    EXPECT_EQ(hud().deathStage1Reload->activeSelf(), c.stage1Notice);
    EXPECT_EQ(hud().deathStage2_3Reload->activeSelf(), c.stage23Notice);
    step(60, 1.0f / 30);  // 2 s: the notice of sub-stages 2 and 3 goes away
    EXPECT_FALSE(hud().deathStage2_3Reload->activeSelf());
  }
}

TEST_F(PlayerLifecycleTest, TheDeathScreenShowsThePurseAndDisablesAdsWithoutInternet) {
  buildLevel({2, 2});
  auto& saveObject = engine.activeScene().createObject("Save");
  JsonLoad& save = saveObject.addComponent<JsonLoad>();
  save.valores.actualCoins = 37;
  // Must be set before the death, because the button is checked as the death screen left it.
  engine.system<Device>()->setInternetReachable(false);
  step(2);
  player().DeathPlayer(0);
  step(2);
  EXPECT_EQ(hud().txCoinAfterDeath->text, "37");
  ASSERT_TRUE(hud().btAdRessurection);
  EXPECT_FALSE(hud().btAdRessurection->interactable);
}

TEST_F(PlayerLifecycleTest, TheAnimalDiesOnlyOnce) {
  buildLevel({1, 2});
  place(tile("templates/tiles/Spikes.json"), {3, 2});
  place(tile("templates/tiles/Spikes.json"), {4, 2});
  step(2);
  swipe({12, 0});
  step(15);
  ASSERT_TRUE(manager->dead);
  // Cleared by hand so that a second death would be visible: if the trap at x = 4 killed again,
  // the flag would come back.
  manager->dead = false;
  // Even pushed on over the second trap, a dead animal touches nothing.
  player().VelocityRight();
  step(20);
  EXPECT_FALSE(manager->dead);
}

TEST_F(PlayerLifecycleTest, HazardsDoNothingOnceTheWinHasBegun) {
  for (const char* tag : {"Damage", "Hunter"}) {
    SCOPED_TRACE(tag);
    buildLevel({1, 2});
    SceneObject& hazard = place(tile("templates/tiles/Spikes.json"), {3, 2});
    // The same spikes carry each tag in turn, so the tag is the one thing that differs between the
    // two rounds.
    hazard.setTag(tag);
    step(2);
    // Runs the operation by its name through the type information. The assertion ends the test if
    // the call is refused, since the swipe that follows proves nothing without a win under way.
    ASSERT_TRUE(player().typeInfo()->invoke(player(), "ActiveWin", OpArg{}));
    swipe({12, 0});
    step(30);
    EXPECT_FALSE(manager->dead);
    EXPECT_FALSE(manager->endGame);
    EXPECT_NE(animator().currentState(), "Stunned");
  }
}

TEST_F(PlayerLifecycleTest, ReachingTheGoalWinsWhereTheAnimalStands) {
  buildLevel({1, 2});
  place(tile("templates/tiles/Goal.json"), {4, 2});
  step(2);
  swipe({12, 0});
  step(30);
  EXPECT_TRUE(manager->endGame);
  EXPECT_FALSE(manager->dead);
  EXPECT_EQ(animator().currentState(), "WinAimation");
  EXPECT_FALSE(collidersEnabled());
  // No mud square wrote a last position: the animal stays on the goal, not at the origin.
  EXPECT_NEAR(position().x, 3.5f, 0.6f);
  EXPECT_FLOAT_EQ(position().z, 2);
  EXPECT_EQ(velocity().x, 0);
}

TEST_F(PlayerLifecycleTest, TheWinAnimationMovesTheAnimalToTheLastMudSquare) {
  buildLevel({1, 2});
  step(2);
  // The height of 0.2 given here must not reach the animal, which keeps its own 0.5 and takes only
  // x = 3 and z = 1.
  manager->SetLastSquadWinGame({3, 0.2f, 1});
  // Set by hand because no mud square exists in this level to record a position. Without a
  // recorded one the animal wins where it stands, as the goal test above shows.
  manager->lastSquadPositionSet = true;
  player().WinAnimationPlay();
  EXPECT_EQ(position(), (Vector3{3, 0.5f, 1})) << "x and z of the mud square, the animal's own height";
  EXPECT_EQ(animator().currentState(), "WinAimation");
  EXPECT_FALSE(collidersEnabled());
}

TEST_F(PlayerLifecycleTest, PassingBesideTheGoalDoesNotWin) {
  buildLevel({1, 2});
  // The goal is one row over, at z = 3, while the slide runs along z = 2 to the wall stop at x =
  // 5.
  place(tile("templates/tiles/Goal.json"), {3, 3});
  step(2);
  swipe({12, 0});
  step(30);
  EXPECT_FALSE(manager->endGame);
  EXPECT_EQ(position(), (Vector3{5, 0.5f, 2}));
}

TEST_F(PlayerLifecycleTest, APickedUpPowerUpSwapsTheTrails) {
  buildLevel({1, 2});
  // A bare object is enough: the tag and a trigger collider in the animal's path make it a pickup,
  // with no component of its own.
  SceneObject& pickup = engine.activeScene().createObject("Pickup");
  pickup.setTag("Colectable");
  pickup.transform().setPosition({3, 0.5f, 2});
  pickup.addComponent<BoxCollider>().setTrigger(true);
  step(2);
  swipe({12, 0});
  step(30);
  PlayerControl& p = player();
  EXPECT_TRUE(p.ActiveBuffGate());
  EXPECT_TRUE(p.myFireTrail->activeSelf());
  EXPECT_FALSE(p.psBackTrans->activeSelf());
  EXPECT_FALSE(p.myTrailTrans->activeSelf());
  // With an argument the call sets the buff and swaps the trails back; without one, as above, it
  // reads the state.
  p.ActiveBuffGate(false);
  EXPECT_FALSE(p.myFireTrail->activeSelf());
  EXPECT_TRUE(p.psBackTrans->activeSelf());
  EXPECT_TRUE(p.myTrailTrans->activeSelf());
}

TEST_F(PlayerLifecycleTest, ReviveReturnsToTheStartWithTheFourSidesFreeAndNoDirection) {
  buildLevel({1, 2});
  place(tile("templates/tiles/Spikes.json"), {4, 2});
  step(2);
  swipe({12, 0});
  step(20);
  ASSERT_TRUE(manager->dead);
  PlayerControl& p = player();
  // Blocked by hand so that the check below shows the revive freeing this side, not a flag that
  // happened to be free already.
  p.blUpTrigger = false;
  ASSERT_TRUE(p.typeInfo()->invoke(p, "RevivePlayer", OpArg{}));
  EXPECT_EQ(position(), (Vector3{1, 0.5f, 2}));
  // Read before any further step. The start at x = 1 lies against the left wall, so the sensors
  // block the left side again as soon as the game runs on.
  EXPECT_TRUE(p.blRightTrigger && p.blLeftTrigger && p.blUpTrigger && p.blDownTrigger);
  EXPECT_FALSE(anyMovementFlag());
  EXPECT_TRUE(p.sfxDeathPlayer);
  EXPECT_FALSE(manager->endGame);
  EXPECT_FALSE(hud().uiDeathHud->activeSelf());
  EXPECT_TRUE(collidersEnabled());
  EXPECT_EQ(animator().currentState(), "idle");

  step(20);
  EXPECT_EQ(position(), (Vector3{1, 0.5f, 2})) << "the revive does not drive the animal anywhere";
  EXPECT_FALSE(p.blLeftTrigger) << "the sensors block the walled side again";
  EXPECT_TRUE(p.blRightTrigger);

  // And it plays on: the trap kills it again.
  swipe({12, 0});
  step(20);
  EXPECT_TRUE(manager->endGame);
}

TEST_F(PlayerLifecycleTest, AnAnimalRevivedAfterDyingWhilePushedStaysAtRestThroughAPause) {
  buildLevel({3, 2});
  // The alien at x = 5 turns the slide from x = 3 around and pushes the animal left onto the
  // spikes at x = 1, so it dies during a direct push rather than a swipe.
  SceneObject& alien = engine.activeScene().createObject("Alien");
  alien.setTag("ET");
  alien.transform().setPosition({5, 0.5f, 2});
  alien.addComponent<BoxCollider>().setSize({0.6f, 1, 0.6f});
  place(tile("templates/tiles/Spikes.json"), {1, 2});
  step(2);
  swipe({12, 0});
  step(30);
  ASSERT_TRUE(manager->dead) << "bounced by the alien onto the spikes";
  manager->dead = false;
  player().RevivePlayer();
  step(2);
  // Resuming pushes the animal on in the direction of its last direct push. If the revive kept
  // that direction, the animal would leave x = 3 to the left and die on the spikes again.
  manager->PauseGame(true);
  step(2);
  manager->PauseGame(false);
  step(30);
  EXPECT_EQ(position(), (Vector3{3, 0.5f, 2}));
  EXPECT_FALSE(manager->dead);
}

// The shop copies the skin in use into the current skin; the animal takes its look from it.
class PlayerSkinTest : public testing_support::PlayerTest {
 protected:
  // Registers a skin under the given path and hands its ownership to the store. An empty mesh or
  // material name, or a null template, leaves that field unset, which is how a partial skin is
  // made.
  SOPlayer& makeSkin(const std::string& path, const std::string& mesh, const std::string& material,
                     const char* back, const char* trail) {
    auto skin = std::make_unique<SOPlayer>();
    if (!mesh.empty()) skin->myMesh = &store().get<Mesh>(mesh);
    if (!material.empty()) skin->myMaterial = &store().get<Material>(material);
    if (back) skin->gopsBack = &store().get<ObjectTemplate>(back);
    if (trail) skin->gotrTrail = &store().get<ObjectTemplate>(trail);
    return static_cast<SOPlayer&>(store().add(path, std::move(skin)));
  }
  // Call before the first step, during which the shop copies the skin and the animal takes it. The
  // three slots hold the same skin, so whichever one the number selects, the copied skin is known.
  void buildShop(int actualSkin, SOPlayer& skin) {
    buildPen({2, 2});
    SceneObject& managers = engine.activeScene().createObject("Shop");
    managers.addComponent<JsonLoad>().valores.actualSkin = actualSkin;
    ShopSistem& shop = managers.addComponent<ShopSistem>();
    shop.soPlayer = &current();
    shop.soSkins.assign(3, &skin);
  }
  // The shared asset that the shop writes into and the animal reads from.
  SOPlayer& current() { return store().get<SOPlayer>("assets/SOPlayer.json"); }
  SceneObject& meshHolder() { return *playerObject->find("persona/Pig"); }
};

TEST_F(PlayerSkinTest, TheSkinInUseGivesTheAnimalItsMeshMaterialEffectsAndAccessory) {
  SOPlayer& golden = makeSkin("test/GoldenSkin", "meshes/animals/PigGolden.json", "materials/PigGolden.json",
                              "templates/player/GoldenSparkles.json", "templates/player/GoldenTrail.json");
  buildShop(2, golden);
  step();
  PlayerControl& p = player();
  EXPECT_EQ(meshHolder().getComponent<MeshFilter>()->mesh, golden.myMesh);
  EXPECT_EQ(meshHolder().getComponent<MeshRenderer>()->material, golden.myMaterial);
  // Asserted before child(1) is read. Child 0 is the holder's own effect and the skin's effect is
  // added after it.
  ASSERT_EQ(p.psBackTrans->childCount(), 2u);
  EXPECT_EQ(p.psBackTrans->child(1)->name(), "Golden Sparkles");
  ASSERT_EQ(p.myTrailTrans->childCount(), 2u);
  EXPECT_EQ(p.myTrailTrans->child(1)->name(), "Golden Trail");
  EXPECT_TRUE(playerObject->find("persona/Pig/Crown")->activeSelf());
  EXPECT_FALSE(playerObject->find("persona/Pig/Bandana")->activeSelf());
  // The holders' own effects stay the ones that play while sliding.
  EXPECT_EQ(p.psTrail.get(), p.psBackTrans->child(0)->getComponent<ParticleSystem>());
  EXPECT_EQ(p.myTrailRederer.get(), p.myTrailTrans->child(0)->getComponent<TrailRenderer>());
  swipe({12, 0});
  EXPECT_TRUE(p.psTrail->isPlaying());
  step(30);
  EXPECT_FALSE(p.psTrail->isPlaying());
}

TEST_F(PlayerSkinTest, ASkinWithoutAMeshAppliesNothing) {
  SOPlayer& bare = makeSkin("test/BareSkin", "", "materials/PigGolden.json",
                            "templates/player/GoldenSparkles.json", "templates/player/GoldenTrail.json");
  buildShop(2, bare);
  // Taken before the step, while the animal still has the look it was built with.
  const Mesh* ownMesh = meshHolder().getComponent<MeshFilter>()->mesh;
  const Material* ownMaterial = meshHolder().getComponent<MeshRenderer>()->material;
  step();
  PlayerControl& p = player();
  // Separates a skin that was copied but not applied from one that never reached the current skin,
  // which would make the checks below pass for the wrong reason.
  EXPECT_EQ(current().myMaterial, bare.myMaterial) << "the shop did copy the skin";
  EXPECT_EQ(meshHolder().getComponent<MeshFilter>()->mesh, ownMesh);
  EXPECT_EQ(meshHolder().getComponent<MeshRenderer>()->material, ownMaterial);
  EXPECT_EQ(p.psBackTrans->childCount(), 1u);
  EXPECT_EQ(p.myTrailTrans->childCount(), 1u);
  EXPECT_FALSE(playerObject->find("persona/Pig/Crown")->activeSelf());
}

TEST_F(PlayerSkinTest, TheTrailOperationsClearAndHideTheTrail) {
  SOPlayer& spotted =
      makeSkin("test/SpottedSkin", "meshes/animals/PigSpotted.json", "materials/PigSpotted.json",
               "templates/player/SpottedPuffs.json", "templates/player/SpottedTrail.json");
  buildShop(1, spotted);
  step();
  PlayerControl& p = player();
  EXPECT_TRUE(playerObject->find("persona/Pig/Bandana")->activeSelf());
  swipe({12, 0});
  step(5);
  // Makes sure the slide left points behind, otherwise the empty list after the clear would show
  // nothing.
  EXPECT_FALSE(p.myTrailRederer->points().empty());
  p.ClearTrailRenderer();
  EXPECT_TRUE(p.myTrailRederer->points().empty());
  ASSERT_TRUE(p.typeInfo()->invoke(p, "ActiveRenderer", OpArg{false}));
  EXPECT_FALSE(p.myTrailRederer->enabled());
}

}  // namespace
}  // namespace barn
