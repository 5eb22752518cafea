#pragma once

#include "platform/reflect/Reflect.h"

namespace barn {

class AdsClient;

// The banner's place on the play screen: its strip (our own house ad) shows while the ad client
// has a loaded banner on the screen, and goes when the banner is hidden or destroyed.
class AdBannerStrip : public Component {
 public:
  Ref<SceneObject> goStrip;

  static void reflect(TypeBuilder<AdBannerStrip>& type);

  void onCreate() override;
  void onUpdate() override;

 private:
  AdsClient* client_ = nullptr;
};

}  // namespace barn
