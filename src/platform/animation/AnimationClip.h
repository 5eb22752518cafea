#pragma once

// An animation clip: keyframed tracks that move objects and drive component properties, and
// events that call operations of the animated object's components at given times.
//
// Content format (a JSON asset file, or inline in a controller's state):
//
//   {
//     "type": "AnimationClip",
//     "name": "LoadAuto",            optional; defaults to the file name
//     "duration": 1.5,               seconds, >= 0; defaults to the last key or event time
//     "loop": false,                 optional; a looping clip needs a duration above 0
//     "tracks": [
//       { "path": "persona/mesh",    object relative to the animated one; "" or absent = itself
//         "property": "position",    "position" | "rotation" | "scale" (local, 3 numbers;
//                                    rotation as Euler degrees, interpolated per component)
//                                    | "active" (true/false, SetActive)
//                                    | "color" (3 or 4 numbers, alpha 1 when absent)
//                                    | any other name: handed to every Animatable component
//                                      of the target ("alpha", "fillAmount", "sizeDelta"...)
//         "keys": [ {"time": 0, "value": [0, 0, 0]},
//                   {"time": 0.5, "value": [0, 1, 0], "step": true},   hold until the next key
//                   {"time": 1, "value": [0, 0, 0]} ] }
//     ],
//     "events": [
//       { "time": 0.25, "function": "SaveGame" },
//       { "time": 1.0, "function": "ActiveAnim", "argument": {"bool": true} }
//     ]
//   }
//
// Key values are a number, a bool or an array of 1 to 4 numbers, the same shape in every key of
// a track; times never go down and stay within the duration. Between two keys the value is
// interpolated linearly, unless the earlier key has "step" or the values are bools (held).
// Before the first key the first value holds, after the last the last.
//
// An event's argument is absent or one of {"int": 3}, {"float": 0.5}, {"string": "bind"},
// {"bool": true}, {"object": "path relative to the animated object"} ("" = itself) or
// {"asset": "content path"}. Every component of the animated object that has an operation of
// that name is called with it (numbers convert between int and float).
//
// Unknown members are errors, so a misspelt field never silently falls back to a default.

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Asset.h"
#include "platform/reflect/OpArg.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

class AssetLoadContext;
class AnimationSource;

enum class TrackProperty { Position, Rotation, Scale, Active, Color, Custom };

struct Keyframe {
  float time = 0;
  std::array<float, 4> value{};
  bool step = false;  // hold this value until the next key
};

struct AnimationTrack {
  std::string path;  // relative to the animated object; "" is the object itself
  std::string property;
  TrackProperty kind = TrackProperty::Custom;
  int components = 1;    // floats per value
  bool boolean = false;  // bool values: always held, never blended
  std::vector<Keyframe> keys;

  // The value at `time` (components floats written to out).
  void sample(float time, float* out) const;
};

struct AnimationEvent {
  float time = 0;
  std::string function;
  // The argument; for an object argument this stays empty and objectPath names it.
  OpArg argument;
  std::optional<std::string> objectPath;
};

class AnimationClip : public Asset {
 public:
  float duration = 0;
  bool loop = false;
  std::vector<AnimationTrack> tracks;
  std::vector<AnimationEvent> events;  // in time order (file order among equal times)

  // The designer's name: "name" from content, else the file name.
  std::string clipName() const { return name_.empty() ? name() : name_; }
  void setClipName(std::string clipName) { name_ = std::move(clipName); }

  // Reads a clip from content JSON; a malformed field fails with a ContentError naming the
  // file and the field. A bare document is named after the source's path.
  static std::unique_ptr<AnimationClip> fromJson(const JsonNode& json, AssetLoadContext& context);
  static std::unique_ptr<AnimationClip> fromJson(const JsonNode& json, AnimationSource& source);
  static std::unique_ptr<AnimationClip> fromJson(const nlohmann::json& json, AnimationSource& source);

  // True the first time `key` is asked about for this clip: warnings about a clip are logged
  // once per run, not every frame.
  bool firstWarning(const std::string& key) const { return warned_.insert(key).second; }

 private:
  std::string name_;
  mutable std::set<std::string> warned_;
};

}  // namespace barn
