#pragma once

// Small component and data-asset types used by the content tests, registered by the tests.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

class TestContentSettings : public Asset {
 public:
  float speed = 0;
  int count = 0;
  std::string label;
  Color tint;
  TestContentSettings* next = nullptr;

  static void reflect(TypeBuilder<TestContentSettings>& t) {
    t.field("speed", &TestContentSettings::speed)
        .field("count", &TestContentSettings::count)
        .field("label", &TestContentSettings::label)
        .field("tint", &TestContentSettings::tint)
        .field("next", &TestContentSettings::next);
  }
};

// Writes "<object path>:<hook>:<speed>" into a shared list, so tests see hook order and that
// the fields were set before the hook ran.
class TestMover : public Component {
 public:
  static std::vector<std::string>& calls();

  float speed = 1;
  bool loop = false;
  std::vector<int> steps;
  Vector3 offset;
  Ref<SceneObject> target;
  Ref<TestMover> partner;
  TestContentSettings* settings = nullptr;
  // What `target` pointed at when onCreate ran ("" when empty).
  std::string targetAtCreate;

  void onCreate() override;
  void onStart() override;

  static void reflect(TypeBuilder<TestMover>& t) {
    t.field("speed", &TestMover::speed)
        .field("loop", &TestMover::loop)
        .field("steps", &TestMover::steps)
        .field("offset", &TestMover::offset)
        .field("target", &TestMover::target)
        .field("partner", &TestMover::partner)
        .field("settings", &TestMover::settings);
  }
};

// A second type, so objects can carry more than one kind of component.
class TestLabel : public Component {
 public:
  std::string text;
  static void reflect(TypeBuilder<TestLabel>& t) { t.field("text", &TestLabel::text); }
};

void registerContentTestTypes(TypeRegistry& registry);
std::filesystem::path testContentRoot();

}  // namespace barn
