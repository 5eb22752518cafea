#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/runtime/ComponentKinds.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneHost.h"
#include "platform/scene/Sequence.h"

namespace barn {

// A part of the engine with its own moment in the frame (physics, animation, rendering)
// or a service the game reaches (storage, audio, device). Engine::system<T>() finds it.
class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  // One physics step, after every component's onFixedUpdate: simulate, then deliver the
  // step's contact and trigger notifications.
  virtual void physicsStep(float /*fixedDeltaTime*/) {}
  // After the frame step and the due sequences: animation controllers advance and fire events.
  virtual void animate(float /*deltaTime*/) {}
  // After onLateUpdate: draw.
  virtual void render() {}
  // A scene is about to be unloaded (its objects still exist).
  virtual void sceneUnloading(Scene&) {}
  // At the end of every frame, after scene changes and the release of destroyed objects.
  virtual void frameEnded() {}
};

// Builds scenes by name; the content loader provides it.
class SceneSource {
 public:
  virtual ~SceneSource() = default;
  // The build list: build index -> scene name.
  virtual const std::vector<std::string>& buildList() const = 0;
  // Builds the named scene (not yet live). Throws ContentError with a clear message.
  virtual std::unique_ptr<Scene> buildScene(Engine& engine, const std::string& name) = 0;
};

// Tracks an asynchronous scene load.
struct SceneLoadOperation {
  std::string sceneName;
  bool isDone = false;
  bool failed = false;
  std::string error;
};

struct EngineSettings {
  float fixedDeltaTime = 0.02f;
  bool headless = true;
  // Developer runs (the command line's --developer, or a developer build): the debug and cheat
  // keys work and the debug overlay shows. Off for players, who must not meet a coin cheat by
  // accident.
  bool developer = false;
};

// The engine: scenes, the frame loop, time, timed sequences, systems. One frame:
//   1. input is fed;
//   2. pending onStart hooks;
//   3. as many physics steps as the accumulated time asks: every onFixedUpdate, then each
//      system's physicsStep (simulation and contact/trigger delivery);
//   4. pending onStart hooks of components created meanwhile, then every onUpdate;
//   5. due timed sequences;
//   6. each system's animate (animation events fire here);
//   7. every onLateUpdate;
//   8. each system's render;
//   9. a scene load requested during the frame (the old scene goes, the new one goes live);
//  10. destroyed objects are released; each system's frameEnded.
// Components are called in the order they were created (scene order, depth first). When a hook
// throws, the rest of steps 1 to 8 is skipped, steps 9 and 10 still run, and frame() then
// rethrows the first exception: the engine is ready for the next frame.
class Engine final : public SceneHost {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine (the most recently constructed one still alive).
  static Engine& current();
  static Engine* currentOrNull();

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Input& input() { return input_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  Log& log() { return Log::global(); }
  const EngineSettings& settings() const { return settings_; }

  // Runs one frame of `deltaTime` seconds.
  void frame(float deltaTime);
  void setInputSource(InputSource* source) { inputSource_ = source; }

  // --- Systems and services ---
  template <class T, class... Args>
  T& addSystem(Args&&... args) {
    auto system = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *system;
    addSystem(typeid(T), std::move(system));
    return ref;
  }
  void addSystem(std::type_index type, std::unique_ptr<EngineSystem> system);
  template <class T>
  T* system() const {
    // Components ask for systems many times a frame and once per copy of a level's cells:
    // one binary names each type with one string, so a pointer comparison usually answers
    // before the map (which compares the names' characters).
    const char* name = typeid(T).name();
    for (const auto& [known, found] : systemsByName_)
      if (known == name) return static_cast<T*>(found);
    auto it = systemsByType_.find(typeid(T));
    return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // --- Scenes ---
  void setSceneSource(SceneSource* source) { sceneSource_ = source; }
  SceneSource* sceneSource() const { return sceneSource_; }
  // The current scene (an empty "Untitled" scene until one is loaded).
  Scene& activeScene() { return *activeScene_; }
  // Holds the objects kept across scene loads.
  Scene& persistentScene() { return *persistentScene_; }
  // Loads at the end of this frame (or at once when no frame is running). Returns false and
  // logs when the name is not in the build list.
  bool loadScene(const std::string& name);
  bool loadScene(int buildIndex);
  // Loads in the background; the new scene replaces the old between two frames, and the
  // operation then reads done.
  std::shared_ptr<SceneLoadOperation> loadSceneAsync(const std::string& name);
  // Replaces the active scene now. Only outside a frame (tests, the runner's first scene).
  // On failure the running scene stays and the error is returned.
  bool loadSceneNow(const std::string& name, std::string* error = nullptr);
  // Makes a given, already built scene current (tests build scenes by hand).
  void setActiveScene(std::unique_ptr<Scene> scene);
  bool isInBuildList(const std::string& name) const;
  int buildIndexOf(const std::string& name) const;
  // Moves a root object into the persistent scene.
  void keepAcrossLoads(SceneObject& object);

  // Active objects in the loaded scenes (active scene first, then the persistent one).
  SceneObject* find(std::string_view name) const;
  SceneObject* findWithTag(std::string_view tag) const;
  std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
  // The created components that are a T, in the order they were created (destroyed ones drop
  // out): for systems that visit a few kinds of component every frame.
  template <class T>
  const std::vector<Ref<Component>>& componentsOfKind() {
    return kinds_.of<T>(live_);
  }
  template <class T>
  T* findComponent() const {
    for (Scene* scene : {activeScene_.get(), persistentScene_.get()})
      for (auto& root : scene->roots())
        if (T* found = root->getComponentInChildren<T>()) return found;
    return nullptr;
  }

  // --- Application ---
  void requestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Tells every live component that the application went to the background or came back.
  void applicationPaused(bool paused);

  // --- Used by scene objects and components ---
  void componentCreated(Component& component) override;
  void componentEnabled(Component& component) override;
  void componentDestroyed(Component& component) override;
  void retire(std::unique_ptr<SceneObject> object) override;
  void retire(std::unique_ptr<Component> component) override;
  SequenceId startSequence(Component& owner, Sequence sequence) override;
  void stopSequence(SequenceId id) override;
  void stopSequencesOf(const Component& owner) override;
  void stopSequencesOf(const SceneObject& object) override;
  size_t runningSequenceCount() const;
  bool inFrame() const { return inFrame_; }

 private:
  struct RunningSequence {
    SequenceId id;
    Ref<Component> owner;
    const SceneObject* object;
    Sequence::Handle handle;
    bool cancelled = false;
    bool running = false;
  };

  // Steps 1 to 8 of a frame.
  void runFrameSteps(float deltaTime);
  void runPendingStarts();
  void runSequences();
  // Resumes once; returns false when the sequence has ended (finished, failed or cancelled).
  bool resume(RunningSequence& running);
  void dropFinishedSequences();
  void performSceneLoad(const std::string& name, const std::shared_ptr<SceneLoadOperation>& operation);
  void releaseRetired();
  template <class F>
  void forEachLive(F&& call);

  EngineSettings settings_;
  Time time_;
  Input input_;
  Screen screen_;
  InputSource* inputSource_ = nullptr;
  SceneSource* sceneSource_ = nullptr;
  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> persistentScene_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::map<std::type_index, EngineSystem*> systemsByType_;
  std::vector<std::pair<const char*, EngineSystem*>> systemsByName_;  // the same, by name pointer

  std::vector<Component*> live_;  // created components, in creation order; nulls compacted at frame end
  ComponentKinds kinds_;
  // Enabled components waiting for onStart (nulls: destroyed meanwhile).
  std::vector<Component*> pendingStart_;
  static constexpr size_t kNotPending = static_cast<size_t>(-1);
  std::vector<std::unique_ptr<RunningSequence>> sequences_;
  SequenceId nextSequenceId_ = 1;

  std::vector<std::unique_ptr<SceneObject>> retiredObjects_;
  std::vector<std::unique_ptr<Component>> retiredComponents_;

  std::string pendingLoad_;
  std::shared_ptr<SceneLoadOperation> pendingOperation_;
  double physicsAccumulator_ = 0;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  Engine* previous_ = nullptr;
};

}  // namespace barn
