#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/serialization/JsonReader.h"

namespace barn {

// A sound loaded once per run: floating-point samples in -1..1, interleaved when it has more
// than one channel. Made by the synthesiser from a "SynthClip" description or read from a
// WAV file; audio sources play it.
class AudioClip : public Asset {
 public:
  AudioClip();
  AudioClip(int sampleRate, int channels, std::vector<float> samples);

  int sampleRate() const { return sampleRate_; }
  int channels() const { return channels_; }
  const std::vector<float>& samples() const { return samples_; }
  // Sample frames (one sample per channel each).
  size_t frames() const { return channels_ > 0 ? samples_.size() / static_cast<size_t>(channels_) : 0; }
  // Seconds at normal pitch.
  float length() const;
  // Unique for the run; the audio device caches its copy of the samples by it.
  uint64_t serial() const { return serial_; }

 private:
  int sampleRate_ = 44100;
  int channels_ = 1;
  std::vector<float> samples_;
  uint64_t serial_;
};

// Builds a clip from a "SynthClip" description; throws ContentError naming the faulty member.
std::unique_ptr<AudioClip> makeSynthClip(const JsonNode& description);
// Builds a clip from the bytes of a WAV file; throws std::runtime_error saying what is wrong.
std::unique_ptr<AudioClip> makeWavClip(const std::vector<uint8_t>& bytes);

}  // namespace barn
