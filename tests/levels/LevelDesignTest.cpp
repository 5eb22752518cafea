/*
 * Checks the level design library end to end: text sources are parsed into a grid with devices and
 * portals, painted to an image and read back, compared with scene JSON, slid through, solved and
 * held to the design rules. The small cases build grids inline through design() or source(), and
 * most are tables of labelled parameters that run one shared check. The last section runs the same
 * functions over the level sources found on disk, and there the source text is the reference that
 * the PNG, the side JSON and the scene must agree with. Cells count x from the left and y from the
 * bottom, while the text rows are written top first, so y is the height minus one minus the row
 * index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "levels/LevelDesign.h"
#include "levels/LevelSources.h"
#include "levels/ScenePortals.h"

namespace barn::levels {
namespace {

// --- Text sources -------------------------------------------------------------------------

TEST(LevelTextTest, RowsReadTopFirstAndTheStartIsFloor) {
  // Row index 1 of 4 holds S, so its y is 4 - 1 - 1 = 2 and the start is (1, 2).
  LevelDesign d = design({"#####", "#S.G#", "#c.x#", "#####"});
  EXPECT_EQ(d.width, 5);
  EXPECT_EQ(d.height, 4);
  EXPECT_EQ(d.start, (Cell{1, 2}));
  EXPECT_EQ(d.at({1, 2}), Tile::Floor);
  EXPECT_EQ(d.at({3, 2}), Tile::Goal);
  EXPECT_EQ(d.at({1, 1}), Tile::Coin);
  EXPECT_EQ(d.at({3, 1}), Tile::Spikes);
  EXPECT_EQ(d.at({0, 0}), Tile::Wall);
  // Cells beyond any edge read as Outside instead of failing, so a caller may look one step past
  // the grid.
  EXPECT_EQ(d.at({-1, 0}), Tile::Outside);
  EXPECT_EQ(d.at({5, 3}), Tile::Outside);
}

TEST(LevelTextTest, WindowsLineEndsReadTheSame) {
  // A carriage return kept as a cell would make each row 4 wide and turn up as an unknown symbol.
  std::string text = legendLine() + "\r\n###\r\n#S#\r\n###\r\n";
  std::string error;
  auto d = parseLevelText(text, "2B", &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->width, 3);
  EXPECT_EQ(d->start, (Cell{1, 1}));
}

// One refused source. The name is part of the case because parseLevelText checks it too: some
// cases pair well-formed rows with a bad name.
struct BadSource {
  const char* label;
  std::string name;
  std::string text;
  std::string expected;  // part of the error
};

class LevelTextErrorTest : public ::testing::TestWithParam<BadSource> {};

TEST_P(LevelTextErrorTest, RefusesWithTheReason) {
  std::string error;
  // The parse must both return nothing and fill in the error; the text is matched as a part, so
  // the wording around it may change.
  EXPECT_FALSE(parseLevelText(GetParam().text, GetParam().name, &error));
  EXPECT_NE(error.find(GetParam().expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelTextErrorTest,
    ::testing::Values(
        BadSource{"NoLegend", "1A", "###\n#S#\n###\n", "legend line"},
        BadSource{"OldLegend", "1A", "legend: #=wall\n###\n#S#\n###\n", "legend line"},
        BadSource{"OnlyLegend", "1A", legendLine() + "\n", "no rows"},
        BadSource{"LetterMissingFromTheLegendLine", "1A",
                  "legend: #=cinza50 S=start .=branco\n###\n#St\n###\n",
                  "1A:3: column 3: 't' is missing from the legend line"},
        BadSource{"UnevenRows", "1A", source({"###", "#S##", "###"}), "1A:3: the row has 4 cells"},
        BadSource{"UnknownSymbol", "1A", source({"###", "#S?", "###"}), "1A:3: column 3: '?'"},
        BadSource{"ControlCharacter", "1A", source({"###", "#S\t", "###"}), "a control character"},
        BadSource{"NoStart", "1A", source({"###", "#.#", "###"}), "exactly one start 'S', it has 0"},
        BadSource{"TwoStarts", "1A", source({"####", "#SS#", "####"}), "it has 2"},
        BadSource{"NoStageLetter", "12", source({"###", "#S#", "###"}), "not a level name"},
        BadSource{"PathInName", "../1A", source({"###", "#S#", "###"}), "not a level name"},
        BadSource{"LeadingZero", "01A", source({"###", "#S#", "###"}), "not a level name"},
        BadSource{"UnknownNamedLevel", "FaseOutro", source({"###", "#S#", "###"}), "not a level name"},
        BadSource{"NamedLevelWithAPath", "../FaseIntro", source({"###", "#S#", "###"}), "not a level name"},
        BadSource{"PortalMissingFromTheLegendLine", "9A",
                  "legend: #=cinza50 S=start .=branco\n####\n#S1#\n#.1#\n####\n",
                  "9A:3: column 3: '1' is missing from the legend line"},
        BadSource{"PortalDigitsWrittenWrongly", "9A",
                  "legend: #=cinza50 S=start 1-8=portal-pair\n####\n#S1#\n#.1#\n####\n", "legend line"},
        BadSource{"LonePortal", "9A", source({"####", "#S1#", "####"}), "the portal pair '1' is on 1 cell"},
        BadSource{"ThreePortals", "9A", source({"#####", "#S22#", "#.2.#", "#####"}), "'2' is on 3 cells"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// A source written before later devices came lists a part of today's legend, and reads the same.
TEST(LevelTextTest, ALegendLineListingPartOfTheLegendReads) {
  std::string error;
  auto parsed =
      parseLevelText("legend: -=transparent .=branco #=cinza50 S=start\n###\n#S#\n#.#\n###\n", "1A", &error);
  ASSERT_TRUE(parsed) << error;
  // The entries stand in another order than in the other sources here and '-' is listed without
  // being used; neither changes the tiles.
  EXPECT_EQ(parsed->tiles, design({"###", "#S#", "#.#", "###"}).tiles);
  // The portal digits are listed all at once.
  parsed = parseLevelText("legend: #=cinza50 S=start .=branco 1-9=portal-pair\n####\n#S3#\n#3.#\n####\n",
                          "9A", &error);
  ASSERT_TRUE(parsed) << error;
  // There is one entry per portal cell, not per pair, so the two cells marked 3 give 2.
  EXPECT_EQ(parsed->portals.size(), 2u);
}

// The letter decides and the number is ignored: A holds 8, B 12 and C 20. A name with any other
// ending, such as 3D, gives 0 instead of an error.
TEST(LevelTextTest, CoinCapacityFollowsTheSubStage) {
  EXPECT_EQ(coinCapacity("1A"), 8);
  EXPECT_EQ(coinCapacity("7B"), 12);
  EXPECT_EQ(coinCapacity("12C"), 20);
  EXPECT_EQ(coinCapacity("3D"), 0);
  // The named levels hold the coins of the sub-stage their scenes play as.
  EXPECT_EQ(coinCapacity("FaseIntro"), 8);
  EXPECT_EQ(coinCapacity("FasesAdventure - 1"), 20);
  EXPECT_EQ(coinCapacity("FasesAdventure - 2"), 0);
}

// A named level uses its own name as its scene name, spaces and hyphen included, while a numbered
// one gets the prefix "FasesOficiais - ".
TEST(LevelTextTest, NamedLevelsReadLikeNumberedOnesAndKeepTheirScenes) {
  std::string error;
  auto parsed = parseLevelText(source({"###", "#S#", "###"}), "FaseIntro", &error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_EQ(parsed->name, "FaseIntro");
  EXPECT_EQ(levelSceneName("FaseIntro"), "FaseIntro");
  EXPECT_EQ(levelSceneName("FasesAdventure - 1"), "FasesAdventure - 1");
  EXPECT_EQ(levelSceneName("12B"), "FasesOficiais - 12B");
}

// --- Devices ------------------------------------------------------------------------------

TEST(LevelDeviceTest, CannonsAndReflectorsStandOnFloorAndStopTheAnimal) {
  // Devices are listed in reading order, top row first, so the reflector at y 3 comes before the
  // cannon at y 2. The reflector's direction stays empty because it has none to give.
  LevelDesign d = design({"#######", "#S..R.#", "#..>..#", "#.....#", "#######"});
  ASSERT_EQ(d.devices.size(), 2u);
  EXPECT_EQ(d.devices[0], (PlacedDevice{DeviceKind::Reflector, {4, 3}, ""}));
  EXPECT_EQ(d.devices[1], (PlacedDevice{DeviceKind::Cannon, {3, 2}, "east"}));
  EXPECT_EQ(d.at({4, 3}), Tile::Floor);
  // The picture of a level with devices equals that of the bare floor, so an image alone cannot
  // show where the devices stand; the scene checks cover that.
  EXPECT_EQ(paintLevel(d)->pixels(),
            paintLevel(design({"#######", "#S....#", "#.....#", "#.....#", "#######"}))->pixels());
  // From (1, 3) the animal passes (2, 3) and stops at (3, 3), just before the reflector at (4, 3).
  // From (3, 1) the cannon is the very next cell, so the swipe is refused as Blocked and is not a
  // rest of length zero.
  EXPECT_EQ(slide(d, {1, 3}, Direction::Right).end, (Cell{3, 3}));
  EXPECT_EQ(slide(d, {3, 1}, Direction::Up).outcome, SlideOutcome::Blocked);
}

// One scene to hold against a source. The devices text is spliced into a JSON array after a comma,
// so it must hold at least one object and no trailing comma.
struct SceneCase {
  const char* label;
  std::string devices;   // template uses placed in the scene's objects
  std::string expected;  // part of the problems; empty: none
};

// Shared by both scene suites. An empty expectation demands no problem at all, whereas any other
// text needs to appear somewhere in the joined problems, so further problems do not fail the case.
void expectSceneProblems(const LevelDesign& d, const SceneCase& c) {
  const std::string scene = R"({"objects": [{"name": "World"}, )" + c.devices + "]}";
  std::string problems = joined(sceneDeviceProblems(d, scene));
  if (c.expected.empty())
    EXPECT_EQ(problems, "");
  else
    EXPECT_NE(problems.find(c.expected), std::string::npos) << problems;
}

class SceneDeviceTest : public ::testing::TestWithParam<SceneCase> {};

TEST_P(SceneDeviceTest, TheSceneMustPlaceTheSourcesDevices) {
  // A cannon at (3, 2) firing north and a reflector at (3, 4) above it.
  LevelDesign d = design({"#######", "#S....#", "#..R..#", "#.....#", "#..^..#", "#.....#", "#######"});
  expectSceneProblems(d, GetParam());
}

// Positions are x, height, z, and z is the cell's y, so [3, 0, 2] is cell (3, 2). The facing is
// written twice, as the model's turn of -90 degrees and as the attack's direction, and both must
// agree with the source.
const std::string kNorthCannon =
    R"({"template": "templates/devices/Cannon.json", "position": [3, 0, 2], "rotation": [0, -90, 0],
        "overrides": {"": {"CannonAttack": {"direction": "north"}}}})";
const std::string kReflector =
    R"({"template": "templates/devices/ReflectCannon.json", "position": [3, 0, 4]})";

// Agrees is the baseline the other cases depart from. In InAGroup the cannon is a child at x 2 of
// a parent at x 1, so it matches the source's x 3 only if the parent's position is added. The last
// two cases drop the direction and the turn one at a time: without the override the cannon fires
// east as its template does, and without the rotation only the model faces wrong.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneDeviceTest,
    ::testing::Values(
        SceneCase{"Agrees", kNorthCannon + ", " + kReflector, ""},
        SceneCase{"InAGroup",
                  R"({"name": "Cannons", "position": [1, 0, 0], "children": [)" +
                      std::string(R"({"template": "templates/devices/Cannon.json", "position": [2, 0, 2],
                       "rotation": [0, -90, 0], "overrides": {"": {"CannonAttack": {"direction": "north"}}}}]}, )") +
                      kReflector,
                  ""},
        SceneCase{"NoReflector", kNorthCannon, "the scene has no reflector at (3, 4)"},
        SceneCase{"ExtraReflector",
                  kNorthCannon + ", " + kReflector +
                      R"(, {"template": "templates/devices/ReflectCannon.json", "position": [5, 0, 1]})",
                  "places a reflector at (5, 1) that the source lacks"},
        SceneCase{"FiresTheTemplatesWay",
                  R"({"template": "templates/devices/Cannon.json", "position": [3, 0, 2]}, )" + kReflector,
                  "the cannon at (3, 2) fires east, the source says north"},
        SceneCase{"NotTurned",
                  R"({"template": "templates/devices/Cannon.json", "position": [3, 0, 2],
                      "overrides": {"": {"CannonAttack": {"direction": "north"}}}}, )" +
                      kReflector,
                  "the cannon at (3, 2) is not turned to fire north"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// --- Images -------------------------------------------------------------------------------

TEST(LevelImageTest, PaintsOnePixelPerCellInTheLegendColoursAndReadsBack) {
  // The corner '-' puts one Outside cell into the picture, which makes the fully transparent
  // colour part of the round trip.
  LevelDesign d = design({"-####", "#S.G#", "#c.x#", "#####"});
  auto image = paintLevel(d);
  ASSERT_EQ(image->width(), 5);
  ASSERT_EQ(image->height(), 4);
  uint8_t bytes[4];
  // Image coordinates are the cell coordinates, with y counted from the bottom: the start in the
  // second row of four is pixel (1, 2), and the top-left corner is (0, 3).
  image->pixelBytes(1, 2, bytes);  // the start is painted as floor
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{255, 255, 255, 255}));
  image->pixelBytes(0, 0, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{140, 140, 140, 255}));
  image->pixelBytes(0, 3, bytes);  // top-left: outside, fully transparent
  EXPECT_EQ(bytes[3], 0);
  image->pixelBytes(3, 2, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{0, 255, 0, 255}));

  std::string error;
  auto tiles = readLevelImage(*image, &error);
  ASSERT_TRUE(tiles) << error;
  // Only the tiles are compared, since the start was painted as plain floor and leaves no mark of
  // its own in the image.
  EXPECT_EQ(*tiles, d.tiles);
}

// Reading an image turns colours back into tiles, so two entries sharing a colour could not be
// told apart. Alpha 0 is kept for Outside.
TEST(LevelImageTest, LegendColoursAreDistinctAndOpaqueExceptOutside) {
  for (const auto& a : legend()) {
    EXPECT_EQ(a.rgba[3], a.tile == Tile::Outside ? 0 : 255) << a.paletteName;
    for (const auto& b : legend()) {
      // The entry itself is recognised by address, which needs both legend() calls to hand out the
      // same stored table. A fresh copy per call would compare an entry with its own twin and
      // fail.
      if (&a == &b) continue;
      EXPECT_NE(a.rgba, b.rgba) << a.paletteName << " " << b.paletteName;
    }
  }
}

// One colour that the reader must refuse, as red, green, blue and alpha bytes.
struct StrayPixel {
  const char* label;
  std::array<uint8_t, 4> rgba;
};

class LevelImageStrayColourTest : public ::testing::TestWithParam<StrayPixel> {};

// Starts from an image that reads well and spoils the single wall pixel (2, 1), so the error must
// come from that pixel and must give its position.
TEST_P(LevelImageStrayColourTest, NamesThePixel) {
  LevelDesign d = design({"###", "#S#", "###"});
  auto image = paintLevel(d);
  const auto& rgba = GetParam().rgba;
  image->setPixel(2, 1, Color::fromBytes(rgba[0], rgba[1], rgba[2], rgba[3]));
  std::string error;
  EXPECT_FALSE(readLevelImage(*image, &error));
  EXPECT_NE(error.find("pixel (2, 1)"), std::string::npos) << error;
}

// Matching is exact on all four bytes: a wall red of 141 instead of 140 is refused, and so is
// floor with alpha 254. Alpha 0 does not excuse the other bytes either, so a transparent pixel
// still carrying the wall's grey is refused.
INSTANTIATE_TEST_SUITE_P(Cases, LevelImageStrayColourTest,
                         ::testing::Values(StrayPixel{"OneStepFromWall", {141, 140, 140, 255}},
                                           StrayPixel{"FloorNotOpaque", {255, 255, 255, 254}},
                                           StrayPixel{"OtherPaletteEntry", {0, 0, 255, 255}},
                                           StrayPixel{"TransparentButColoured", {140, 140, 140, 0}}),
                         [](const auto& testInfo) { return std::string(testInfo.param.label); });

// --- Sliding ------------------------------------------------------------------------------

struct SlideCase {
  // One swipe and its result. The end is the last cell reached, which is the spikes on a death,
  // the goal on a win and the first cell outside on an escape; a blocked swipe ends where it
  // began.
  const char* label;
  Cell from;
  Direction direction;
  SlideOutcome outcome;
  Cell end;
  std::vector<Cell> coins;
};

// y=4  #######
// y=3  #..c.G#
// y=2  #.#...#
// y=1  #Sc..x#
// y=0  ###-###   (the hole in the wall lets a slide out)
class SlideTest : public ::testing::TestWithParam<SlideCase> {
 protected:
  LevelDesign level = design({"#######", "#..c.G#", "#.#...#", "#Sc..x#", "###-###"});
};

// Shared by the plain and the timed suites. Coins are compared as an ordered list.
void expectSlide(const LevelDesign& level, const SlideCase& c) {
  Slide s = slide(level, c.from, c.direction);
  EXPECT_EQ(s.outcome, c.outcome);
  EXPECT_EQ(s.end, c.end);
  EXPECT_EQ(s.coins, c.coins);
}

TEST_P(SlideTest, StopsDiesWinsOrLeaves) {
  expectSlide(level, GetParam());
}

// In RunsOntoSpikesOverACoin the animal goes from (1, 1) over the coin at (2, 1) and on to the
// spikes at (5, 1); the coin is still listed although the slide kills. The goal takes the animal
// as soon as it is entered, and the hole at (3, 0) ends the slide there.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideTest,
    ::testing::Values(
        SlideCase{"UpToTheWall", {1, 1}, Direction::Up, SlideOutcome::Rest, {1, 3}, {}},
        SlideCase{"WallBesideRefuses", {1, 1}, Direction::Left, SlideOutcome::Blocked, {1, 1}, {}},
        SlideCase{"RunsOntoSpikesOverACoin", {1, 1}, Direction::Right, SlideOutcome::Death, {5, 1}, {{2, 1}}},
        SlideCase{"EntersTheGoalOverACoin", {1, 3}, Direction::Right, SlideOutcome::Win, {5, 3}, {{3, 3}}},
        SlideCase{"StopsUnderTheTopWall", {4, 1}, Direction::Up, SlideOutcome::Rest, {4, 3}, {}},
        SlideCase{"OutThroughTheHole", {3, 2}, Direction::Down, SlideOutcome::Escape, {3, 0}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// Spike traps and the waterfall's water, as a patient player meets them:
// y=6  #######
// y=5  #t....#
// y=4  #...#.#
// y=3  #.~~~~#   (the water is open at its west end here)
// y=2  ##....#
// y=1  #S.t..#
// y=0  #######
class TimedDeviceSlideTest : public ::testing::TestWithParam<SlideCase> {
 protected:
  // Each hazard can be met here both in passing and as a stopping place. The wall at (4, 4) makes
  // a slide up column 4 stop in the water, while column 5 is open up to (5, 5).
  LevelDesign level = design({"#######", "#t....#", "#...#.#", "#.~~~~#", "##....#", "#S.t..#", "#######"});
};

TEST_P(TimedDeviceSlideTest, TrapsAndWaterKillOnlyWhereTheirTimingCannotBeWaitedFor) {
  expectSlide(level, GetParam());
}

// What counts is where the slide ends and which way it crosses. Passing the trap at (3, 1) is
// harmless but stopping on the one at (1, 5) kills. Water is crossed at right angles to its row,
// yet moving along the row dies on the first water cell, (2, 3).
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedDeviceSlideTest,
    ::testing::Values(
        // The trap rises only after the animal has passed.
        SlideCase{"OverATrap", {1, 1}, Direction::Right, SlideOutcome::Rest, {5, 1}, {}},
        SlideCase{"ComesToRestOnATrap", {5, 5}, Direction::Left, SlideOutcome::Death, {1, 5}, {}},
        // The bale is waited for; it glides along the row and never carries the animal.
        SlideCase{"AcrossTheWater", {5, 1}, Direction::Up, SlideOutcome::Rest, {5, 5}, {}},
        SlideCase{"ComesToRestInTheWater", {4, 1}, Direction::Up, SlideOutcome::Death, {4, 3}, {}},
        SlideCase{"IntoTheWaterAlongItsRow", {1, 3}, Direction::Right, SlideOutcome::Death, {2, 3}, {}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// A plain TEST may share the fixture's name, because the parameterised suite is registered as
// Cases/TimedDeviceSlideTest. It does not derive from the fixture, so the level member is not
// available and the test builds its own grid.
TEST(TimedDeviceSlideTest, TrapsAndWaterAreDrawnAndPaintedAsFloor) {
  LevelDesign d = design({"#######", "#S.t..#", "#~~~~~#", "#T....#", "#######"});
  EXPECT_EQ(d.at({3, 3}), Tile::Floor);
  EXPECT_EQ(d.at({2, 2}), Tile::Floor);
  EXPECT_EQ(paintLevel(d)->pixels(),
            paintLevel(design({"#######", "#S....#", "#.....#", "#.....#", "#######"}))->pixels());
  // The drawing keeps the device symbols that the tiles and the image drop. With an empty analysis
  // it gives back the source rows, top first, each ended by a newline.
  EXPECT_EQ(drawAnalysis(d, LevelAnalysis{}), "#######\n#S.t..#\n#~~~~~#\n#T....#\n#######\n");
}

// y=4  #######
// y=3  #S.t..#
// y=2  #~~~~~#
// y=1  #T....#   (the low-wall trap has walls west and south of it)
// y=0  #######
class TimedDeviceSceneTest : public ::testing::TestWithParam<SceneCase> {};

// The source asks for a trap at (3, 3), water from (1, 2) to (5, 2) and a low-wall trap at (1, 1).
TEST_P(TimedDeviceSceneTest, TheSceneMustPlaceTheTrapsAndTheWaterfall) {
  LevelDesign d = design({"#######", "#S.t..#", "#~~~~~#", "#T....#", "#######"});
  expectSceneProblems(d, GetParam());
}

const std::string kTrap = R"({"template": "templates/devices/SpikeTrap.json", "position": [3, 0, 3]})";
// Turned by -90 degrees its wall stands against the level's west wall. A turn of 180 degrees would
// fit the south wall at the same cell, and unturned it faces north.
const std::string kLowWallTrap =
    R"({"template": "templates/devices/SpikeTrapWall.json", "position": [1, 0, 1], "rotation": [0, -90, 0]})";
// Builds a waterfall whose position is on row y 2 at x. The markers are children, so endA and endB
// are offsets from x: waterfall(3, -2, 2) puts A on x 1 and B on x 5, the ends of the source's
// water.
std::string waterfall(int x, int endA, int endB) {
  return R"({"template": "templates/devices/Waterfall.json", "position": [)" + std::to_string(x) +
         R"(, 0, 2], "children": [{"name": "A", "position": [)" + std::to_string(endA) +
         R"(, 0, 0]}, {"name": "B", "position": [)" + std::to_string(endB) +
         R"(, 0, 0]}, {"template": "templates/devices/WaterfallBale.json"}]})";
}

// Any wall beside the low-wall trap will do, and A and B may swap ends. A low-wall trap is a kind
// of its own, so a plain spike trap in its cell counts as one the source lacks. Moving the
// waterfall to x 4 carries its last cell to 6, past the source's 5; an endB of 1 leaves B on x 4,
// one short of the end cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimedDeviceSceneTest,
    ::testing::Values(
        SceneCase{"Agrees", kTrap + ", " + kLowWallTrap + ", " + waterfall(3, -2, 2), ""},
        SceneCase{"LowWallAgainstTheSouthWall",
                  kTrap + R"(, {"template": "templates/devices/SpikeTrapWall.json", "position": [1, 0, 1],
                               "rotation": [0, 180, 0]}, )" +
                      waterfall(3, 2, -2),
                  ""},
        SceneCase{"NoTrap", kLowWallTrap + ", " + waterfall(3, -2, 2),
                  "the scene has no spike trap at (3, 3)"},
        SceneCase{"PlainTrapForALowWall",
                  kTrap + R"(, {"template": "templates/devices/SpikeTrap.json", "position": [1, 0, 1]}, )" +
                      waterfall(3, -2, 2),
                  "places a spike trap at (1, 1) that the source lacks"},
        // Unturned, its wall would stand on the water's side.
        SceneCase{"LowWallFacingAway",
                  kTrap +
                      R"(, {"template": "templates/devices/SpikeTrapWall.json", "position": [1, 0, 1]}, )" +
                      waterfall(3, -2, 2),
                  "the low-wall spike trap at (1, 1) is not turned to stand against a wall"},
        SceneCase{"WaterfallOneCellOff", kTrap + ", " + kLowWallTrap + ", " + waterfall(4, -2, 2),
                  "places a waterfall water cell at (6, 2) that the source lacks"},
        SceneCase{"BaleShortOfAnEnd", kTrap + ", " + kLowWallTrap + ", " + waterfall(3, -2, 1),
                  "the waterfall over (1, 2) needs its markers A and B on the two end cells of its water"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// --- Solving ------------------------------------------------------------------------------

struct SolveCase {
  // What the solver should find. The minMoves value is -1 for an unsolvable level, traps counts
  // the resting cells from which the goal can no longer be reached, and deadly says only whether
  // some swipe kills, not how many do.
  const char* label;
  std::vector<std::string> rows;
  bool solvable;
  int minMoves;
  size_t traps;
  bool deadly;
};

class SolveTest : public ::testing::TestWithParam<SolveCase> {};

// Checks the numbers, then replays the solution through slide(), so the solver and the slide rules
// are held to the same moves.
TEST_P(SolveTest, FindsTheFewestMovesAndAShortestSolution) {
  const SolveCase& c = GetParam();
  LevelDesign d = design(c.rows);
  LevelAnalysis a = analyse(d);
  EXPECT_EQ(a.solvable, c.solvable);
  EXPECT_EQ(a.minMoves, c.minMoves);
  EXPECT_EQ(a.traps.size(), c.traps);
  EXPECT_EQ(a.deadlyMoves > 0, c.deadly);
  // An unsolvable level must give an empty solution, and then the replay loop below does not run.
  ASSERT_EQ(a.solution.size(), c.solvable ? static_cast<size_t>(c.minMoves) : 0u);
  // Playing the solution rests after every swipe but the last, which wins.
  Cell at = d.start;
  for (size_t i = 0; i < a.solution.size(); ++i) {
    Slide s = slide(d, at, a.solution[i]);
    // Reaching the goal earlier would mean the solution is longer than needed, and a death or an
    // escape on the way makes it no solution at all.
    EXPECT_EQ(s.outcome, i + 1 == a.solution.size() ? SlideOutcome::Win : SlideOutcome::Rest) << i;
    at = s.end;
  }
}

// In AroundTheSpikes going right from (1, 1) dies at (3, 1), so the answer is up to (1, 2), right
// to (5, 2) and down into the goal at (5, 1), three moves. In WalledOff the animal can rest only
// at (1, 1) and (2, 1), which gives the two traps.
INSTANTIATE_TEST_SUITE_P(
    Cases, SolveTest,
    ::testing::Values(
        // One swipe straight into the goal.
        SolveCase{"Straight", {"#####", "#S.G#", "#####"}, true, 1, 0, false},
        // The spikes bar the direct way: up, right, down.
        SolveCase{"AroundTheSpikes", {"#######", "#.....#", "#S.x.G#", "#######"}, true, 3, 0, true},
        // The goal sits in a nook only a slide from below enters; the slide
        // along its row from the left stops short of it.
        SolveCase{"IntoTheNook", {"#######", "#...#G#", "#.....#", "#S....#", "#######"}, true, 2, 0, false},
        // Walled off: every resting cell is a trap.
        SolveCase{"WalledOff", {"#######", "#S.#.G#", "#######"}, false, -1, 2, false}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// From the start at (1, 2), right passes the coin at (3, 2) and dies on (4, 2). Up and then right
// passes the coin at (3, 3) and rests at (5, 3), so only that coin is reachable.
TEST(SolveTest, CoinsCountOnlyOnSafeSlides) {
  // The coin left of the spikes is passed only on the way to dying; the one at the top is
  // passed on a slide that rests.
  LevelDesign d = design({"#######", "#..c..#", "#S.cx.#", "#....G#", "#######"});
  LevelAnalysis a = analyse(d);
  EXPECT_NE(std::find(a.reachableCoins.begin(), a.reachableCoins.end(), Cell{3, 3}), a.reachableCoins.end());
  EXPECT_EQ(std::find(a.reachableCoins.begin(), a.reachableCoins.end(), Cell{3, 2}), a.reachableCoins.end());
}

// --- Design rules -------------------------------------------------------------------------

// A level that passes every rule; each case below breaks it in one place.
const std::vector<std::string> kGoodLevel = {
    "#########",  //
    "#G..c...#",  //
    "#.......#",  //
    "#c......#",  //
    "#...#...#",  //
    "#......c#",  //
    "#.......#",  //
    "#.......#",  //
    "#.......#",  //
    "#.......#",  //
    "#x..S...#",  //
    "#.......#",  //
    "#########",  //
};

// One way of spoiling the good level. The name matters as well as the edits, because the coin
// limit and some of the rules depend on it.
struct Breakage {
  const char* label;
  std::vector<std::pair<Cell, char>> edits;  // (column, row from the top) -> symbol
  std::string name;
  std::string expected;
};

class DesignRuleTest : public ::testing::TestWithParam<Breakage> {};

// The baseline for the cases below. If the good level had a problem of its own, a case could not
// show that its edit caused the report.
TEST(DesignRuleTest, TheGoodLevelPasses) {
  LevelDesign d = design(kGoodLevel);
  EXPECT_EQ(joined(designProblems(d, analyse(d))), "");
}

TEST_P(DesignRuleTest, ReportsTheBrokenRule) {
  std::vector<std::string> rows = kGoodLevel;
  // Edits count rows from the top because they index the text directly, with the row first and
  // then the column. The messages count from the bottom, so with 13 rows an edit in row 8 is
  // reported at y 12 - 8 = 4.
  for (auto [cell, symbol] : GetParam().edits)
    rows[static_cast<size_t>(cell.y)][static_cast<size_t>(cell.x)] = symbol;
  LevelDesign d = design(rows, GetParam().name);
  // The analysis is made from the edited level, since the reachability rules read their answers
  // from it.
  std::string problems = joined(designProblems(d, analyse(d)));
  EXPECT_NE(problems.find(GetParam().expected), std::string::npos) << problems;
}

// The good level has 3 coins, so six more make the 9 that are too many for an A level.
// WaterTooShort covers x 2 to 5, four cells between walls, while WaterOpenAtAnEnd has the full
// five but plain floor at x 6. In DeadEndBesideTheSpikes a swipe right rests at (7, 2) between the
// two new walls, and the only way back runs left along the row onto the spikes at (1, 2).
INSTANTIATE_TEST_SUITE_P(
    Cases, DesignRuleTest,
    ::testing::Values(
        Breakage{
            "OpenBorder", {{{8, 6}, '-'}}, "1A", "do not close the level: the animal's area reaches (8, 6)"},
        Breakage{"FloorAtTheEdge", {{{4, 12}, '.'}}, "1A", "reaches (4, -1)"},
        Breakage{"NoSpikes", {{{1, 10}, '.'}}, "1A", "no spikes"},
        // The challenge keeps the rules of the numbered levels; the tutorial may not kill.
        Breakage{"NoSpikesInTheChallenge", {{{1, 10}, '.'}}, "FasesAdventure - 1", "no spikes"},
        Breakage{"SpikesInTheTutorial", {}, "FaseIntro", "must be harmless, but something on it kills"},
        Breakage{"TrapInTheTutorial", {{{1, 10}, '.'}, {{1, 9}, 't'}}, "FaseIntro", "must be harmless"},
        Breakage{"SpikesWalledIn",
                 {{{1, 10}, '#'}, {{1, 11}, 'x'}, {{2, 11}, '#'}},
                 "1A",
                 "no swipe ever runs onto the spikes"},
        Breakage{"TwoGoals", {{{7, 11}, 'G'}}, "1A", "one goal area, it has 2"},
        Breakage{"NoGoal", {{{1, 1}, '.'}}, "1A", "one goal area, it has 0"},
        Breakage{"GoalWalledIn", {{{2, 1}, '#'}, {{1, 2}, '#'}}, "1A", "cannot be reached"},
        // Under the tilted camera a wall one row down covers the goal.
        Breakage{"GoalBehindAWall",
                 {{{1, 2}, '#'}},
                 "1A",
                 "the goal at (1, 11) is hidden by the wall in front of it at (1, 10)"},
        Breakage{"TooManyCoinsForA",
                 {{{2, 2}, 'c'}, {{3, 2}, 'c'}, {{4, 2}, 'c'}, {{5, 2}, 'c'}, {{6, 2}, 'c'}, {{7, 2}, 'c'}},
                 "1A",
                 "9 coins; its sub-stage holds 1 to 8"},
        Breakage{"NoCoins", {{{4, 1}, '.'}, {{1, 3}, '.'}, {{7, 5}, '.'}}, "1C", "0 coins"},
        Breakage{"CoinOffEveryPath", {{{3, 8}, 'c'}}, "1A", "the coin at (3, 4) lies on no safe slide"},
        // Spike traps and water are hazards of their own.
        Breakage{"TrapsInsteadOfSpikes",
                 {{{1, 10}, '.'}, {{1, 9}, 't'}},
                 "1A",
                 "no swipe ever runs onto the spikes"},
        Breakage{"LowWallTrapInTheOpen",
                 {{{3, 7}, 'T'}},
                 "1A",
                 "the low-wall trap at (3, 5) has no wall to stand against"},
        Breakage{"WaterTooShort",
                 {{{1, 8}, '#'}, {{2, 8}, '~'}, {{3, 8}, '~'}, {{4, 8}, '~'}, {{5, 8}, '~'}, {{6, 8}, '#'}},
                 "1A",
                 "the water from (2, 4) is 4 cells long; a waterfall's strip is 5"},
        Breakage{"WaterOpenAtAnEnd",
                 {{{1, 8}, '~'}, {{2, 8}, '~'}, {{3, 8}, '~'}, {{4, 8}, '~'}, {{5, 8}, '~'}},
                 "1A",
                 "the water from (1, 4) to (5, 4) needs a wall at each end of its row"},
        // A dead-end beside the start whose only way out runs back onto the spikes.
        Breakage{"DeadEndBesideTheSpikes",
                 {{{7, 9}, '#'}, {{7, 11}, '#'}},
                 "1A",
                 "resting at (7, 2) the goal can no longer be reached"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

// Both size faults show in one grid of 14 by 4, which is wider than it is high and only four rows
// tall.
TEST(DesignRuleTest, LandscapeAndTinyLevelsAreRefused) {
  LevelDesign wide = design({"##############", "#S..........G#", "#x...........#", "##############"});
  std::string problems = joined(designProblems(wide, analyse(wide)));
  EXPECT_NE(problems.find("14x4; a phone screen wants"), std::string::npos) << problems;
}

// --- The shipped levels -------------------------------------------------------------------

// The levels of walls, coins and spikes alone, which get harder one after the other.
const std::vector<std::string> kFirstLevels = {"1A", "1B", "1C", "2A", "2B", "2C", "3A", "3B", "3C"};
// Every shipped level: the first ones, then the levels that bring in the devices one at a time.
// Read from the sources' folder, in level order (1A, 1B, 1C, 2A ... 10A ...), so that a new level
// is checked the moment its source is there.
std::vector<std::string> shippedLevelNames() {
  std::vector<std::pair<int, std::string>> found;
  // Runs while the constants below are initialised, before main, so the sources folder must
  // already exist: the iterator's constructor throws when it cannot open it.
  for (const auto& entry : std::filesystem::directory_iterator(BARNSLIDE_LEVEL_SOURCES)) {
    const std::string name = entry.path().stem().string();
    if (entry.path().extension() == ".txt" && isLevelName(name))
      found.emplace_back(std::stoi(name) * 26 + (name.back() - 'A'), name);
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (auto& [order, name] : found) names.push_back(std::move(name));
  return names;
}
const std::vector<std::string> kShippedLevels = shippedLevelNames();
// The named levels whose sources are there, and the levels of both kinds.
std::vector<std::string> namedLevelNames() {
  std::vector<std::string> names;
  // Named levels keep the order of the library's table, and one without a source file is left out.
  for (const NamedLevel& level : namedLevels())
    if (std::filesystem::exists(std::filesystem::path(BARNSLIDE_LEVEL_SOURCES) /
                                (std::string(level.name) + ".txt")))
      names.emplace_back(level.name);
  return names;
}
std::vector<std::string> everyLevelName() {
  std::vector<std::string> names = kShippedLevels;
  // Moving out of the loop is fine: the temporary vector lives until the loop ends and nothing
  // else uses its strings.
  for (std::string& name : namedLevelNames()) names.push_back(std::move(name));
  return names;
}
// A test name for a level name: its letters and digits ("FasesAdventure - 1" -> "FasesAdventure1").
std::string testNameOf(const std::string& level) {
  // googletest allows no spaces or hyphens in a test name. Two levels that differ only in such
  // characters would end up with the same name.
  std::string name;
  for (char c : level)
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

std::vector<uint8_t> readBytes(const std::filesystem::path& path) {
  // A file that cannot be opened gives an empty vector and no error, so the caller has to check
  // the size.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::filesystem::path& path) {
  // Binary mode keeps the line ends as they are stored. A missing file gives an empty string.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::filesystem::path levelImageDir() {
  return std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "levels";
}

class ShippedLevelTest : public ::testing::TestWithParam<std::string> {};

// Takes one level from its source through each file derived from it. The ASSERT checks guard the
// steps that need their result, and the EXPECT checks let the rest of the comparison go on.
TEST_P(ShippedLevelTest, ImageMatchesItsSourceAndTheLevelPlays) {
  const std::string& name = GetParam();
  std::string error;
  auto d = loadLevel(BARNSLIDE_LEVEL_SOURCES, std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "scenes", name,
                     &error);
  ASSERT_TRUE(d) << error;

  // The committed image: an 8-bit RGBA PNG (IHDR bit depth 8, colour type 6), decoded as the
  // game decodes it, holding exactly the legend colours of its source.
  std::vector<uint8_t> png = readBytes(levelImageDir() / (name + ".png"));
  // The 8-byte signature, the IHDR length and type, and the width and height, four bytes each,
  // come first, which puts the bit depth at index 24 and the colour type at 25. The size check
  // keeps both reads in range for an absent or cut-off file.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
  Texture image;
  ASSERT_TRUE(image.decodePng(png, &error)) << error;
  ASSERT_EQ(image.width(), d->width);
  ASSERT_EQ(image.height(), d->height);
  // Comparing all pixels with a fresh painting catches an image that was not painted again after
  // its source changed.
  EXPECT_EQ(image.pixels(), paintLevel(*d)->pixels());
  auto tiles = readLevelImage(image, &error);
  ASSERT_TRUE(tiles) << error;
  EXPECT_EQ(*tiles, d->tiles);

  LevelAnalysis analysis = analyse(*d);
  EXPECT_EQ(joined(designProblems(*d, analysis)), "");
  // An unsolvable level has minMoves -1, which must not be recorded or compared as a real count.
  ASSERT_TRUE(analysis.solvable);
  RecordProperty("minMoves", analysis.minMoves);

  // The side file agrees with the source and the solver.
  auto info = nlohmann::json::parse(readText(levelImageDir() / (name + ".json")), nullptr, false);
  ASSERT_FALSE(info.is_discarded());
  // The fallback values are ones a sound level cannot have, such as a width of 0 or a coin count
  // of -1, so a missing key fails its comparison.
  EXPECT_EQ(info.value("level", ""), name);
  EXPECT_EQ(info.value("image", ""), name + ".png");
  EXPECT_EQ(info.value("width", 0), d->width);
  EXPECT_EQ(info.value("height", 0), d->height);
  EXPECT_EQ(info.value("start", nlohmann::json()), nlohmann::json::array({d->start.x, d->start.y}));
  EXPECT_EQ(info.value("coins", -1), d->coinCount());
  EXPECT_EQ(info.value("minMoves", -1), analysis.minMoves);

  // Its scene places the devices of the source.
  const std::string scene =
      readText(std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "scenes" / (levelSceneName(name) + ".json"));
  // Without this check, a missing scene file would show up only as whatever the comparison makes
  // of an empty text.
  ASSERT_FALSE(scene.empty());
  EXPECT_EQ(joined(sceneDeviceProblems(*d, scene)), "");
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevelTest, ::testing::ValuesIn(everyLevelName()),
                         [](const auto& testInfo) { return "Level" + testNameOf(testInfo.param); });

// Difficulty here is the fewest moves the solver needs. Neighbouring levels may tie, but a later
// one must not need fewer moves than the one before.
TEST(ShippedLevelsTest, GetHarderFromTheFirstToTheLast) {
  std::vector<int> moves;
  for (const auto& name : kFirstLevels) {
    std::string error;
    auto d = parseLevelText(readText(std::filesystem::path(BARNSLIDE_LEVEL_SOURCES) / (name + ".txt")), name,
                            &error);
    ASSERT_TRUE(d) << error;
    moves.push_back(analyse(*d).minMoves);
  }
  EXPECT_LE(moves.front(), 3) << "the first level teaches swiping";
  EXPECT_GE(moves.back(), 8) << "the last level is a real puzzle";
  for (size_t i = 1; i < moves.size(); ++i)
    EXPECT_GE(moves[i], moves[i - 1]) << kFirstLevels[i] << " is easier than " << kFirstLevels[i - 1];
}

// A level that brings in a device starts gently and gets harder from A to C.
TEST(ShippedLevelsTest, EachDeviceLevelGetsHarderFromAToC) {
  // Relies on the sorted list opening with the nine first levels and then running in whole A, B, C
  // groups; a missing letter would shift the later groups. A group not yet complete at the end is
  // skipped: with 13 levels, i = 9 runs since 12 <= 13, and i = 12 does not since 15 > 13.
  for (size_t i = kFirstLevels.size(); i + 3 <= kShippedLevels.size(); i += 3) {
    std::vector<int> moves;
    for (size_t stage = 0; stage < 3; ++stage) {
      const std::string& name = kShippedLevels[i + stage];
      std::string error;
      auto d = loadLevel(BARNSLIDE_LEVEL_SOURCES, std::filesystem::path(BARNSLIDE_CONTENT_DIR) / "scenes",
                         name, &error);
      ASSERT_TRUE(d) << error;
      moves.push_back(analyse(*d).minMoves);
    }
    // Within a device's three levels each step must need more moves; a tie, which the first levels
    // are allowed, fails here.
    EXPECT_LT(moves[0], moves[1]) << kShippedLevels[i + 1] << " is no harder than " << kShippedLevels[i];
    EXPECT_LT(moves[1], moves[2]) << kShippedLevels[i + 2] << " is no harder than " << kShippedLevels[i + 1];
  }
}

}  // namespace
}  // namespace barn::levels
