/*
 * Reads the scene's portal copies, gives the design's portals their exits from them, and checks
 * both sides against each other. `loadLevel` parses the source first and then takes the exits from
 * the scene, since `portalProblems` reports each portal without an exit. `scenePortalProblems`
 * reads the scene afresh and compares cells, directions, turns and partner references with the
 * source's pairs.
 */
#include "levels/ScenePortals.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "levels/SceneObjects.h"

namespace barn::levels {

namespace {

const char* kPortalTemplate = "templates/devices/Portal.json";

// One portal copy of the scene: its path, its cell, its settings and its turn.
struct ScenePortal {
  std::string path;
  Cell cell;
  std::string direction = "up";
  // This and `exitPoint` hold object paths as the scene writes them, empty when the reference is
  // not set.
  std::string partner;
  std::string exitPoint;
  float turn = 0;
};

// The entries die with `read` at the end, so what is needed is copied out. `parsed` tells an
// unreadable scene from one that has no portals.
std::vector<ScenePortal> scenePortals(std::string_view scene, bool* parsed) {
  const ParsedScene read = readScene(scene);
  *parsed = read.valid;
  std::vector<ScenePortal> found;
  for (const SceneEntry& entry : read.entries) {
    if (entry.use != kPortalTemplate) continue;
    const nlohmann::json& fields = entry.rootOverrides("Portal");
    found.push_back({entry.path, entry.cell(), fields.value("direction", "up"),
                     objectReference(fields, "broPortal"), objectReference(fields, "trBroPortal"),
                     entry.turn()});
  }
  return found;
}

// Only the exact names match; other text gives nothing, which callers treat as no known direction.
std::optional<Direction> directionNamed(std::string_view name) {
  for (Direction direction : kDirections)
    if (name == directionName(direction)) return direction;
  return std::nullopt;
}

// The turn of a copy whose arrow and exit point `direction` (the template points up, +z).
float portalTurn(Direction direction) {
  switch (direction) {
    case Direction::Up:
      return 0;
    case Direction::Right:
      return 90;
    case Direction::Down:
      return 180;
    case Direction::Left:
      return -90;
  }
  return 0;
}

// Turns a full circle apart are equal: 270 and -90 differ by 360, which leaves 0. The second test
// catches differences just short of a circle, such as 359.995.
bool sameTurn(float a, float b) {
  const float difference = std::fmod(std::fabs(a - b), 360.0f);
  return difference < 0.01f || difference > 359.99f;
}

}  // namespace

void takeScenePortalExits(LevelDesign& design, std::string_view scene) {
  bool parsed = false;
  const std::vector<ScenePortal> found = scenePortals(scene, &parsed);
  for (PortalCell& portal : design.portals) {
    // Clearing first means a portal ends up without an exit when the scene cannot be parsed, has
    // no copy on its cell, or names an unknown direction.
    portal.exit.reset();
    auto copy =
        std::find_if(found.begin(), found.end(), [&](const ScenePortal& p) { return p.cell == portal.cell; });
    if (copy != found.end()) portal.exit = directionNamed(copy->direction);
  }
}

std::vector<std::string> scenePortalProblems(const LevelDesign& design, std::string_view scene) {
  bool parsed = false;
  std::vector<ScenePortal> found = scenePortals(scene, &parsed);
  if (!parsed) return {};  // the device check reports a scene that is not JSON
  std::vector<std::string> problems;
  // Gives the first copy on a cell, or `found.end()`. The iterators are kept and compared below,
  // so `found` must not change after this.
  auto copyAt = [&](Cell cell) {
    return std::find_if(found.begin(), found.end(), [&](const ScenePortal& p) { return p.cell == cell; });
  };
  for (const PortalCell& portal : design.portals) {
    auto copy = copyAt(portal.cell);
    if (copy == found.end()) {
      problems.push_back("the scene has no portal at " + cellText(portal.cell));
      continue;
    }
    const std::string at = "the portal at " + cellText(portal.cell);
    const std::optional<Direction> direction = directionNamed(copy->direction);
    // The turn can be judged only against a known direction, so an unknown name gives just the
    // first of these lines.
    if (!direction)
      problems.push_back(at + " sends arrivals \"" + copy->direction + "\", not up, down, right or left");
    else if (!sameTurn(copy->turn, portalTurn(*direction)))
      problems.push_back(at + " is not turned to send arrivals " + copy->direction);
    const PortalCell* partner = design.partnerOf(portal);
    // A portal without a partner and a partner without a copy both come out as `found.end()`, and
    // the reference checks are skipped.
    auto partnerCopy = partner ? copyAt(partner->cell) : found.end();
    if (partnerCopy == found.end()) continue;  // reported at the partner's own cell
    if (copy->partner != partnerCopy->path)
      problems.push_back(at + " names \"" + copy->partner + "\" as its partner, the source pairs it with \"" +
                         partnerCopy->path + "\" at " + cellText(partner->cell));
    // The exit must be the child named Exit of the partner's copy: for a partner at path "Portal
    // B", the field has to read "Portal B/Exit".
    if (copy->exitPoint != partnerCopy->path + "/Exit")
      problems.push_back(at + " sends arrivals to \"" + copy->exitPoint + "\", not its partner's exit \"" +
                         partnerCopy->path + "/Exit\"");
  }
  for (const ScenePortal& copy : found)
    if (!design.portalAt(copy.cell))
      problems.push_back("the scene places a portal at " + cellText(copy.cell) + " that the source lacks");
  return problems;
}

// Works from the design alone, so the exits must have been filled in beforehand.
std::vector<std::string> portalProblems(const LevelDesign& design) {
  std::vector<std::string> problems;
  for (const PortalCell& portal : design.portals) {
    const std::string at = "the portal at " + cellText(portal.cell);
    if (!portal.exit) {
      problems.push_back(at + " has no way out: its scene does not say which way it sends arrivals");
      continue;
    }
    const Cell exit = step(portal.cell, *portal.exit);
    const Tile tile = design.at(exit);
    // Just the first cell beyond the portal is looked at. Tiles other than a wall or the outside,
    // a coin for instance, pass.
    if (tile == Tile::Wall || tile == Tile::Outside || design.blocked(exit) || design.portalAt(exit))
      problems.push_back(at + " sends its arrivals " + directionName(*portal.exit) + " into " +
                         cellText(exit) + ", which is not open floor");
  }
  return problems;
}

std::optional<LevelDesign> loadLevel(const std::filesystem::path& sources,
                                     const std::filesystem::path& scenes, const std::string& name,
                                     std::string* error) {
  auto readText = [](const std::filesystem::path& path, std::string& text) {
    // Opened as binary so that the text arrives byte for byte, without line-end translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return true;
  };
  std::string text;
  if (!readText(sources / (name + ".txt"), text)) {
    // `error` may be null, in which case the empty result alone tells of the failure.
    if (error) *error = (sources / (name + ".txt")).string() + ": cannot be read";
    return std::nullopt;
  }
  std::optional<LevelDesign> design = parseLevelText(text, name, error);
  std::string scene;
  // A scene that cannot be read is no failure: the design is returned without taking exits from
  // it. A source that failed to parse skips this step and comes back empty.
  if (design && readText(scenes / (levelSceneName(name) + ".json"), scene))
    takeScenePortalExits(*design, scene);
  return design;
}

}  // namespace barn::levels
