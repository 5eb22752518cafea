/*
 * Plays the part of an advertising network: load requests are answered after a set latency, with
 * success or failure drawn at random from the settings. Banners and the one video keep their state
 * under the network's mutex, while events are raised with it released, so handlers may call back
 * in. Answers arrive as tasks on the delayed-task threads, or from frameEnded where there are
 * none. frameEnded also advances the video being played, and closeVideo settles whether it earned
 * its reward.
 */
#include "platform/ads/SimulatedAdNetwork.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/core/ParseNumber.h"

namespace barn {

// --- Settings ---

std::optional<AdNetworkSettings> parseAdNetworkSettings(std::string_view text, std::string* error) {
  // Starts from the defaults, so keys not named keep them, and a repeated key takes its last
  // value. "fill=0.5,latency=2" changes just those two; an empty text gives the defaults.
  AdNetworkSettings settings;
  auto fail = [&](std::string message) -> std::optional<AdNetworkSettings> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    // After the last item the rest becomes empty and ends the loop, so a trailing comma is
    // accepted, while an empty item before a comma fails as not KEY=VALUE.
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    size_t equals = item.find('=');
    if (equals == std::string_view::npos) return fail(fmt::format("'{}' is not KEY=VALUE", item));
    std::string_view key = item.substr(0, equals);
    std::string_view value = item.substr(equals + 1);
    float number = 0;
    if (!parseNumber(value, number))
      return fail(fmt::format("the value of '{}' is not a number: '{}'", key, value));
    struct Key {
      std::string_view name;
      float* target;
      float max;
    };
    const Key keys[] = {{"fill", &settings.fill, 1.0f},
                        {"fail", &settings.fail, 1.0f},
                        {"latency", &settings.latency, 60.0f},
                        {"video", &settings.videoLength, 60.0f}};
    const Key* found = nullptr;
    for (const Key& k : keys)
      if (k.name == key) found = &k;
    if (!found) return fail(fmt::format("unknown key '{}' (fill, latency, fail, video)", key));
    // Both limits are allowed: video=60 is accepted, video=61 is refused.
    if (number < 0 || number > found->max)
      return fail(fmt::format("'{}' must lie between 0 and {}, not {}", key, found->max, value));
    *found->target = number;
  }
  return settings;
}

// --- The banner ---

class SimulatedAdNetwork::Banner : public BannerView, public std::enable_shared_from_this<Banner> {
 public:
  Banner(SimulatedAdNetwork& network, std::string adUnitId, AdPosition position)
      : network_(network), adUnitId_(std::move(adUnitId)), position_(position) {}

  void loadAd(const AdRequest& request) override {
    uint64_t load;
    {
      std::lock_guard lock(network_.mutex_);
      if (destroyed_) return;
      // Numbers the loads so that an answer can tell whether it is still wanted: if load 2 starts
      // while load 1 is under way, the answer to 1 finds load_ at 2 and is dropped.
      load = ++load_;
      loaded_ = false;
    }
    // Weak, so a waiting answer does not keep a released banner alive.
    std::weak_ptr<Banner> weak = shared_from_this();
    network_.deliverLater([weak, load, request, &network = network_] {
      std::shared_ptr<Banner> self = weak.lock();
      if (!self) return;
      // Asked before locking, because answer takes the same mutex itself.
      std::optional<std::string> failure = network.answer(request);
      {
        std::lock_guard lock(network.mutex_);
        if (self->destroyed_ || self->load_ != load) return;
        self->loaded_ = !failure;
      }
      if (failure)
        log().infof("Ad network: banner '{}' not loaded: {}", self->adUnitId_, *failure);
      else
        self->OnAdLoaded.raise();
    });
  }
  void show() override { setShown(true); }
  void hide() override { setShown(false); }
  void destroy() override {
    std::lock_guard lock(network_.mutex_);
    destroyed_ = true;
    shown_ = false;
    loaded_ = false;
  }

  // Under the network's lock.
  bool onScreen() const { return shown_ && loaded_ && !destroyed_; }
  AdPosition position() const { return position_; }

 private:
  void setShown(bool shown) {
    std::lock_guard lock(network_.mutex_);
    // Kept apart from loaded_: a banner shown before its load finishes appears as soon as the load
    // succeeds.
    if (!destroyed_) shown_ = shown;
  }

  SimulatedAdNetwork& network_;
  const std::string adUnitId_;
  const AdPosition position_;
  uint64_t load_ = 0;
  bool loaded_ = false;
  bool shown_ = false;
  bool destroyed_ = false;
};

// --- The rewarded video ---

class SimulatedAdNetwork::Video : public RewardBasedVideoAd, public std::enable_shared_from_this<Video> {
 public:
  explicit Video(SimulatedAdNetwork& network) : network_(network) {}

  void loadAd(const AdRequest& request, const std::string& adUnitId) override {
    uint64_t load;
    {
      std::lock_guard lock(network_.mutex_);
      load = ++load_;
      // A video loaded earlier is given up at once, even if the new load then fails; one already
      // playing goes on.
      loadedUnit_.reset();
    }
    std::weak_ptr<Video> weak = shared_from_this();
    network_.deliverLater([weak, load, request, adUnitId, &network = network_] {
      std::shared_ptr<Video> self = weak.lock();
      if (!self) return;
      std::optional<std::string> failure = network.answer(request);
      {
        std::lock_guard lock(network.mutex_);
        if (self->load_ != load) return;  // a later load replaced this one
        if (!failure) self->loadedUnit_ = adUnitId;
      }
      if (failure)
        self->OnAdFailedToLoad.raise(*failure);
      else
        self->OnAdLoaded.raise();
    });
  }

  bool isLoaded() const override {
    std::lock_guard lock(network_.mutex_);
    return loadedUnit_.has_value();
  }

  void show() override {
    std::lock_guard lock(network_.mutex_);
    if (!loadedUnit_ || playing_) return;
    // Showing uses the loaded video up, so the next show needs another loadAd. The length is
    // copied here for the reward check.
    playing_ = VideoOnScreen{*loadedUnit_, network_.settings_.videoLength, 0};
    loadedUnit_.reset();
  }

  // Under the network's lock.
  std::optional<VideoOnScreen> playing_;

  // Ends the video and reports it. With a length of 5 s, closing at 4.2 s raises only the closed
  // event, closing at 5.1 s the reward and then closed. A second call finds nothing playing and
  // raises nothing.
  void close() {
    bool rewarded;
    {
      std::lock_guard lock(network_.mutex_);
      if (!playing_) return;
      rewarded = playing_->rewardEarned();
      playing_.reset();
    }
    std::weak_ptr<Video> weak = shared_from_this();
    // One task, at once: the reward is raised before the closed event, never after it.
    network_.threads_.post({}, [weak, rewarded] {
      std::shared_ptr<Video> self = weak.lock();
      if (!self) return;
      if (rewarded) self->OnAdRewarded.raise();
      self->OnAdClosed.raise();
    });
  }

 private:
  SimulatedAdNetwork& network_;
  uint64_t load_ = 0;
  std::optional<std::string> loadedUnit_;
};

// --- The network ---

SimulatedAdNetwork::SimulatedAdNetwork(Engine& engine, AdNetworkSettings settings, Reachability reachable)
    : engine_(engine),
      settings_(settings),
      reachable_(std::move(reachable)),
      random_(settings.randomStart ? static_cast<uint32_t>(settings.randomStart) : std::random_device{}()),
      video_(std::make_shared<Video>(*this)) {}

SimulatedAdNetwork::~SimulatedAdNetwork() {
  // The tasks refer to this object, so the threads must end before its members are destroyed.
  threads_.stop();
}

void SimulatedAdNetwork::initialize(const std::string& applicationId) {
  std::lock_guard lock(mutex_);
  applicationId_ = applicationId;
  initialized_ = true;
}

bool SimulatedAdNetwork::isInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

std::shared_ptr<BannerView> SimulatedAdNetwork::createBanner(const std::string& adUnitId, AdSize,
                                                             AdPosition position) {
  auto banner = std::make_shared<Banner>(*this, adUnitId, position);
  std::lock_guard lock(mutex_);
  // The network holds banners weakly and their owners decide how long they live; entries of
  // released ones are cleared out here.
  std::erase_if(banners_, [](const std::weak_ptr<Banner>& b) { return b.expired(); });
  banners_.push_back(banner);
  return banner;
}

RewardBasedVideoAd& SimulatedAdNetwork::rewardBasedVideo() {
  return *video_;
}

std::optional<AdPosition> SimulatedAdNetwork::bannerOnScreen() const {
  std::lock_guard lock(mutex_);
  // With several banners on screen, the one created first gives the position.
  for (const std::weak_ptr<Banner>& weak : banners_)
    if (std::shared_ptr<Banner> banner = weak.lock(); banner && banner->onScreen()) return banner->position();
  return std::nullopt;
}

std::optional<VideoOnScreen> SimulatedAdNetwork::video() const {
  std::lock_guard lock(mutex_);
  return video_->playing_;
}

void SimulatedAdNetwork::closeVideo() {
  video_->close();
}

void SimulatedAdNetwork::frameEnded() {
  {
    std::lock_guard lock(mutex_);
    // Unscaled time, so slowing or pausing the game's clock does not hold up the video. The count
    // runs on past the length until the video is closed.
    if (video_->playing_) video_->playing_->watched += engine_.time().unscaledDeltaTime;
  }
  // Called after the mutex is released, since the tasks lock it themselves.
  threads_.runDue();
}

bool SimulatedAdNetwork::waitUntilIdle(float timeout) {
  return threads_.waitUntilIdle(
      std::chrono::duration_cast<DelayedTaskThreads::Clock::duration>(std::chrono::duration<float>(timeout)));
}

// Gives the failure message, or nothing for success. The two draws are separate: with fail 0.1 and
// fill 0.8, about 10% time out, 20% of the remaining 90% get no ad, and about 72% succeed.
std::optional<std::string> SimulatedAdNetwork::answer(const AdRequest&) {
  // An empty reachability function counts as connected; it is called before locking, so it does
  // not run under the network's mutex.
  if (reachable_ && !reachable_()) return "Network error: no connection";
  std::lock_guard lock(mutex_);
  if (!initialized_) return "Internal error: the ad client is not initialised";
  std::uniform_real_distribution<float> share(0.0f, 1.0f);
  if (share(random_) < settings_.fail) return "Network error: the request timed out";
  if (share(random_) >= settings_.fill) return "No fill: there is no ad for this request";
  return std::nullopt;
}

void SimulatedAdNetwork::deliverLater(std::function<void()> task) {
  auto delay = std::chrono::duration_cast<DelayedTaskThreads::Clock::duration>(
      std::chrono::duration<float>(settings_.latency));
  // The latency is the same for each request, so answers fall due in the order they were asked
  // for, though several workers may run them at the same time.
  threads_.post(delay, std::move(task));
}

}  // namespace barn
