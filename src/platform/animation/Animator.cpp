/*
 * Runs animator state machines: AnimationSystem::animate calls advance on each live animator,
 * which takes a transition, moves the time on, writes the tracks and then fires events. Track
 * writes and events can call back into play or disable the animator, so advance remembers serial_
 * and stops as soon as stillPlaying reports a change. Since `controller` is a public field that
 * may be assigned directly, the entry points that change state call prepare first, while the const
 * readers compare preparedFor_ instead. State changes go through startState, which resets the
 * time, flags and targets together.
 */
#include "platform/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/Animatable.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace barn {

namespace {

// Frame times add up in floating point: a time within this of an event or of the clip's end
// counts as reaching it, so an event at 0.5 fires on the 25th step of 0.02 s.
constexpr double kTimeEpsilon = 1e-5;
// A chain of states without clips could otherwise go round for ever within one step.
constexpr int kMaxStatesPerStep = 32;
// A very long step over a very short looping clip fires at most this many loops.
constexpr long kMaxLoopsPerStep = 1000;

// currentState returns a reference, so the empty name has to outlive the call.
const std::string kNoState;

}  // namespace

Animatable::~Animatable() = default;

// Cheap when nothing changed: only a controller pointer that differs from the last one prepared
// resets the parameters and state. values_ is filled in the order of controller->parameters, so a
// parameter's index is also its index here.
void Animator::prepare() {
  if (preparedFor_ == controller) return;
  preparedFor_ = controller;
  values_.clear();
  state_ = -1;
  targets_.clear();
  if (!controller) return;
  for (auto& parameter : controller->parameters) values_.push_back(parameter.defaultValue ? 1 : 0);
  if (!controller->states.empty()) startState(controller->defaultState);
}

void Animator::setController(AnimatorController* newController) {
  controller = newController;
  // Forgetting the prepared controller makes prepare start over even when the same controller is
  // set again.
  preparedFor_ = nullptr;
  prepare();
}

void Animator::onCreate() {
  prepare();
  // An engine set up without animation gets it with its first animator.
  AnimationSystem* system = engine().system<AnimationSystem>();
  if (!system) system = &engine().addSystem<AnimationSystem>();
  system->add(*this);
}

void Animator::onEnable() {
  // On the first enable stopped_ is still false, so the state started by prepare or by an early
  // play is kept.
  if (!stopped_) return;
  stopped_ = false;
  prepare();
  if (!playedWhileStopped_ && controller && !controller->states.empty()) startState(controller->defaultState);
  playedWhileStopped_ = false;
}

void Animator::onDisable() {
  stopped_ = true;
  // Only a play made after this stop may replace the restart from the default state.
  playedWhileStopped_ = false;
}

// Being const, this cannot prepare a newly assigned controller; it names the default state, which
// prepare would start.
const std::string& Animator::currentState() const {
  if (!controller) return kNoState;
  if (preparedFor_ == controller && state_ >= 0) return controller->states[static_cast<size_t>(state_)].name;
  return controller->states.empty() ? kNoState
                                    : controller->states[static_cast<size_t>(controller->defaultState)].name;
}

float Animator::normalizedTime() const {
  if (!controller || preparedFor_ != controller || state_ < 0) return 0;
  const AnimationClip* clip = controller->states[static_cast<size_t>(state_)].clip;
  // Without a clip length there is nothing to divide by, so fresh_ decides: 0 before the first
  // step, 1 after it.
  if (!clip || clip->duration <= 0) return fresh_ ? 0.0f : 1.0f;
  return static_cast<float>(time_ / clip->duration);
}

int Animator::stateToPlay(std::string_view state) {
  prepare();
  if (!controller) {
    log().warningf("Animator on '{}': cannot play '{}' without a controller", object().path(), state);
    return -1;
  }
  int index = controller->stateIndex(state);
  if (index < 0) {
    if (controller->firstWarning("state:" + std::string(state)))
      log().warningf("Animator on '{}': the controller '{}' has no state '{}'", object().path(),
                     controller->path(), state);
    return -1;
  }
  // Set only once the name is known, so a misspelt state leaves the default restart in onEnable in
  // place.
  if (!isActiveAndEnabled()) playedWhileStopped_ = true;
  return index;
}

void Animator::play(std::string_view state, bool restart) {
  int index = stateToPlay(state);
  if (index < 0 || (index == state_ && !restart)) return;
  startState(index);
}

void Animator::playFrom(std::string_view state, float normalizedTime) {
  int index = stateToPlay(state);
  if (index < 0) return;
  // Must come before time_ and fresh_ are set below, because it resets both.
  startState(index);
  const AnimationClip* clip = controller->states[static_cast<size_t>(index)].clip;
  // Written as a negated comparison so that NaN also leaves the state at its start.
  if (!clip || clip->duration <= 0 || !(normalizedTime > 0)) return;
  if (!clip->loop) normalizedTime = std::min(normalizedTime, 1.0f);
  // Halfway through a 2 s clip gives time_ = 1: an event at 1.0 is skipped and one at 1.5 still
  // fires.
  time_ = static_cast<double>(normalizedTime) * clip->duration;
  fresh_ = false;  // the events up to the starting point are skipped
}

void Animator::setBool(std::string_view parameter, bool value) {
  // Without this, a later prepare for a newly assigned controller would overwrite the value with
  // its default. The new value has its effect when advance next looks for a transition.
  prepare();
  int index = controller ? controller->parameterIndex(parameter) : -1;
  if (index < 0) {
    // With no controller there is nowhere to remember the warning, so it is logged on every call.
    if (!controller || controller->firstWarning("parameter:" + std::string(parameter)))
      log().warningf("Animator on '{}': no bool parameter '{}'", object().path(), parameter);
    return;
  }
  values_[static_cast<size_t>(index)] = value ? 1 : 0;
}

bool Animator::getBool(std::string_view parameter) const {
  int index = controller ? controller->parameterIndex(parameter) : -1;
  if (index < 0) {
    if (!controller || controller->firstWarning("parameter:" + std::string(parameter)))
      log().warningf("Animator on '{}': no bool parameter '{}'", object().path(), parameter);
    return false;
  }
  // values_ still belongs to the previous controller here, or is empty, and must not be indexed.
  if (preparedFor_ != controller) return controller->parameters[static_cast<size_t>(index)].defaultValue;
  return values_[static_cast<size_t>(index)] != 0;
}

SceneObject* Animator::resolve(const std::string& path) const {
  return path.empty() ? &object() : object().find(path);
}

void Animator::startState(int index) {
  state_ = index;
  time_ = 0;
  fresh_ = true;
  ended_ = false;
  // Grows even when the same state restarts, which the state index alone would not show to a step
  // in progress.
  ++serial_;
  targets_.clear();
  // Targets are looked up when first written: objects made after the state started (a skin's
  // model) are found, and a destroyed target is looked for again.
  if (const AnimationClip* clip = controller->states[static_cast<size_t>(index)].clip)
    targets_.resize(clip->tracks.size());
}

// The first match in controller order wins. The bool is not reset by being used, so it goes on
// matching until setBool changes it.
bool Animator::takeTransition() {
  for (auto& transition : controller->transitions) {
    if (transition.from != AnimatorTransition::kAnyState && transition.from != state_) continue;
    if ((values_[static_cast<size_t>(transition.parameter)] != 0) != transition.value) continue;
    // Keeps an any-state transition whose bool stays set from restarting its own target on every
    // step.
    if (transition.to == state_) continue;
    startState(transition.to);
    return true;
  }
  return false;
}

bool Animator::applyTracks(const AnimationClip& clip, float time, uint64_t serial) {
  for (size_t i = 0; i < clip.tracks.size() && i < targets_.size(); ++i) {
    const AnimationTrack& track = clip.tracks[i];
    SceneObject* target = targets_[i].get();
    if (!target) {
      target = resolve(track.path);
      if (!target) {
        if (clip.firstWarning("path:" + track.path))
          log().warningf("Animation clip '{}': no object '{}' below '{}' for its '{}' track", clip.clipName(),
                         track.path, object().path(), track.property);
        continue;
      }
      targets_[i] = target;
    }
    float v[4] = {0, 0, 0, 0};
    track.sample(time, v);
    switch (track.kind) {
      case TrackProperty::Position:
        target->transform().setLocalPosition({v[0], v[1], v[2]});
        break;
      case TrackProperty::Rotation:
        target->transform().setLocalRotation(Quaternion::euler(v[0], v[1], v[2]));
        break;
      case TrackProperty::Scale:
        target->transform().setLocalScale({v[0], v[1], v[2]});
        break;
      case TrackProperty::Active:
        // Writes only on a change, so a held value does not call setActive every frame.
        if (target->activeSelf() != (v[0] >= 0.5f)) target->setActive(v[0] >= 0.5f);
        break;
      case TrackProperty::Color:
      case TrackProperty::Custom: {
        bool taken = false;
        // Indexed, with the size read again each turn, so a component added while a value is being
        // set cannot invalidate an iterator.
        for (size_t c = 0; c < target->components().size(); ++c) {
          Component* component = target->components()[c].get();
          if (!component->alive()) continue;
          if (auto* animatable = dynamic_cast<Animatable*>(component))
            taken = animatable->setAnimatedProperty(track.property, v, track.components) || taken;
        }
        if (!taken && clip.firstWarning("property:" + track.path + ":" + track.property))
          log().warningf("Animation clip '{}': no component of '{}' takes the property '{}'", clip.clipName(),
                         target->path(), track.property);
        break;
      }
    }
    // A write such as setActive may have stopped this animator or started another state, whose
    // targets_ no longer match this clip.
    if (!stillPlaying(serial)) return false;
  }
  return true;
}

bool Animator::fireEvent(const AnimationClip& clip, const AnimationEvent& event) {
  OpArg argument = event.argument;
  if (event.objectPath) {
    SceneObject* found = resolve(*event.objectPath);
    if (!found && clip.firstWarning("object:" + event.function + ":" + *event.objectPath))
      log().warningf("Animation clip '{}': event '{}' names no object '{}' below '{}'", clip.clipName(),
                     event.function, *event.objectPath, object().path());
    // An object that was not found is passed on as a null reference; the operation is still
    // called.
    argument = Ref<SceneObject>(found);
  }
  // The operation may add or destroy components, or the whole object: call from a snapshot.
  std::vector<Ref<Component>> receivers;
  receivers.reserve(object().components().size());
  for (auto& component : object().components()) receivers.emplace_back(component.get());
  bool handled = false;
  for (auto& receiver : receivers) {
    Component* component = receiver.get();
    if (!component) continue;
    const TypeInfo* info = component->typeInfo();
    if (info && info->invoke(*component, event.function, argument)) handled = true;
  }
  // An operation may have destroyed the object, so its path is read only while the animator is
  // alive.
  if (!handled && clip.firstWarning("function:" + event.function))
    log().warningf("Animation clip '{}': no component of '{}' has the operation '{}' taking {}",
                   clip.clipName(), alive() ? object().path() : std::string("(destroyed object)"),
                   event.function, argKindName(argKindOf(argument)));
  return handled;
}

bool Animator::fireEvents(const AnimationClip& clip, double from, double to, bool fresh, uint64_t serial) {
  if (clip.events.empty()) return true;
  // Due: event times t with from < t <= to (0 <= t <= to on the state's first step), each
  // shifted by whole loops for a looping clip.
  double low = fresh ? -1.0 : from + kTimeEpsilon;
  // This upper bound equals the next step's lower bound, so an event near the edge fires once. If
  // rounding leaves `to` at 0.4999999, an event at 0.5 is due now and excluded next time.
  double high = to + kTimeEpsilon;
  long firstLoop = 0;
  long lastLoop = 0;
  // Times here are not wrapped. With a 1 s loop and a step from 0.9 to 2.1, loops 0 to 2 are
  // visited and an event at 0.5 fires once, at 1.5.
  if (clip.loop) {
    firstLoop = fresh ? 0 : static_cast<long>(std::floor(low / clip.duration));
    lastLoop = static_cast<long>(std::floor(high / clip.duration));
    // The latest loops are kept and the earlier ones dropped.
    if (lastLoop - firstLoop > kMaxLoopsPerStep) firstLoop = lastLoop - kMaxLoopsPerStep;
  }
  for (long loop = firstLoop; loop <= lastLoop; ++loop) {
    double base = static_cast<double>(loop) * clip.duration;
    for (auto& event : clip.events) {
      double at = base + event.time;
      if (at <= low || at > high) continue;
      fireEvent(clip, event);
      if (!stillPlaying(serial)) return false;
    }
  }
  return true;
}

void Animator::advance(float deltaTime) {
  prepare();
  if (!controller || state_ < 0 || !isActiveAndEnabled()) return;
  // Taken before time moves, so a bool set since the last step already decides which clip this
  // step plays.
  takeTransition();
  double remaining = static_cast<double>(deltaTime) * speed;
  for (int hop = 0; hop < kMaxStatesPerStep; ++hop) {
    if (ended_) return;
    const AnimatorState& state = controller->states[static_cast<size_t>(state_)];
    const AnimationClip* clip = state.clip;
    uint64_t serial = serial_;
    double duration = clip ? clip->duration : 0.0;
    bool looping = clip && clip->loop;
    double from = time_;
    double to = time_ + remaining;
    bool fresh = fresh_;
    // Flags and time_ are stored before any callback runs; writing them afterwards would overwrite
    // those of a state started by an event.
    fresh_ = false;
    bool reachedEnd = false;
    double leftover = 0;
    // With a 1.5 s clip at 1.4 and 0.3 s to go, `to` is cut from 1.7 to 1.5 and 0.2 s carries
    // over. A state without a clip has duration 0 and ends at once, passing on the whole step.
    if (!looping && to + kTimeEpsilon >= duration) {
      reachedEnd = true;
      leftover = std::max(0.0, to - duration);
      to = duration;
    }
    time_ = to;
    if (clip) {
      // Only the sampling time wraps; time_ keeps growing, as fireEvents and normalizedTime count
      // whole loops from it.
      float sampleAt = looping ? static_cast<float>(std::fmod(to, duration)) : static_cast<float>(to);
      if (!applyTracks(*clip, sampleAt, serial)) return;
      if (!fireEvents(*clip, from, to, fresh, serial)) return;
    }
    if (!reachedEnd) return;
    // Set after the events, so they still see the state as running. A later step returns early on
    // it until a transition or play starts a state.
    ended_ = true;
    if (state.next < 0) return;
    startState(state.next);
    remaining = leftover;
  }
}

void AnimationSystem::animate(float deltaTime) {
  // Animators created during this step (by an event) first move in the next one.
  size_t count = animators_.size();
  // Indexed because an event may append an animator and reallocate the vector.
  for (size_t i = 0; i < count; ++i)
    if (Animator* animator = animators_[i].get()) animator->advance(deltaTime);
  // Destroyed animators are removed only after the loop, so indexes stay valid while it runs; the
  // others keep their order.
  std::erase_if(animators_, [](const Ref<Animator>& animator) { return !animator; });
}

}  // namespace barn
