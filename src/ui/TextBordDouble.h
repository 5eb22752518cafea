#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Text;

// Copies a label's text into its border copies every frame, so they always read the same.
class TextBordDouble : public Component {
 public:
  Ref<Text> leaderText;
  Ref<Text> firstLeaderText;
  Ref<Text> secondLeaderText;

  static void reflect(TypeBuilder<TextBordDouble>& type);

  void onUpdate() override;
};

}  // namespace barn
