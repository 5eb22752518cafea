#include "ui/SceneMenuScenes.h"

#include <algorithm>

#include "ads/AppOpenReport.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Graphic.h"
#include "ui/LevelScenes.h"

namespace barn {

void SceneMenuScenes::reflect(TypeBuilder<SceneMenuScenes>& type) {
  type.field("activeDevModeLevels", &SceneMenuScenes::activeDevModeLevels)
      .field("beginLevelDevMod", &SceneMenuScenes::beginLevelDevMod)
      .field("soLogo", &SceneMenuScenes::soLogo)
      .field("fasesImplement", &SceneMenuScenes::fasesImplement)
      .field("txLevelToOpen", &SceneMenuScenes::txLevelToOpen)
      .operation("NameScene", &SceneMenuScenes::NameScene)
      .operation("IntroAnalytics", &SceneMenuScenes::IntroAnalytics);
}

void SceneMenuScenes::IntroAnalytics() {
  // One completion for the menu, made on first use and kept.
  static const AnalyticsClient::Completion completion = makeAppOpenCompletion();
  appOpenStep(engine(), completion);
}

void SceneMenuScenes::onCreate() {
  claimInstance(instance, this);
}

void SceneMenuScenes::onStart() {
  if (soLogo) soLogo->activeLogo = true;
  Valores* record = JsonLoad::instance ? &JsonLoad::instance->valores : nullptr;
  if (record && record->actualLevel == 0) record->actualLevel = 1;  // in memory: nothing is saved
  if (beginLevelDevMod == 0) beginLevelDevMod = 1;
  const int level = LevelToOpen();
  sceneLoad = levelSceneName(level, 'A');
  if (txLevelToOpen) txLevelToOpen->SetText("Fase " + std::to_string(level));
}

int SceneMenuScenes::LevelToOpen() const {
  int level = 1;
  if (activeDevModeLevels) {
    level = beginLevelDevMod;
  } else if (JsonLoad::instance) {
    level = std::min<int>(JsonLoad::instance->valores.actualLevel, fasesImplement);
  }
  // A saved level of 0 or below, or no level built up to `fasesImplement`, opens level 1; a
  // level past the last one built opens the last one built.
  level = std::max(level, 1);
  if (!engine().isInBuildList(levelSceneName(level, 'A')))
    level = std::max(highestBuiltLevel(engine(), level), 1);
  return level;
}

}  // namespace barn
