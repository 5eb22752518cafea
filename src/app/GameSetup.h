#pragma once

#include <filesystem>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/audio/AudioSystem.h"
#include "platform/device/Device.h"
#include "platform/runtime/Engine.h"

namespace barn {

class ContentLibrary;

// Everything the engine needs to play the game, whatever drives the frames (the window, the
// headless runner, a test).
struct GameSetup {
  std::filesystem::path contentDir;  // the content folder (holds build.json)
  std::filesystem::path dataDir;     // the persistent data folder (save files, preferences)
  AudioSettings audio;
  DeviceSettings device;
  AdNetworkSettings ads;
};

// Adds the engine's systems in the order the frame runs them and makes the content the
// engine's scene source:
//   asset store and scene library, storage, device services, the ad network (asking the device
//   whether the internet is reachable) and the analytics client (writing into the data folder),
//   physics, user interface (before the
//   animation controllers, so a control's press and an animation event land in the same
//   frame as they would on a phone), animation controllers, audio, and the renderer (after
//   the interface that fills its overlay), without an output until a window or an offscreen
//   context is given to it. Throws ContentError when the content folder
// has no usable build list; the engine is then left without content.
ContentLibrary& setUpGame(Engine& engine, const GameSetup& setup);

}  // namespace barn
