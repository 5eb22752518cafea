/*
 * Takes sound descriptions from JSON text to samples and checks what comes out at each stage.
 * parseSynth turns the JSON into a description or throws a ContentError naming the faulty member,
 * and renderSynth turns that description into a vector of float samples. The render tests judge
 * those samples by measurement, with peak and measuredFrequency over chosen sample windows, so
 * window bounds, sample rates and durations in a test must be changed together. The last tests go
 * through makeSynthClip, which wraps the same parse and render in an AudioClip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/AudioTestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/Synth.h"

namespace barn {
namespace {

using nlohmann::json;
using namespace audiotest;

struct NoteCase {
  const char* name;
  float frequency;  // 0: not a note
};

// Pitches count semitones from A4 at 440 Hz, each a factor of 2^(1/12). C4 lies nine below: 440 *
// 2^(-9/12) = 261.626. C#5 and Db5 are the same key, four above, so both expect 554.365.
TEST(SynthNotes, NamesGiveEqualTemperedPitches) {
  const NoteCase cases[] = {
      {"A4", 440.0f},    {"a4", 440.0f},    {"A5", 880.0f},    {"A3", 220.0f},   {"C4", 261.626f},
      {"C#5", 554.365f}, {"Db5", 554.365f}, {"Bb3", 233.082f}, {"G0", 24.4997f}, {"H4", 0},
      {"C", 0},          {"C10", 0},        {"", 0},           {"C#", 0},        {"E#x", 0},
  };
  for (const auto& c : cases) {
    auto frequency = noteFrequency(c.name);
    if (c.frequency == 0) {
      // Text that is no note gives an empty optional, not a frequency of zero.
      EXPECT_FALSE(frequency.has_value()) << c.name;
    } else {
      // Must be an ASSERT, since the next check dereferences the optional.
      ASSERT_TRUE(frequency.has_value()) << c.name;
      EXPECT_NEAR(*frequency, c.frequency, 0.01f) << c.name;
    }
  }
}

// `where` is the full path of the member to blame: dots between names, and list positions counted
// from zero.
struct BadCase {
  const char* json;
  const char* where;
};

TEST(SynthParse, MalformedDescriptionsNameTheFaultyMember) {
  // A member that is absent is named as if it were there: in the case with two layers the first is
  // valid and the second lacks its length, giving "layers[1].duration". Unknown members, such as
  // "volum" or "hold", are errors too, not ignored. The case with duration 100 and start 30 blames
  // the layer as a whole, not either member.
  const BadCase cases[] = {
      {R"({"type": "SynthClip"})", "layers"},
      {R"({"layers": []})", "layers"},
      {R"({"layers": [{"wave": "sine", "duration": 0.1}], "volum": 1})", "volum"},
      {R"({"layers": [{"wave": "organ", "duration": 0.1}]})", "layers[0].wave"},
      {R"({"layers": [{"duration": 0.1}, {"wave": "sine"}]})", "layers[1].duration"},
      {R"({"layers": [{"duration": -1}]})", "layers[0].duration"},
      {R"({"layers": [{"duration": 0.1, "frequency": "high"}]})", "layers[0].frequency"},
      {R"({"layers": [{"duration": 0.1, "volume": 1.5}]})", "layers[0].volume"},
      {R"({"layers": [{"duration": 0.1, "envelope": {"attack": 0.1, "hold": 1}}]})",
       "layers[0].envelope.hold"},
      {R"({"layers": [{"duration": 0.1, "envelope": {"sustain": 2}}]})", "layers[0].envelope.sustain"},
      {R"({"layers": [{"duration": 0.1, "sweep": "cubic"}]})", "layers[0].sweep"},
      {R"({"layers": [{"duration": 0.1, "tempo": 100}]})", "layers[0].tempo"},
      {R"({"layers": [{"duration": 0.1, "lowpassEnd": 300}]})", "layers[0].lowpassEnd"},
      {R"({"layers": [{"notes": "C4 X4"}]})", "layers[0].notes"},
      {R"({"layers": [{"notes": "C4:0"}]})", "layers[0].notes"},
      {R"({"layers": [{"notes": "  "}]})", "layers[0].notes"},
      {R"({"layers": [{"notes": "C4", "frequency": 300}]})", "layers[0].frequency"},
      {R"({"layers": [{"notes": "C4", "repeat": 1.5}]})", "layers[0].repeat"},
      {R"({"sampleRate": 1000, "layers": [{"duration": 0.1}]})", "sampleRate"},
      {R"({"layers": [{"duration": 100, "start": 30}]})", "layers[0]"},
      {R"({"layers": ["sine"]})", "layers[0]"},
  };
  for (const auto& c : cases) {
    try {
      parseSynth(json::parse(c.json));
      // Reached only when nothing was thrown. It records the failure without leaving the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const ContentError& error) {
      // Compares the whole path for equality, so blaming the enclosing layer where a member was
      // expected fails.
      EXPECT_EQ(error.location().field, c.where) << c.json << ": " << error.what();
      EXPECT_FALSE(error.reason().empty());
    }
  }
}

// A faulty description throws out of the calling test rather than returning an empty vector.
std::vector<float> render(const char* text) {
  return renderSynth(parseSynth(json::parse(text)));
}

TEST(SynthRender, ToneHasItsFrequencyLengthAndSoftEdges) {
  auto samples = render(R"({"sampleRate": 8000, "layers": [{"wave": "sine", "frequency": 440, "duration": 0.5,
                           "envelope": {"attack": 0.01, "release": 0.05}}]})");
  // 0.5 s * 8000 samples a second.
  ASSERT_EQ(samples.size(), 4000u);
  // The window runs from 0.1 s to 0.4 s, clear of the attack (the first 80 samples) and of the
  // release (the last 400), so only the steady tone is measured.
  EXPECT_NEAR(measuredFrequency(samples, 8000, 800, 3200), 440.0, 5.0);
  EXPECT_NEAR(peak(samples, 800, 3200), 1.0f, 0.01f);
  // Fades in and out instead of clicking.
  EXPECT_LT(peak(samples, 0, 20), 0.25f);
  // From sample 3990 on, just the last 10 of the release's 400 samples are left.
  EXPECT_LT(peak(samples, 3990), 0.02f);
}

TEST(SynthRender, SweepGlidesBetweenItsFrequencies) {
  auto samples = render(R"({"sampleRate": 16000, "layers": [{"wave": "triangle", "frequency": 200,
                           "frequencyEnd": 800, "duration": 1.0}]})");
  // Each window covers a tenth of the one-second sweep, during which the pitch keeps moving, so
  // the result is an average near the window's middle, at 0.05 s and 0.95 s. Hence the wide
  // tolerances.
  double early = measuredFrequency(samples, 16000, 0, 1600);
  double late = measuredFrequency(samples, 16000, 14400, 16000);
  EXPECT_NEAR(early, 215, 25);  // around 200 * 4^0.05
  EXPECT_NEAR(late, 745, 60);   // around 200 * 4^0.95
}

TEST(SynthRender, LayersStartWhereTheySayAndTheClipEndsWithTheLast) {
  auto samples = render(R"({"sampleRate": 8000, "layers": [
      {"wave": "square", "frequency": 500, "duration": 0.1},
      {"wave": "square", "frequency": 1000, "start": 0.2, "duration": 0.1}]})");
  // The clip ends with the later layer: (0.2 + 0.1) s * 8000 = 2400 samples.
  ASSERT_EQ(samples.size(), 2400u);
  EXPECT_GT(peak(samples, 0, 800), 0.5f);
  // The first layer stops at sample 800 and the second starts at 1600. Nothing is mixed in
  // between, so the gap is exactly zero.
  EXPECT_EQ(peak(samples, 820, 1600), 0.0f);
  EXPECT_GT(peak(samples, 1600, 2400), 0.5f);
}

TEST(SynthRender, NoteSequenceFollowsTempoRestsAndRepeats) {
  // 240 beats per minute: a quarter second per beat; "-" is a silent beat.
  auto samples = render(R"({"sampleRate": 8000, "layers": [{"wave": "sine", "notes": "A4 - A5:2",
                           "tempo": 240, "gate": 1, "repeat": 2}]})");
  ASSERT_EQ(samples.size(), 16000u);  // (1 + 1 + 2) beats * 0.25 s * 2
  // A beat is 2000 samples here: A4 fills 0 to 2000, the rest 2000 to 4000, A5 its two beats from
  // 4000 to 8000, and the repeat begins at 8000. The windows keep a little inside those edges.
  EXPECT_NEAR(measuredFrequency(samples, 8000, 200, 1800), 440.0, 10.0);
  EXPECT_EQ(peak(samples, 2010, 3990), 0.0f);
  EXPECT_NEAR(measuredFrequency(samples, 8000, 4200, 7800), 880.0, 10.0);
  EXPECT_NEAR(measuredFrequency(samples, 8000, 8200, 9800), 440.0, 10.0);
}

TEST(SynthRender, NoiseRepeatsForItsStartValueAndDiffersForAnother) {
  // Not valid JSON until START is replaced by a number.
  const char* base = R"({"sampleRate": 8000, "layers": [{"wave": "noise", "frequency": 8000, "duration": 0.1,
                        "noiseStart": START}]})";
  auto withStart = [&](const char* start) {
    std::string text = base;
    text.replace(text.find("START"), 5, start);
    return render(text.c_str());
  };
  // Whole vectors are compared exactly, so one render's noise must not depend on renders made
  // before it.
  EXPECT_EQ(withStart("7"), withStart("7"));
  EXPECT_NE(withStart("7"), withStart("8"));
  EXPECT_GT(peak(withStart("7")), 0.5f);
}

TEST(SynthRender, LowpassSoftensNoise) {
  // Mean step between neighbouring samples. Dividing by the size makes clips of different lengths
  // comparable; a fast jagged signal scores high, a slow smooth one near zero.
  auto roughness = [](const std::vector<float>& s) {
    double sum = 0;
    for (size_t i = 1; i < s.size(); ++i) sum += std::fabs(s[i] - s[i - 1]);
    return sum / static_cast<double>(s.size());
  };
  auto raw =
      render(R"({"sampleRate": 8000, "layers": [{"wave": "noise", "frequency": 8000, "duration": 0.2}]})");
  auto soft = render(
      R"({"sampleRate": 8000, "layers": [{"wave": "noise", "frequency": 8000, "duration": 0.2, "lowpass": 200}]})");
  EXPECT_LT(roughness(soft) * 5, roughness(raw));
}

TEST(SynthRender, LoudLayersAreKeptWithinRangeAndVolumeScales) {
  // Two equal waves in step: simply added, they could reach twice the level of one.
  auto loud = render(R"({"layers": [{"wave": "square", "frequency": 100, "duration": 0.05},
                                    {"wave": "square", "frequency": 100, "duration": 0.05}]})");
  EXPECT_LE(peak(loud), 1.0f);
  auto silent = render(R"({"volume": 0, "layers": [{"wave": "saw", "frequency": 300, "duration": 0.05}]})");
  EXPECT_EQ(peak(silent), 0.0f);
  auto fixed =
      render(R"({"duration": 0.3, "layers": [{"wave": "saw", "frequency": 300, "duration": 0.05}]})");
  // The clip's own duration wins over its 0.05 s layer. No rate is given, so 44100 applies: 0.3 *
  // 44100 = 13230 samples, and the added 0.5 makes the cast round instead of truncate.
  EXPECT_EQ(fixed.size(), static_cast<size_t>(0.3 * 44100 + 0.5));
}

TEST(SynthClipAsset, DescriptionBecomesAMonoClip) {
  const json description = json::parse(R"({"type": "SynthClip", "sampleRate": 22050,
                                           "layers": [{"frequency": 600, "duration": 0.25}]})");
  auto clip = makeSynthClip(JsonNode(description, JsonOrigin{"content/sounds/Beep.json"}));
  EXPECT_EQ(clip->sampleRate(), 22050);
  EXPECT_EQ(clip->channels(), 1);
  // 0.25 * 22050 is 5512.5, not a whole number of samples, so the length may be off by half a
  // sample, about 0.00002 s, well within the tolerance.
  EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);
  const json malformed = json::parse(R"({"layers": 3})");
  try {
    makeSynthClip(JsonNode(malformed, JsonOrigin{"content/sounds/Beep.json"}));
    ADD_FAILURE() << "accepted a clip without layers";
  } catch (const ContentError& error) {
    // The entire message is fixed here: file, member, what was expected and what was found.
    // Rewording it in the parser breaks this test.
    EXPECT_EQ(std::string(error.what()),
              "content/sounds/Beep.json: field \"layers\": expected a non-empty array, found 3");
  }
}

// A clip's length is known before its samples are made, and the samples it makes when asked are
// exactly those the synthesiser renders, at that length.
TEST(SynthClipAsset, SamplesMadeWhenFirstAskedMatchTheRender) {
  // The last layer ends at 0.25 s, so a length of 0.3 s can come only from the clip's own
  // duration.
  const char* text = R"({"type": "SynthClip", "duration": 0.3, "layers": [
                          {"wave": "saw", "frequency": 220, "frequencyEnd": 440, "duration": 0.2},
                          {"wave": "noise", "frequency": 8000, "start": 0.1, "duration": 0.15}]})";
  const json description = json::parse(text);
  auto clip = makeSynthClip(JsonNode(description, JsonOrigin{"content/sounds/Sweep.json"}));
  std::vector<float> expected = renderSynth(parseSynth(description));
  // Asked before the first call to samples(), so the count has to come from the description alone.
  // Keep this order.
  EXPECT_EQ(clip->frames(), expected.size());
  EXPECT_NEAR(clip->length(), 0.3f, 1e-4f);
  EXPECT_EQ(clip->samples(), expected);
  // The same address twice: the samples are kept after the first request, not made anew for each
  // call.
  EXPECT_EQ(&clip->samples(), &clip->samples());
}

}  // namespace
}  // namespace barn
