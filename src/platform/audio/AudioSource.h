#pragma once

#include <cstdint>

#include "platform/audio/AudioClip.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

class AudioSystem;

// Plays one clip at a time on its object. Changes to the fields and the play controls take
// effect at the end of the frame, together, so a sound started and turned down in the same
// frame never leaks out at its old volume. Playback is kept in game time: isPlaying() and
// delays are the same with a sound card, a recorder or no audio device at all.
class AudioSource : public Component {
 public:
  AudioClip* clip = nullptr;
  float volume = 1.0f;  // 0..1
  float pitch = 1.0f;   // playback speed; 2 plays an octave higher in half the time
  bool loop = false;
  bool playOnAwake = true;  // plays the clip whenever the source is enabled

  static void reflect(TypeBuilder<AudioSource>& type);

  // Plays the clip from its beginning (again, when it was playing).
  void play();
  // Plays the clip from its beginning `seconds` of game time from now.
  void playDelayed(float seconds);
  // Holds the sound (or the countdown of a delayed play) where it is.
  void pause();
  void unPause();
  void stop();
  // Sounding or waiting for its delay, and not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Seconds into the clip (at normal pitch).
  double time() const { return position_; }

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void onLateUpdate() override;

  // --- For the audio system ---
  enum class Phase { Stopped, Waiting, Playing };
  Phase phase() const { return phase_; }
  // Every play from the beginning counts one up, so the device knows to restart.
  uint64_t playCount() const { return playCount_; }
  const AudioClip* playingClip() const { return playingClip_; }
  // Starts a waiting play whose time has come, at the start of a frame at `frameStart`.
  void beginDue(double frameStart, float deltaTime);
  // Moves the playback position on by one frame of sound.
  void advance(float deltaTime);

 private:
  AudioSystem* audioSystem() const;
  double frameStartTime() const;

  Phase phase_ = Phase::Stopped;
  bool paused_ = false;
  double startAt_ = 0;
  double position_ = 0;
  uint64_t playCount_ = 0;
  const AudioClip* playingClip_ = nullptr;
  bool registered_ = false;  // known to the engine's audio system
};

}  // namespace barn
