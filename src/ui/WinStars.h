#pragma once

#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class Image;

// The win panel's stars: rates the level through the level manager and lights that many stars.
// The panel's opening animation calls ShowStars when the stars come in.
class WinStars : public Component {
 public:
  std::vector<Ref<Image>> stars;
  Color litColor{1.0f, 0.79f, 0.24f, 1.0f};
  Color dimColor{0.55f, 0.45f, 0.35f, 0.45f};

  static void reflect(TypeBuilder<WinStars>& type);

  void ShowStars();
};

}  // namespace barn
