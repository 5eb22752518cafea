#pragma once

#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

class AdsClient;
class ObjectTemplate;

// Draws the rewarded video the ad client is playing: a full-screen overlay over everything (a copy
// of `screenTemplate`, made when a video starts and destroyed when it ends, so that the level's
// frames carry none of it meanwhile), with a countdown to the reward, a progress bar and a close
// control. Closing before the countdown ends earns nothing. What it looks like is the scene's; the
// client only says what plays.
class VideoAdOverlay : public Component {
 public:
  ObjectTemplate* screenTemplate = nullptr;  // its root holds a VideoAdScreen
  std::string countdownText = "Reward in ";
  std::string rewardText = "Reward earned!";
  std::string closeEarlyText = "Close (no reward)";
  std::string closeText = "Close";

  static void reflect(TypeBuilder<VideoAdOverlay>& type);

  // The screen on show, if a video plays.
  SceneObject* screen() const { return screen_.get(); }

  void onCreate() override;
  void onUpdate() override;

 private:
  AdsClient* client_ = nullptr;
  Ref<SceneObject> screen_;
};

}  // namespace barn
