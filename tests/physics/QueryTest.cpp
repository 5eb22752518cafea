/*
 * Fires line, ray and box queries at a small known scene and checks what they report, then
 * switches a layer pair off and on in the collision matrix. The expected distances follow from the
 * near faces of the colliders that SetUp places on the x axis: 0.75 for Sensor, 1.5 for Player and
 * 3.5 for WallBlock. The last test needs no scene and looks types up in a TypeRegistry of its own.
 */
#include <gtest/gtest.h>

#include "physics/PhysicsTestSupport.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn::physics_test {
namespace {

// Along +x from the origin: a player on layer 9 at x = 2, a wall on layer 8 at x = 4 and a
// trigger on layer 10 at x = 1.
class QueryTest : public PhysicsFixture {
 protected:
  void SetUp() override {
    box("Player", {2, 0, 0}).setLayer(9);
    box("WallBlock", {4, 0, 0}).setLayer(8);
    trigger("Sensor", {1, 0, 0}, {0.5f, 0.5f, 0.5f}).setLayer(10);
    step(1);
  }
};

// The line starts at x = 0 and runs along +x, so distance serves as both the expected length and
// the expected x of the hit point. It is not read when expected is null.
struct LineCase {
  const char* name;
  uint32_t mask;
  bool triggers;
  const char* expected;  // nullptr: no hit
  float distance;
};

class LineMaskTest : public QueryTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineMaskTest, FirstHitHonoursTheMask) {
  const LineCase& c = GetParam();
  RaycastHit hit;
  bool found = physics->linecast({0, 0.5f, 0}, {6, 0.5f, 0}, c.mask, hit, c.triggers);
  if (!c.expected) {
    EXPECT_FALSE(found);
    return;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(hit.object->name(), c.expected);
  EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
  EXPECT_NEAR(hit.point.x, c.distance, 1e-3f);
  EXPECT_FLOAT_EQ(hit.point.y, 0.5f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f);
}

// A mask alone does not admit a trigger: Everything includes layer 10, yet the answer is Player at
// 1.5, not the nearer Sensor at 0.75, until the triggers flag is set.
const LineCase kLines[] = {
    {"Everything", kAllLayers, false, "Player", 1.5f},
    {"OnlyWalls", layerBit(8), false, "WallBlock", 3.5f},
    {"PlayerAndWalls", layerBit(8) | layerBit(9), false, "Player", 1.5f},
    {"NothingOnLayerZero", layerBit(0), false, nullptr, 0},
    {"TriggersWhenAsked", kAllLayers, true, "Sensor", 0.75f},
    {"TriggerLayerWithoutTriggers", layerBit(10), false, nullptr, 0},
};

INSTANTIATE_TEST_SUITE_P(Masks, LineMaskTest, ::testing::ValuesIn(kLines),
                         [](const auto& test) { return std::string(test.param.name); });

// Player's near face is at x = 1.5, so an end at 1.4 falls short and one at 1.6 reaches it.
TEST_F(QueryTest, LineShorterThanTheGapHitsNothing) {
  RaycastHit hit;
  EXPECT_FALSE(physics->linecast({0, 0, 0}, {1.4f, 0, 0}, kAllLayers, hit));
  EXPECT_TRUE(physics->linecast({0, 0, 0}, {1.6f, 0, 0}, kAllLayers, hit));
  EXPECT_FALSE(physics->linecast({0, 0, 0}, {0, 0, 0}, kAllLayers, hit)) << "an empty line meets nothing";
}

TEST_F(QueryTest, RayStartingInsideAColliderDoesNotMeetIt) {
  RaycastHit hit;
  ASSERT_TRUE(physics->raycast({2, 0, 0}, {1, 0, 0}, 10, kAllLayers, hit));
  EXPECT_EQ(hit.object->name(), "WallBlock");
  EXPECT_FALSE(physics->raycast({2, 0, 0}, {0, 1, 0}, 10, kAllLayers, hit)) << "a vertical ray has no way";
}

TEST_F(QueryTest, OverlapBoxListsWhatItCovers) {
  auto found = physics->overlapBox({3, 0, 0}, {3, 1, 1}, Quaternion::identity(), kAllLayers);
  std::vector<std::string> names;
  for (Collider* c : found) names.push_back(c->object().name());
  // Sorted so that the comparison does not depend on the order in which the query returns
  // colliders.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Player", "WallBlock"}));
  EXPECT_TRUE(physics->overlapBox({0, 0, 5}, {1, 1, 1}, Quaternion::identity(), kAllLayers).empty());
  // The final argument admits triggers. The box around x = 1 stays clear of Player's face at 1.5,
  // so Sensor is the one result.
  EXPECT_EQ(physics->overlapBox({1, 0, 0}, {0.2f, 1, 0.2f}, Quaternion::identity(), kAllLayers, true).size(),
            1u);
}

TEST_F(QueryTest, CollisionMatrixLetsLayersPassThroughEachOther) {
  // Set as (9, 8) and read back as (8, 9): the order of the pair does not matter.
  physics->setLayerCollision(9, 8, false);
  EXPECT_FALSE(physics->layersCollide(8, 9));
  SceneObject& ghost = engine.find("Player")->createChild("unused");
  (void)ghost;
  SceneObject& player = *engine.find("Player");
  body(player).setVelocity({10, 0, 0});
  record(player, "p");
  step(30);
  EXPECT_TRUE(eventsOf("p begin").empty());
  EXPECT_GT(player.transform().position().x, 6.0f);

  // Switched back on, the pair meets again.
  physics->setLayerCollision(8, 9, true);
  player.transform().setPosition({2, 0, 0});
  // Same start and speed as the first run, so only the matrix differs. The first run recorded no
  // begin event, which is why the full list can be compared with a single entry.
  player.getComponent<RigidBody>()->setVelocity({10, 0, 0});
  step(30);
  EXPECT_EQ(eventsOf("p begin"), (std::vector<std::string>{"p begin WallBlock/Untagged"}));
}

TEST_F(QueryTest, BadLayerInTheMatrixIsReported) {
  physics->setLayerCollision(3, 40, false);
  EXPECT_TRUE(Log::global().contains("layers are 0 to 31"));
  EXPECT_TRUE(physics->layersCollide(3, 3));
}

TEST(PhysicsTypes, ContentKnowsTheComponentsAndTheirFields) {
  TypeRegistry registry;
  registerPhysicsTypes(registry);
  struct Expect {
    const char* type;
    std::vector<const char*> fields;
  };
  for (const Expect& e :
       {Expect{"RigidBody", {"isKinematic", "freezeRotation", "mass"}},
        Expect{"BoxCollider", {"size", "center", "isTrigger"}}, Expect{"FixedJoint", {"connectedBody"}}}) {
    const TypeInfo* info = registry.find(e.type);
    ASSERT_NE(info, nullptr) << e.type;
    EXPECT_TRUE(info->isComponent());
    for (const char* field : e.fields) EXPECT_NE(info->field(field), nullptr) << e.type << "." << field;
  }
}

}  // namespace
}  // namespace barn::physics_test
