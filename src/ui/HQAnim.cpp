/*
 * Starts the next panel's animator and advances the counter that HQAnimFather::ButtonNextAnim
 * steps from.
 */
#include "ui/HQAnim.h"

#include "platform/animation/Animator.h"
#include "ui/HQAnimFather.h"

namespace barn {

void HQAnim::reflect(TypeBuilder<HQAnim>& type) {
  type.field("nextAnim", &HQAnim::nextAnim)
      .operation("NextAnimation", &HQAnim::NextAnimation)
      .operation("NextAnimQuadro", &HQAnim::NextAnimQuadro);
}

void HQAnim::NextAnimation(std::string NameAnim) {
  if (nextAnim) nextAnim->play(NameAnim);
  // Counts even when nextAnim is unset, so the next button carries on from the following panel.
  if (HQAnimFather::instance) ++HQAnimFather::instance->valorAnim;
}

void HQAnim::NextAnimQuadro() {
  if (nextAnim) nextAnim->setBool("Quadro6Bool", true);
}

}  // namespace barn
