/*
 * Answers what spike traps and water do to a sliding animal, and checks that a design places them
 * workably. Every question about a cell is a fresh scan of the design's device list, so results
 * follow the list as it stands and nothing is cached. The two kill tests build on the trap and
 * water tests, while the last two functions turn a scene copy's position or turn into cells.
 */
#include "levels/TrapsAndWater.h"

#include <algorithm>
#include <cmath>

namespace barn::levels {

namespace {

bool hasDevice(const LevelDesign& design, Cell cell, DeviceKind kind) {
  return std::any_of(design.devices.begin(), design.devices.end(),
                     [&](const PlacedDevice& device) { return device.kind == kind && device.cell == cell; });
}

}  // namespace

bool isTrap(const LevelDesign& design, Cell cell) {
  return hasDevice(design, cell, DeviceKind::SpikeTrap) || hasDevice(design, cell, DeviceKind::SpikeTrapWall);
}

bool isWater(const LevelDesign& design, Cell cell) {
  return hasDevice(design, cell, DeviceKind::Water);
}

bool hasDeviceHazards(const LevelDesign& design) {
  return std::any_of(design.devices.begin(), design.devices.end(), [](const PlacedDevice& device) {
    return device.kind == DeviceKind::SpikeTrap || device.kind == DeviceKind::SpikeTrapWall ||
           device.kind == DeviceKind::Water;
  });
}

bool killsAtRest(const LevelDesign& design, Cell cell) {
  return isTrap(design, cell) || isWater(design, cell);
}

// Traps never count here, since sliding over one is harmless; water counts for Left and Right, and
// Up or Down passes.
bool killsOnEntry(const LevelDesign& design, Cell cell, Direction direction) {
  return isWater(design, cell) && (direction == Direction::Left || direction == Direction::Right);
}

std::vector<std::string> trapAndWaterProblems(const LevelDesign& design) {
  std::vector<std::string> problems;
  for (const PlacedDevice& device : design.devices) {
    if (device.kind != DeviceKind::SpikeTrapWall) continue;
    // One wall on any side is enough here; the side a placed copy really backs onto depends on its
    // turn, see lowWallBacking.
    const bool backed = std::any_of(kDirections.begin(), kDirections.end(), [&](Direction d) {
      return design.at(step(device.cell, d)) == Tile::Wall;
    });
    if (!backed)
      problems.push_back("the low-wall trap at " + cellText(device.cell) + " has no wall to stand against");
  }
  // Each run of water along a row is one waterfall's strip, closed by walls at both ends so that
  // the animal never meets the water along the row.
  for (const PlacedDevice& device : design.devices) {
    // Start only at a run's west end, so its other cells don't report the same strip again.
    if (device.kind != DeviceKind::Water || isWater(design, step(device.cell, Direction::Left))) continue;
    Cell end = device.cell;
    int length = 1;
    while (isWater(design, step(end, Direction::Right))) {
      end = step(end, Direction::Right);
      ++length;
    }
    if (length != kWaterfallLength)
      problems.push_back("the water from " + cellText(device.cell) + " is " + std::to_string(length) +
                         " cells long; a waterfall's strip is " + std::to_string(kWaterfallLength));
    if (design.at(step(device.cell, Direction::Left)) != Tile::Wall ||
        design.at(step(end, Direction::Right)) != Tile::Wall)
      problems.push_back("the water from " + cellText(device.cell) + " to " + cellText(end) +
                         " needs a wall at each end of its row");
  }
  return problems;
}

std::vector<Cell> waterfallCells(Cell centre) {
  std::vector<Cell> cells;
  // Integer division drops the half: 5 gives dx from -2 to 2, so a centre at x = 7 covers 5 to 9.
  // An even length would yield one cell too many.
  for (int dx = -kWaterfallLength / 2; dx <= kWaterfallLength / 2; ++dx)
    cells.push_back({centre.x + dx, centre.y});
  return cells;
}

// Rounds to the nearest quarter turn and wraps into 0 to 3, negatives included: -90 gives -1, then
// 3, which is Left; 450 gives 5, then 1, which is Right.
Cell lowWallBacking(Cell trap, float turn) {
  // A quarter turn clockwise seen from above (+90) takes +z to +x.
  const int quarters = ((static_cast<int>(std::lround(turn / 90)) % 4) + 4) % 4;
  static constexpr Direction kFacing[4] = {Direction::Up, Direction::Right, Direction::Down, Direction::Left};
  return step(trap, kFacing[quarters]);
}

}  // namespace barn::levels
