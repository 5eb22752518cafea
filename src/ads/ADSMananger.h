#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ads/AdsClient.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class UIManager;

// The level's ads: a banner at the bottom of the screen while the level is played, and rewarded
// videos for three placements: "PlayContinue" (revive), "DoubleCoins" (the won coins once more)
// and "StageSkip" (skip the level).
//
// The client's events arrive on its own threads, while the scene, the HUD and even this
// component may already be gone. The handlers therefore touch only the state shared with them
// (under one lock), the client and the shared job queue (MainThreadWorker::AddSharedJob); every
// game action and interface change is a job that runs on the main thread, and only while this
// component is alive.
class ADSMananger : public Component {
 public:
  enum class Placement { PlayContinue, DoubleCoins, StageSkip };

  static inline Ref<ADSMananger> instance;
  // The client has been initialised in this run (once, across scenes).
  static inline bool initialized = false;

  bool activeBanner = true;  // not read
  std::string myPlacement;   // not used
  // Test mode: the network's test identifiers replace ours and every request names the test device.
  bool testingAds = false;
  std::string gameAppId;
  std::string bannerId;
  std::string ressurectionVideoId;
  std::string doubleCoinsVideoId;
  std::string stageSkipVideoId;
  std::string testGameAppId;
  std::string testBannerId;
  std::string testRewardedVideoId;  // one test unit for all three placements
  std::string testDeviceId;
  // The error pop-up's message for a video asked for without the internet.
  std::string offlineMessage = "No internet connection.";

  // The flags shared with the client's handlers (a copy taken under the lock).
  struct Flags {
    bool oneTap = true;  // a revive or double-coins reward may still be paid in this scene
    bool activeDoubleCoins = false;
    bool videoAdIsLoading = false;
    bool canShowRewardedAd = false;
    bool bannerAdEnabled = true;
    bool videoAdEnabled = true;
    bool stageSkipGiven = false;  // the skip reward was paid: a second one is ignored
  };
  Flags flags() const;
  BannerView* ingameBannerView() const;
  // The placement's slot: empty until first requested, then the client's shared video.
  RewardBasedVideoAd* rewardBasedVideo(Placement placement) const;

  ADSMananger();
  ~ADSMananger() override;

  static void reflect(TypeBuilder<ADSMananger>& type);
  // The placement of a name ("PlayContinue", "DoubleCoins", "StageSkip"), if it names one.
  static std::optional<Placement> placementNamed(std::string_view name);

  void RequestRewardBasedVideo(std::string videoAdName);
  void ShowRewardedVideoAd(std::string videoAdName);
  void TryToShowVideoAd(std::string videoAdName);
  void CancelVideoAdDisplay();
  void DestroyBannerAd();
  void HideBannerAd();
  void ShowBannerAd();
  void RenewAds();
  void AdNetworkStart();
  void RequestInGameBanner();
  void ResetRessurectionAd();
  void ResetDoubleCoinsAd();
  void ResetStageSkipAd();

  void onCreate() override;
  void onStart() override;
  void onUpdate() override;
  void onDestroy() override;

  struct Shared;

 private:
  AdsClient* client() const;
  bool internetReachable() const;
  AdRequest buildRequest() const;
  // The double-coins reward: paid at once, so that leaving the win panel quickly loses nothing;
  // its sound and the panel's animation follow 0.3 s later.
  Sequence ActiveDoubleCoinsOneTap();

  std::shared_ptr<Shared> shared_;
};

}  // namespace barn
