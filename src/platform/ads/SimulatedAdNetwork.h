#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/AdsClient.h"
#include "platform/ads/DelayedTaskThreads.h"

namespace barn {

// How the simulated network behaves (the command line's --ads fill=…,latency=…,fail=…,video=…).
struct AdNetworkSettings {
  float fill = 1.0f;         // share of answered requests that bring an ad (the rest: "No fill")
  float latency = 0.5f;      // seconds from a request to its answer
  float fail = 0.0f;         // share of requests that fail outright (a network error)
  float videoLength = 5.0f;  // seconds of a rewarded video the player watches for the reward
  uint64_t randomStart = 0;  // 0: different answers every run
};

// Reads "fill=0.8,latency=1.5,fail=0.1,video=5" (any subset, any order). Nothing, with `error`
// set, for an unknown key, a value that is not a number or one out of range (shares 0 to 1,
// seconds 0 to 60).
std::optional<AdNetworkSettings> parseAdNetworkSettings(std::string_view text, std::string* error);

// The advertising network the game talks to in this build: no server, it only decides, with the
// configured fill rate, latency and failure rate, whether a request brings an ad, and raises the
// client's events on its own worker threads. A shown video plays for `videoLength` seconds of
// frame time (advanced on the main thread at the end of each frame); the game draws it from
// video() and closes it with closeVideo(). Without the internet (asked through `reachable` when a
// request is answered) every request fails.
class SimulatedAdNetwork : public AdsClient {
 public:
  using Reachability = std::function<bool()>;  // may be asked on any thread

  SimulatedAdNetwork(Engine& engine, AdNetworkSettings settings, Reachability reachable = nullptr);
  ~SimulatedAdNetwork() override;

  void initialize(const std::string& applicationId) override;
  bool isInitialized() const override;
  std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                           AdPosition position) override;
  RewardBasedVideoAd& rewardBasedVideo() override;
  std::optional<AdPosition> bannerOnScreen() const override;
  std::optional<VideoOnScreen> video() const override;
  void closeVideo() override;

  void frameEnded() override;

  const AdNetworkSettings& settings() const { return settings_; }
  // Waits until every answer and event due so far has been delivered, at most `timeout`
  // seconds (tests); true when that happened.
  bool waitUntilIdle(float timeout);

  class Banner;
  class Video;

 private:
  // Decides the answer to a request now being answered: nothing for an ad, else the message of
  // the failed-to-load event.
  std::optional<std::string> answer(const AdRequest& request);
  void deliverLater(std::function<void()> task);

  Engine& engine_;
  const AdNetworkSettings settings_;
  Reachability reachable_;
  mutable std::mutex mutex_;
  std::mt19937 random_;
  std::string applicationId_;
  bool initialized_ = false;
  std::vector<std::weak_ptr<Banner>> banners_;
  std::shared_ptr<Video> video_;
  // Last: the threads stop before anything they use goes.
  DelayedTaskThreads threads_{2};
};

}  // namespace barn
