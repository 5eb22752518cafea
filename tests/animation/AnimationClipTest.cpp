/*
 * Checks how clip and controller JSON becomes objects, and which value a track gives at a time.
 * The parsed text is read through a TestAnimationSource, which supplies the file path that errors
 * report and the assets that the content may name. Well-formed content is compared with the fields
 * that were read. Malformed content goes through two tables, which pair a JSON text with the field
 * that the thrown ContentError must name. Assets have to be in the source before reading starts,
 * because a path absent from its map throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animation/AnimationTestSupport.h"
#include "platform/animation/AnimationClip.h"
#include "platform/animation/AnimatorController.h"

namespace barn {
namespace {

using nlohmann::json;
using testing_support::clipFrom;
using testing_support::TestAnimationSource;

// An asset that is not a clip. It gives an event argument something to point at, and gives a
// controller state a file of the wrong type to refuse.
struct Marker : Asset {};

// The events are listed out of time order, and the second track leaves out its path and its alpha,
// so the test covers sorting and defaults as well as parsing.
TEST(AnimationClipReading, ReadsTracksEventsAndEveryArgumentKind) {
  TestAnimationSource source("animation/hud/LoadAuto.json");
  source.assets["assets/SOPlayer.json"] = std::make_unique<Marker>();
  auto clip = AnimationClip::fromJson(json::parse(R"({
    "type": "AnimationClip", "loop": true,
    "tracks": [
      {"path": "persona/mesh", "property": "position", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 1, 0]}]},
      {"property": "color", "keys": [{"time": 0, "value": [1, 0, 0]}]}
    ],
    "events": [
      {"time": 0.75, "function": "Last"},
      {"time": 0.25, "function": "I", "argument": {"int": 3}},
      {"time": 0.25, "function": "F", "argument": {"float": 0.5}},
      {"time": 0.3, "function": "S", "argument": {"string": "bind"}},
      {"time": 0.3, "function": "B", "argument": {"bool": true}},
      {"time": 0.4, "function": "O", "argument": {"object": "persona"}},
      {"time": 0.4, "function": "A", "argument": {"asset": "assets/SOPlayer.json"}},
      {"time": 0.5, "function": "N", "argument": null}
    ]})"),
                                      source);
  // The name comes from the file name in the source's path, without folder or extension.
  EXPECT_EQ(clip->clipName(), "LoadAuto");
  EXPECT_TRUE(clip->loop);
  EXPECT_FLOAT_EQ(clip->duration, 0.75f);  // the last event, as no duration is given
  ASSERT_EQ(clip->tracks.size(), 2u);
  EXPECT_EQ(clip->tracks[0].path, "persona/mesh");
  EXPECT_EQ(clip->tracks[0].kind, TrackProperty::Position);
  // A track without a path gets an empty one, which means the animated object itself.
  EXPECT_EQ(clip->tracks[1].path, "");
  EXPECT_EQ(clip->tracks[1].components, 4);
  EXPECT_FLOAT_EQ(clip->tracks[1].keys[0].value[3], 1.0f);  // colour without alpha is opaque

  std::vector<std::string> order;
  for (auto& e : clip->events) order.push_back(e.function);
  EXPECT_EQ(order, (std::vector<std::string>{"I", "F", "S", "B", "O", "A", "N", "Last"}));
  EXPECT_EQ(std::get<int>(clip->events[0].argument), 3);
  EXPECT_FLOAT_EQ(std::get<float>(clip->events[1].argument), 0.5f);
  EXPECT_EQ(std::get<std::string>(clip->events[2].argument), "bind");
  EXPECT_TRUE(std::get<bool>(clip->events[3].argument));
  // An object argument is kept as a path, since a clip is read without a scene in which to look
  // the object up.
  EXPECT_EQ(clip->events[4].objectPath.value_or("?"), "persona");
  // The clip holds a plain pointer to the very asset in the source's map. The map owns it, so the
  // source must outlive this check.
  EXPECT_EQ(std::get<Asset*>(clip->events[5].argument), source.assets["assets/SOPlayer.json"].get());
  // An explicit null argument reads the same as having no argument.
  EXPECT_EQ(argKindOf(clip->events[6].argument), ArgKind::None);
}

// One malformed clip text and the place its error must point to. An empty place means the document
// as a whole, as when the top level is an array.
struct BadClip {
  const char* json;
  const char* where;  // the field the error must name
};

class AnimationClipErrors : public ::testing::TestWithParam<BadClip> {};

// The file is the default path that clipFrom gives its source. FAIL leaves the test at once when
// no error is thrown, so an accepted text cannot pass unnoticed.
TEST_P(AnimationClipErrors, NameTheFileAndTheField) {
  try {
    clipFrom(json::parse(GetParam().json));
    FAIL() << "accepted " << GetParam().json;
  } catch (const ContentError& error) {
    EXPECT_EQ(error.location().file, "animation/test.json") << error.what();
    EXPECT_EQ(error.location().field, GetParam().where) << error.what();
    EXPECT_FALSE(error.reason().empty());
  }
}

// Places use dots for members and zero-based brackets for list items. Some rows break a rule
// between values rather than a type: a looping clip needs a duration above 0, key times may not go
// back (1 then 0.5 blames keys[1].time), and neither a key at 2 nor an event at 1.5 fits a
// duration of 1. Misspelt members such as "durration" and "stepp" are refused instead of ignored,
// and an argument may hold only one kind.
INSTANTIATE_TEST_SUITE_P(
    Fields, AnimationClipErrors,
    ::testing::Values(
        BadClip{R"([1, 2])", ""}, BadClip{R"({"durration": 1})", "durration"},
        BadClip{R"({"duration": "long"})", "duration"}, BadClip{R"({"duration": -1})", "duration"},
        BadClip{R"({"loop": true, "duration": 0})", "duration"},
        BadClip{R"({"tracks": [{"keys": [{"time": 0, "value": 1}]}]})", "tracks[0].property"},
        BadClip{R"({"tracks": [{"property": "alpha", "keys": []}]})", "tracks[0].keys"},
        BadClip{R"({"tracks": [{"property": "position", "keys": [{"time": 0, "value": [1, 2]}]}]})",
                "tracks[0].keys[0].value"},
        BadClip{R"({"tracks": [{"property": "active", "keys": [{"time": 0, "value": 1}]}]})",
                "tracks[0].keys[0].value"},
        BadClip{
            R"({"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1}, {"time": 1, "value": true}]}]})",
            "tracks[0].keys[1].value"},
        BadClip{
            R"({"tracks": [{"property": "alpha", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 0}]}]})",
            "tracks[0].keys[1].time"},
        BadClip{R"({"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": [1, 2, 3, 4, 5]}]}]})",
                "tracks[0].keys[0].value"},
        BadClip{R"({"tracks": [{"property": "alpha", "keys": [{"time": 0, "value": 1, "stepp": true}]}]})",
                "tracks[0].keys[0].stepp"},
        BadClip{R"({"duration": 1, "tracks": [{"property": "alpha", "keys": [{"time": 2, "value": 1}]}]})",
                "tracks[0].keys"},
        BadClip{R"({"events": [{"time": 0.5}]})", "events[0].function"},
        BadClip{R"({"events": [{"time": -0.5, "function": "F"}]})", "events[0].time"},
        BadClip{R"({"duration": 1, "events": [{"time": 1.5, "function": "F"}]})", "events[0].time"},
        BadClip{R"({"events": [{"time": 0, "function": "F", "argument": {"int": 1.5}}]})",
                "events[0].argument.int"},
        BadClip{R"({"events": [{"time": 0, "function": "F", "argument": {"int": 1, "bool": true}}]})",
                "events[0].argument"},
        BadClip{R"({"events": [{"time": 0, "function": "F", "argument": {"vector": [1]}}]})",
                "events[0].argument.vector"},
        BadClip{R"({"events": [{"time": 0, "function": "F", "argument": 3}]})", "events[0].argument"}));

// The source made by clipFrom has no assets, so "nope.json" cannot be found. The failure has to
// come out of the reader rather than leave a null argument in the clip.
TEST(AnimationClipReading, AnAssetArgumentThatCannotLoadFailsTheClip) {
  EXPECT_THROW(clipFrom(json::parse(
                   R"({"events": [{"time": 0, "function": "F", "argument": {"asset": "nope.json"}}]})")),
               ContentError);
}

TEST(AnimationTrackSampling, InterpolatesLinearlyHoldsStepKeysAndBools) {
  auto clip = clipFrom(json::parse(R"({"tracks": [
    {"property": "alpha", "keys": [{"time": 1, "value": 0}, {"time": 2, "value": 1, "step": true}, {"time": 3, "value": 0}]},
    {"property": "active", "keys": [{"time": 0, "value": false}, {"time": 1, "value": true}]}]})"));
  struct Case {
    int track;
    float time;
    float expected;
  };
  // On track 0, time 0 lies before the first key and gives that key's value. At 1.25 the value is
  // a quarter of the way from 0 to 1. The key at 2 is a step key, so 2.9 still gives 1 and the
  // drop to 0 comes exactly at 3. Time 9 holds the last value. Track 1 is bool and does not blend:
  // 0.99 still gives 0, and 1.0 gives 1.
  for (Case c : {Case{0, 0.0f, 0.0f}, Case{0, 1.25f, 0.25f}, Case{0, 2.0f, 1.0f}, Case{0, 2.9f, 1.0f},
                 Case{0, 3.0f, 0.0f}, Case{0, 9.0f, 0.0f}, Case{1, 0.99f, 0.0f}, Case{1, 1.0f, 1.0f}}) {
    // No case expects -1, so a sample call that writes nothing is caught.
    float value = -1;
    clip->tracks[static_cast<size_t>(c.track)].sample(c.time, &value);
    EXPECT_FLOAT_EQ(value, c.expected) << "track " << c.track << " at " << c.time;
  }
}

// One malformed controller text and the field its error must name, in the same notation as
// BadClip.
struct BadController {
  const char* json;
  const char* where;
};

class AnimatorControllerErrors : public ::testing::TestWithParam<BadController> {};

TEST_P(AnimatorControllerErrors, NameTheFileAndTheField) {
  TestAnimationSource source("animation/hud/Hud.json");
  // This clip has to loop, because one row checks that a state with a looping clip may not have a
  // next state.
  source.assets["animation/loop.json"] = clipFrom(json::parse(R"({"loop": true, "duration": 1})"));
  // This asset loads but is not a clip, so the row that uses it reaches the type check instead of
  // failing as a missing file.
  source.assets["assets/other.json"] = std::make_unique<Marker>();
  try {
    AnimatorController::fromJson(json::parse(GetParam().json), source);
    FAIL() << "accepted " << GetParam().json;
  } catch (const ContentError& error) {
    // The error names the controller's file even when the mistake is inside an inline clip,
    // because that clip has no file of its own.
    EXPECT_EQ(error.location().file, "animation/hud/Hud.json") << error.what();
    EXPECT_EQ(error.location().field, GetParam().where) << error.what();
    EXPECT_FALSE(error.reason().empty());
  }
}

// An error in an inline clip carries the state's place in front, giving
// states[0].clip.events[0].time. A next state on a looping clip is refused because such a clip has
// no end to leave from. Parameters must be bool, transitions may use only declared parameters and
// existing states, and a missing "from" is an error, not a short form of "*".
INSTANTIATE_TEST_SUITE_P(
    Fields, AnimatorControllerErrors,
    ::testing::Values(
        BadController{R"({})", "states"}, BadController{R"({"states": []})", "states"},
        BadController{R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1].name"},
        BadController{R"({"states": [{"name": "A", "next": "B"}]})", "states[0].next"},
        BadController{R"({"states": [{"name": "A", "clip": "animation/loop.json", "next": "A"}]})",
                      "states[0].next"},
        BadController{R"({"states": [{"name": "A", "clip": "assets/other.json"}]})", "states[0].clip"},
        BadController{R"({"states": [{"name": "A", "clip": 5}]})", "states[0].clip"},
        BadController{R"({"states": [{"name": "A", "clip": {"events": [{"time": "x", "function": "F"}]}}]})",
                      "states[0].clip.events[0].time"},
        BadController{R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState"},
        BadController{R"({"states": [{"name": "A"}], "parameters": {"Action": 1}})", "parameters.Action"},
        BadController{
            R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "parameter": "Action"}]})",
            "transitions[0].parameter"},
        BadController{R"({"states": [{"name": "A"}], "parameters": {"P": true},
                          "transitions": [{"from": "*", "to": "B", "parameter": "P"}]})",
                      "transitions[0].to"},
        BadController{R"({"states": [{"name": "A"}], "parameters": {"P": true},
                          "transitions": [{"to": "A", "parameter": "P"}]})",
                      "transitions[0].from"}));

// The first state names "idle" before that state has been listed, so names can only be turned into
// indices once the whole state list is known.
TEST(AnimatorControllerReading, InlineAndFileClipsNextAndTransitions) {
  TestAnimationSource source("animation/player/Player.json");
  source.assets["animation/player/Idle.json"] = clipFrom(json::parse(R"({"loop": true, "duration": 1})"));
  auto controller = AnimatorController::fromJson(json::parse(R"({
    "defaultState": "idle", "parameters": {"Action": false},
    "states": [{"name": "Stunned", "clip": {"duration": 0.5}, "next": "idle"},
               {"name": "idle", "clip": "animation/player/Idle.json"},
               {"name": "Empty"}],
    "transitions": [{"from": "*", "to": "Empty", "parameter": "Action", "value": true}]})"),
                                                 source);
  // States are referred to by their index in the list: "idle" is second, hence 1, both here and as
  // the next state of "Stunned".
  EXPECT_EQ(controller->defaultState, 1);
  EXPECT_EQ(controller->states[0].next, 1);
  ASSERT_NE(controller->states[0].clip, nullptr);
  // An inline clip has no file name to use, so it takes the name of its state.
  EXPECT_EQ(controller->states[0].clip->clipName(), "Stunned");
  // A clip named by path is the source's own object, not a copy, whereas the inline clip above
  // belongs to the controller's own text.
  EXPECT_EQ(controller->states[1].clip, source.assets["animation/player/Idle.json"].get());
  // A state may go without a clip, so code that uses this pointer must allow for null.
  EXPECT_EQ(controller->states[2].clip, nullptr);
  ASSERT_EQ(controller->transitions.size(), 1u);
  EXPECT_EQ(controller->transitions[0].from, AnimatorTransition::kAnyState);
  EXPECT_EQ(controller->parameterIndex("Action"), 0);
}

}  // namespace
}  // namespace barn
