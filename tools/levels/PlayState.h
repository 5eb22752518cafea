#pragma once

// Levels whose tiles change as the animal plays them: mud squares stay painted once crossed,
// pickups are taken and gates open. The solver then searches over the animal's resting cell
// together with what it has changed, instead of over resting cells alone.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

// What the animal has changed in the level so far, besides where it rests.
struct PlayState {
  Cell at;
  bool holding = false;  // the power-up of a pickup, one at a time, as the animal holds it
  uint64_t painted = 0;  // one bit per mud square, in `PlayCells::mud` order
  uint32_t taken = 0;    // one bit per pickup
  uint32_t opened = 0;   // one bit per gate
  bool operator==(const PlayState&) const = default;
};

// The cells that change in play, numbered for the state's bits.
struct PlayCells {
  std::vector<Cell> mud;  // mud squares, with and without a coin
  std::vector<Cell> pickups;
  std::vector<Cell> gates;
  explicit PlayCells(const LevelDesign& design);
  bool allPainted(uint64_t painted) const;
};

// Whether the level has mud, pickups or gates.
bool changesInPlay(const LevelDesign& design);

// One swipe from `from`. Sliding over a mud square paints it; painting the last one wins at
// once (in the arcade levels the game wins there, hazards further on no longer count). Sliding
// over a pickup gives its power-up (a second one while holding is wasted); a closed gate is a
// wall, unless the power-up is held: then the animal runs through and the gate stays open for
// good, using the power-up up, so the next gate is a wall again.
struct PlaySlide {
  Slide slide;
  PlayState after;  // the state at the end (unchanged for a refused swipe)
};
PlaySlide slideInPlay(const LevelDesign& design, const PlayCells& cells, const PlayState& from,
                      Direction direction);

// `analyse` for a level that changes in play: breadth-first over the states reached without
// dying. It is won on entering the goal or on painting every mud square; its fewest moves
// count the swipes to that. Traps are the resting cells of states from which it can no longer
// be won.
LevelAnalysis analyseInPlay(const LevelDesign& design);

// What a level that changes in play must keep on top of the common rules: every mud square in
// sight (no wall right in front of it, one row down), a pickup at least
// a cell away from a gate (the gate opens up only in the frame after the pickup), a gate with
// walls on its left and right (it blocks the way up and down only), and no more mud squares,
// pickups or gates than the solver counts.
std::vector<std::string> inPlayProblems(const LevelDesign& design);

// The scene's level builder must turn the mud entries of the image into mud squares: one line
// for each mud entry the image uses whose `LevelLoader` field does not name its tile template
// (`templates/tiles/Mud.json`, and `MudCoin.json` for a square holding a coin).
std::vector<std::string> sceneMudProblems(const LevelDesign& design, std::string_view scene);

}  // namespace barn::levels
