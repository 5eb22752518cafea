#pragma once

#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/runtime/Engine.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace barn {

class TypeRegistry;

// Registers Canvas, RectTransform, RectMask, Image, Text, Button, Toggle, Scrollbar, InputField.
void registerUiTypes(TypeRegistry& registry);

// One object of an interface tree as the layout placed it.
struct UiNode {
  SceneObject* object = nullptr;
  UiPlacement placement;
  bool visible = false;  // active in the hierarchy
};

// Every interface object of the loaded scenes, in drawing order: canvases by sort order
// (then scene order), each tree parents first, children in order (later ones on top).
struct UiFrame {
  std::vector<UiNode> nodes;
  std::map<const SceneObject*, size_t> index;

  const UiNode* find(const SceneObject& object) const {
    auto it = index.find(&object);
    return it == index.end() ? nullptr : &nodes[it->second];
  }
};

// The user interface's engine system. Each frame, after the frame steps and before the
// animation controllers (add it before the animation system), it reads this frame's touches
// and drives the controls under them: the front-most usable control takes a touch that
// begins on it; a plain image in front (a panel) blocks the controls behind; a control that
// is not interactable lets touches through. Touches are never taken away from Input: the
// game still reads every finger. In the render phase it lays the canvases out for the
// screen and fills Overlay2D, back to front; add it before the renderer, which draws and
// clears that list.
class UiSystem : public EngineSystem {
 public:
  // Adds the overlay list too when the engine has none yet.
  explicit UiSystem(Engine& engine);

  void animate(float deltaTime) override;
  void render() override;
  void sceneUnloading(Scene&) override;

  // Lays out every canvas of the loaded scenes for the current screen size.
  static UiFrame layout(Engine& engine);
  // The front-most usable control at a screen position, or nullptr (nothing there, or a
  // plain image in front).
  static Selectable* controlAt(const UiFrame& frame, Vector2 position);
  // Whether a tap on the middle of `control` would reach it now: it is usable and nothing in
  // front takes or blocks the tap (so a shortcut key never presses a control under a panel).
  static bool tapReaches(Engine& engine, const Selectable& control);

  // Whether the finger went down on a control, which then owns it until it lifts: a tap on a
  // button is no swipe for the game.
  bool holdsFinger(int fingerId) const;

  // The input field being edited, if any. A window shows the on-screen keyboard while
  // textInputActive() is true.
  InputField* focusedField() const { return focused_.get(); }
  bool textInputActive() const { return focused_ && focused_->editing(); }
  void focus(InputField* field);

 private:
  struct Pointer {
    Ref<Selectable> control;
  };
  void pointerUp(Selectable& control, const UiFrame& frame, Vector2 position, bool cancelled);

  Engine& engine_;
  std::map<int, Pointer> pointers_;
  Ref<InputField> focused_;
};

// The controls of the loaded scenes for dumps and tools, in drawing order:
// [{"path", "kind", "active", "interactable", "rect": [x, y, w, h] (screen pixels, y up),
//   "binding": "GameManager.NextScene", "label": first text under it, "value": ...}]
nlohmann::json dumpControls(Engine& engine);

}  // namespace barn
