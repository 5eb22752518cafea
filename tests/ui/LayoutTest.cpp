/*
 * Checks how interface elements become screen rectangles and how those rectangles are drawn. The
 * tests build elements under the fixture's canvas or under canvases of their own. Placement is
 * read by calling UiSystem::layout and looking up an object's node in the result; drawing is read
 * by running engine.frame and then taking the quads from Overlay2D. Rectangles start at their
 * lower-left corner, with y up. A change to an element or to the screen size shows only in a
 * layout or frame run after it.
 */
#include "UiFixture.h"
#include "platform/animation/Animator.h"
#include "platform/animation/AnimatorController.h"

namespace barn::uitest {
namespace {

// One element's anchoring and the rectangles it must give on three screens. The table below fills
// the fields by position, so a field added or moved here has to be added or moved in the rows too.
struct LayoutCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  float scale;
  Rect at540x960;    // screen pixels on the reference screen
  Rect at1080x1920;  // twice as large: everything doubles
  Rect at1080x960;   // wider: the fit keeps the reference scale, the canvas gets wider
};

// The expected numbers follow from a 540x960 reference and a scale of min(width / 540, height /
// 960). For the first row on the reference screen, the centre (270, 480) less half of 200x100
// gives (170, 430). At 1080x960 the scale is min(2, 1) = 1 and the canvas is 1080 wide, so x
// becomes 540 - 100 = 440. With stretched anchors sizeDelta is added to the parent's size: 540 -
// 40 = 500.
const LayoutCase kLayoutCases[] = {
    {"centred fixed size",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 0},
     {200, 100},
     1,
     {170, 430, 200, 100},
     {340, 860, 400, 200},
     {440, 430, 200, 100}},
    {"offset from the centre",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {50, -100},
     {100, 100},
     1,
     {270, 330, 100, 100},
     {540, 660, 200, 200},
     {540, 330, 100, 100}},
    {"top-right corner, pivot at its own corner",
     {1, 1},
     {1, 1},
     {1, 1},
     {-10, -20},
     {120, 60},
     1,
     {410, 880, 120, 60},
     {820, 1760, 240, 120},
     {950, 880, 120, 60}},
    {"stretched with a margin",
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {-40, -40},
     1,
     {20, 20, 500, 920},
     {40, 40, 1000, 1840},
     {20, 20, 1040, 920}},
    {"bottom bar stretched across",
     {0, 0},
     {1, 0},
     {0.5f, 0},
     {0, 0},
     {0, 80},
     1,
     {0, 0, 540, 80},
     {0, 0, 1080, 160},
     {0, 0, 1080, 80}},
    {"scaled about a left pivot",
     {0, 0.5f},
     {0, 0.5f},
     {0, 0.5f},
     {0, 0},
     {100, 50},
     2,
     {0, 430, 200, 100},
     {0, 860, 400, 200},
     {0, 430, 200, 100}},
};

class LayoutTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

// Compares the four numbers within a hundredth of a pixel, since scaling works in floats. The
// checks do not stop at the first mismatch, so a failure shows the whole rectangle, with `where`
// telling which screen or step it belongs to.
void expectRect(const Rect& actual, const Rect& expected, const char* where) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << where;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << where;
  EXPECT_NEAR(actual.width, expected.width, 0.01f) << where;
  EXPECT_NEAR(actual.height, expected.height, 0.01f) << where;
}

TEST_P(LayoutTest, AnchorsPivotsAndScaleGiveScreenRects) {
  const LayoutCase& c = GetParam();
  SceneObject& object = canvasObject->createChild("Box");
  auto& rect = object.addComponent<RectTransform>();
  rect.anchorMin = c.anchorMin;
  rect.anchorMax = c.anchorMax;
  rect.pivot = c.pivot;
  rect.anchoredPosition = c.anchoredPosition;
  rect.sizeDelta = c.sizeDelta;
  // The scale sits on the transform, not on the RectTransform, and works about the pivot. In the
  // last row a 100x50 box with its pivot at (0, 480) doubles to 200x100: its left edge stays at 0
  // and its bottom goes to 480 - 50 = 430.
  object.transform().setLocalScale({c.scale, c.scale, 1});

  struct Screen {
    int w, h;
    Rect expected;
  };
  // The same object is laid out for the three sizes in turn, so this also shows that nothing of an
  // earlier size lingers in a later layout.
  for (auto [w, h, expected] :
       {Screen{540, 960, c.at540x960}, Screen{1080, 1920, c.at1080x1920}, Screen{1080, 960, c.at1080x960}}) {
    engine.screen().width = w;
    engine.screen().height = h;
    UiFrame frame = UiSystem::layout(engine);
    const UiNode* node = frame.find(object);
    // A fatal check, because the next line reads through the pointer.
    ASSERT_NE(node, nullptr);
    expectRect(node->placement.screen, expected, (std::to_string(w) + "x" + std::to_string(h)).c_str());
  }
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterised case, so
// other characters become underscores: "top-right corner" turns into "top_right_corner". Row names
// must still differ after that, as duplicate test names are refused.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTest, ::testing::ValuesIn(kLayoutCases), [](const auto& testInfo) {
  std::string name = testInfo.param.name;
  // The cast matters because std::isalnum is undefined for negative values, which a plain char can
  // hold.
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

using LayoutTreeTest = UiFixture;

// The panel's lower-left corner is (270 - 150, 480 - 100) = (120, 380), and the child sits 10
// units in from it, at (130, 390). At half scale the corner moves to (195, 430), and the child's
// offset shrinks with its size: 10 becomes 5, 50x20 becomes 25x10.
TEST_F(LayoutTreeTest, ChildrenAreLaidOutInTheirParentAndFollowItsScale) {
  SceneObject& panel = element(*canvasObject, "Panel", {0, 0}, {300, 200});
  SceneObject& corner = panel.createChild("Corner");
  auto& rect = corner.addComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {10, 10};
  rect.sizeDelta = {50, 20};

  UiFrame frame = UiSystem::layout(engine);
  expectRect(frame.find(corner)->placement.screen, {130, 390, 50, 20}, "unscaled");

  // Scaling the panel about its centre (the pivot) pulls the child along.
  panel.transform().setLocalScale({0.5f, 0.5f, 1});
  frame = UiSystem::layout(engine);
  expectRect(frame.find(panel)->placement.screen, {195, 430, 150, 100}, "panel scaled");
  expectRect(frame.find(corner)->placement.screen, {200, 435, 25, 10}, "child of scaled panel");
}

TEST_F(LayoutTreeTest, ScaleModesChooseTheCanvasScale) {
  engine.screen().width = 1080;
  engine.screen().height = 1080;
  EXPECT_FLOAT_EQ(canvas->scaleFor(1080, 1080), 1080.0f / 960.0f);  // fit: the tighter axis
  // On this square screen the width ratio is 1080 / 540 = 2 and the height ratio 1080 / 960 =
  // 1.125. A match of 0 takes the first, a match of 1 the second.
  canvas->scaleMode = CanvasScaleMode::MatchWidthOrHeight;
  canvas->matchWidthOrHeight = 0;
  EXPECT_FLOAT_EQ(canvas->scaleFor(1080, 1080), 2.0f);
  canvas->matchWidthOrHeight = 1;
  EXPECT_FLOAT_EQ(canvas->scaleFor(1080, 1080), 1.125f);
  // In this mode the screen size and the match value left over from above play no part;
  // scaleFactor is the result.
  canvas->scaleMode = CanvasScaleMode::ConstantPixelSize;
  canvas->scaleFactor = 1.5f;
  EXPECT_FLOAT_EQ(canvas->scaleFor(1080, 1080), 1.5f);
}

TEST_F(LayoutTreeTest, DrawsBackToFrontChildrenOverParentsAndSkipsInactive) {
  SceneObject& panel = element(*canvasObject, "Panel", {0, 0}, {300, 300});
  panel.addComponent<Image>().color = Color(1, 0, 0);
  SceneObject& first = element(panel, "First", {0, 0}, {100, 100});
  first.addComponent<Image>().color = Color(0, 1, 0);
  SceneObject& second = element(panel, "Second", {0, 0}, {50, 50});
  second.addComponent<Image>().color = Color(0, 0, 1);
  SceneObject& hidden = element(panel, "Hidden", {0, 0}, {50, 50});
  hidden.addComponent<Image>().color = Color(1, 1, 0);
  hidden.setActive(false);

  engine.frame(1.0f / 60.0f);
  const auto& quads = engine.system<Overlay2D>()->quads();
  // Four images were added, but the inactive one gives no quad. Stopping here on a wrong count
  // keeps the indexing below within range.
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].color, Color(1, 0, 0));
  EXPECT_EQ(quads[1].color, Color(0, 1, 0));
  EXPECT_EQ(quads[2].color, Color(0, 0, 1));
  EXPECT_EQ(quads[2].rect, (Rect{245, 455, 50, 50}));
}

// The higher sortOrder is drawn later and so ends up on top: the red quad of the canvas with order
// 5 follows the green one of the fixture's canvas.
TEST_F(LayoutTreeTest, CanvasesDrawInSortOrder) {
  SceneObject& front = scene->createObject("Front");
  front.addComponent<Canvas>().sortOrder = 5;
  element(front, "A", {0, 0}, {10, 10}).addComponent<Image>().color = Color(1, 0, 0);
  element(*canvasObject, "B", {0, 0}, {10, 10}).addComponent<Image>().color = Color(0, 1, 0);
  engine.frame(1.0f / 60.0f);
  const auto& quads = engine.system<Overlay2D>()->quads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0].color, Color(0, 1, 0));
  EXPECT_EQ(quads[1].color, Color(1, 0, 0));
}

// Canvases of one sort order draw in scene order, however late each canvas was added; a canvas
// inside another draws as part of it, and a removed one not at all.
TEST_F(LayoutTreeTest, CanvasesOfOneSortOrderDrawInSceneOrder) {
  element(*canvasObject, "A", {0, 0}, {10, 10}).addComponent<Image>().color = Color(1, 0, 0);
  // This object has no Canvas yet, so B under it is not drawn at first. Its place in the scene,
  // before Later, is already fixed here.
  SceneObject& earlier = scene->createObject("Earlier");
  element(earlier, "B", {0, 0}, {10, 10}).addComponent<Image>().color = Color(0, 1, 0);
  SceneObject& later = scene->createObject("Later");
  later.addComponent<Canvas>();
  element(later, "C", {0, 0}, {10, 10}).addComponent<Image>().color = Color(0, 0, 1);
  SceneObject& inner = element(later, "Inner", {0, 0}, {10, 10});
  inner.addComponent<Canvas>();
  element(inner, "D", {0, 0}, {10, 10}).addComponent<Image>().color = Color(1, 1, 0);

  // Runs a frame on each call, so a canvas added or destroyed since the previous call is taken
  // into account, and returns the colours in drawing order.
  auto colours = [&] {
    engine.frame(1.0f / 60.0f);
    std::vector<Color> out;
    for (const OverlayQuad& q : engine.system<Overlay2D>()->quads()) out.push_back(q.color);
    return out;
  };
  const std::vector<Color> withoutEarlier{Color(1, 0, 0), Color(0, 0, 1), Color(1, 1, 0)};
  EXPECT_EQ(colours(), withoutEarlier);
  Canvas& added = earlier.addComponent<Canvas>();  // after Later's, yet earlier in the scene
  EXPECT_EQ(colours(), (std::vector<Color>{Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0)}));
  // Removes only the component. The object and its child B stay in the scene, yet B is no longer
  // drawn without a canvas above it.
  added.destroy();
  EXPECT_EQ(colours(), withoutEarlier);
}

// The viewport spans x from 220 to 320 and the content from 270 to 370, so 50 of its 100 pixels
// remain. The texture is cut by the same share, to u from 0 to 0.5; without that the whole sprite
// would be squeezed into the visible half.
TEST_F(LayoutTreeTest, MaskClipsChildrenAndCropsTheirTexture) {
  SceneObject& viewport = element(*canvasObject, "Viewport", {0, 0}, {100, 100});
  viewport.addComponent<RectMask>();
  SceneObject& content = element(viewport, "Content", {50, 0}, {100, 100});  // half outside
  Texture sprite(4, 4);
  content.addComponent<Image>().sprite = &sprite;
  engine.frame(1.0f / 60.0f);
  const auto& quads = engine.system<Overlay2D>()->quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].rect, (Rect{270, 430, 50, 100}));
  EXPECT_FLOAT_EQ(quads[0].uv.x, 0.0f);
  EXPECT_FLOAT_EQ(quads[0].uv.width, 0.5f);
}

TEST_F(LayoutTreeTest, RoundedPanelIsNineSlicesOfARoundedMask) {
  SceneObject& panel = element(*canvasObject, "Panel", {0, 0}, {200, 100});
  auto& image = panel.addComponent<Image>();
  image.cornerRadius = 20;
  engine.frame(1.0f / 60.0f);
  const auto& quads = engine.system<Overlay2D>()->quads();
  // Three columns by three rows, starting at the lower left, which puts the middle at index 4.
  // Taking a 20 pixel border off both sides of 200x100 leaves 160x60, starting at (170 + 20, 430 +
  // 20).
  ASSERT_EQ(quads.size(), 9u);
  const Texture* mask = quads[0].texture;
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(quads[0].rect, (Rect{170, 430, 20, 20}));   // lower-left corner, radius 20
  EXPECT_EQ(quads[4].rect, (Rect{190, 450, 160, 60}));  // the stretched middle
  // The corner is transparent at the very corner and opaque inside the arc.
  EXPECT_LT(mask->pixel(0, 0).a, 0.05f);
  EXPECT_GT(mask->pixel(mask->width() / 2, mask->height() / 2).a, 0.99f);
  EXPECT_GT(mask->pixel(19, 19).a, 0.99f);
}

TEST_F(LayoutTreeTest, HorizontalFillDrawsOnlyTheFilledShare) {
  SceneObject& bar = element(*canvasObject, "Bar", {0, 0}, {200, 20});
  auto& image = bar.addComponent<Image>();
  image.fillMethod = ImageFill::Horizontal;
  image.fillAmount = 0.25f;
  engine.frame(1.0f / 60.0f);
  // A copy, not a reference as in the other tests, so that it can be assigned again after the
  // second frame.
  auto quads = engine.system<Overlay2D>()->quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].rect, (Rect{170, 470, 50, 20}));

  // Origin 1 fills from the right. A quarter of 200 is 50 pixels, so the filled part moves from x
  // = 170 to 370 - 50 = 320.
  image.fillOrigin = 1;
  engine.frame(1.0f / 60.0f);
  quads = engine.system<Overlay2D>()->quads();
  ASSERT_EQ(quads.size(), 1u);
  EXPECT_EQ(quads[0].rect, (Rect{320, 470, 50, 20}));
}

TEST_F(LayoutTreeTest, AnimatedPropertiesReachRectsAndGraphics) {
  SceneObject& box = element(*canvasObject, "Box", {0, 0}, {100, 100});
  auto& image = box.addComponent<Image>();
  auto* rect = box.getComponent<RectTransform>();
  const float position[] = {10, 20}, size[] = {30, 40}, colour[] = {0.5f, 0.25f, 1}, alpha[] = {0.5f},
              scale[] = {2};
  // The last argument is how many floats the array holds. A single "scale" value is spread over
  // all three axes of the object's transform, and "alpha" changes the colour's fourth component,
  // leaving the three set by "color" as they were.
  EXPECT_TRUE(rect->setAnimatedProperty("anchoredPosition", position, 2));
  EXPECT_TRUE(rect->setAnimatedProperty("sizeDelta", size, 2));
  EXPECT_TRUE(rect->setAnimatedProperty("scale", scale, 1));
  EXPECT_TRUE(image.setAnimatedProperty("color", colour, 3));
  EXPECT_TRUE(image.setAnimatedProperty("alpha", alpha, 1));
  // A name the component does not know is refused with false, not ignored silently.
  EXPECT_FALSE(image.setAnimatedProperty("volume", alpha, 1));
  EXPECT_EQ(rect->anchoredPosition, (Vector2{10, 20}));
  EXPECT_EQ(rect->sizeDelta, (Vector2{30, 40}));
  EXPECT_EQ(box.transform().localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(image.color, (Color{0.5f, 0.25f, 1, 0.5f}));
}

TEST_F(LayoutTreeTest, AnimationTracksMoveAndFadeInterfaceElements) {
  engine.addSystem<AnimationSystem>();
  SceneObject& box = element(*canvasObject, "Box", {0, 0}, {100, 100});
  Image& image = box.addComponent<Image>();

  // One clip drives two components of the same object: the position track reaches its
  // RectTransform and the alpha track its Image.
  AnimationClip clip;
  clip.duration = 1;
  AnimationTrack move;
  move.property = "anchoredPosition";
  move.components = 2;
  move.keys = {{0, {0, 0}}, {1, {100, 40}}};
  AnimationTrack fade;
  fade.property = "alpha";
  fade.keys = {{0, {1}}, {1, {0}}};
  clip.tracks = {move, fade};
  AnimatorController controller;
  controller.states.push_back({"Slide", &clip, -1});
  box.addComponent<Animator>().setController(&controller);

  // Two quarter-second frames bring the one-second clip to its middle, where the values lie
  // halfway between the keys: (50, 20) for the position and 0.5 for alpha.
  engine.frame(0.25f);
  engine.frame(0.25f);
  auto* rect = box.getComponent<RectTransform>();
  EXPECT_NEAR(rect->anchoredPosition.x, 50, 0.5f);
  EXPECT_NEAR(rect->anchoredPosition.y, 20, 0.5f);
  EXPECT_NEAR(image.color.a, 0.5f, 0.01f);
  // What is drawn this frame is where the animation put it.
  EXPECT_NEAR(engine.system<Overlay2D>()->quads().at(0).rect.x, 270 + 50 - 50, 0.5f);
}

}  // namespace
}  // namespace barn::uitest
