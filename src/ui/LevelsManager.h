#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;
class Button;
class Image;
class ObjectTemplate;
class Text;
class Texture;

// The level-select screen. Its history-mode buttons are made before the first frame, one per
// level of the build (a copy of `levelButton` under `buttonsParent` for levels 1 up to the
// menu's `fasesImplement` whose sub-stage A is in the build list), then unlocked from the
// preference keys "Levels" (levels 1 to h - 1 with value h; the save record's level reached
// raises it) and "LevelsChallenger" (the challenge buttons). A tap on an unlocked level button
// highlights it and opens its sub-stage A behind the menu's loading screen.
class LevelsManager : public Component {
 public:
  std::vector<Ref<Button>> buttonsSelectedFasesN;
  std::vector<Ref<Button>> buttonsSelectedFasesCha;
  std::vector<Ref<Button>> buttonsActiveAnim;
  std::vector<Ref<Animator>> animSelectedFasesN;
  std::vector<Ref<Image>> modifyImages;
  std::vector<Ref<SceneObject>> brocheGo;
  std::vector<Ref<Text>> textSelected;
  std::vector<Ref<Text>> textSelectedDesafio;
  // Per history level, the lock shown while the level is locked.
  std::vector<Ref<SceneObject>> goLocked;
  Texture* nextSprit = nullptr;
  Ref<SceneObject> goChoseMod;
  Ref<SceneObject> goChoseLevel;
  int32_t numberFasesHistory = 0;
  bool modeHistory = false;
  std::string loadScene;

  // The level buttons made from the build: one copy of `levelButton` per level, laid out in
  // rows of `columns` under `buttonsParent`, `cellSize` apart, the first row's first cell at
  // `firstCell`.
  ObjectTemplate* levelButton = nullptr;
  Ref<SceneObject> buttonsParent;
  int32_t columns = 4;
  Vector2 cellSize{110, 110};
  Vector2 firstCell{0, 0};
  // The menu's loading screen: its "LoadAuto" state covers the menu and opens the menu's
  // scene to load.
  Ref<Animator> loadScreen;

  static void reflect(TypeBuilder<LevelsManager>& type);

  void DisabledButtonAnim(int32_t numberPlayAnim);
  void StringLoad(std::string scene) { loadScene = std::move(scene); }
  void LoadSceneGame();
  void BoolModifyMode(bool modifyModo) { modeHistory = modifyModo; }
  // Opens the level scene `loadScene` names, behind the menu's loading screen.
  void LoadChosenLevel();

  void onStart() override;
  void onUpdate() override;

 private:
  void MakeLevelButtons();
  // The value of a preference key, 0 turned into 1 (and stored).
  int32_t levelCounter(const char* key);
};

}  // namespace barn
