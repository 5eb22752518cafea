#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <limits>

#include "platform/animation/AnimationJson.h"
#include "platform/animation/AnimationSource.h"

namespace barn {

using namespace animation_json;

void AnimationTrack::sample(float time, float* out) const {
  // First key after `time`: the value lies between it and the one before.
  auto after = std::upper_bound(keys.begin(), keys.end(), time,
                                [](float t, const Keyframe& key) { return t < key.time; });
  const Keyframe* value = nullptr;
  if (after == keys.begin()) {
    value = &keys.front();
  } else if (after == keys.end()) {
    value = &keys.back();
  } else {
    const Keyframe& a = *(after - 1);
    const Keyframe& b = *after;
    if (boolean || a.step || b.time <= a.time) {
      value = &a;
    } else {
      float t = (time - a.time) / (b.time - a.time);
      for (int i = 0; i < components; ++i) out[i] = a.value[i] + (b.value[i] - a.value[i]) * t;
      return;
    }
  }
  for (int i = 0; i < components; ++i) out[i] = value->value[i];
}

namespace {

TrackProperty propertyKind(const std::string& property) {
  if (property == "position") return TrackProperty::Position;
  if (property == "rotation") return TrackProperty::Rotation;
  if (property == "scale") return TrackProperty::Scale;
  if (property == "active") return TrackProperty::Active;
  if (property == "color") return TrackProperty::Color;
  return TrackProperty::Custom;
}

// Reads one key value; returns its component count and whether it is a bool.
std::pair<int, bool> readValue(const nlohmann::json& value, const std::string& where,
                               const AnimationSource& source, std::array<float, 4>& out) {
  if (value.is_boolean()) {
    out[0] = value.get<bool>() ? 1.0f : 0.0f;
    return {1, true};
  }
  if (value.is_number()) {
    out[0] = readNumber(value, where, source);
    return {1, false};
  }
  if (value.is_array()) {
    if (value.empty() || value.size() > 4)
      source.fail(where, "expected 1 to 4 numbers, found " + std::to_string(value.size()));
    for (size_t i = 0; i < value.size(); ++i) out[i] = readNumber(value[i], element(where, i), source);
    return {static_cast<int>(value.size()), false};
  }
  source.fail(where, "expected a number, a bool or an array of numbers, found " + describeJson(value));
}

AnimationTrack readTrack(const nlohmann::json& json, const std::string& where,
                         const AnimationSource& source) {
  requireObject(json, where, source);
  allowOnly(json, where, {"path", "property", "keys"}, source);
  AnimationTrack track;
  if (json.contains("path")) track.path = readString(json["path"], member(where, "path"), source);
  if (!json.contains("property")) source.fail(member(where, "property"), "missing");
  track.property = readString(json["property"], member(where, "property"), source);
  if (track.property.empty()) source.fail(member(where, "property"), "empty property name");
  track.kind = propertyKind(track.property);

  std::string keysWhere = member(where, "keys");
  if (!json.contains("keys")) source.fail(keysWhere, "missing");
  const auto& keys = json["keys"];
  if (!keys.is_array() || keys.empty()) source.fail(keysWhere, "expected a non-empty array of keys");
  for (size_t i = 0; i < keys.size(); ++i) {
    std::string keyWhere = element(keysWhere, i);
    requireObject(keys[i], keyWhere, source);
    allowOnly(keys[i], keyWhere, {"time", "value", "step"}, source);
    Keyframe key;
    if (!keys[i].contains("time")) source.fail(member(keyWhere, "time"), "missing");
    key.time = readNumber(keys[i]["time"], member(keyWhere, "time"), source);
    if (key.time < 0) source.fail(member(keyWhere, "time"), "a key time cannot be negative");
    if (!track.keys.empty() && key.time < track.keys.back().time)
      source.fail(member(keyWhere, "time"), "key times must not go down");
    if (keys[i].contains("step")) key.step = readBool(keys[i]["step"], member(keyWhere, "step"), source);
    if (!keys[i].contains("value")) source.fail(member(keyWhere, "value"), "missing");
    auto [count, boolean] = readValue(keys[i]["value"], member(keyWhere, "value"), source, key.value);

    std::string valueWhere = member(keyWhere, "value");
    switch (track.kind) {
      case TrackProperty::Position:
      case TrackProperty::Rotation:
      case TrackProperty::Scale:
        if (count != 3 || boolean) source.fail(valueWhere, "'" + track.property + "' takes [x, y, z]");
        break;
      case TrackProperty::Active:
        if (!boolean) source.fail(valueWhere, "'active' takes true or false");
        break;
      case TrackProperty::Color:
        if (boolean || count < 3) source.fail(valueWhere, "'color' takes [r, g, b] or [r, g, b, a]");
        if (count == 3) key.value[3] = 1.0f;
        count = 4;
        break;
      case TrackProperty::Custom:
        break;
    }
    if (i == 0) {
      track.components = count;
      track.boolean = boolean;
    } else if (count != track.components || boolean != track.boolean) {
      source.fail(valueWhere, "every key of a track needs a value of the same shape as the first");
    }
    track.keys.push_back(key);
  }
  return track;
}

OpArg readArgument(const nlohmann::json& json, const std::string& where, AnimationSource& source,
                   std::optional<std::string>& objectPath) {
  requireObject(json, where, source);
  if (json.size() != 1) source.fail(where, "expected exactly one of int, float, string, bool, object, asset");
  auto it = json.begin();
  const std::string& kind = it.key();
  const nlohmann::json& value = it.value();
  std::string valueWhere = member(where, kind);
  if (kind == "int") {
    if (!value.is_number_integer())
      source.fail(valueWhere, "expected a whole number, found " + describeJson(value));
    long long number = value.get<long long>();
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
      source.fail(valueWhere, "the number is out of range");
    return static_cast<int>(number);
  }
  if (kind == "float") return readNumber(value, valueWhere, source);
  if (kind == "string") return readString(value, valueWhere, source);
  if (kind == "bool") return readBool(value, valueWhere, source);
  if (kind == "object") {
    objectPath = readString(value, valueWhere, source);
    return Ref<SceneObject>();
  }
  if (kind == "asset") {
    std::string path = readString(value, valueWhere, source);
    if (path.empty()) source.fail(valueWhere, "empty asset path");
    return &source.loadAsset(path);
  }
  source.fail(valueWhere, "unknown argument kind (int, float, string, bool, object or asset)");
}

AnimationEvent readEvent(const nlohmann::json& json, const std::string& where, AnimationSource& source) {
  requireObject(json, where, source);
  allowOnly(json, where, {"time", "function", "argument"}, source);
  AnimationEvent event;
  if (!json.contains("time")) source.fail(member(where, "time"), "missing");
  event.time = readNumber(json["time"], member(where, "time"), source);
  if (event.time < 0) source.fail(member(where, "time"), "an event time cannot be negative");
  if (!json.contains("function")) source.fail(member(where, "function"), "missing");
  event.function = readString(json["function"], member(where, "function"), source);
  if (event.function.empty()) source.fail(member(where, "function"), "empty function name");
  if (json.contains("argument") && !json["argument"].is_null())
    event.argument = readArgument(json["argument"], member(where, "argument"), source, event.objectPath);
  return event;
}

}  // namespace

std::unique_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& json, AnimationSource& source) {
  requireObject(json, "", source);
  allowOnly(json, "", {"type", "name", "duration", "loop", "tracks", "events"}, source);
  auto clip = std::make_unique<AnimationClip>();
  clip->setPath(source.path());
  if (json.contains("name")) clip->setClipName(readString(json["name"], "name", source));
  if (json.contains("loop")) clip->loop = readBool(json["loop"], "loop", source);

  if (json.contains("tracks")) {
    const auto& tracks = json["tracks"];
    if (!tracks.is_array()) source.fail("tracks", "expected an array");
    for (size_t i = 0; i < tracks.size(); ++i)
      clip->tracks.push_back(readTrack(tracks[i], element("tracks", i), source));
  }
  if (json.contains("events")) {
    const auto& events = json["events"];
    if (!events.is_array()) source.fail("events", "expected an array");
    for (size_t i = 0; i < events.size(); ++i)
      clip->events.push_back(readEvent(events[i], element("events", i), source));
  }

  float lastTime = 0;
  for (auto& track : clip->tracks) lastTime = std::max(lastTime, track.keys.back().time);
  for (auto& event : clip->events) lastTime = std::max(lastTime, event.time);
  if (json.contains("duration")) {
    clip->duration = readNumber(json["duration"], "duration", source);
    if (clip->duration < 0) source.fail("duration", "a duration cannot be negative");
    for (size_t i = 0; i < clip->tracks.size(); ++i)
      if (clip->tracks[i].keys.back().time > clip->duration)
        source.fail(element("tracks", i) + ".keys", "a key lies after the clip's duration");
    for (size_t i = 0; i < clip->events.size(); ++i)
      if (clip->events[i].time > clip->duration)
        source.fail(element("events", i) + ".time",
                    "the event lies after the clip's duration and would never fire");
  } else {
    clip->duration = lastTime;
  }
  if (clip->loop && clip->duration <= 0) source.fail("duration", "a looping clip needs a duration above 0");

  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return clip;
}

}  // namespace barn
