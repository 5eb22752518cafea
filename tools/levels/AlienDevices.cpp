// The aliens, the boss, its escape fence and the final trigger as the level tool sees them (the
// declarations are in LevelDesign.h, beside the other devices').

#include <algorithm>
#include <string>
#include <string_view>

#include "levels/AlienDevices.h"
#include "levels/LevelDesign.h"

namespace barn::levels {

bool LevelDesign::bumper(Cell cell) const {
  return std::any_of(devices.begin(), devices.end(), [&](const PlacedDevice& device) {
    return device.cell == cell && (device.kind == DeviceKind::Alien || device.kind == DeviceKind::Boss);
  });
}

bool LevelDesign::finalTrigger(Cell cell) const {
  return std::any_of(devices.begin(), devices.end(), [&](const PlacedDevice& device) {
    return device.cell == cell && device.kind == DeviceKind::FinalTrigger;
  });
}

std::vector<Cell> LevelDesign::goalCells() const {
  std::vector<Cell> cells = cellsOf(Tile::Goal);
  for (const PlacedDevice& device : devices)
    if (device.kind == DeviceKind::FinalTrigger) cells.push_back(device.cell);
  return cells;
}

Direction opposite(Direction direction) {
  switch (direction) {
    case Direction::Up:
      return Direction::Down;
    case Direction::Down:
      return Direction::Up;
    case Direction::Right:
      return Direction::Left;
    case Direction::Left:
      return Direction::Right;
  }
  return direction;
}

std::string withArticle(std::string_view name) {
  std::string text = name.find_first_of("aeiou") == 0 ? "an " : "a ";
  text.append(name);
  return text;
}

}  // namespace barn::levels
