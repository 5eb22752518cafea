#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/render/Overlay2D.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/UiSystem.h"
#include "support/ScriptedInput.h"

namespace barn::uitest {

// Records the calls the controls make to it.
class Receiver : public Component {
 public:
  std::vector<std::string> calls;
  void Hit() { calls.push_back("Hit"); }
  void Take(int v) { calls.push_back("Take:" + std::to_string(v)); }
  void Flag(bool v) { calls.push_back(std::string("Flag:") + (v ? "true" : "false")); }
  void Amount(float v) { calls.push_back("Amount:" + std::to_string(v)); }
  void Name(std::string v) { calls.push_back("Name:" + v); }

  static void reflect(TypeBuilder<Receiver>& t) {
    t.operation("Hit", &Receiver::Hit)
        .operation("Take", &Receiver::Take)
        .operation("Flag", &Receiver::Flag)
        .operation("Amount", &Receiver::Amount)
        .operation("Name", &Receiver::Name);
  }
};

// Resolves object paths in one scene, as the content loader would, and fails like it.
class SceneFieldContext : public FieldContext {
 public:
  explicit SceneFieldContext(Scene& scene) : scene_(scene) {}
  SceneObject* resolveObject(const JsonNode& value) override {
    if (value.isNull()) return nullptr;
    const std::string& path = objectReferencePath(value);
    SceneObject* found = scene_.findPath(path);
    if (!found) value.fail("no object '" + path + "'");
    return found;
  }
  Asset* resolveAsset(const JsonNode&, const std::type_info&) override { return nullptr; }

 private:
  Scene& scene_;
};

// An engine with the interface system and the overlay, a scene built by hand with a canvas
// at 540 x 960 reference resolution, and helpers to add interface objects and touch them.
class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::global().setEcho(false);
    registerUiTypes(TypeRegistry::global());
    TypeRegistry::global().addComponent<Receiver>("UiTestReceiver");
    engine.screen().width = 540;
    engine.screen().height = 960;
    engine.addSystem<UiSystem>(engine);
    engine.setInputSource(&input);
    auto built = std::make_unique<Scene>(engine, "UiTest");
    scene = built.get();
    canvasObject = &scene->createObject("Canvas");
    canvas = &canvasObject->addComponent<Canvas>();
    receiverObject = &scene->createObject("Receiver");
    receiver = &receiverObject->addComponent<Receiver>();
    engine.setActiveScene(std::move(built));
  }

  // A child with a rect of `size` centred at `position` (canvas units from the parent's centre).
  SceneObject& element(SceneObject& parent, const std::string& name, Vector2 position, Vector2 size) {
    SceneObject& object = parent.createChild(name);
    auto& rect = object.addComponent<RectTransform>();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return object;
  }

  UiBinding binding(const std::string& operation) {
    UiBinding b;
    b.object = receiverObject;
    b.component = "UiTestReceiver";
    b.operation = operation;
    return b;
  }

  void frameWith(std::function<void(Input&)> events) {
    input.frames.push_back(std::move(events));
    engine.frame(1.0f / 60.0f);
  }
  void touch(int finger, TouchPhase phase, Vector2 at) {
    frameWith([=](Input& in) { in.feedTouch(finger, phase, at); });
  }
  // Finger down in one frame, lifted in the next.
  void tap(Vector2 at, int finger = 1) {
    touch(finger, TouchPhase::Began, at);
    touch(finger, TouchPhase::Ended, at);
  }

  Engine engine;
  ScriptedInput input;
  Scene* scene = nullptr;
  SceneObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  SceneObject* receiverObject = nullptr;
  Receiver* receiver = nullptr;
};

}  // namespace barn::uitest
