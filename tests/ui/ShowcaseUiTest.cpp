/*
 * Loads the showcase interface from its content template and checks its labels, then its button,
 * toggle, volume bar and name field. SetUp puts the copied interface in place of the fixture's
 * canvas and runs a frame. The tests then look controls up in the engine's control list, touch the
 * listed rects, and read the result from the list or from the components.
 */
#include "UiFixture.h"
#include "platform/content/AssetStore.h"
#include "platform/content/Instantiate.h"
#include "platform/content/ObjectTemplate.h"

namespace barn::uitest {
namespace {

// The showcase's interface, copied from content into a running scene and played through
// real touches found in the control list.
class ShowcaseUiTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    canvasObject->setActive(false);  // the fixture's own canvas stays out of the way
    store = &engine.addSystem<AssetStore>(BARNSLIDE_CONTENT_DIR);
    ui = &instantiate(store->get<ObjectTemplate>("templates/showcase/ShowcaseUi.json"), nullptr);
    // The tests read atlases, layouts and control rects, so one frame has to run before them.
    engine.frame(1.0f / 60.0f);
  }
  nlohmann::json control(const std::string& path) {
    for (auto& c : dumpControls(engine))
      if (c["path"] == path) return c;
    ADD_FAILURE() << "no control " << path;
    return {};
  }
  // A listed rect is x, y, width, height: {10, 20, 100, 40} has its centre at {60, 40}.
  static Vector2 centreOf(const nlohmann::json& c) {
    auto r = c["rect"];
    return {r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
  }
  // Paths here start below the interface's root, while those in the control list include it:
  // "Panel/Greeting" against "Canvas/Panel/Play".
  Text& text(const std::string& path) { return *ui->find(path)->getComponent<Text>(); }

  AssetStore* store = nullptr;
  SceneObject* ui = nullptr;
};

TEST_F(ShowcaseUiTest, EveryLabelRendersWithoutFallbackGlyphs) {
  std::vector<Text*> texts;
  ui->getComponentsInChildren(texts);
  ASSERT_GE(texts.size(), 8u);
  for (Text* t : texts) {
    if (!t->lastAtlas()) GTEST_SKIP() << "no system font installed";
    EXPECT_EQ(t->lastLayout().missingGlyphs, 0) << t->object().path() << ": " << t->text;
  }
}

TEST_F(ShowcaseUiTest, ControlsWorkThroughTheirListedRects) {
  nlohmann::json play = control("Canvas/Panel/Play");
  EXPECT_EQ(play["binding"], "Text.SetText");
  EXPECT_EQ(play["label"], "Jogar!");
  tap(centreOf(play));
  EXPECT_EQ(text("Panel/Greeting").text, "Vamos lá! Boa sorte na fazenda.");

  tap(centreOf(control("Canvas/Panel/Sound")));
  // control() returns a copy, so the list is read again to see the new value.
  EXPECT_EQ(control("Canvas/Panel/Sound")["value"], false);

  // Drag the volume handle all the way left: the fill follows the scroll bar.
  nlohmann::json volume = control("Canvas/Panel/Volume");
  auto r = volume["rect"];
  float y = r[1].get<float>() + r[3].get<float>() / 2;
  // This comes to 0.7 * 0.82 + 0.09 = 0.664 of the bar's width from its left edge.
  float handleX = r[0].get<float>() + r[2].get<float>() * (0.7f * (1 - 0.18f) + 0.09f);
  touch(1, TouchPhase::Began, {handleX, y});
  // The finger goes 50 pixels past the left edge, so the value must stop at exactly 0.
  touch(1, TouchPhase::Moved, {r[0].get<float>() - 50, y});
  touch(1, TouchPhase::Ended, {r[0].get<float>() - 50, y});
  EXPECT_FLOAT_EQ(ui->find("Panel/Volume/Fill")->getComponent<Image>()->fillAmount, 0.0f);

  tap(centreOf(control("Canvas/Panel/NameField")));
  frameWith([](Input& in) { in.feedText("João"); });
  frameWith([](Input& in) {
    in.feedKeyDown("Return");
    in.feedKeyUp("Return");
  });
  EXPECT_EQ(text("Panel/Greeting").text, "João");
}

}  // namespace
}  // namespace barn::uitest
