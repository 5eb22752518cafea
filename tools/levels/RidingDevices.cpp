/*
 * Works out where slides meet rotating cubes and checks cubes and sticky boxes against the level.
 * The cube checks work from the design: `cubeEntry` finds where a slide stops against a cube, and
 * `cubeEntryProblems` hands each such cell to `analyse` as a new start. The sticky box check also
 * reads the scene's JSON, since the paths come from the markers placed there, and walks each leg
 * cell by cell over the design. The design passed in is left unchanged, and the checks return
 * lines of text, an empty list meaning no findings.
 */
#include "levels/RidingDevices.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace barn::levels {

namespace {

// A missing, short or non-numeric position counts as 0, so such an object stands at its parent's
// origin.
float coordinate(const nlohmann::json& object, size_t index) {
  const nlohmann::json position = object.value("position", nlohmann::json::array());
  return position.is_array() && position.size() > index && position[index].is_number()
             ? position[index].get<float>()
             : 0;
}

Cell cellAt(float x, float z) {
  return {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(z))};
}

// The paths of the scene's sticky boxes, each its start cell and then its markers' cells.
void collectBoxPaths(const nlohmann::json& objects, float x, float z, std::vector<std::vector<Cell>>& paths) {
  if (!objects.is_array()) return;
  for (const auto& object : objects) {
    if (!object.is_object()) continue;
    const float ox = x + coordinate(object, 0), oz = z + coordinate(object, 2);
    const nlohmann::json children = object.value("children", nlohmann::json::array());
    if (object.value("template", "") == "templates/devices/StickyBox.json") {
      std::vector<Cell> path{cellAt(ox, oz)};
      if (children.is_array())
        for (const auto& marker : children)
          if (marker.is_object())
            path.push_back(cellAt(ox + coordinate(marker, 0), oz + coordinate(marker, 2)));
      // The box's direct children have been read as markers whatever their names, so the walk does
      // not descend into a box: a sticky box nested under another gets no path of its own.
      paths.push_back(path);
      continue;
    }
    collectBoxPaths(children, ox, oz, paths);
  }
}

}  // namespace

bool isRotatingCube(const LevelDesign& design, Cell cell) {
  return std::any_of(design.devices.begin(), design.devices.end(), [&](const PlacedDevice& device) {
    return device.kind == DeviceKind::RotatingCube && device.cell == cell;
  });
}

Cell turnedRoundCube(Cell cube, Cell entry) {
  // The cube's turn of +90 degrees about the vertical takes an offset (x, z) to (z, -x).
  const int dx = entry.x - cube.x, dz = entry.y - cube.y;
  // For a cube at (5, 5) entered from the west at (4, 5), dx is -1 and dz is 0, which gives (5,
  // 6), the north side.
  return {cube.x + dz, cube.y - dx};
}

std::vector<std::string> rotatingCubeProblems(const LevelDesign& design) {
  std::vector<std::string> problems;
  const auto& cell = cellText;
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
  // The loop looks one cell ahead and ends at a blocked cell or at a tile other than floor or
  // coin, so it relies on one of these lying ahead in every direction.
  for (Cell at = from;; at = step(at, direction)) {
    const Cell next = step(at, direction);
    if (design.blocked(next)) {
      // An animal already resting beside the cube has no slide to make, so that swipe gives no
      // entry.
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
    // The analysis runs on a copy so that the start can be moved. It is a full analysis per cell,
    // which is why the entries were first stripped of duplicates.
    LevelDesign leaving = design;
    leaving.start = entry;
    const LevelAnalysis after = analyse(leaving);
    if (!after.solvable || !after.traps.empty())
      problems.push_back("leaving the cube before its turn at (" + std::to_string(entry.x) + ", " +
                         std::to_string(entry.y) + ") the goal can be lost");
  }
  return problems;
}

std::vector<std::string> stickyBoxPathProblems(const LevelDesign& design, std::string_view scene) {
  const nlohmann::json parsed = nlohmann::json::parse(scene, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return {};  // reported with the devices
  std::vector<std::vector<Cell>> paths;
  collectBoxPaths(parsed.value("objects", nlohmann::json::array()), 0, 0, paths);
  std::vector<std::string> problems;
  for (const std::vector<Cell>& path : paths) {
    const Cell start = path.front();
    // The extra round closes the loop: with three cells, leg runs 1, 2, 3 and `leg % 3` gives the
    // ends 1, 2, 0. A box without markers has one cell and no legs.
    for (size_t leg = 1; leg < path.size() + (path.size() > 1 ? 1 : 0); ++leg) {
      const Cell from = path[leg - 1], to = path[leg % path.size()];
      const std::string named = "the sticky box from " + cellText(start) + " on its way from " +
                                cellText(from) + " to " + cellText(to);
      if (from.x != to.x && from.y != to.y) {
        problems.push_back(named + " leaves the rows and columns");
        continue;
      }
      // Each part is -1, 0 or 1. Diagonal legs were turned away above; on one of those the walk
      // below could step past `to` and never end.
      const Cell direction{(to.x > from.x) - (to.x < from.x), (to.y > from.y) - (to.y < from.y)};
      for (Cell at = from; !(at == to);) {
        at = {at.x + direction.x, at.y + direction.y};
        // The design's own box stands on this cell, so being blocked there is no obstacle, though
        // a wall still is.
        const bool ownStart = at == start;
        if (design.at(at) == Tile::Wall || design.at(at) == Tile::Outside ||
            (!ownStart && design.blocked(at))) {
          problems.push_back(named + " runs into " + cellText(at));
          break;
        }
      }
    }
  }
  return problems;
}

}  // namespace barn::levels
