/*
 * Polls the ad client every frame instead of listening for its events, and touches the strip only
 * when its state differs; without a client the strip stays hidden.
 */
#include "ads/AdBannerStrip.h"

#include "platform/ads/AdsClient.h"

namespace barn {

void AdBannerStrip::reflect(TypeBuilder<AdBannerStrip>& type) {
  type.field("goStrip", &AdBannerStrip::goStrip);
}

void AdBannerStrip::onCreate() {
  client_ = engine().system<AdsClient>();
  if (goStrip) goStrip->setActive(false);
}

void AdBannerStrip::onUpdate() {
  SceneObject* strip = goStrip.get();
  if (!strip) return;
  bool shown = client_ && client_->bannerOnScreen().has_value();
  if (strip->activeSelf() != shown) strip->setActive(shown);
}

}  // namespace barn
