#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "platform/audio/AudioSystem.h"

namespace barn {

class Engine;
struct GameSetup;

// Sets `engine` up as the game sets itself up (src/app/GameSetup.h), headless and silent (or
// recording what it plays, with AudioOutput::Recorder), on the content folder `contentDir`, with
// a fresh data folder of its own whose path is returned. The log is cleared and stops echoing.
// `purpose` names the folder ("barnslide-<purpose>-<random>"). `adjust`, when given, changes the
// set-up first (the ad network, the device).
std::filesystem::path setUpHeadlessGame(Engine& engine, const std::filesystem::path& contentDir,
                                        const std::string& purpose, AudioOutput audio = AudioOutput::Silent,
                                        const std::function<void(GameSetup&)>& adjust = nullptr);

// Removes a data folder made by setUpHeadlessGame; a folder already gone is fine.
void removeDataFolder(const std::filesystem::path& folder);

}  // namespace barn
