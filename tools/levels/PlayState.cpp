/*
 * Searches a level whose cells change during play, where painted mud, taken pickups and opened
 * gates matter as much as the resting cell. The cell lists give every such cell an index, a play
 * state records what has happened to it as one bit, and a follower passed to `slide` sets those
 * bits as the animal moves. The breadth-first search runs each swipe on a copy of a state and
 * packs the result into a key to recognise states it has met. The problem lists cover what the
 * search takes for granted: sizes within the bit limits, sound gate and pickup placement, and a
 * scene that places the mud.
 */
#include "levels/PlayState.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace barn::levels {

namespace {

// The state's bits hold this many of each.
constexpr size_t kMaxMud = 64;
constexpr size_t kMaxPickups = 16;
constexpr size_t kMaxGates = 16;
// Beyond this many states a level is too tangled to play (and to check).
constexpr size_t kMaxStates = 200'000;

// The index doubles as the bit number in a play state, so -1 for a missing cell must be ruled out
// before any shift.
int indexOf(const std::vector<Cell>& cells, Cell cell) {
  auto at = std::find(cells.begin(), cells.end(), cell);
  return at == cells.end() ? -1 : static_cast<int>(at - cells.begin());
}

// Keeps the order of `design.devices`, so a gate or pickup has the same number each time the lists
// are built from one design.
std::vector<Cell> devicesOf(const LevelDesign& design, DeviceKind kind) {
  std::vector<Cell> cells;
  for (const PlacedDevice& device : design.devices)
    if (device.kind == kind) cells.push_back(device.cell);
  return cells;
}

// Two states are the same only if both words match: resting on one cell with different mud painted
// counts as two states.
struct StateKey {
  uint64_t painted;
  uint64_t rest;  // cell, power-up, pickups taken, gates opened
  bool operator==(const StateKey&) const = default;
};
struct StateKeyHash {
  size_t operator()(const StateKey& key) const {
    return std::hash<uint64_t>()(key.painted * 0x9E3779B97F4A7C15ull ^ key.rest);
  }
};
// Bits 0-7 hold x, 8-15 y, 16 the power-up, 17-32 the pickups and 33-48 the gates. At (3, 2)
// holding a power-up with nothing else changed, `rest` is 3 + 512 + 65536 = 66051. Raising the
// pickup limit past 16 would make its bits run into the gates'.
StateKey keyOf(const PlayState& s) {
  return {s.painted, static_cast<uint64_t>(s.at.x & 0xff) | static_cast<uint64_t>(s.at.y & 0xff) << 8 |
                         static_cast<uint64_t>(s.holding) << 16 | static_cast<uint64_t>(s.taken) << 17 |
                         static_cast<uint64_t>(s.opened) << 33};
}

}  // namespace

PlayCells::PlayCells(const LevelDesign& design)
    : pickups(devicesOf(design, DeviceKind::Pickup)), gates(devicesOf(design, DeviceKind::Gate)) {
  // In image order, bottom row first, so the numbering does not depend on the tile kind.
  for (int y = 0; y < design.height; ++y)
    for (int x = 0; x < design.width; ++x)
      if (Tile tile = design.at({x, y}); tile == Tile::Mud || tile == Tile::MudCoin) mud.push_back({x, y});
}

// Three squares give the mask 0b111. A full 64 need their own case because shifting a 64-bit value
// by 64 is undefined. Without the empty check the mask would be 0 and every cell entered would win
// a level that has no mud.
bool PlayCells::allPainted(uint64_t painted) const {
  if (mud.empty()) return false;
  const uint64_t all = mud.size() >= 64 ? ~0ull : (1ull << mud.size()) - 1;
  return (painted & all) == all;
}

// A gate without any pickup counts too, since it is the follower that makes a closed gate stop the
// animal.
bool changesInPlay(const LevelDesign& design) {
  return design.mudCount() > 0 ||
         std::any_of(design.devices.begin(), design.devices.end(), [](const PlacedDevice& d) {
           return d.kind == DeviceKind::Gate || d.kind == DeviceKind::Pickup;
         });
}

namespace {

// Follows one slide for `slideInPlay`, changing the state it was given.
class StateFollower final : public SlideFollower {
 public:
  StateFollower(const LevelDesign& design, const PlayCells& cells, PlayState& state)
      : design_(design), cells_(cells), state_(state) {}

  // A closed gate stops the animal, unless it holds the power-up: then the gate opens for good
  // and uses it up.
  bool stops(Cell next) override {
    const int gate = indexOf(cells_.gates, next);
    // An opened gate is like plain floor from then on. The upper bound keeps the shift within the
    // bits that the key stores.
    if (gate < 0 || gate >= static_cast<int>(kMaxGates) || (state_.opened & (1u << gate))) return false;
    if (!state_.holding) return true;
    state_.opened |= 1u << gate;
    state_.holding = false;
    return false;
  }
  // Paints a mud square, takes a pickup's power-up (one at a time); wins on the last square.
  bool entered(Cell cell) override {
    if (Tile tile = design_.at(cell); tile == Tile::Mud || tile == Tile::MudCoin)
      if (int square = indexOf(cells_.mud, cell); square >= 0 && square < static_cast<int>(kMaxMud))
        state_.painted |= 1ull << square;
    // A second pickup passed while already holding is still used up: its bit is set, but `holding`
    // stays a single flag, so two pickups in a row open only one gate.
    if (int pickup = indexOf(cells_.pickups, cell);
        pickup >= 0 && pickup < static_cast<int>(kMaxPickups) && !(state_.taken & (1u << pickup))) {
      state_.taken |= 1u << pickup;
      state_.holding = true;
    }
    return cells_.allPainted(state_.painted);
  }

 private:
  const LevelDesign& design_;
  const PlayCells& cells_;
  PlayState& state_;
};

}  // namespace

// The follower writes into `result.after`, a copy, so `from` stays as it was and can be tried in
// the other directions. A refused swipe hands back the starting state whole.
PlaySlide slideInPlay(const LevelDesign& design, const PlayCells& cells, const PlayState& from,
                      Direction direction) {
  PlaySlide result{{}, from};
  StateFollower follower(design, cells, result.after);
  result.slide = slide(design, from.at, direction, &follower);
  if (result.slide.outcome == SlideOutcome::Blocked)
    result.after = from;
  else
    result.after.at = result.slide.end;
  return result;
}

LevelAnalysis analyseInPlay(const LevelDesign& design) {
  LevelAnalysis analysis;
  const PlayCells cells(design);
  // A level over these limits comes back as unsolvable with `unchecked` still false;
  // `inPlayProblems` is what names the exceeded limit.
  if (!design.inside(design.start) || cells.mud.size() > kMaxMud || cells.pickups.size() > kMaxPickups ||
      cells.gates.size() > kMaxGates)
    return analysis;

  // `states`, `distance`, `cameFrom`, `predecessors` and `wins` run in parallel, one entry per
  // state, and must grow together.
  std::vector<PlayState> states{PlayState{design.start}};
  std::unordered_map<StateKey, size_t, StateKeyHash> known{{keyOf(states[0]), 0}};
  std::vector<int> distance{0};
  std::vector<std::pair<size_t, Direction>> cameFrom{{0, Direction::Up}};
  std::vector<std::vector<size_t>> predecessors(1);
  std::vector<bool> wins(1, false);
  std::vector<Cell> coinSeen;
  uint64_t paintedSafely = 0;
  size_t winFrom = 0;
  Direction winDirection = Direction::Up;

  // `states` is also the queue: new states go on the end, so they are visited in order of
  // distance. It is indexed afresh each time because `push_back` may move its elements.
  for (size_t at = 0; at < states.size(); ++at) {
    if (states.size() > kMaxStates) {
      // A fresh result is returned so that findings from a half-finished search are not taken for
      // facts.
      LevelAnalysis tooMany;
      tooMany.unchecked = true;
      return tooMany;
    }
    // Many states can share one resting cell, which is listed once.
    if (std::find(analysis.restingCells.begin(), analysis.restingCells.end(), states[at].at) ==
        analysis.restingCells.end())
      analysis.restingCells.push_back(states[at].at);
    for (Direction direction : kDirections) {
      PlaySlide move = slideInPlay(design, cells, states[at], direction);
      const Slide& s = move.slide;
      // Coins and mud count only when the animal survives the slide that reached them.
      if (s.outcome == SlideOutcome::Rest || s.outcome == SlideOutcome::Win) {
        for (Cell coin : s.coins)
          if (std::find(coinSeen.begin(), coinSeen.end(), coin) == coinSeen.end()) coinSeen.push_back(coin);
        paintedSafely |= move.after.painted;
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
          // The mark goes on the state the winning swipe starts from, as a win adds no state of
          // its own. The first win found is a shortest one, yet the search goes on, because traps,
          // coins and mud need every state.
          wins[at] = true;
          if (!analysis.solvable) {
            analysis.solvable = true;
            analysis.minMoves = distance[at] + 1;
            winFrom = at;
            winDirection = direction;
          }
          break;
        case SlideOutcome::Rest: {
          // `states.size()` is the index the new state is about to get. If the key is known,
          // `found` gives the older index instead, and only the predecessor link is added.
          auto [found, added] = known.try_emplace(keyOf(move.after), states.size());
          if (added) {
            states.push_back(move.after);
            distance.push_back(distance[at] + 1);
            cameFrom.push_back({at, direction});
            predecessors.emplace_back();
            wins.push_back(false);
          }
          predecessors[found->second].push_back(at);
          break;
        }
      }
    }
  }
  analysis.reachableCoins = coinSeen;
  for (size_t i = 0; i < cells.mud.size(); ++i)
    if (paintedSafely & (1ull << i)) analysis.paintableMud.push_back(cells.mud[i]);

  if (analysis.solvable) {
    analysis.solution.push_back(winDirection);
    // Collected backwards from the win: for Right then Up, this pushes Up, then Right, and the
    // reversal restores the order. State 0 is the start, so its placeholder in `cameFrom` is never
    // read.
    for (size_t at = winFrom; at != 0; at = cameFrom[at].first)
      analysis.solution.push_back(cameFrom[at].second);
    std::reverse(analysis.solution.begin(), analysis.solution.end());
  }

  // Walk back from the states that win to every state that still leads to a win.
  markWhatLeadsThere(wins, predecessors);
  // A cell is a trap if even one state resting there cannot win any more, though other states on
  // the same cell may.
  for (size_t i = 0; i < states.size(); ++i)
    if (!wins[i] &&
        std::find(analysis.traps.begin(), analysis.traps.end(), states[i].at) == analysis.traps.end())
      analysis.traps.push_back(states[i].at);
  return analysis;
}

std::vector<std::string> inPlayProblems(const LevelDesign& design) {
  std::vector<std::string> problems;
  const PlayCells cells(design);
  if (cells.mud.size() > kMaxMud)
    problems.push_back("the level has " + std::to_string(cells.mud.size()) + " mud squares; at most " +
                       std::to_string(kMaxMud) + " are counted");
  if (cells.pickups.size() > kMaxPickups || cells.gates.size() > kMaxGates)
    problems.push_back("the level has more than " + std::to_string(kMaxGates) + " pickups or gates");
  // As for the goal: under the tilted camera a wall one row down covers most of a square.
  for (Cell square : cells.mud)
    if (design.at(step(square, Direction::Down)) == Tile::Wall)
      problems.push_back("the mud square at " + cellText(square) +
                         " is hidden by the wall in front of it at " +
                         cellText(step(square, Direction::Down)));
  for (Cell gate : cells.gates) {
    // Cells beyond the image read as Outside, so a gate on the left or right edge is reported as
    // well.
    if (design.at(step(gate, Direction::Left)) != Tile::Wall ||
        design.at(step(gate, Direction::Right)) != Tile::Wall)
      problems.push_back("the gate at " + cellText(gate) +
                         " needs walls on its left and right: it closes a way up or down");
    // In `StateFollower` a pickup's power-up already counts for the very next cell, so a gate
    // right beside it would open here in the same slide.
    for (Direction direction : kDirections)
      if (indexOf(cells.pickups, step(gate, direction)) >= 0)
        problems.push_back("the pickup at " + cellText(step(gate, direction)) +
                           " is right beside the gate at " + cellText(gate) +
                           "; the gate opens only a frame after the pickup");
  }
  return problems;
}

namespace {

// The fields of the first `LevelLoader` among the scene's objects and their children.
const nlohmann::json* levelLoaderFields(const nlohmann::json& objects) {
  // Searches depth first, an object's own components before its children. A loader without
  // `fields` is passed over. The pointer refers into the parsed document, which must outlive it.
  if (!objects.is_array()) return nullptr;
  for (const auto& object : objects) {
    if (!object.is_object()) continue;
    if (auto components = object.find("components"); components != object.end() && components->is_array())
      for (const auto& component : *components)
        if (component.is_object() && component.value("type", "") == "LevelLoader")
          if (auto fields = component.find("fields"); fields != component.end()) return &*fields;
    if (auto children = object.find("children"); children != object.end())
      if (const auto* found = levelLoaderFields(*children)) return found;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> sceneMudProblems(const LevelDesign& design, std::string_view scene) {
  struct MudEntry {
    Tile tile;
    const char* templatePath;
  };
  std::vector<std::string> problems;
  // With exceptions turned off, malformed text gives a value that is not an object, so `fields`
  // ends up null and each mud kind the design uses is reported.
  const nlohmann::json parsed = nlohmann::json::parse(scene, nullptr, false);
  const auto objects = parsed.is_object() ? parsed.find("objects") : parsed.end();
  const nlohmann::json* fields = objects != parsed.end() ? levelLoaderFields(*objects) : nullptr;
  for (MudEntry entry : {MudEntry{Tile::Mud, "templates/tiles/Mud.json"},
                         MudEntry{Tile::MudCoin, "templates/tiles/MudCoin.json"}}) {
    if (design.count(entry.tile) == 0) continue;
    const char* palette = legendFor(entry.tile).paletteName;
    const bool assigned = fields && fields->contains(palette) && (*fields)[palette].is_object() &&
                          (*fields)[palette].value("asset", "") == entry.templatePath;
    if (!assigned)
      problems.push_back(std::string("the level builder places no ") + entry.templatePath + " for " +
                         palette);
  }
  return problems;
}

}  // namespace barn::levels
