/*
 * Lays out the canvases, passes touches and typing to the controls and draws the result. layout()
 * flattens the object trees into a list of nodes in which parents come before children and lower
 * canvases before higher ones; drawing walks it forwards and the touch search backwards, so what
 * is seen in front is also hit first. animate() and render() each compute their own layout, so
 * changes made by a touch show in the drawing that follows. Between frames the system remembers
 * which control each finger pressed and which field has the focus.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/reflect/TypeRegistry.h"
#include "platform/render/Overlay2D.h"

namespace barn {

void registerUiTypes(TypeRegistry& registry) {
  registry.addComponent<RectTransform>("RectTransform");
  registry.addComponent<Canvas>("Canvas");
  registry.addComponent<RectMask>("RectMask");
  registry.addComponent<Image>("Image");
  registry.addComponent<Text>("Text");
  registry.addComponent<Button>("Button");
  registry.addComponent<Toggle>("Toggle");
  registry.addComponent<Scrollbar>("Scrollbar");
  registry.addComponent<InputField>("InputField");
}

void Canvas::onCreate() {
  // Later canvases find the system already there and do nothing.
  if (!engine().system<UiSystem>()) {
    // Normally set up with the engine, before the renderer; added late it still works, but
    // its drawing reaches the screen one frame later.
    engine().addSystem<UiSystem>(engine());
    log().info("The interface system was not set up with the engine; added it for the first canvas");
  }
}

UiSystem::UiSystem(Engine& engine) : engine_(engine) {
  // render() puts its quads into the overlay, so one has to exist before the first drawing.
  if (!engine_.system<Overlay2D>()) engine_.addSystem<Overlay2D>();
}

// --- Layout ---

namespace {

// Local canvas units to screen pixels: screen = offset + scale * local.
struct Affine {
  float sx = 1, sy = 1, ox = 0, oy = 0;
  Rect apply(const Rect& r) const {
    // A negative scale swaps the corners, so they are sorted again: with sx = -1 and ox = 100, the
    // span 10..30 maps to 90 and 70 and comes out as x = 70, width 20.
    float x0 = ox + sx * r.x, x1 = ox + sx * (r.x + r.width);
    float y0 = oy + sy * r.y, y1 = oy + sy * (r.y + r.height);
    return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
  }
};

// The first component of the type that is alive and enabled, or null. A disabled one counts as
// absent, and a later one of the same type can take its place.
template <class T>
T* liveComponent(const SceneObject& object) {
  for (auto& c : object.components())
    if (c->alive() && c->enabled())
      if (auto* t = c->template as<T>()) return t;
  return nullptr;
}

// Walks a canvas's tree depth first, adding one node per object. Rectangles are passed down in
// unscaled units and the accumulated scale travels separately in the Affine. The clip is passed by
// value, so a mask affects its own branch and not its siblings.
struct LayoutBuilder {
  UiFrame& frame;
  float canvasScale;

  void visit(SceneObject& object, const Rect& parentLocal, const Affine& parent, bool parentVisible,
             bool clipped, Rect clip) {
    bool visible = parentVisible && object.activeSelf();
    // Runs before this object's rectangle and its children are read, so parts that an element
    // moves below it take their new place in this same pass. Hidden branches are skipped here but
    // still get nodes, marked not visible.
    if (visible)
      for (auto& c : object.components())
        if (c->alive() && c->enabled())
          if (auto* element = c->as<UiElement>()) element->prepareLayout();

    RectTransform* rt = liveComponent<RectTransform>(object);
    // An object without a RectTransform takes its parent's rectangle, so plain grouping objects do
    // not disturb the layout.
    Rect local = rt ? rt->rectIn(parentLocal) : parentLocal;
    Vector2 pivot = rt ? rt->pivot : Vector2{0.5f, 0.5f};
    Vector3 s = object.transform().localScale();
    // The offset below keeps this point still: at px = 100 and scale 2 it is 100 - 200 = -100, so
    // 100 maps to 100 while 50 maps to 0.
    float px = local.x + pivot.x * local.width, py = local.y + pivot.y * local.height;
    // Scaling about the pivot, inside the parent's frame.
    Affine a{parent.sx * s.x, parent.sy * s.y, parent.ox + parent.sx * (px - s.x * px),
             parent.oy + parent.sy * (py - s.y * py)};

    UiNode node;
    node.object = &object;
    node.visible = visible;
    node.placement.screen = a.apply(local);
    // Mirrored objects report positive scales, since radii, outlines and glyph sizes are
    // multiplied by them.
    node.placement.scaleX = std::fabs(a.sx);
    node.placement.scaleY = std::fabs(a.sy);
    node.placement.canvasScale = canvasScale;
    node.placement.clipped = clipped;
    node.placement.clip = clip;
    // Taken before the push, so the stored number is the place the node is about to get.
    frame.index[&object] = frame.nodes.size();
    frame.nodes.push_back(node);

    // The node above already has its own placement, so a mask clips what is below it and not
    // itself. Nested masks narrow the clip to their common part.
    if (visible && liveComponent<RectMask>(object)) {
      clip = clipped ? intersect(clip, node.placement.screen) : node.placement.screen;
      clipped = true;
    }
    for (auto& child : object.children()) visit(*child, local, a, visible, clipped, clip);
  }
};

// Where an object stands in the loaded scenes, as the place of each of its ancestors among its
// siblings (the active scene's objects before the persistent one's); empty when it is in neither.
std::vector<size_t> treePlace(Engine& engine, const SceneObject& object) {
  std::vector<size_t> place;
  const SceneObject* o = &object;
  // Climbs to the root, noting places from the bottom up; the list is turned round once the scene
  // is known. The second child of the third root in the active scene collects 1, 2, 0 and returns
  // 0, 2, 1. Compared item by item, such lists sort in tree order, a parent before its children.
  for (; o->parent(); o = o->parent()) {
    auto& siblings = o->parent()->children();
    auto it = std::find_if(siblings.begin(), siblings.end(), [o](auto& s) { return s.get() == o; });
    place.push_back(static_cast<size_t>(it - siblings.begin()));
  }
  const Scene* scenes[] = {&engine.activeScene(), &engine.persistentScene()};
  for (size_t i = 0; i < 2; ++i) {
    auto& roots = scenes[i]->roots();
    auto it = std::find_if(roots.begin(), roots.end(), [o](auto& r) { return r.get() == o; });
    if (it == roots.end()) continue;
    place.push_back(static_cast<size_t>(it - roots.begin()));
    place.push_back(i);
    std::reverse(place.begin(), place.end());
    return place;
  }
  return {};
}

// The canvases to lay out, in the order they are drawn: by sort order, then in scene order.
// A canvas inside another is laid out as part of that one.
std::vector<Canvas*> canvasesToLayOut(Engine& engine) {
  struct Found {
    Canvas* canvas;
    std::vector<size_t> place;
  };
  std::vector<Found> found;
  for (const Ref<Component>& c : engine.componentsOfKind<Canvas>()) {
    Component* component = c.get();
    // Entries whose component is gone or disabled are passed over.
    if (!component || !component->enabled()) continue;
    SceneObject& object = component->object();
    if (liveComponent<Canvas>(object) != component) continue;  // the object's first canvas counts
    bool nested = false;
    // Only a live canvas above counts, so an inner canvas is laid out on its own when the outer
    // one is disabled.
    for (SceneObject* o = object.parent(); o && !nested; o = o->parent()) nested = liveComponent<Canvas>(*o);
    if (nested) continue;
    std::vector<size_t> place = treePlace(engine, object);
    // An empty place means the object is in neither scene, so its canvas is left out.
    if (!place.empty()) found.push_back({static_cast<Canvas*>(component), std::move(place)});
  }
  // Each object contributes one canvas at most, so places differ and equal sort orders still give
  // a definite order.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
    return a.place < b.place;
  });
  std::vector<Canvas*> canvases;
  for (Found& f : found) canvases.push_back(f.canvas);
  return canvases;
}

}  // namespace

// Builds the frame from the current state of the scenes. It also writes to components:
// prepareLayout() runs on visible elements and scroll bars receive their track.
UiFrame UiSystem::layout(Engine& engine) {
  UiFrame frame;
  const std::vector<Canvas*> canvases = canvasesToLayOut(engine);

  auto w = static_cast<float>(engine.screen().width), h = static_cast<float>(engine.screen().height);
  for (Canvas* canvas : canvases) {
    float scale = canvas->scaleFor(w, h);
    LayoutBuilder builder{frame, scale};
    SceneObject& root = canvas->object();
    Affine a{scale, scale, 0, 0};
    // The screen measured in canvas units: 1080 x 1920 at scale 2 gives the children a root of 540
    // x 960.
    Rect local{0, 0, w / scale, h / scale};
    // The canvas itself covers the screen whatever its own rect says.
    bool visible = root.activeInHierarchy();
    // The builder starts at the children, so the root's own elements are prepared here.
    for (auto& c : root.components())
      if (c->alive() && c->enabled() && visible)
        if (auto* element = c->as<UiElement>()) element->prepareLayout();
    UiNode node;
    node.object = &root;
    // An inactive canvas still gets nodes, marked not visible, which lets dumpControls list its
    // controls.
    node.visible = visible;
    node.placement.screen = {0, 0, w, h};
    node.placement.scaleX = node.placement.scaleY = node.placement.canvasScale = scale;
    frame.index[&root] = frame.nodes.size();
    frame.nodes.push_back(node);
    // A mask on the canvas clips its children to the whole screen.
    bool clipped = visible && liveComponent<RectMask>(root);
    for (auto& child : root.children())
      builder.visit(*child, local, a, visible, clipped, node.placement.screen);
  }

  // Scroll bars measure drags against their track (the handle's parent).
  for (auto& node : frame.nodes)
    if (auto* bar = liveComponent<Scrollbar>(*node.object)) {
      // Cleared first, so a bar whose handle or track is missing does not keep the rectangle of an
      // earlier layout. This waits until the nodes are complete, because the track may come later
      // in the list than the bar.
      bar->haveTrack_ = false;
      if (RectTransform* handle = bar->handleRect.get())
        if (SceneObject* track = handle->object().parent())
          if (const UiNode* trackNode = frame.find(*track)) {
            bar->trackRect_ = trackNode->placement.screen;
            bar->haveTrack_ = true;
          }
    }
  return frame;
}

// --- Touches ---

Selectable* UiSystem::controlAt(const UiFrame& frame, Vector2 position) {
  // Backwards through the draw order, so the frontmost object is tested first.
  for (auto it = frame.nodes.rbegin(); it != frame.nodes.rend(); ++it) {
    const UiNode& node = *it;
    if (!node.visible || !node.placement.screen.contains(position)) continue;
    // A part cut away by a mask cannot be touched, even though its full rectangle contains the
    // point.
    if (node.placement.clipped && !node.placement.clip.contains(position)) continue;
    Selectable* own = liveComponent<Selectable>(*node.object);
    // A control catches touches by itself, without a graphic. Other objects need a live graphic
    // with raycastTarget; the rest are looked through.
    bool catches = own != nullptr;
    if (!catches)
      for (auto& c : node.object->components())
        if (c->alive() && c->enabled())
          if (auto* g = c->as<Graphic>(); g && g->raycastTarget) catches = true;
    if (!catches) continue;
    // The touch belongs to the nearest control at or above the touched object.
    Selectable* owner = own;
    for (SceneObject* o = node.object->parent(); !owner && o; o = o->parent())
      owner = liveComponent<Selectable>(*o);
    if (!owner) return nullptr;  // a plain image in front blocks what is behind
    if (owner->usable()) return owner;
    // A control that is not interactable lets the touch through.
  }
  return nullptr;
}

bool UiSystem::tapReaches(Engine& engine, const Selectable& control) {
  // Lays the interface out afresh and asks what a touch at the control's centre would find. A
  // label or picture inside the control still counts as the control, because controlAt climbs to
  // the owner.
  if (!control.usable()) return false;
  UiFrame frame = layout(engine);
  const UiNode* node = frame.find(control.object());
  if (!node || !node->visible) return false;
  const Rect& rect = node->placement.screen;
  return controlAt(frame, {rect.x + rect.width / 2, rect.y + rect.height / 2}) == &control;
}

bool UiSystem::holdsFinger(int fingerId) const {
  auto found = pointers_.find(fingerId);
  // A finger that went down on nothing has an entry without a control and does not count as held.
  return found != pointers_.end() && found->second.control;
}

void UiSystem::focus(InputField* field) {
  InputField* previous = focused_.get();
  if (previous == field) return;
  // Replaced before the old field is told, so focused_ already names the new one while
  // DeactivateInputField runs. A null field just ends the editing.
  focused_ = field;
  if (previous) previous->DeactivateInputField();
}

void UiSystem::pointerUp(Selectable& control, const UiFrame& frame, Vector2 position, bool cancelled) {
  // The control is told of the release even when it is no longer laid out; it then gets an empty
  // rectangle and inside = false.
  const UiNode* node = frame.find(control.object());
  Rect rect = node ? node->placement.screen : Rect{};
  bool inside = node && node->visible && rect.contains(position);
  control.pointerUp(position, rect, inside, cancelled);
}

void UiSystem::animate(float deltaTime) {
  Input& input = engine_.input();
  // Touches need the layout to find what they hit; without any, the frame's one layout is the
  // drawing's.
  UiFrame frame;
  if (!input.touches().empty() || !pointers_.empty()) frame = layout(engine_);

  auto rectOf = [&](Selectable& control) {
    const UiNode* node = frame.find(control.object());
    return node ? node->placement.screen : Rect{};
  };
  // Finds the control under a new touch and records it for the finger. A field being edited is
  // closed before the target's pointerDown, so the old field has given up the focus by the time
  // the new control reacts.
  auto press = [&](int finger, Vector2 position) -> Selectable* {
    Selectable* target = controlAt(frame, position);
    if (InputField* editing = focused_.get(); editing && editing != target) {
      focused_.reset();
      editing->DeactivateInputField();
    }
    // Every finger is remembered, also one that went down on nothing, so that its release
    // is not mistaken for a tap that began and ended within one frame.
    pointers_[finger].control = target;
    if (target) target->pointerDown(position, rectOf(*target));
    return target;
  };

  for (const Touch& touch : input.touches()) {
    auto found = pointers_.find(touch.fingerId);
    // Null both for an unknown finger and for one whose control is gone, so `found` is needed to
    // tell them apart below.
    Selectable* control = found != pointers_.end() ? found->second.control.get() : nullptr;
    switch (touch.phase) {
      case TouchPhase::Began:
        // The same finger beginning again means its earlier end was not seen, so the old press is
        // cancelled before the new one starts.
        if (control) pointerUp(*control, frame, touch.position, true);
        pointers_.erase(touch.fingerId);
        press(touch.fingerId, touch.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        if (control) {
          const UiNode* node = frame.find(control->object());
          bool inside = node && node->visible && node->placement.screen.contains(touch.position);
          // The drag goes to the control that was pressed, even when the finger has left it;
          // `inside` tells it which is the case.
          control->pointerDrag(touch.position, rectOf(*control), inside);
        }
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled: {
        bool cancelled = touch.phase == TouchPhase::Canceled;
        // A tap that began and ended within one frame is seen only as ended.
        if (found == pointers_.end() && !cancelled) control = press(touch.fingerId, touch.position);
        if (control) pointerUp(*control, frame, touch.position, cancelled);
        // Erased by id because press() may have added the entry after `found` was looked up.
        pointers_.erase(touch.fingerId);
        break;
      }
    }
  }
  // Fingers that vanished without ending (input cleared, scene changed) cancel their press.
  for (auto it = pointers_.begin(); it != pointers_.end();) {
    bool present = std::any_of(input.touches().begin(), input.touches().end(),
                               [&](const Touch& t) { return t.fingerId == it->first; });
    if (!present) {
      // The position is unknown here and is passed as zero, with the release marked as cancelled.
      // erase() returns the next entry, which keeps the loop valid.
      if (Selectable* control = it->second.control.get()) pointerUp(*control, frame, {}, true);
      it = pointers_.erase(it);
    } else {
      ++it;
    }
  }

  // Typing comes after the touches, so a change of focus in this frame decides which field
  // receives this frame's text.
  if (InputField* field = focused_.get()) {
    // The field may have stopped editing by itself or become unusable. It loses the focus either
    // way, and is closed only if it still believes it is editing.
    if (!field->editing() || !field->usable()) {
      focused_.reset();
      if (field->editing()) field->DeactivateInputField();
    } else {
      field->caretClock_ += deltaTime;
      field->processTyping(input.textEntered(), input.keyDown("Backspace"),
                           input.keyDown("Return") || input.keyDown("Keypad Enter"), input.keyDown("Escape"));
      // processTyping may end the editing, and the focus must not outlast it.
      if (!field->editing()) focused_.reset();
    }
  }
}

void UiSystem::sceneUnloading(Scene&) {
  // The entries are dropped without a pointerUp to their controls.
  pointers_.clear();
}

// --- Drawing ---

void UiSystem::render() {
  auto* overlay = engine_.system<Overlay2D>();
  if (!overlay) return;
  // Cleared before anything is added, so the overlay holds this frame's quads alone.
  overlay->clear();
  UiFrame frame = layout(engine_);
  std::vector<OverlayQuad> quads;
  UiDrawList list(quads);
  InputField* editing = textInputActive() ? focused_.get() : nullptr;
  for (const UiNode& node : frame.nodes) {
    if (!node.visible) continue;
    // Several graphics on one object share its placement and are drawn in component order.
    for (auto& c : node.object->components())
      if (c->alive() && c->enabled())
        if (auto* g = c->as<Graphic>()) g->draw(list, node.placement);
  }
  // The caret of the field being edited blinks after its text, over everything.
  if (Text* label = editing ? editing->textComponent.get() : nullptr) {
    const UiNode* labelNode = frame.find(label->object());
    // The caret shows for the first half of each second on the field's clock: at 2.3 the remainder
    // 0.3 shows it, at 2.7 it is hidden. Its position comes from the label's draw in the loop
    // above, so this must follow it.
    if (labelNode && labelNode->visible && std::fmod(editing->caretClock_, 1.0f) < 0.5f) {
      const UiPlacement& placement = labelNode->placement;
      OverlayQuad caret;
      // Two canvas units wide, but at least one pixel, so it does not vanish on small scales.
      float width = std::max(1.0f, 2.0f * placement.scaleX);
      caret.rect = {label->caretPosition().x, label->caretPosition().y, width, label->caretHeight()};
      caret.color = label->drawColor();
      // Added with the label's placement, so the mask around a scrolled field cuts the caret too.
      list.add(caret, placement);
    }
  }
  for (auto& quad : quads) overlay->add(quad);
}

// --- Control list ---

namespace {

// Searches depth first for a caption. A Text on the object itself ends the search there, even when
// it is empty; the caller then moves on to the next sibling.
std::string firstLabel(const SceneObject& object) {
  if (Text* text = object.getComponent<Text>()) return text->text;
  for (auto& child : object.children())
    if (std::string found = firstLabel(*child); !found.empty()) return found;
  return {};
}

}  // namespace

nlohmann::json dumpControls(Engine& engine) {
  UiFrame frame = UiSystem::layout(engine);
  nlohmann::json out = nlohmann::json::array();
  for (const UiNode& node : frame.nodes) {
    for (auto& c : node.object->components()) {
      // Hidden and disabled controls are listed too, with "active" false; only dead components are
      // left out.
      auto* control = c->alive() ? dynamic_cast<Selectable*>(c.get()) : nullptr;
      if (!control) continue;
      const Rect& r = node.placement.screen;
      nlohmann::json entry = {{"path", node.object->path()},
                              {"kind", control->kind()},
                              {"active", node.visible && control->enabled()},
                              {"interactable", control->interactable},
                              {"rect", {r.x, r.y, r.width, r.height}},
                              {"binding", control->bindingDescription()}};
      // The key is missing, not empty, when no caption is found.
      if (std::string label = firstLabel(*node.object); !label.empty()) entry["label"] = label;
      // What "value" holds depends on the control: a toggle's state, a scroll bar's position or a
      // field's text. A control of none of these kinds has no such key.
      if (auto* toggle = dynamic_cast<Toggle*>(control)) entry["value"] = toggle->isOn;
      if (auto* bar = dynamic_cast<Scrollbar*>(control)) entry["value"] = bar->value;
      if (auto* field = dynamic_cast<InputField*>(control)) entry["value"] = field->text;
      out.push_back(entry);
    }
  }
  return out;
}

}  // namespace barn
