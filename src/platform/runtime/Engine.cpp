/*
 * Runs the game loop: each frame updates time and input, starts waiting components, steps physics,
 * runs hooks and timed sequences, then changes scenes and frees what was destroyed. Hooks may
 * create, destroy or stop things while a list is being walked, so lists are walked by index,
 * removed entries are only nulled or marked, and cleanup waits for a point where nothing iterates.
 * inFrame_ decides between the two: while it is set, scene loads and sequence removal are
 * deferred, otherwise they happen at once. Components reach the engine through the host callbacks,
 * which keep each one's index into live_ and pendingStart_ current.
 */
#include "platform/runtime/Engine.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <stdexcept>

#include "platform/reflect/TypeRegistry.h"

namespace barn {

namespace {
Engine* currentEngine = nullptr;
// Slack for rounding in summed time steps: a wait until 2.0 counts as due at 1.9999995 instead of
// slipping a whole frame.
constexpr double kWaitEpsilon = 1e-6;
}  // namespace

namespace sequence_detail {
double now() {
  return currentEngine ? currentEngine->time().time : 0.0;
}
// The answer stays the same across the end of a frame: during frame 5 it is 6, and once frameCount
// has risen to 6 it is still 6.
uint64_t nextFrameIndex() {
  if (!currentEngine) return 0;
  // frameCount is the index of the running frame; between frames it is the coming one.
  return currentEngine->time().frameCount + (currentEngine->inFrame() ? 1 : 0);
}
}  // namespace sequence_detail

Engine::Engine(EngineSettings settings) : settings_(settings) {
  time_.fixedDeltaTime = settings.fixedDeltaTime;
  activeScene_ = std::make_unique<Scene>(*this, "Untitled");
  activeScene_->goLive();
  persistentScene_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
  persistentScene_->goLive();
  previous_ = currentEngine;
  currentEngine = this;
}

// Sequences are destroyed first, while their owners and the systems still exist. The second pass
// catches any that were started while the scenes unloaded. Retired components and objects go
// before the scene objects, and systems go last, newest first.
Engine::~Engine() {
  for (auto& s : sequences_)
    if (s->handle) s->handle.destroy();
  sequences_.clear();
  // Scenes go before the systems: components may reach systems while being destroyed.
  for (auto& system : systems_) system->sceneUnloading(*activeScene_);
  activeScene_->unload();
  persistentScene_->unload();
  for (auto& s : sequences_)
    if (s->handle) s->handle.destroy();
  sequences_.clear();
  retiredComponents_.clear();
  retiredObjects_.clear();
  activeScene_.reset();
  persistentScene_.reset();
  while (!systems_.empty()) systems_.pop_back();
  // Hands the role back only if this engine still holds it, so destroying an engine that is not
  // current leaves the current one alone.
  if (currentEngine == this) currentEngine = previous_;
}

// Scenes and components know their engine only as a host; the engine is the one host there is.
Engine& Scene::engine() const {
  return static_cast<Engine&>(host_);
}

Engine& Component::engine() const {
  return object_->scene()->engine();
}

Engine& Engine::current() {
  if (!currentEngine) throw std::logic_error("no engine is running");
  return *currentEngine;
}

Engine* Engine::currentOrNull() {
  return currentEngine;
}

void Engine::addSystem(std::type_index type, std::unique_ptr<EngineSystem> system) {
  if (systemsByType_.count(type)) throw std::logic_error("engine system added twice");
  systemsByType_[type] = system.get();
  // systems_ owns the system; both lookup tables hold plain pointers to it, so entries are valid
  // for as long as systems_ keeps it.
  systemsByName_.emplace_back(type.name(), system.get());
  systems_.push_back(std::move(system));
}

template <class F>
void Engine::forEachLive(F&& call) {
  // The size is read again on each pass because a hook may append components, which can also move
  // the vector's storage. Newcomers are skipped here, since started_ is set only by
  // runPendingStarts, which does not run during this walk.
  for (size_t i = 0; i < live_.size(); ++i) {
    Component* c = live_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) call(*c);
  }
}

void Engine::frame(float deltaTime) {
  // An engine may run a frame while another is current; this one takes over for the duration and
  // the outer one is restored at the end.
  Engine* outer = currentEngine;
  currentEngine = this;
  inFrame_ = true;

  // A hook that throws skips the rest of the frame's steps, but the frame still ends (a
  // requested scene change, the release of destroyed objects), so the next frame runs
  // normally; the caller then hears of the first failure.
  std::exception_ptr failure;
  auto guarded = [&failure](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };

  guarded([&] { runFrameSteps(deltaTime); });
  // A throw inside a physics step leaves the clock in fixed-step mode, so the frame's own values
  // are put back for the steps that follow.
  time_.inFixedStep = false;
  time_.deltaTime = std::min(deltaTime, time_.maximumDeltaTime);

  ++time_.frameCount;
  // Cleared before the scene change so that the unload can release retired objects at once and
  // stopped sequences are destroyed immediately.
  inFrame_ = false;

  guarded([&] {
    if (!pendingLoad_.empty()) {
      // Both requests are taken out before loading, so an asynchronous load asked for while this
      // one runs is kept for a later frame.
      std::string name = std::exchange(pendingLoad_, {});
      auto operation = std::exchange(pendingOperation_, nullptr);
      performSceneLoad(name, operation);
    } else if (pendingOperation_) {
      // An asynchronous load asked for this frame: it completes between this frame and the next.
      pendingLoad_ = pendingOperation_->sceneName;
    }
  });

  releaseRetired();
  // Each system is guarded separately: one that throws does not keep the others from hearing that
  // the frame ended.
  for (size_t i = 0; i < systems_.size(); ++i) guarded([&] { systems_[i]->frameEnded(); });
  currentEngine = outer ? outer : this;
  if (failure) std::rethrow_exception(failure);
}

void Engine::runFrameSteps(float deltaTime) {
  time_.unscaledDeltaTime = deltaTime;
  // A long stall is cut short so it cannot demand a flood of physics steps: with a maximum of 0.1,
  // a 2 second frame advances the game by 0.1.
  float step = std::min(deltaTime, time_.maximumDeltaTime);
  time_.deltaTime = step;
  time_.time += step;

  input_.beginFrame();
  if (inputSource_) inputSource_->feed(time_.frameCount, input_);

  runPendingStarts();

  physicsAccumulator_ += step;
  // Time left over carries to the next frame. With a fixed step of 0.02, a frame of 0.05 runs two
  // steps and keeps 0.01; the next frame of 0.05 makes 0.06 and runs three.
  while (physicsAccumulator_ + kWaitEpsilon >= time_.fixedDeltaTime) {
    physicsAccumulator_ -= time_.fixedDeltaTime;
    time_.inFixedStep = true;
    // Code reading deltaTime from onFixedUpdate or a physics notification gets the fixed step; the
    // frame's value returns after the step.
    time_.deltaTime = time_.fixedDeltaTime;
    forEachLive([](Component& c) { c.onFixedUpdate(); });
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(time_.fixedDeltaTime);
    time_.fixedTime += time_.fixedDeltaTime;
    time_.inFixedStep = false;
    time_.deltaTime = step;
    // Components created or enabled during this step start before the next step, or before
    // onUpdate if this was the last.
    runPendingStarts();
  }

  forEachLive([](Component& c) { c.onUpdate(); });
  runSequences();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->animate(step);
  forEachLive([](Component& c) { c.onLateUpdate(); });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->render();
}

void Engine::runPendingStarts() {
  // Starting may create components that want starting too: those join the list as a next
  // round, and the rounds are bounded so a start that always creates another cannot hang the
  // frame. The started part of the list goes at the end (or when a start throws: the
  // components after the one that threw still start, first thing next time).
  size_t done = 0;
  // Erasing the front shifts the rest, so each waiting component gets its new index;
  // componentDestroyed relies on it to find the slot.
  auto dropDone = [&] {
    pendingStart_.erase(pendingStart_.begin(), pendingStart_.begin() + static_cast<std::ptrdiff_t>(done));
    for (size_t i = 0; i < pendingStart_.size(); ++i)
      if (pendingStart_[i]) pendingStart_[i]->pendingIndex_ = i;
  };
  try {
    // Anything still waiting after 64 rounds stays in the list for the next call.
    for (int round = 0; round < 64 && done < pendingStart_.size(); ++round) {
      const size_t end = pendingStart_.size();
      for (; done < end; ++done) {
        Component* c = pendingStart_[done];
        if (!c) continue;
        // The entry is cleared before onStart runs, so the component can be destroyed or enabled
        // again from inside its own hook without touching this slot.
        c->pendingIndex_ = kNotPending;
        pendingStart_[done] = nullptr;
        // A component that is inactive by now is dropped from the list, not kept waiting; it joins
        // again through componentEnabled.
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so an onStart that throws is not run a second time.
        c->started_ = true;
        c->onStart();
      }
    }
  } catch (...) {
    // Counts the component that threw as handled, so it is removed along with the ones before it.
    ++done;
    dropDone();
    throw;
  }
  dropDone();
}

void Engine::componentCreated(Component& component) {
  component.liveIndex_ = live_.size();
  live_.push_back(&component);
  kinds_.created(component);
}

void Engine::componentEnabled(Component& component) {
  // Raw pointers: a weak reference would cost every component of a level an allocation. A
  // destroyed component takes itself off the list.
  if (component.pendingIndex_ != kNotPending) return;
  component.pendingIndex_ = pendingStart_.size();
  pendingStart_.push_back(&component);
}

void Engine::componentDestroyed(Component& component) {
  // kNotPending is the largest size_t, so the bounds test also turns away a component that is not
  // waiting.
  if (component.pendingIndex_ < pendingStart_.size() && pendingStart_[component.pendingIndex_] == &component)
    pendingStart_[component.pendingIndex_] = nullptr;
  component.pendingIndex_ = kNotPending;
  // Constant time: a whole level of objects may go at once.
  if (component.liveIndex_ < live_.size() && live_[component.liveIndex_] == &component)
    live_[component.liveIndex_] = nullptr;
}

// Takes ownership but delays destruction until releaseRetired, so a hook further up the call stack
// can finish using an object it has just destroyed.
void Engine::retire(std::unique_ptr<SceneObject> object) {
  if (object) retiredObjects_.push_back(std::move(object));
}

void Engine::retire(std::unique_ptr<Component> component) {
  if (component) retiredComponents_.push_back(std::move(component));
}

void Engine::releaseRetired() {
  retiredComponents_.clear();
  retiredObjects_.clear();
  size_t kept = 0;
  // Closes the gaps without changing creation order: [A, null, B] becomes [A, B], and B's index
  // goes from 2 to 1. This must not run while live_ is being walked, as entries would move under
  // the loop.
  for (Component* c : live_) {
    if (!c) continue;
    c->liveIndex_ = kept;
    live_[kept++] = c;
  }
  live_.resize(kept);
}

// --- Timed sequences ---

SequenceId Engine::startSequence(Component& owner, Sequence sequence) {
  // Ids start at 1, so 0 tells the caller that no sequence was started.
  if (!sequence.valid()) return 0;
  auto running = std::make_unique<RunningSequence>();
  running->id = nextSequenceId_++;
  running->owner = Ref<Component>(&owner);
  running->object = &owner.object();
  running->handle = sequence.release();
  RunningSequence* entry = running.get();
  sequences_.push_back(std::move(running));
  SequenceId id = entry->id;
  // The sequence runs at once up to its first wait, inside this call. It may start others and grow
  // sequences_, but entry stays valid because each record has its own heap allocation.
  if (!resume(*entry)) {
    // During a frame the record is only marked, since runSequences may be walking the list. The id
    // was copied earlier because dropping frees the record.
    entry->cancelled = true;
    if (!inFrame_) dropFinishedSequences();
  }
  return id;
}

bool Engine::resume(RunningSequence& running) {
  if (running.cancelled || !running.owner) return false;
  // While this is set, dropFinishedSequences leaves the record alone; otherwise a sequence that
  // stops itself would have its coroutine destroyed while executing.
  running.running = true;
  running.handle.resume();
  running.running = false;
  auto& promise = running.handle.promise();
  // A failure ends only this sequence: it is logged here and never reaches frame() as an
  // exception.
  if (promise.failure) {
    try {
      std::rethrow_exception(promise.failure);
    } catch (const std::exception& e) {
      log().errorf("A timed sequence of {} failed: {}", running.owner ? running.owner->typeName() : "?",
                   e.what());
    } catch (...) {
      log().error("A timed sequence failed");
    }
    return false;
  }
  return !running.handle.done() && !running.cancelled;
}

void Engine::runSequences() {
  // The count is fixed up front, so sequences started by the ones resumed here, which have already
  // had their first run, wait until the next frame.
  size_t count = sequences_.size();
  for (size_t i = 0; i < count && i < sequences_.size(); ++i) {
    RunningSequence* running = sequences_[i].get();
    if (running->cancelled) continue;
    if (!running->owner) {
      running->cancelled = true;
      continue;
    }
    auto& promise = running->handle.promise();
    if (time_.frameCount < promise.earliestFrame) continue;
    // A condition, when present, replaces the time test; earliestFrame applies to both, so even a
    // condition that is already true waits for that frame.
    bool due = promise.until ? promise.until() : time_.time + kWaitEpsilon >= promise.resumeAt;
    if (!due) continue;
    if (!resume(*running)) running->cancelled = true;
  }
  dropFinishedSequences();
}

void Engine::dropFinishedSequences() {
  std::erase_if(sequences_, [](const std::unique_ptr<RunningSequence>& s) {
    if (!s->cancelled || s->running) return false;
    s->handle.destroy();
    return true;
  });
}

void Engine::stopSequence(SequenceId id) {
  for (auto& s : sequences_)
    if (s->id == id) s->cancelled = true;
  if (!inFrame_) dropFinishedSequences();
}

void Engine::stopSequencesOf(const Component& owner) {
  for (auto& s : sequences_)
    if (s->owner.get() == &owner) s->cancelled = true;
  if (!inFrame_) dropFinishedSequences();
}

// Compares addresses only and never reads through the stored object pointer, so it does not depend
// on the owner reference still being set.
void Engine::stopSequencesOf(const SceneObject& object) {
  for (auto& s : sequences_)
    if (s->object == &object) s->cancelled = true;
  if (!inFrame_) dropFinishedSequences();
}

size_t Engine::runningSequenceCount() const {
  return static_cast<size_t>(
      std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s->cancelled && s->owner; }));
}

// --- Scenes ---

bool Engine::isInBuildList(const std::string& name) const {
  return buildIndexOf(name) >= 0;
}

int Engine::buildIndexOf(const std::string& name) const {
  if (!sceneSource_) return -1;
  auto& list = sceneSource_->buildList();
  auto it = std::find(list.begin(), list.end(), name);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// During a frame, true means only that the request was accepted. A later request in the same frame
// replaces an earlier one.
bool Engine::loadScene(const std::string& name) {
  if (!isInBuildList(name)) {
    log().errorf("Scene '{}' cannot be loaded: it is not in the build list", name);
    return false;
  }
  if (inFrame_) {
    pendingLoad_ = name;
    return true;
  }
  return loadSceneNow(name);
}

bool Engine::loadScene(int buildIndex) {
  // The negative test comes before the cast, which would turn -1 into a huge index.
  if (!sceneSource_ || buildIndex < 0 ||
      static_cast<size_t>(buildIndex) >= sceneSource_->buildList().size()) {
    log().errorf("Scene with build index {} cannot be loaded: the build list has no such entry", buildIndex);
    return false;
  }
  return loadScene(sceneSource_->buildList()[static_cast<size_t>(buildIndex)]);
}

std::shared_ptr<SceneLoadOperation> Engine::loadSceneAsync(const std::string& name) {
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->sceneName = name;
  if (!isInBuildList(name)) {
    log().errorf("Scene '{}' cannot be loaded: it is not in the build list", name);
    operation->failed = true;
    operation->error = "not in the build list";
    operation->isDone = true;
    return operation;
  }
  // Only one asynchronous load can wait at a time. The earlier one is marked done as well as
  // failed, so code polling isDone does not wait forever.
  if (pendingOperation_) {
    pendingOperation_->failed = true;
    pendingOperation_->error = "replaced by a later load";
    pendingOperation_->isDone = true;
  }
  pendingOperation_ = operation;
  return operation;
}

bool Engine::loadSceneNow(const std::string& name, std::string* error) {
  auto operation = std::make_shared<SceneLoadOperation>();
  operation->sceneName = name;
  performSceneLoad(name, operation);
  if (error) *error = operation->error;
  return !operation->failed;
}

// The new scene is built completely before the old one is touched, so an unknown source, a build
// error or a null result leaves the running scene in place.
void Engine::performSceneLoad(const std::string& name, const std::shared_ptr<SceneLoadOperation>& operation) {
  auto fail = [&](const std::string& message) {
    log().errorf("Scene '{}' failed to load: {}", name, message);
    if (operation) {
      operation->failed = true;
      operation->error = message;
      operation->isDone = true;
    }
  };
  if (!sceneSource_) return fail("no content is loaded");
  std::unique_ptr<Scene> scene;
  try {
    scene = sceneSource_->buildScene(*this, name);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  if (!scene) return fail("the content gave no scene");
  setActiveScene(std::move(scene));
  if (operation) operation->isDone = true;
}

void Engine::setActiveScene(std::unique_ptr<Scene> scene) {
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->sceneUnloading(*activeScene_);
  activeScene_->unload();
  if (!inFrame_) releaseRetired();
  // The old scene object itself is released with the retired objects of this frame.
  auto old = std::move(activeScene_);
  // The new scene is already the active one when it goes live, so code run by goLive that asks for
  // the active scene gets this one. The old scene object is kept until that is done.
  activeScene_ = std::move(scene);
  activeScene_->goLive();
  old.reset();
}

void Engine::keepAcrossLoads(SceneObject& object) {
  if (object.parent()) {
    log().warning("Only root objects can be kept across scene loads");
    return;
  }
  if (object.scene() == persistentScene_.get()) return;
  // self owns the object while it belongs to no scene. The scene pointer is changed for the whole
  // subtree before the object is attached as a root of the persistent scene.
  std::unique_ptr<SceneObject> self = object.detachFromOwner();
  object.setSceneRecursive(persistentScene_.get());
  object.attachTo(nullptr, std::move(self));
}

namespace {
// Searches parents before children and returns the first match. An inactive object hides its whole
// branch, even children that match by name.
SceneObject* findActive(const SceneObject& object, std::string_view name) {
  if (!object.activeInHierarchy()) return nullptr;
  if (object.name() == name) return const_cast<SceneObject*>(&object);
  for (auto& child : object.children())
    if (SceneObject* found = findActive(*child, name)) return found;
  return nullptr;
}

void collectTagged(const SceneObject& object, std::string_view tag, std::vector<SceneObject*>& out) {
  if (!object.activeInHierarchy()) return;
  if (object.tag() == tag) out.push_back(const_cast<SceneObject*>(&object));
  for (auto& child : object.children()) collectTagged(*child, tag, out);
}
}  // namespace

SceneObject* Engine::find(std::string_view name) const {
  for (Scene* scene : {activeScene_.get(), persistentScene_.get()}) {
    // A name with a slash is looked up only as a path. If the object found there is inactive, the
    // search moves on to the persistent scene.
    if (name.find('/') != std::string_view::npos) {
      SceneObject* found = scene->findPath(name);
      if (found && found->activeInHierarchy()) return found;
      continue;
    }
    for (auto& root : scene->roots())
      if (SceneObject* found = findActive(*root, name)) return found;
  }
  return nullptr;
}

SceneObject* Engine::findWithTag(std::string_view tag) const {
  auto all = findAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> result;
  for (Scene* scene : {activeScene_.get(), persistentScene_.get()})
    for (auto& root : scene->roots()) collectTagged(*root, tag, result);
  return result;
}

// Unlike the frame hooks, this also reaches components whose onStart has not run yet.
void Engine::applicationPaused(bool paused) {
  for (size_t i = 0; i < live_.size(); ++i)
    if (live_[i] && live_[i]->isActiveAndEnabled()) live_[i]->onApplicationPause(paused);
}

}  // namespace barn
