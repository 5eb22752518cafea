/*
 * Prepares an engine for a test: quietens the log, picks a randomly named data folder under the
 * temporary directory and hands the set-up to setUpGame. The caller keeps the returned path for
 * removeDataFolder.
 */
#include "support/HeadlessGame.h"

#include <random>

#include "app/GameSetup.h"
#include "platform/runtime/Engine.h"

namespace barn {

std::filesystem::path setUpHeadlessGame(Engine& engine, const std::filesystem::path& contentDir,
                                        const std::string& purpose, AudioOutput audio,
                                        const std::function<void(GameSetup&)>& adjust) {
  Log::global().setEcho(false);
  Log::global().clear();
  std::random_device random;
  std::filesystem::path dataDir =
      std::filesystem::temp_directory_path() / ("barnslide-" + purpose + "-" + std::to_string(random()));
  GameSetup setup;
  setup.contentDir = contentDir;
  setup.dataDir = dataDir;
  setup.audio.output = audio;
  // Runs after the defaults are filled in, so it can replace them; the path returned stays the one
  // chosen above.
  if (adjust) adjust(setup);
  setUpGame(engine, setup);
  return dataDir;
}

void removeDataFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  // The error_code overload reports a failure without throwing, so teardown goes on.
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace barn
