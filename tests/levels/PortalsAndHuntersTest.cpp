#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "levels/LevelSources.h"
#include "levels/ScenePortals.h"

namespace barn::levels {
namespace {

// y=5  ########
// y=4  #.....G#
// y=3  #...1..#
// y=2  #.x....#
// y=1  #S..1.H#
// y=0  ########
const std::vector<std::string> kPortalRows = {"########", "#.....G#", "#...1..#",
                                              "#.x....#", "#S..1.H#", "########"};

// The portal at (4, 3) sends arrivals up, the one at (4, 1) right (as their scene says).
LevelDesign portalLevel(Direction upper = Direction::Up, Direction lower = Direction::Right) {
  LevelDesign d = design(kPortalRows);
  for (PortalCell& p : d.portals) p.exit = p.cell.y == 3 ? upper : lower;
  return d;
}

TEST(LevelPortalTest, DigitsPairPortalsOnFloorAndHuntersStandOnFloor) {
  LevelDesign d = portalLevel();
  ASSERT_EQ(d.portals.size(), 2u);
  EXPECT_EQ(d.portals[0].cell, (Cell{4, 3}));
  EXPECT_EQ(d.at({4, 3}), Tile::Floor);
  EXPECT_EQ(d.partnerOf(d.portals[0]), &d.portals[1]);
  ASSERT_EQ(d.devices.size(), 1u);
  EXPECT_EQ(d.devices[0], (PlacedDevice{DeviceKind::Hunter, {6, 1}, ""}));
  EXPECT_FALSE(d.blocked({6, 1})) << "the solver counts the hunter's cell as floor";
  const std::string drawn = drawAnalysis(d, analyse(d));
  EXPECT_EQ(drawn.substr(2 * 9 + 4, 1), "1") << drawn;
}

struct PortalSlideCase {
  const char* label;
  Cell from;
  Direction direction;
  Direction upper, lower;  // the ways out of the portals at (4, 3) and (4, 1)
  SlideOutcome outcome;
  Cell end;
};

class PortalSlideTest : public ::testing::TestWithParam<PortalSlideCase> {};

TEST_P(PortalSlideTest, TheAnimalLeavesThePartnerTheWayThePartnerSends) {
  const PortalSlideCase& c = GetParam();
  Slide s = slide(portalLevel(c.upper, c.lower), c.from, c.direction);
  EXPECT_EQ(s.outcome, c.outcome);
  EXPECT_EQ(s.end, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortalSlideTest,
    ::testing::Values(
        // Into the lower portal from the left: out above the upper one, sent up to the wall.
        PortalSlideCase{"OutOfThePartnerUp",
                        {1, 1},
                        Direction::Right,
                        Direction::Up,
                        Direction::Right,
                        SlideOutcome::Rest,
                        {4, 4}},
        // Into the upper portal from above: out right of the lower one, on to the wall.
        PortalSlideCase{"OutOfThePartnerRight",
                        {4, 4},
                        Direction::Down,
                        Direction::Up,
                        Direction::Right,
                        SlideOutcome::Rest,
                        {6, 1}},
        // Sent left out of the upper portal, along its row to the wall.
        PortalSlideCase{"OutOfThePartnerLeft",
                        {1, 1},
                        Direction::Right,
                        Direction::Left,
                        Direction::Right,
                        SlideOutcome::Rest,
                        {1, 3}},
        // Into the upper portal from its side: out of the lower one, sent left along the bottom.
        PortalSlideCase{"InFromTheSide",
                        {1, 3},
                        Direction::Right,
                        Direction::Up,
                        Direction::Left,
                        SlideOutcome::Rest,
                        {1, 1}},
        // Each portal sends into the other: the animal would never come out.
        PortalSlideCase{"RoundForEver",
                        {1, 1},
                        Direction::Right,
                        Direction::Down,
                        Direction::Up,
                        SlideOutcome::Loop,
                        {4, 1}}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(LevelPortalTest, APortalWithoutAWayOutStopsTheAnimalAndIsReported) {
  LevelDesign d = design(kPortalRows);
  EXPECT_EQ(slide(d, {1, 1}, Direction::Right).end, (Cell{3, 1}));
  EXPECT_NE(joined(portalProblems(d)).find("the portal at (4, 3) has no way out"), std::string::npos);
  // Sent down out of the lower portal: straight into the wall below it.
  LevelDesign walledIn = portalLevel(Direction::Up, Direction::Down);
  EXPECT_EQ(joined(portalProblems(walledIn)),
            "the portal at (4, 1) sends its arrivals down into (4, 0), which is not open floor\n");
  EXPECT_EQ(joined(portalProblems(portalLevel())), "");
  LevelDesign looping = portalLevel(Direction::Down, Direction::Up);
  EXPECT_NE(joined(designProblems(looping, analyse(looping))).find("runs round the portals for ever"),
            std::string::npos);
}

struct ScenePortalCase {
  const char* label;
  std::string objects;   // the scene's objects after "World"
  std::string expected;  // part of the problems; empty: none
};

class ScenePortalTest : public ::testing::TestWithParam<ScenePortalCase> {};

std::string portalCopy(const std::string& name, int x, int z, const std::string& direction,
                       const std::string& turn, const std::string& partner) {
  return R"({"template": "templates/devices/Portal.json", "name": ")" + name + R"(", "position": [)" +
         std::to_string(x) + ", 0, " + std::to_string(z) + R"(], "rotation": [0, )" + turn +
         R"(, 0], "overrides": {"": {"Portal": {"direction": ")" + direction +
         R"(", "broPortal": {"object": ")" + partner + R"("}, "trBroPortal": {"object": ")" + partner +
         R"(/Exit"}}}}})";
}
const std::string kUpper = portalCopy("Upper", 4, 3, "up", "0", "Lower");
const std::string kLower = portalCopy("Lower", 4, 1, "right", "90", "Upper");
// A wolf in its den at (6, 1) with a route up to the goal's row, along it and down to the start.
std::string wolfPack(const std::string& route) {
  return R"({"name": "Hunters", "children": [{"name": "Den", "position": [6, 0.5, 1]},
              {"name": "Corner", "position": [6, 0.5, 4]}, {"name": "Above", "position": [1, 0.5, 4]},
              {"template": "templates/devices/Hunter.json", "name": "Wolf", "position": [6, 0.5, 1],
               "overrides": {"": {"BoresHunter": {"begPos": [)" +
         route + "]}}}}]}";
}
const std::string kWolf =
    wolfPack(R"({"object": "Hunters/Den"}, {"object": "Hunters/Corner"}, {"object": "Hunters/Above"})");

TEST_P(ScenePortalTest, TheSceneMustPlaceThePairsAndHunters) {
  LevelDesign d = design(kPortalRows);
  const std::string scene = R"({"objects": [{"name": "World"}, )" + GetParam().objects + "]}";
  std::string problems = joined(sceneDeviceProblems(d, scene));
  if (GetParam().expected.empty())
    EXPECT_EQ(problems, "");
  else
    EXPECT_NE(problems.find(GetParam().expected), std::string::npos) << problems;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScenePortalTest,
    ::testing::Values(
        ScenePortalCase{"Agrees", kUpper + ", " + kLower + ", " + kWolf, ""},
        ScenePortalCase{"NoHunter", kUpper + ", " + kLower, "the scene has no hunter at (6, 1)"},
        ScenePortalCase{"HunterWithoutRoute", kUpper + ", " + kLower + ", " + wolfPack(""),
                        "the hunter at (6, 1) has no route (begPos)"},
        ScenePortalCase{"RouteToNowhere",
                        kUpper + ", " + kLower + ", " + wolfPack(R"({"object": "Hunters/Lair"})"),
                        "the hunter at (6, 1) walks to \"Hunters/Lair\", which the scene lacks"},
        // Straight along the bottom row to the start: through the lower portal.
        ScenePortalCase{
            "RouteThroughAPortal", kUpper + ", " + kLower + ", " + wolfPack(R"({"object": "Hunters/Den"})"),
            "the hunter at (6, 1) walks from (6, 1) to (1, 1), where the animal starts, off a free row"},
        ScenePortalCase{"RouteAcross",
                        kUpper + ", " + kLower + ", " +
                            wolfPack(R"({"object": "Hunters/Den"}, {"object": "Hunters/Above"})"),
                        "walks from (6, 1) to (1, 4) off a free row or column"},
        ScenePortalCase{"NoPartner", kUpper + ", " + kWolf, "the scene has no portal at (4, 1)"},
        ScenePortalCase{"WrongPartner",
                        kUpper + ", " + portalCopy("Lower", 4, 1, "right", "90", "Lower") + ", " + kWolf,
                        "the portal at (4, 1) names \"Lower\" as its partner"},
        ScenePortalCase{"NotTurned",
                        kUpper + ", " + portalCopy("Lower", 4, 1, "right", "0", "Upper") + ", " + kWolf,
                        "the portal at (4, 1) is not turned to send arrivals right"},
        ScenePortalCase{"UnknownWay",
                        kUpper + ", " + portalCopy("Lower", 4, 1, "east", "90", "Upper") + ", " + kWolf,
                        "sends arrivals \"east\""},
        ScenePortalCase{
            "ExtraPortal",
            kUpper + ", " + kLower + ", " + kWolf + ", " + portalCopy("Stray", 2, 4, "up", "0", "Upper"),
            "the scene places a portal at (2, 4) that the source lacks"}),
    [](const auto& testInfo) { return std::string(testInfo.param.label); });

TEST(LevelPortalTest, TheScenesPortalsGiveTheWaysOut) {
  LevelDesign d = design(kPortalRows);
  takeScenePortalExits(d, R"({"objects": [)" + kUpper + ", " + kLower + "]}");
  EXPECT_EQ(d.portals[0].exit, Direction::Up);
  EXPECT_EQ(d.portals[1].exit, Direction::Right);
  EXPECT_EQ(analyse(d).minMoves, 2) << "right through the pair, then right into the goal";
}

}  // namespace
}  // namespace barn::levels
