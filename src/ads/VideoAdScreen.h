#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class Image;
class Text;

// The root of the video screen's template: the parts VideoAdOverlay fills while a video plays, and
// the close control's operation.
class VideoAdScreen : public Component {
 public:
  Ref<Text> txCountdown;
  Ref<Image> imProgress;  // filled as the video plays
  Ref<Text> txClose;      // the close control's label

  static void reflect(TypeBuilder<VideoAdScreen>& type);

  // The close control: the video ends (its reward first, when earned).
  void CloseVideo();
};

}  // namespace barn
