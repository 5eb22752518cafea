/*
 * Checks play that changes a level while the animal slides: mud is painted, a power-up is carried,
 * gates open and stay open. design() turns rows of symbols into a LevelDesign; slideInPlay() takes
 * it with its PlayCells and a PlayState and returns the slide together with the state after it,
 * from which the next swipe must start. The solver tests run analyse() on whole levels and replay
 * or inspect the result, and the rule tests hand both to designProblems(). The last tests compare
 * designs with scene JSON. Rows are written from the top, but cells count from the bottom left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "levels/LevelDesign.h"
#include "levels/LevelSources.h"
#include "levels/PlayState.h"

namespace barn::levels {
namespace {

TEST(PlayLegendTest, MudIsPaintedInItsPaletteEntriesAndGatesAndPickupsAsFloor) {
  // The first string is the top row, y = 3, so the second is y = 2 and `S` stands at (1, 2). The
  // devices come out in reading order from the top, which puts the gate at (5, 2) before the
  // pickup at (3, 1).
  LevelDesign d = design({"#######", "#SmM.g#", "#..p..#", "#######"});
  EXPECT_EQ(d.at({2, 2}), Tile::Mud);
  EXPECT_EQ(d.at({3, 2}), Tile::MudCoin);
  EXPECT_EQ(d.coinCount(), 1);
  EXPECT_EQ(d.mudCount(), 2);
  ASSERT_EQ(d.devices.size(), 2u);
  EXPECT_EQ(d.devices[0], (PlacedDevice{DeviceKind::Gate, {5, 2}, ""}));
  EXPECT_EQ(d.devices[1], (PlacedDevice{DeviceKind::Pickup, {3, 1}, ""}));
  const auto image = paintLevel(d);
  const auto& pixels = image->pixels();
  auto pixel = [&](Cell c) {
    // A pixel is four bytes and image row 0 is the level's bottom row, so y needs no flipping: (2,
    // 2) starts at byte (2 * 7 + 2) * 4 = 64. The 7 is this fixture's width and must change with
    // it.
    size_t at = (static_cast<size_t>(c.y) * 7 + static_cast<size_t>(c.x)) * 4;
    return std::vector<uint8_t>(pixels.begin() + static_cast<std::ptrdiff_t>(at),
                                pixels.begin() + static_cast<std::ptrdiff_t>(at + 4));
  };
  EXPECT_EQ(pixel({2, 2}), (std::vector<uint8_t>{120, 120, 0, 255}));
  EXPECT_EQ(pixel({3, 2}), (std::vector<uint8_t>{170, 170, 0, 255}));
  EXPECT_EQ(pixel({5, 2}), pixel({4, 2})) << "a gate stands on floor";
  EXPECT_EQ(pixel({3, 1}), pixel({4, 2})) << "a pickup lies on floor";
  std::string error;
  // Painting and reading back must give the same tiles. The gate and the pickup cannot come back
  // this way, as they were painted as floor; `devices` alone holds them.
  auto tiles = readLevelImage(*paintLevel(d), &error);
  ASSERT_TRUE(tiles) << error;
  EXPECT_EQ(*tiles, d.tiles);
}

// One swipe from a state, on small fixtures: where it ends, how, and what it changed.
struct PlaySlideCase {
  const char* label;
  std::vector<std::string> rows;
  // Filled by position: cell, holding, painted, a fourth value, opened. `{kStart, false, 0, 0, 1}`
  // thus starts with gate bit 0 already open, and `{kStart, true}` with a power-up in hand.
  PlayState from;  // `at` {-1, -1}: the start
  Direction direction;
  SlideOutcome outcome;
  Cell end;
  // One bit per mud square. Bits set in `from` stay set, so a swipe over painted mud leaves the
  // mask as it was.
  uint64_t painted;
  bool holding;
  // One bit per gate, numbered from the top row, the other way round from the mud: in
  // TwoGatesNeedTwoPowerUps the animal opens the lower gate at (2, 5) and stops at (2, 6) under
  // the upper one, which gives 0b10.
  uint32_t opened;
};

class PlaySlideTest : public ::testing::TestWithParam<PlaySlideCase> {};

TEST_P(PlaySlideTest, PaintsTakesAndOpens) {
  const PlaySlideCase& c = GetParam();
  LevelDesign d = design(c.rows);
  PlayState from = c.from;
  // The start depends on the rows, which have only just been read, so a case names it by a cell
  // off the board and the real one is filled in here.
  if (from.at == Cell{-1, -1}) from.at = d.start;
  PlaySlide move = slideInPlay(d, PlayCells(d), from, c.direction);
  EXPECT_EQ(move.slide.outcome, c.outcome);
  EXPECT_EQ(move.slide.end, c.end);
  EXPECT_EQ(move.after.painted, c.painted);
  EXPECT_EQ(move.after.holding, c.holding);
  EXPECT_EQ(move.after.opened, c.opened);
}

constexpr Cell kStart{-1, -1};

// With mud on the board a win comes from painting the last square, without mud from reaching `G`.
// In TheLastSquareWinsBeforeTheSpikes bit 0 is set beforehand and the swipe adds bits 1 and 2, so
// the slide ends at (4, 2), one cell short of the spikes. Opening a gate uses up the power-up, so
// `holding` is false afterwards.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlaySlideTest,
    ::testing::Values(
        // Mud is numbered bottom row first: (3, 1) is bit 0, (2, 2) bit 1, (4, 2) bit 2.
        PlaySlideCase{"PaintsTheSquaresItCrosses",
                      {"#######", "#Sm.m.#", "#..m..#", "#######"},
                      {kStart},
                      Direction::Right,
                      SlideOutcome::Rest,
                      {5, 2},
                      0b110,
                      false,
                      0},
        PlaySlideCase{"RepaintingChangesNothing",
                      {"#######", "#Sm.m.#", "#..m..#", "#######"},
                      {{5, 2}, false, 0b110},
                      Direction::Left,
                      SlideOutcome::Rest,
                      {1, 2},
                      0b110,
                      false,
                      0},
        // The last square wins where it lies; the spikes beyond no longer count.
        PlaySlideCase{"TheLastSquareWinsBeforeTheSpikes",
                      {"#######", "#Sm.mx#", "#..m..#", "#######"},
                      {kStart, false, 0b001},
                      Direction::Right,
                      SlideOutcome::Win,
                      {4, 2},
                      0b111,
                      false,
                      0},
        PlaySlideCase{"SpikesBeforeTheLastSquareKill",
                      {"#######", "#S.xm.#", "#..m..#", "#######"},
                      {kStart},
                      Direction::Right,
                      SlideOutcome::Death,
                      {3, 2},
                      0,
                      false,
                      0},
        // Stopping as the shared slide stops: coming to rest on a spike trap kills.
        PlaySlideCase{"ComingToRestOnATrapKills",
                      {"######", "#Sm.t#", "#..m.#", "######"},
                      {kStart},
                      Direction::Right,
                      SlideOutcome::Death,
                      {4, 2},
                      0b10,
                      false,
                      0},
        PlaySlideCase{"AClosedGateIsAWall",
                      {"#####", "#.G.#", "##g##", "#.S.#", "#####"},
                      {kStart},
                      Direction::Up,
                      SlideOutcome::Blocked,
                      {2, 1},
                      0,
                      false,
                      0},
        PlaySlideCase{"APickupOpensTheGateOnTheWay",
                      {"#####", "#.G.#", "#...#", "##g##", "#...#", "#.p.#", "#.S.#", "#####"},
                      {kStart},
                      Direction::Up,
                      SlideOutcome::Win,
                      {2, 6},
                      0,
                      false,
                      1},
        PlaySlideCase{"TheHeldPowerUpOpensTheGate",
                      {"#####", "#.G.#", "#...#", "##g##", "#...#", "#...#", "#.S.#", "#####"},
                      {kStart, true},
                      Direction::Up,
                      SlideOutcome::Win,
                      {2, 6},
                      0,
                      false,
                      1},
        PlaySlideCase{"AnOpenGateStaysOpen",
                      {"#####", "#.G.#", "#...#", "##g##", "#...#", "#...#", "#.S.#", "#####"},
                      {kStart, false, 0, 0, 1},
                      Direction::Up,
                      SlideOutcome::Win,
                      {2, 6},
                      0,
                      false,
                      1},
        // One power-up at a time: the second pickup adds nothing, so the second gate stops it.
        PlaySlideCase{
            "TwoGatesNeedTwoPowerUps",
            {"#####", "#.G.#", "##g##", "#...#", "##g##", "#...#", "#.p.#", "#.p.#", "#.S.#", "#####"},
            {kStart},
            Direction::Up,
            SlideOutcome::Rest,
            {2, 6},
            0,
            false,
            0b10}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(PlaySolveTest, TheFewestMovesOfAMudLevelPaintEverySquare) {
  // Up and right paint the top row; the square at the bottom right takes a swipe down.
  LevelDesign d = design({"#######", "#.mmm.#", "#.....#", "#.#...#", "#S...m#", "#######"});
  // More than one solution has three moves: up, right, down ends on (5, 1), and right, up, left
  // ends on (2, 4). The test therefore fixes the length and replays whatever the solver returns.
  LevelAnalysis a = analyse(d);
  ASSERT_TRUE(a.solvable);
  EXPECT_EQ(a.minMoves, 3);
  ASSERT_EQ(a.solution.size(), 3u);
  PlayCells cells(d);
  PlayState state{d.start};
  for (size_t i = 0; i < a.solution.size(); ++i) {
    PlaySlide move = slideInPlay(d, cells, state, a.solution[i]);
    // A win before the last swipe would mean that the solution is too long; a death or a refused
    // swipe, that the solver and slideInPlay() disagree about the rules. Each swipe starts from
    // the state the one before it left, so the paint adds up.
    EXPECT_EQ(move.slide.outcome, i + 1 == a.solution.size() ? SlideOutcome::Win : SlideOutcome::Rest) << i;
    state = move.after;
  }
  EXPECT_TRUE(cells.allPainted(state.painted));
}

TEST(PlaySolveTest, SpendingThePowerUpOnTheWrongGateIsATrap) {
  // One pickup, two gates: the left one leads to the goal, the right one into a pocket whose
  // only way out is back through it, with the power-up gone.
  LevelDesign d = design({"#######", "#G#...#", "#.#...#", "#g#g###", "#.p...#", "#.#S..#", "#######"});
  // The win in three: up to (3, 2) below the closed right gate, left over the pickup to (1, 2), up
  // through the left gate to `G`. Swiping right, down, left and up from (1, 2) instead spends the
  // power-up on the right gate.
  LevelAnalysis a = analyse(d);
  ASSERT_TRUE(a.solvable);
  EXPECT_EQ(a.minMoves, 3);
  EXPECT_NE(std::find(a.traps.begin(), a.traps.end(), Cell{3, 4}), a.traps.end()) << "in the pocket";
  // (3, 1) is also the start, from which the level can be won. It is a trap because the animal can
  // rest there again with the pickup gone and the left gate still closed: a state is lost, and the
  // report names its cell.
  EXPECT_NE(std::find(a.traps.begin(), a.traps.end(), Cell{3, 1}), a.traps.end()) << "back out of it";
}

TEST(PlaySolveTest, CoinsOnMudCountAsCoins) {
  LevelDesign d = design({"#######", "#.....#", "#SM.m.#", "#######"});
  LevelAnalysis a = analyse(d);
  ASSERT_TRUE(a.solvable);
  // One swipe right paints (2, 1) and wins on (4, 1), so the coin lies on the winning slide.
  EXPECT_EQ(a.reachableCoins, (std::vector<Cell>{{2, 1}}));
}

// A small mud level that keeps every rule, broken in one place by each case.
const std::vector<std::string> kGoodMudLevel = {
    "#########",  //
    "#.mmMmm.#",  //
    "#.......#",  //
    "#.#.....#",  //
    "#.......#",  //
    "#...#...#",  //
    "#.......#",  //
    "#......m#",  //
    "#m.#...m#",  //
    "#mx..c..#",  //
    "#m.c.#..#",  //
    "#S..#.c.#",  //
    "#########",  //
};

struct PlayBreakage {
  const char* label;
  // Reports count rows from the bottom, so with 13 rows an edit in row r is at y = 12 - r: the mud
  // put at {6, 2} is reported at (6, 10).
  std::vector<std::pair<Cell, char>> edits;  // (column, row from the top) -> symbol
  std::string expected;
};

class PlayRuleTest : public ::testing::TestWithParam<PlayBreakage> {};

// The baseline for the cases below: as the untouched rows give no report, a report there comes
// from the edits. TEST can share its name with the parameterised fixture because the instantiated
// suite is registered as `Cases/PlayRuleTest`.
TEST(PlayRuleTest, TheGoodMudLevelPasses) {
  LevelDesign d = design(kGoodMudLevel);
  EXPECT_EQ(joined(designProblems(d, analyse(d))), "");
}

TEST_P(PlayRuleTest, ReportsTheBrokenRule) {
  std::vector<std::string> rows = kGoodMudLevel;
  for (auto [cell, symbol] : GetParam().edits)
    rows[static_cast<size_t>(cell.y)][static_cast<size_t>(cell.x)] = symbol;
  LevelDesign d = design(rows);
  std::string problems = joined(designProblems(d, analyse(d)));
  // Looks for a part of the text, since one edit may break several rules at once.
  EXPECT_NE(problems.find(GetParam().expected), std::string::npos) << problems;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayRuleTest,
    ::testing::Values(
        PlayBreakage{"AGoalBesideTheMud", {{{4, 2}, 'G'}}, "has no goal, it has 1 goal areas"},
        PlayBreakage{"MudWalledIn",
                     {{{3, 4}, 'm'}, {{3, 3}, '#'}, {{2, 4}, '#'}, {{4, 4}, '#'}, {{3, 5}, '#'}},
                     "the mud cannot all be painted"},
        // Spikes across the right-hand column: below them the squares there are lost.
        PlayBreakage{
            "SpikesCutTheWayBack", {{{7, 2}, 'x'}}, "resting at (7, 1) the mud can no longer all be painted"},
        PlayBreakage{
            "ASquareBehindAWall", {{{6, 2}, 'm'}, {{6, 3}, '#'}}, "the mud square at (6, 10) is hidden"},
        PlayBreakage{"AGateInTheOpen", {{{4, 4}, 'g'}, {{2, 4}, 'p'}}, "needs walls on its left and right"},
        PlayBreakage{"APickupRightBeforeAGate",
                     {{{3, 9}, 'g'}, {{3, 10}, 'p'}},
                     "the pickup at (3, 2) is right beside the gate at (3, 3)"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(PlaySceneTest, TheSceneMustPlaceGatesUnturnedAndPickups) {
  LevelDesign d = design({"#####", "#.G.#", "#...#", "##g##", "#...#", "#.p.#", "#.S.#", "#####"});
  // A scene position is [x, height, z], where z is the cell's y: [2, 0, 4] is the gate at (2, 4).
  const std::string gate = R"({"template": "templates/devices/Gate.json", "position": [2, 0, 4]})";
  const std::string pickup = R"({"template": "templates/devices/PowerUp.json", "position": [2, 0, 2]})";
  auto problems = [&](const std::string& objects) {
    return joined(sceneDeviceProblems(d, R"({"objects": [)" + objects + "]}"));
  };
  EXPECT_EQ(problems(gate + ", " + pickup), "");
  EXPECT_NE(problems(gate).find("the scene has no pickup at (2, 2)"), std::string::npos);
  EXPECT_NE(
      problems(
          R"({"template": "templates/devices/Gate.json", "position": [2, 0, 4], "rotation": [0, 90, 0]}, )" +
          pickup)
          .find("the gate at (2, 4) is turned"),
      std::string::npos);
}

TEST(PlaySceneTest, TheLevelBuilderMustPlaceTheMudSquares) {
  // Both kinds of mud are present, `m` at (2, 1) and `M` at (3, 1), so the loader needs both
  // fields.
  LevelDesign d = design({"#######", "#.....#", "#SmM..#", "#######"});
  auto problems = [&](const std::string& fields) {
    return joined(sceneDeviceProblems(
        d, R"({"objects": [{"name": "World", "components": [{"type": "LevelLoader", "fields": {)" + fields +
               "}}]}]}"));
  };
  const std::string mud = R"("amarelo4_00": {"asset": "templates/tiles/Mud.json"})";
  const std::string withCoin = R"("amarelo6_00": {"asset": "templates/tiles/MudCoin.json"})";
  EXPECT_EQ(problems(mud + ", " + withCoin), "");
  // Dropping one field must give this line and nothing more, hence the comparison of the whole
  // text. A field that names a different template, as below, is reported like a missing one.
  EXPECT_EQ(problems(mud), "the level builder places no templates/tiles/MudCoin.json for amarelo6_00\n");
  EXPECT_NE(problems(R"("amarelo4_00": {"asset": "templates/tiles/Floor.json"}, )" + withCoin)
                .find("places no templates/tiles/Mud.json for amarelo4_00"),
            std::string::npos);
}

}  // namespace
}  // namespace barn::levels
