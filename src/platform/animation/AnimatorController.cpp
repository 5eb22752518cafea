#include "platform/animation/AnimatorController.h"

#include "platform/animation/AnimationJson.h"
#include "platform/animation/AnimationSource.h"

namespace barn {

using namespace animation_json;

int AnimatorController::stateIndex(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::parameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// An inline clip reports its errors under the controller's file, below the state's field.
class InlineClipSource : public AnimationSource {
 public:
  InlineClipSource(AnimationSource& outer, std::string where, std::string path)
      : outer_(outer), where_(std::move(where)), path_(std::move(path)) {}
  const std::string& path() const override { return path_; }
  Asset& loadAsset(const std::string& path) override { return outer_.loadAsset(path); }

 protected:
  void raise(const std::string& where, const std::string& message) const override {
    outer_.fail(member(where_, where), message);
  }

 private:
  AnimationSource& outer_;
  std::string where_;
  std::string path_;
};

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& json,
                                                                 AnimationSource& source) {
  requireObject(json, "", source);
  allowOnly(json, "", {"type", "defaultState", "parameters", "states", "transitions"}, source);
  auto controller = std::make_unique<AnimatorController>();
  controller->setPath(source.path());

  if (json.contains("parameters")) {
    const auto& parameters = json["parameters"];
    requireObject(parameters, "parameters", source);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
      controller->parameters.push_back(
          {it.key(), readBool(it.value(), member("parameters", it.key()), source)});
  }

  if (!json.contains("states")) source.fail("states", "missing");
  const auto& states = json["states"];
  if (!states.is_array() || states.empty()) source.fail("states", "expected a non-empty array of states");
  // Names first, so that "next" may name a later state.
  for (size_t i = 0; i < states.size(); ++i) {
    std::string where = element("states", i);
    requireObject(states[i], where, source);
    allowOnly(states[i], where, {"name", "clip", "next"}, source);
    if (!states[i].contains("name")) source.fail(member(where, "name"), "missing");
    AnimatorState state;
    state.name = readString(states[i]["name"], member(where, "name"), source);
    if (state.name.empty()) source.fail(member(where, "name"), "empty state name");
    if (state.name == "*") source.fail(member(where, "name"), "'*' stands for any state and cannot name one");
    if (controller->stateIndex(state.name) >= 0)
      source.fail(member(where, "name"), "a second state named '" + state.name + "'");
    controller->states.push_back(std::move(state));
  }
  for (size_t i = 0; i < states.size(); ++i) {
    std::string where = element("states", i);
    AnimatorState& state = controller->states[i];
    if (states[i].contains("clip") && !states[i]["clip"].is_null()) {
      const auto& clip = states[i]["clip"];
      std::string clipWhere = member(where, "clip");
      if (clip.is_string()) {
        std::string path = clip.get<std::string>();
        if (path.empty()) source.fail(clipWhere, "empty clip path");
        auto* loaded = dynamic_cast<AnimationClip*>(&source.loadAsset(path));
        if (!loaded) source.fail(clipWhere, "'" + path + "' is not an animation clip");
        state.clip = loaded;
      } else if (clip.is_object()) {
        InlineClipSource inlineSource(source, clipWhere, source.path() + "#" + state.name);
        auto owned = AnimationClip::fromJson(clip, inlineSource);
        if (!clip.contains("name")) owned->setClipName(state.name);
        state.clip = owned.get();
        controller->inlineClips_.push_back(std::move(owned));
      } else {
        source.fail(clipWhere, "expected a clip path or an inline clip, found " + describeJson(clip));
      }
    }
    if (states[i].contains("next")) {
      std::string nextWhere = member(where, "next");
      std::string next = readString(states[i]["next"], nextWhere, source);
      state.next = controller->stateIndex(next);
      if (state.next < 0) source.fail(nextWhere, "no state named '" + next + "'");
      if (state.clip && state.clip->loop)
        source.fail(nextWhere, "the state's clip loops, so it never ends and 'next' would never be taken");
    }
  }

  if (json.contains("defaultState")) {
    std::string name = readString(json["defaultState"], "defaultState", source);
    controller->defaultState = controller->stateIndex(name);
    if (controller->defaultState < 0) source.fail("defaultState", "no state named '" + name + "'");
  }

  if (json.contains("transitions")) {
    const auto& transitions = json["transitions"];
    if (!transitions.is_array()) source.fail("transitions", "expected an array");
    for (size_t i = 0; i < transitions.size(); ++i) {
      std::string where = element("transitions", i);
      const auto& t = transitions[i];
      requireObject(t, where, source);
      allowOnly(t, where, {"from", "to", "parameter", "value"}, source);
      for (const char* required : {"from", "to", "parameter"})
        if (!t.contains(required)) source.fail(member(where, required), "missing");
      AnimatorTransition transition;
      std::string from = readString(t["from"], member(where, "from"), source);
      if (from != "*") {
        transition.from = controller->stateIndex(from);
        if (transition.from < 0) source.fail(member(where, "from"), "no state named '" + from + "'");
      }
      std::string to = readString(t["to"], member(where, "to"), source);
      transition.to = controller->stateIndex(to);
      if (transition.to < 0) source.fail(member(where, "to"), "no state named '" + to + "'");
      std::string parameter = readString(t["parameter"], member(where, "parameter"), source);
      transition.parameter = controller->parameterIndex(parameter);
      if (transition.parameter < 0)
        source.fail(member(where, "parameter"),
                    "no bool parameter named '" + parameter + "' in \"parameters\"");
      if (t.contains("value")) transition.value = readBool(t["value"], member(where, "value"), source);
      controller->transitions.push_back(transition);
    }
  }
  return controller;
}

}  // namespace barn
