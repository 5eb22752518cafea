#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelDesign.h"
#include "levels/LevelSources.h"

namespace barn::levels {
namespace {

// --- Aliens, the escape fence, the final trigger and mud ----------------------------------

struct AlienSlideCase {
  const char* label;
  std::vector<std::string> rows;  // the animal starts at 'S' and slides right
  SlideOutcome outcome;
  Cell end;
  std::vector<Cell> coins;
};

class AlienSlideTest : public ::testing::TestWithParam<AlienSlideCase> {};

TEST_P(AlienSlideTest, SlidesRight) {
  const AlienSlideCase& c = GetParam();
  LevelDesign d = design(c.rows, "20C");
  Slide s = slide(d, d.start, Direction::Right);
  EXPECT_EQ(s.outcome, c.outcome);
  EXPECT_EQ(s.end, c.end);
  EXPECT_EQ(s.coins, c.coins);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlienSlideTest,
    ::testing::Values(
        // Aliens and the boss send the animal back the way it came, even from right beside
        // one (its side sensors feel only walls); a second one on the way back stops it.
        AlienSlideCase{"AlienSendsBack", {"#######", "#.S.a.#", "#######"}, SlideOutcome::Rest, {1, 1}, {}},
        AlienSlideCase{
            "BossBesideSendsBack", {"#######", "#.cSE.#", "#######"}, SlideOutcome::Rest, {1, 1}, {{2, 1}}},
        AlienSlideCase{"SecondAlienStops", {"#######", "#a.S.a#", "#######"}, SlideOutcome::Rest, {2, 1}, {}},
        // The fence is seen open, as the level is once it has been won through.
        AlienSlideCase{"FenceIsOpen", {"#######", "#S.f..#", "#######"}, SlideOutcome::Rest, {5, 1}, {}},
        AlienSlideCase{"FinalTriggerWins", {"#######", "#S.fF.#", "#######"}, SlideOutcome::Win, {4, 1}, {}},
        AlienSlideCase{"MudIsFloorAndItsCoinCounts",
                       {"#######", "#SmM..#", "#######"},
                       SlideOutcome::Rest,
                       {5, 1},
                       {{3, 1}}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(AlienDesignTest, DevicesStandOnFloorAndMudPaintsItsOwnColours) {
  LevelDesign d = design({"########", "#S.aEfF#", "#mM....#", "########"}, "20C");
  ASSERT_EQ(d.devices.size(), 4u);
  EXPECT_EQ(d.devices[0], (PlacedDevice{DeviceKind::Alien, {3, 2}, ""}));
  EXPECT_EQ(d.devices[3], (PlacedDevice{DeviceKind::FinalTrigger, {6, 2}, ""}));
  for (int x = 3; x <= 6; ++x) EXPECT_EQ(d.at({x, 2}), Tile::Floor);
  EXPECT_EQ(d.at({1, 1}), Tile::Mud);
  EXPECT_EQ(d.at({2, 1}), Tile::MudCoin);
  EXPECT_EQ(d.coinCount(), 1);
  uint8_t bytes[4];
  auto image = paintLevel(d);
  image->pixelBytes(1, 1, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{120, 120, 0}));
  image->pixelBytes(2, 1, bytes);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 3), (std::vector<uint8_t>{170, 170, 0}));
  std::string error;
  auto tiles = readLevelImage(*image, &error);
  ASSERT_TRUE(tiles) << error;
  EXPECT_EQ(*tiles, d.tiles);
}

// The boss level ends at its final trigger instead of a goal flag: the trigger is the one goal
// area, and like a goal it must be in sight.
TEST(AlienDesignTest, TheFinalTriggerIsTheGoalArea) {
  const std::vector<std::string> rows{"#########", "#...F...#", "#.......#", "#.......#", "#...f...#",
                                      "#.......#", "#...E...#", "#.......#", "#x......#", "#.......#",
                                      "#.......#", "#.......#", "#.c.S...#", "#########"};
  LevelDesign d = design(rows, "20C");
  LevelAnalysis analysis = analyse(d);
  EXPECT_TRUE(analysis.solvable);
  EXPECT_EQ(goalRegions(d), 1);
  EXPECT_EQ(joined(designProblems(d, analysis)), "");

  std::vector<std::string> hidden = rows;
  hidden[2] = "#...#...#";
  LevelDesign covered = design(hidden, "20C");
  EXPECT_NE(joined(designProblems(covered, analyse(covered))).find("the goal at (4, 12) is hidden"),
            std::string::npos);

  std::vector<std::string> twoWaysOut = rows;
  twoWaysOut[1] = "#G..F...#";
  LevelDesign both = design(twoWaysOut, "20C");
  EXPECT_EQ(goalRegions(both), 2);
}

// A source keeps reading when the legend grows: its legend line may list only the entries it
// uses, as long as each is written as the full line writes it.
TEST(AlienDesignTest, AShorterLegendLineReadsWhenItListsWhatTheRowsUse) {
  const std::string rows = "###\n#S#\n###\n";
  struct Case {
    const char* line;
    const char* error;  // part of the error; empty: it reads
  };
  for (const Case& c :
       {Case{"legend: #=cinza50 S=start", ""}, Case{"legend: .=branco #=cinza50 a=alien S=start", ""},
        Case{"legend: #=cinza50", "'S' is missing from the legend line"},
        Case{"legend: #=cinza50 S=start a=monster", "legend line"},
        Case{"legend: #=cinza50  S=start", "legend line"}, Case{"legend:", "legend line"}}) {
    SCOPED_TRACE(c.line);
    std::string error;
    auto parsed = parseLevelText(std::string(c.line) + "\n" + rows, "1A", &error);
    EXPECT_EQ(parsed.has_value(), *c.error == '\0');
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

struct AlienSceneCase {
  const char* label;
  std::string devices;   // placed in the scene's objects
  std::string expected;  // part of the problems; empty: none
};

class AlienSceneTest : public ::testing::TestWithParam<AlienSceneCase> {};

const std::string kAlien =
    R"({"template": "templates/devices/Alien.json", "name": "Alien", "position": [3, 0, 2]})";
const std::string kBoss = R"({"template": "templates/devices/AlienBoss.json", "position": [4, 0, 2]})";
const std::string kFence = R"({"template": "templates/devices/AlienFence.json", "position": [5, 0, 2]})";
const std::string kTrigger = R"({"template": "templates/devices/FinalTrigger.json", "position": [6, 0, 2]})";

TEST_P(AlienSceneTest, TheSceneMustPlaceTheSourcesDevices) {
  LevelDesign d = design({"########", "#S.aEfF#", "#......#", "########"}, "20C");
  const std::string scene = R"({"objects": [)" + GetParam().devices + "]}";
  const std::string problems = joined(sceneDeviceProblems(d, scene));
  if (GetParam().expected.empty())
    EXPECT_EQ(problems, "");
  else
    EXPECT_NE(problems.find(GetParam().expected), std::string::npos) << problems;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlienSceneTest,
    ::testing::Values(
        AlienSceneCase{"Agrees", kAlien + ", " + kBoss + ", " + kFence + ", " + kTrigger, ""},
        AlienSceneCase{"NoTrigger", kAlien + ", " + kBoss + ", " + kFence,
                       "the scene has no final trigger at (6, 2)"},
        AlienSceneCase{"AlienElsewhere",
                       R"({"template": "templates/devices/Alien.json", "position": [1, 0, 1]}, )" + kBoss +
                           ", " + kFence + ", " + kTrigger,
                       "the scene has no alien at (3, 2)"},
        AlienSceneCase{"ExtraFence",
                       kAlien + ", " + kBoss + ", " + kFence + ", " + kTrigger +
                           R"(, {"template": "templates/devices/AlienFence.json", "position": [1, 0, 1]})",
                       "places an escape fence at (1, 1) that the source lacks"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

}  // namespace
}  // namespace barn::levels
