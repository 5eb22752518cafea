/*
 * Connects controls on screen to operations on components, and gives buttons, toggles, scrollbars
 * and input fields their behaviour. A binding is read from JSON, checked against the type registry
 * and tied to an object; when a control fires, invokeBindings finds the component again by type
 * name and calls it. Pointer events pass through Selectable, whose pressed_ and pointerInside_ the
 * derived controls build on. prepareLayout then carries the state over to tints, alphas, handle
 * anchors and label text, so it has to run after a change for that to show.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/runtime/Engine.h"
#include "platform/ui/UiSystem.h"

namespace barn {

// --- Bindings ---

std::string UiBinding::describe() const {
  return component + "." + operation;
}

namespace {

bool numeric(ArgKind kind) {
  return kind == ArgKind::Int || kind == ArgKind::Float;
}

// An operation name may be registered several times with different arguments; their kinds are
// joined with " or " for the error message.
std::string describeKinds(const TypeInfo& type, const std::string& operation) {
  std::string kinds;
  for (auto& op : type.operations())
    if (op.name == operation) kinds += std::string(kinds.empty() ? "" : " or ") + argKindName(op.argument);
  return kinds;
}

}  // namespace

// Returns an empty string when the binding fits, else the reason it doesn't. The type, then the
// operation, then the argument is checked, so the message names the first thing that is wrong.
std::string checkBinding(const std::string& component, const std::string& operation, ArgKind given) {
  const TypeInfo* type = TypeRegistry::global().find(component);
  if (!type || !type->isComponent()) return "no component type named '" + component + "'";
  if (!type->hasOperation(operation))
    return "the component " + component + " has no operation '" + operation + "'";
  for (auto& op : type->operations()) {
    if (op.name != operation) continue;
    // One matching overload is enough. An operation without an argument can be bound whatever the
    // control supplies, and Int and Float stand in for each other.
    if (op.argument == given || op.argument == ArgKind::None || (numeric(given) && numeric(op.argument)))
      return {};
  }
  return "the operation " + component + "." + operation + " takes " + describeKinds(*type, operation) +
         ", not " + (given == ArgKind::None ? std::string("no argument") : std::string(argKindName(given)));
}

// `valueKind` is what the control itself passes when it fires. An argument written in the binding
// takes its place, both in the check here and in the later call.
UiBinding readBinding(const JsonNode& value, FieldContext& context, ArgKind valueKind) {
  if (!value.isObject()) value.expected("a binding {\"object\", \"component\", \"operation\"}");
  value.allowOnly({"object", "component", "operation", "argument"},
                  "a binding has object, component, operation and argument");
  UiBinding binding;
  const JsonNode object = value.member("object");
  const std::string& path = object.nonEmptyString();
  binding.component = value.member("component").nonEmptyString();
  binding.operation = value.member("operation").nonEmptyString();

  ArgKind given = valueKind;
  // A null argument counts as none. Otherwise the object must have one member, whose key names the
  // kind, as in {"int": 3}.
  if (std::optional<JsonNode> arg = value.find("argument"); arg && !arg->isNull()) {
    if (!arg->isObject() || arg->size() != 1)
      arg->expected(
          "one of {\"int\": n}, {\"float\": x}, {\"string\": s}, {\"bool\": b}, {\"object\": path}, "
          "{\"asset\": path}");
    arg->forEachMember([&](const std::string& kind, const JsonNode& v) {
      if (kind == "int")
        binding.argument = v.integer<int>();
      else if (kind == "float")
        binding.argument = v.number();
      else if (kind == "string")
        binding.argument = v.string();
      else if (kind == "bool")
        binding.argument = v.boolean();
      else if (kind == "object" && v.isString())
        binding.argument = Ref<SceneObject>(context.resolveObject(v));
      else if (kind == "asset" && v.isString())
        binding.argument = context.resolveAsset(v, typeid(Asset));
      else
        v.fail("not a valid int, float, string, bool, object or asset argument");
    });
    binding.hasArgument = true;
    given = argKindOf(binding.argument);
  }
  // The types are checked before the target is looked up, so a misspelt component is reported even
  // if the object is missing too. Whether the object really has that component isn't checked until
  // the call.
  if (std::string problem = checkBinding(binding.component, binding.operation, given); !problem.empty())
    value.fail("binding " + binding.describe() + ": " + problem);
  binding.object = context.resolveObject(object);
  if (!binding.object) object.fail("binding " + binding.describe() + ": no object '" + path + "'");
  return binding;
}

// Produces the layout that readBinding takes, with the argument wrapped in an object keyed by its
// kind. An object reference that no longer leads anywhere is written as null.
nlohmann::json writeBinding(const UiBinding& b) {
  nlohmann::json out = {{"object", b.object ? nlohmann::json(b.object->path()) : nlohmann::json(nullptr)},
                        {"component", b.component},
                        {"operation", b.operation}};
  if (b.hasArgument) {
    struct Visitor {
      // An empty argument becomes null, which readBinding treats as no argument.
      nlohmann::json operator()(std::monostate) const { return nullptr; }
      nlohmann::json operator()(int v) const { return {{"int", v}}; }
      nlohmann::json operator()(float v) const { return {{"float", v}}; }
      nlohmann::json operator()(const std::string& v) const { return {{"string", v}}; }
      nlohmann::json operator()(bool v) const { return {{"bool", v}}; }
      nlohmann::json operator()(const Ref<SceneObject>& v) const {
        return {{"object", v ? nlohmann::json(v->path()) : nlohmann::json(nullptr)}};
      }
      nlohmann::json operator()(Asset* v) const {
        return {{"asset", v ? nlohmann::json(v->path()) : nlohmann::json(nullptr)}};
      }
    };
    out["argument"] = std::visit(Visitor{}, b.argument);
  }
  return out;
}

// Calls the bindings in order. One that can't be called is logged and skipped, and the rest still
// run.
void invokeBindings(const std::vector<UiBinding>& bindings, const OpArg& value) {
  // Copy first: an operation may load a scene or destroy the control itself.
  std::vector<UiBinding> calls = bindings;
  for (const UiBinding& b : calls) {
    // Looked up just before each call, since an earlier binding in the same list may have
    // destroyed this one's object.
    SceneObject* object = b.object.get();
    if (!object) {
      log().warningf("Control binding {}: its object is gone", b.describe());
      continue;
    }
    const TypeInfo* type = TypeRegistry::global().find(b.component);
    Component* target = nullptr;
    if (type)
      for (auto& c : object->components())
        if (c->alive() && c->typeInfo() == type) {
          target = c.get();
          break;
        }
    if (!target) {
      log().warningf("Control binding {}: the object '{}' has no {}", b.describe(), object->path(),
                     b.component);
      continue;
    }
    // An argument fixed in the binding wins over the control's current value.
    const OpArg& arg = b.hasArgument ? b.argument : value;
    if (!type->invoke(*target, b.operation, arg))
      log().warningf("Control binding {}: cannot be called with {}", b.describe(), barn::describe(arg));
  }
}

// --- Selectable ---

void Selectable::pointerDown(Vector2, const Rect&) {
  pressed_ = true;
  pointerInside_ = true;
}

// The press is kept while the pointer is outside: prepareLayout drops the pressed colour, and it
// comes back if the pointer returns before release.
void Selectable::pointerDrag(Vector2, const Rect&, bool inside) {
  pointerInside_ = inside;
}

void Selectable::pointerUp(Vector2, const Rect&, bool, bool) {
  pressed_ = false;
  pointerInside_ = false;
}

void Selectable::prepareLayout() {
  // Without an assigned graphic, the one on the same object is used and remembered.
  if (!targetGraphic) targetGraphic = getComponent<Graphic>();
  if (Graphic* g = targetGraphic.get())
    g->controlTint = !interactable                  ? disabledColor
                     : (pressed_ && pointerInside_) ? pressedColor
                                                    : normalColor;
  // A control that becomes unusable while held forgets the press, so a release after it is usable
  // again doesn't count as a click.
  if (!usable()) pressed_ = false;
}

// --- Button ---

void Button::pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) {
  // Read before the base class clears it. A click needs a press that began here, a release inside,
  // no cancel and a usable control.
  bool wasPressed = pressed_;
  Selectable::pointerUp(position, screenRect, inside, cancelled);
  if (wasPressed && inside && !cancelled && usable()) onClick.invoke();
}

void Button::Press() {
  if (usable()) onClick.invoke();
}

// --- Toggle ---

void Toggle::pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) {
  bool wasPressed = pressed_;
  Selectable::pointerUp(position, screenRect, inside, cancelled);
  if (wasPressed && inside && !cancelled && usable()) SetIsOn(!isOn);
}

// The new state is stored before the bindings run, so they see it. Setting the same value again
// fires nothing, which also ends the cycle when two toggles set each other.
void Toggle::SetIsOn(bool value) {
  if (isOn == value) return;
  isOn = value;
  onValueChanged.invoke(value);
}

void Toggle::prepareLayout() {
  Selectable::prepareLayout();
  // The mark is hidden through its alpha, so its object stays active.
  if (Graphic* mark = graphic.get()) mark->controlAlpha = isOn ? 1.0f : 0.0f;
}

// --- Scrollbar ---

float Scrollbar::stepped(float v) const {
  v = clamp01(v);
  if (numberOfSteps > 1) {
    float steps = static_cast<float>(numberOfSteps - 1);
    v = std::round(v * steps) / steps;
  }
  return v;
}

void Scrollbar::SetValue(float newValue) {
  float v = stepped(newValue);
  // While a stepped bar is dragged, many positions round to the same value; bindings hear of it
  // when the step changes.
  if (v == value) return;
  value = v;
  onValueChanged.invoke(value);
}

void Scrollbar::prepareLayout() {
  Selectable::prepareLayout();
  size = clamp01(size);
  RectTransform* handle = handleRect.get();
  if (!handle) return;
  // The handle covers `size` of the track, so its start can move over the remaining 1 - size. Size
  // 0.2 and value 0.25 give 0.2 to 0.4; reversed, 1 - 0.2 - 0.2 gives 0.6 to 0.8.
  float start = clamp01(value) * (1 - size);
  if (reversed()) start = 1 - size - start;
  int axis = horizontal() ? 0 : 1;
  float* minAxis = axis == 0 ? &handle->anchorMin.x : &handle->anchorMin.y;
  float* maxAxis = axis == 0 ? &handle->anchorMax.x : &handle->anchorMax.y;
  *minAxis = start;
  *maxAxis = start + size;
  // Across the direction of travel the handle's anchors span the full track.
  if (axis == 0) {
    handle->anchorMin.y = 0;
    handle->anchorMax.y = 1;
  } else {
    handle->anchorMin.x = 0;
    handle->anchorMax.x = 1;
  }
}

void Scrollbar::pointerDown(Vector2 position, const Rect& screenRect) {
  Selectable::pointerDown(position, screenRect);
  // Before the track rectangle is known there is nothing to measure against, so the press is
  // recorded but the value stays.
  if (!haveTrack_) return;
  float along = horizontal() ? position.x - trackRect_.x : position.y - trackRect_.y;
  float length = horizontal() ? trackRect_.width : trackRect_.height;
  float handleLength = length * clamp01(size);
  // The same formula as in prepareLayout, scaled to the track's length. The two must agree, or a
  // touch on the visible handle would be taken for one on the track.
  float start = clamp01(value) * (1 - clamp01(size));
  if (reversed()) start = 1 - clamp01(size) - start;
  float handleStart = start * length;
  if (along >= handleStart && along <= handleStart + handleLength) {
    grabOffset_ = along - handleStart;  // grabbed the handle: keep where it was held
  } else {
    grabOffset_ = handleLength * 0.5f;  // touched the track: the handle jumps under the finger
    follow(position);
  }
}

// `inside` affects the colour alone; a held handle keeps following after the pointer leaves the
// control.
void Scrollbar::pointerDrag(Vector2 position, const Rect& screenRect, bool inside) {
  Selectable::pointerDrag(position, screenRect, inside);
  if (pressed_) follow(position);
}

// Reverses the layout formula. On a track of 200 with size 0.25 the handle is 50 long and can move
// 150; a touch at 150 held at its middle gives (150 - 25) / 150, about 0.83, or about 0.17 when
// reversed. Positions past either end are clamped by SetValue.
void Scrollbar::follow(Vector2 position) {
  if (!haveTrack_ || !usable()) return;
  float along = horizontal() ? position.x - trackRect_.x : position.y - trackRect_.y;
  float length = horizontal() ? trackRect_.width : trackRect_.height;
  float movable = length * (1 - clamp01(size));
  // A handle as long as the track has nowhere to go, and the division below would be by zero.
  if (movable <= 0) return;
  float start = (along - grabOffset_) / movable;
  SetValue(reversed() ? 1 - start : start);
}

// --- Input field ---

std::string InputField::bindingDescription() const {
  std::string a = onEndEdit.describe(), b = onValueChanged.describe();
  return a.empty() ? b : b.empty() ? a : a + ", " + b;
}

void InputField::pointerUp(Vector2 position, const Rect& screenRect, bool inside, bool cancelled) {
  bool wasPressed = pressed_;
  Selectable::pointerUp(position, screenRect, inside, cancelled);
  if (wasPressed && inside && !cancelled && usable()) ActivateInputField();
}

// Keeps the current text so that a cancel can bring it back. editing_ is set before focus is
// requested, so a repeated call returns at once.
void InputField::ActivateInputField() {
  if (editing_ || !usable()) return;
  editing_ = true;
  textBeforeEdit_ = text;
  caretClock_ = 0;
  if (auto* ui = engine().system<UiSystem>()) ui->focus(this);
}

void InputField::DeactivateInputField() {
  if (!editing_) return;
  // Cleared before the bindings run: if one of them hides the field, onDisable finds no edit in
  // progress and onEndEdit isn't invoked twice.
  editing_ = false;
  onEndEdit.invoke(text);
}

void InputField::onDisable() {
  // Hidden while editing: the edit ends as if confirmed.
  if (editing_) DeactivateInputField();
}

// Judges one character against the text so far. As characters are appended at the end, an empty
// text is the one place for a minus sign. Partial input such as "-" or "." gets through, so the
// text need not be a complete number.
bool InputField::accepts(char32_t c, const std::string& current) const {
  if (c < 0x20 || c == 0x7F) return false;
  bool digit = c >= U'0' && c <= U'9';
  switch (contentType) {
    case InputContentType::Standard:
      return true;
    case InputContentType::IntegerNumber:
      return digit || (c == U'-' && current.empty());
    case InputContentType::DecimalNumber:
      return digit || (c == U'-' && current.empty()) || (c == U'.' && current.find('.') == std::string::npos);
    case InputContentType::Alphanumeric:
      // isalpha is asked about ASCII alone, as larger values may lie outside the range it is
      // defined for. From 0xC0 upwards characters pass unchecked, which admits accented letters
      // such as U+00E9.
      return digit || (c < 0x80 && std::isalpha(static_cast<int>(c))) || c >= 0xC0;
  }
  return false;
}

// Applies one batch of input in a fixed order: cancel, backspace, typed text, submit. A cancel
// restores the old text, ignores the rest of the batch and invokes neither event.
void InputField::processTyping(const std::string& typed, bool backspace, bool submit, bool cancel) {
  if (!editing_) return;
  if (cancel) {
    text = textBeforeEdit_;
    editing_ = false;
    return;
  }
  std::string before = text;
  if (backspace) popLastCodePoint(text);
  // The limit counts code points, not bytes, and is tested against the growing text: with a limit
  // of 5, "barns" plus a backspace and "xy" becomes "barnx". A refused character is skipped and
  // the next one tried, so "1.2.3" in a decimal field gives "1.23".
  for (char32_t c : decodeUtf8(typed)) {
    if (characterLimit > 0 && static_cast<int>(codePointCount(text)) >= characterLimit) break;
    if (accepts(c, text)) appendUtf8(text, c);
  }
  // The whole batch causes at most one change event, and none if the text ends up the same. It
  // comes before onEndEdit, so bindings hear of the new text before the edit closes.
  if (text != before) {
    caretClock_ = 0;
    onValueChanged.invoke(text);
  }
  if (submit) DeactivateInputField();
}

void InputField::prepareLayout() {
  Selectable::prepareLayout();
  // The label is overwritten on each pass, so text set on it directly doesn't last; `text` is the
  // source. The hint shows while the field is empty and not being edited.
  if (Text* label = textComponent.get()) label->text = text;
  if (Graphic* hint = placeholder.get()) hint->controlAlpha = text.empty() && !editing_ ? 1.0f : 0.0f;
}

}  // namespace barn
