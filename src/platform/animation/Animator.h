#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/AnimatorController.h"
#include "platform/reflect/Reflect.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Component.h"

namespace barn {

// Plays an AnimatorController on its object: one current state, its clip's tracks applied to
// the object and its children, its events calling operations of the object's components.
//
// Time: the AnimationSystem advances every active, enabled animator once per frame, in the
// animate phase. Each step first takes a matching bool transition, then moves the state's
// time on, applies the clip's tracks at the new time and fires the events passed, in time
// order: for a non-looping clip each event with a time in (previous time, new time] exactly
// once (an event at 0 on the first step after the state starts), for a looping clip once per
// loop, every loop a long step spans. A non-looping clip that reaches its end goes to the
// state's "next" (the rest of the step carries over) or holds its last pose, no longer
// writing its tracks. When an event changes the state, disables or destroys the animator,
// the old clip's remaining events do not fire.
//
// Enabling: an animator that is disabled (or whose object is deactivated) does not advance
// and fires nothing. When it runs again it starts over from the default state, unless a state
// was played while it was stopped; that state then starts from its beginning. Bool
// parameters keep their values.
class Animator : public Component {
 public:
  AnimatorController* controller = nullptr;
  float speed = 1.0f;  // playback rate of every state

  static void reflect(TypeBuilder<Animator>& type) {
    type.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .operation("Play", &Animator::Play)
        .operation("PlayFromStart", &Animator::PlayFromStart);
  }

  // Switches to the named state. Playing the state that is already current changes nothing,
  // unless `restart` is set. An unknown name logs a warning (once per controller and name)
  // and leaves the current state.
  void play(std::string_view state, bool restart = false);
  // Starts the named state (again) part-way through its clip: `normalizedTime` 0 is its start,
  // 0.5 halfway. Events up to that point do not fire. Things that loop side by side (a row of
  // spinning coins) start at their own points so that they do not move in step.
  void playFrom(std::string_view state, float normalizedTime);
  void Play(std::string state) { play(state); }
  void PlayFromStart(std::string state) { play(state, true); }

  // Bool parameters; an unknown name logs a warning (once) and reads false.
  void setBool(std::string_view parameter, bool value);
  bool getBool(std::string_view parameter) const;

  // The current state's name ("" when there is no controller).
  const std::string& currentState() const;
  bool isPlaying(std::string_view state) const { return currentState() == state; }
  // Seconds since the current state started (scaled by speed).
  double stateTime() const { return time_; }
  // stateTime / clip duration: grows past 1 with every loop; a non-looping clip stops at 1.
  // A state without a clip reads 1 once it has run.
  float normalizedTime() const;
  // True once a non-looping state has reached its end (and stayed there).
  bool stateEnded() const { return ended_; }

  // Replaces the controller and starts its default state.
  void setController(AnimatorController* newController);

  // One animation step of `deltaTime` seconds; the AnimationSystem calls it every frame.
  void advance(float deltaTime);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 private:
  // Takes up a new or changed controller: parameters at their defaults, the default state.
  void prepare();
  // The index of a state about to be played, or -1 (logged) when there is none by that name.
  int stateToPlay(std::string_view state);
  void startState(int index);
  bool takeTransition();
  // Applies the clip's tracks at `time`; false when the step must stop (the state changed,
  // the animator went away).
  bool applyTracks(const AnimationClip& clip, float time, uint64_t serial);
  // Fires the events due in the step; false when the step must stop.
  bool fireEvents(const AnimationClip& clip, double from, double to, bool fresh, uint64_t serial);
  bool fireEvent(const AnimationClip& clip, const AnimationEvent& event);
  bool stillPlaying(uint64_t serial) const { return alive() && serial == serial_ && isActiveAndEnabled(); }
  SceneObject* resolve(const std::string& path) const;

  const AnimatorController* preparedFor_ = nullptr;
  std::vector<char> values_;  // bool parameter values
  int state_ = -1;
  double time_ = 0;
  bool fresh_ = true;  // the state has not stepped yet: events at time 0 are due
  bool ended_ = false;
  bool stopped_ = false;  // disabled or deactivated since it last ran
  bool playedWhileStopped_ = false;
  uint64_t serial_ = 0;                    // grows with every state start
  std::vector<Ref<SceneObject>> targets_;  // the current clip's track targets
};

// Advances every active, enabled Animator in the order they were created, during the engine's
// animate phase. Whoever sets up the engine adds it (engine.addSystem<AnimationSystem>());
// the first animator created adds it when nobody has. Animators join it on creation.
class AnimationSystem : public EngineSystem {
 public:
  void animate(float deltaTime) override;
  void add(Animator& animator) { animators_.emplace_back(&animator); }
  size_t animatorCount() const { return animators_.size(); }

 private:
  std::vector<Ref<Animator>> animators_;
};

}  // namespace barn
