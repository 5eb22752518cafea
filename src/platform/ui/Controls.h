#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/ui/Graphic.h"

namespace barn {

// One call a control makes: an operation of a component on a scene object, found by name
// in the type registry (the same registry animation events use), with an optional fixed
// argument. In content:
//   {"object": "HUD/Win", "component": "GameManager", "operation": "NextScene",
//    "argument": {"float": 0.4}}
// where the argument is {"int": n} | {"float": x} | {"string": s} | {"bool": b} |
// {"object": path} | {"asset": path}. Without one, a value-changed control passes its value.
struct UiBinding {
  Ref<SceneObject> object;
  std::string component;
  std::string operation;
  bool hasArgument = false;
  OpArg argument;

  // "GameManager.NextScene"
  std::string describe() const;
};

// Checks that `component` is a registered component type with an operation `operation`
// that can take `given` (an exact kind, a number for a number, or no argument at all).
// Returns an empty string when it can, the reason otherwise.
std::string checkBinding(const std::string& component, const std::string& operation, ArgKind given);

// The bindings of one control event. V is the value the control hands over: void (a click),
// bool (a toggle), float (a scroll bar), std::string (an input field).
template <class V>
struct UiEvent {
  std::vector<UiBinding> bindings;
  // Code may listen too (game code that wires its own buttons).
  std::vector<std::function<void(const OpArg&)>> listeners;

  static constexpr ArgKind valueKind() {
    if constexpr (std::is_same_v<V, void>)
      return ArgKind::None;
    else
      return OperationArg<V>::kind;
  }
  // Calls every binding (with its argument, else `value`), then every listener.
  void invoke(const OpArg& value = {}) const;
  std::string describe() const;
};

void invokeBindings(const std::vector<UiBinding>& bindings, const OpArg& value);
UiBinding readBinding(const JsonNode& value, FieldContext& context, ArgKind valueKind);
nlohmann::json writeBinding(const UiBinding& binding);

template <class V>
void UiEvent<V>::invoke(const OpArg& value) const {
  invokeBindings(bindings, value);
  auto copy = listeners;
  for (auto& listener : copy) listener(value);
}

template <class V>
std::string UiEvent<V>::describe() const {
  std::string out;
  for (auto& b : bindings) out += (out.empty() ? "" : ", ") + b.describe();
  return out;
}

template <class V>
struct FieldTraits<UiEvent<V>> {
  static constexpr bool refersToObjects = true;  // the bindings' targets
  static void read(const JsonNode& v, FieldContext& c, UiEvent<V>& out) {
    if (!v.isArray()) v.expected("a list of bindings");
    std::vector<UiBinding> bindings;
    v.forEachElement([&](size_t, const JsonNode& item) {
      bindings.push_back(readBinding(item, c, UiEvent<V>::valueKind()));
    });
    out.bindings = std::move(bindings);
  }
  static nlohmann::json write(const UiEvent<V>& v) {
    nlohmann::json array = nlohmann::json::array();
    for (auto& b : v.bindings) array.push_back(writeBinding(b));
    return array;
  }
};

// What a control does with a finger. Positions are screen pixels, y up.
class Selectable : public UiElement {
 public:
  bool interactable = true;
  // The graphic tinted by the control's state (default: the first graphic on the object).
  Ref<Graphic> targetGraphic;
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

  bool pressed() const { return pressed_; }
  // Interactable and on an active object.
  bool usable() const { return interactable && isActiveAndEnabled(); }
  void SetInteractable(bool value) { interactable = value; }

  // The kind shown in the control list ("Button", "Toggle"...).
  virtual const char* kind() const = 0;
  // The bindings shown in the control list.
  virtual std::string bindingDescription() const = 0;

  // Called by the interface's input step.
  virtual void pointerDown(Vector2 position, const Rect& screenRect);
  virtual void pointerDrag(Vector2 position, const Rect& screenRect, bool inside);
  virtual void pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled);

  void prepareLayout() override;

 protected:
  // The fields and operations every control shares.
  template <class T>
  static void reflectSelectable(TypeBuilder<T>& t) {
    t.field("interactable", inherited<T>(&Selectable::interactable))
        .field("targetGraphic", inherited<T>(&Selectable::targetGraphic))
        .field("normalColor", inherited<T>(&Selectable::normalColor))
        .field("pressedColor", inherited<T>(&Selectable::pressedColor))
        .field("disabledColor", inherited<T>(&Selectable::disabledColor))
        .operation("SetInteractable", static_cast<void (T::*)(bool)>(&Selectable::SetInteractable));
  }

  bool pressed_ = false;
  bool pointerInside_ = false;
};

// Calls its bindings when a finger that went down on it is lifted inside it.
class Button : public Selectable {
 public:
  UiEvent<void> onClick;

  const char* kind() const override { return "Button"; }
  std::string bindingDescription() const override { return onClick.describe(); }
  void pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) override;
  // Clicks as if tapped (for code and tools).
  void Press();

  static void reflect(TypeBuilder<Button>& t) {
    reflectSelectable(t);
    t.field("onClick", &Button::onClick).operation("Press", &Button::Press);
  }
};

// An on/off switch: a tap flips it and calls its bindings with the new value. Its mark
// (`graphic`) shows while it is on.
class Toggle : public Selectable {
 public:
  bool isOn = false;
  Ref<Graphic> graphic;
  UiEvent<bool> onValueChanged;

  const char* kind() const override { return "Toggle"; }
  std::string bindingDescription() const override { return onValueChanged.describe(); }
  void pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) override;
  void prepareLayout() override;
  // Sets the value; calls the bindings when it changes.
  void SetIsOn(bool value);
  // Sets the value without calling anything.
  void setIsOnWithoutNotify(bool value) { isOn = value; }

  static void reflect(TypeBuilder<Toggle>& t) {
    reflectSelectable(t);
    t.field("isOn", &Toggle::isOn)
        .field("graphic", &Toggle::graphic)
        .field("onValueChanged", &Toggle::onValueChanged)
        .operation("SetIsOn", &Toggle::SetIsOn);
  }
};

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

template <>
struct EnumNames<ScrollbarDirection> {
  static constexpr std::array<std::pair<const char*, int>, 4> names{
      {{"leftToRight", 0}, {"rightToLeft", 1}, {"bottomToTop", 2}, {"topToBottom", 3}}};
};

// A value from 0 to 1 shown by a handle sliding along a track (the handle's parent). Dragging
// the handle, or touching the track, changes the value and calls the bindings with it.
class Scrollbar : public Selectable {
 public:
  float value = 0;
  float size = 0.2f;      // the handle's share of the track
  int numberOfSteps = 0;  // 0 or 1: continuous
  ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  const char* kind() const override { return "Scrollbar"; }
  std::string bindingDescription() const override { return onValueChanged.describe(); }
  void pointerDown(Vector2 position, const Rect& screenRect) override;
  void pointerDrag(Vector2 position, const Rect& screenRect, bool inside) override;
  void prepareLayout() override;
  // Sets the value (clamped, stepped); calls the bindings when it changes.
  void SetValue(float newValue);
  void setValueWithoutNotify(float newValue) { value = stepped(newValue); }

  static void reflect(TypeBuilder<Scrollbar>& t) {
    reflectSelectable(t);
    t.field("value", &Scrollbar::value)
        .field("size", &Scrollbar::size)
        .field("numberOfSteps", &Scrollbar::numberOfSteps)
        .field("direction", &Scrollbar::direction)
        .field("handleRect", &Scrollbar::handleRect)
        .field("onValueChanged", &Scrollbar::onValueChanged)
        .operation("SetValue", &Scrollbar::SetValue);
  }

 private:
  float stepped(float v) const;
  // Moves the handle so that its start follows the finger, keeping the grab offset.
  void follow(Vector2 position);
  bool horizontal() const {
    return direction == ScrollbarDirection::LeftToRight || direction == ScrollbarDirection::RightToLeft;
  }
  bool reversed() const {
    return direction == ScrollbarDirection::RightToLeft || direction == ScrollbarDirection::TopToBottom;
  }
  float grabOffset_ = 0;  // finger minus handle start along the axis, pixels
  Rect trackRect_;        // the handle's parent in screen pixels, from the last layout
  bool haveTrack_ = false;

  friend class UiSystem;
};

enum class InputContentType { Standard, IntegerNumber, DecimalNumber, Alphanumeric };

template <>
struct EnumNames<InputContentType> {
  static constexpr std::array<std::pair<const char*, int>, 4> names{
      {{"standard", 0}, {"integerNumber", 1}, {"decimalNumber", 2}, {"alphanumeric", 3}}};
};

// A one-line text entry. A tap starts editing (the keyboard's typed text arrives through
// Input::textEntered; Backspace deletes, Return ends); editing also ends when a finger goes
// down elsewhere. Ending calls the end-edit bindings with the text.
class InputField : public Selectable {
 public:
  std::string text;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;    // 0: no limit
  InputContentType contentType = InputContentType::Standard;
  UiEvent<std::string> onValueChanged;
  UiEvent<std::string> onEndEdit;

  const char* kind() const override { return "InputField"; }
  std::string bindingDescription() const override;
  void pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) override;
  void prepareLayout() override;
  void onDisable() override;

  bool editing() const { return editing_; }
  void ActivateInputField();
  // Ends editing and calls the end-edit bindings with the text.
  void DeactivateInputField();
  void SetText(std::string value) { text = std::move(value); }
  // Applies this frame's typing; called by the interface's input step while editing.
  void processTyping(const std::string& typed, bool backspace, bool submit, bool cancel);
  // Whether `c` may be added to `current` under the content type.
  bool accepts(char32_t c, const std::string& current) const;

  static void reflect(TypeBuilder<InputField>& t) {
    reflectSelectable(t);
    t.field("text", &InputField::text)
        .field("textComponent", &InputField::textComponent)
        .field("placeholder", &InputField::placeholder)
        .field("characterLimit", &InputField::characterLimit)
        .field("contentType", &InputField::contentType)
        .field("onValueChanged", &InputField::onValueChanged)
        .field("onEndEdit", &InputField::onEndEdit)
        .operation("SetText", &InputField::SetText)
        .operation("ActivateInputField", &InputField::ActivateInputField)
        .operation("DeactivateInputField", &InputField::DeactivateInputField);
  }

 private:
  bool editing_ = false;
  std::string textBeforeEdit_;
  float caretClock_ = 0;

  friend class UiSystem;
};

}  // namespace barn
