#include "levels/RidingDevices.h"

#include <algorithm>

namespace barn::levels {

bool isRotatingCube(const LevelDesign& design, Cell cell) {
  return std::any_of(design.devices.begin(), design.devices.end(), [&](const PlacedDevice& device) {
    return device.kind == DeviceKind::RotatingCube && device.cell == cell;
  });
}

Cell turnedRoundCube(Cell cube, Cell entry) {
  // The cube's turn of +90 degrees about the vertical takes an offset (x, z) to (z, -x).
  const int dx = entry.x - cube.x, dz = entry.y - cube.y;
  return {cube.x + dz, cube.y - dx};
}

std::vector<std::string> rotatingCubeProblems(const LevelDesign& design) {
  std::vector<std::string> problems;
  auto cell = [](Cell c) { return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ")"; };
  for (const PlacedDevice& device : design.devices) {
    if (device.kind != DeviceKind::RotatingCube) continue;
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const Cell around{device.cell.x + dx, device.cell.y + dz};
        if (around == device.cell) continue;
        if (design.at(around) != Tile::Floor || design.blocked(around))
          problems.push_back("the rotating cube at " + cell(device.cell) + " needs plain floor at " +
                             cell(around) + ", where the animal swings round it");
      }
  }
  return problems;
}

std::optional<Cell> cubeEntry(const LevelDesign& design, Cell from, Direction direction) {
  for (Cell at = from;; at = step(at, direction)) {
    const Cell next = step(at, direction);
    if (design.blocked(next)) {
      if (at == from || !isRotatingCube(design, next)) return std::nullopt;
      return at;
    }
    if (design.at(next) != Tile::Floor && design.at(next) != Tile::Coin) return std::nullopt;
  }
}

std::vector<std::string> cubeEntryProblems(const LevelDesign& design, const LevelAnalysis& analysis) {
  std::vector<Cell> entries;
  for (Cell rest : analysis.restingCells)
    for (Direction direction : kDirections)
      if (auto entry = cubeEntry(design, rest, direction);
          entry && std::find(entries.begin(), entries.end(), *entry) == entries.end())
        entries.push_back(*entry);
  std::vector<std::string> problems;
  for (Cell entry : entries) {
    LevelDesign leaving = design;
    leaving.start = entry;
    const LevelAnalysis after = analyse(leaving);
    if (!after.solvable || !after.traps.empty())
      problems.push_back("leaving the cube before its turn at (" + std::to_string(entry.x) + ", " +
                         std::to_string(entry.y) + ") the goal can be lost");
  }
  return problems;
}

}  // namespace barn::levels
