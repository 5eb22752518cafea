#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace barn {

// One animal's row of four skins on the selection screen. While the row is live, a released
// row glides to the nearest skin, the skin in the middle grows and its name and phrase show.
class LojaRise : public Component {
 public:
  Ref<Scrollbar> scrollBar;
  std::vector<Ref<RectTransform>> skinsRect;  // the four skin pictures
  std::vector<float> valorPosSkins;           // resting positions p0..p3
  std::vector<float> valorbetweenSkins;       // slot borders b0..b4
  float speedReturn = 0.01f;
  std::vector<std::string> nameSkins;
  std::vector<std::string> frasesSkins;
  Ref<Text> textName;
  Ref<Text> textFrase;
  bool selectAnimal = false;
  int32_t selectedSkin = 1;
  bool activeTouch = false;

  static void reflect(TypeBuilder<LojaRise>& type);

  void onStart() override;
  void onUpdate() override;

  void BoolTouchActive(bool touch) { activeTouch = touch; }
  void BetweenValorsSkins();
  void ScaleUpdate();
  // Picture `skinScale` (0 to 3) grows towards 1.3; every other one is back at 1.
  void ScaleImagesShop(int32_t skinScale);
  void ScaleText(int32_t skinText);
  void ActiveSelection(bool) {}
};

}  // namespace barn
