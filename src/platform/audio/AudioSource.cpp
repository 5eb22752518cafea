/*
 * Tracks the playback of one clip in game time as a small state machine: stopped, waiting for a
 * delay, or playing, with pause as a separate flag. The play controls only change this state and
 * never touch the sound device. Once per frame beginDue must run before advance: the first starts
 * a due play or drops a replaced clip, the second moves the position and ends or wraps the clip.
 * The audio system makes both calls when the engine has one, otherwise onLateUpdate does.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioSystem.h"
#include "platform/runtime/Engine.h"

namespace barn {

namespace {
// In seconds. Absorbs the rounding of summed frame times, so that a start or an end falling
// exactly on a frame boundary does not slip to the next frame.
constexpr double kTimeEpsilon = 1e-6;
}

void AudioSource::reflect(TypeBuilder<AudioSource>& type) {
  type.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .operation("Play", &AudioSource::play)
      .operation("PlayDelayed", &AudioSource::playDelayed)
      .operation("Pause", &AudioSource::pause)
      .operation("UnPause", &AudioSource::unPause)
      .operation("Stop", &AudioSource::stop);
}

AudioSystem* AudioSource::audioSystem() const {
  return engine().system<AudioSystem>();
}

double AudioSource::frameStartTime() const {
  const Time& time = engine().time();
  // During a frame the clock already reads the frame's end.
  return engine().inFrame() ? time.time - time.deltaTime : time.time;
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    engine().log().warning("AudioSource on '" + object().path() + "': cannot play while disabled");
    return;
  }
  paused_ = false;
  if (!clip) {
    phase_ = Phase::Stopped;
    return;
  }
  phase_ = Phase::Playing;
  position_ = 0;
  // Remembered so that beginDue can notice when the clip field is reassigned during playback.
  playingClip_ = clip;
  ++playCount_;
}

void AudioSource::playDelayed(float seconds) {
  if (!isActiveAndEnabled()) {
    engine().log().warning("AudioSource on '" + object().path() + "': cannot play while disabled");
    return;
  }
  // Written as a negation so that NaN, like zero and negative delays, plays at once.
  if (!(seconds > 0)) {
    play();
    return;
  }
  paused_ = false;
  // Leaving Playing also cuts off a clip that was sounding. The clip field is not looked at until
  // the delay is over.
  phase_ = Phase::Waiting;
  position_ = 0;
  // With the clock at 1.00 in a frame of 0.02 s, a delay of 0.5 s gives 0.98 + 0.5 = 1.48.
  startAt_ = frameStartTime() + seconds;
}

void AudioSource::pause() {
  if (phase_ != Phase::Stopped) paused_ = true;
}

void AudioSource::unPause() {
  paused_ = false;
}

void AudioSource::stop() {
  phase_ = Phase::Stopped;
  paused_ = false;
  position_ = 0;
}

bool AudioSource::isPlaying() const {
  return phase_ != Phase::Stopped && !paused_;
}

void AudioSource::beginDue(double frameStart, float deltaTime) {
  if (phase_ == Phase::Playing && clip != playingClip_) {
    // A new clip replaces the one that was sounding; it waits for the next play.
    stop();
    return;
  }
  if (phase_ != Phase::Waiting) return;
  if (paused_) {
    // Moving the due time along with the clock keeps the remaining delay unchanged while paused.
    startAt_ += deltaTime;
    return;
  }
  if (frameStart + kTimeEpsilon < startAt_) return;
  if (!clip) {
    stop();
    return;
  }
  phase_ = Phase::Playing;
  position_ = 0;
  playingClip_ = clip;
  ++playCount_;
}

void AudioSource::advance(float deltaTime) {
  if (phase_ != Phase::Playing || paused_ || !playingClip_) return;
  // A negative pitch counts as 0, so the position stands still instead of running backwards.
  position_ += static_cast<double>(deltaTime) * std::max(pitch, 0.0f);
  double length = playingClip_->length();
  if (position_ + kTimeEpsilon < length) return;
  // The remainder keeps the overshoot: at length 2.0, position 2.01 becomes 0.01. A clip of no
  // length stops even when looping, since fmod by zero gives NaN.
  if (loop && length > 0)
    position_ = std::fmod(position_, length);
  else
    stop();
}

void AudioSource::onCreate() {
  if (AudioSystem* system = audioSystem()) {
    system->sourceCreated(*this);
    registered_ = true;
  }
}

void AudioSource::onEnable() {
  if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  if (AudioSystem* system = audioSystem(); system && registered_) system->sourceDestroyed(*this);
}

void AudioSource::onLateUpdate() {
  if (AudioSystem* system = audioSystem()) {
    // The system came after this source was created: it takes the source from now on.
    if (!registered_) system->sourceCreated(*this);
    registered_ = true;
    // The system's frameEnded advances the source; going on here would count the frame twice.
    return;
  }
  // With no audio system in the engine the source keeps its own time.
  const Time& time = engine().time();
  beginDue(time.time - time.deltaTime, time.deltaTime);
  advance(time.deltaTime);
}

}  // namespace barn
