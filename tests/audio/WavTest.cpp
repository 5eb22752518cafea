/*
 * Checks reading and writing of WAV data, using files assembled byte by byte in memory so that
 * each header field can be chosen or made wrong. The decoding tests compare samples as floats
 * scaled to the range -1 to 1, the file test makes a round trip through the temporary directory,
 * and the clip tests expect bad data to throw instead of returning an error string.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/Wav.h"

namespace barn {
namespace {

// Builds a WAV file by hand, the way other tools write them.
std::vector<uint8_t> wavBytes(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                              const std::vector<uint8_t>& data, bool extensible = false,
                              uint32_t declaredDataSize = 0xffffffffu) {
  std::vector<uint8_t> out;
  // Appends the lowest n bytes of v, least significant first, as WAV requires.
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(t[i]));
  };
  tag("RIFF");
  // The overall RIFF size stays 0, so these files decode only if the reader does not depend on it.
  put(0, 4);
  tag("WAVE");
  tag("LIST");  // a chunk readers must skip
  // The declared size is the odd 3 and leaves out the padding byte. A reader that skips only 3
  // bytes would look for the next tag one byte too early.
  put(3, 4);
  put(0x616263, 3);
  out.push_back(0);  // padding to an even size
  tag("fmt ");
  // The extensible form adds 24 bytes to the basic 16: a 2-byte extension size and the 22 bytes it
  // announces (2 + 4 + 2 + 14).
  put(extensible ? 40 : 16, 4);
  put(extensible ? 0xfffe : format, 2);
  put(channels, 2);
  put(rate, 4);
  put(rate * channels * bits / 8, 4);
  put(channels * bits / 8, 2);
  put(bits, 2);
  if (extensible) {
    put(22, 2);
    put(bits, 2);
    put(0, 4);
    put(format, 2);  // the sub-format GUID starts with the plain format code
    for (int i = 0; i < 14; ++i) out.push_back(0);
  }
  tag("data");
  // The default 0xffffffff means "use the real size"; another value lets the header disagree with
  // the data.
  put(declaredDataSize == 0xffffffffu ? static_cast<uint32_t>(data.size()) : declaredDataSize, 4);
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::vector<uint8_t> floatBytes(const std::vector<float>& values) {
  std::vector<uint8_t> out(values.size() * 4);
  // Copies the floats in host byte order, which matches the file format only on a little-endian
  // machine.
  std::memcpy(out.data(), values.data(), out.size());
  return out;
}

struct DecodeCase {
  const char* label;
  std::vector<uint8_t> file;
  int channels;
  std::vector<float> expected;
};

TEST(WavDecode, ReadsTheCommonSampleFormats) {
  // 8-bit samples are unsigned around 128, so 255 becomes 127/128 and 0 becomes -1. Wider integers
  // are signed: bytes 00 40 are 0x4000, or 16384/32768 = 0.5. In the cut-short case three bytes
  // hold one whole 16-bit sample, and the odd byte is dropped.
  const DecodeCase cases[] = {
      {"8-bit", wavBytes(1, 1, 8000, 8, {128, 255, 0}), 1, {0.0f, 127 / 128.0f, -1.0f}},
      {"16-bit stereo", wavBytes(1, 2, 8000, 16, {0x00, 0x40, 0x00, 0xc0}), 2, {0.5f, -0.5f}},
      {"24-bit", wavBytes(1, 1, 8000, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0xc0}), 1, {0.5f, -0.5f}},
      {"32-bit", wavBytes(1, 1, 8000, 32, {0, 0, 0, 0x40}), 1, {0.5f}},
      {"float", wavBytes(3, 1, 8000, 32, floatBytes({0.25f, -0.75f})), 1, {0.25f, -0.75f}},
      {"extensible float", wavBytes(3, 1, 8000, 32, floatBytes({0.125f}), true), 1, {0.125f}},
      // A recording cut short: the header still promises more than the file holds.
      {"cut short", wavBytes(1, 1, 8000, 16, {0x00, 0x40, 0x00}, false, 1000), 1, {0.5f}},
  };
  for (const auto& c : cases) {
    WavData wav;
    std::string error;
    ASSERT_TRUE(decodeWav(c.file, wav, error)) << c.label << ": " << error;
    EXPECT_EQ(wav.sampleRate, 8000) << c.label;
    EXPECT_EQ(wav.channels, c.channels) << c.label;
    ASSERT_EQ(wav.samples.size(), c.expected.size()) << c.label;
    for (size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_NEAR(wav.samples[i], c.expected[i], 1e-6f) << c.label;
  }
}

TEST(WavDecode, RefusesWhatItCannotRead) {
  std::vector<uint8_t> noFormat = wavBytes(1, 1, 8000, 16, {0, 0});
  // Offset 24 is the 12-byte RIFF header, the 8-byte LIST header, its 3 bytes and the padding. It
  // must move if the chunks before the format change.
  noFormat[24] = 'x';  // "fmt " becomes an unknown chunk
  const std::pair<const char*, std::vector<uint8_t>> cases[] = {
      {"empty", {}},
      {"not riff", {'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}},
      {"adpcm", wavBytes(2, 1, 8000, 4, {0, 0})},
      {"12-bit", wavBytes(1, 1, 8000, 12, {0, 0})},
      {"no format", noFormat},
      {"no channels", wavBytes(1, 0, 8000, 16, {0, 0})},
  };
  for (const auto& [label, bytes] : cases) {
    WavData wav;
    std::string error;
    EXPECT_FALSE(decodeWav(bytes, wav, error)) << label;
    EXPECT_FALSE(error.empty()) << label;
  }
}

TEST(WavFile, SavedSamplesReadBackWithin16BitPrecision) {
  WavData wav{22050, 2, {0.0f, 1.0f, -1.0f, 0.333f, 2.0f, -0.5f}};
  // The process id keeps test runs going on at the same time from sharing a file.
  auto path =
      std::filesystem::temp_directory_path() / ("barnslide-wav-" + std::to_string(::getpid()) + ".wav");
  std::string error;
  ASSERT_TRUE(saveWav(path, wav, error)) << error;
  WavData back;
  ASSERT_TRUE(loadWav(path, back, error)) << error;
  std::filesystem::remove(path);
  EXPECT_EQ(back.sampleRate, 22050);
  EXPECT_EQ(back.channels, 2);
  ASSERT_EQ(back.samples.size(), 6u);
  const float expected[] = {0.0f, 1.0f, -1.0f, 0.333f, 1.0f, -0.5f};  // out-of-range samples are clipped
  // The tolerance is about two 16-bit steps of 1/32768.
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(back.samples[i], expected[i], 1.0f / 16000) << i;
  // The file was removed above, so loading it again must report failure.
  EXPECT_FALSE(loadWav(path, back, error));
}

TEST(WavClip, FileBecomesAClipAndBadFilesSayWhy) {
  // Eight bytes make two frames of two 16-bit channels.
  auto clip = makeWavClip(wavBytes(1, 2, 11025, 16, {0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(clip->channels(), 2);
  EXPECT_EQ(clip->frames(), 2u);
  EXPECT_NEAR(clip->length(), 2.0f / 11025, 1e-7f);
  // Six bytes are exactly one frame of three 16-bit channels, so the channel count is what gets
  // refused, not the data size.
  EXPECT_THROW(makeWavClip(wavBytes(1, 3, 8000, 16, std::vector<uint8_t>(6))), std::runtime_error);
  EXPECT_THROW(makeWavClip({1, 2, 3}), std::runtime_error);
}

}  // namespace
}  // namespace barn
