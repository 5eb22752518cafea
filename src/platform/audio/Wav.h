#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace barn {

// Samples as a WAV file holds them, converted to floating point in -1..1 (interleaved).
struct WavData {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;
};

// 16-bit PCM.
std::vector<uint8_t> encodeWav(const WavData& wav);
// PCM of 8, 16, 24 or 32 bits or 32-bit float, plain or extensible header, any channel count.
// Returns false and sets `error` on a file it cannot read.
bool decodeWav(const std::vector<uint8_t>& bytes, WavData& out, std::string& error);
// Writes `wav` to `path`; false with `error` when the file cannot be written.
bool saveWav(const std::filesystem::path& path, const WavData& wav, std::string& error);
bool loadWav(const std::filesystem::path& path, WavData& out, std::string& error);

}  // namespace barn
