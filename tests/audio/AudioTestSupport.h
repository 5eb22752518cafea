#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace barn::audiotest {

constexpr float kSilence = 1e-3f;

// Index of the first sample louder than silence, or samples.size().
inline size_t firstSound(const std::vector<float>& samples, size_t from = 0) {
  for (size_t i = from; i < samples.size(); ++i)
    if (std::fabs(samples[i]) > kSilence) return i;
  return samples.size();
}

// One past the last sample louder than silence, or 0.
inline size_t endOfSound(const std::vector<float>& samples) {
  for (size_t i = samples.size(); i > 0; --i)
    if (std::fabs(samples[i - 1]) > kSilence) return i;
  return 0;
}

// Number of samples louder than silence.
inline size_t soundingSamples(const std::vector<float>& samples) {
  size_t count = 0;
  for (float s : samples) count += std::fabs(s) > kSilence ? 1 : 0;
  return count;
}

inline float peak(const std::vector<float>& samples, size_t from = 0, size_t to = static_cast<size_t>(-1)) {
  float result = 0;
  for (size_t i = from; i < samples.size() && i < to; ++i) result = std::fmax(result, std::fabs(samples[i]));
  return result;
}

// Upward zero crossings per second: the frequency of a plain tone.
inline double measuredFrequency(const std::vector<float>& samples, int sampleRate, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to && i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
  return crossings * static_cast<double>(sampleRate) / static_cast<double>(to - from);
}

}  // namespace barn::audiotest
