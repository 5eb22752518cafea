/*
 * Turns a JSON description into mono samples in two stages. parseSynth checks ranges and fills
 * plain structs through readLayer, readNotes and readEnvelope; renderSynth relies on those ranges,
 * for instance when it divides by the tempo. Rendering sizes one buffer from the description's
 * length, lets renderVoice add each tone or note into it, and clamps only after everything is
 * summed. Each voice has its own oscillator and filter state, so voices meet only in the output
 * buffer.
 */
#include "platform/audio/Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

namespace barn {

namespace {

constexpr float kMaxSeconds = 120.0f;  // longer than any loop the game needs
constexpr double kTwoPi = 2.0 * std::numbers::pi;

constexpr std::pair<const char*, Waveform> kWaveNames[] = {{"sine", Waveform::Sine},
                                                           {"square", Waveform::Square},
                                                           {"triangle", Waveform::Triangle},
                                                           {"saw", Waveform::Saw},
                                                           {"noise", Waveform::Noise}};

constexpr std::pair<const char*, bool> kSweepNames[] = {{"exponential", true}, {"linear", false}};

Envelope readEnvelope(const JsonNode& layer) {
  Envelope envelope;
  std::optional<JsonNode> json = layer.find("envelope");
  if (!json) return envelope;
  json->allowOnly({"attack", "decay", "sustain", "release"});
  envelope.attack = json->numberOr("attack", envelope.attack, 0, kMaxSeconds);
  envelope.decay = json->numberOr("decay", envelope.decay, 0, kMaxSeconds);
  envelope.sustain = json->numberOr("sustain", envelope.sustain, 0, 1);
  envelope.release = json->numberOr("release", envelope.release, 0, kMaxSeconds);
  return envelope;
}

std::vector<SynthNote> readNotes(const JsonNode& json) {
  std::vector<SynthNote> notes;
  const std::string& text = json.string();
  size_t pos = 0;
  while (pos < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[pos]))) {
      ++pos;
      continue;
    }
    size_t end = pos;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end]))) ++end;
    std::string token = text.substr(pos, end - pos);
    pos = end;
    SynthNote note;
    std::string name = token;
    if (auto colon = token.find(':'); colon != std::string::npos) {
      name = token.substr(0, colon);
      std::string beats = token.substr(colon + 1);
      char* parsedEnd = nullptr;
      double value = std::strtod(beats.c_str(), &parsedEnd);
      // The negated comparison also refuses NaN, which strtod accepts as text and which would slip
      // past a plain value <= 0 test. *parsedEnd catches trailing characters, as in "C4:2x".
      if (beats.empty() || *parsedEnd != '\0' || !(value > 0) || value > 64)
        json.fail("the note \"" + token + "\" needs a length in beats above 0 and up to 64");
      note.beats = static_cast<float>(value);
    }
    // A rest keeps the default frequency of 0, which renderSynth skips while still advancing the
    // time.
    if (name != "-") {
      auto frequency = noteFrequency(name);
      if (!frequency) json.fail("\"" + name + "\" is not a note (write C4, F#5, Bb3 or - for a rest)");
      note.frequency = *frequency;
    }
    notes.push_back(note);
  }
  if (notes.empty()) json.fail("the note sequence is empty");
  return notes;
}

SynthLayer readLayer(const JsonNode& json) {
  json.allowOnly({"wave", "start", "duration", "frequency", "frequencyEnd", "sweep", "volume", "duty",
                  "lowpass", "lowpassEnd", "vibratoRate", "vibratoDepth", "envelope", "notes", "tempo",
                  "gate", "repeat", "noiseStart"});
  SynthLayer layer;
  if (std::optional<JsonNode> wave = json.find("wave"))
    layer.wave = wave->enumeration(JsonNames<Waveform>(kWaveNames));
  layer.start = json.numberOr("start", 0, 0, kMaxSeconds);
  layer.volume = json.numberOr("volume", 1, 0, 1);
  layer.duty = json.numberOr("duty", 0.5f, 0.01f, 0.99f);
  layer.lowpass = json.numberOr("lowpass", 0, 0, 20000);
  layer.lowpassEnd = json.numberOr("lowpassEnd", 0, 0, 20000);
  if (layer.lowpassEnd > 0 && layer.lowpass <= 0)
    json.member("lowpassEnd").fail("a cutoff sweep needs a starting \"lowpass\"");
  layer.vibratoRate = json.numberOr("vibratoRate", 0, 0, 50);
  layer.vibratoDepth = json.numberOr("vibratoDepth", 0, 0, 12);
  layer.envelope = readEnvelope(json);
  layer.noiseStart = static_cast<uint32_t>(json.integerOr("noiseStart", 1, 1, 2147483647));
  if (std::optional<JsonNode> sweep = json.find("sweep"))
    layer.exponentialSweep = sweep->enumeration(JsonNames<bool>(kSweepNames));

  if (std::optional<JsonNode> notes = json.find("notes")) {
    for (const char* toneOnly : {"frequency", "frequencyEnd", "duration", "sweep"})
      if (json.has(toneOnly))
        json.member(toneOnly).fail("a note sequence takes its pitches and lengths from its notes");
    layer.notes = readNotes(*notes);
    layer.tempo = json.numberOr("tempo", 120, 10, 600);
    layer.gate = json.numberOr("gate", 0.9f, 0.05f, 1);
    layer.repeat = static_cast<int>(json.integerOr("repeat", 1, 1, 256));
  } else {
    for (const char* notesOnly : {"tempo", "gate", "repeat"})
      if (json.has(notesOnly)) json.member(notesOnly).fail("only a note sequence (\"notes\") takes this");
    layer.duration = json.member("duration").number(0.001f, kMaxSeconds);
    layer.frequency = json.numberOr("frequency", 440, 1, 48000);
    layer.frequencyEnd = json.numberOr("frequencyEnd", 0, 1, 48000);
  }
  // Tests the end, not just the parts: a start of 100 s and a duration of 30 s are each in range
  // but end at 130 s. This also bounds the buffer renderSynth allocates.
  if (layer.start + layer.length() > kMaxSeconds)
    json.fail("the layer ends after " + std::to_string(static_cast<int>(kMaxSeconds)) + " s");
  return layer;
}

// Level of an ADSR envelope `t` seconds into a note released at `off`.
float envelopeLevel(const Envelope& e, float t, float off) {
  // Level while the note is held. The strict comparisons skip a stage of zero length, so neither
  // division sees a zero. With attack 0.1, decay 0.2 and sustain 0.5, time 0.2 is halfway through
  // the decay and gives 1 - 0.5 * 0.5 = 0.75.
  auto held = [&](float time) {
    if (time < e.attack) return time / e.attack;
    time -= e.attack;
    if (time < e.decay) return 1.0f - (1.0f - e.sustain) * (time / e.decay);
    return e.sustain;
  };
  if (t < off) return held(t);
  if (e.release <= 0) return 0.0f;
  float released = t - off;
  if (released >= e.release) return 0.0f;
  // The fade starts from the level reached at `off`, not from the sustain level, so a note
  // released during its attack or decay does not jump.
  return held(off) * (1.0f - released / e.release);
}

// Smooths the jump of a square or saw wave so it does not alias into harsh whistles.
double polyBlep(double phase, double step) {
  // Corrects the sample just after the wrap and, below, the one just before it; `step` is the
  // phase per sample. The correction climbs from -1 to 0 after the wrap and from 0 to 1 before it.
  // With step 0.1, phase 0.05 gives x = 0.5 and 0.5 + 0.5 - 0.25 - 1 = -0.25. A step of 0 meets
  // neither condition, so nothing is divided by it.
  if (phase < step) {
    double x = phase / step;
    return x + x - x * x - 1.0;
  }
  if (phase > 1.0 - step) {
    double x = (phase - 1.0) / step;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

// Generates the waveform of a single voice. It keeps a reference to the layer, which must outlive
// it. Each new oscillator starts again from the layer's noise seed, so repeated noise notes begin
// with the same values.
class Oscillator {
 public:
  Oscillator(const SynthLayer& layer, int sampleRate) : layer_(layer), sampleRate_(sampleRate) {
    noise_ = layer.noiseStart;
  }

  // One sample at `frequency`; advances the phase.
  float next(double frequency) {
    // Noise may pick a new value every sample; tones stay below the Nyquist frequency.
    double step = std::min(frequency / sampleRate_, layer_.wave == Waveform::Noise ? 1.0 : 0.5);
    double value = 0;
    switch (layer_.wave) {
      case Waveform::Sine:
        value = std::sin(kTwoPi * phase_);
        break;
      case Waveform::Square: {
        double duty = layer_.duty;
        value = phase_ < duty ? 1.0 : -1.0;
        // The wave rises at phase 0 and falls at `duty`, so the correction is added at the first
        // edge and subtracted, with the phase shifted, at the second. With duty 0.5 and a small
        // step, the sample at phase 0 becomes 1 - 1 = 0, midway through the jump.
        value += polyBlep(phase_, step);
        double shifted = phase_ - duty;
        if (shifted < 0) shifted += 1.0;
        value -= polyBlep(shifted, step);
        break;
      }
      case Waveform::Triangle:
        value = phase_ < 0.5 ? 4.0 * phase_ - 1.0 : 3.0 - 4.0 * phase_;
        break;
      case Waveform::Saw:
        value = 2.0 * phase_ - 1.0 - polyBlep(phase_, step);
        break;
      case Waveform::Noise:
        // A fresh random value each cycle of `frequency`: high frequencies hiss, low ones rumble.
        if (phase_ + step >= 1.0 || !noiseStarted_) {
          // The unsigned product wraps at 32 bits by definition. The top 24 bits are scaled to
          // -1..1 (1 excluded), and the result is held until the next cycle.
          noise_ = noise_ * 1664525u + 1013904223u;
          held_ = static_cast<double>(noise_ >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
          noiseStarted_ = true;
        }
        value = held_;
        break;
    }
    phase_ += step;
    // One subtraction is enough: phase_ was below 1 and step is at most 1, so the sum is below 2.
    if (phase_ >= 1.0) phase_ -= 1.0;
    return static_cast<float>(value);
  }

 private:
  const SynthLayer& layer_;
  int sampleRate_;
  double phase_ = 0;
  uint32_t noise_ = 1;
  double held_ = 0;
  bool noiseStarted_ = false;
};

// Adds one sounding stretch of a layer (a tone, or one note) into `out`.
void renderVoice(const SynthLayer& layer, int sampleRate, float startSeconds, float seconds, float frequency,
                 float frequencyEnd, std::vector<float>& out) {
  auto first = static_cast<size_t>(std::llround(static_cast<double>(startSeconds) * sampleRate));
  auto count = static_cast<size_t>(std::llround(static_cast<double>(seconds) * sampleRate));
  // Returning here keeps out.size() - first from wrapping below zero. A voice that runs past the
  // end of a shortened clip is cut there, while its sweep and envelope still follow the full
  // length.
  if (first >= out.size()) return;
  count = std::min(count, out.size() - first);
  Oscillator oscillator(layer, sampleRate);
  double filtered = 0;
  float off = std::max(0.0f, seconds - layer.envelope.release);
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(static_cast<double>(i) / sampleRate);
    float progress = seconds > 0 ? t / seconds : 0;
    double f = frequency;
    if (frequencyEnd > 0) {
      // Halfway from 440 to 880 Hz the exponential sweep is at 440 * 2^0.5, about 622 Hz, and the
      // linear one at 660 Hz.
      f = layer.exponentialSweep ? frequency * std::pow(frequencyEnd / frequency, progress)
                                 : frequency + (frequencyEnd - frequency) * progress;
    }
    if (layer.vibratoRate > 0 && layer.vibratoDepth > 0)
      f *= std::pow(2.0, layer.vibratoDepth / 12.0 * std::sin(kTwoPi * layer.vibratoRate * t));
    double sample = oscillator.next(f);
    if (layer.lowpass > 0) {
      double cutoff = layer.lowpass;
      if (layer.lowpassEnd > 0) cutoff = layer.lowpass * std::pow(layer.lowpassEnd / layer.lowpass, progress);
      // One-pole low-pass: each sample moves the output by the share alpha towards the input. A
      // 1000 Hz cutoff at 44100 Hz gives alpha = 1 - exp(-0.1425), about 0.133.
      double alpha = 1.0 - std::exp(-kTwoPi * cutoff / sampleRate);
      filtered += alpha * (sample - filtered);
      sample = filtered;
    }
    out[first + i] += static_cast<float>(sample * envelopeLevel(layer.envelope, t, off) * layer.volume);
  }
}

}  // namespace

// "C5 E5 G5:2" at tempo 120 is 4 beats, so 4 * 60 / 120 = 2 s, or 4 s with repeat 2. The gate
// plays no part: the silence after the last note counts.
float SynthLayer::length() const {
  if (notes.empty()) return duration;
  float beats = 0;
  for (auto& note : notes) beats += note.beats;
  return beats * 60.0f / tempo * static_cast<float>(repeat);
}

float SynthDescription::length() const {
  if (duration > 0) return duration;
  float end = 0;
  for (auto& layer : layers) end = std::max(end, layer.start + layer.length());
  return end;
}

std::optional<float> noteFrequency(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g, from C
  char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  if (letter < 'a' || letter > 'g') return std::nullopt;
  int semitone = kSemitones[letter - 'a'];
  size_t pos = 1;
  if (name[pos] == '#') {
    ++semitone;
    ++pos;
  } else if (name[pos] == 'b') {
    --semitone;
    ++pos;
  }
  // Exactly one digit must remain. The length test comes first so that "C#" is refused before
  // name[pos] is read past its end.
  if (pos + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[pos]))) return std::nullopt;
  int octave = name[pos] - '0';
  // Semitones from A4, where A is 9 above C: C4 gives 0 + 0 - 9 = -9, hence 440 * 2^(-9/12), about
  // 261.6 Hz. Cb4 gives -10, the same as B3.
  int fromA4 = (octave - 4) * 12 + semitone - 9;
  return static_cast<float>(440.0 * std::pow(2.0, fromA4 / 12.0));
}

SynthDescription parseSynth(const JsonNode& json) {
  json.allowOnly({"type", "sampleRate", "duration", "volume", "layers"});
  SynthDescription description;
  description.sampleRate = static_cast<int>(json.integerOr("sampleRate", 44100, 8000, 96000));
  description.duration = json.numberOr("duration", 0, 0.001f, kMaxSeconds);
  description.volume = json.numberOr("volume", 1, 0, 1);
  const JsonNode layers = json.member("layers");
  layers.expectNonEmptyArray();
  layers.forEachElement(
      [&](size_t, const JsonNode& layer) { description.layers.push_back(readLayer(layer)); });
  return description;
}

SynthDescription parseSynth(const nlohmann::json& json) {
  return parseSynth(JsonNode(json, JsonOrigin{}));
}

// renderSynth sizes its buffer with this too, so the predicted and the rendered length agree.
size_t synthFrames(const SynthDescription& description) {
  return static_cast<size_t>(
      std::llround(static_cast<double>(description.length()) * description.sampleRate));
}

std::vector<float> renderSynth(const SynthDescription& description) {
  int rate = description.sampleRate;
  std::vector<float> out(synthFrames(description), 0.0f);
  for (auto& layer : description.layers) {
    if (layer.notes.empty()) {
      renderVoice(layer, rate, layer.start, layer.duration, layer.frequency, layer.frequencyEnd, out);
      continue;
    }
    float beat = 60.0f / layer.tempo;
    // Time advances by the full note length while only the gated part sounds: at tempo 120 and
    // gate 0.9, a one-beat note sounds for 0.45 s and the next starts at 0.5 s. A double keeps
    // rounding from building up over many notes.
    double at = layer.start;
    for (int r = 0; r < layer.repeat; ++r)
      for (auto& note : layer.notes) {
        float seconds = note.beats * beat;
        if (note.frequency > 0)
          renderVoice(layer, rate, static_cast<float>(at), seconds * layer.gate, note.frequency, 0, out);
        at += seconds;
      }
  }
  for (float& sample : out) sample = std::clamp(sample * description.volume, -1.0f, 1.0f);
  return out;
}

}  // namespace barn
