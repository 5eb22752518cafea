#pragma once

// The level tool's model of the devices that carry the animal: rotating cubes, which turn an
// animal that slides into them a quarter round to the next side, and sticky boxes, which stand
// on their starting cells like walls while they wait there.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "levels/LevelDesign.h"

namespace barn::levels {

bool isRotatingCube(const LevelDesign& design, Cell cell);

// Where the cube at `cube` leaves an animal that slid into it and came to rest against it in
// `entry`: the cube turns a quarter round clockwise seen from above, carrying the animal from
// its side to the next one round (west to north, north to east, east to south, south to west).
Cell turnedRoundCube(Cell cube, Cell entry);

// A cube swings the animal through the corner cell between two sides and leaves it beside the
// cube, so every one of the eight cells round a cube must be plain floor: no wall, hazard, coin,
// goal or device. One line per cell that is not.
std::vector<std::string> rotatingCubeProblems(const LevelDesign& design);

// The cell where a slide from `from` comes to rest against a rotating cube, before the cube
// turns the animal round; nothing when the slide meets no cube.
std::optional<Cell> cubeEntry(const LevelDesign& design, Cell from, Direction direction);

// A swipe in the moment before a cube turns leaves it with the animal where it came in: from
// every such cell of the reachable slides the goal must still be reachable, without soft locks.
// One line per cell from which it is not.
std::vector<std::string> cubeEntryProblems(const LevelDesign& design, const LevelAnalysis& analysis);

// A sticky box travels its path along the grid, from its start through its markers and back:
// each leg must run along a row or a column and cross only cells the box can pass (no wall, no
// other device). One line per leg that does not; `scene` is the level scene's text.
std::vector<std::string> stickyBoxPathProblems(const LevelDesign& design, std::string_view scene);

}  // namespace barn::levels
