// The check that a level's scene places the devices its source gives (declared in
// LevelDesign.h): each device's template on its cell, turned and aimed as its letter says, and no
// such device the source lacks.
#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "levels/AlienDevices.h"
#include "levels/LevelDesign.h"
#include "levels/PlayState.h"
#include "levels/RidingDevices.h"
#include "levels/SceneHunters.h"
#include "levels/ScenePortals.h"
#include "levels/TrapsAndWater.h"

namespace barn::levels {

namespace {

struct DeviceTemplate {
  DeviceKind kind;
  const char* path;
  const char* name;  // as the problems name it
};
// The table is read both ways: from template path to kind when collecting from the scene, and from
// kind to name in the problem lines. A template not listed here is passed over in the scene, and a
// source device of an unlisted kind would be reported as missing, so a new kind needs its row.
constexpr DeviceTemplate kDeviceTemplates[] = {
    {DeviceKind::Cannon, "templates/devices/Cannon.json", "cannon"},
    {DeviceKind::Reflector, "templates/devices/ReflectCannon.json", "reflector"},
    {DeviceKind::StickyBox, "templates/devices/StickyBox.json", "sticky box"},
    {DeviceKind::RotatingCube, "templates/devices/RotatingCube.json", "rotating cube"},
    {DeviceKind::SpikeTrap, "templates/devices/SpikeTrap.json", "spike trap"},
    {DeviceKind::SpikeTrapWall, "templates/devices/SpikeTrapWall.json", "low-wall spike trap"},
    {DeviceKind::Water, "templates/devices/Waterfall.json", "waterfall water cell"},
    {DeviceKind::Hunter, "templates/devices/Hunter.json", "hunter"},
    {DeviceKind::Gate, "templates/devices/Gate.json", "gate"},
    {DeviceKind::Pickup, "templates/devices/PowerUp.json", "pickup"},
    {DeviceKind::Alien, "templates/devices/Alien.json", "alien"},
    {DeviceKind::Boss, "templates/devices/AlienBoss.json", "alien boss"},
    {DeviceKind::EscapeFence, "templates/devices/AlienFence.json", "escape fence"},
    {DeviceKind::FinalTrigger, "templates/devices/FinalTrigger.json", "final trigger"},
};

const char* deviceName(DeviceKind kind) {
  for (const auto& device : kDeviceTemplates)
    if (device.kind == kind) return device.name;
  return "device";
}

// The turn about the vertical axis that aims a cannon's copy (the template fires east).
float cannonTurn(std::string_view direction) {
  // The words are compared letter for letter, and any other text, "east" among them, gives 0.
  if (direction == "north") return -90;
  if (direction == "south") return 90;
  if (direction == "weast") return 180;
  return 0;
}

// Anything missing or not a number reads as 0, so a copy without a rotation counts as unturned.
float component(const nlohmann::json& vector, size_t index) {
  return vector.is_array() && vector.size() > index && vector[index].is_number() ? vector[index].get<float>()
                                                                                 : 0;
}

// Collects the devices the scene's objects place, with their world cells (parents add their
// positions; device groups are not turned) and the turn of each copy. A waterfall places one
// water cell for each cell of its strip, each remembering whether the strip's end markers stand on
// its two end cells (the bale glides between them and must reach all of the water).
struct SceneDevice {
  PlacedDevice device;
  float turn = 0;
  // Set from the scene for water cells only; the other kinds keep true.
  bool markersAtTheEnds = true;
};

// Reads the x of the direct children named A and B, relative to the waterfall, so its place in the
// level does not matter.
bool waterfallMarkersAtTheEnds(const nlohmann::json& waterfall) {
  std::vector<float> ends;
  for (const char* marker : {"A", "B"})
    for (const auto& child : waterfall.value("children", nlohmann::json::array()))
      if (child.is_object() && child.value("name", "") == marker)
        ends.push_back(component(child.value("position", nlohmann::json::array()), 0));
  constexpr float kEnd = kWaterfallLength / 2;
  // A missing or doubled marker makes the count differ from 2. The first end must lie half a
  // length from the middle and the sum must be near 0, which puts the second opposite it: for a
  // half length h, -h and h pass in either order, while h and h fail with a sum of 2h.
  return ends.size() == 2 && std::fabs(std::fabs(ends[0]) - kEnd) < 0.01f &&
         std::fabs(ends[0] + ends[1]) < 0.01f;
}

// Adds to `found` and descends into the children of every object, devices included, passing down
// the summed x and z. A group at x 3 holding a device at x 2 therefore puts it in column 5.
void collectDevices(const nlohmann::json& objects, float x, float z, std::vector<SceneDevice>& found) {
  if (!objects.is_array()) return;
  for (const auto& object : objects) {
    if (!object.is_object()) continue;
    const nlohmann::json position = object.value("position", nlohmann::json::array());
    const float ox = x + component(position, 0), oz = z + component(position, 2);
    const std::string use = object.value("template", "");
    for (const DeviceTemplate& placed : kDeviceTemplates) {
      if (use != placed.path) continue;
      const DeviceKind kind = placed.kind;
      const Cell at{static_cast<int>(std::lround(ox)), static_cast<int>(std::lround(oz))};
      if (kind == DeviceKind::Water) {
        const bool markers = waterfallMarkersAtTheEnds(object);
        for (Cell water : waterfallCells(at)) found.push_back({{kind, water, ""}, 0, markers});
        // This goes on with the next table row, not the next object, so the waterfall's children
        // are still visited below.
        continue;
      }
      SceneDevice device{{kind, at, ""}, 0};
      device.turn = component(object.value("rotation", nlohmann::json::array()), 1);
      if (kind == DeviceKind::Cannon) {
        // The template's own direction stands unless the copy's root overrides, under the empty
        // key, set another in `CannonAttack`. For the other kinds the direction stays empty.
        device.device.direction = "east";
        const nlohmann::json overrides = object.value("overrides", nlohmann::json::object());
        if (overrides.contains("") && overrides[""].contains("CannonAttack"))
          device.device.direction = overrides[""]["CannonAttack"].value("direction", "east");
      }
      found.push_back(device);
    }
    collectDevices(object.value("children", nlohmann::json::array()), ox, oz, found);
  }
}

}  // namespace

// Matches the source's devices to the scene's one to one: each device found is checked and struck
// off `found`, and whatever remains is extra. The findings of the narrower checks for mud, box
// paths, portals and hunters follow at the end.
std::vector<std::string> sceneDeviceProblems(const LevelDesign& design, std::string_view scene) {
  std::vector<std::string> problems;
  const auto& cell = cellText;
  const nlohmann::json parsed = nlohmann::json::parse(scene, nullptr, false);
  // An array or a bare value at the top is turned away here too. The box, portal and hunter checks
  // return nothing for such a scene and count on this line to report it.
  if (parsed.is_discarded() || !parsed.is_object()) return {"the scene file is not JSON"};
  std::vector<SceneDevice> found;
  collectDevices(parsed.value("objects", nlohmann::json::array()), 0, 0, found);
  for (const PlacedDevice& device : design.devices) {
    // Kind and cell alone decide the match, so a device that is merely aimed or turned wrongly
    // gets a line about that, instead of one as missing and another as extra.
    auto at = std::find_if(found.begin(), found.end(), [&](const SceneDevice& f) {
      return f.device.kind == device.kind && f.device.cell == device.cell;
    });
    if (at == found.end()) {
      problems.push_back(std::string("the scene has no ") + deviceName(device.kind) + " at " +
                         cell(device.cell));
      continue;
    }
    // The chain gives at most one line per device. A cannon's direction comes first because its
    // turn is worth judging only once scene and source agree on where it fires.
    if (at->device.direction != device.direction)
      problems.push_back("the cannon at " + cell(device.cell) + " fires " + at->device.direction +
                         ", the source says " + device.direction);
    else if (device.kind == DeviceKind::Cannon && std::fabs(at->turn - cannonTurn(device.direction)) > 0.01f)
      problems.push_back("the cannon at " + cell(device.cell) + " is not turned to fire " + device.direction);
    else if (device.kind == DeviceKind::Gate && std::fabs(at->turn) > 0.01f)
      problems.push_back("the gate at " + cell(device.cell) +
                         " is turned; a gate of the source blocks the way up and down");
    else if (device.kind == DeviceKind::SpikeTrapWall &&
             design.at(lowWallBacking(device.cell, at->turn)) != Tile::Wall)
      problems.push_back("the low-wall spike trap at " + cell(device.cell) +
                         " is not turned to stand against a wall");
    else if (device.kind == DeviceKind::Water && !at->markersAtTheEnds)
      problems.push_back("the waterfall over " + cell(device.cell) +
                         " needs its markers A and B on the two end cells of its water");
    // Erasing comes last because it invalidates `at`. It also makes each copy count once: a second
    // cannon on the same cell stays in the list and is reported below as extra.
    found.erase(at);
  }
  for (const SceneDevice& extra : found)
    problems.push_back(std::string("the scene places ") + withArticle(deviceName(extra.device.kind)) +
                       " at " + cell(extra.device.cell) + " that the source lacks");
  for (const std::string& problem : sceneMudProblems(design, scene)) problems.push_back(problem);
  for (const std::string& problem : stickyBoxPathProblems(design, scene)) problems.push_back(problem);
  // Portals have no row in the device table, so their presence, like their settings, is checked
  // here alone.
  for (const std::string& problem : scenePortalProblems(design, scene)) problems.push_back(problem);
  // That a hunter stands on its cell was settled above; this looks at its route.
  for (const std::string& problem : sceneHunterProblems(design, scene)) problems.push_back(problem);
  return problems;
}

}  // namespace barn::levels
