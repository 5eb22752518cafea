#include "ads/VideoAdOverlay.h"

#include <cmath>

#include "platform/ads/AdsClient.h"
#include "platform/ui/Graphic.h"

namespace barn {

void VideoAdOverlay::reflect(TypeBuilder<VideoAdOverlay>& type) {
  type.field("goScreen", &VideoAdOverlay::goScreen)
      .field("txCountdown", &VideoAdOverlay::txCountdown)
      .field("imProgress", &VideoAdOverlay::imProgress)
      .field("txClose", &VideoAdOverlay::txClose)
      .field("countdownText", &VideoAdOverlay::countdownText)
      .field("rewardText", &VideoAdOverlay::rewardText)
      .field("closeEarlyText", &VideoAdOverlay::closeEarlyText)
      .field("closeText", &VideoAdOverlay::closeText)
      .operation("CloseVideo", &VideoAdOverlay::CloseVideo);
}

void VideoAdOverlay::onCreate() {
  client_ = engine().system<AdsClient>();
  if (goScreen) goScreen->setActive(false);
}

void VideoAdOverlay::CloseVideo() {
  if (client_) client_->closeVideo();
}

void VideoAdOverlay::onUpdate() {
  std::optional<VideoOnScreen> video = client_ ? client_->video() : std::nullopt;
  SceneObject* screen = goScreen.get();
  if (!screen) return;
  if (screen->activeSelf() != video.has_value()) screen->setActive(video.has_value());
  if (!video) return;
  bool earned = video->rewardEarned();
  if (Text* countdown = txCountdown.get()) {
    int secondsLeft = static_cast<int>(std::ceil(std::max(0.0f, video->length - video->watched)));
    countdown->SetText(earned ? rewardText : countdownText + std::to_string(secondsLeft));
  }
  if (Image* progress = imProgress.get())
    progress->SetFillAmount(video->length > 0 ? video->watched / video->length : 1.0f);
  if (Text* close = txClose.get()) close->SetText(earned ? closeText : closeEarlyText);
}

}  // namespace barn
