#pragma once

#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

class AdsClient;
class Image;
class Text;

// Draws the rewarded video the ad client is playing: a full-screen overlay over everything, with
// a countdown to the reward, a progress bar and a close control. Closing before the countdown ends
// earns nothing. What it looks like is the scene's; the client only says what plays.
class VideoAdOverlay : public Component {
 public:
  Ref<SceneObject> goScreen;  // the overlay, shown while a video plays
  Ref<Text> txCountdown;
  Ref<Image> imProgress;  // filled as the video plays
  Ref<Text> txClose;      // the close control's label
  std::string countdownText = "Reward in ";
  std::string rewardText = "Reward earned!";
  std::string closeEarlyText = "Close (no reward)";
  std::string closeText = "Close";

  static void reflect(TypeBuilder<VideoAdOverlay>& type);

  // The close control: the video ends (its reward first, when earned).
  void CloseVideo();

  void onCreate() override;
  void onUpdate() override;

 private:
  AdsClient* client_ = nullptr;
};

}  // namespace barn
