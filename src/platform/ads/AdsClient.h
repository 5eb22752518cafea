#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdEvent.h"
#include "platform/runtime/Engine.h"

namespace barn {

// One ad request: what the network needs to pick an ad. A network serves devices named as test
// devices test ads only (the simulated network serves nothing else anyway).
struct AdRequest {
  std::vector<std::string> testDevices;

  class Builder;
};

class AdRequest::Builder {
 public:
  Builder& addTestDevice(std::string deviceId) {
    request_.testDevices.push_back(std::move(deviceId));
    return *this;
  }
  AdRequest build() const { return request_; }

 private:
  AdRequest request_;
};

// The network's smart banner: the full width of the screen, a height the network chooses.
enum class AdSize { SmartBanner };
enum class AdPosition { Top, Bottom };

// A banner of the network. Its methods may be called from any thread; a destroyed banner shows
// nothing more and loads nothing more.
class BannerView {
 public:
  virtual ~BannerView() = default;
  AdEvent<> OnAdLoaded;  // raised on one of the client's threads

  virtual void loadAd(const AdRequest& request) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void destroy() = 0;
};

// The one rewarded-video object of the client, shared by everyone who asks for videos. Its methods
// may be called from any thread. Its events are raised on the client's threads; a video's reward
// event is raised before its closed event.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  AdEvent<> OnAdLoaded;
  AdEvent<> OnAdRewarded;
  AdEvent<> OnAdClosed;
  AdEvent<std::string> OnAdFailedToLoad;  // the network's message

  // Starts loading a video for the ad unit; a load started before and not finished is dropped.
  virtual void loadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool isLoaded() const = 0;
  // Plays the loaded video full screen; does nothing when none is loaded.
  virtual void show() = 0;
};

// A video being played, as whoever draws it on the screen needs it.
struct VideoOnScreen {
  std::string adUnitId;
  float length = 0;   // seconds the player watches to earn the reward
  float watched = 0;  // seconds played so far
  bool rewardEarned() const { return watched >= length; }
};

// The advertising network's client, behind which a real network or the simulated one runs.
// Everything it reports to the game arrives on its own threads (see the events above). What it
// puts on the screen is drawn by the game's interface from banner() and video(), on the main
// thread.
class AdsClient : public EngineSystem {
 public:
  virtual void initialize(const std::string& applicationId) = 0;
  virtual bool isInitialized() const = 0;
  virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                   AdPosition position) = 0;
  virtual RewardBasedVideoAd& rewardBasedVideo() = 0;

  // Whether a loaded banner is being shown (and where).
  virtual std::optional<AdPosition> bannerOnScreen() const = 0;
  // The video being played, if any.
  virtual std::optional<VideoOnScreen> video() const = 0;
  // The player closed the video: its reward (when earned) and closed events follow.
  virtual void closeVideo() = 0;
};

}  // namespace barn
