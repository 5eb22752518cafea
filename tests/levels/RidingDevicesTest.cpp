/*
 * Checks the rotating cube and the sticky box, devices that stand on floor tiles yet stop or
 * redirect a slide. Most tests share the room kRoom. slide() tells where a swipe ends after the
 * cube has turned the animal, cubeEntry() where it stands before that turn, and
 * cubeEntryProblems() whether the goal can still be reached from there. rotatingCubeProblems()
 * looks at the floor round a cube, and sceneDeviceProblems() compares the room's devices and the
 * boxes' paths with scene JSON.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "levels/LevelDesign.h"
#include "levels/LevelSources.h"
#include "levels/RidingDevices.h"

namespace barn::levels {
namespace {

// y=6  #######
// y=5  #.....#
// y=4  #.....#
// y=3  #..O..#   the cube at (3, 3)
// y=2  #.....#
// y=1  #S...B#   a sticky box at (5, 1)
// y=0  #######
const std::vector<std::string> kRoom = {"#######", "#.....#", "#.....#", "#..O..#",
                                        "#.....#", "#S...B#", "#######"};

struct CubeSlide {
  const char* label;
  Cell from;
  Direction direction;
  SlideOutcome outcome;
  Cell end;
};

class CubeSlideTest : public ::testing::TestWithParam<CubeSlide> {};

// The cube moves the animal from the side it came to on to the next side: an offset (dx, dy) from
// the cube becomes (dy, -dx). Coming from the west it reaches (2, 3), offset (-1, 0), and is put
// down at (3, 4), offset (0, 1). It rests there and does not slide on, though (3, 5) is free.
TEST_P(CubeSlideTest, TheCubeTurnsTheAnimalAQuarterRoundClockwise) {
  const CubeSlide& c = GetParam();
  Slide s = slide(design(kRoom), c.from, c.direction);
  EXPECT_EQ(s.outcome, c.outcome);
  EXPECT_EQ(s.end, c.end) << "(" << s.end.x << ", " << s.end.y << ")";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CubeSlideTest,
    ::testing::Values(
        CubeSlide{"FromTheWestToTheNorth", {1, 3}, Direction::Right, SlideOutcome::Rest, {3, 4}},
        CubeSlide{"FromTheNorthToTheEast", {3, 5}, Direction::Down, SlideOutcome::Rest, {4, 3}},
        CubeSlide{"FromTheEastToTheSouth", {5, 3}, Direction::Left, SlideOutcome::Rest, {3, 2}},
        CubeSlide{"FromTheSouthToTheWest", {3, 1}, Direction::Up, SlideOutcome::Rest, {2, 3}},
        // Beside the cube its side sensor refuses the swipe, as against a wall.
        CubeSlide{"BesideItRefuses", {3, 4}, Direction::Down, SlideOutcome::Blocked, {3, 4}},
        CubeSlide{"PastItGoesOn", {2, 1}, Direction::Up, SlideOutcome::Rest, {2, 5}},
        // A sticky box on its starting cell stops the animal like a wall.
        CubeSlide{"AgainstAStickyBox", {1, 1}, Direction::Right, SlideOutcome::Rest, {4, 1}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// Both devices live in `devices` while their tiles stay floor, so code that looks at the tiles
// alone misses what stops a slide here. The cube is listed first because its row is read first.
TEST(RidingDeviceTest, TheDevicesArePaintedAsFloor) {
  LevelDesign d = design(kRoom);
  ASSERT_EQ(d.devices.size(), 2u);
  EXPECT_EQ(d.devices[0], (PlacedDevice{DeviceKind::RotatingCube, {3, 3}, ""}));
  EXPECT_EQ(d.devices[1], (PlacedDevice{DeviceKind::StickyBox, {5, 1}, ""}));
  EXPECT_EQ(d.at({3, 3}), Tile::Floor);
  EXPECT_EQ(d.at({5, 1}), Tile::Floor);
}

TEST(RidingDeviceTest, ASlideAgainstACubeComesToRestInFrontOfIt) {
  LevelDesign d = design(kRoom);
  // slide() ends this same swipe at (3, 4), after the turn; cubeEntry() gives the cell in front of
  // the cube, before it. An empty result stands both for a swipe that meets no cube and for one
  // refused at once.
  EXPECT_EQ(cubeEntry(d, {1, 3}, Direction::Right), (std::optional<Cell>{{2, 3}}));
  EXPECT_EQ(cubeEntry(d, {3, 1}, Direction::Up), (std::optional<Cell>{{3, 2}}));
  EXPECT_EQ(cubeEntry(d, {3, 4}, Direction::Down), std::nullopt) << "beside it the swipe is refused";
  EXPECT_EQ(cubeEntry(d, {1, 1}, Direction::Right), std::nullopt) << "a sticky box is no cube";
  EXPECT_EQ(cubeEntry(d, {2, 1}, Direction::Up), std::nullopt) << "past it";
}

// A swipe in the moment before the turn leaves the animal in front of the cube, where the
// solver's turn never leaves it: the goal must be reachable from there too.
TEST(RidingDeviceTest, LeavingACubeBeforeItsTurnMustKeepTheGoalInReach) {
  LevelAnalysis slidesFromTheWest;
  // Filled by hand with a single resting cell, so the outcome hangs on the swipes from (1, 3). Of
  // these, the one to the right meets the cube, with (2, 3) as its entry, and so one line is
  // expected.
  slidesFromTheWest.restingCells = {{1, 3}};
  EXPECT_EQ(joined(cubeEntryProblems(design(kRoom), slidesFromTheWest)),
            "leaving the cube before its turn at (2, 3) the goal can be lost\n")
      << "a room without a goal";
  // Here `G` is at (1, 5): from the entry cell (2, 3) a swipe up to (2, 5) and one left reach it,
  // so nothing is lost by leaving early.
  LevelDesign withGoal =
      design({"#######", "#G....#", "#.....#", "#..O..#", "#.....#", "#S....#", "#######"});
  EXPECT_EQ(joined(cubeEntryProblems(withGoal, slidesFromTheWest)), "");
}

struct CubeSurrounding {
  const char* label;
  // Reports count from the bottom, so row r of the seven is y = 6 - r: the wall put at {4, 2} is
  // reported at (4, 4).
  Cell cell;  // (column, row from the top) of kRoom
  char symbol;
  std::string expected;  // part of the problems; empty: none
};

class CubeSurroundingTest : public ::testing::TestWithParam<CubeSurrounding> {};

TEST_P(CubeSurroundingTest, TheCellsRoundACubeArePlainFloor) {
  std::vector<std::string> rows = kRoom;
  const CubeSurrounding& c = GetParam();
  rows[static_cast<size_t>(c.cell.y)][static_cast<size_t>(c.cell.x)] = c.symbol;
  std::string problems = joined(rotatingCubeProblems(design(rows)));
  if (c.expected.empty())
    EXPECT_EQ(problems, "");
  else
    EXPECT_NE(problems.find(c.expected), std::string::npos) << problems;
}

// The corners count as well as the sides, because the turn swings the animal across them: (4, 4)
// lies between the north side (3, 4) and the east side (4, 3). AllFloor writes `.` over `.`, so it
// tests the room unchanged and shows that the box at (5, 1) is far enough away.
INSTANTIATE_TEST_SUITE_P(
    Cases, CubeSurroundingTest,
    ::testing::Values(
        CubeSurrounding{"AllFloor", {1, 1}, '.', ""},
        CubeSurrounding{
            "WallOnTheCorner",
            {4, 2},
            '#',
            "the rotating cube at (3, 3) needs plain floor at (4, 4), where the animal swings round it"},
        CubeSurrounding{"CoinBeside", {2, 3}, 'c', "needs plain floor at (2, 3)"},
        CubeSurrounding{"SpikesBelow", {3, 4}, 'x', "needs plain floor at (3, 2)"},
        CubeSurrounding{"AnotherCubeOnTheCorner", {2, 4}, 'O', "needs plain floor at (2, 2)"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

struct RidingScene {
  const char* label;
  std::string devices;   // template uses placed in the scene's objects
  std::string expected;  // part of the problems; empty: none
};

// The scene's devices against the source, and the sticky boxes' paths against the level.
class RidingSceneTest : public ::testing::TestWithParam<RidingScene> {};

const std::string kCube = R"({"template": "templates/devices/RotatingCube.json", "position": [3, 0.5, 3]})";
// The child's position is relative to the box: A lies at (5 + 0, 1 + 4) = (5, 5), straight up a
// free column.
const std::string kBox = R"({"template": "templates/devices/StickyBox.json", "position": [5, 0, 1],
                             "children": [{"name": "A", "position": [0, 0.5, 4]}]})";

TEST_P(RidingSceneTest, TheSceneMustPlaceTheCubesAndBoxes) {
  const std::string scene = R"({"objects": [{"name": "World"}, )" + GetParam().devices + "]}";
  std::string problems = joined(sceneDeviceProblems(design(kRoom), scene));
  // An empty `expected` demands no report at all; otherwise further reports may stand beside the
  // one looked for.
  if (GetParam().expected.empty())
    EXPECT_EQ(problems, "");
  else
    EXPECT_NE(problems.find(GetParam().expected), std::string::npos) << problems;
}

// A path runs from the box's own cell through its children in order. A child at [-4, 0.5, 2] is
// (1, 3), which shares neither row nor column with (5, 1). Going by way of (5, 3) keeps to the
// grid, but the leg from there to (1, 3) meets the cube at (3, 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, RidingSceneTest,
    ::testing::Values(
        RidingScene{"Agrees", kCube + ", " + kBox, ""},
        RidingScene{"NoCube", kBox, "the scene has no rotating cube at (3, 3)"},
        RidingScene{"BoxElsewhere",
                    kCube + R"(, {"template": "templates/devices/StickyBox.json", "position": [4, 0, 1]})",
                    "the scene has no sticky box at (5, 1)"},
        RidingScene{"ExtraCube",
                    kCube + ", " + kBox +
                        R"(, {"template": "templates/devices/RotatingCube.json", "position": [1, 0.5, 5]})",
                    "places a rotating cube at (1, 5) that the source lacks"},
        RidingScene{
            "BoxPathAcrossTheGrid",
            kCube + R"(, {"template": "templates/devices/StickyBox.json", "position": [5, 0, 1],
                                 "children": [{"name": "A", "position": [-4, 0.5, 2]}]})",
            "the sticky box from (5, 1) on its way from (5, 1) to (1, 3) leaves the rows and columns"},
        RidingScene{"BoxPathIntoAWall",
                    kCube + R"(, {"template": "templates/devices/StickyBox.json", "position": [5, 0, 1],
                                 "children": [{"name": "A", "position": [1, 0.5, 0]}]})",
                    "on its way from (5, 1) to (6, 1) runs into (6, 1)"},
        RidingScene{"BoxPathThroughTheCubeOnTheWayBack",
                    kCube + R"(, {"template": "templates/devices/StickyBox.json", "position": [5, 0, 1],
                                 "children": [{"name": "A", "position": [0, 0.5, 2]},
                                              {"name": "B", "position": [-4, 0.5, 2]}]})",
                    "on its way from (5, 3) to (1, 3) runs into (3, 3)"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

}  // namespace
}  // namespace barn::levels
