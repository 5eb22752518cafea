/*
 * Ties each coin to one flag in the saved progress of the current sub-stage. On start a coin takes
 * the manager's running counter as its index and hides itself if the flag at that index is already
 * set. Collecting pays through the manager, then sets the same flag, so both steps depend on the
 * index handed out at start. Manager, sound, shop and animator are each checked before use, so a
 * coin without them skips that part.
 */
#include "mechanics/CoinCollectable.h"

#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/physics/Collider.h"
#include "shop/ShopSistem.h"

namespace barn {

void CoinCollectable::reflect(TypeBuilder<CoinCollectable>& type) {
  type.field("multiplierCoins", &CoinCollectable::multiplierCoins)
      .operation("Collect", &CoinCollectable::Collect)
      .operation("DesabledCoin", &CoinCollectable::DesabledCoin);
}

void CoinCollectable::onCreate() {
  myAnim = getComponent<Animator>();
}

void CoinCollectable::onStart() {
  VerificationActiveCoin();
  if (multiplierCoins == 0) multiplierCoins = 1;
  if (myAnim) myAnim->playFrom(myAnim->currentState(), SpinPhase());
}

float CoinCollectable::SpinPhase() const {
  Vector3 position = transform().position();
  // A small integer hash of the cell, so that neighbouring coins get unrelated phases.
  auto cell = [](float value) { return static_cast<uint32_t>(static_cast<int32_t>(roundHalfToEven(value))); };
  // Unsigned arithmetic wraps, so negative cells hash as well as positive ones. Height is left
  // out: coins stacked in one x/z cell spin in step.
  uint32_t h = cell(position.x) * 0x9E3779B1u ^ cell(position.z) * 0x85EBCA77u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // The largest result is 16777215 / 16777216; a float holds 24 bits exactly, so it never rounds
  // up to 1.
  return static_cast<float>(h >> 8) / 16777216.0f;  // the top 24 bits, in [0, 1)
}

// Points into the progress object itself, so a write through it changes the stored flags directly.
std::vector<bool>* CoinCollectable::SubStageFlags() const {
  GameManager* manager = GameManager::instance.get();
  if (!manager || !manager->soLogoHoofrun) return nullptr;
  SOLogoHoofrun& progress = *manager->soLogoHoofrun;
  switch (manager->intSubFases) {
    case 1:
      return &progress.countCoinslv1;
    case 2:
      return &progress.countCoinslv2;
    case 3:
      return &progress.countCoinslv3;
    default:
      return nullptr;
  }
}

void CoinCollectable::VerificationActiveCoin() {
  GameManager* manager = GameManager::instance.get();
  if (!manager) {
    log().error("CoinCollectable on '" + object().path() + "': the scene has no GameManager");
    return;
  }
  if (manager->verificationActiveCoin) {
    indexMyCoin = manager->allCoinsDesabled;
    if (std::vector<bool>* flags = SubStageFlags()) {
      if (indexMyCoin >= 0 && static_cast<size_t>(indexMyCoin) < flags->size()) {
        if ((*flags)[static_cast<size_t>(indexMyCoin)]) object().setActive(false);
      } else {
        // More coins than the sub-stage remembers: this one is never hidden nor remembered,
        // but it still counts and pays.
        log().warningf(
            "CoinCollectable on '{}': coin index {} is beyond the {} coins sub-stage {} "
            "remembers; it will show again on every load",
            object().path(), indexMyCoin, flags->size(), manager->intSubFases);
      }
    }
    // Hidden coins advance the counter too, which keeps later indices stable: with coin 1 of 0, 1,
    // 2 already taken, the last one still gets 2.
    manager->allCoinsDesabled = addSaturating(manager->allCoinsDesabled, 1);
  }
  manager->AllCoinsInStage();
}

void CoinCollectable::Collect() {
  // The object stays active while "Collected" plays, so a second entry could otherwise pay again.
  if (!actived) return;
  GameManager* manager = GameManager::instance.get();
  if (manager && manager->verificationActiveCoin) manager->CoinsAdd(multiplierCoins);
  ActiveBoolInSo();
  if (SoundManager* sound = SoundManager::instance.get()) sound->Colectables();
  if (myAnim) myAnim->play("Collected");
  if (ShopSistem* shop = ShopSistem::instance.get()) shop->ActiveAnimLoja();
  actived = false;
}

void CoinCollectable::ActiveBoolInSo() {
  std::vector<bool>* flags = SubStageFlags();
  if (!flags) return;
  if (indexMyCoin >= 0 && static_cast<size_t>(indexMyCoin) < flags->size())
    (*flags)[static_cast<size_t>(indexMyCoin)] = true;
}

void CoinCollectable::DesabledCoin() {
  object().setActive(false);
}

void CoinCollectable::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player")) Collect();
}

}  // namespace barn
