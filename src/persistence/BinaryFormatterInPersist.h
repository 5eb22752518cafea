#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace barn {

// The marker file's record: its existence tells that the game has run on this device before.
// Stored as an MS-NRBF stream of the class "BinaryFormatterInPersist".
struct BinaryFormatterInPersist {
  bool firstBeginGame = false;

  std::vector<uint8_t> toBytes() const;
  // Nothing when the bytes are not such a stream.
  static std::optional<BinaryFormatterInPersist> fromBytes(const std::vector<uint8_t>& bytes);
};

}  // namespace barn
