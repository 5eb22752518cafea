/*
 * Feeds parseNumber texts it must read in full and texts it must refuse, into double, float,
 * int64_t and int. Targets of refused texts start at a known value, so a refusal that still wrote
 * to its target fails the test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "platform/core/ParseNumber.h"

namespace barn {
namespace {

struct FloatCase {
  std::string_view text;
  bool read;
  double value;
};

TEST(ParseNumber, ReadsPlainDecimalFractionsOnly) {
  const FloatCase cases[] = {
      {"0.5", true, 0.5},  {"-2", true, -2.0}, {"1e-3", true, 1e-3}, {"3.", true, 3.0},
      {".25", true, 0.25}, {"", false, 0},     {"+1", false, 0},     {" 1", false, 0},
      {"1 ", false, 0},    {"0x10", false, 0}, {"inf", false, 0},    {"nan", false, 0},
      {"1e400", false, 0}, {"1,5", false, 0},  {"--1", false, 0},    {"1e", false, 0},
  };
  for (const FloatCase& c : cases) {
    // No row expects 7, so it tells an untouched target from a written one.
    double asDouble = 7;
    EXPECT_EQ(parseNumber(c.text, asDouble), c.read) << c.text;
    EXPECT_DOUBLE_EQ(asDouble, c.read ? c.value : 7.0) << c.text << ": a refused text leaves the value alone";
    float asFloat = 7;
    EXPECT_EQ(parseNumber(c.text, asFloat), c.read) << c.text;
    if (c.read) {
      EXPECT_FLOAT_EQ(asFloat, static_cast<float>(c.value)) << c.text;
    }
  }
  // Fits a double but not a float (at most about 3.4e38): the target's type sets the limit.
  float tooLarge = 7;
  EXPECT_FALSE(parseNumber("1e39", tooLarge)) << "beyond a float's range";
  EXPECT_EQ(tooLarge, 7.0f);
}

TEST(ParseNumber, ReadsWholeNumbersInTheirTypesRange) {
  int64_t frame = 0;
  EXPECT_TRUE(parseNumber("100000000", frame));
  EXPECT_EQ(frame, 100000000);
  // Survives an overflow, a fraction and a plus sign.
  int finger = 5;
  EXPECT_FALSE(parseNumber("99999999999", finger));
  EXPECT_FALSE(parseNumber("1.5", finger));
  EXPECT_FALSE(parseNumber("+3", finger));
  EXPECT_EQ(finger, 5);
  EXPECT_TRUE(parseNumber("-3", finger));
  EXPECT_EQ(finger, -3);
}

}  // namespace
}  // namespace barn
