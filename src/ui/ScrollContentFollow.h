#pragma once

#include "platform/reflect/Reflect.h"
#include "platform/ui/Controls.h"
#include "platform/ui/RectTransform.h"

namespace barn {

// Slides a row's content behind its viewport as the row's scroll bar moves: at value 0 the
// point `firstCentre` of the content's width sits in the middle of the viewport, at value 1 the
// point `lastCentre`. The content is anchored at the viewport's middle with its pivot on its
// left edge, so its width alone decides the offset (a row of n equal slots uses
// 0.5/n and 1 - 0.5/n to centre the first and the last slot).
class ScrollContentFollow : public Component {
 public:
  Ref<Scrollbar> scrollBar;
  Ref<RectTransform> content;
  float firstCentre = 0;
  float lastCentre = 1;

  static void reflect(TypeBuilder<ScrollContentFollow>& type);

  void onStart() override { follow(); }
  void onLateUpdate() override { follow(); }
  void follow();
};

}  // namespace barn
