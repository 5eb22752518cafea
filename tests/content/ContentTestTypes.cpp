/*
 * Gives the content tests their recording hooks, type registration and content root, with all
 * TestMover objects writing to one list.
 */
#include "content/ContentTestTypes.h"

#include "platform/render/RenderComponents.h"
#include "platform/scene/SceneObject.h"

namespace barn {

// The list outlives each test, so tests clear it before they compare it.
std::vector<std::string>& TestMover::calls() {
  static std::vector<std::string> list;
  return list;
}

void TestMover::onCreate() {
  targetAtCreate = target ? target->path() : "";
  // The cast drops the fraction: speed 2.5 is written as 2.
  calls().push_back(object().path() + ":create:" + std::to_string(static_cast<int>(speed)));
}

void TestMover::onStart() {
  calls().push_back(object().path() + ":start");
}

void registerContentTestTypes(TypeRegistry& registry) {
  registry.addAsset<TestContentSettings>("TestContentSettings");
  registry.addComponent<TestMover>("TestMover");
  registry.addComponent<TestLabel>("TestLabel");
  // The test content holds images.
  registerRenderLoaders();
}

std::filesystem::path testContentRoot() {
  return std::filesystem::path(BARNSLIDE_TEST_DATA_DIR) / "content";
}

}  // namespace barn
