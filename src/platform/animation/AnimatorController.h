#pragma once

// An animation controller: named states, each playing a clip (or nothing), a default state,
// bool parameters and transitions.
//
// Content format:
//
//   {
//     "type": "AnimatorController",
//     "defaultState": "Idle",                  optional; the first state when absent
//     "parameters": {"Action": false},         bool parameters with their starting values
//     "states": [
//       {"name": "Idle", "clip": "animation/player/Idle.json"},    a clip file...
//       {"name": "Stunned", "clip": {"duration": 0.5, "events": [...]}, "next": "Idle"},
//                                              ...or a clip written inline (AnimationClip.h)
//       {"name": "Empty"}                      no clip: ends at once (then "next", if any)
//     ],
//     "transitions": [
//       {"from": "Idle", "to": "Run", "parameter": "Action", "value": true},
//       {"from": "*", "to": "Idle", "parameter": "Action", "value": false}   "*": from any state
//     ]
//   }
//
// "next" is taken when a non-looping state's clip ends. A transition is taken when, at an
// animation step, the current state matches "from" and the parameter has "value"; the first
// matching transition in file order wins, and a transition never restarts the state it is in.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationClip.h"
#include "platform/core/Asset.h"

namespace barn {

struct AnimatorState {
  std::string name;
  const AnimationClip* clip = nullptr;  // none: the state ends as soon as it starts
  int next = -1;                        // state index taken when the clip ends; -1 none
};

struct AnimatorParameter {
  std::string name;
  bool defaultValue = false;
};

struct AnimatorTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;
  int to = 0;
  int parameter = 0;
  bool value = true;
};

class AnimatorController : public Asset {
 public:
  std::vector<AnimatorState> states;
  int defaultState = 0;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorTransition> transitions;

  // Index of the named state or parameter; -1 when there is none.
  int stateIndex(std::string_view name) const;
  int parameterIndex(std::string_view name) const;

  // True the first time `key` is asked about for this controller (warnings logged once).
  bool firstWarning(const std::string& key) const { return warned_.insert(key).second; }

  // Reads a controller as AnimationClip::fromJson reads a clip.
  static std::unique_ptr<AnimatorController> fromJson(const JsonNode& json, AssetLoadContext& context);
  static std::unique_ptr<AnimatorController> fromJson(const JsonNode& json, AnimationSource& source);
  static std::unique_ptr<AnimatorController> fromJson(const nlohmann::json& json, AnimationSource& source);

 private:
  std::vector<std::unique_ptr<AnimationClip>> inlineClips_;
  mutable std::set<std::string> warned_;
};

}  // namespace barn
