/*
 * Checks writing a record of named, typed members to the NRBF byte format and reading it back. One
 * test pins the written bytes, so a mistake shared by writer and reader cannot hide; another sends
 * each member type through both; the last feeds the reader damaged input.
 */
#include <gtest/gtest.h>

#include "platform/serialization/Nrbf.h"

namespace barn {
namespace {

NrbfRecord markerRecord() {
  NrbfRecord record;
  record.className = "BinaryFormatterInPersist";
  record.libraryName = "Lib";
  record.members.push_back({"firstBeginGame", true});
  return record;
}

TEST(NrbfTest, OneBoolMemberRecordHasTheFormatsBytes) {
  // Integers take four bytes, lowest first. Library id 2 is declared here and used again after the
  // member types, so the two must agree.
  std::vector<uint8_t> expected = {
      0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0,  // header: root 1, header -1, v1.0
      0x0C, 2, 0, 0, 0, 3,    'L',  'i',  'b',                           // library 2 "Lib"
      0x05, 1, 0, 0, 0, 24,                                              // class record, object 1, name:
  };
  std::string className = "BinaryFormatterInPersist";
  // Names follow their length byte with no terminator, so the 24 above and the 14 below must match
  // these strings.
  expected.insert(expected.end(), className.begin(), className.end());
  for (uint8_t b : {1, 0, 0, 0, 14}) expected.push_back(b);  // one member, name of 14 bytes
  std::string member = "firstBeginGame";
  expected.insert(expected.end(), member.begin(), member.end());
  for (uint8_t b : {0, 1, 2, 0, 0, 0, 1, 0x0B})
    expected.push_back(b);  // primitive, boolean, library 2, true, end
  EXPECT_EQ(writeNrbf(markerRecord()), expected);
}

TEST(NrbfTest, RoundTripsEveryMemberKind) {
  NrbfRecord record;
  record.className = "Mixed";
  // The C++ type of each value picks its kind: std::get below throws if, say, the float came back
  // as a double. 200 does not fit in seven bits, so its length is written as 0xC8 0x01.
  record.members = {{"flag", false},
                    {"count", int32_t{-7}},
                    {"ratio", 0.25f},
                    {"precise", 1.5},
                    {"label", std::string(200, 'x')}};
  NrbfRecord back;
  std::string error;
  ASSERT_TRUE(readNrbf(writeNrbf(record), back, &error)) << error;
  EXPECT_EQ(back.className, "Mixed");
  ASSERT_EQ(back.members.size(), 5u);
  EXPECT_EQ(std::get<bool>(*back.find("flag")), false);
  EXPECT_EQ(std::get<int32_t>(*back.find("count")), -7);
  EXPECT_EQ(std::get<float>(*back.find("ratio")), 0.25f);
  EXPECT_EQ(std::get<double>(*back.find("precise")), 1.5);
  EXPECT_EQ(std::get<std::string>(*back.find("label")).size(), 200u);  // a two-byte length prefix
}

TEST(NrbfTest, DamagedStreamsAreRefusedWithoutReadingPastTheEnd) {
  std::vector<uint8_t> good = writeNrbf(markerRecord());
  NrbfRecord out;
  // Tries each proper prefix of the stream. The longest lacks only the final 0x0B, so a stream
  // with all its members but no end mark is refused too.
  for (size_t cut = 0; cut < good.size(); ++cut) {
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(cut));
    EXPECT_FALSE(readNrbf(truncated, out)) << "cut at " << cut;
  }
  std::vector<uint8_t> garbage = {'{', '"', 'a', '"', ':', '1', '}'};
  EXPECT_FALSE(readNrbf(garbage, out));
}

}  // namespace
}  // namespace barn
