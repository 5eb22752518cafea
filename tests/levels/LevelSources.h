#pragma once

// Level sources written inline by the level tool's tests: a legend line and rows, read into a
// design, and the tool's reports joined for comparison.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

// A source of today's whole legend line and `rows`, top row first.
inline std::string source(const std::vector<std::string>& rows) {
  std::string text = legendLine() + "\n";
  for (const auto& row : rows) text += row + "\n";
  return text;
}

// The design of those rows; an empty design, with a test failure added, when they do not read.
inline LevelDesign design(const std::vector<std::string>& rows, const std::string& name = "1A") {
  std::string error;
  auto parsed = parseLevelText(source(rows), name, &error);
  EXPECT_TRUE(parsed) << error;
  return parsed ? *parsed : LevelDesign{};
}

// One line each, as a designer reads the tool's reports.
inline std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

}  // namespace barn::levels
