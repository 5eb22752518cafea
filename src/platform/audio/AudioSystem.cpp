/*
 * Keeps one OpenAL voice for each registered audio source and, at the end of a frame, brings those
 * voices into line with what the sources ask for. The device comes from a task started by
 * startOpeningDevice, from openRecorder in the constructor, or not at all; settleOpening takes
 * over a task's result, so after awaitDevice device_ is either complete or null. A source gets its
 * voice in sourceCreated and gives it back in sourceDestroyed. In between, frameEnded starts due
 * plays, applies the state, mixes a recording if there is one and then moves the playback
 * positions on, in that order.
 */
#include "platform/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <map>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#ifndef __EMSCRIPTEN__
#include <AL/alext.h>  // the loopback device the recorder mixes into
#include <AL/efx.h>    // the count of effect sends a voice has
#endif

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Wav.h"

namespace barn {

struct AudioSystem::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::map<uint64_t, ALuint> buffers;  // by clip serial

  // Several engines (tests) may each own a device: every batch of calls selects ours first.
  void select() const {
    // OpenAL's current context is shared by the whole process, so another engine may have changed
    // it since our last batch.
    if (context && alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  ~Device() {
    if (context) {
      // The voices must be gone by now, because OpenAL refuses to delete a buffer that a source
      // still uses. The context has to stop being current before it is destroyed, and must be
      // destroyed before its device closes.
      select();
      for (auto& [serial, buffer] : buffers) alDeleteBuffers(1, &buffer);
      if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

struct AudioSystem::Voice {
  Ref<AudioSource> source;
  // The plain address finds the voice in sourceDestroyed; `source` can turn empty, which
  // frameEnded takes as the sign to drop the voice.
  AudioSource* key = nullptr;
  ALuint name = 0;  // 0: the device had no voice to spare; the source plays silently
  // The source's playCount() last handed to the device. Both counts start at 0, so a source that
  // never played triggers nothing.
  uint64_t appliedPlay = 0;
  bool sounding = false;  // the device was told to play and not told to stop
  bool paused = false;
};

AudioSystem::AudioSystem(Engine& engine, AudioSettings settings)
    : engine_(engine), settings_(std::move(settings)) {
  switch (settings_.output) {
    case AudioOutput::Device:
      break;  // opened once the first picture is up, or at the first use before that
    case AudioOutput::Recorder:
      openRecorder();
      break;
    case AudioOutput::Silent:
      break;
  }
}

AudioSystem::~AudioSystem() {
  // Collects an opening already under way but, unlike awaitDevice, doesn't start one just to close
  // it again.
  settleOpening();
  if (device_) {
    device_->select();
    for (auto& voice : voices_)
      if (voice->name) {
        alSourceStop(voice->name);
        alDeleteSources(1, &voice->name);
      }
  }
  voices_.clear();
  device_.reset();
}

void AudioSystem::goSilent(const std::string& reason) const {
  device_.reset();
  output_ = AudioOutput::Silent;
  engine_.log().warning("Audio: " + reason + "; the game plays without sound");
}

// What the worker hands back: the device, or why there is none (logged on the main thread).
struct AudioSystem::Opening {
  struct Result {
    std::unique_ptr<Device> device;
    std::string failure;
  };
  std::future<Result> result;
};

void AudioSystem::startOpeningDevice() const {
  deviceRequested_ = true;
  opening_ = std::make_unique<Opening>();
#ifdef __EMSCRIPTEN__
  const std::launch policy = std::launch::deferred;  // no threads to spare in the browser
#else
  const std::launch policy = std::launch::async;
#endif
  // The task works on its own copy of the name and touches no member of the system, so the main
  // thread can carry on without a lock. Its outcome travels only through the future.
  opening_->result = std::async(policy, [deviceName = settings_.deviceName] {
    Opening::Result result;
    auto device = std::make_unique<Device>();
    const char* name = deviceName.empty() ? nullptr : deviceName.c_str();
    device->device = alcOpenDevice(name);
    if (!device->device) {
      result.failure = name ? "the sound device '" + deviceName + "' could not be opened"
                            : "no sound device could be opened";
      return result;
    }
    // The game sends nothing to effect slots: without sends each of OpenAL's voices is smaller
    // (about a megabyte less for the mixer's 256).
#ifdef ALC_MAX_AUXILIARY_SENDS
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
#else
    const ALCint* attributes = nullptr;
#endif
    device->context = alcCreateContext(device->device, attributes);
    if (!device->context) {
      result.failure = "the sound device would not start mixing";
      return result;  // the device closes with it
    }
    result.device = std::move(device);
    return result;
  });
}

void AudioSystem::awaitDevice() const {
  // deviceRequested_ stays true after a failure, so a device that would not open is not tried
  // again on each use.
  if (!deviceRequested_ && settings_.output == AudioOutput::Device) startOpeningDevice();
  settleOpening();
}

void AudioSystem::settleOpening() const {
  if (!opening_) return;
  // Blocks until the worker is done; with the deferred policy the opening itself runs here, on the
  // calling thread.
  Opening::Result opened = opening_->result.get();
  opening_.reset();
  if (!opened.device) {
    goSilent(opened.failure);
    return;
  }
  device_ = std::move(opened.device);
  device_->select();
  output_ = AudioOutput::Device;
}

#ifdef __EMSCRIPTEN__
// The browser's OpenAL plays through Web Audio and has no loopback device to mix into.
void AudioSystem::openRecorder() {
  goSilent("the browser cannot record (its OpenAL has no loopback device)");
}

// Never reached through frameEnded, since openRecorder leaves output_ at Silent here.
void AudioSystem::mixRecording(float) {}
#else
void AudioSystem::openRecorder() {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    goSilent("this OpenAL cannot record (no ALC_SOFT_loopback)");
    return;
  }
  auto device = std::make_unique<Device>();
  device->device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device->device) {
    goSilent("the recorder could not be opened");
    return;
  }
  ALCint rate = settings_.recorderSampleRate;
  if (!alcIsRenderFormatSupportedSOFT(device->device, rate, ALC_MONO_SOFT, ALC_FLOAT_SOFT)) {
    device_ = std::move(device);
    goSilent("the recorder cannot mix mono float samples at " + std::to_string(rate) + " Hz");
    return;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_MONO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               rate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  device->context = alcCreateContext(device->device, attributes);
  if (!device->context) {
    device_ = std::move(device);
    goSilent("the recorder would not start mixing");
    return;
  }
  device_ = std::move(device);
  device_->select();
  output_ = AudioOutput::Recorder;
}

void AudioSystem::mixRecording(float deltaTime) {
  recordedSeconds_ += deltaTime;
  // Rounds the running total, not each frame, so rounding errors don't add up. At 44100 Hz with
  // frames of 0.016 s (705.6 samples) the targets are 706, 1411 and 2117, which mixes 706, 705 and
  // 706 samples. A frame of zero length adds nothing.
  auto target = static_cast<size_t>(std::llround(recordedSeconds_ * settings_.recorderSampleRate));
  if (target <= recording_.size()) return;
  size_t count = target - recording_.size();
  size_t at = recording_.size();
  recording_.resize(target);
  alcRenderSamplesSOFT(device_->device, recording_.data() + at, static_cast<ALCsizei>(count));
}
#endif

void AudioSystem::sourceCreated(AudioSource& source) {
  awaitDevice();
  auto voice = std::make_unique<Voice>();
  voice->source = Ref<AudioSource>(&source);
  voice->key = &source;
  if (device_) {
    device_->select();
    // Clears any older error, so that the check below sees only the outcome of alGenSources.
    alGetError();
    alGenSources(1, &voice->name);
    if (alGetError() != AL_NO_ERROR) {
      voice->name = 0;
      if (!voiceWarningGiven_)
        engine_.log().warning("Audio: the sound device has no more voices; some sources play silently");
      voiceWarningGiven_ = true;
    } else {
      // The game's sounds are not placed in space: every source plays at the listener.
      alSourcei(voice->name, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(voice->name, AL_POSITION, 0, 0, 0);
      alSourcef(voice->name, AL_ROLLOFF_FACTOR, 0);
    }
  }
  voices_.push_back(std::move(voice));
}

void AudioSystem::sourceDestroyed(AudioSource& source) {
  awaitDevice();
  auto it = std::find_if(voices_.begin(), voices_.end(), [&](auto& v) { return v->key == &source; });
  if (it == voices_.end()) return;
  if (device_ && (*it)->name) {
    device_->select();
    alSourceStop((*it)->name);
    alDeleteSources(1, &(*it)->name);
  }
  voices_.erase(it);
}

// Gives the device's copy of a clip, made at its first play; reading samples() is what makes a
// synthesised clip render. A failure is cached as 0 too, so it is logged once per clip and not
// tried again.
unsigned AudioSystem::bufferFor(const AudioClip& clip) {
  auto found = device_->buffers.find(clip.serial());
  if (found != device_->buffers.end()) return found->second;
  std::vector<int16_t> pcm(clip.samples().size());
  std::transform(clip.samples().begin(), clip.samples().end(), pcm.begin(), [](float s) {
    // Clamping keeps the product within 16 bits: 0.5 becomes 16384, and both -1 and -1.7 become
    // -32767.
    return static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
  });
  ALuint buffer = 0;
  alGetError();
  alGenBuffers(1, &buffer);
  alBufferData(buffer, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate());
  if (alGetError() != AL_NO_ERROR) {
    if (buffer) alDeleteBuffers(1, &buffer);
    engine_.log().warning("Audio: the clip '" + clip.name() + "' could not be handed to the sound device");
    buffer = 0;
  }
  device_->buffers[clip.serial()] = buffer;
  return buffer;
}

void AudioSystem::apply(AudioSource& source, Voice& voice) {
  ALuint name = voice.name;
  // Set before any alSourcePlay below, so a new sound starts at its current volume and pitch.
  alSourcef(name, AL_GAIN, std::clamp(source.volume, 0.0f, 1.0f));
  alSourcef(name, AL_PITCH, std::max(source.pitch, 0.0f));
  alSourcei(name, AL_LOOPING, source.loop ? AL_TRUE : AL_FALSE);

  bool wantSound = source.phase() == AudioSource::Phase::Playing;
  if (!wantSound) {
    if (voice.sounding) alSourceStop(name);
    voice.sounding = false;
    voice.paused = false;
    return;
  }
  // Comparing counts instead of phases also catches a stop and play within one frame, or the same
  // clip started again while it sounds.
  if (voice.appliedPlay != source.playCount()) {
    voice.appliedPlay = source.playCount();
    // OpenAL doesn't let the buffer of a playing or paused source be changed, so the voice stops
    // first.
    alSourceStop(name);
    ALuint buffer = source.playingClip() ? bufferFor(*source.playingClip()) : 0;
    alSourcei(name, AL_BUFFER, static_cast<ALint>(buffer));
    voice.sounding = buffer != 0;
    voice.paused = false;
    if (voice.sounding) alSourcePlay(name);
  }
  if (!voice.sounding) return;
  // A play paused in its first frame was started just above and is held here at once, ready to
  // resume.
  if (source.isPaused() && !voice.paused) {
    alSourcePause(name);
    voice.paused = true;
  } else if (!source.isPaused() && voice.paused) {
    // On a paused source this resumes where it was held, not from the beginning.
    alSourcePlay(name);
    voice.paused = false;
  }
}

void AudioSystem::frameEnded() {
  // A recorder has its device from the start and so gets past this even without voices: silent
  // frames must be mixed too.
  if (voices_.empty() && !device_) {
    // Nothing plays yet, so nothing waits for the device: it starts opening once the first
    // picture has been shown rather than competing with it for the processor.
    if (!deviceRequested_ && settings_.output == AudioOutput::Device && engine_.time().frameCount >= 2)
      startOpeningDevice();
    return;
  }
  awaitDevice();
  const Time& time = engine_.time();
  float deltaTime = time.deltaTime;
  double frameStart = time.time - deltaTime;

  // Must come before the loops below, which dereference every voice's source.
  std::erase_if(voices_, [&](const std::unique_ptr<Voice>& voice) {
    if (voice->source) return false;
    if (device_ && voice->name) {
      device_->select();
      alDeleteSources(1, &voice->name);
    }
    return true;
  });

  if (device_) device_->select();
  for (auto& voice : voices_) {
    AudioSource& source = *voice->source;
    // Runs with or without a device, and before apply, so a delayed play that falls due reaches
    // the device in this same frame.
    source.beginDue(frameStart, deltaTime);
    if (device_ && voice->name) apply(source, *voice);
  }
  if (output_ == AudioOutput::Recorder) mixRecording(deltaTime);
  // A separate loop after the mix, so positions move on only once this frame's sound has been made
  // from the state before it.
  for (auto& voice : voices_) voice->source->advance(deltaTime);
}

bool AudioSystem::saveRecording(const std::filesystem::path& path, std::string& error) const {
  return saveWav(path, {settings_.recorderSampleRate, 1, recording_}, error);
}

}  // namespace barn
