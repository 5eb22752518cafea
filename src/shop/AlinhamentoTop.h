#pragma once

#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/ui/Controls.h"

namespace barn {

class SkinMenuManager;

// The selection screen's animal row: a released row glides to the nearest animal, and the
// animal it lies on becomes the chosen one (its skin row goes live).
class AlinhamentoTop : public Component {
 public:
  Ref<Scrollbar> scrollBar;
  std::vector<float> valorbetweenSkins;  // slot borders b0..b4
  std::vector<float> valorPosSkins;      // resting positions p0..p3
  float speedReturn = 0.01f;
  Ref<SkinMenuManager> skinMenu;
  bool active = true;

  static void reflect(TypeBuilder<AlinhamentoTop>& type);

  void onStart() override;
  void onUpdate() override;

  void BoolActive(bool activeB) { active = activeB; }
  void Betwem();
};

}  // namespace barn
