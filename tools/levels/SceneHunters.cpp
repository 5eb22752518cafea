/*
 * Checks that every hunter the scene places can walk its known route in straight, open lines. The
 * scene is flattened by `readScene`, each route point is looked up by object path to get its cell,
 * and `freeLeg` then tests each pair of neighbouring cells from the den to the animal's start.
 */
#include "levels/SceneHunters.h"

#include "levels/SceneObjects.h"

namespace barn::levels {

namespace {

const char* kHunterTemplate = "templates/devices/Hunter.json";

// Whether the straight walk from `from` to `to` keeps to one row or column of open cells; a
// portal on the way would carry the wolf off.
bool freeLeg(const LevelDesign& design, Cell from, Cell to) {
  if (from.x != to.x && from.y != to.y) return false;
  const int dx = to.x > from.x ? 1 : to.x < from.x ? -1 : 0;
  const int dy = to.y > from.y ? 1 : to.y < from.y ? -1 : 0;
  // Both end cells are tested as well as those between. The diagonal case has to be ruled out
  // first, or the walk might never meet `to`.
  for (Cell at = from;; at = {at.x + dx, at.y + dy}) {
    const Tile tile = design.at(at);
    if (tile == Tile::Wall || tile == Tile::Outside || design.blocked(at) || design.portalAt(at))
      return false;
    if (at == to) return true;
  }
}

}  // namespace

std::vector<std::string> sceneHunterProblems(const LevelDesign& design, std::string_view scene) {
  const ParsedScene read = readScene(scene);
  if (!read.valid) return {};  // the device check reports a scene that is not JSON
  std::vector<std::string> problems;
  for (const SceneEntry& wolf : read.entries) {
    if (wolf.use != kHunterTemplate) continue;
    const std::string at = "the hunter at " + cellText(wolf.cell());
    const nlohmann::json& fields = wolf.rootOverrides("BoresHunter");
    const nlohmann::json route = fields.value("begPos", nlohmann::json::array());
    if (!route.is_array() || route.empty()) {
      problems.push_back(at + " has no route (begPos) to start from");
      continue;
    }
    std::vector<Cell> legs{wolf.cell()};
    bool whole = true;
    for (const auto& point : route) {
      const std::string path = point.is_object() ? point.value("object", "") : "";
      const SceneEntry* marker = read.find(path);
      if (!marker) {
        problems.push_back(at + " walks to \"" + path + "\", which the scene lacks");
        // With a point missing the cells no longer join up, so none of this wolf's legs are
        // tested.
        whole = false;
        break;
      }
      legs.push_back(marker->cell());
    }
    if (!whole) continue;
    legs.push_back(design.start);
    // A den, one point and the start make three cells and two legs; at i = 2, i + 1 equals 3 and
    // the line mentions the animal's start.
    for (size_t i = 1; i < legs.size(); ++i)
      if (!freeLeg(design, legs[i - 1], legs[i]))
        problems.push_back(at + " walks from " + cellText(legs[i - 1]) + " to " + cellText(legs[i]) +
                           (i + 1 == legs.size() ? ", where the animal starts," : "") +
                           " off a free row or column");
  }
  return problems;
}

}  // namespace barn::levels
