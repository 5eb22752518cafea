/*
 * Builds an animation controller from JSON and refuses names that resolve to nothing. Reading goes
 * in dependency order: parameters, then the state names, then each state's clip and "next", then
 * the default state and the transitions. By the time a name is resolved the list it refers to is
 * complete, and what gets stored is an index into that list, not the name. Those indices hold only
 * while the states and parameters keep their order.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/animation/AnimationSource.h"

namespace barn {

// A linear scan that returns the first match. States read by fromJson have unique names, because
// it uses this lookup to refuse a second one; the list itself is public and does not enforce that.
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

// An inline clip is named after its controller's file and state; it loads what it names as
// the controller does.
class InlineClipSource : public AnimationSource {
 public:
  InlineClipSource(AnimationSource& outer, std::string path) : outer_(outer), path_(std::move(path)) {}
  const std::string& path() const override { return path_; }
  Asset& loadAsset(const std::string& path) override { return outer_.loadAsset(path); }

 private:
  AnimationSource& outer_;
  std::string path_;
};

// The index of the named state, failing at `name` when there is none.
int namedState(const AnimatorController& controller, const JsonNode& name) {
  int index = controller.stateIndex(name.string());
  if (index < 0) name.fail("no state named '" + name.string() + "'");
  return index;
}

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::fromJson(const nlohmann::json& json,
                                                                 AnimationSource& source) {
  return fromJson(JsonNode(json, JsonOrigin{source.path(), {}, {}}), source);
}

std::unique_ptr<AnimatorController> AnimatorController::fromJson(const JsonNode& json,
                                                                 AnimationSource& source) {
  json.allowOnly({"type", "defaultState", "parameters", "states", "transitions"});
  auto controller = std::make_unique<AnimatorController>();
  controller->setPath(source.path());

  if (std::optional<JsonNode> parameters = json.find("parameters"))
    parameters->forEachMember([&](const std::string& name, const JsonNode& value) {
      controller->parameters.push_back({name, value.boolean()});
    });

  const JsonNode states = json.member("states");
  states.expectNonEmptyArray();
  // Names first, so that "next" may name a later state.
  states.forEachElement([&](size_t, const JsonNode& stateJson) {
    stateJson.allowOnly({"name", "clip", "next"});
    const JsonNode name = stateJson.member("name");
    AnimatorState state;
    state.name = name.nonEmptyString();
    if (state.name == "*") name.fail("'*' stands for any state and cannot name one");
    if (controller->stateIndex(state.name) >= 0) name.fail("a second state named '" + state.name + "'");
    controller->states.push_back(std::move(state));
  });
  states.forEachElement([&](size_t i, const JsonNode& stateJson) {
    // The first pass pushed one state per element in the same order, so element i is states[i].
    // Nothing is pushed during this pass, so the reference stays valid.
    AnimatorState& state = controller->states[i];
    // An absent clip and an explicit null both leave state.clip null: a state that plays nothing.
    if (std::optional<JsonNode> clip = stateJson.find("clip"); clip && !clip->isNull()) {
      if (clip->isString()) {
        const std::string& path = clip->nonEmptyString();
        // loadAsset returns a plain Asset, so the kind is checked by the cast. The state only
        // points at this clip; unlike an inline one it is not kept in inlineClips_.
        auto* loaded = dynamic_cast<AnimationClip*>(&source.loadAsset(path));
        if (!loaded) clip->fail("'" + path + "' is not an animation clip");
        state.clip = loaded;
      } else if (clip->isObject()) {
        // For a state "Stunned" in "a.json" the path is "a.json#Stunned".
        InlineClipSource inlineSource(source, source.path() + "#" + state.name);
        auto owned = AnimationClip::fromJson(*clip, inlineSource);
        if (!clip->has("name")) owned->setClipName(state.name);
        state.clip = owned.get();
        // Moving the unique_ptr hands over ownership without moving the clip, so state.clip stays
        // valid for as long as the controller keeps it.
        controller->inlineClips_.push_back(std::move(owned));
      } else {
        clip->expected("a clip path or an inline clip");
      }
    }
    if (std::optional<JsonNode> next = stateJson.find("next")) {
      state.next = namedState(*controller, *next);
      // Tested only after the clip is read, since looping is a property of the clip. A state
      // without a clip passes, because it ends at once.
      if (state.clip && state.clip->loop)
        next->fail("the state's clip loops, so it never ends and 'next' would never be taken");
    }
  });

  // When absent, defaultState stays 0, which is a real state because the array was required to be
  // non-empty.
  if (std::optional<JsonNode> defaultState = json.find("defaultState"))
    controller->defaultState = namedState(*controller, *defaultState);

  if (std::optional<JsonNode> transitions = json.find("transitions"))
    transitions->forEachElement([&](size_t, const JsonNode& t) {
      t.allowOnly({"from", "to", "parameter", "value"});
      AnimatorTransition transition;
      const JsonNode from = t.member("from");
      // "*" leaves from at kAnyState. It cannot hide a real state, as that name was refused above.
      if (from.string() != "*") transition.from = namedState(*controller, from);
      transition.to = namedState(*controller, t.member("to"));
      const JsonNode parameter = t.member("parameter");
      transition.parameter = controller->parameterIndex(parameter.string());
      if (transition.parameter < 0)
        parameter.fail("no bool parameter named '" + parameter.string() + "' in \"parameters\"");
      transition.value = t.booleanOr("value", true);
      // Appended in file order, which is also the order of precedence.
      controller->transitions.push_back(transition);
    });
  return controller;
}

}  // namespace barn
