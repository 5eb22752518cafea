#include "platform/scene/Scene.h"

namespace barn {

Scene::Scene(SceneHost& host, std::string name, int buildIndex)
    : host_(host), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() {
  // Objects of a scene that was never unloaded (engine teardown) end without hooks.
  roots_.clear();
}

SceneObject& Scene::createObject(const std::string& name, bool active) {
  auto object = std::unique_ptr<SceneObject>(new SceneObject(*this, name, active));
  SceneObject& ref = *object;
  roots_.push_back(std::move(object));
  return ref;
}

SceneObject* Scene::findPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (auto& root : roots_) {
    if (!root->alive() || root->name() != first) continue;
    if (slash == std::string_view::npos) return root.get();
    if (SceneObject* found = root->find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

namespace {
size_t countObjects(const SceneObject& object) {
  size_t n = object.alive() ? 1 : 0;
  for (auto& child : object.children()) n += countObjects(*child);
  return n;
}
}  // namespace

size_t Scene::objectCount() const {
  size_t n = 0;
  for (auto& root : roots_) n += countObjects(*root);
  return n;
}

void Scene::goLive() {
  if (live_) return;
  live_ = true;
  // A root that leaves the scene in its own creation hook (kept across loads, destroyed) lets the
  // next root into its place: that one is not skipped.
  for (size_t i = 0; i < roots_.size();) {
    SceneObject* root = roots_[i].get();
    if (root->activeInHierarchy()) root->propagateActivation(true);
    if (i < roots_.size() && roots_[i].get() == root) ++i;
  }
}

void Scene::unload() {
  while (!roots_.empty()) roots_.back()->destroy();
  live_ = false;
  endLife();
}

}  // namespace barn
