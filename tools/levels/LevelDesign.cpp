/*
 * Reads a level drawn as text, simulates swipes on it and judges whether the level can be played
 * and won. parseLevelText builds a LevelDesign from the two symbol tables; slide then plays one
 * swipe from a cell, and analyse searches breadth first over the cells where slides come to rest.
 * designProblems turns the design and its analysis into a list of complaints, so the analysis
 * handed to it must come from that same design. paintLevel and readLevelImage convert between
 * tiles and pixels, while drawAnalysis and levelInfoJson write results out. Throughout, y grows
 * upwards and tiles are stored row by row from the bottom, so text rows are flipped when read or
 * drawn.
 */
#include "levels/LevelDesign.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string_view>

#include "level/TilePalette.h"
#include "levels/AlienDevices.h"
#include "levels/PlayState.h"
#include "levels/RidingDevices.h"
#include "levels/SceneHunters.h"
#include "levels/ScenePortals.h"
#include "levels/TrapsAndWater.h"

namespace barn::levels {

namespace {

// The bytes of a palette entry; a name the palette lacks does not compile.
consteval std::array<uint8_t, 4> paletteBytes(std::string_view name) {
  const int index = paletteIndexOf(name);
  // A throw cannot be evaluated at compile time, so reaching it in this consteval function turns a
  // misspelt name into a build error.
  if (index < 0) throw "not a palette entry";
  const PaletteColour& colour = kTilePalette[static_cast<size_t>(index)];
  // Palette colours are fully opaque, which keeps them distinct from the all-zero transparent
  // entry when readLevelImage compares four bytes.
  return {colour.r, colour.g, colour.b, 255};
}

// The legend line lists the portal digits all at once: "1-9=portal-pair".
constexpr std::string_view kPortalName = "portal-pair";
// listedSymbols compares this entry as a whole, because its second character is '-' and the
// general "c=name" form would refuse it. The digits below are what the entry stands for.
constexpr std::string_view kPortalEntry = "1-9=portal-pair";
constexpr std::string_view kPortalDigits = "123456789";

}  // namespace

// Outside must stay the first entry, since legendFor falls back to it. A symbol may appear only
// once across this table, the device letters, the portal digits and 'S', because the parser takes
// the first match.
const std::array<LegendEntry, 8>& legend() {
  // Outside is no palette entry: a transparent pixel places the scene's fallback template.
  static const std::array<LegendEntry, 8> entries{{
      {'-', Tile::Outside, "transparent", {0, 0, 0, 0}, "empty area outside the level"},
      {'.', Tile::Floor, "branco", paletteBytes("branco"), "floor"},
      {'#', Tile::Wall, "cinza50", paletteBytes("cinza50"), "wall (tag \"Wall\")"},
      {'G', Tile::Goal, "verde10_00", paletteBytes("verde10_00"), "goal (\"Win\" trigger)"},
      {'c', Tile::Coin, "amarelo10_00", paletteBytes("amarelo10_00"), "coin on floor"},
      {'x', Tile::Spikes, "vermelho10_00", paletteBytes("vermelho10_00"), "spikes (tag \"Damage\")"},
      {'m', Tile::Mud, "amarelo4_00", paletteBytes("amarelo4_00"), "mud square to paint"},
      {'M', Tile::MudCoin, "amarelo6_00", paletteBytes("amarelo6_00"), "mud square holding a coin"},
  }};
  return entries;
}

// The direction text is copied unchanged into each placed device. The four cannons share one kind,
// so drawAnalysis needs kind and direction together to find the letter again.
const std::array<DeviceLetter, 17>& deviceLetters() {
  static const std::array<DeviceLetter, 17> letters{{
      {'^', DeviceKind::Cannon, "cannon-north", "north"},
      {'v', DeviceKind::Cannon, "cannon-south", "south"},
      {'>', DeviceKind::Cannon, "cannon-east", "east"},
      {'<', DeviceKind::Cannon, "cannon-west", "weast"},
      {'R', DeviceKind::Reflector, "reflector", ""},
      {'B', DeviceKind::StickyBox, "sticky-box", ""},
      {'O', DeviceKind::RotatingCube, "rotating-cube", ""},
      {'t', DeviceKind::SpikeTrap, "spike-trap", ""},
      {'T', DeviceKind::SpikeTrapWall, "spike-trap-wall", ""},
      {'~', DeviceKind::Water, "water", ""},
      {'H', DeviceKind::Hunter, "hunter", ""},
      {'g', DeviceKind::Gate, "gate", ""},
      {'p', DeviceKind::Pickup, "pickup", ""},
      {'a', DeviceKind::Alien, "alien", ""},
      {'E', DeviceKind::Boss, "alien-boss", ""},
      {'f', DeviceKind::EscapeFence, "escape-fence", ""},
      {'F', DeviceKind::FinalTrigger, "final-trigger", ""},
  }};
  return letters;
}

// A tile value without an entry of its own gets the Outside entry, so the returned reference is
// valid for whatever tile is passed.
const LegendEntry& legendFor(Tile tile) {
  for (const auto& entry : legend())
    if (entry.tile == tile) return entry;
  return legend()[0];
}

// Writes the full legend line in exactly the form listedSymbols accepts: one space before each
// entry and none at the end. A new symbol added to either table appears here by itself.
std::string legendLine() {
  std::string line = "legend:";
  for (const auto& entry : legend()) {
    line += ' ';
    line += entry.symbol;
    line += '=';
    line += entry.paletteName;
  }
  for (const auto& letter : deviceLetters()) {
    line += ' ';
    line += letter.symbol;
    line += '=';
    line += letter.name;
  }
  line += ' ';
  line += kPortalEntry;
  line += " S=start";
  return line;
}

// Up adds to y because row 0 is the bottom row. The result may lie off the grid, for example (-1,
// 3); LevelDesign::at answers Outside for such a cell.
Cell step(Cell cell, Direction direction) {
  switch (direction) {
    case Direction::Up:
      return {cell.x, cell.y + 1};
    case Direction::Down:
      return {cell.x, cell.y - 1};
    case Direction::Right:
      return {cell.x + 1, cell.y};
    case Direction::Left:
      return {cell.x - 1, cell.y};
  }
  return cell;
}

const char* directionName(Direction direction) {
  switch (direction) {
    case Direction::Up:
      return "up";
    case Direction::Down:
      return "down";
    case Direction::Right:
      return "right";
    case Direction::Left:
      return "left";
  }
  return "?";
}

// Only these four device kinds stop the animal like a wall. Aliens and the final trigger have
// their own tests, which slide makes before this one.
bool LevelDesign::blocked(Cell cell) const {
  return std::any_of(devices.begin(), devices.end(), [&](const PlacedDevice& device) {
    return device.cell == cell &&
           (device.kind == DeviceKind::Cannon || device.kind == DeviceKind::Reflector ||
            device.kind == DeviceKind::StickyBox || device.kind == DeviceKind::RotatingCube);
  });
}

// The pointer refers into the portals vector, so it is valid only until that vector changes. Null
// means the cell holds no portal.
const PortalCell* LevelDesign::portalAt(Cell cell) const {
  auto found =
      std::find_if(portals.begin(), portals.end(), [&](const PortalCell& p) { return p.cell == cell; });
  return found == portals.end() ? nullptr : &*found;
}

// Finds the other cell with the same digit, or null if there is none. parseLevelText accepts a
// digit only on zero or two cells, so in a parsed design the partner exists and is unique.
const PortalCell* LevelDesign::partnerOf(const PortalCell& portal) const {
  auto found = std::find_if(portals.begin(), portals.end(), [&](const PortalCell& p) {
    return p.pair == portal.pair && !(p.cell == portal.cell);
  });
  return found == portals.end() ? nullptr : &*found;
}

Tile LevelDesign::at(Cell cell) const {
  // The bounds test must come first, since a negative coordinate cast to size_t would index far
  // beyond the vector.
  if (!inside(cell)) return Tile::Outside;
  // In a level 9 wide, cell (2, 3) is index 3 * 9 + 2 = 29.
  return tiles[static_cast<size_t>(cell.y) * static_cast<size_t>(width) + static_cast<size_t>(cell.x)];
}

// In a parsed design the start, the devices and the portals count as Floor, because the parser
// stores that tile underneath them.
int LevelDesign::count(Tile tile) const {
  return static_cast<int>(std::count(tiles.begin(), tiles.end(), tile));
}

// Cells come out bottom row first and left to right within a row, which also fixes the order of
// the problem lines built from them.
std::vector<Cell> LevelDesign::cellsOf(Tile tile) const {
  std::vector<Cell> cells;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at({x, y}) == tile) cells.push_back({x, y});
  return cells;
}

// Accepts one to three digits without a leading zero, followed by A, B or C: "2B" and "120C" pass,
// "0A", "B" and "1234A" do not. The length test comes first so that back() and front() never see
// an empty view.
bool isLevelName(std::string_view name) {
  if (name.size() < 2 || name.size() > 4) return false;
  char stage = name.back();
  if (stage != 'A' && stage != 'B' && stage != 'C') return false;
  std::string_view number = name.substr(0, name.size() - 1);
  if (number.front() == '0') return false;
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Levels outside the number-and-letter scheme, each with its coin capacity and whether it must be
// harmless. Both values override the ordinary rules in coinCapacity and designProblems.
const std::array<NamedLevel, 2>& namedLevels() {
  static const std::array<NamedLevel, 2> levels{{
      {"FaseIntro", 8, true},
      {"FasesAdventure - 1", 20, false},
  }};
  return levels;
}

// Null means an ordinary or unknown name. The pointer refers to the static table, so callers may
// keep it.
const NamedLevel* namedLevel(std::string_view name) {
  for (const NamedLevel& level : namedLevels())
    if (name == level.name) return &level;
  return nullptr;
}

// A named level is its own scene name; another name gets the prefix, so "2B" becomes
// "FasesOficiais - 2B". The name is not validated here.
std::string levelSceneName(const std::string& name) {
  return namedLevel(name) ? name : "FasesOficiais - " + name;
}

int coinCapacity(std::string_view levelName) {
  if (const NamedLevel* named = namedLevel(levelName)) return named->coinCapacity;
  // An unknown name holds no coins, so designProblems reports whatever coin count it has. Past
  // this test the last letter is known to be A, B or C, which leaves only C for the default case.
  if (!isLevelName(levelName)) return 0;
  switch (levelName.back()) {
    case 'A':
      return 8;
    case 'B':
      return 12;
    default:
      return 20;
  }
}

namespace {

// Callers may pass a null error pointer when they only want to know whether the work succeeded.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The name the legend line gives a character: a tile's palette entry, a device's name, "start".
std::optional<std::string_view> legendName(char symbol) {
  // The start and the portal digits are in neither table, so they are answered before the two
  // searches.
  if (symbol == kStartSymbol) return "start";
  if (isPortalSymbol(symbol)) return kPortalName;
  for (const auto& entry : legend())
    if (entry.symbol == symbol) return entry.paletteName;
  for (const auto& letter : deviceLetters())
    if (letter.symbol == symbol) return letter.name;
  return std::nullopt;
}

// Checks a source's legend line, "legend: c=name ...": every entry agrees with the legend.
// Returns the characters it lists, or nothing for a line that is no legend line of ours.
std::optional<std::string> listedSymbols(std::string_view line) {
  constexpr std::string_view kPrefix = "legend:";
  if (line.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  std::string symbols;
  size_t at = kPrefix.size();
  while (at < line.size()) {
    // Each entry must begin with its single separating space. A doubled or trailing space yields
    // an empty entry, which the length test below refuses.
    if (line[at] != ' ') return std::nullopt;
    size_t end = line.find(' ', at + 1);
    if (end == std::string_view::npos) end = line.size();
    std::string_view entry = line.substr(at + 1, end - at - 1);
    if (entry == kPortalEntry) {
      symbols += kPortalDigits;
      at = end;
      continue;
    }
    // The shortest valid entry is a character, '=' and one letter of a name; checking the length
    // first also makes entry[1] readable.
    if (entry.size() < 3 || entry[1] != '=') return std::nullopt;
    auto name = legendName(entry[0]);
    if (!name || *name != entry.substr(2)) return std::nullopt;
    symbols += entry[0];
    // Leaves the position on the space before the next entry, or at the end of the line, which
    // ends the loop.
    at = end;
  }
  // A bare "legend:" is refused, although listing only some of the symbols is allowed.
  if (symbols.empty()) return std::nullopt;
  return symbols;
}

// The returned views point into the caller's text, which must outlive them. Windows line ends lose
// their '\r', and empty lines are dropped only at the end, so an empty line in the middle keeps
// its place and the line numbers in errors stay right.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t begin = 0;
  // The comparison includes the end of the text so that a last line without a newline is still
  // taken. Empty text gives one empty line, which the trimming below removes.
  while (begin <= text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    begin = end + 1;
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

}  // namespace

// Stops at the first mistake, writes it to error with the line and column where these apply, and
// returns nothing. Checks that need the whole grid, the single start and the portal pairs, run
// after all rows are read.
std::optional<LevelDesign> parseLevelText(std::string_view text, const std::string& name,
                                          std::string* error) {
  auto where = [&](size_t line) { return name + ":" + std::to_string(line) + ": "; };
  if (!isLevelName(name) && !namedLevel(name)) {
    fail(error, "\"" + name +
                    "\" is not a level name (a level number and A, B or C, like \"2B\", or \"FaseIntro\" or "
                    "\"FasesAdventure - 1\")");
    return std::nullopt;
  }
  std::vector<std::string_view> lines = splitLines(text);
  const std::optional<std::string> listed = lines.empty() ? std::nullopt : listedSymbols(lines.front());
  if (!listed) {
    fail(error, where(1) + "the first line must be the legend line \"" + legendLine() + "\" (or part of it)");
    return std::nullopt;
  }
  if (lines.size() < 2) {
    fail(error, where(2) + "the level has no rows");
    return std::nullopt;
  }
  LevelDesign design;
  design.name = name;
  // The first row sets the width, and each row must match it; otherwise the row-by-row index would
  // put tiles in the wrong cells.
  design.width = static_cast<int>(lines[1].size());
  design.height = static_cast<int>(lines.size() - 1);
  if (design.width == 0) {
    fail(error, where(2) + "an empty row");
    return std::nullopt;
  }
  design.tiles.assign(static_cast<size_t>(design.width) * static_cast<size_t>(design.height), Tile::Outside);
  int starts = 0;
  for (size_t row = 1; row < lines.size(); ++row) {
    std::string_view line = lines[row];
    if (static_cast<int>(line.size()) != design.width) {
      fail(error, where(row + 1) + "the row has " + std::to_string(line.size()) +
                      " cells, the first row has " + std::to_string(design.width));
      return std::nullopt;
    }
    // Row 1 is the top of the drawing. In a level 13 high it gets y = 12, and row 13 gets y = 0.
    int y = design.height - static_cast<int>(row);
    for (size_t column = 0; column < line.size(); ++column) {
      char symbol = line[column];
      Tile tile = Tile::Outside;
      // Only characters the legend knows are tested here. An unknown one goes on to the last
      // branch below, where it gets the message that it is not in the legend.
      if (legendName(symbol) && listed->find(symbol) == std::string::npos) {
        fail(error, where(row + 1) + "column " + std::to_string(column + 1) + ": '" + std::string(1, symbol) +
                        "' is missing from the legend line");
        return std::nullopt;
      }
      if (symbol == kStartSymbol) {
        ++starts;
        design.start = {static_cast<int>(column), y};
        tile = Tile::Floor;
      } else if (auto letter = std::find_if(deviceLetters().begin(), deviceLetters().end(),
                                            [&](const DeviceLetter& l) { return l.symbol == symbol; });
                 letter != deviceLetters().end()) {
        // A device is kept in its own list with plain floor beneath it, so code that reads only
        // the tiles does not notice it.
        design.devices.push_back({letter->kind, {static_cast<int>(column), y}, letter->direction});
        tile = Tile::Floor;
      } else if (isPortalSymbol(symbol)) {
        // The exit stays unset here. Until the partner has one, slide stops the animal at a portal
        // as it would at a wall.
        design.portals.push_back({symbol, {static_cast<int>(column), y}, std::nullopt});
        tile = Tile::Floor;
      } else {
        auto entry = std::find_if(legend().begin(), legend().end(),
                                  [&](const LegendEntry& e) { return e.symbol == symbol; });
        if (entry == legend().end()) {
          // Bytes outside printable ASCII are described in words, so the message never contains a
          // raw control byte or half of a multi-byte character.
          std::string shown = (symbol >= 32 && symbol < 127) ? std::string(1, symbol) : "a control character";
          fail(error, where(row + 1) + "column " + std::to_string(column + 1) + ": '" + shown +
                          "' is not in the legend");
          return std::nullopt;
        }
        tile = entry->tile;
      }
      design.tiles[static_cast<size_t>(y) * static_cast<size_t>(design.width) + column] = tile;
    }
  }
  // A later 'S' overwrites design.start, so the count is the only sign that there were several.
  if (starts != 1) {
    fail(error, name + ": the level needs exactly one start 'S', it has " + std::to_string(starts));
    return std::nullopt;
  }
  for (char pair = '1'; pair <= '9'; ++pair) {
    const auto cells = std::count_if(design.portals.begin(), design.portals.end(),
                                     [&](const PortalCell& p) { return p.pair == pair; });
    // An unused digit is fine. One cell has no partner, and with three partnerOf could not tell
    // which was meant.
    if (cells != 0 && cells != 2) {
      fail(error, name + ": the portal pair '" + std::string(1, pair) + "' is on " + std::to_string(cells) +
                      (cells == 1 ? " cell" : " cells") + "; a pair is one digit on exactly two cells");
      return std::nullopt;
    }
  }
  return design;
}

// Paints one pixel per cell from the tiles alone. Devices, portals and the start of a parsed
// design therefore come out as floor, and reading the image back does not restore them.
std::unique_ptr<Texture> paintLevel(const LevelDesign& design) {
  auto image = std::make_unique<Texture>(design.width, design.height);
  std::vector<uint8_t>& pixels = image->mutablePixels();
  for (int y = 0; y < design.height; ++y)
    for (int x = 0; x < design.width; ++x) {
      const auto& rgba = legendFor(design.at({x, y})).rgba;
      // Four bytes per pixel: in a level 9 wide, cell (2, 3) starts at byte (27 + 2) * 4 = 116.
      size_t offset =
          (static_cast<size_t>(y) * static_cast<size_t>(design.width) + static_cast<size_t>(x)) * 4;
      std::copy(rgba.begin(), rgba.end(), pixels.begin() + static_cast<std::ptrdiff_t>(offset));
    }
  image->filterNearest = true;
  return image;
}

// Returns tiles in the same order as LevelDesign::tiles, so the two can be compared directly. A
// pixel must match all four bytes of an entry; there is no nearest colour, and a transparent pixel
// counts as Outside only if its colour bytes are zero too.
std::optional<std::vector<Tile>> readLevelImage(const Texture& image, std::string* error) {
  std::vector<Tile> tiles;
  tiles.reserve(static_cast<size_t>(image.width()) * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      uint8_t bytes[4];
      image.pixelBytes(x, y, bytes);
      auto entry = std::find_if(legend().begin(), legend().end(), [&](const LegendEntry& e) {
        return std::equal(e.rgba.begin(), e.rgba.end(), bytes);
      });
      if (entry == legend().end()) {
        fail(error, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") has the colour (" +
                        std::to_string(bytes[0]) + ", " + std::to_string(bytes[1]) + ", " +
                        std::to_string(bytes[2]) + ", " + std::to_string(bytes[3]) +
                        "), which no tile of the legend uses");
        return std::nullopt;
      }
      tiles.push_back(entry->tile);
    }
  return tiles;
}

// Moves one cell at a time, and the order of the tests decides which effect wins when a cell has
// several. For Rest and Blocked the end is where the animal stands; for Win, Death, Escape and
// Loop it is the cell that ended the slide. The follower may be null; if given, it can stop the
// animal or declare a win.
Slide slide(const LevelDesign& design, Cell from, Direction direction, SlideFollower* follower) {
  Slide result;
  Cell at = from;
  // Never reset, so a slide turns round at most once. With the limit on portal passages and
  // Outside beyond the grid, this guarantees that the loop ends.
  bool bounced = false;
  size_t passages = 0;
  while (true) {
    Cell next = step(at, direction);
    if (design.bumper(next)) {
      // Sent back the way it came (its side sensors feel only walls, so even an alien right
      // beside it takes the swipe); a second one on the way back stops it.
      if (bounced) {
        result.end = at;
        result.outcome = SlideOutcome::Rest;
        return result;
      }
      bounced = true;
      // The position stays the same, so the next pass looks at the cell on the opposite side with
      // the full set of tests.
      direction = opposite(direction);
      continue;
    }
    if (design.finalTrigger(next)) {
      result.end = next;
      result.outcome = SlideOutcome::Win;
      return result;
    }
    if (const PortalCell* portal = design.portalAt(next)) {
      // The animal stops against the portal and leaves from the partner's exit cell, heading the
      // partner's way; a portal without a known way out stops it like a wall.
      const PortalCell* partner = design.partnerOf(*portal);
      if (partner && partner->exit) {
        // After a passage the slide depends only on the portal it left and on whether it has
        // bounced, as long as no follower interferes. More passages than twice the portal cells
        // must therefore repeat a state. One pair has two cells, so the fifth passage is a Loop.
        if (++passages > 2 * design.portals.size()) {
          result.end = next;
          result.outcome = SlideOutcome::Loop;
          return result;
        }
        direction = *partner->exit;
        // Standing on the partner's own cell makes the next step land on its exit cell, which then
        // goes through all the tests like another cell.
        at = partner->cell;
        continue;
      }
    }
    // Tested before walls and blocking devices, so a deadly entry counts even where the animal
    // would otherwise just stop.
    if (killsOnEntry(design, next, direction)) {
      result.end = next;
      result.outcome = SlideOutcome::Death;
      return result;
    }
    // A portal that leads somewhere has already continued the loop above, so the portal test here
    // catches only those without a known way out.
    const bool stopped = design.blocked(next) || design.portalAt(next) || (follower && follower->stops(next));
    switch (stopped ? Tile::Wall : design.at(next)) {
      case Tile::Wall:
        result.end = at;
        // No movement counts as Blocked, and the search ignores it. Coming back to the first cell
        // through a portal is a real move and so becomes a Rest.
        if (at == from && passages == 0) {
          result.outcome = SlideOutcome::Blocked;
          return result;
        }
        // The cube may shift the animal to another cell, so this must happen before the test for
        // dying at rest, which needs the final cell.
        if (isRotatingCube(design, next)) result.end = turnedRoundCube(next, at);
        result.outcome = killsAtRest(design, result.end) ? SlideOutcome::Death : SlideOutcome::Rest;
        return result;
      case Tile::Outside:
        result.end = next;
        result.outcome = SlideOutcome::Escape;
        return result;
      case Tile::Spikes:
        result.end = next;
        result.outcome = SlideOutcome::Death;
        return result;
      case Tile::Goal:
        result.end = next;
        result.outcome = SlideOutcome::Win;
        return result;
      case Tile::Coin:
      case Tile::MudCoin:
        // A coin does not end the slide, and one crossed twice, for example after a bounce, is
        // listed twice. analyse removes the repeats.
        result.coins.push_back(next);
        break;
      case Tile::Floor:
      case Tile::Mud:
        break;
    }
    // Told only about cells the animal really passes through, since walls, spikes, goals and the
    // outside have returned before this point.
    if (follower && follower->entered(next)) {
      result.end = next;
      result.outcome = SlideOutcome::Win;
      return result;
    }
    at = next;
  }
}

// Each node of the search is a cell where the animal can rest, and each swipe that ends in Rest is
// an edge. This holds only while the level stays the same between swipes, so a level that changes
// in play goes to analyseInPlay instead.
LevelAnalysis analyse(const LevelDesign& design) {
  if (changesInPlay(design)) return analyseInPlay(design);
  LevelAnalysis analysis;
  const size_t cells = design.tiles.size();
  auto index = [&](Cell c) {
    return static_cast<size_t>(c.y) * static_cast<size_t>(design.width) + static_cast<size_t>(c.x);
  };
  // Minus one marks a cell not reached yet. cameFrom has a meaning only for reached cells other
  // than the start.
  std::vector<int> distance(cells, -1);
  std::vector<std::pair<size_t, Direction>> cameFrom(cells, {0, Direction::Up});
  std::vector<bool> coinSeen(cells, false);
  std::vector<bool> reachesGoal(cells, false);
  std::vector<std::vector<size_t>> predecessors(cells);
  std::deque<Cell> queue;
  // A start off the grid has no valid index, so the empty, unsolvable analysis is returned before
  // one is computed.
  if (!design.inside(design.start)) return analysis;
  distance[index(design.start)] = 0;
  queue.push_back(design.start);
  size_t winFrom = cells;
  Direction winDirection = Direction::Up;

  while (!queue.empty()) {
    Cell at = queue.front();
    queue.pop_front();
    analysis.restingCells.push_back(at);
    for (Direction direction : kDirections) {
      Slide s = slide(design, at, direction);
      // Coins count only if the animal survives the swipe; a coin crossed on the way to spikes is
      // not reachable by that slide.
      if (s.outcome == SlideOutcome::Rest || s.outcome == SlideOutcome::Win)
        for (Cell coin : s.coins)
          if (!coinSeen[index(coin)]) {
            coinSeen[index(coin)] = true;
            analysis.reachableCoins.push_back(coin);
          }
      switch (s.outcome) {
        case SlideOutcome::Blocked:
          break;
        case SlideOutcome::Death:
        case SlideOutcome::Escape:
        case SlideOutcome::Loop:
          countLostSlide(analysis, s.outcome);
          break;
        case SlideOutcome::Win:
          reachesGoal[index(at)] = true;
          // The queue is in order of distance, so the first win found needs the fewest moves.
          // Winning from a cell 2 moves from the start gives minMoves 3. Later wins only mark
          // their cell.
          if (!analysis.solvable) {
            analysis.solvable = true;
            analysis.minMoves = distance[index(at)] + 1;
            winFrom = index(at);
            winDirection = direction;
          }
          break;
        case SlideOutcome::Rest: {
          size_t next = index(s.end);
          // Recorded even when the end cell is already known, because the backward walk needs
          // every way into a cell and not just the shortest one.
          predecessors[next].push_back(index(at));
          // The distance is set when the cell is queued, so no cell enters the queue twice.
          if (distance[next] < 0) {
            distance[next] = distance[index(at)] + 1;
            cameFrom[next] = {index(at), direction};
            queue.push_back(s.end);
          }
          break;
        }
      }
    }
  }

  // The moves are gathered from the win back to the start and then reversed. If the start itself
  // wins, the loop adds nothing and the solution is one move.
  if (analysis.solvable) {
    analysis.solution.push_back(winDirection);
    for (size_t at = winFrom; at != index(design.start); at = cameFrom[at].first)
      analysis.solution.push_back(cameFrom[at].second);
    std::reverse(analysis.solution.begin(), analysis.solution.end());
  }

  // Walk back from the cells that win to find every resting cell that still leads to the goal.
  markWhatLeadsThere(reachesGoal, predecessors);
  // Needs the marks spread by the call above; before it, only cells one swipe from the goal are
  // marked. If no slide wins, every resting cell is a trap.
  for (Cell c : analysis.restingCells)
    if (!reachesGoal[index(c)]) analysis.traps.push_back(c);
  return analysis;
}

// Counts deadly swipes one by one but keeps escapes and loops as flags. Other outcomes change
// nothing, so a caller may pass whatever it got.
void countLostSlide(LevelAnalysis& analysis, SlideOutcome outcome) {
  if (outcome == SlideOutcome::Death) ++analysis.deadlyMoves;
  if (outcome == SlideOutcome::Escape) analysis.escapes = true;
  if (outcome == SlideOutcome::Loop) analysis.loops = true;
}

// Spreads the marks backwards along the edges, in place, starting from all marked entries at once.
// An entry is marked before it is queued, so cycles end. predecessors needs an entry for each
// index of marked.
void markWhatLeadsThere(std::vector<bool>& marked, const std::vector<std::vector<size_t>>& predecessors) {
  std::deque<size_t> back;
  for (size_t i = 0; i < marked.size(); ++i)
    if (marked[i]) back.push_back(i);
  while (!back.empty()) {
    size_t at = back.front();
    back.pop_front();
    for (size_t before : predecessors[at])
      if (!marked[before]) {
        marked[before] = true;
        back.push_back(before);
      }
  }
}

// Floods from the start to all four sides, ignoring how slides work, so it finds gaps no swipe
// would reach. Only wall tiles hold it back; devices and portals do not. Returns the first outside
// cell met, which may be off the grid, such as (-1, 3) beside an open left edge.
std::optional<Cell> findLeak(const LevelDesign& design) {
  if (!design.inside(design.start)) return design.start;
  std::vector<bool> seen(design.tiles.size(), false);
  auto index = [&](Cell c) {
    return static_cast<size_t>(c.y) * static_cast<size_t>(design.width) + static_cast<size_t>(c.x);
  };
  std::deque<Cell> queue{design.start};
  seen[index(design.start)] = true;
  while (!queue.empty()) {
    Cell at = queue.front();
    queue.pop_front();
    for (Direction direction : kDirections) {
      Cell next = step(at, direction);
      Tile tile = design.at(next);
      if (tile == Tile::Wall) continue;
      // Must come before the index below, which is valid only for cells on the grid.
      if (tile == Tile::Outside) return next;
      if (!seen[index(next)]) {
        seen[index(next)] = true;
        queue.push_back(next);
      }
    }
  }
  return std::nullopt;
}

// Counts groups of goal cells joined by their sides: two goals side by side make one region, two
// touching only at a corner make two. Final triggers count as goals.
int goalRegions(const LevelDesign& design) {
  std::vector<bool> seen(design.tiles.size(), false);
  auto index = [&](Cell c) {
    return static_cast<size_t>(c.y) * static_cast<size_t>(design.width) + static_cast<size_t>(c.x);
  };
  const std::vector<Cell> goals = design.goalCells();
  auto isGoal = [&](Cell c) { return std::find(goals.begin(), goals.end(), c) != goals.end(); };
  int regions = 0;
  for (Cell goal : goals) {
    if (seen[index(goal)]) continue;
    ++regions;
    std::deque<Cell> queue{goal};
    seen[index(goal)] = true;
    while (!queue.empty()) {
      Cell at = queue.front();
      queue.pop_front();
      for (Direction direction : kDirections) {
        Cell next = step(at, direction);
        // The goal test comes first and is false for neighbours off the grid, so the index is
        // never computed for them.
        if (isGoal(next) && !seen[index(next)]) {
          seen[index(next)] = true;
          queue.push_back(next);
        }
      }
    }
  }
  return regions;
}

// Appended piece by piece: GCC 12 warns falsely about the chained form.
std::string cellText(Cell c) {
  std::string text = "(";
  text += std::to_string(c.x);
  text += ", ";
  text += std::to_string(c.y);
  text += ')';
  return text;
}

// Collects every problem instead of stopping at the first, so one run shows all there is to
// change. An empty list means no check complained.
std::vector<std::string> designProblems(const LevelDesign& design, const LevelAnalysis& analysis) {
  std::vector<std::string> problems;
  const auto& cell = cellText;
  // The last condition matters where the ranges meet: 13x13 fits both but is refused for not being
  // taller than wide.
  if (design.width < 9 || design.width > 13 || design.height < 13 || design.height > 19 ||
      design.height <= design.width)
    problems.push_back("the level is " + std::to_string(design.width) + "x" + std::to_string(design.height) +
                       "; a phone screen wants 9-13 cells wide, 13-19 tall, taller than wide");
  // An open wall hides the message about a slide leaving the level, so that message appears only
  // when the walls are closed and the cause lies elsewhere.
  if (auto leak = findLeak(design))
    problems.push_back("the walls do not close the level: the animal's area reaches " + cell(*leak));
  else if (analysis.escapes)
    problems.push_back("a slide leaves the level");
  if (analysis.loops) problems.push_back("a slide runs round the portals for ever");
  for (const std::string& problem : portalProblems(design)) problems.push_back(problem);
  if (design.count(Tile::Floor) == 0) problems.push_back("the level has no floor");
  if (design.count(Tile::Wall) == 0) problems.push_back("the level has no walls");
  const NamedLevel* named = namedLevel(design.name);
  // The hazard rule is reversed for a harmless level: it must have none, while other levels need a
  // hazard and at least one swipe that dies on it.
  if (named && named->harmless) {
    if (design.count(Tile::Spikes) > 0 || hasDeviceHazards(design) || analysis.deadlyMoves > 0)
      problems.push_back("the level must be harmless, but something on it kills");
  } else if (design.count(Tile::Spikes) == 0 && !hasDeviceHazards(design)) {
    problems.push_back("the level has no spikes");
  } else if (analysis.deadlyMoves == 0) {
    problems.push_back("no swipe ever runs onto the spikes");
  }
  for (std::string& problem : trapAndWaterProblems(design)) problems.push_back(std::move(problem));
  int goals = goalRegions(design);
  // The boss level's mud opens its escape fence instead of winning: its way out is the final
  // trigger, its one goal area.
  const bool finalWay = std::any_of(design.devices.begin(), design.devices.end(),
                                    [](const PlacedDevice& d) { return d.kind == DeviceKind::FinalTrigger; });
  const bool mud = design.mudCount() > 0 && !finalWay;
  if (mud && goals != 0)
    problems.push_back("a level with mud is won by painting it all and has no goal, it has " +
                       std::to_string(goals) + " goal areas");
  else if (!mud && goals != 1)
    problems.push_back("the level needs one goal area, it has " + std::to_string(goals));
  // An unfinished search proves nothing about winning, so this test comes before solvable and
  // keeps the list from calling the level impossible.
  if (analysis.unchecked)
    problems.push_back("the level has too many ways to play it to be checked; paint fewer mud squares apart");
  else if (!analysis.solvable)
    problems.push_back(mud ? "the mud cannot all be painted" : "the goal cannot be reached from the start");
  // The camera looks at the level from its bottom edge, tilted: a wall right in front of a
  // goal (one row down) covers most of it.
  for (Cell goal : design.goalCells())
    if (design.at(step(goal, Direction::Down)) == Tile::Wall)
      problems.push_back("the goal at " + cell(goal) + " is hidden by the wall in front of it at " +
                         cell(step(goal, Direction::Down)));
  int coins = design.coinCount();
  // For "2B" this is 12, so 1 to 12 coins pass. Coins on mud are checked below along with the
  // plain ones.
  int capacity = coinCapacity(design.name);
  if (coins < 1 || coins > capacity)
    problems.push_back("the level has " + std::to_string(coins) + " coins; its sub-stage holds 1 to " +
                       std::to_string(capacity));
  // Coins (a mud square may hold one) and mud squares must each be crossed by some safe slide.
  auto offEverySafeSlide = [&](const char* what, std::initializer_list<Tile> tiles,
                               const std::vector<Cell>& crossed) {
    // A mud square holding a coin is in both calls below, so it can be reported once as a coin and
    // once as mud.
    for (Tile tile : tiles)
      for (Cell c : design.cellsOf(tile))
        if (std::find(crossed.begin(), crossed.end(), c) == crossed.end())
          problems.push_back(std::string(what) + cell(c) + " lies on no safe slide");
  };
  offEverySafeSlide("the coin at ", {Tile::Coin, Tile::MudCoin}, analysis.reachableCoins);
  offEverySafeSlide("the mud square at ", {Tile::Mud, Tile::MudCoin}, analysis.paintableMud);
  for (Cell trap : analysis.traps)
    problems.push_back(
        "resting at " + cell(trap) +
        (mud ? " the mud can no longer all be painted" : " the goal can no longer be reached"));
  for (const std::string& problem : inPlayProblems(design)) problems.push_back(problem);
  for (const std::string& problem : rotatingCubeProblems(design)) problems.push_back(problem);
  for (const std::string& problem : cubeEntryProblems(design, analysis)) problems.push_back(problem);
  return problems;
}

// Draws one character per cell, and the first matching test wins: start, portal, trap '!', resting
// cell 'o', device, then tile. Traps are also resting cells, so they have to be tested first, and
// a device under a resting cell is not shown.
std::string drawAnalysis(const LevelDesign& design, const LevelAnalysis& analysis) {
  auto listed = [](const std::vector<Cell>& cells, Cell c) {
    return std::find(cells.begin(), cells.end(), c) != cells.end();
  };
  std::string text;
  // Goes from the highest y down so that the drawing has the same way up as the level text.
  for (int y = design.height - 1; y >= 0; --y) {
    for (int x = 0; x < design.width; ++x) {
      Cell c{x, y};
      if (c == design.start)
        text += kStartSymbol;
      else if (const PortalCell* portal = design.portalAt(c))
        text += portal->pair;
      else if (listed(analysis.traps, c))
        text += '!';
      else if (listed(analysis.restingCells, c))
        text += 'o';
      else if (auto device = std::find_if(design.devices.begin(), design.devices.end(),
                                          [&](const PlacedDevice& d) { return d.cell == c; });
               device != design.devices.end())
        text += std::find_if(deviceLetters().begin(), deviceLetters().end(), [&](const DeviceLetter& l) {
                  // The result of the search is used without a test for not found, so each placed
                  // device needs a kind and direction pair from deviceLetters. Devices made by
                  // parseLevelText have one.
                  return l.kind == device->kind && device->direction == l.direction;
                })->symbol;
      else
        text += legendFor(design.at(c)).symbol;
    }
    text += '\n';
  }
  return text;
}

std::string levelInfoJson(const LevelDesign& design, const LevelAnalysis& analysis) {
  // The ordered variant writes keys in the order they are set here, where the plain json type
  // would sort them.
  nlohmann::ordered_json info;
  info["level"] = design.name;
  info["image"] = design.name + ".png";
  info["width"] = design.width;
  info["height"] = design.height;
  info["start"] = {design.start.x, design.start.y};
  info["coins"] = design.coinCount();
  // Has a meaning only when the analysis found the level solvable; otherwise it is the value the
  // analysis started with.
  info["minMoves"] = analysis.minMoves;
  return info.dump(2) + "\n";
}

}  // namespace barn::levels
