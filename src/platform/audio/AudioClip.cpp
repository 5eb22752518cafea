/*
 * Holds a sound as float samples, either given at construction or rendered on first request. The
 * constructors that take arguments check the format and settle the frame count at once, so
 * frames() and length() answer without rendering anything. The factories choose the form: WAV
 * bytes are decoded immediately, while a synth description is kept inside a renderer for samples()
 * to run later.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/Synth.h"
#include "platform/audio/Wav.h"

#include <atomic>
#include <stdexcept>

namespace barn {

namespace {
// Atomic, so clips made on different threads still get distinct serials.
std::atomic<uint64_t> nextSerial{1};
}

AudioClip::AudioClip() : serial_(nextSerial++) {}

AudioClip::AudioClip(int sampleRate, int channels, std::vector<float> samples)
    : sampleRate_(sampleRate), channels_(channels), samples_(std::move(samples)), serial_(nextSerial++) {
  if (sampleRate_ <= 0) throw std::invalid_argument("audio clip: the sample rate must be positive");
  if (channels_ < 1 || channels_ > 2) throw std::invalid_argument("audio clip: one or two channels only");
  // The channel check above must come first, or this could divide by zero. In stereo, 6 samples
  // make 3 frames and 5 are refused.
  if (samples_.size() % static_cast<size_t>(channels_) != 0)
    throw std::invalid_argument("audio clip: the samples do not fill whole frames");
  frames_ = samples_.size() / static_cast<size_t>(channels_);
}

AudioClip::AudioClip(int sampleRate, int channels, size_t frames, Renderer render)
    : sampleRate_(sampleRate),
      channels_(channels),
      frames_(frames),
      render_(std::move(render)),
      serial_(nextSerial++) {
  if (sampleRate_ <= 0) throw std::invalid_argument("audio clip: the sample rate must be positive");
  if (channels_ < 1 || channels_ > 2) throw std::invalid_argument("audio clip: one or two channels only");
}

const std::vector<float>& AudioClip::samples() const {
  // Concurrent first callers wait for a single rendering. If the renderer throws, the flag stays
  // unset and the next call tries again.
  std::call_once(rendered_, [this] {
    if (!render_) return;
    samples_ = render_();
    // The length was promised before rendering: keep to it whatever the renderer gave.
    samples_.resize(frames_ * static_cast<size_t>(channels_), 0.0f);
    // Frees whatever the renderer captured, such as the synth description.
    render_ = nullptr;
  });
  return samples_;
}

float AudioClip::length() const {
  return static_cast<float>(static_cast<double>(frames()) / sampleRate_);
}

std::unique_ptr<AudioClip> makeSynthClip(const JsonNode& description) {
  SynthDescription synth = parseSynth(description);
  // The frame count and rate are read before the description is moved into the renderer.
  size_t frames = synthFrames(synth);
  int rate = synth.sampleRate;
  return std::make_unique<AudioClip>(rate, 1, frames,
                                     [synth = std::move(synth)] { return renderSynth(synth); });
}

std::unique_ptr<AudioClip> makeWavClip(const std::vector<uint8_t>& bytes) {
  WavData wav;
  std::string error;
  if (!decodeWav(bytes, wav, error)) throw std::runtime_error(error);
  if (wav.channels > 2) throw std::runtime_error("only mono and stereo sounds can be played");
  return std::make_unique<AudioClip>(wav.sampleRate, wav.channels, std::move(wav.samples));
}

}  // namespace barn
