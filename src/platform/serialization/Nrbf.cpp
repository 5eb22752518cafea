/*
 * Turns a one-class record into a byte stream and back. writeNrbf sends the record through a
 * Writer that appends to a growing buffer, and readNrbf walks the same sequence with a Reader that
 * advances a position and reports failure once bytes run out. Nothing in the stream marks where a
 * primitive value begins, so both functions must keep the same order: header, library, class name,
 * member names, types, values, end. The record and type codes below are shared by the two sides.
 */
#include "platform/serialization/Nrbf.h"

#include <cstring>

namespace barn {

namespace {

// Record types and type codes of the format.
constexpr uint8_t kSerializedStreamHeader = 0x00;
constexpr uint8_t kClassWithMembersAndTypes = 0x05;
constexpr uint8_t kBinaryObjectString = 0x06;
constexpr uint8_t kMessageEnd = 0x0B;
constexpr uint8_t kBinaryLibrary = 0x0C;

// One of these is stored per member; a primitive member adds a code from the next group, while a
// string needs no further detail.
constexpr uint8_t kBinaryTypePrimitive = 0;
constexpr uint8_t kBinaryTypeString = 1;

constexpr uint8_t kPrimitiveBoolean = 1;
constexpr uint8_t kPrimitiveDouble = 6;
constexpr uint8_t kPrimitiveInt32 = 8;
constexpr uint8_t kPrimitiveSingle = 11;

// The header names the root id and the class record carries the same one; the class record also
// refers to its library by id. Ids for strings start after these two.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

class Writer {
 public:
  void byte(uint8_t b) { out.push_back(b); }
  template <class T>
  void raw(T value) {
    uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));  // the format is little-endian, as are our targets
    // One byte at a time: GCC 12 misreads a ranged insert of a few bytes as an overflow.
    for (uint8_t b : bytes) out.push_back(b);
  }
  // The low seven bits go first, and the top bit of a byte says that more follow. A length of 300
  // becomes 0xAC 0x02: 300 & 0x7F is 0x2C, plus 0x80, then 300 >> 7 is 2.
  void string(const std::string& text) {
    // Length as a 7-bit variable-length integer, then the UTF-8 bytes.
    uint32_t length = static_cast<uint32_t>(text.size());
    // The body runs at least once, so an empty string still writes its single zero length byte.
    do {
      uint8_t part = length & 0x7F;
      length >>= 7;
      byte(static_cast<uint8_t>(part | (length ? 0x80 : 0)));
    } while (length);
    out.insert(out.end(), text.begin(), text.end());
  }
  std::vector<uint8_t> out;
};

// Holds a reference to the bytes, so the vector must outlive the reader. pos_ stays at or below
// the size, which keeps the subtraction in raw and string from wrapping around.
class Reader {
 public:
  explicit Reader(const std::vector<uint8_t>& bytes) : in_(bytes) {}
  bool byte(uint8_t& b) {
    if (pos_ >= in_.size()) return false;
    b = in_[pos_++];
    return true;
  }
  template <class T>
  bool raw(T& value) {
    if (in_.size() - pos_ < sizeof(T)) return false;
    std::memcpy(&value, &in_[pos_], sizeof(T));
    pos_ += sizeof(T);
    return true;
  }
  bool string(std::string& text) {
    uint32_t length = 0;
    // Five groups of seven bits cover a 32-bit length; a fifth byte that still announces another
    // one makes the read fail.
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t part;
      if (!byte(part)) return false;
      length |= static_cast<uint32_t>(part & 0x7F) << shift;
      if (!(part & 0x80)) {
        // The length comes from the stream, so it is compared with the bytes that remain before
        // anything is copied.
        if (in_.size() - pos_ < length) return false;
        text.assign(reinterpret_cast<const char*>(&in_[pos_]), length);
        pos_ += length;
        return true;
      }
    }
    return false;
  }

 private:
  const std::vector<uint8_t>& in_;
  size_t pos_ = 0;
};

// The cases follow the order of the alternatives in NrbfRecord::Value: bool, int32_t, float,
// double, string. Reordering the variant without changing this switch would label values with the
// wrong type. writeNrbf doesn't call it for strings.
uint8_t primitiveCode(const NrbfRecord::Value& value) {
  switch (value.index()) {
    case 0:
      return kPrimitiveBoolean;
    case 1:
      return kPrimitiveInt32;
    case 2:
      return kPrimitiveSingle;
    case 3:
      return kPrimitiveDouble;
    default:
      return 0;
  }
}

}  // namespace

// With duplicate names the first member wins. The pointer refers into `members`, so changing that
// vector can invalidate it.
const NrbfRecord::Value* NrbfRecord::find(const std::string& name) const {
  for (auto& m : members)
    if (m.name == name) return &m.value;
  return nullptr;
}

std::vector<uint8_t> writeNrbf(const NrbfRecord& record) {
  Writer w;
  w.byte(kSerializedStreamHeader);
  w.raw<int32_t>(kRootId);
  w.raw<int32_t>(-1);  // header id
  w.raw<int32_t>(1);   // major version
  w.raw<int32_t>(0);   // minor version

  w.byte(kBinaryLibrary);
  w.raw<int32_t>(kLibraryId);
  w.string(record.libraryName);

  w.byte(kClassWithMembersAndTypes);
  w.raw<int32_t>(kRootId);
  w.string(record.className);
  w.raw<int32_t>(static_cast<int32_t>(record.members.size()));
  for (auto& m : record.members) w.string(m.name);
  // Types come in two passes: a byte for each member, then a primitive code for the non-strings
  // alone. Members of bool, string and int32_t give 0, 1, 0 and then 1, 8.
  for (auto& m : record.members)
    w.byte(std::holds_alternative<std::string>(m.value) ? kBinaryTypeString : kBinaryTypePrimitive);
  for (auto& m : record.members)
    if (!std::holds_alternative<std::string>(m.value)) w.byte(primitiveCode(m.value));
  w.raw<int32_t>(kLibraryId);

  // Each string is an object with its own id, so two string members get 3 and 4, after the root
  // and the library. Primitives are written bare, without a record byte or an id.
  int32_t nextObjectId = kRootId + 2;
  for (auto& m : record.members) {
    std::visit(
        [&](auto&& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, bool>)
            w.byte(v ? 1 : 0);
          else if constexpr (std::is_same_v<T, std::string>) {
            w.byte(kBinaryObjectString);
            w.raw<int32_t>(nextObjectId++);
            w.string(v);
          } else
            w.raw<T>(v);
        },
        m.value);
  }
  w.byte(kMessageEnd);
  return w.out;
}

// Everything is collected in `result` and moved into `record` at the very end, so a failed read
// leaves the caller's record as it was. The ids are read to get past them but not compared with
// the ones writeNrbf uses, and bytes after the end record are not looked at.
bool readNrbf(const std::vector<uint8_t>& bytes, NrbfRecord& record, std::string* error) {
  auto fail = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  Reader r(bytes);
  uint8_t type;
  int32_t rootId, headerId, major, minor;
  if (!r.byte(type) || type != kSerializedStreamHeader) return fail("no stream header");
  if (!r.raw(rootId) || !r.raw(headerId) || !r.raw(major) || !r.raw(minor)) return fail("truncated header");
  if (major != 1 || minor != 0) return fail("unknown format version");

  NrbfRecord result;
  if (!r.byte(type)) return fail("truncated stream");
  // The library record is optional here; without it `result` keeps the default libraryName.
  if (type == kBinaryLibrary) {
    int32_t libraryId;
    if (!r.raw(libraryId) || !r.string(result.libraryName)) return fail("truncated library record");
    if (!r.byte(type)) return fail("truncated stream");
  }
  if (type != kClassWithMembersAndTypes) return fail("expected a class record");
  int32_t objectId, count;
  if (!r.raw(objectId) || !r.string(result.className) || !r.raw(count)) return fail("truncated class record");
  // Checked before the vectors are sized, so a damaged count can't ask for a huge allocation.
  if (count < 0 || count > 4096) return fail("implausible member count");
  std::vector<std::string> names(static_cast<size_t>(count));
  for (auto& name : names)
    if (!r.string(name)) return fail("truncated member names");
  std::vector<uint8_t> binaryTypes(names.size());
  for (auto& t : binaryTypes)
    if (!r.byte(t) || (t != kBinaryTypePrimitive && t != kBinaryTypeString))
      return fail("unsupported member type");
  std::vector<uint8_t> primitives(names.size(), 0);
  // Codes exist for primitive members alone, but the vector has a slot per member so that one
  // index serves names, types and codes alike.
  for (size_t i = 0; i < names.size(); ++i)
    if (binaryTypes[i] == kBinaryTypePrimitive && !r.byte(primitives[i]))
      return fail("truncated member types");
  int32_t libraryId;
  if (!r.raw(libraryId)) return fail("truncated class record");

  for (size_t i = 0; i < names.size(); ++i) {
    NrbfRecord::Member member{names[i], false};
    if (binaryTypes[i] == kBinaryTypeString) {
      uint8_t stringType;
      int32_t stringId;
      std::string text;
      // A string member must hold its text in place; another record type in that position is
      // refused.
      if (!r.byte(stringType) || stringType != kBinaryObjectString || !r.raw(stringId) || !r.string(text))
        return fail("damaged string member");
      member.value = text;
    } else {
      // Each case may store its zero default when the bytes run out; `ok` then rejects the whole
      // stream before the member is added.
      bool ok = true;
      switch (primitives[i]) {
        case kPrimitiveBoolean: {
          uint8_t b = 0;
          ok = r.byte(b);
          member.value = b != 0;
          break;
        }
        case kPrimitiveInt32: {
          int32_t v = 0;
          ok = r.raw(v);
          member.value = v;
          break;
        }
        case kPrimitiveSingle: {
          float v = 0;
          ok = r.raw(v);
          member.value = v;
          break;
        }
        case kPrimitiveDouble: {
          double v = 0;
          ok = r.raw(v);
          member.value = v;
          break;
        }
        default:
          return fail("unsupported primitive type");
      }
      if (!ok) return fail("truncated member value");
    }
    result.members.push_back(std::move(member));
  }
  if (!r.byte(type) || type != kMessageEnd) return fail("no message end");
  record = std::move(result);
  return true;
}

}  // namespace barn
