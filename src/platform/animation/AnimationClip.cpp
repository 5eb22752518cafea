/*
 * Turns a JSON clip into tracks of keyframes and a list of timed events, and samples a track at a
 * given time. fromJson() reads tracks and events first, then settles the duration against them and
 * finally sorts the events. The checks made while reading are what sampling relies on: a track has
 * at least one key, its key times never go down, and its keys share one component count. Bad input
 * is reported on the JSON node concerned, with the source's path as its origin.
 */
#include "platform/animation/AnimationClip.h"

#include <algorithm>
#include <limits>

#include "platform/animation/AnimationSource.h"

namespace barn {

AnimationSource::~AnimationSource() = default;

// Writes `components` floats to `out`, which must have room for them, and needs at least one key.
// Keys of 0 at 0 s and 10 at 2 s give 2.5 at 0.5 s (t = 0.25). Before the first key its value
// holds, after the last key the last value. Where two keys share a time, the later one in the list
// counts from that time on.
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
    // Bools are not blended, and a step key holds its value until the next key is reached.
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

// The match is exact, case included. Any other name becomes Custom and is accepted here, since
// only the target component can tell whether it has such a property.
TrackProperty propertyKind(const std::string& property) {
  if (property == "position") return TrackProperty::Position;
  if (property == "rotation") return TrackProperty::Rotation;
  if (property == "scale") return TrackProperty::Scale;
  if (property == "active") return TrackProperty::Active;
  if (property == "color") return TrackProperty::Color;
  return TrackProperty::Custom;
}

// Reads one key value; returns its component count and whether it is a bool.
std::pair<int, bool> readValue(const JsonNode& value, std::array<float, 4>& out) {
  if (value.isBool()) {
    out[0] = value.boolean() ? 1.0f : 0.0f;
    return {1, true};
  }
  if (value.isNumber()) {
    out[0] = value.number();
    return {1, false};
  }
  if (value.isArray()) {
    // Checked before the copy, because `out` has room for four floats only.
    if (value.size() == 0 || value.size() > 4) value.expected("1 to 4 numbers");
    value.forEachElement([&](size_t i, const JsonNode& number) { out[i] = number.number(); });
    return {static_cast<int>(value.size()), false};
  }
  value.expected("a number, a bool or an array of numbers");
}

AnimationTrack readTrack(const JsonNode& json) {
  json.allowOnly({"path", "property", "keys"});
  AnimationTrack track;
  track.path = json.stringOr("path", "");
  const JsonNode property = json.member("property");
  track.property = property.nonEmptyString();
  track.kind = propertyKind(track.property);

  const JsonNode keys = json.member("keys");
  keys.expectNonEmptyArray();
  keys.forEachElement([&](size_t i, const JsonNode& keyJson) {
    keyJson.allowOnly({"time", "value", "step"});
    Keyframe key;
    const JsonNode time = keyJson.member("time");
    key.time = time.number();
    if (key.time < 0) time.fail("a key time cannot be negative");
    // The binary search in sample() needs ascending times. Equal times are allowed and make the
    // value jump at that instant.
    if (!track.keys.empty() && key.time < track.keys.back().time) time.fail("key times must not go down");
    key.step = keyJson.booleanOr("step", false);
    const JsonNode value = keyJson.member("value");
    auto [count, boolean] = readValue(value, key.value);

    switch (track.kind) {
      case TrackProperty::Position:
      case TrackProperty::Rotation:
      case TrackProperty::Scale:
        if (count != 3 || boolean) value.fail("'" + track.property + "' takes [x, y, z]");
        break;
      case TrackProperty::Active:
        if (!boolean) value.fail("'active' takes true or false");
        break;
      case TrackProperty::Color:
        if (boolean || count < 3) value.fail("'color' takes [r, g, b] or [r, g, b, a]");
        // A missing alpha becomes opaque and the count is raised to 4, so [r, g, b] and [r, g, b,
        // a] keys can share a track and pass the shape check below.
        if (count == 3) key.value[3] = 1.0f;
        count = 4;
        break;
      case TrackProperty::Custom:
        break;
    }
    // The first key fixes the shape of the track. For a Custom property this is the only shape
    // rule beyond the 1 to 4 numbers of readValue().
    if (i == 0) {
      track.components = count;
      track.boolean = boolean;
    } else if (count != track.components || boolean != track.boolean) {
      value.fail("every key of a track needs a value of the same shape as the first");
    }
    track.keys.push_back(key);
  });
  return track;
}

OpArg readArgument(const JsonNode& json, AnimationSource& source, std::optional<std::string>& objectPath) {
  json.expectObject();
  if (json.size() != 1) json.fail("expected exactly one of int, float, string, bool, object, asset");
  OpArg argument;
  json.forEachMember([&](const std::string& kind, const JsonNode& value) {
    if (kind == "int") {
      argument = value.integer<int>();
    } else if (kind == "float") {
      argument = value.number();
    } else if (kind == "string") {
      argument = value.string();
    } else if (kind == "bool") {
      argument = value.boolean();
    } else if (kind == "object") {
      // An object is not looked up while loading: its path goes out through objectPath, and the
      // argument holds an empty reference of the right type. An asset, by contrast, is loaded
      // right here.
      objectPath = value.string();
      argument = Ref<SceneObject>();
    } else if (kind == "asset") {
      argument = &source.loadAsset(value.nonEmptyString());
    } else {
      value.fail("unknown argument kind (int, float, string, bool, object or asset)");
    }
  });
  return argument;
}

AnimationEvent readEvent(const JsonNode& json, AnimationSource& source) {
  json.allowOnly({"time", "function", "argument"});
  AnimationEvent event;
  const JsonNode time = json.member("time");
  event.time = time.number();
  if (event.time < 0) time.fail("an event time cannot be negative");
  event.function = json.member("function").nonEmptyString();
  // An explicit null counts the same as no argument.
  if (std::optional<JsonNode> argument = json.find("argument"); argument && !argument->isNull())
    event.argument = readArgument(*argument, source, event.objectPath);
  return event;
}

}  // namespace

std::unique_ptr<AnimationClip> AnimationClip::fromJson(const nlohmann::json& json, AnimationSource& source) {
  return fromJson(JsonNode(json, JsonOrigin{source.path(), {}, {}}), source);
}

std::unique_ptr<AnimationClip> AnimationClip::fromJson(const JsonNode& json, AnimationSource& source) {
  json.allowOnly({"type", "name", "duration", "loop", "tracks", "events"});
  auto clip = std::make_unique<AnimationClip>();
  clip->setPath(source.path());
  if (std::optional<JsonNode> name = json.find("name")) clip->setClipName(name->string());
  clip->loop = json.booleanOr("loop", false);

  if (std::optional<JsonNode> tracks = json.find("tracks"))
    tracks->forEachElement([&](size_t, const JsonNode& track) { clip->tracks.push_back(readTrack(track)); });
  if (std::optional<JsonNode> events = json.find("events"))
    events->forEachElement(
        [&](size_t, const JsonNode& event) { clip->events.push_back(readEvent(event, source)); });

  // The latest key or event sets the length when the file gives none: keys up to 1.5 and an event
  // at 2 make a duration of 2. back() is valid because readTrack() refuses a track without keys.
  float lastTime = 0;
  for (auto& track : clip->tracks) lastTime = std::max(lastTime, track.keys.back().time);
  for (auto& event : clip->events) lastTime = std::max(lastTime, event.time);
  std::optional<JsonNode> duration = json.find("duration");
  if (duration) {
    clip->duration = duration->number();
    if (clip->duration < 0) duration->fail("a duration cannot be negative");
    for (size_t i = 0; i < clip->tracks.size(); ++i)
      if (clip->tracks[i].keys.back().time > clip->duration)
        json.member("tracks").element(i).member("keys").fail("a key lies after the clip's duration");
    for (size_t i = 0; i < clip->events.size(); ++i)
      if (clip->events[i].time > clip->duration)
        json.member("events").element(i).member("time").fail(
            "the event lies after the clip's duration and would never fire");
  } else {
    clip->duration = lastTime;
  }
  // The error points at the duration if the file has one, otherwise at the clip as a whole.
  if (clip->loop && clip->duration <= 0)
    (duration ? *duration : json).fail("a looping clip needs a duration above 0");

  // Sorting has to come after the checks above, which use an event's index to find its node in the
  // file. A stable sort keeps events of the same time in file order.
  std::stable_sort(clip->events.begin(), clip->events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return clip;
}

}  // namespace barn
