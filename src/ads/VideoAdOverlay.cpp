/*
 * Reads the client's video state every frame and makes the screen follow it. The first frame with
 * a video creates the screen from the template, later frames refill its texts and bar, and the
 * first frame without one destroys it. Nothing about the video is stored here, so the client stays
 * the single source of what plays.
 */
#include "ads/VideoAdOverlay.h"

#include <algorithm>
#include <cmath>

#include "ads/VideoAdScreen.h"
#include "platform/ads/AdsClient.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/core/Log.h"
#include "platform/ui/Graphic.h"

namespace barn {

void VideoAdOverlay::reflect(TypeBuilder<VideoAdOverlay>& type) {
  type.field("screenTemplate", &VideoAdOverlay::screenTemplate)
      .field("countdownText", &VideoAdOverlay::countdownText)
      .field("rewardText", &VideoAdOverlay::rewardText)
      .field("closeEarlyText", &VideoAdOverlay::closeEarlyText)
      .field("closeText", &VideoAdOverlay::closeText);
}

void VideoAdOverlay::onCreate() {
  client_ = engine().system<AdsClient>();
}

void VideoAdOverlay::onUpdate() {
  std::optional<VideoOnScreen> video = client_ ? client_->video() : std::nullopt;
  if (!video) {
    if (SceneObject* shown = screen_.get()) shown->destroy();
    screen_.reset();
    return;
  }
  if (!screen_) {
    if (!screenTemplate) {
      log().error("VideoAdOverlay on '" + object().path() + "': no screen template to show the video");
      client_->closeVideo();  // a video nobody can see or close would hold the game for good
      return;
    }
    screen_ = &instantiate(*screenTemplate, &object());
  }
  VideoAdScreen* parts = screen_->getComponent<VideoAdScreen>();
  if (!parts) return;
  bool earned = video->rewardEarned();
  if (Text* countdown = parts->txCountdown.get()) {
    // Rounds up so that 0 appears only when the full length has been watched: 30 s long with 12.4
    // s watched leaves 17.6 and shows 18.
    int secondsLeft = static_cast<int>(std::ceil(std::max(0.0f, video->length - video->watched)));
    countdown->SetText(earned ? rewardText : countdownText + std::to_string(secondsLeft));
  }
  // A video of zero length shows a full bar instead of dividing by zero.
  if (Image* progress = parts->imProgress.get())
    progress->SetFillAmount(video->length > 0 ? video->watched / video->length : 1.0f);
  if (Text* close = parts->txClose.get()) close->SetText(earned ? closeText : closeEarlyText);
}

}  // namespace barn
