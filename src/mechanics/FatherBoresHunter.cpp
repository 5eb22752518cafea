/*
 * Passes two kinds of orders on to a list of hunters: a new trail point at once, and the wake-up
 * after a howl and a delay. Empty entries in the list are skipped, and the one instance claimed at
 * start is how other components reach it.
 */
#include "mechanics/FatherBoresHunter.h"

#include "audio/SoundManager.h"
#include "mechanics/BoresHunter.h"

namespace barn {

void FatherBoresHunter::reflect(TypeBuilder<FatherBoresHunter>& type) {
  type.field("boresHunter", &FatherBoresHunter::boresHunter)
      .field("timeActiveBoris", &FatherBoresHunter::timeActiveBoris)
      .field("nextPosBores", &FatherBoresHunter::nextPosBores)
      .operation("ActiveAllBoris", &FatherBoresHunter::ActiveAllBoris);
}

void FatherBoresHunter::onStart() {
  claimInstance(instance, this);
}

// The point goes through the `nextPosBores` field because AddNextPosInBores takes no argument and
// reads it from there.
void FatherBoresHunter::AddPosBoresList(Vector3 nextPos) {
  nextPosBores = nextPos;
  AddNextPosInBores();
}

void FatherBoresHunter::AddNextPosInBores() {
  for (const Ref<BoresHunter>& hunter : boresHunter)
    if (BoresHunter* h = hunter.get()) h->NextPosAdd(nextPosBores);
}

void FatherBoresHunter::ActiveAllBoris() {
  startSequence(ActiveAllBorisEnum());
}

Sequence FatherBoresHunter::ActiveAllBorisEnum() {
  if (SoundManager* sound = SoundManager::instance.get()) sound->WolfHowl();
  // The hunter references are resolved only after this wait, so one that has become empty
  // meanwhile is passed over.
  co_await wait(timeActiveBoris);
  for (const Ref<BoresHunter>& hunter : boresHunter)
    if (BoresHunter* h = hunter.get()) h->ActiveBoris();
}

}  // namespace barn
