/*
 * Runs the trap as a stopwatch that advances only while `active` is set. A player's trigger entry
 * arms it, and the updates then take it through the warning, the spikes coming out and their
 * return, which disarms it for the next entry. Once the game manager reports the end of the level
 * the stopwatch stands still, and a trap that is still armed is retracted instead. The sound and
 * vibration operations stand apart from this cycle and change none of its state.
 */
#include "mechanics/EspinhosPassagem.h"

#include "audio/SoundManager.h"
#include "audio/Vibration.h"
#include "game/GameManager.h"
#include "platform/animation/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"

namespace barn {

void EspinhosPassagem::reflect(TypeBuilder<EspinhosPassagem>& type) {
  type.field("botTrap", &EspinhosPassagem::botTrap)
      .field("active", &EspinhosPassagem::active)
      .field("timeEspinho", &EspinhosPassagem::timeEspinho)
      .field("timeReturn", &EspinhosPassagem::timeReturn)
      .field("stopWatch", &EspinhosPassagem::stopWatch)
      .field("endEspinho", &EspinhosPassagem::endEspinho)
      .operation("SpikeUp", &EspinhosPassagem::SpikeUp)
      .operation("SpikeDown", &EspinhosPassagem::SpikeDown)
      .operation("VibrationPreSpyke", &EspinhosPassagem::VibrationPreSpyke);
}

void EspinhosPassagem::onStart() {
  myAnim = getComponent<Animator>();
}

void EspinhosPassagem::onUpdate() {
  const GameManager* game = GameManager::instance.get();
  const bool ended = game && game->endGame;
  if (!ended) ActivedEspinhos();
  if (ended && active && endEspinho) EndGame();
}

void EspinhosPassagem::ActivedEspinhos() {
  if (!active) return;
  if (!warned_) {
    warned_ = true;
    if (myAnim) myAnim->play("EspinhoPreSainda");
  }
  stopWatch += engine().time().deltaTime;
  // With the defaults 1 and 2, a stopwatch of 1.0 up to just under 2 asks for the out state on
  // every frame. Exactly 2 asks for nothing, and the first frame above 2 sends the spikes back.
  if (timeEspinho <= stopWatch && stopWatch < timeReturn) Play("EspinhoSaindo", "EspinhosSaindoBaixo");
  if (stopWatch > timeReturn) {
    stopWatch = 0;
    active = false;
    warned_ = false;
    Play("EspinhoVoltando", "EspinhoVoltandoBaixo");
  }
}

// Clearing `endEspinho` keeps an entry after the end, which sets `active` again, from playing the
// return a second time.
void EspinhosPassagem::EndGame() {
  Play("EspinhoVoltando", "EspinhoVoltandoBaixo");
  active = false;
  endEspinho = false;
}

void EspinhosPassagem::Play(const char* normal, const char* bottom) {
  if (myAnim) myAnim->play(botTrap ? bottom : normal);
}

void EspinhosPassagem::SpikeUp() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->SpykeUp();
}

void EspinhosPassagem::SpikeDown() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->SpykeDown();
}

void EspinhosPassagem::VibrationPreSpyke() {
  const GameManager* game = GameManager::instance.get();
  Vibration::Vibrate(engine(), game ? game->valorVibration : 0);
}

// Entering again during a cycle changes nothing, because the stopwatch is not reset here.
void EspinhosPassagem::onTriggerEnter(Collider& other) {
  if (other.object().compareTag("Player")) active = true;
}

}  // namespace barn
