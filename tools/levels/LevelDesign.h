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

// Mud squares are painted by the animal sliding over them; a level with mud is won by painting
// every square (MudCoin is a square holding a coin).
enum class Tile : uint8_t { Outside, Floor, Wall, Goal, Coin, Spikes, Mud, MudCoin };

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
// one cell of a waterfall's strip. A gate is a wall until the animal holds a pickup's power-up;
// a pickup gives it.
// An alien or the boss sends a slide into it back the way it came (to the solver it never runs
// out of lives: a route that needs one beaten is the scripted runs' business). The escape fence
// is open to the solver (the level as it is once the boss is beaten and the mud painted), and
// the final trigger, the way out of the game's last level, is its goal.
enum class DeviceKind : uint8_t {
  Cannon,
  Reflector,
  StickyBox,
  RotatingCube,
  SpikeTrap,
  SpikeTrapWall,
  Water,
  Hunter,
  Gate,
  Pickup,
  Alien,
  Boss,
  EscapeFence,
  FinalTrigger
};

struct DeviceLetter {
  char symbol;
  DeviceKind kind;
  const char* name;       // as the legend line writes it
  const char* direction;  // a cannon's `direction`; empty for devices without one
};
const std::array<DeviceLetter, 17>& deviceLetters();

// Every tile of our levels. The start cell is written 'S' in a source and painted as floor.
const std::array<LegendEntry, 8>& legend();
const LegendEntry& legendFor(Tile tile);
constexpr char kStartSymbol = 'S';
// The first line of a text source repeats the legend so a source reads on its own: this full
// line, or one that lists only some of its entries (each written as here), covering every
// symbol the rows use, so that a source keeps reading when the legend grows.
std::string legendLine();

struct Cell {
  int x = 0;
  int y = 0;  // counted from the bottom row, as the level grid does
  constexpr bool operator==(const Cell&) const = default;
};

// "(x, y)", as the tool's reports write a cell.
std::string cellText(Cell cell);

// The swipe directions, numbered as the animal numbers them.
enum class Direction : uint8_t { Up = 1, Down = 2, Right = 3, Left = 4 };
constexpr std::array<Direction, 4> kDirections{Direction::Up, Direction::Down, Direction::Right,
                                               Direction::Left};
Cell step(Cell cell, Direction direction);
Direction opposite(Direction direction);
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
  // An alien or the boss stands on the cell: the animal bounces off it.
  bool bumper(Cell cell) const;
  // The cell holds the final trigger, which ends the level like a goal.
  bool finalTrigger(Cell cell) const;

  bool inside(Cell cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height; }
  // Cells beyond the image read as Outside.
  Tile at(Cell cell) const;
  int count(Tile tile) const;
  // Coins on floor and coins on mud squares.
  int coinCount() const { return count(Tile::Coin) + count(Tile::MudCoin); }
  int mudCount() const { return count(Tile::Mud) + count(Tile::MudCoin); }
  std::vector<Cell> cellsOf(Tile tile) const;
  // The goal cells and the final trigger's.
  std::vector<Cell> goalCells() const;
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
  Cell end;                 // resting cell, or the goal / spike / outside cell it entered (or the
                            // mud square whose painting won)
  std::vector<Cell> coins;  // coins passed over on the way, in order
};
// What changes in a level as the animal slides through it (mud painted, pickups taken, gates
// opened) follows the slide cell by cell: `stops` is asked before each cell the animal would
// enter (true: it stops in front, as against a wall), `entered` after it has entered one (true:
// entering it wins the level).
class SlideFollower {
 public:
  virtual bool stops(Cell next) = 0;
  virtual bool entered(Cell cell) = 0;

 protected:
  ~SlideFollower() = default;
};
Slide slide(const LevelDesign& design, Cell from, Direction direction, SlideFollower* follower = nullptr);

// Breadth-first search over the resting cells reachable from the start.
struct LevelAnalysis {
  bool solvable = false;
  int minMoves = -1;                 // fewest swipes from the start to the win
  std::vector<Direction> solution;   // one shortest sequence of swipes
  std::vector<Cell> restingCells;    // every resting cell reachable without dying
  std::vector<Cell> reachableCoins;  // coins passed over by some safe slide
  std::vector<Cell> paintableMud;    // mud squares painted by some safe slide
  std::vector<Cell> traps;           // reachable resting cells from which the goal is lost
  int deadlyMoves = 0;               // swipes from reachable resting cells that kill
  bool escapes = false;              // some reachable slide leaves the level
  bool loops = false;                // some reachable slide runs round portals for ever
  bool unchecked = false;            // too many ways to play it for the search to finish
};
LevelAnalysis analyse(const LevelDesign& design);

// The parts the searches over cells and over states of play share. A slide that ends without
// the animal resting or winning (a death, an escape, a loop) is counted; every state that can
// reach a marked one through `predecessors` is marked too.
void countLostSlide(LevelAnalysis& analysis, SlideOutcome outcome);
void markWhatLeadsThere(std::vector<bool>& marked, const std::vector<std::vector<size_t>>& predecessors);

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
// says, and the scene has no such device the source lacks; a level with mud also needs its
// builder to place the mud squares. `scene` is the scene file's text.
std::vector<std::string> sceneDeviceProblems(const LevelDesign& design, std::string_view scene);

// The side file kept next to each level image: name, image, size, start cell, coin count and
// the fewest moves, as JSON text.
std::string levelInfoJson(const LevelDesign& design, const LevelAnalysis& analysis);

}  // namespace barn::levels
