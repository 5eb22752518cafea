/*
 * Checks that the animation readers work through a real AssetStore on files on disk. A test writes
 * its JSON files into a temporary folder, opens a store on that folder and loads from it by
 * relative path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/animation/AnimationTypes.h"
#include "platform/animation/Animator.h"
#include "platform/content/AssetStore.h"
#include "platform/reflect/TypeRegistry.h"

namespace barn {
namespace {

namespace fs = std::filesystem;

// A content folder of its own, with the animation readers registered.
class AnimationContentTest : public ::testing::Test {
 protected:
  // The folder is named after the running test, so tests do not share files. Removing it first
  // clears what an interrupted run left behind.
  void SetUp() override {
    registerAnimationTypes(TypeRegistry::global());
    root = fs::temp_directory_path() /
           ("barnslide-animation-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root);
    fs::create_directories(root / "animation");
  }
  void TearDown() override { fs::remove_all(root); }
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before a store reads it. The parent folder must already exist.
  void write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

  fs::path root;
};

TEST_F(AnimationContentTest, TheStoreReadsControllersAndTheClipFilesTheyName) {
  write("animation/Idle.json", R"({"type": "AnimationClip", "loop": true, "duration": 1,
      "events": [{"time": 0.5, "function": "Blink"}]})");
  write("animation/Player.json", R"({"type": "AnimatorController", "parameters": {"Action": false},
      "states": [{"name": "idle", "clip": "animation/Idle.json"}, {"name": "Stunned", "clip": {"duration": 0.4}}]})");
  AssetStore store(root);
  auto& controller = store.get<AnimatorController>("animation/Player.json");
  ASSERT_EQ(controller.states.size(), 2u);
  // Equal addresses show that the controller and a direct request share one loaded clip.
  EXPECT_EQ(controller.states[0].clip, &store.get<AnimationClip>("animation/Idle.json"));
  EXPECT_EQ(controller.states[0].clip->clipName(), "Idle");
  EXPECT_FLOAT_EQ(controller.states[1].clip->duration, 0.4f);
}

TEST_F(AnimationContentTest, AMalformedClipNamesItsFileAndField) {
  write("animation/Bad.json", R"({"type": "AnimationClip", "events": [{"time": 0, "function": 7}]})");
  write("animation/UsesBad.json",
        R"({"type": "AnimatorController", "states": [{"name": "A", "clip": "animation/Bad.json"}]})");
  AssetStore store(root);
  // Loading the controller must report the clip's file and a field counted from the clip's own
  // root, not the controller that led there.
  for (const char* path : {"animation/Bad.json", "animation/UsesBad.json"}) {
    try {
      store.load(path);
      FAIL() << path << " loaded";
    } catch (const ContentError& error) {
      std::string message = error.what();
      EXPECT_NE(message.find("Bad.json: field \"events[0].function\": expected a non-empty string, found 7"),
                std::string::npos)
          << message;
    }
  }
}

}  // namespace
}  // namespace barn
