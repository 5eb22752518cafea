/*
 * Fills parallel lists in which entry i belongs to level i + 1, then unlocks entries from stored
 * counters. The buttons must be made before the unlock loops run, and the animators are gathered
 * last to match the final button list. A tap on a made button runs three calls in order: highlight
 * it, store its scene name in `loadScene`, open that scene; the last relies on the second. The
 * lists may differ in length or hold empty references, so most lookups go through entry().
 */
#include "ui/LevelsManager.h"

#include <algorithm>

#include "persistence/JsonLoad.h"
#include "platform/animation/Animator.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "ui/LevelScenes.h"
#include "ui/SceneMenuScenes.h"

namespace barn {

namespace {

// The entry `index` of `list`, or nothing when the list is shorter: the keys may hold any
// value, the lists are as long as the scene made them.
template <class T>
T* entry(const std::vector<Ref<T>>& list, int64_t index) {
  // The index is checked while still signed, since a negative value cast to size_t would become
  // huge. An empty reference in range also gives null, so callers need one test for both cases.
  return index >= 0 && index < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(index)].get()
                                                                 : nullptr;
}

// The binding finds its target by text: component and operation must match the registered names
// exactly.
UiBinding callOn(SceneObject& object, const char* operation, OpArg argument = {}) {
  UiBinding binding;
  binding.object = Ref<SceneObject>(&object);
  binding.component = "LevelsManager";
  binding.operation = operation;
  // An argument left at its default has index 0, which is read here as "no argument".
  binding.hasArgument = argument.index() != 0;
  binding.argument = std::move(argument);
  return binding;
}

}  // namespace

void LevelsManager::reflect(TypeBuilder<LevelsManager>& type) {
  // MakeLevelButtons binds DisabledButtonAnim, StringLoad and LoadChosenLevel by these names, so
  // renaming one means changing the string there too.
  type.field("buttonsSelectedFasesN", &LevelsManager::buttonsSelectedFasesN)
      .field("buttonsSelectedFasesCha", &LevelsManager::buttonsSelectedFasesCha)
      .field("buttonsActiveAnim", &LevelsManager::buttonsActiveAnim)
      .field("animSelectedFasesN", &LevelsManager::animSelectedFasesN)
      .field("modifyImages", &LevelsManager::modifyImages)
      .field("brocheGo", &LevelsManager::brocheGo)
      .field("textSelected", &LevelsManager::textSelected)
      .field("textSelectedDesafio", &LevelsManager::textSelectedDesafio)
      .field("goLocked", &LevelsManager::goLocked)
      .field("nextSprit", &LevelsManager::nextSprit)
      .field("goChoseMod", &LevelsManager::goChoseMod)
      .field("goChoseLevel", &LevelsManager::goChoseLevel)
      .field("numberFasesHistory", &LevelsManager::numberFasesHistory)
      .field("levelButton", &LevelsManager::levelButton)
      .field("buttonsParent", &LevelsManager::buttonsParent)
      .field("columns", &LevelsManager::columns)
      .field("cellSize", &LevelsManager::cellSize)
      .field("firstCell", &LevelsManager::firstCell)
      .field("loadScreen", &LevelsManager::loadScreen)
      .operation("DisabledButtonAnim", &LevelsManager::DisabledButtonAnim)
      .operation("StringLoad", &LevelsManager::StringLoad)
      .operation("LoadSceneGame", &LevelsManager::LoadSceneGame)
      .operation("BoolModifyMode", &LevelsManager::BoolModifyMode)
      .operation("LoadChosenLevel", &LevelsManager::LoadChosenLevel);
}

int32_t LevelsManager::levelCounter(const char* key) {
  Storage* storage = engine().system<Storage>();
  // With 1 the unlock loops run up to index -1, so without storage they unlock nothing.
  if (!storage) return 1;
  if (storage->getInt(key) == 0) storage->setInt(key, 1);
  return storage->getInt(key);
}

void LevelsManager::onStart() {
  engine().time().targetFrameRate = 60;
  MakeLevelButtons();

  const int32_t challenge = levelCounter("LevelsChallenger");
  // A counter of 3 unlocks indices 0 and 1; the list size also limits the loop, as the stored
  // value may exceed it.
  for (int i = 0; i <= challenge - 2 && i < static_cast<int>(buttonsSelectedFasesCha.size()); ++i) {
    if (Button* button = entry(buttonsSelectedFasesCha, i)) button->SetInteractable(true);
    if (Text* caption = entry(textSelectedDesafio, i)) caption->object().setActive(true);
  }

  // The level reached in the save record unlocks its button and those below it.
  Storage* storage = engine().system<Storage>();
  if (storage && JsonLoad::instance) {
    // A record below level 1 counts as 1, so the first level's button is unlocked whenever storage
    // and a record exist.
    const int32_t reached = std::max(JsonLoad::instance->valores.actualLevel, 1);
    // The key holds one more than the highest unlocked level: reaching level 5 stores 6. The key
    // is only ever raised here, and the INT32_MAX test keeps the addition from overflowing.
    if (reached < INT32_MAX && storage->getInt("Levels") < reached + 1)
      storage->setInt("Levels", reached + 1);
  }
  const int32_t history = levelCounter("Levels");
  for (int i = 0; i <= history - 2 && i < static_cast<int>(buttonsSelectedFasesN.size()); ++i) {
    if (Button* button = entry(buttonsSelectedFasesN, i)) button->SetInteractable(true);
    // Made buttons sit in both lists, so for them this repeats the call above; wired entries may
    // be separate buttons.
    if (Button* button = entry(buttonsActiveAnim, i)) button->SetInteractable(true);
    if (Text* caption = entry(textSelected, i)) caption->object().setActive(true);
    if (SceneObject* lock = entry(goLocked, i)) lock->setActive(false);
    // Leaves out the newest unlocked level. With a counter of 6, indices 0 to 4 are unlocked but
    // only 0 to 3 get the new sprite and the badge.
    if (i < history - 2) {
      if (Image* image = entry(modifyImages, i)) image->SetSprite(nextSprit);
      if (SceneObject* badge = entry(brocheGo, i)) badge->setActive(true);
    }
  }

  // Rebuilt from the buttons whatever the scene wired here; a button without an Animator keeps an
  // empty entry so that the indices still match.
  animSelectedFasesN.resize(buttonsSelectedFasesN.size());
  for (size_t i = 0; i < buttonsSelectedFasesN.size(); ++i) {
    Button* button = buttonsSelectedFasesN[i].get();
    animSelectedFasesN[i] = Ref<Animator>(button ? button->getComponent<Animator>() : nullptr);
  }
}

void LevelsManager::MakeLevelButtons() {
  // Without a template or a parent, only the buttons wired in the scene are used.
  if (!levelButton || !buttonsParent) return;
  // The menu's own limit wins; `numberFasesHistory` serves when there is no menu instance.
  const int32_t cap =
      SceneMenuScenes::instance ? SceneMenuScenes::instance->fasesImplement : numberFasesHistory;
  const int levels = highestBuiltLevel(engine(), cap);
  // Guards the division and remainder below against a column count of zero.
  const int perRow = std::max(columns, 1);
  for (int level = 1; level <= levels; ++level) {
    SceneObject& copy = instantiate(*levelButton, buttonsParent.get());
    copy.setName("Level " + std::to_string(level));
    const int index = level - 1;
    // Cells fill left to right, then downwards, hence the negative y. With 4 columns, 110 by 110
    // cells and a first cell at 0, 0, level 6 has index 5 and lands in column 1, row 1, at (110,
    // -110).
    if (auto* rect = copy.getComponent<RectTransform>())
      rect->anchoredPosition = firstCell + Vector2{cellSize.x * static_cast<float>(index % perRow),
                                                   -cellSize.y * static_cast<float>(index / perRow)};
    Button* button = copy.getComponent<Button>();
    // All copies come from the same template, so the first one lacking a Button ends the loop
    // instead of logging the error for each level.
    if (!button) {
      log().error("LevelsManager: the level button template has no Button");
      return;
    }
    // Made buttons start locked; the loop in onStart then opens those the counter allows.
    button->SetInteractable(false);
    // The assignment replaces any click bindings the template carried. The highlight call takes
    // the level number counted from 1, not the list index.
    button->onClick.bindings = {callOn(object(), "DisabledButtonAnim", OpArg(level)),
                                callOn(object(), "StringLoad", OpArg(levelSceneName(level, 'A'))),
                                callOn(object(), "LoadChosenLevel")};
    buttonsSelectedFasesN.emplace_back(button);
    buttonsActiveAnim.emplace_back(button);
    SceneObject* number = copy.find("Number");
    Text* caption = number ? number->getComponent<Text>() : nullptr;
    if (caption) caption->SetText(std::to_string(level));
    // A part the template lacks is still added as an empty entry, so the made buttons' entries
    // stay aligned across the lists.
    textSelected.emplace_back(caption);
    goLocked.emplace_back(copy.find("Lock"));
    SceneObject* badge = copy.find("Badge");
    brocheGo.emplace_back(badge);
    modifyImages.emplace_back(badge ? badge->getComponent<Image>() : nullptr);
  }
}

void LevelsManager::onUpdate() {
  // The keys work only with the developer setting. A value stored here shows at the next onStart,
  // where the save record may raise it again.
  if (!engine().settings().developer) return;
  Storage* storage = engine().system<Storage>();
  if (!storage) return;
  if (engine().input().keyDown("F1")) storage->setInt("Levels", 1);
  if (engine().input().keyDown("F4")) storage->setInt("Levels", 4);
}

void LevelsManager::DisabledButtonAnim(int32_t numberPlayAnim) {
  // Widened before subtracting, so even the smallest int32 cannot overflow; an argument of 0
  // becomes -1, which entry() refuses.
  const int64_t k = int64_t{numberPlayAnim} - 1;
  const int last = static_cast<int>(animSelectedFasesN.size()) - 1;  // the last entry is skipped
  for (int i = 0; i < last; ++i) {
    if (Animator* animator = entry(animSelectedFasesN, i)) animator->setBool("Aparecendo", false);
    Button* button = entry(buttonsSelectedFasesN, i);
    if (Button* highlight = entry(buttonsActiveAnim, i); highlight && button && button->interactable)
      highlight->SetInteractable(true);
  }
  // The chosen level comes after the loop, which would otherwise clear its animator flag and could
  // make its highlight tappable again.
  if (Button* highlight = entry(buttonsActiveAnim, k)) highlight->SetInteractable(false);
  if (Animator* animator = entry(animSelectedFasesN, k)) {
    animator->play("ButtonUpFases");
    animator->setBool("Aparecendo", true);
  }
}

void LevelsManager::LoadSceneGame() {
  // Both counters go back to 1 before the scene opens, so the levels they had unlocked are
  // forgotten by the preferences.
  if (Storage* storage = engine().system<Storage>()) {
    storage->setInt("Levels", 1);
    storage->setInt("LevelsChallenger", 1);
  }
  // `modeHistory` is false until BoolModifyMode sets it, so the adventure scene is the default.
  engine().loadScene(modeHistory ? std::string("FaseIntro") : std::string("FasesAdventure - 1"));
}

void LevelsManager::LoadChosenLevel() {
  // The name is empty until StringLoad has run. An unknown scene is logged and the menu stays as
  // it is.
  if (loadScene.empty() || !engine().isInBuildList(loadScene)) {
    log().warningf("LevelsManager: there is no level scene '{}' to open", loadScene);
    return;
  }
  // Stored before the cover plays, because the "LoadAuto" state opens the scene named there.
  // Without a cover the scene is loaded directly.
  if (SceneMenuScenes::instance) SceneMenuScenes::instance->sceneLoad = loadScene;
  if (Animator* cover = loadScreen.get())
    cover->play("LoadAuto");
  else
    engine().loadScene(loadScene);
}

}  // namespace barn
