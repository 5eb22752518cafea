#pragma once

// Spike traps and the waterfall in the level tool. Neither stops the animal, and what each does
// depends on time, which the solver does not play: it takes them as a patient player meets them.
//
// - A trap ('t'; 'T' for the one whose spikes shoot out of a low wall) rises only after the
//   animal has run over it, and an animal at rest beside it can wait until it is back in: sliding
//   over a trap is safe, coming to rest on one is a death (its spikes rise under the animal).
// - The water ('~') is crossed on the hay bale gliding along its row: a slide across the row (up
//   or down) waits for the bale and passes, while coming to rest in the water or entering it along
//   the row is a death (the bale glides on; it never carries the animal).
//
// Where the timing decides the route (a trap to be crossed again, the bale to be waited for), the
// level's scripted run through the real game proves it can be won that way.

#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

// The waterfall template's strip of water, in cells along its row.
constexpr int kWaterfallLength = 5;

bool isTrap(const LevelDesign& design, Cell cell);
bool isWater(const LevelDesign& design, Cell cell);
// Whether the level has hazards that are devices (traps, water) rather than spike tiles.
bool hasDeviceHazards(const LevelDesign& design);
// Whether the animal dies coming to rest on `cell`.
bool killsAtRest(const LevelDesign& design, Cell cell);
// Whether it dies sliding into `cell` heading `direction`.
bool killsOnEntry(const LevelDesign& design, Cell cell, Direction direction);

// What keeps the traps and water of a design from working, one line each: a low-wall trap with no
// wall to stand against, water that is not one waterfall's strip (a run of five cells along a row,
// with walls at both of its ends).
std::vector<std::string> trapAndWaterProblems(const LevelDesign& design);

// The world cells the waterfall whose copy stands at `centre` covers, west to east.
std::vector<Cell> waterfallCells(Cell centre);
// The cell a low-wall trap's wall backs onto when its copy is turned by `turn` degrees about the
// vertical axis (the template's wall stands on the cell's +z side).
Cell lowWallBacking(Cell trap, float turn);

}  // namespace barn::levels
