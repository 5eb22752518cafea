/*
 * Turns the one-flag marker record into NRBF bytes and back, using the same class and member names
 * in both directions, so changing either name makes marker files already on a device unreadable.
 */
#include "persistence/BinaryFormatterInPersist.h"

#include "platform/serialization/Nrbf.h"

namespace barn {

namespace {
constexpr const char* kClassName = "BinaryFormatterInPersist";
constexpr const char* kMember = "firstBeginGame";
}  // namespace

std::vector<uint8_t> BinaryFormatterInPersist::toBytes() const {
  NrbfRecord record;
  record.className = kClassName;
  record.members.push_back({kMember, firstBeginGame});
  return writeNrbf(record);
}

std::optional<BinaryFormatterInPersist> BinaryFormatterInPersist::fromBytes(
    const std::vector<uint8_t>& bytes) {
  NrbfRecord record;
  if (!readNrbf(bytes, record) || record.className != kClassName) return std::nullopt;
  const NrbfRecord::Value* value = record.find(kMember);
  // A member of another type counts as a foreign stream; checking first keeps std::get from
  // throwing.
  if (!value || !std::holds_alternative<bool>(*value)) return std::nullopt;
  return BinaryFormatterInPersist{std::get<bool>(*value)};
}

}  // namespace barn
