/*
 * Registers the screen's parts and its close operation by name; closing only tells the ad client,
 * and VideoAdOverlay removes the screen once no video is reported.
 */
#include "ads/VideoAdScreen.h"

#include "platform/ads/AdsClient.h"
#include "platform/ui/Graphic.h"

namespace barn {

void VideoAdScreen::reflect(TypeBuilder<VideoAdScreen>& type) {
  type.field("txCountdown", &VideoAdScreen::txCountdown)
      .field("imProgress", &VideoAdScreen::imProgress)
      .field("txClose", &VideoAdScreen::txClose)
      .operation("CloseVideo", &VideoAdScreen::CloseVideo);
}

void VideoAdScreen::CloseVideo() {
  if (AdsClient* client = engine().system<AdsClient>()) client->closeVideo();
}

}  // namespace barn
