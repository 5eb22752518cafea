/*
 * Checks the simulated ad network in two parts: the parser of its command-line settings, and the
 * events it raises from threads of its own. The fixture builds a network over an engine and
 * subscribes a locked log to the shared video. Tests then load, show and close ads from the test
 * thread. Answers arrive elsewhere, so a test calls settle() before it reads what was logged, and
 * log.take() empties the log so that the next check sees just the newer events.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/runtime/Engine.h"

namespace barn {
namespace {

// --- Settings from the command line ---

TEST(AdNetworkSettingsTest, ReadsAnySubsetAndRefusesWhatDoesNotFit) {
  std::string error;
  std::optional<AdNetworkSettings> all =
      parseAdNetworkSettings("fill=0.8,latency=1.5,fail=0.1,video=3", &error);
  ASSERT_TRUE(all) << error;
  EXPECT_FLOAT_EQ(all->fill, 0.8f);
  EXPECT_FLOAT_EQ(all->latency, 1.5f);
  EXPECT_FLOAT_EQ(all->fail, 0.1f);
  EXPECT_FLOAT_EQ(all->videoLength, 3.0f);
  // A key that is left out keeps its default, so this text changes fail and leaves fill as a
  // default-constructed AdNetworkSettings has it.
  std::optional<AdNetworkSettings> some = parseAdNetworkSettings("fail=1", &error);
  ASSERT_TRUE(some);
  EXPECT_FLOAT_EQ(some->fail, 1.0f);
  EXPECT_FLOAT_EQ(some->fill, AdNetworkSettings{}.fill);

  struct Case {
    const char* text;
    const char* complaint;
  };
  // "0.5x" starts with a valid number, so the parser has to notice the leftover text. "nan" needs
  // its own refusal because every ordered comparison with NaN is false, and a check such as value
  // < 0 || value > 1 would let it pass.
  for (Case c : std::initializer_list<Case>{{"fill=1.5", "between 0 and 1"},
                                            {"latency=-1", "between 0 and 60"},
                                            {"fill=lots", "not a number"},
                                            {"fill=", "not a number"},
                                            {"fill=0.5x", "not a number"},
                                            {"fill=nan", "not a number"},
                                            {"speed=2", "unknown key 'speed'"},
                                            {"fill", "not KEY=VALUE"}}) {
    // Without this, a message left by the previous case could satisfy the search below.
    error.clear();
    EXPECT_FALSE(parseAdNetworkSettings(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.complaint), std::string::npos) << c.text << ": " << error;
  }
}

// --- The network's events, on its own threads ---

// Records the events of the shared video as they arrive, with whether they came on the main thread.
struct EventLog {
  // Held by add() and take(), because the network's threads append while the test thread drains
  // the list.
  std::mutex mutex;
  std::vector<std::string> events;
  // Once set it stays set, even across take(), so one check at the end of a test covers its
  // earlier events too.
  bool onMainThread = false;
  std::thread::id main = std::this_thread::get_id();

  // The callback copies the name but keeps a plain pointer to this log, so the log has to outlive
  // the network that holds the callback.
  std::function<void()> recorder(std::string name) {
    return [this, name] { add(name); };
  }
  void add(const std::string& name) {
    std::lock_guard lock(mutex);
    events.push_back(name);
    if (std::this_thread::get_id() == main) onMainThread = true;
  }
  std::vector<std::string> take() {
    std::lock_guard lock(mutex);
    // Hands over the old list and leaves an empty one under a single lock, so no event is lost or
    // reported twice.
    return std::exchange(events, {});
  }
};

class SimulatedAdNetworkThreadTest : public ::testing::Test {
 protected:
  // Each call replaces the previous network, so the handlers are subscribed anew on the new one's
  // video. With initialise false the handlers are still added, which lets a test see the failure
  // event.
  SimulatedAdNetwork& make(AdNetworkSettings settings, bool initialise = true) {
    settings.randomStart = 7;
    // The connection is asked for through a callback, so a change to online is seen at the next
    // call. It is atomic because that call may come from another thread.
    network = std::make_unique<SimulatedAdNetwork>(engine, settings, [this] { return online.load(); });
    if (initialise) network->initialize("app");
    RewardBasedVideoAd& video = network->rewardBasedVideo();
    video.OnAdLoaded.add(log.recorder("loaded"));
    video.OnAdRewarded.add(log.recorder("rewarded"));
    video.OnAdClosed.add(log.recorder("closed"));
    video.OnAdFailedToLoad.add([this](const std::string& message) { log.add("failed: " + message); });
    return *network;
  }
  // ASSERT_TRUE in a helper returns from the helper alone: a timeout marks the test as failed, but
  // the calling test carries on.
  void settle() { ASSERT_TRUE(network->waitUntilIdle(5.0f)) << "the network did not answer"; }
  // Plays the shown video for `seconds` of frame time (the network is not one of the engine's
  // systems here, so its end of frame is called by hand).
  void watch(float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) {
      engine.frame(0.1f);
      network->frameEnded();
    }
  }

  // Members are destroyed in reverse order, so the network goes first, while the engine, the flag
  // and the log that it refers to still exist.
  Engine engine;
  std::atomic<bool> online{true};
  EventLog log;
  std::unique_ptr<SimulatedAdNetwork> network;
};

TEST_F(SimulatedAdNetworkThreadTest, WatchedVideoRaisesItsRewardBeforeItsClosedEventOffTheMainThread) {
  SimulatedAdNetwork& ads = make({.fill = 1, .latency = 0, .fail = 0, .videoLength = 1});
  RewardBasedVideoAd& video = ads.rewardBasedVideo();
  EXPECT_FALSE(video.isLoaded());
  video.loadAd(AdRequest::Builder().addTestDevice("0123456789ABCDEF0123456789ABCDEF").build(), "unit");
  settle();
  EXPECT_EQ(log.take(), std::vector<std::string>{"loaded"});
  EXPECT_TRUE(video.isLoaded());

  video.show();
  EXPECT_FALSE(video.isLoaded()) << "a shown video is used up";
  ASSERT_TRUE(ads.video());
  EXPECT_EQ(ads.video()->adUnitId, "unit");
  // Steps of 0.1 s begin at 0, 0.1 and so on up to 1.0, which makes eleven frames or 1.1 s, just
  // past the video's length of 1 s.
  watch(1.05f);
  EXPECT_TRUE(ads.video()->rewardEarned());
  ads.closeVideo();
  EXPECT_FALSE(ads.video());
  settle();
  // Comparing the whole list checks the order and also that neither event came twice.
  EXPECT_EQ(log.take(), (std::vector<std::string>{"rewarded", "closed"}));
  EXPECT_FALSE(log.onMainThread) << "events must come on the client's threads";
}

TEST_F(SimulatedAdNetworkThreadTest, VideoClosedEarlyEarnsNothingAndShowWithoutAVideoDoesNothing) {
  SimulatedAdNetwork& ads = make({.fill = 1, .latency = 0, .fail = 0, .videoLength = 5});
  RewardBasedVideoAd& video = ads.rewardBasedVideo();
  video.show();
  EXPECT_FALSE(ads.video());
  video.loadAd({}, "unit");
  settle();
  // Drops the "loaded" event, so the last check sees just what closing raises.
  log.take();
  video.show();
  watch(2);
  EXPECT_FALSE(ads.video()->rewardEarned());
  ads.closeVideo();
  ads.closeVideo();  // a second close has nothing to close
  settle();
  // One entry proves two things: two of five seconds earned no reward, and the second close raised
  // nothing.
  EXPECT_EQ(log.take(), std::vector<std::string>{"closed"});
}

TEST_F(SimulatedAdNetworkThreadTest, RequestsFailWithTheReasonTheSettingsOrTheConnectionGive) {
  struct Case {
    AdNetworkSettings settings;
    bool online;
    bool initialise;
    const char* reason;
  };
  for (Case c :
       std::initializer_list<Case>{{{.fill = 0, .latency = 0}, true, true, "No fill"},
                                   {{.fill = 1, .latency = 0, .fail = 1}, true, true, "Network error"},
                                   {{.fill = 1, .latency = 0}, false, true, "no connection"},
                                   {{.fill = 1, .latency = 0}, true, false, "not initialised"}}) {
    SCOPED_TRACE(c.reason);
    online = c.online;
    SimulatedAdNetwork& ads = make(c.settings, c.initialise);
    ads.rewardBasedVideo().loadAd({}, "unit");
    settle();
    std::vector<std::string> events = log.take();
    // Stops here when the list is empty, because the next line reads its first element.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].find(c.reason), std::string::npos) << events[0];
    EXPECT_FALSE(ads.rewardBasedVideo().isLoaded());
  }
}

TEST_F(SimulatedAdNetworkThreadTest, ALaterLoadReplacesTheOneInFlight) {
  // The delay keeps the first request unanswered while the second is made. A single "loaded" then
  // shows that the first answer was dropped.
  SimulatedAdNetwork& ads = make({.fill = 1, .latency = 0.05f});
  ads.rewardBasedVideo().loadAd({}, "first");
  ads.rewardBasedVideo().loadAd({}, "second");
  settle();
  EXPECT_EQ(log.take(), std::vector<std::string>{"loaded"});
  ads.rewardBasedVideo().show();
  ASSERT_TRUE(ads.video());
  EXPECT_EQ(ads.video()->adUnitId, "second");
}

TEST_F(SimulatedAdNetworkThreadTest, BannerIsOnScreenOnlyLoadedShownAndNotDestroyed) {
  SimulatedAdNetwork& ads = make({.fill = 1, .latency = 0});
  std::shared_ptr<BannerView> banner = ads.createBanner("banner", AdSize::SmartBanner, AdPosition::Bottom);
  std::atomic<int> loaded{0};
  banner->OnAdLoaded.add([&loaded] { ++loaded; });
  banner->show();
  EXPECT_FALSE(ads.bannerOnScreen()) << "nothing to show before it loads";
  // No second show() follows: the one made before loading still counts, and the banner appears
  // once it has loaded.
  banner->loadAd({});
  settle();
  EXPECT_EQ(loaded.load(), 1);
  EXPECT_EQ(ads.bannerOnScreen(), AdPosition::Bottom);
  banner->hide();
  EXPECT_FALSE(ads.bannerOnScreen());
  // Shown again so that destroy() has a visible banner to take down.
  banner->show();
  banner->destroy();
  banner->show();
  EXPECT_FALSE(ads.bannerOnScreen()) << "a destroyed banner never shows again";
  banner->loadAd({});
  settle();
  EXPECT_EQ(loaded.load(), 1) << "a destroyed banner loads nothing";
}

// Handlers added and removed from several threads while the network raises events: the lists
// stay whole (ThreadSanitizer watches), and what is removed is gone.
TEST_F(SimulatedAdNetworkThreadTest, HandlersComeAndGoWhileEventsArrive) {
  SimulatedAdNetwork& ads = make({.fill = 1, .latency = 0});
  RewardBasedVideoAd& video = ads.rewardBasedVideo();
  std::atomic<int> calls{0};
  std::vector<std::thread> threads;
  // Three threads make 600 add and remove pairs in all, competing with the network's own walks
  // over the same list.
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&video, &calls] {
      for (int i = 0; i < 200; ++i) {
        auto id = video.OnAdLoaded.add([&calls] { ++calls; });
        video.OnAdLoaded.remove(id);
        video.OnAdLoaded.remove(id);  // twice: nothing happens
      }
    });
  }
  // A later load can replace an earlier one, so the number of events raised here is not fixed and
  // not checked.
  for (int i = 0; i < 50; ++i) video.loadAd({}, "unit");
  // Joined before the count, so no thread can still have a handler on the list.
  for (std::thread& thread : threads) thread.join();
  settle();
  EXPECT_EQ(video.OnAdLoaded.handlerCount(), 1u) << "only the recorder stays";
  // Calls during the churn were legitimate, as a handler may have been on the list when an event
  // came. From zero, any call would come from a removed handler.
  calls = 0;
  video.loadAd({}, "unit");
  settle();
  EXPECT_EQ(calls.load(), 0);
}

}  // namespace
}  // namespace barn
