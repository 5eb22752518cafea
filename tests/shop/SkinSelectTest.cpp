/*
 * Drives the menu's skin selection with scripted touches and directly set scroll bar values, then
 * reads back the scene objects, components and assets. The path under test runs from the animal
 * row, whose position sets the manager's `numberAnimal` and so the one skin row shown, through
 * that row's `valorSkinActual`, to the Select button, which copies the asset of that pair into the
 * player's own. Further tests cover FixedHudMenu, which sizes panels and contents from the screen.
 * Bars, touches and screen size take effect in engine frames, so frames must run between a change
 * and its check, except where an operation is called directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "persistence/SOPlayer.h"
#include "platform/content/AssetStore.h"
#include "platform/core/Log.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UiSystem.h"
#include "shop/AlinhamentoTop.h"
#include "shop/FixedHudMenu.h"
#include "shop/LojaRise.h"
#include "shop/SkinMenuManager.h"
#include "support/MenuFixture.h"
#include "support/ScriptedPlayer.h"

namespace barn {
namespace {

const std::string kScreen = "SkinSelect/Window";
// Five borders enclose four slots, and each entry of `kRests` is the middle of its slot: 0.3 lies
// halfway between 0.2 and 0.4, and 0.8 halfway between 0.6 and 1.0. Change the two lists together.
const std::vector<float> kBorders{0, 0.2f, 0.4f, 0.6f, 1.0f};
const std::vector<float> kRests{0.1f, 0.3f, 0.5f, 0.8f};

// The menu's selection screen, opened from its button as a player does.
class SkinSelectTest : public MenuFixture {
 protected:
  // The closing fatal assertion keeps a test body from running on a closed screen, so tests of
  // this fixture can rely on the selection being open.
  void SetUp() override {
    MenuFixture::SetUp();
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    run(0.2f);
    tap("Menu/SkinsButton");
    run(0.4f);
    ASSERT_TRUE(at(kScreen).activeInHierarchy());
  }
  SkinMenuManager& manager() { return *at("SkinSelect").getComponent<SkinMenuManager>(); }
  AlinhamentoTop& animals() { return *at(kScreen + "/Animals").getComponent<AlinhamentoTop>(); }
  // The name is appended to the path, so "Wubbo" gives SkinSelect/Window/SkinsWubbo. The object
  // must exist and carry a LojaRise, as the result is dereferenced. Inactive rows are found too,
  // which the glide test needs for checking the hidden ones.
  LojaRise& skins(const std::string& animal) {
    return *at(kScreen + "/Skins" + animal).getComponent<LojaRise>();
  }
  std::string shownText(const std::string& label) {
    return at(kScreen + "/" + label).getComponent<Text>()->text;
  }
  // Gives the store's own object, so a reference taken before a choice also shows what that choice
  // changed.
  SOPlayer& asset(const std::string& path) { return engine.system<AssetStore>()->get<SOPlayer>(path); }
  // Lets a row go at `value` and waits for it to come to rest.
  float release(Scrollbar& bar, float value, float seconds = 1.0f) {
    // No touch is queued here, so the row counts as released as soon as the value is set.
    bar.SetValue(value);
    run(seconds);
    return bar.value;
  }
};

struct GlideCase {
  const char* name;
  float releasedAt;
  float restsNear;
  // Counts from 1, like `numberAnimal`.
  int animal;
};

class AnimalRowGlideTest : public SkinSelectTest, public ::testing::WithParamInterface<GlideCase> {};

TEST_P(AnimalRowGlideTest, AReleasedRowGlidesToTheRestOfItsSlot) {
  const GlideCase& c = GetParam();
  // Both tables must be in place before the release. With them 0.38 falls in the slot from 0.2 to
  // 0.4 and glides down to 0.3, animal 2; with the scene's own tables the second animal rests at
  // 1/3.
  animals().valorbetweenSkins = kBorders;
  animals().valorPosSkins = kRests;
  EXPECT_NEAR(release(*animals().scrollBar, c.releasedAt), c.restsNear, 0.011f);
  EXPECT_EQ(manager().numberAnimal, c.animal);
  // The order ties names to animal numbers: animal 1 is rows[0]. Exactly one of the four skin rows
  // may be active.
  const char* rows[] = {"Wubbo", "Kestrum", "Zarela", "Nuvi"};
  for (int animal = 1; animal <= 4; ++animal)
    EXPECT_EQ(skins(rows[animal - 1]).object().activeInHierarchy(), animal == c.animal) << rows[animal - 1];
}

// Two cases reach 0.3 from either side, and two start on the outermost borders, 0 and 1, which
// must still belong to the first and last slots.
INSTANTIATE_TEST_SUITE_P(Values, AnimalRowGlideTest,
                         ::testing::Values(GlideCase{"UpToTheSecondRest", 0.25f, 0.3f, 2},
                                           GlideCase{"DownToTheSecondRest", 0.38f, 0.3f, 2},
                                           GlideCase{"FromTheBottom", 0.0f, 0.1f, 1},
                                           GlideCase{"FromTheTopBorder", 1.0f, 0.8f, 4}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(SkinSelectTest, ARowHeldByAFingerDoesNotGlide) {
  Scrollbar& bar = *animals().scrollBar;
  // The rectangle is returned by value, so it outlives the layout frame that is local to the
  // lambda.
  const Rect track = [&] {
    UiFrame frame = UiSystem::layout(engine);
    return frame.find(bar.object())->placement.screen;
  }();
  const Vector2 finger{track.x + track.width * 0.45f, track.y + track.height / 2};
  player.touches.push_back({TouchPhase::Began, finger});
  // The finger has to stay down through both 0.3 s runs, so the queue holds many resting touches.
  // The release is queued behind those still left, and the last run must cover them as well as the
  // glide.
  for (int i = 0; i < 40; ++i) player.touches.push_back({TouchPhase::Stationary, finger});
  run(0.3f);
  const float held = bar.value;
  // Without this distance the next check would also pass for a row that does glide but already
  // stands at its rest.
  ASSERT_GT(std::abs(held - 1.0f / 3), 0.03f) << "the finger holds the row away from a resting place";
  run(0.3f);
  EXPECT_FLOAT_EQ(bar.value, held);
  player.touches.push_back({TouchPhase::Ended, finger});
  run(1.5f);
  EXPECT_NEAR(bar.value, 1.0f / 3, 0.011f) << "let go, it settles on the second animal";
  EXPECT_EQ(manager().numberAnimal, 2);
}

TEST_F(SkinSelectTest, TheSkinInTheMiddleGrowsAndShowsItsNameAndPhrase) {
  LojaRise& row = skins("Wubbo");
  row.activeTouch = false;  // held where it is put
  row.valorbetweenSkins = kBorders;
  // 0.9 lies in the last slot, 0.6 to 1.0, so the skin is number 4. Skin numbers count from 1 and
  // the lists from 0, hence index 3 below.
  row.scrollBar->SetValue(0.9f);
  run(0.6f);
  EXPECT_EQ(row.selectedSkin, 4);
  EXPECT_EQ(manager().valorSkinActual, 4);
  EXPECT_EQ(shownText("SkinName"), row.nameSkins[3]);
  EXPECT_EQ(shownText("SkinPhrase"), row.frasesSkins[3]);
  for (int picture = 0; picture < 4; ++picture) {
    const Vector3 scale = row.skinsRect[static_cast<size_t>(picture)]->transform().localScale();
    if (picture == 3) {
      // The width may stop up to 0.011 away from 1.3, while z has to match it exactly.
      EXPECT_NEAR(scale.x, 1.3f, 0.011f);
      EXPECT_FLOAT_EQ(scale.z, 1.3f);
    } else {
      EXPECT_EQ(scale, Vector3::one()) << "picture " << picture;
    }
  }
  // 0.3 moves the choice to the second slot. A single frame must be enough for the old picture to
  // shrink, whereas its growth was given 0.6 s.
  row.scrollBar->SetValue(0.3f);
  run(1 / 60.f);
  EXPECT_EQ(row.skinsRect[3]->transform().localScale(), Vector3::one()) << "the others snap back at once";
}

struct SelectCase {
  // Both numbers count from 1; the test turns them into bar positions.
  int animal;
  int skin;
  const char* asset;
  const char* logged;  // empty: nothing logged
};

class SkinSelectedTest : public SkinSelectTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(SkinSelectedTest, TheSelectControlCopiesTheChosenSkinIntoThePlayersAsset) {
  const SelectCase& c = GetParam();
  // Four entries spread evenly over 0 to 1 put number n at (n - 1) / 3: animal 2 at 0.333, animal
  // 4 at 1. The animal comes first because it decides which skin row is active.
  animals().scrollBar->SetValue(static_cast<float>(c.animal - 1) / 3);
  run(0.1f);
  ASSERT_EQ(manager().numberAnimal, c.animal);
  const char* rows[] = {"Wubbo", "Kestrum", "Zarela", "Nuvi"};
  LojaRise& row = skins(rows[c.animal - 1]);
  row.scrollBar->SetValue(static_cast<float>(c.skin - 1) / 3);
  run(0.3f);
  ASSERT_EQ(manager().valorSkinActual, c.skin);
  // Emptied just before the tap, so that a matching line can only come from the selection itself.
  Log::global().clear();
  tap(kScreen + "/Select");
  run(0.2f);
  const SOPlayer& worn = asset("assets/SOPlayer.json");
  const SOPlayer& chosen = asset(c.asset);
  EXPECT_EQ(worn.myMesh, chosen.myMesh);
  EXPECT_EQ(worn.myMaterial, chosen.myMaterial);
  EXPECT_EQ(worn.sfxWin, chosen.sfxWin);
  EXPECT_EQ(worn.gotrTrail, chosen.gotrTrail);
  EXPECT_NE(worn.numberSkin, chosen.numberSkin) << "the player's asset keeps its own number";
  // An empty text skips the log check.
  if (*c.logged) {
    EXPECT_TRUE(Log::global().contains(c.logged));
  }
  EXPECT_FALSE(at(kScreen).activeInHierarchy()) << "choosing closes the screen";
}

INSTANTIATE_TEST_SUITE_P(Skins, SkinSelectedTest,
                         ::testing::Values(SelectCase{2, 3, "assets/skins/Skin9.json", ""},
                                           SelectCase{1, 2, "assets/skins/Skin4.json", "SkinSelectBreak"},
                                           SelectCase{4, 4, "assets/skins/Skin18.json", ""}),
                         [](const auto& testInfo) {
                           // Builds names such as "Animal2Skin3". GoogleTest requires unique names
                           // within a suite, so a pair of animal and skin may appear only once in
                           // the list.
                           return "Animal" + std::to_string(testInfo.param.animal) + "Skin" +
                                  std::to_string(testInfo.param.skin);
                         });

// Animals run from 1 to 4, so 0 and 5 lie just past either end; the last call pairs a valid animal
// with skin 7, where a row has four. SelectedSkin is called directly and has to return without
// copying; the mesh stands for the whole asset.
TEST_F(SkinSelectTest, ChoicesOutsideTheTableLeaveThePlayersAssetAlone) {
  SOPlayer& worn = asset("assets/SOPlayer.json");
  const Mesh* before = worn.myMesh;
  for (int animal : {0, 5}) {
    manager().SetValorPersona(animal);
    manager().SelectedSkin();
  }
  manager().SetValorPersona(1);
  manager().valorSkinActual = 7;
  manager().SelectedSkin();
  EXPECT_EQ(worn.myMesh, before);
}

// The menu's layout on screens of three sizes: the panels take the width, the contents shrink
// by the screen's height class.
struct LayoutCase {
  int width;
  int height;
  // Taken off the content's starting width. It grows as screens get shorter: nothing at 2560 high,
  // 1000 at 1920, 1900 at 1280 and 2700 at 800.
  float animalsShrink;
  float skinsShrink;
};

class MenuLayoutTest : public MenuFixture, public ::testing::WithParamInterface<LayoutCase> {
 protected:
  FixedHudMenu& layout() { return *at("SkinSelectLayout").getComponent<FixedHudMenu>(); }
  Vector2 size(const std::string& path) {
    return at("SkinSelect/Window/" + path).getComponent<RectTransform>()->sizeDelta;
  }
  Vector2 startingAnimals;
  Vector2 startingSkins;

  void SetUp() override {
    MenuFixture::SetUp();
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    // Read before any frame runs, since the layout's first frame already shrinks the contents. The
    // Zarela row's width is the reference for all four skin rows.
    startingAnimals = size("Animals/Content");
    startingSkins = size("SkinsZarela/Content");
  }
};

TEST_P(MenuLayoutTest, PanelsTakeTheScreensWidthAndContentsShrinkByItsHeight) {
  const LayoutCase& c = GetParam();
  engine.screen().width = c.width;
  engine.screen().height = c.height;
  run(1 / 60.f);
  // The resolution includes a margin of 50 by 35: a 1080x1920 screen gives (1130, 1955) and a
  // `valorSub` of 1.955. The panels checked below take the plain width, 1080.
  EXPECT_EQ(layout().resolution, Vector2(c.width + 50.0f, c.height + 35.0f));
  EXPECT_FLOAT_EQ(layout().valorSub, (c.height + 35.0f) / 1000);
  EXPECT_FLOAT_EQ(size("Animals").x, static_cast<float>(c.width));
  EXPECT_FLOAT_EQ(size("Animals/Content").x, startingAnimals.x - c.animalsShrink);
  for (const char* animal : {"Wubbo", "Kestrum", "Zarela", "Nuvi"}) {
    EXPECT_FLOAT_EQ(size(std::string("Skins") + animal).x, static_cast<float>(c.width)) << animal;
    EXPECT_FLOAT_EQ(size(std::string("Skins") + animal + "/Content").x, startingSkins.x - c.skinsShrink)
        << animal;
  }
  // The same size again after a resize to another screen and back: resizing never adds up.
  engine.screen().width = 300;
  // This frame lets the layout act on the narrow screen; without it the width would be back before
  // the layout had run on the change.
  run(1 / 60.f);
  engine.screen().width = c.width;
  run(1 / 60.f);
  EXPECT_FLOAT_EQ(size("Animals/Content").x, startingAnimals.x - c.animalsShrink);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuLayoutTest,
                         ::testing::Values(LayoutCase{1080, 1920, 1000, 600},
                                           LayoutCase{720, 1280, 1900, 1200},
                                           LayoutCase{480, 800, 2700, 1600}, LayoutCase{1440, 2560, 0, 0}),
                         [](const auto& testInfo) {
                           return std::to_string(testInfo.param.width) + "x" +
                                  std::to_string(testInfo.param.height);
                         });

// The selection screen as a player sees it on phones of other sizes: scaled with the screen like
// the menu under it, and its rows, the skin's name and phrase and the button stacked without
// running into each other.
class SkinSelectFitTest : public MenuFixture, public ::testing::WithParamInterface<Screen> {};

TEST_P(SkinSelectFitTest, TheScreenScalesAndNothingOverlaps) {
  const Screen& screen = GetParam();
  // Set before the scene loads, so the menu opens at this size instead of being resized.
  engine.screen() = screen;
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  run(0.2f);
  tap("Menu/SkinsButton");
  run(0.6f);
  const UiFrame frame = UiSystem::layout(engine);
  auto onScreen = [&](const std::string& path) {
    // A missing element is recorded as a failure and yields an empty rectangle, so the remaining
    // checks still run.
    const auto* element = frame.find(at(kScreen + "/" + path));
    EXPECT_TRUE(element) << path;
    return element ? element->placement.screen : Rect{};
  };
  // The tighter direction wins: 1080x2340 gives min(2, 2.44) = 2 and a button 148 high, while
  // 480x800 gives min(0.89, 0.83) = 0.83 and about 62.
  const float scale = std::min(screen.width / 540.0f, screen.height / 960.0f);
  EXPECT_NEAR(onScreen("Select").height, 74 * scale, 0.5f) << "the button keeps its size on the screen";
  // Top to bottom (y up): the title, the animal row, the skin row, the name, the phrase, the button.
  const std::vector<std::string> stack = {"Title",    "Animals",    "SkinsWubbo",
                                          "SkinName", "SkinPhrase", "Select"};
  for (size_t i = 0; i + 1 < stack.size(); ++i) {
    const Rect upper = onScreen(stack[i]), lower = onScreen(stack[i + 1]);
    // A rectangle's y is its bottom edge, so the upper element's bottom must not lie below the
    // lower one's top. Touching edges are allowed.
    EXPECT_GE(upper.y, lower.y + lower.height) << stack[i] << " runs into " << stack[i + 1];
  }
  EXPECT_LE(onScreen("Title").y + onScreen("Title").height, static_cast<float>(screen.height));
  EXPECT_GE(onScreen("Select").y, 0.0f);
  // Close is not part of the stack above, so only its horizontal extent is checked.
  for (const char* path : {"Title", "SkinName", "SkinPhrase", "Select", "Close"}) {
    const Rect r = onScreen(path);
    EXPECT_GE(r.x, 0.0f) << path;
    EXPECT_LE(r.x + r.width, static_cast<float>(screen.width)) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, SkinSelectFitTest,
                         ::testing::Values(Screen{540, 960}, Screen{1080, 1920}, Screen{720, 1280},
                                           Screen{480, 800}, Screen{1080, 2340}),
                         [](const auto& testInfo) {
                           return std::to_string(testInfo.param.width) + "x" +
                                  std::to_string(testInfo.param.height);
                         });

// Builds a bare panel and content by hand, wires them into a FixedHudMenu and calls Adapt
// directly, so no frame is needed.
TEST_F(MenuFixture, TheLevelListTakesTheScreenAndItsContentShrinksByTheHeightClass) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  SceneObject& holder = engine.activeScene().createObject("Layout Check");
  SceneObject& panel = holder.createChild("Levels");
  SceneObject& content = panel.createChild("Content");
  auto& panelRect = panel.addComponent<RectTransform>();
  auto& contentRect = content.addComponent<RectTransform>();
  auto& fit = holder.addComponent<FixedHudMenu>();
  fit.rectTrasnformFases = &panelRect;
  fit.rectTransformContenteFases = &contentRect;
  for (auto [height, shrink] : {std::pair{800, 1200.0f}, std::pair{1280, 700.0f}, std::pair{1920, 0.0f}}) {
    engine.screen() = {1080, height};
    // Reset on each pass, because Adapt subtracts from the size it finds; otherwise the shrink of
    // one height would carry over into the next.
    contentRect.sizeDelta = {100, 3000};
    fit.Adapt();
    // This panel takes the width with its margin, 1080 + 50 = 1130.
    EXPECT_EQ(panelRect.sizeDelta, Vector2(1130, height + 35.0f)) << height;
    EXPECT_FLOAT_EQ(contentRect.sizeDelta.y, 3000 - shrink) << height;
  }
}

// F8 is a developer's layout check: players never meet it.
class MenuLayoutKeyTest : public ::testing::TestWithParam<bool> {
 protected:
  // Called while the fixture is still being constructed, to initialise `engine`, so it must not
  // use the other members. GoogleTest already provides the parameter at that point.
  EngineSettings settings() const {
    EngineSettings chosen;
    chosen.developer = GetParam();
    return chosen;
  }
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "menulayout");
    engine.setInputSource(&player);
    engine.screen() = {1080, 1920};
    ASSERT_TRUE(engine.loadSceneNow("Menu"));
    engine.frame(1 / 60.f);
  }
  void TearDown() override { removeDataFolder(dataDir); }
  void pressF8() {
    player.keys.push_back("F8");
    engine.frame(1 / 60.f);
    engine.frame(1 / 60.f);
  }
  // Looks for the screen among the scene's roots by name, then follows the path below its Window.
  // Throwing ends the test with a clear message when the screen is absent.
  RectTransform& content(const std::string& path) {
    for (auto& root : engine.activeScene().roots())
      if (root->name() == "SkinSelect") return *root->find("Window/" + path)->getComponent<RectTransform>();
    throw std::runtime_error("the menu has no selection screen");
  }

  Engine engine{settings()};
  ScriptedPlayer player;
  std::filesystem::path dataDir;
};

TEST_P(MenuLayoutKeyTest, F8ShrinksAgainInDeveloperRunsButNeverBelowNothing) {
  RectTransform& animals = content("Animals/Content");
  // The frame run in SetUp has already applied the usual shrink for a 1920-high screen, so a
  // developer's F8 takes off a second 1000.
  const float first = animals.sizeDelta.x;
  pressF8();
  EXPECT_FLOAT_EQ(animals.sizeDelta.x, GetParam() ? first - 1000 : first);
  // Nine presses in all would take off up to 9000, so the width must stop at 0 instead of turning
  // negative. In a player's run it never moves.
  for (int press = 0; press < 8; ++press) pressF8();
  EXPECT_FLOAT_EQ(animals.sizeDelta.x, GetParam() ? 0 : first);
  for (const char* animal : {"Wubbo", "Kestrum", "Zarela", "Nuvi"})
    EXPECT_GE(content(std::string("Skins") + animal + "/Content").sizeDelta.x, 0) << animal;
}

INSTANTIATE_TEST_SUITE_P(Runs, MenuLayoutKeyTest, ::testing::Bool(), [](const auto& testInfo) {
  return testInfo.param ? std::string("Developer") : std::string("Player");
});

// The operations are invoked by name through the type information. They set the scale and do not
// multiply it: the cases run in turn on one button, and 1.15 is expected straight after 1.05, not
// 1.2075. The expected factors are those in the table, not the digits in the names.
TEST_F(MenuFixture, TheScaleOperationsSetAControlsScale) {
  ASSERT_TRUE(engine.loadSceneNow("Menu"));
  FixedHudMenu& fit = *at("SkinSelectLayout").getComponent<FixedHudMenu>();
  SceneObject& button = at("Menu/SkinsButton");
  const std::pair<const char*, float> cases[] = {{"RectTransformScaleUp", 1.05f},
                                                 {"RectTransformScaleUp1_2", 1.15f},
                                                 {"RectTransformScale_08", 0.95f},
                                                 {"RectTransformScaleDown", 1.0f}};
  for (auto [operation, scale] : cases) {
    ASSERT_TRUE(fit.typeInfo()->invoke(fit, operation, OpArg{Ref<SceneObject>(&button)})) << operation;
    EXPECT_EQ(button.transform().localScale(), Vector3(scale, scale, scale)) << operation;
  }
}

}  // namespace
}  // namespace barn
