/*
 * Checks how CameraHandlerV1 places a level's two markers and then fits an orthographic camera to
 * them. Each table row gives marker positions and switches; the fixture builds a small scene from
 * it, runs one engine frame and hands back the handler, whose markers, camera and coefficient are
 * compared with the row's expected values. A separate test covers rigs that lack a marker or a
 * camera, where a log message is expected.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>

#include "level/CameraHandlerV1.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

struct RigCase {
  const char* what;
  Vector3 right, top;
  float coefficient;
  bool calcPos, calcSize;
  Vector3 wantTop, wantRight, wantCamera;
  float wantSize, wantCoefficient;
};

// A rig as the level scenes hold it: top marker, right marker, then the camera below a holder.
class CameraHandlerV1Test : public ::testing::TestWithParam<RigCase> {
 protected:
  void SetUp() override { Log::global().setEcho(false); }
  CameraHandlerV1& rig(const RigCase& c) {
    // The children are created in this order on purpose: the handler takes child 0 as the top
    // marker and child 1 as the right one.
    auto scene = std::make_unique<Scene>(engine, "Level");
    SceneObject& root = scene->createObject("Camera Rig");
    root.createChild("Top").transform().setPosition(c.top);
    root.createChild("Right").transform().setPosition(c.right);
    // The holder puts the camera two levels down, so finding it takes a search deeper than the
    // rig's direct children.
    SceneObject& holder = root.createChild("Holder");
    SceneObject& view = holder.createChild("Main Camera");
    // Position, tilt and size start at values the handler would not compute, so the rows that
    // switch a step off can show that the camera was left alone: (-1, -2, -3) is expected back in
    // the size-only row and size 3 in the position-only row.
    view.transform().setPosition(Vector3{-1, -2, -3});
    view.transform().setEulerAngles(Vector3{60, 0, 0});
    camera = &view.addComponent<Camera>();
    camera->orthographicSize = 3;
    CameraHandlerV1& handler = root.addComponent<CameraHandlerV1>();
    // The settings go in before the frame runs, as the switches are read when the handler starts.
    handler.cameraSizeCoefficient = c.coefficient;
    handler.calcCamPosOnStart = c.calcPos;
    handler.calcCamSizeOnStart = c.calcSize;
    // Moving the pointer hands the scene to the engine without moving the scene itself, so the
    // handler reference and the camera pointer stay valid while the engine keeps it.
    engine.setActiveScene(std::move(scene));
    engine.frame(0.02f);
    return handler;
  }
  Engine engine;
  // Points into the scene that rig() builds, and is null until then.
  Camera* camera = nullptr;
};

// The small tolerance is needed because values such as 7.3 and 1 - 3.7 are not exact in floats.
void expectNear(Vector3 got, Vector3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

TEST_P(CameraHandlerV1Test, SnapsTheMarkersThenFramesTheLevel) {
  const RigCase& c = GetParam();
  CameraHandlerV1& handler = rig(c);
  // Fatal, because the lines below dereference all three.
  ASSERT_TRUE(handler.topBound && handler.rightBound && handler.mycamera);
  EXPECT_EQ(handler.mycamera.get(), camera);
  EXPECT_EQ(handler.topBound->name(), "Top");
  EXPECT_EQ(handler.rightBound->name(), "Right");
  // The marker snaps along its own axis and is centred on the other marker's unsnapped value. In
  // the first row z goes from 14.6 to 15, and x is 10.4 / 2 = 5.2, not 10 / 2.
  expectNear(handler.topBound->transform().position(), c.wantTop, "top marker");
  expectNear(handler.rightBound->transform().position(), c.wantRight, "right marker");
  // The camera uses the snapped values, unlike the markers' centring: in the first row x = 10 / 2
  // = 5 and z = 15 / 2 - 3.7 = 3.8, with the height fixed at 7.
  expectNear(camera->transform().position(), c.wantCamera, "camera");
  // The size is the snapped width without its sign, times the coefficient: 10 * 1.2 = 12, and a
  // marker at -6 gives 6.
  EXPECT_NEAR(camera->orthographicSize, c.wantSize, 1e-4f);
  // A coefficient of 0 is replaced by 1 even when the size is not calculated, as the position-only
  // row shows.
  EXPECT_FLOAT_EQ(handler.cameraSizeCoefficient, c.wantCoefficient);
  EXPECT_NEAR(camera->transform().eulerAngles().x, 60.0f, 1e-3f) << "the camera's tilt is the scene's";
}

// The two half rows pin rounding to the nearest even number: 2.5 becomes 2 and 3.5 becomes 4.
// Rounding halves away from zero would give 3 in the first of them.
INSTANTIATE_TEST_SUITE_P(Rigs, CameraHandlerV1Test,
                         ::testing::Values(RigCase{"coefficient 0 becomes 1",
                                                   {10.4f, 0, 0},
                                                   {0, 0, 14.6f},
                                                   0,
                                                   true,
                                                   true,
                                                   {5.2f, 0.5f, 15},
                                                   {10, 0.5f, 7.3f},
                                                   {5, 7, 3.8f},
                                                   10,
                                                   1},
                                           RigCase{"half snaps down to even",
                                                   {2.5f, 0, 0},
                                                   {0, 0, 2.5f},
                                                   1,
                                                   true,
                                                   true,
                                                   {1.25f, 0.5f, 2},
                                                   {2, 0.5f, 1.25f},
                                                   {1, 7, 1 - 3.7f},
                                                   2,
                                                   1},
                                           RigCase{"half snaps up to even",
                                                   {3.5f, 0, 0},
                                                   {0, 0, 3.5f},
                                                   1,
                                                   true,
                                                   true,
                                                   {1.75f, 0.5f, 4},
                                                   {4, 0.5f, 1.75f},
                                                   {2, 7, 2 - 3.7f},
                                                   4,
                                                   1},
                                           RigCase{"coefficient scales the size",
                                                   {10, 0, 0},
                                                   {0, 0, 16},
                                                   1.2f,
                                                   true,
                                                   true,
                                                   {5, 0.5f, 16},
                                                   {10, 0.5f, 8},
                                                   {5, 7, 8 - 3.7f},
                                                   12,
                                                   1.2f},
                                           RigCase{"size only",
                                                   {9, 3, 4},
                                                   {2, 5, 13},
                                                   1.5f,
                                                   false,
                                                   true,
                                                   {4.5f, 0.5f, 13},
                                                   {9, 0.5f, 6.5f},
                                                   {-1, -2, -3},
                                                   13.5f,
                                                   1.5f},
                                           RigCase{"position only",
                                                   {9, 0, 0},
                                                   {0, 0, 13},
                                                   0,
                                                   true,
                                                   false,
                                                   {4.5f, 0.5f, 13},
                                                   {9, 0.5f, 6.5f},
                                                   {4.5f, 7, 6.5f - 3.7f},
                                                   3,
                                                   1},
                                           RigCase{"marker left of the origin",
                                                   {-6, 0, 0},
                                                   {0, 0, 8},
                                                   1,
                                                   true,
                                                   true,
                                                   {-3, 0.5f, 8},
                                                   {-6, 0.5f, 4},
                                                   {-3, 7, 4 - 3.7f},
                                                   6,
                                                   1}),
                         [](const ::testing::TestParamInfo<RigCase>& param) {
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "size only" becomes "size_only". Names must also stay
                           // unique, so two rows may not differ in punctuation alone.
                           std::string name = param.param.what;
                           // The cast matters because isalnum is undefined for negative char
                           // values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

TEST(CameraHandlerV1Rig, ARigWithoutMarkersOrCameraIsReportedNotFramed) {
  Log::global().setEcho(false);
  // The log is shared by the whole process, so it is emptied first; otherwise a message from an
  // earlier test could satisfy the check.
  Log::global().clear();
  Engine engine;
  auto scene = std::make_unique<Scene>(engine, "Level");
  SceneObject& root = scene->createObject("Camera Rig");
  // With one child there is no child 1, so the right marker is missing.
  root.createChild("Top");
  root.addComponent<CameraHandlerV1>();
  engine.setActiveScene(std::move(scene));
  engine.frame(0.02f);
  EXPECT_TRUE(Log::global().contains("needs its top marker (child 0) and right marker (child 1)"));

  // Cleared again so that the next message can only come from the second rig.
  Log::global().clear();
  auto second = std::make_unique<Scene>(engine, "Level");
  SceneObject& rig = second->createObject("Camera Rig");
  rig.createChild("Top");
  // 3.5 would snap to 4, as in the table, so finding it unchanged shows that the missing camera
  // stopped the work before the markers were touched.
  rig.createChild("Right").transform().setPosition(Vector3{3.5f, 0, 0});
  rig.addComponent<CameraHandlerV1>();
  engine.setActiveScene(std::move(second));
  engine.frame(0.02f);
  EXPECT_TRUE(Log::global().contains("no camera on the rig or below it"));
  // Looked up through the engine, because the scene pointer was moved away above; child 1 is the
  // right marker.
  EXPECT_FLOAT_EQ(engine.find("Camera Rig")->child(1)->transform().position().x, 3.5f) << "nothing moved";
}

}  // namespace
}  // namespace barn
