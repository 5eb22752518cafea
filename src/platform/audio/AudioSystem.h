#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Engine.h"

namespace barn {

class AudioSource;

enum class AudioOutput {
  Device,    // the sound card (OpenAL's default device, or the one named)
  Recorder,  // mixed in step with game time into memory, for tests and headless recordings
  Silent,    // no sound at all; sources still keep time
};

struct AudioSettings {
  AudioOutput output = AudioOutput::Device;
  std::string deviceName;  // empty: the system's default device
  int recorderSampleRate = 44100;
};

// Owns the audio device and mixes the scene's audio sources into it. At the end of every
// frame it starts the delayed plays that are due, hands every source's state to the device
// and, when recording, mixes exactly one frame's worth of sound. Without a usable device it
// says so once in the log and the game goes on silently.
class AudioSystem : public EngineSystem {
 public:
  explicit AudioSystem(Engine& engine, AudioSettings settings = {});
  ~AudioSystem() override;

  // What actually runs: Silent when the device asked for could not be opened. Asking waits for
  // the device to finish opening.
  AudioOutput output() const {
    awaitDevice();
    return output_;
  }
  bool hasOutput() const { return output() != AudioOutput::Silent; }

  // The recorder's mono mix since it opened (or since clearRecording), one sample per
  // 1/sampleRate seconds of game time.
  const std::vector<float>& recording() const { return recording_; }
  int recordingSampleRate() const { return settings_.recorderSampleRate; }
  void clearRecording() { recording_.clear(); }
  bool saveRecording(const std::filesystem::path& path, std::string& error) const;

  void frameEnded() override;

  // Audio sources announce themselves while they exist.
  void sourceCreated(AudioSource& source);
  void sourceDestroyed(AudioSource& source);

 private:
  struct Device;
  struct Voice;
  struct Opening;

  // The sound card opens on a worker (OpenAL reads its configuration, makes its voices and
  // starts its mixer) from the end of the second frame, once the first picture is up; the first
  // use of the device waits for it, and a use before then opens it.
  void startOpeningDevice() const;
  void awaitDevice() const;
  void settleOpening() const;
  void openRecorder();
  void goSilent(const std::string& reason) const;
  void apply(AudioSource& source, Voice& voice);
  unsigned bufferFor(const class AudioClip& clip);
  void mixRecording(float deltaTime);

  Engine& engine_;
  AudioSettings settings_;
  // Settled by awaitDevice() while a worker opens the device.
  mutable std::unique_ptr<Opening> opening_;
  mutable bool deviceRequested_ = false;
  mutable AudioOutput output_ = AudioOutput::Silent;
  mutable std::unique_ptr<Device> device_;
  std::vector<std::unique_ptr<Voice>> voices_;
  std::vector<float> recording_;
  double recordedSeconds_ = 0;
  bool voiceWarningGiven_ = false;
};

}  // namespace barn
