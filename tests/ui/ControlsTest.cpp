/*
 * Exercises on-screen controls by building them under the fixture's canvas, feeding touches, typed
 * text and keys, and checking what reaches the receiver. Operations called on the receiver are
 * recorded as strings such as "Take:7" in receiver->calls, so one comparison covers which
 * operations ran, their order and their arguments. Hit tests and handle positions use a layout
 * computed on the spot, while colours and quad counts come from the last frame drawn. Later tests
 * read the same bindings from JSON and list the controls of a scene. Positions are screen pixels
 * with y growing upwards.
 */
#include "UiFixture.h"

namespace barn::uitest {
namespace {

using ControlsTest = UiFixture;

// Screen centre of the reference canvas: (270, 480).

TEST_F(ControlsTest, HitTestPicksTheFrontMostUsableControl) {
  // Back covers x 170..370 and front x 270..370, so (320, 480) lies on both and (200, 480) only on
  // back.
  SceneObject& back = element(*canvasObject, "Back", {0, 0}, {200, 200});
  Button& backButton = back.addComponent<Button>();
  back.addComponent<Image>();
  SceneObject& front = element(*canvasObject, "Front", {50, 0}, {100, 100});
  Button& frontButton = front.addComponent<Button>();
  // The label fills the front button exactly, so a touch there meets the label's image first and
  // has to be traced to the button above it in the hierarchy.
  SceneObject& label = element(front, "Label", {0, 0}, {100, 100});
  label.addComponent<Image>();  // part of the front button: touching it is touching the button

  struct Case {
    const char* what;
    std::function<void()> arrange;
    Vector2 at;
    Selectable* expected;
  };
  // The last two kinds of "off" differ. With interactable false the label still belongs to its
  // button and the touch passes through both, while a disabled Button component leaves the label
  // as an ordinary image that stops the touch.
  const Case cases[] = {
      {"front over back", [] {}, {320, 480}, &frontButton},
      {"only the back one there", [] {}, {200, 480}, &backButton},
      {"nothing there", [] {}, {10, 10}, nullptr},
      {"front not interactable lets the touch through",
       [&] { frontButton.interactable = false; },
       {320, 480},
       &backButton},
      {"front inactive", [&] { front.setActive(false); }, {320, 480}, &backButton},
      // Without its button component the label is a plain image, and images in front block.
      {"front button component disabled", [&] { frontButton.setEnabled(false); }, {320, 480}, nullptr},
  };
  for (const Case& c : cases) {
    // The cases share one scene, so the state is put back before each arrange. Otherwise the
    // inactive front object of one case would still be inactive in the next, and its label could
    // not block.
    frontButton.interactable = true;
    frontButton.setEnabled(true);
    front.setActive(true);
    c.arrange();
    // The layout is taken after arrange, because the hit test works on the UiFrame it is given.
    EXPECT_EQ(UiSystem::controlAt(UiSystem::layout(engine), c.at), c.expected) << c.what;
  }
}

TEST_F(ControlsTest, PanelInFrontBlocksTouchesToControlsBehind) {
  SceneObject& buttonObject = element(*canvasObject, "Button", {0, 0}, {100, 100});
  Button& button = buttonObject.addComponent<Button>();
  // The panel is a later sibling of the button, so it lies in front, and its 300 x 300 area covers
  // the button completely.
  SceneObject& panel = element(*canvasObject, "Panel", {0, 0}, {300, 300});
  Image& image = panel.addComponent<Image>();
  EXPECT_EQ(UiSystem::controlAt(UiSystem::layout(engine), {270, 480}), nullptr);
  image.raycastTarget = false;  // a decoration that does not catch touches
  EXPECT_EQ(UiSystem::controlAt(UiSystem::layout(engine), {270, 480}), &button);
}

TEST_F(ControlsTest, ButtonClickOnReleaseInsideCallsBindingWithItsArgument) {
  SceneObject& object = element(*canvasObject, "Next", {0, 0}, {200, 80});
  object.addComponent<Image>();
  Button& button = object.addComponent<Button>();
  UiBinding take = binding("Take");
  // A binding with hasArgument set carries its own value to the operation; "Hit" below has none
  // and is recorded by its bare name.
  take.hasArgument = true;
  take.argument = 7;
  // Bindings run in list order, which the expected calls below depend on.
  button.onClick.bindings = {take, binding("Hit")};

  touch(1, TouchPhase::Began, {270, 480});
  EXPECT_TRUE(receiver->calls.empty()) << "nothing fires on press";
  EXPECT_TRUE(button.pressed());
  // The finger has moved by (10, -10) but is still inside the button (x 170..370, y 440..520), so
  // the release counts as a click.
  touch(1, TouchPhase::Ended, {280, 470});
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Take:7", "Hit"}));
  EXPECT_FALSE(button.pressed());
}

TEST_F(ControlsTest, ButtonDoesNotClickWhenReleasedOutsideCancelledOrDisabled) {
  SceneObject& object = element(*canvasObject, "Next", {0, 0}, {200, 80});
  Button& button = object.addComponent<Button>();
  button.onClick.bindings = {binding("Hit")};

  // Four gestures that must not click, each with its own touch id so that no press carries over
  // into the next. They are checked together by the one empty list below.
  touch(1, TouchPhase::Began, {270, 480});
  touch(1, TouchPhase::Ended, {10, 10});  // slid off
  touch(2, TouchPhase::Began, {270, 480});
  touch(2, TouchPhase::Canceled, {270, 480});
  touch(3, TouchPhase::Began, {10, 10});  // went down elsewhere, lifted over the button
  touch(3, TouchPhase::Ended, {270, 480});
  touch(4, TouchPhase::Began, {270, 480});
  // The press was accepted while the button was usable, so this shows that interactable is looked
  // at again on release.
  button.interactable = false;  // disabled while held
  touch(4, TouchPhase::Ended, {270, 480});
  EXPECT_TRUE(receiver->calls.empty());

  // The same button clicks once it is usable again, which shows that the empty list above is not
  // due to a broken binding.
  button.interactable = true;
  frameWith([](Input& in) {  // down and up within one frame still counts as a tap
    in.feedTouch(5, TouchPhase::Began, {270, 480});
    in.feedTouch(5, TouchPhase::Ended, {270, 480});
  });
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit"}));
}

TEST_F(ControlsTest, TouchesOnControlsStayVisibleToTheGame) {
  SceneObject& object = element(*canvasObject, "Next", {0, 0}, {200, 80});
  object.addComponent<Button>().onClick.bindings = {binding("Hit")};
  touch(1, TouchPhase::Began, {270, 480});
  // The frame in which the button takes the press leaves the touch in Input with its phase
  // unchanged. Game code that reads touches must therefore decide for itself whether a control was
  // hit.
  ASSERT_EQ(engine.input().touchCount(), 1);
  EXPECT_EQ(engine.input().touch(0)->phase, TouchPhase::Began);
}

TEST_F(ControlsTest, PressedButtonIsTintedAndDisabledButtonGreyed) {
  SceneObject& object = element(*canvasObject, "Next", {0, 0}, {200, 80});
  Image& image = object.addComponent<Image>();
  Button& button = object.addComponent<Button>();
  button.pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
  button.disabledColor = Color(1, 1, 1, 0.25f);
  touch(1, TouchPhase::Began, {270, 480});
  // The button's image is the only graphic on the canvas, so quad 0 is its background. The image's
  // own colour is left at white, which makes the drawn colour equal to the button's tint.
  EXPECT_EQ(engine.system<Overlay2D>()->quads().at(0).color, Color(0.5f, 0.5f, 0.5f, 1));
  touch(1, TouchPhase::Ended, {270, 480});
  EXPECT_EQ(engine.system<Overlay2D>()->quads().at(0).color, Color::white());
  button.interactable = false;
  // Changing interactable alone does not touch the quads already drawn; a frame has to run before
  // the grey shows.
  engine.frame(1.0f / 60.0f);
  EXPECT_EQ(engine.system<Overlay2D>()->quads().at(0).color, Color(1, 1, 1, 0.25f));
  (void)image;
}

TEST_F(ControlsTest, ToggleCallsWithTheNewValueAndShowsItsMark) {
  SceneObject& object = element(*canvasObject, "Sound", {0, 0}, {80, 80});
  object.addComponent<Image>();
  Toggle& toggle = object.addComponent<Toggle>();
  SceneObject& mark = element(object, "Mark", {0, 0}, {40, 40});
  Image& markImage = mark.addComponent<Image>();
  markImage.color = Color(0, 1, 0);
  // The toggle shows and hides this graphic according to isOn. The mark's object stays active, so
  // only the quad count tells the two states apart: background and mark make 2, background alone
  // makes 1.
  toggle.graphic = &markImage;
  toggle.onValueChanged.bindings = {binding("Flag")};

  tap({270, 480});
  EXPECT_TRUE(toggle.isOn);
  EXPECT_EQ(engine.system<Overlay2D>()->quads().size(), 2u) << "the mark shows while on";
  tap({270, 480});
  EXPECT_FALSE(toggle.isOn);
  // The binding has no argument of its own, so it receives the new value, after the change has
  // been made.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Flag:true", "Flag:false"}));
  EXPECT_EQ(engine.system<Overlay2D>()->quads().size(), 1u) << "the mark hides while off";

  toggle.SetIsOn(false);  // no change, no call
  EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(ControlsTest, ToggleBindingWithFixedArgumentPassesItInsteadOfTheValue) {
  SceneObject& object = element(*canvasObject, "Sound", {0, 0}, {80, 80});
  Toggle& toggle = object.addComponent<Toggle>();
  UiBinding fixed = binding("Name");
  // "Name" takes a string while a toggle supplies a bool, so this binding works only because its
  // fixed argument replaces the toggle's value.
  fixed.hasArgument = true;
  fixed.argument = std::string("sfx");
  toggle.onValueChanged.bindings = {fixed};
  tap({270, 480});
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Name:sfx"}));
}

// Builds a horizontal scrollbar whose handle is placed through a stretched sliding area. The
// handle is 100 px long on a 400 px track, so its start can travel 300 px, and a value is (handle
// start - 70) / 300.
class ScrollbarTest : public UiFixture {
 protected:
  void SetUp() override {
    // The base set-up comes first, since it provides the canvas and the receiver used below.
    UiFixture::SetUp();
    // A 400-wide track centred on screen (x 70..470); the handle takes a quarter of it.
    SceneObject& track = element(*canvasObject, "Scroll", {0, 0}, {400, 40});
    track.addComponent<Image>();
    bar = &track.addComponent<Scrollbar>();
    SceneObject& area = track.createChild("Sliding Area");
    auto& areaRect = area.addComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta make the area exactly as large as the
    // track.
    areaRect.anchorMin = {0, 0};
    areaRect.anchorMax = {1, 1};
    areaRect.sizeDelta = {0, 0};
    SceneObject& handle = area.createChild("Handle");
    handleRect = &handle.addComponent<RectTransform>();
    // With no size of its own, the handle takes its whole extent from its anchors, and so from the
    // bar's size and value. A non-zero sizeDelta would be added to the 100 px expected by the
    // tests.
    handleRect->sizeDelta = {0, 0};
    handle.addComponent<Image>();
    bar->handleRect = handleRect;
    bar->size = 0.25f;
    bar->onValueChanged.bindings = {binding("Amount")};
    engine.frame(1.0f / 60.0f);
  }
  // Lays the scene out anew on each call, so a value set by a test shows here without running a
  // frame.
  Rect handleOnScreen() { return UiSystem::layout(engine).find(handleRect->object())->placement.screen; }

  Scrollbar* bar = nullptr;
  RectTransform* handleRect = nullptr;
};

TEST_F(ScrollbarTest, HandleFollowsTheValue) {
  EXPECT_EQ(handleOnScreen(), (Rect{70, 460, 100, 40}));
  // At value 1 the handle starts at 70 + 300 = 370, its right edge touching the track's end at
  // 470.
  bar->setValueWithoutNotify(1);
  EXPECT_EQ(handleOnScreen(), (Rect{370, 460, 100, 40}));
  // Reversing the direction keeps the value at 1 but measures it from the right, which brings the
  // handle back to x 70.
  bar->direction = ScrollbarDirection::RightToLeft;
  EXPECT_EQ(handleOnScreen(), (Rect{70, 460, 100, 40}));
}

TEST_F(ScrollbarTest, DraggingTheHandleChangesTheValueAndCallsWithIt) {
  touch(1, TouchPhase::Began, {100, 480});  // on the handle, 30 px from its start
  // The grip keeps its 30 px distance from the handle's start: 250 - 30 = 220, and (220 - 70) /
  // 300 = 0.5. Without that distance the handle would jump under the finger when the drag begins.
  touch(1, TouchPhase::Moved, {250, 480});  // 150 px along a 300 px run
  EXPECT_FLOAT_EQ(bar->value, 0.5f);
  // The start would be 870, giving about 2.67, which is held at 1.
  touch(1, TouchPhase::Moved, {900, 480});  // far past the end
  EXPECT_FLOAT_EQ(bar->value, 1.0f);
  touch(1, TouchPhase::Ended, {900, 480});
  // Two moves changed the value, so there are two calls; the press on the handle and the release
  // add none.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Amount:0.500000", "Amount:1.000000"}));
  EXPECT_EQ(handleOnScreen().x, 370.0f);
}

TEST_F(ScrollbarTest, TouchingTheTrackJumpsAndStepsRoundTheValue) {
  bar->numberOfSteps = 5;                   // 0, 0.25, 0.5, 0.75, 1
  touch(1, TouchPhase::Began, {330, 480});  // handle centred here: start 280, (280-70)/300 = 0.7
  // Five steps lie 0.25 apart, and 0.7 / 0.25 = 2.8 rounds to step 3, which is 0.75.
  EXPECT_FLOAT_EQ(bar->value, 0.75f);
  touch(1, TouchPhase::Ended, {330, 480});
  // The binding sees the rounded value and not 0.7, and lifting the finger in the same place does
  // not call it again.
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Amount:0.750000"}));
}

// Sets up an input field with separate labels for its text and its placeholder. The end-of-edit
// binding has no fixed argument, so "Name" receives the finished text.
class InputFieldTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    SceneObject& object = element(*canvasObject, "LevelInput", {0, 0}, {300, 60});
    object.addComponent<Image>();
    field = &object.addComponent<InputField>();
    SceneObject& label = element(object, "Text", {0, 0}, {280, 50});
    field->textComponent = &label.addComponent<Text>();
    SceneObject& hint = element(object, "Placeholder", {0, 0}, {280, 50});
    auto& hintText = hint.addComponent<Text>();
    hintText.text = "Nível...";
    field->placeholder = &hintText;
    field->onEndEdit.bindings = {binding("Name")};
  }
  // Delivers the text as the input of a single frame.
  void type(const std::string& text) {
    frameWith([=](Input& in) { in.feedText(text); });
  }
  // Presses and releases the key within one frame, so no key stays held for the next call.
  void key(const std::string& name) {
    frameWith([=](Input& in) {
      in.feedKeyDown(name);
      in.feedKeyUp(name);
    });
  }
  InputField* field = nullptr;
};

TEST_F(InputFieldTest, TypingThenReturnCallsEndEditWithTheText) {
  // This text must be dropped and not kept for later: the result below begins with "Fazend".
  type("ignored");  // not editing yet
  tap({270, 480});
  ASSERT_TRUE(field->editing());
  EXPECT_TRUE(engine.system<UiSystem>()->textInputActive());
  type("Fazendã");
  type("o");
  // The first Backspace removes "o" and the second "ã", which takes two bytes in UTF-8. That
  // leaves "Fazend", and "a 12" completes it.
  key("Backspace");
  key("Backspace");  // removes the whole "ã", not one byte of it
  type("a 12");
  EXPECT_EQ(field->textComponent->text, "Fazenda 12");
  // Typing alone calls nothing; the binding waits for the edit to end.
  EXPECT_TRUE(receiver->calls.empty());
  key("Return");
  EXPECT_FALSE(field->editing());
  EXPECT_FALSE(engine.system<UiSystem>()->textInputActive());
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Name:Fazenda 12"}));
}

TEST_F(InputFieldTest, TouchElsewhereEndsTheEditAndEscapeRestores) {
  field->text = "5";
  tap({270, 480});
  // Editing continues from the existing text, so "3" is added after "5" and gives "53".
  type("3");
  // No control lies at (10, 10). Losing the edit this way accepts the text, just as Return does.
  tap({10, 10});
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Name:53"}));

  // The second edit starts from the accepted "53", and that is the text Escape brings back, not
  // the "5" set at the beginning.
  tap({270, 480});
  type("99");
  key("Escape");
  EXPECT_FALSE(field->editing());
  EXPECT_EQ(field->text, "53");
  EXPECT_EQ(receiver->calls.size(), 1u) << "a cancelled edit calls nothing";
}

TEST_F(InputFieldTest, ContentTypeAndLimitFilterTyping) {
  struct Case {
    InputContentType type;
    int limit;
    const char* typed;
    const char* expected;
  };
  // A limit of 0 means no limit, and a limit counts characters rather than bytes: "ãbc" is 3
  // characters but 4 bytes. Numbers accept a minus sign only at the start and a single decimal
  // point. Alphanumeric keeps accented letters and drops the space and the "!".
  const Case cases[] = {
      {InputContentType::Standard, 0, "Olá, mundo!", "Olá, mundo!"},
      {InputContentType::Standard, 3, "ãbcd", "ãbc"},
      {InputContentType::IntegerNumber, 0, "-1a2-3", "-123"},
      {InputContentType::DecimalNumber, 0, "1.5.2", "1.52"},
      {InputContentType::Alphanumeric, 0, "ção 7!", "ção7"},
  };
  for (const Case& c : cases) {
    // The text is cleared before editing starts, because the filters depend on what is already
    // there: a leftover digit would make the minus sign of "-1a2-3" invalid.
    field->text.clear();
    field->contentType = c.type;
    field->characterLimit = c.limit;
    field->ActivateInputField();
    // Passes the text straight to the field, so no frame or key event takes part in the filtering.
    field->processTyping(c.typed, false, false, false);
    EXPECT_EQ(field->text, c.expected) << c.typed;
    field->DeactivateInputField();
  }
}

TEST_F(InputFieldTest, PlaceholderShowsOnlyWhileEmpty) {
  auto* hint = dynamic_cast<Text*>(field->placeholder.get());
  engine.frame(1.0f / 60.0f);
  EXPECT_EQ(hint->controlAlpha, 1.0f);
  field->text = "7";
  engine.frame(1.0f / 60.0f);
  // The hint is hidden through controlAlpha, which leaves its own colour and its object's active
  // state alone.
  EXPECT_EQ(hint->controlAlpha, 0.0f);
}

// --- Bindings read from content ---

using BindingContentTest = UiFixture;

TEST_F(BindingContentTest, ReadsBindingsAndWritesThemBack) {
  // The context gives the reader the scene in which object names such as "Receiver" are looked up.
  SceneFieldContext context(*scene);
  UiEvent<void> click;
  nlohmann::json content = nlohmann::json::parse(R"([
      {"object": "Receiver", "component": "UiTestReceiver", "operation": "Take", "argument": {"int": 3}},
      {"object": "Receiver", "component": "UiTestReceiver", "operation": "Hit"}])");
  FieldTraits<UiEvent<void>>::read(JsonNode(content, JsonOrigin{}, "onClick"), context, click);
  ASSERT_EQ(click.bindings.size(), 2u);
  // The description names component and operation but leaves arguments out.
  EXPECT_EQ(click.describe(), "UiTestReceiver.Take, UiTestReceiver.Hit");
  click.invoke();
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Take:3", "Hit"}));
  // Writing must give back the same JSON, so the binding without an argument must not gain an
  // "argument" member.
  EXPECT_EQ(FieldTraits<UiEvent<void>>::write(click), content);
}

// Each case is read as the only entry of a list and must raise a ContentError whose message
// contains the given part. Syntax and member errors name the field by its path, while the others
// name the object, type or operation that does not fit.
TEST_F(BindingContentTest, BadBindingsAreContentErrors) {
  struct Case {
    const char* json;
    bool valueIsBool;
    const char* messagePart;
  };
  // valueIsBool selects an event that supplies a bool. "Name" without an argument would then
  // receive that bool, so the mismatch is reported while reading and not at the first click.
  const Case cases[] = {
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Missing"})", false,
       "has no operation 'Missing'"},
      {R"({"object": "Receiver", "component": "NoSuchType", "operation": "Hit"})", false,
       "no component type"},
      {R"({"object": "Nowhere", "component": "UiTestReceiver", "operation": "Hit"})", false,
       "no object 'Nowhere'"},
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Name", "argument": {"bool": true}})",
       false, "takes string, not bool"},
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Take"})", false,
       "takes int, not no argument"},
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Name"})", true,
       "takes string, not bool"},
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Hit", "argument": 3})", false,
       "field \"onClick[0].argument\": expected one of {\"int\": n}"},
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Hit", "argument": {"int": 0.5}})",
       false, "field \"onClick[0].argument.int\": expected a whole number"},
      {R"({"object": "Receiver", "component": "UiTestReceiver", "operation": "Hit", "extra": 1})", false,
       "field \"onClick[0].extra\": unknown member"},
      {R"({"object": "Receiver", "operation": "Hit"})", false, "field \"onClick[0].component\": missing"},
      {R"({"object": "", "component": "UiTestReceiver", "operation": "Hit"})", false,
       "field \"onClick[0].object\": expected a non-empty string"},
  };
  SceneFieldContext context(*scene);
  for (const Case& c : cases) {
    // The array supplies the index in paths such as "onClick[0].argument".
    auto json = nlohmann::json::array({nlohmann::json::parse(c.json)});
    try {
      if (c.valueIsBool) {
        UiEvent<bool> event;
        FieldTraits<UiEvent<bool>>::read(JsonNode(json, JsonOrigin{}, "onClick"), context, event);
      } else {
        UiEvent<void> event;
        FieldTraits<UiEvent<void>>::read(JsonNode(json, JsonOrigin{}, "onClick"), context, event);
      }
      // Reached only when read did not throw. The failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.messagePart), std::string::npos) << e.what();
    }
  }
}

// An event that carries a bool can call "Flag", which takes it, and also "Hit", which takes
// nothing; the value is simply not passed to the latter.
TEST_F(BindingContentTest, ValueChangedBindingWithoutArgumentAcceptsTheControlsValue) {
  SceneFieldContext context(*scene);
  UiEvent<bool> changed;
  const nlohmann::json content =
      nlohmann::json::parse(R"([{"object": "Receiver", "component": "UiTestReceiver", "operation": "Flag"},
                               {"object": "Receiver", "component": "UiTestReceiver", "operation": "Hit"}])");
  FieldTraits<UiEvent<bool>>::read(JsonNode(content, JsonOrigin{}, "onValueChanged"), context, changed);
  changed.invoke(true);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Flag:true", "Hit"}));
}

TEST_F(BindingContentTest, TargetGoneAtClickTimeIsLoggedNotACrash) {
  UiEvent<void> click;
  click.bindings = {binding("Hit")};
  receiverObject->destroy();
  // Cleared after the object is destroyed, so the message found below must come from invoke.
  Log::global().clear();
  click.invoke();
  EXPECT_TRUE(Log::global().contains("UiTestReceiver.Hit: its object is gone"));
}

// --- The control list ---

using ControlDumpTest = UiFixture;

TEST_F(ControlDumpTest, ListsControlsWithScreenRectsAndBindings) {
  // Twice the reference size in both directions, so that canvas units and screen pixels differ and
  // a rect listed in the wrong one would be noticed.
  engine.screen().width = 1080;
  engine.screen().height = 1920;
  SceneObject& next = element(*canvasObject, "WinPanel", {0, 0}, {400, 300});
  SceneObject& button = element(next, "Next", {0, -100}, {200, 80});
  button.addComponent<Button>().onClick.bindings = {binding("Hit")};
  element(button, "Label", {0, 0}, {200, 80}).addComponent<Text>().text = "Próximo";
  SceneObject& sound = element(*canvasObject, "Sound", {0, 300}, {80, 80});
  sound.addComponent<Toggle>().isOn = true;
  // An inactive control is still listed, with "active" false and its value intact.
  sound.setActive(false);

  nlohmann::json controls = dumpControls(engine);
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0]["path"], "Canvas/WinPanel/Next");
  EXPECT_EQ(controls[0]["kind"], "Button");
  EXPECT_EQ(controls[0]["active"], true);
  EXPECT_EQ(controls[0]["interactable"], true);
  EXPECT_EQ(controls[0]["binding"], "UiTestReceiver.Hit");
  // The label is taken from the Text on the button's child object.
  EXPECT_EQ(controls[0]["label"], "Próximo");
  // Centre (270, 380) in canvas units, doubled on a 1080 x 1920 screen.
  EXPECT_EQ(controls[0]["rect"], nlohmann::json::parse("[340, 680, 400, 160]"));
  EXPECT_EQ(controls[1]["kind"], "Toggle");
  EXPECT_EQ(controls[1]["active"], false);
  EXPECT_EQ(controls[1]["value"], true);

  // The listed rect is where a touch presses the button.
  auto r = controls[0]["rect"];
  // The centre is (340 + 400 / 2, 680 + 160 / 2) = (540, 760), already in the screen pixels that
  // touches use, so no conversion is needed.
  Vector2 centre{r[0].get<float>() + r[2].get<float>() / 2, r[1].get<float>() + r[3].get<float>() / 2};
  tap(centre);
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit"}));
}

}  // namespace
}  // namespace barn::uitest
