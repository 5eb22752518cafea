#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

// A sound loaded once per run: floating-point samples in -1..1, interleaved when it has more
// than one channel. Made by the synthesiser from a "SynthClip" description or read from a
// WAV file; audio sources play it. A synthesised clip knows its length at once but makes its
// samples only when something first asks for them (the sound device, a recording), so a run
// without sound never pays for rendering the game's music.
class AudioClip : public Asset {
 public:
  using Renderer = std::function<std::vector<float>()>;

  AudioClip();
  AudioClip(int sampleRate, int channels, std::vector<float> samples);
  // `render` must give exactly `frames` × `channels` samples; it runs at most once.
  AudioClip(int sampleRate, int channels, size_t frames, Renderer render);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  const std::vector<float>& samples() const;
  // Sample frames (one sample per channel each).
  size_t frames() const { return frames_; }
  // Seconds at normal pitch.
  float length() const;
  // Unique for the run; the audio device caches its copy of the samples by it.
  uint64_t serial() const { return serial_; }

 private:
  int sampleRate_ = 44100;
  int channels_ = 1;
  size_t frames_ = 0;
  mutable std::vector<float> samples_;
  mutable Renderer render_;
  mutable std::once_flag rendered_;
  uint64_t serial_;
};

// Builds a clip from a "SynthClip" description; throws ContentError naming the faulty member.
std::unique_ptr<AudioClip> makeSynthClip(const JsonNode& description);
// Builds a clip from the bytes of a WAV file; throws std::runtime_error saying what is wrong.
std::unique_ptr<AudioClip> makeWavClip(const std::vector<uint8_t>& bytes);

}  // namespace barn
