#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace barn {

// A plain record in the .NET Remoting Binary Format (MS-NRBF), the binary serialization
// format some of our files use: one class with primitive or string members.
struct NrbfRecord {
  using Value = std::variant<bool, int32_t, float, double, std::string>;
  struct Member {
    std::string name;
    Value value;
  };

  std::string className;
  std::string libraryName = "Barnslide, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
  std::vector<Member> members;

  const Value* find(const std::string& name) const;
};

// The stream: header, the library, the class with its member types, the values, the end.
std::vector<uint8_t> writeNrbf(const NrbfRecord& record);

// Reads a stream written by writeNrbf (one class record of primitive or string members).
// Returns false, with a reason, on anything else or on truncated or damaged bytes.
bool readNrbf(const std::vector<uint8_t>& bytes, NrbfRecord& record, std::string* error = nullptr);

}  // namespace barn
