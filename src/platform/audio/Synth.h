#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/serialization/JsonReader.h"

namespace barn {

// Our small synthesiser: the game's sound effects and music loops are described in content
// as layers of oscillators and rendered to samples when the clip loads.
//
//   {"type": "SynthClip", "volume": 0.8, "layers": [
//     {"wave": "square", "frequency": 988, "duration": 0.07, "envelope": {"release": 0.03}},
//     {"wave": "square", "frequency": 1319, "start": 0.07, "duration": 0.2}]}
//
// A layer is either a tone (frequency, optional sweep to frequencyEnd over its duration) or a
// note sequence ("notes": "C5 E5 G5:2 - C6", beats after the colon, "-" a rest, at "tempo").

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
  float attack = 0.005f;  // seconds from silence to full level
  float decay = 0.0f;     // seconds from full level down to the sustain level
  float sustain = 1.0f;   // level held until the note is released (0..1)
  float release = 0.02f;  // seconds to fall silent; the note's length includes it
};

struct SynthNote {
  float frequency = 0;  // 0: a rest
  float beats = 1;
};

struct SynthLayer {
  Waveform wave = Waveform::Sine;
  float start = 0;     // seconds into the clip
  float duration = 0;  // tones; a note sequence's length follows from its notes
  float frequency = 440;
  float frequencyEnd = 0;  // 0: no sweep
  bool exponentialSweep = true;
  float volume = 1;
  float duty = 0.5f;       // square waves: the high part of each cycle
  float lowpass = 0;       // Hz, 0: off; softens noise into thuds and whooshes
  float lowpassEnd = 0;    // 0: no cutoff sweep
  float vibratoRate = 0;   // Hz
  float vibratoDepth = 0;  // semitones
  Envelope envelope;
  std::vector<SynthNote> notes;
  float tempo = 120;        // beats per minute
  float gate = 0.9f;        // part of each note's beat length that sounds
  int repeat = 1;           // the note sequence played this many times
  uint32_t noiseStart = 1;  // where the noise sequence starts

  // Seconds from the layer's start to its end.
  float length() const;
};

struct SynthDescription {
  int sampleRate = 44100;
  float duration = 0;  // 0: until the last layer ends
  float volume = 1;
  std::vector<SynthLayer> layers;

  float length() const;
};

// Reads a description; unknown members and out-of-range values are errors, never ignored:
// a ContentError naming the field ("layers[1].wave"). A bare document names no file.
SynthDescription parseSynth(const JsonNode& json);
SynthDescription parseSynth(const nlohmann::json& json);
// Mono samples in -1..1.
std::vector<float> renderSynth(const SynthDescription& description);
// The number of samples renderSynth gives, without rendering.
size_t synthFrames(const SynthDescription& description);
// "A4" = 440 Hz, "C#5", "Eb3", "c4"; nothing for anything else.
std::optional<float> noteFrequency(std::string_view name);

}  // namespace barn
