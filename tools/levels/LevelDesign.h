#pragma once

// Level design tools: the tile legend of our level images, the text sources the designers
// write, painting a source into its level image and reading an image back, and a solver that
// plays a level by sliding the animal from resting point to resting point.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace barn::levels {

enum class Tile : uint8_t { Outside, Floor, Wall, Goal, Coin, Spikes };

// One entry of the legend: the character in the text source, the tile, the palette entry
// painted for it and its exact RGBA bytes.
struct LegendEntry {
  char symbol;
  Tile tile;
  const char* paletteName;
  std::array<uint8_t, 4> rgba;
  const char* meaning;
};

// The devices a source places on floor cells, each written as a letter of its own and painted
// as floor: the scene puts the device there (a template in `templates/devices/`). A water cell is
// one cell of a waterfall's strip.
enum class DeviceKind : uint8_t {
  Cannon,
  Reflector,
  StickyBox,
  RotatingCube,
  SpikeTrap,
  SpikeTrapWall,
  Water,
  Hunter
};

struct DeviceLetter {
  char symbol;
  DeviceKind kind;
  const char* name;       // as the legend line writes it
  const char* direction;  // a cannon's `direction`; empty for devices without one
};
const std::array<DeviceLetter, 11>& deviceLetters();

// Every tile of our levels. The start cell is written 'S' in a source and painted as floor.
const std::array<LegendEntry, 6>& legend();
const LegendEntry& legendFor(Tile tile);
constexpr char kStartSymbol = 'S';
// The first line of every text source; it repeats the legend so a source reads on its own.
std::string legendLine();

struct Cell {
  int x = 0;
  int y = 0;  // counted from the bottom row, as the level grid does
  constexpr bool operator==(const Cell&) const = default;
};

// The swipe directions, numbered as the animal numbers them.
enum class Direction : uint8_t { Up = 1, Down = 2, Right = 3, Left = 4 };
constexpr std::array<Direction, 4> kDirections{Direction::Up, Direction::Down, Direction::Right,
                                               Direction::Left};
Cell step(Cell cell, Direction direction);
const char* directionName(Direction direction);

// A portal: one digit ('1'-'9') written on exactly two cells makes a pair, each the other's
// partner, painted as floor. The animal sliding into one stops against it, vanishes and leaves
// from the cell in front of the partner, sent on in the partner's direction: a setting of the
// scene's portal, which the source cannot say (`takeScenePortalExits` reads it).
struct PortalCell {
  char pair = '1';
  Cell cell;
  std::optional<Direction> exit;  // the direction an arrival through this portal is sent
  bool operator==(const PortalCell&) const = default;
};
constexpr bool isPortalSymbol(char symbol) {
  return symbol >= '1' && symbol <= '9';
}

// A device on a cell of the level, with its letter's direction.
struct PlacedDevice {
  DeviceKind kind;
  Cell cell;
  std::string direction;
  bool operator==(const PlacedDevice&) const = default;
};

struct LevelDesign {
  std::string name;  // "1A" … : level number and sub-stage letter, or a named level
  int width = 0;
  int height = 0;
  std::vector<Tile> tiles;  // row 0 at the bottom; a device's cell is floor
  Cell start;
  std::vector<PlacedDevice> devices;  // in source order, top row first
  std::vector<PortalCell> portals;    // in source order, top row first

  // Cannons, reflectors, rotating cubes and sticky boxes (on their starting cells) stand on
  // their cells like walls: the animal stops against them.
  bool blocked(Cell cell) const;
  const PortalCell* portalAt(Cell cell) const;
  // The other portal of the pair.
  const PortalCell* partnerOf(const PortalCell& portal) const;

  bool inside(Cell cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height; }
  // Cells beyond the image read as Outside.
  Tile at(Cell cell) const;
  int count(Tile tile) const;
  std::vector<Cell> cellsOf(Tile tile) const;
};

// Level names are a level number and a sub-stage letter: "1A", "12C".
bool isLevelName(std::string_view name);

// The levels outside the numbered ones, each played in a scene of its own name: the story's
// swipe tutorial and the challenge. Their sources and images carry that name.
struct NamedLevel {
  const char* name;
  int coinCapacity;  // the coin array of the sub-stage its scene is played as
  bool harmless;     // nothing may kill there: a death would start the story's comic again
};
const std::array<NamedLevel, 2>& namedLevels();
// The named level called `name`, or nullptr.
const NamedLevel* namedLevel(std::string_view name);
// The scene that plays a level: "FasesOficiais - 2B" for "2B", a named level's own scene.
std::string levelSceneName(const std::string& name);

// The sub-stage's coin array size (A 8, B 12, C 20; a named level's own); 0 for a name that is
// neither a level name nor a named level.
int coinCapacity(std::string_view levelName);

// Reads a text source (named by a level name or a named level): the legend line, then one line per row, top
// row first, one character per cell, every row the same length, exactly one start. The legend line may list
// only some of the legend (a source written before later devices came, or listing what it uses), but each
// entry it lists must agree with the legend and it must list every character its rows use.
// Returns nothing and a reason (with the line and column) for a source that breaks any of these.
std::optional<LevelDesign> parseLevelText(std::string_view text, const std::string& name, std::string* error);

// The level image of a design: one RGBA8 pixel per cell, the start painted as floor.
std::unique_ptr<Texture> paintLevel(const LevelDesign& design);
// Reads the tiles back from a level image by exact colour. A pixel of any colour outside the
// legend is an error naming the pixel.
std::optional<std::vector<Tile>> readLevelImage(const Texture& image, std::string* error);

// What happens when the animal at rest in `from` is swiped in `direction`.
enum class SlideOutcome : uint8_t {
  Blocked,  // a wall right beside it on that side: the swipe is refused
  Rest,     // it slides and stops against a wall
  Win,      // it enters the goal
  Death,    // it runs onto spikes, comes to rest on a trap or meets the water the wrong way
  Escape,   // it leaves the closed area: a broken level
  Loop,     // it runs round portals for ever: a broken level
};
struct Slide {
  SlideOutcome outcome = SlideOutcome::Blocked;
  Cell end;                 // resting cell, or the goal / spike / outside cell it entered
  std::vector<Cell> coins;  // coins passed over on the way, in order
};
Slide slide(const LevelDesign& design, Cell from, Direction direction);

// Breadth-first search over the resting cells reachable from the start.
struct LevelAnalysis {
  bool solvable = false;
  int minMoves = -1;                 // fewest swipes from the start to the goal
  std::vector<Direction> solution;   // one shortest sequence of swipes
  std::vector<Cell> restingCells;    // every resting cell reachable without dying
  std::vector<Cell> reachableCoins;  // coins passed over by some safe slide
  std::vector<Cell> traps;           // reachable resting cells from which the goal is lost
  int deadlyMoves = 0;               // swipes from reachable resting cells that kill
  bool escapes = false;              // some reachable slide leaves the level
  bool loops = false;                // some reachable slide runs round portals for ever
};
LevelAnalysis analyse(const LevelDesign& design);

// The area the animal can ever be in (every non-wall cell connected to the start) must be
// fenced by walls: it may not touch the image edge or an Outside cell. Returns the first
// leaking cell when it does.
std::optional<Cell> findLeak(const LevelDesign& design);
// Number of separate (side-connected) goal areas.
int goalRegions(const LevelDesign& design);

// Everything that keeps a design from shipping, one line each, empty for a good level: it must
// be portrait-shaped (9-13 cells wide, 13-19 tall, taller than wide), fenced by walls, have
// floor, walls, spikes the animal can run into, one goal area it can reach and see (no goal
// cell with a wall right in front of it, one row down), between one coin and its sub-stage's
// coin array size, every coin on a safe slide, and no resting cell from which the goal can no
// longer be reached.
std::vector<std::string> designProblems(const LevelDesign& design, const LevelAnalysis& analysis);

// The level drawn as text, top row first, with each reachable resting cell marked 'o' (or
// '!' when it is a trap) and the start 'S': what a designer looks at while tuning a level.
std::string drawAnalysis(const LevelDesign& design, const LevelAnalysis& analysis);

// Where the level's scene places its devices differs from its source: one line each, empty when
// every device of the source stands in the scene on its cell, turned and aimed as its letter
// says, and the scene has no such device the source lacks. `scene` is the scene file's text.
std::vector<std::string> sceneDeviceProblems(const LevelDesign& design, std::string_view scene);

// The side file kept next to each level image: name, image, size, start cell, coin count and
// the fewest moves, as JSON text.
std::string levelInfoJson(const LevelDesign& design, const LevelAnalysis& analysis);

}  // namespace barn::levels
