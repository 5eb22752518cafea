/*
 * Converts between interleaved float samples and the bytes of a RIFF/WAVE file. encodeWav and
 * decodeWav work in memory, and saveWav and loadWav add the file access around them. Encoding
 * writes a fixed 44-byte header and 16-bit samples; decoding walks the chunks, must meet the
 * format before the data, and stops at the first data chunk. Integers are put together byte by
 * byte, low byte first, so the result does not depend on the machine's byte order.
 */
#include "platform/audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace barn {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xff));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xff));
}
void put32(std::vector<uint8_t>& out, uint32_t value) {
  put16(out, value & 0xffff);
  put16(out, value >> 16);
}
void putTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

uint32_t get16(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}
uint32_t get32(const uint8_t* p) {
  return get16(p) | get16(p + 2) << 16;
}

constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kFormatFloat = 3;
constexpr uint32_t kFormatExtensible = 0xfffe;

}  // namespace

std::vector<uint8_t> encodeWav(const WavData& wav) {
  uint32_t channels = static_cast<uint32_t>(std::max(wav.channels, 1));
  uint32_t dataBytes = static_cast<uint32_t>(wav.samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + dataBytes);
  putTag(out, "RIFF");
  // The RIFF size leaves out its own tag and size field: 44 header bytes - 8 = 36, plus the
  // samples.
  put32(out, 36 + dataBytes);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  put32(out, 16);
  put16(out, kFormatPcm);
  put16(out, channels);
  put32(out, static_cast<uint32_t>(wav.sampleRate));
  put32(out, static_cast<uint32_t>(wav.sampleRate) * channels * 2);
  put16(out, channels * 2);
  put16(out, 16);
  putTag(out, "data");
  put32(out, dataBytes);
  for (float sample : wav.samples) {
    // Scaling by 32767 keeps 1.0 within int16_t, whose largest value that is. decodeWav divides by
    // 32768, so 1.0 comes back as about 0.99997.
    long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f);
    put16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(value))));
  }
  return out;
}

// `out` is written only once the format has been accepted, so it keeps its old content whenever
// this returns false.
bool decodeWav(const std::vector<uint8_t>& bytes, WavData& out, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  bool haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + pos;
    uint32_t size = get32(chunk + 4);
    size_t bodyStart = pos + 8;
    // The data chunk of a file whose writer never finished is cut at the end of the file.
    size_t available = std::min<size_t>(size, bytes.size() - bodyStart);
    const uint8_t* body = bytes.data() + bodyStart;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (available < 16) {
        error = "the format chunk is too short";
        return false;
      }
      format = get16(body);
      channels = get16(body + 2);
      rate = get32(body + 4);
      bits = get16(body + 14);
      if (format == kFormatExtensible) {
        if (available < 26) {
          error = "the extensible format chunk is too short";
          return false;
        }
        // The extensible header keeps the real format code in the first two bytes of its
        // sub-format field, at offset 24, hence the 26 bytes asked for above.
        format = get16(body + 24);
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "the data chunk comes before the format chunk";
        return false;
      }
      bool supported = (format == kFormatPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                       (format == kFormatFloat && bits == 32);
      if (!supported) {
        error =
            "unsupported sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits";
        return false;
      }
      if (channels == 0 || channels > 8 || rate == 0 || rate > 384000) {
        error = "implausible channel count or sample rate";
        return false;
      }
      size_t width = bits / 8;
      size_t count = available / width;
      // Drops an incomplete last frame, so the count stays a multiple of the channels: 7 stereo
      // samples become 6.
      count -= count % channels;
      out.sampleRate = static_cast<int>(rate);
      out.channels = static_cast<int>(channels);
      out.samples.resize(count);
      for (size_t i = 0; i < count; ++i) {
        const uint8_t* s = body + i * width;
        float value = 0;
        if (format == kFormatFloat) {
          uint32_t raw = get32(s);
          std::memcpy(&value, &raw, 4);
        } else if (bits == 8) {
          // 8-bit samples are unsigned with silence at 128: 0 gives -1 and 255 about 0.992.
          value = (static_cast<float>(s[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
          value = static_cast<float>(static_cast<int16_t>(get16(s))) / 32768.0f;
        } else if (bits == 24) {
          // Moves the three bytes to the top of the word so that the shift back down copies the
          // sign bit: ff ff ff becomes 0xffffff00, then -1.
          int32_t raw = static_cast<int32_t>((get16(s) | static_cast<uint32_t>(s[2]) << 16) << 8) >> 8;
          value = static_cast<float>(raw) / 8388608.0f;
        } else {
          value = static_cast<float>(static_cast<double>(static_cast<int32_t>(get32(s))) / 2147483648.0);
        }
        out.samples[i] = value;
      }
      return true;
    }
    // Chunks are padded to an even length and the padding is not part of the size: a 5-byte body
    // moves pos on by 8 + 5 + 1 = 14. The stated size is used here, not the clipped one, so a
    // chunk running past the end finishes the loop.
    pos = bodyStart + size + (size & 1);
  }
  error = haveFormat ? "the file has no data chunk" : "the file has no format chunk";
  return false;
}

bool saveWav(const std::filesystem::path& path, const WavData& wav, std::string& error) {
  std::vector<uint8_t> bytes = encodeWav(wav);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = "cannot open " + path.string() + " for writing";
    return false;
  }
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

bool loadWav(const std::filesystem::path& path, WavData& out, std::string& error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    error = "cannot open " + path.string();
    return false;
  }
  // The extra parentheses keep this from being read as a function declaration.
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (!decodeWav(bytes, out, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace barn
