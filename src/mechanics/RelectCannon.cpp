/*
 * Plays a reflector's receiving animation and, 0.35 seconds later, its returning one.
 */
#include "mechanics/RelectCannon.h"

#include "platform/animation/Animator.h"

namespace barn {

void RelectCannon::reflect(TypeBuilder<RelectCannon>& type) {
  type.field("myAnim", &RelectCannon::myAnim)
      .operation("ActiveColisionMetod", &RelectCannon::ActiveColisionMetod);
}

void RelectCannon::onStart() {
  myAnim = getComponent<Animator>();
}

Sequence RelectCannon::ActiveColision(float time) {
  if (Animator* animator = myAnim.get()) animator->play("ReciveSaw");
  co_await wait(0.35f);
  if (Animator* animator = myAnim.get()) animator->play("ReceptorDevolvendo");
  // `time` has no say in when the return plays; it only keeps the sequence running afterwards.
  co_await wait(time);
}

}  // namespace barn
