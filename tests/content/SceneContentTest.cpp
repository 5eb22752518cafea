/*
 * Checks the path from scene and template files to live objects in a running engine. The fixture
 * registers the test types, attaches the content folder to a fresh engine and clears the shared
 * hook list. Most tests then load "Farm - 1A" and look objects up by path. TestMover's list shows
 * which hooks ran, in what order and with which speed, so tests clear it just before the step they
 * want to observe. The parameterised suites feed in broken templates and scenes, and expect a
 * ContentError that leaves no trace.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/ContentTestTypes.h"
#include "platform/content/ContentEngine.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// The tolerance absorbs the rounding that turning and scaling bring into world positions.
void expectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// An engine playing the test content folder.
class SceneContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    registerContentTestTypes(TypeRegistry::global());
    // The list is static and still holds the hooks of earlier tests in the same process.
    TestMover::calls().clear();
    library = &attachContent(engine, testContentRoot(), nullptr);
    store = engine.system<AssetStore>();
  }
  void loadFarm() {
    std::string error;
    // The engine's own message is printed when the load fails, which names the content at fault.
    ASSERT_TRUE(engine.loadSceneNow("Farm - 1A", &error)) << error;
  }
  SceneObject& object(const std::string& path) {
    SceneObject* found = engine.activeScene().findPath(path);
    // Throwing ends the test with the missing path in its report, where a null result would crash
    // at the first use.
    if (!found) throw std::runtime_error("no object " + path);
    return *found;
  }
  // The object must carry a TestMover, because the component pointer is followed unchecked.
  TestMover& mover(const std::string& path) { return *object(path).getComponent<TestMover>(); }

  Engine engine;
  ContentLibrary* library = nullptr;
  AssetStore* store = nullptr;
};

TEST_F(SceneContentTest, BuildListComesFromBuildJson) {
  EXPECT_EQ(library->buildList(), (std::vector<std::string>{"Farm - 1A", "Other Farm", "Broken Scene"}));
  EXPECT_EQ(library->scenePath("Farm - 1A"), "scenes/Farm - 1A.json");
  EXPECT_EQ(library->scenePath("Other Farm"), "scenes/other/OtherFarm.json");
  // Build indices count from 0 in the order of the build list, so the second name has index 1.
  EXPECT_EQ(engine.buildIndexOf("Other Farm"), 1);
}

TEST_F(SceneContentTest, SceneObjectsGetTheirPropertiesPlacementAndFields) {
  loadFarm();
  Scene& scene = engine.activeScene();
  EXPECT_EQ(scene.name(), "Farm - 1A");
  EXPECT_EQ(scene.buildIndex(), 0);
  ASSERT_EQ(scene.rootCount(), 3u);
  EXPECT_EQ(scene.root(1)->name(), "Rig A");
  EXPECT_EQ(scene.root(2)->name(), "Rig");

  SceneObject& world = object("World");
  EXPECT_EQ(world.layer(), 2);
  EXPECT_TRUE(world.isStatic());
  ASSERT_EQ(world.childCount(), 2u);
  EXPECT_EQ(world.child(0)->name(), "Player");
  EXPECT_EQ(world.child(1)->name(), "Goal");

  SceneObject& player = object("World/Player");
  EXPECT_EQ(player.tag(), "Player");
  EXPECT_EQ(player.layer(), 8);
  // World: at (1, 0, 2), turned 90 degrees about y (+z becomes +x), scaled 2.
  expectNear(player.transform().position(), {1 + 8, 1, 2 - 6});
  // The parent's scale reaches the child, and it also shaped the position above. A local (3, 0.5,
  // 4) is doubled to (6, 1, 8), the turn sends x to -z and z to +x, giving (8, 1, -6), and World's
  // (1, 0, 2) is added for (9, 1, -4).
  expectNear(player.transform().lossyScale(), {2, 2, 2});

  TestMover& m = mover("World/Player");
  EXPECT_FLOAT_EQ(m.speed, 4);
  EXPECT_TRUE(m.loop);
  EXPECT_EQ(m.steps, (std::vector<int>{1, 2, 3}));
  expectNear(m.offset, {0.5f, 0, -1});
  // A reference to an object listed after it, and inactive.
  EXPECT_EQ(m.target.get(), &object("World/Goal"));
  // onCreate stored this path, so the reference was already resolved when the hook ran, although
  // Goal comes later in the file.
  EXPECT_EQ(m.targetAtCreate, "World/Goal");
  EXPECT_FALSE(object("World/Goal").activeSelf());
  // Equal addresses mean that the field points at the store's asset and not at a copy of it.
  EXPECT_EQ(m.settings, &store->get<TestContentSettings>("assets/Settings.json"));
  auto* label = player.getComponent<TestLabel>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text, "me");
  EXPECT_FALSE(label->enabled());
}

TEST_F(SceneContentTest, TemplateUsesAreCopiesWithTheirOwnReferencesAndOverrides) {
  loadFarm();
  SceneObject& rigA = object("Rig A");
  SceneObject& rig = object("Rig");
  EXPECT_EQ(rigA.tag(), "Hunter");
  EXPECT_EQ(rigA.layer(), 3);
  expectNear(rigA.transform().position(), {10, 0, 0});
  expectNear(object("Rig A/Arm/Hand").transform().position(), {10, 1, 1});
  EXPECT_TRUE(rigA.activeSelf());
  EXPECT_FALSE(rig.activeSelf());  // the use switched it off
  EXPECT_FALSE(object("Rig A/Light").activeSelf());

  // Each copy's internal references lead into that copy.
  EXPECT_EQ(mover("Rig A").target.get(), &object("Rig A/Arm/Hand"));
  EXPECT_EQ(mover("Rig").target.get(), &object("Rig/Arm/Hand"));
  // References upwards are remapped too: Hand leads back to the root of its own copy.
  EXPECT_EQ(mover("Rig A/Arm/Hand").target.get(), &rigA);
  EXPECT_EQ(mover("Rig/Arm").partner.get(), &mover("Rig"));

  // Overrides: values for the use, references from the scene's roots.
  EXPECT_TRUE(mover("Rig A").loop);
  EXPECT_FALSE(mover("Rig").loop);
  EXPECT_FLOAT_EQ(mover("Rig A/Arm").speed, 7);
  // The template's own speed for Arm is 2. The override of 7 belongs to the use named "Rig A" and
  // must not leak into this one.
  EXPECT_FLOAT_EQ(mover("Rig/Arm").speed, 2);
  EXPECT_EQ(mover("Rig A/Arm").target.get(), &object("World/Player"));
  EXPECT_EQ(mover("Rig A/Arm").partner.get(), &mover("Rig A"));
  // Children added by the use come after the template's own.
  ASSERT_EQ(rigA.childCount(), 3u);
  EXPECT_EQ(rigA.child(2)->getComponent<TestLabel>()->text, "added");
  EXPECT_EQ(rig.childCount(), 2u);
}

// A parent's hook comes before those of its children, and the roots follow in scene order. Arm
// reports 7 rather than the template's 2, so overrides are applied before onCreate as well.
TEST_F(SceneContentTest, CreationHooksRunDepthFirstAfterEveryFieldIsSet) {
  loadFarm();
  // The inactive "Rig" copy is created only when switched on.
  EXPECT_EQ(TestMover::calls(), (std::vector<std::string>{"World/Player:create:4", "Rig A:create:1",
                                                          "Rig A/Arm:create:7", "Rig A/Arm/Hand:create:3"}));
}

TEST_F(SceneContentTest, DataAssetIsSharedByScenes) {
  loadFarm();
  // Taken now because the mover belongs to the scene that is about to be replaced, while the asset
  // belongs to the store and lives on.
  TestContentSettings* first = mover("World/Player").settings;
  size_t loaded = store->loadedCount();
  std::string error;
  ASSERT_TRUE(engine.loadSceneNow("Other Farm", &error)) << error;
  EXPECT_EQ(mover("Keeper").settings, first);
  // An unchanged count shows that the second scene reused what was loaded and that the swap
  // dropped nothing.
  EXPECT_EQ(store->loadedCount(), loaded);
  EXPECT_EQ(first->label, "barn");
}

TEST_F(SceneContentTest, TemplateCopiedWhileRunningIsBuiltBeforeItsHooks) {
  loadFarm();
  // Lets the scene's own waiting onStart calls run first. Otherwise they would show up among the
  // copy's entries after the list is cleared.
  engine.frame(0.02f);
  TestMover::calls().clear();
  auto& rigTemplate = store->get<ObjectTemplate>("templates/Rig.json");
  SceneObject& world = object("World");
  SceneObject& copy = instantiate(rigTemplate, &world, {5, 0, 5}, Quaternion::identity());
  EXPECT_EQ(copy.parent(), &world);
  EXPECT_EQ(world.childCount(), 3u);
  // The position given to instantiate is in world space: World is moved, turned and scaled, yet
  // the copy stands at exactly (5, 0, 5).
  expectNear(copy.transform().position(), {5, 0, 5});
  // These entries exist as soon as instantiate returns, and their paths begin with "World/", so
  // the copy was placed under its parent before the hooks ran. The onStart calls wait for the next
  // frame.
  EXPECT_EQ(TestMover::calls(), (std::vector<std::string>{"World/Rig:create:1", "World/Rig/Arm:create:2",
                                                          "World/Rig/Arm/Hand:create:3"}));
  EXPECT_EQ(copy.getComponent<TestMover>()->targetAtCreate, "World/Rig/Arm/Hand");
  EXPECT_EQ(copy.getComponent<TestMover>()->target.get(), copy.find("Arm/Hand"));
  EXPECT_FALSE(copy.find("Light")->activeSelf());
  // The template copied before is untouched.
  EXPECT_EQ(mover("Rig A").target.get(), &object("Rig A/Arm/Hand"));

  TestMover::calls().clear();
  engine.frame(0.02f);
  EXPECT_EQ(TestMover::calls(),
            (std::vector<std::string>{"World/Rig:start", "World/Rig/Arm:start", "World/Rig/Arm/Hand:start"}));
}

TEST_F(SceneContentTest, TemplateCopiesAreMadeFreshEachTime) {
  loadFarm();
  engine.frame(0.02f);
  auto& rigTemplate = store->get<ObjectTemplate>("templates/Rig.json");
  SceneObject& world = object("World");
  SceneObject& first = instantiate(rigTemplate, &world);
  // What happens to one copy stays with it.
  first.getComponent<TestMover>()->speed = 9;
  first.find("Arm")->getComponent<TestMover>()->partner = nullptr;
  // With its speed, partner and Hand changed, the first copy would spoil the second if instantiate
  // reused it or wrote anything back to the template.
  first.find("Arm/Hand")->destroy();
  SceneObject& second = instantiate(rigTemplate, &world);
  TestMover& mover = *second.getComponent<TestMover>();
  // Back to the template's value of 1, not the 9 set on the first copy.
  EXPECT_FLOAT_EQ(mover.speed, 1);
  EXPECT_EQ(mover.target.get(), second.find("Arm/Hand"));
  EXPECT_EQ(second.find("Arm")->getComponent<TestMover>()->partner.get(), &mover);
  EXPECT_EQ(second.find("Arm/Hand")->getComponent<TestMover>()->target.get(), &second);
  EXPECT_EQ(mover.settings, &store->get<TestContentSettings>("assets/Settings.json"));
  EXPECT_EQ(second.tag(), "Hunter");
  EXPECT_EQ(second.layer(), 3);
  expectNear(second.find("Arm/Hand")->transform().localPosition(), {0, 0, 1});
  EXPECT_FALSE(second.find("Light")->activeSelf());
  EXPECT_EQ(second.find("Light")->getComponent<TestLabel>()->text, "off");
}

// A value that does not fit fails every copy, not only the first, and no half-built copy stays.
class SceneContentBadTemplateTest : public SceneContentTest,
                                    public ::testing::WithParamInterface<const char*> {};

// Copies twice because the first attempt may prepare data that the second reuses, and both must
// fail the same way.
TEST_P(SceneContentBadTemplateTest, EveryCopyFailsAndLeavesNothingBehind) {
  loadFarm();
  // Getting the template has to succeed. The bad value is reported only when a copy is made, and
  // an error thrown here would escape the try block below.
  auto& bad = store->get<ObjectTemplate>(std::string("templates/") + GetParam());
  engine.frame(0.02f);
  TestMover::calls().clear();
  // Counted after a full frame, so that work left over from loading the scene cannot shift the
  // number.
  size_t before = engine.activeScene().objectCount();
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      instantiate(bad, &object("World"));
      ADD_FAILURE() << "copy " << attempt << " did not fail";
    } catch (const ContentError& error) {
      EXPECT_NE(std::string(error.what()).find(GetParam()), std::string::npos) << error.what();
    }
  }
  // Gives anything the failed copies left waiting the chance to start or be released before the
  // objects are counted.
  engine.frame(0.02f);
  EXPECT_EQ(engine.activeScene().objectCount(), before);
  EXPECT_TRUE(TestMover::calls().empty());  // no hook of a failed copy ran
}

INSTANTIATE_TEST_SUITE_P(Values, SceneContentBadTemplateTest,
                         ::testing::Values("BadValue.json", "BadReference.json"));

TEST_F(SceneContentTest, LiveObjectCopyRemapsReferencesIntoTheCopy) {
  loadFarm();
  engine.frame(0.02f);
  TestMover::calls().clear();
  SceneObject& original = object("Rig A");
  mover("Rig A").speed = 11;  // a value changed at run time is what gets copied
  // An asset made by code, with no content file behind it, is shared by the copy as well.
  TestContentSettings codeMade;
  // The pointer is shared as it is. The copy must not need a content path to find the asset again.
  mover("Rig A/Arm/Hand").settings = &codeMade;
  // A null parent makes the copy a root of the scene. No position is passed, so it keeps the
  // original's (10, 0, 0).
  SceneObject& copy = instantiate(original, nullptr);
  EXPECT_EQ(copy.find("Arm/Hand")->getComponent<TestMover>()->settings, &codeMade);
  EXPECT_EQ(copy.parent(), nullptr);
  // Both roots now have the same name, so a path from the scene's roots no longer tells them
  // apart. The checks below therefore reach the copy's children through copy.find.
  EXPECT_EQ(copy.name(), "Rig A");
  EXPECT_EQ(copy.tag(), "Hunter");
  expectNear(copy.transform().position(), {10, 0, 0});
  ASSERT_EQ(copy.childCount(), 3u);

  auto* root = copy.getComponent<TestMover>();
  EXPECT_FLOAT_EQ(root->speed, 11);
  EXPECT_TRUE(root->loop);
  EXPECT_EQ(root->target.get(), copy.find("Arm/Hand"));
  EXPECT_NE(root->target.get(), original.find("Arm/Hand"));
  EXPECT_EQ(root->settings, mover("Rig A").settings);
  auto* arm = copy.find("Arm")->getComponent<TestMover>();
  EXPECT_EQ(arm->partner.get(), root);
  // A reference leaving the copied subtree stays on its target.
  EXPECT_EQ(arm->target.get(), &object("World/Player"));
  EXPECT_FALSE(copy.find("Light")->activeSelf());
  EXPECT_EQ(copy.find("Extra")->getComponent<TestLabel>()->text, "added");
  // Speed 11 is the value set at run time, and 7 is the override from the scene file. The copy
  // takes the live state, not the template's.
  EXPECT_EQ(TestMover::calls(),
            (std::vector<std::string>{"Rig A:create:11", "Rig A/Arm:create:7", "Rig A/Arm/Hand:create:3"}));
}

TEST_F(SceneContentTest, CopyingAnObjectIntoItselfIsRefused) {
  loadFarm();
  // The parent lies inside the subtree being copied, so the copy would become part of its own
  // source.
  EXPECT_THROW(instantiate(object("Rig A"), &object("Rig A/Arm")), ContentError);
}

TEST_F(SceneContentTest, BrokenSceneLeavesTheRunningSceneRunning) {
  loadFarm();
  SceneObject* player = &object("World/Player");
  // Empties the log so that the message found below can only come from this load.
  Log::global().clear();
  // Outside a frame the load is tried at once, so its result can be returned directly.
  EXPECT_FALSE(engine.loadScene("Broken Scene"));
  EXPECT_EQ(engine.activeScene().name(), "Farm - 1A");
  EXPECT_TRUE(player->alive());
  EXPECT_TRUE(Log::global().contains(
      "content/scenes/Broken Scene.json: object \"World\", field \"components[0].type\": "
      "unknown component type"));

  // Asked for during a frame, the failed load happens after it and the scene runs on.
  engine.frame(0.02f);
  auto operation = engine.loadSceneAsync("Broken Scene");
  engine.frame(0.02f);
  engine.frame(0.02f);
  EXPECT_TRUE(operation->isDone);
  // isDone is set for a failed load too, so a caller has to look at failed before relying on the
  // new scene.
  EXPECT_TRUE(operation->failed);
  EXPECT_NE(operation->error.find("NoSuchMover"), std::string::npos);
  EXPECT_EQ(engine.activeScene().name(), "Farm - 1A");
  EXPECT_TRUE(player->alive());
  // If the old scene had been rebuilt or restarted, its movers would add create or start entries
  // during the next frame.
  TestMover::calls().clear();
  engine.frame(0.02f);
  EXPECT_TRUE(TestMover::calls().empty());  // started already; the frame went on without errors
}

// The request takes two frames to finish: after the first the old scene is still active, and after
// the second the new one is. The operation must not report done before activeScene has changed.
TEST_F(SceneContentTest, AsyncLoadIsDoneOnlyAfterTheSwapBetweenFrames) {
  loadFarm();
  auto operation = engine.loadSceneAsync("Other Farm");
  EXPECT_FALSE(operation->isDone);
  engine.frame(0.02f);
  EXPECT_FALSE(operation->isDone);
  EXPECT_EQ(engine.activeScene().name(), "Farm - 1A");
  engine.frame(0.02f);
  EXPECT_TRUE(operation->isDone);
  EXPECT_FALSE(operation->failed);
  EXPECT_EQ(engine.activeScene().name(), "Other Farm");
  // Keeper's creation is the last entry, with no start after it. The swap comes after the frame's
  // hooks, so onStart is left for the following frame.
  EXPECT_EQ(TestMover::calls().back(), "Keeper:create:9");
}

struct BadScene {
  const char* file;
  std::vector<std::string> fragments;  // each must appear in the one message
};

// Makes GoogleTest show the file name for a failing row instead of the struct's bytes.
void PrintTo(const BadScene& bad, std::ostream* out) {
  *out << bad.file;
}

class SceneContentErrorTest : public SceneContentTest, public ::testing::WithParamInterface<BadScene> {};

TEST_P(SceneContentErrorTest, LoadFailsWithOneMessageNamingFileObjectAndField) {
  const BadScene& bad = GetParam();
  try {
    // Builds straight from a file path, since these scenes are not in build.json and have no name
    // there to load by.
    library->buildSceneFile(engine, "Bad", std::string("scenes/errors/") + bad.file);
    FAIL() << bad.file << " should not load";
  } catch (const ContentError& error) {
    std::string message = error.what();
    for (auto& fragment : bad.fragments) EXPECT_NE(message.find(fragment), std::string::npos) << message;
  }
  // SetUp emptied the list, so any entry would mean that a hook ran in a scene that never finished
  // building.
  EXPECT_TRUE(TestMover::calls().empty());
}

// Rows that use this prefix also pin down which file the message blames.
const std::string kErrors = "content/scenes/errors/";

// The blamed file is the one that holds the mistake: BadTemplateValue.json expects
// content/templates/BadValue.json in the message, not the scene that uses it. Objects are named by
// their path from the scene's roots, and components that cannot be named by type by their index
// from 0, as in "components[0].type".
INSTANTIATE_TEST_SUITE_P(
    Files, SceneContentErrorTest,
    ::testing::Values(
        BadScene{"UnknownComponent.json",
                 {kErrors +
                  "UnknownComponent.json: object \"World/Player\", field \"components[0].type\": unknown "
                  "component type \"NoSuchMover\""}},
        BadScene{
            "UnknownField.json",
            {kErrors + "UnknownField.json: object \"World/Player\", component TestMover, field \"sped\""}},
        BadScene{"WrongType.json",
                 {kErrors + "WrongType.json: object \"World/Player\", component TestMover, field "
                            "\"speed\": expected a number, found \"fast\""}},
        BadScene{"WrongVector.json",
                 {"object \"World/Player\", component TestMover, field \"offset\"", "[x, y, z]"}},
        BadScene{"MissingReference.json",
                 {"object \"World/Player\", component TestMover, field \"target\"", "\"World/Nobody\""}},
        BadScene{"MissingAsset.json",
                 {"field \"settings\"", "content/assets/Nowhere.json", "does not exist"}},
        BadScene{"AssetEscape.json", {"field \"settings\"", "leave the content folder"}},
        BadScene{"WrongAssetType.json", {"field \"settings\"", "not of the field's type"}},
        BadScene{"UnknownMember.json", {"object \"World/Player\"", "\"possition\""}},
        BadScene{"BadLayer.json", {"object \"World/Player\"", "layer", "40"}},
        BadScene{"Malformed.json", {kErrors + "Malformed.json: malformed JSON", "line 4, column"}},
        BadScene{"NotThere.json", {kErrors + "NotThere.json", "does not exist"}},
        BadScene{
            "MissingTemplate.json",
            {"object \"World/Hud\", field \"template\": content/templates/Nowhere.json", "does not exist"}},
        BadScene{"TemplateEscape.json",
                 {"object \"Hud\"", "\"../outside.json\"", "leave the content folder"}},
        BadScene{"TemplateAbsolute.json", {"object \"Hud\"", "\"/etc/hud.json\"", "relative"}},
        BadScene{"SelfIncludingTemplate.json",
                 {"includes itself", "templates/Loop.json -> templates/Loop.json"}},
        BadScene{"BadTemplateValue.json",
                 {"content/templates/BadValue.json: object \"Bad\", component TestMover, field \"speed\": "
                  "expected a "
                  "number"}},
        BadScene{"BadOverridePath.json", {kErrors + "BadOverridePath.json: object \"Rig/Leg\"", "no object"}},
        BadScene{"BadOverrideComponent.json", {"object \"Rig/Arm\"", "no component TestLabel"}},
        BadScene{"BadOverrideValue.json",
                 {kErrors + "BadOverrideValue.json: object \"Rig/Arm\", component "
                            "TestMover, field \"speed\": expected a number, found true"}}));

TEST_F(SceneContentTest, BuildListErrorsNameTheFile) {
  // The fixture's engine already has content attached, so a separate one is needed to see what a
  // failed attach leaves.
  Engine other;
  // The root is set one level too deep, at the assets folder, so attachContent has to throw.
  EXPECT_THROW(attachContent(other, testContentRoot() / "assets", nullptr), ContentError);
  // Nothing half-made stays behind.
  EXPECT_EQ(other.system<AssetStore>(), nullptr);
  // The engine must end up as if attachContent had never been called, with neither a store nor a
  // scene source.
  EXPECT_EQ(other.sceneSource(), nullptr);
}

}  // namespace
}  // namespace barn
