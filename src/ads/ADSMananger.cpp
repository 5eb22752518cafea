#include "ads/ADSMananger.h"

#include <array>
#include <mutex>
#include <vector>

#include "ads/MainThreadWorker.h"
#include "audio/SoundManager.h"
#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOLogoHoofrun.h"
#include "platform/animation/Animator.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "ui/UIManager.h"

namespace barn {

namespace {

using Placement = ADSMananger::Placement;
constexpr size_t kPlacements = 3;

// What each placement writes to the overlay.
struct PlacementText {
  const char* name;
  const char* prefix;
  const char* loaded;
  const char* requested;
};
constexpr std::array<PlacementText, kPlacements> kText{{
    {"PlayContinue", "Ressurection", "Ressurection AdLoaded", "Finish RequestRewardBasedVideo PlayContinue"},
    {"DoubleCoins", "DoubleCoins", "DoubleCoins AdLoaded", "Finish RequestRewardBasedVideo DoubleCoins"},
    {"StageSkip", "StageSkip", "stageSkip AdLoaded", "Finish RequestRewardBasedVideo StageSkip"},
}};

size_t indexOf(Placement placement) {
  return static_cast<size_t>(placement);
}

// A developer message for the debug overlay (the log when the overlay is off); safe from any thread.
void overlayLine(const std::string& text) {
  UIManager::DebugScreenAddSharedMessage(text);
}

// The handlers this component registered on the shared video for one request of a placement.
struct Registration {
  AdEvent<>::HandlerId rewarded = 0;
  AdEvent<>::HandlerId closed = 0;
  AdEvent<>::HandlerId loaded = 0;
  AdEvent<std::string>::HandlerId failed = 0;
};

}  // namespace

// Everything the client's handlers may touch besides the client and the shared job queue.
struct ADSMananger::Shared {
  std::mutex mutex;
  Flags flags;
  bool gone = false;            // the component has been destroyed: handlers do nothing
  AdsClient* client = nullptr;  // set on creation, before any handler exists
  Ref<ADSMananger> owner;       // set on creation; only copied off the main thread
  std::shared_ptr<BannerView> banner;
  AdEvent<>::HandlerId bannerLoaded = 0;
  std::array<RewardBasedVideoAd*, kPlacements> slots{};
  std::array<std::vector<Registration>, kPlacements> registrations;

  // Detaches this component's handlers of a placement (under the lock). Nothing for an empty slot.
  void reset(size_t placement) {
    RewardBasedVideoAd* video = slots[placement];
    if (!video) return;
    for (const Registration& r : registrations[placement]) {
      video->OnAdLoaded.remove(r.loaded);
      video->OnAdRewarded.remove(r.rewarded);
      video->OnAdFailedToLoad.remove(r.failed);
      video->OnAdClosed.remove(r.closed);
    }
    registrations[placement].clear();
    slots[placement] = &client->rewardBasedVideo();
  }
};

namespace {

using Shared = ADSMananger::Shared;

// Runs `work` on the main thread at the next drain of the job queue, only if the component that
// made `shared` is still alive then. Safe from any thread.
void onMainThread(const std::shared_ptr<Shared>& shared, std::function<void(ADSMananger&, UIManager*)> work) {
  MainThreadWorker::AddSharedJob([owner = shared->owner, work = std::move(work)] {
    if (ADSMananger* ads = owner.get()) work(*ads, UIManager::instance.get());
  });
}

// The revive reward, on the main thread: the sub-stage reloads with the continue mark set.
void revive() {
  GameManager* game = GameManager::instance.get();
  if (!game) return;
  game->ReloadScene(0.4f);
  if (SOLogoHoofrun* progress = game->soLogoHoofrun) {
    progress->boolNextLevel = true;
    progress->lockedLevel = game->intSubFases;
  }
  log().info("Metodo: RessurectionVideo");
  game->ShowLoadingScreen();
}

// The stage-skip reward, on the main thread: the next scene opens with the bookkeeping of a won C.
void skipStage(Engine& engine) {
  GameManager* game = GameManager::instance.get();
  if (!game) return;
  game->EndGameCoinsSo();
  game->NextScene();
  game->AddLevelIntSubFase3();
  log().info("Metodo: SkipNextLevel");
  // Only over a scene change: without a next scene (the last level) the loading screen would
  // never lift, and the level's end pop-up is what shows.
  if (!game->lastLevel && engine.isInBuildList(game->nextScene)) game->ShowLoadingScreen();
}

// --- Handlers: on the client's threads ---

void handleBannerLoaded(const std::shared_ptr<Shared>& shared) {
  std::lock_guard lock(shared->mutex);
  if (shared->gone) return;
  overlayLine("Banner Loaded. Show!");
  if (shared->flags.bannerAdEnabled && shared->banner) shared->banner->show();
}

void handleLoaded(const std::shared_ptr<Shared>& shared, size_t placement) {
  bool shown = false;
  bool offered = false;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->gone) return;
    overlayLine(kText[placement].loaded);
    shared->flags.videoAdIsLoading = false;
    // Tested and cleared under the lock that TryToShowVideoAd holds: the video is shown once.
    if (shared->flags.canShowRewardedAd) {
      shared->flags.canShowRewardedAd = false;
      if (RewardBasedVideoAd* video = shared->slots[placement]) video->show();
      shown = true;
    }
    offered = shared->flags.oneTap && placement != indexOf(Placement::StageSkip);
  }
  if (!shown && !offered) return;
  onMainThread(shared, [shown, offered, placement](ADSMananger&, UIManager* hud) {
    if (!hud) return;
    if (shown) hud->SetLoadingAdCancelButtonActive(false);
    // A video that loads makes its button usable again (after a failure or a start offline),
    // as long as a reward may still be paid; queued like DisableAdButtons, so they keep their order.
    if (offered)
      MainThreadWorker::AddSharedJob([hud = Ref<UIManager>(hud), placement] {
        if (!hud) return;
        const Ref<Button>& button =
            placement == indexOf(Placement::PlayContinue) ? hud->btAdRessurection : hud->btAdDoubleCoins;
        if (button) button->interactable = true;
      });
  });
}

void handleRewarded(const std::shared_ptr<Shared>& shared, size_t placement) {
  bool pay = false;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->gone) return;
    ADSMananger::Flags& flags = shared->flags;
    flags.videoAdEnabled = false;
    flags.videoAdIsLoading = false;
    switch (static_cast<Placement>(placement)) {
      case Placement::PlayContinue:
        overlayLine("Ressurection Reward Start");
        pay = flags.oneTap;
        flags.oneTap = false;
        if (pay) overlayLine("Ressurection Reward Given");
        break;
      case Placement::DoubleCoins:
        overlayLine("Give DoubleCoins Reward");
        flags.canShowRewardedAd = false;
        flags.activeDoubleCoins = true;  // paid by the frame step, once: it tests oneTap
        break;
      case Placement::StageSkip:
        overlayLine("Give StageSkip Reward");
        pay = flags.oneTap && !flags.stageSkipGiven;
        if (pay) flags.stageSkipGiven = true;
        break;
    }
    // Its closed event then reaches no handler of this placement.
    shared->reset(placement);
  }
  onMainThread(shared, [pay, placement](ADSMananger& ads, UIManager* hud) {
    if (hud) hud->ShowPopupAdLoading(false);
    if (!pay) return;
    if (placement == indexOf(Placement::PlayContinue)) revive();
    if (placement == indexOf(Placement::StageSkip)) skipStage(ads.engine());
  });
}

void handleClosed(const std::shared_ptr<Shared>& shared, size_t placement) {
  bool requestAgain = false;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->gone) return;
    shared->flags.canShowRewardedAd = false;
    requestAgain = shared->flags.videoAdEnabled;
    shared->reset(placement);
  }
  onMainThread(shared, [requestAgain, placement](ADSMananger& ads, UIManager* hud) {
    if (hud) {
      hud->ShowPopupAdLoading(false);
      if (placement == indexOf(Placement::PlayContinue)) {
        hud->desabledTime = true;  // the death countdown resumes
        hud->SetActiveClockTime(true);
      }
    }
    if (requestAgain) ads.RequestRewardBasedVideo(kText[placement].name);
  });
}

void handleFailedToLoad(const std::shared_ptr<Shared>& shared, const std::string& message) {
  bool waiting = false;
  {
    std::lock_guard lock(shared->mutex);
    if (shared->gone) return;
    shared->flags.videoAdIsLoading = false;
    waiting = std::exchange(shared->flags.canShowRewardedAd, false);
  }
  overlayLine("VideoAdFailedToLoad\n" + message);
  if (waiting) overlayLine("Show VideoAdFailedToLoad PopUp");
  onMainThread(shared, [waiting, message](ADSMananger&, UIManager* hud) {
    if (!hud) return;
    hud->DisableAdButtons();
    if (waiting) {
      hud->ShowPopupAdErrorMessage(true, message);
      hud->ShowPopupAdLoading(false);
    }
  });
}

}  // namespace

// --- The component, on the main thread ---

ADSMananger::ADSMananger() : shared_(std::make_shared<Shared>()) {}

ADSMananger::~ADSMananger() = default;

void ADSMananger::reflect(TypeBuilder<ADSMananger>& type) {
  type.field("testingAds", &ADSMananger::testingAds)
      .field("gameAppId", &ADSMananger::gameAppId)
      .field("bannerId", &ADSMananger::bannerId)
      .field("ressurectionVideoId", &ADSMananger::ressurectionVideoId)
      .field("doubleCoinsVideoId", &ADSMananger::doubleCoinsVideoId)
      .field("stageSkipVideoId", &ADSMananger::stageSkipVideoId)
      .field("testGameAppId", &ADSMananger::testGameAppId)
      .field("testBannerId", &ADSMananger::testBannerId)
      .field("testRewardedVideoId", &ADSMananger::testRewardedVideoId)
      .field("testDeviceId", &ADSMananger::testDeviceId)
      .field("offlineMessage", &ADSMananger::offlineMessage)
      .operation("RequestRewardBasedVideo", &ADSMananger::RequestRewardBasedVideo)
      .operation("ShowRewardedVideoAd", &ADSMananger::ShowRewardedVideoAd)
      .operation("TryToShowVideoAd", &ADSMananger::TryToShowVideoAd)
      .operation("CancelVideoAdDisplay", &ADSMananger::CancelVideoAdDisplay)
      .operation("DestroyBannerAd", &ADSMananger::DestroyBannerAd)
      .operation("HideBannerAd", &ADSMananger::HideBannerAd)
      .operation("ShowBannerAd", &ADSMananger::ShowBannerAd)
      .operation("RenewAds", &ADSMananger::RenewAds);
}

std::optional<Placement> ADSMananger::placementNamed(std::string_view name) {
  for (size_t i = 0; i < kPlacements; ++i)
    if (name == kText[i].name) return static_cast<Placement>(i);
  return std::nullopt;
}

ADSMananger::Flags ADSMananger::flags() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->flags;
}

BannerView* ADSMananger::ingameBannerView() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->banner.get();
}

RewardBasedVideoAd* ADSMananger::rewardBasedVideo(Placement placement) const {
  std::lock_guard lock(shared_->mutex);
  return shared_->slots[indexOf(placement)];
}

AdsClient* ADSMananger::client() const {
  return shared_->client;
}

bool ADSMananger::internetReachable() const {
  Device* device = engine().system<Device>();
  return device && device->internetReachable();
}

AdRequest ADSMananger::buildRequest() const {
  AdRequest::Builder builder;
  if (testingAds) builder.addTestDevice(testDeviceId);
  return builder.build();
}

void ADSMananger::onCreate() {
  claimInstance(instance, this);
  if (testingAds) {
    gameAppId = testGameAppId;
    bannerId = testBannerId;
    ressurectionVideoId = doubleCoinsVideoId = stageSkipVideoId = testRewardedVideoId;
  }
  shared_->owner = Ref<ADSMananger>(this);
  shared_->client = engine().system<AdsClient>();
  if (!shared_->client) log().error("ADSMananger: the engine has no ad client; no ads in this scene");
}

void ADSMananger::onStart() {
  if (!internetReachable()) {
    overlayLine("ADSManager Start() says 'No internet connection'.\nDisabling video-ad buttons.");
    if (UIManager* hud = UIManager::instance.get()) hud->DisableAdButtons();
  }
  AdNetworkStart();
  RequestInGameBanner();
  GameManager* game = GameManager::instance.get();
  if (game && game->soLogoHoofrun && game->soLogoHoofrun->lockedLevel == game->intSubFases)
    game->soLogoHoofrun->boolNextLevel = true;
}

void ADSMananger::AdNetworkStart() {
  AdsClient* ads = client();
  if (!ads) return;
  // The flag is for the run; a client of its own (a new engine) is initialised again.
  if (!initialized || !ads->isInitialized()) {
    ads->initialize(gameAppId);
    initialized = true;
  }
  bool online = internetReachable();
  std::lock_guard lock(shared_->mutex);
  shared_->flags.bannerAdEnabled = online;
  shared_->flags.videoAdEnabled = online;
}

void ADSMananger::RequestInGameBanner() {
  overlayLine("RequestIngameBanner()");
  AdsClient* ads = client();
  if (!internetReachable() || !ads) {
    overlayLine("Impossible to load Ad.\nNo internet connection.");
    return;
  }
  std::shared_ptr<BannerView> banner = ads->createBanner(bannerId, AdSize::SmartBanner, AdPosition::Bottom);
  AdRequest request = buildRequest();
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->banner) {  // a banner asked for again replaces the old one
      shared_->banner->OnAdLoaded.remove(shared_->bannerLoaded);
      shared_->banner->destroy();
    }
    shared_->banner = banner;
    shared_->bannerLoaded = banner->OnAdLoaded.add([shared = shared_] { handleBannerLoaded(shared); });
  }
  banner->loadAd(request);
  overlayLine("IngameBanner Requested.");
}

void ADSMananger::DestroyBannerAd() {
  std::lock_guard lock(shared_->mutex);
  if (!shared_->banner) return;
  shared_->banner->OnAdLoaded.remove(shared_->bannerLoaded);
  shared_->banner->hide();
  shared_->banner->destroy();
}

void ADSMananger::HideBannerAd() {
  std::lock_guard lock(shared_->mutex);
  shared_->flags.bannerAdEnabled = false;
  if (shared_->banner) shared_->banner->hide();
}

void ADSMananger::ShowBannerAd() {
  std::lock_guard lock(shared_->mutex);
  shared_->flags.bannerAdEnabled = true;
  if (shared_->banner) shared_->banner->show();
}

void ADSMananger::RequestRewardBasedVideo(std::string videoAdName) {
  overlayLine("Start RequestRewardBasedVideo");
  {
    // A video request always takes the banner off the screen, also when it loads later.
    std::lock_guard lock(shared_->mutex);
    shared_->flags.bannerAdEnabled = false;
    if (shared_->banner) shared_->banner->hide();
  }
  UIManager* hud = UIManager::instance.get();
  AdsClient* ads = client();
  if (!internetReachable() || !ads) {
    overlayLine("Impossible to load video-ad.\nNo network reachability.");
    if (hud) hud->DisableAdButtons();
    // A player waiting for this video would otherwise wait behind the loading pop-up for good.
    bool waiting = false;
    {
      std::lock_guard lock(shared_->mutex);
      waiting = std::exchange(shared_->flags.canShowRewardedAd, false);
    }
    if (waiting && hud) {
      overlayLine("Show VideoAdFailedToLoad PopUp");
      hud->ShowPopupAdErrorMessage(true, offlineMessage);
      hud->ShowPopupAdLoading(false);
    }
    return;
  }
  AdRequest request = buildRequest();
  std::optional<Placement> placement = placementNamed(videoAdName);
  if (!placement) {
    log().error("Não existe 'RewardBasedVideoAd' do tipo: " + videoAdName +
                ". Tente 'PlayContinue', 'DoubleCoins' Ou 'StageSkip'");
    return;
  }
  size_t index = indexOf(*placement);
  const std::string& unit = *placement == Placement::PlayContinue  ? ressurectionVideoId
                            : *placement == Placement::DoubleCoins ? doubleCoinsVideoId
                                                                   : stageSkipVideoId;
  RewardBasedVideoAd& video = ads->rewardBasedVideo();
  {
    std::lock_guard lock(shared_->mutex);
    shared_->flags.videoAdIsLoading = true;
    shared_->slots[index] = &video;
    std::shared_ptr<Shared> shared = shared_;
    Registration r;
    r.rewarded = video.OnAdRewarded.add([shared, index] { handleRewarded(shared, index); });
    r.closed = video.OnAdClosed.add([shared, index] { handleClosed(shared, index); });
    r.loaded = video.OnAdLoaded.add([shared, index] { handleLoaded(shared, index); });
    r.failed = video.OnAdFailedToLoad.add([shared](const std::string& m) { handleFailedToLoad(shared, m); });
    shared_->registrations[index].push_back(r);
  }
  video.loadAd(request, unit);
  overlayLine(kText[index].requested);
}

void ADSMananger::ShowRewardedVideoAd(std::string videoAdName) {
  TryToShowVideoAd(std::move(videoAdName));
}

void ADSMananger::TryToShowVideoAd(std::string videoAdName) {
  overlayLine("TryToShowVideoAd()");
  std::optional<Placement> placement = placementNamed(videoAdName);
  if (!placement) {
    log().error("Não existe 'RewardBasedVideoAd' do tipo: " + videoAdName +
                ". Tente 'PlayContinue', 'DoubleCoins'OU 'StageSkip' ");
    overlayLine("Não existe 'RewardBasedVideoAd'\ndo tipo " + videoAdName + ".");
    return;
  }
  size_t index = indexOf(*placement);
  const std::string prefix = kText[index].prefix;
  if (UIManager* hud = UIManager::instance.get()) hud->ShowPopupAdLoading(true);
  bool request = false;
  {
    // One lock with the loaded handler: either it finds the wish and shows the video, or the
    // video is found loaded here and shown now, never both and never neither.
    std::lock_guard lock(shared_->mutex);
    shared_->flags.canShowRewardedAd = true;
    RewardBasedVideoAd* video = shared_->slots[index];
    if (video && video->isLoaded()) {
      overlayLine(prefix + " Ad is loaded? YES\nShow Ad!");
      shared_->flags.canShowRewardedAd = false;
      video->show();
    } else if (shared_->flags.videoAdIsLoading) {
      overlayLine(prefix + " Ad isn't loaded yet.");
    } else {
      overlayLine(prefix + " Ad is loading? NO\nRequestRewardVideoAd");
      shared_->reset(index);
      request = true;
    }
  }
  if (request) RequestRewardBasedVideo(std::move(videoAdName));
}

void ADSMananger::CancelVideoAdDisplay() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->flags.canShowRewardedAd = false;
  }
  overlayLine("Ad Loading Interrupted by player!\n(Not really, just disabled showing.)");
  // The player gave up waiting: the pop-up goes and, after a death, the countdown that was held
  // for the video runs again.
  if (UIManager* hud = UIManager::instance.get()) {
    hud->ShowPopupAdLoading(false);
    hud->CloseAdFailedToLoadPopUp();
  }
}

void ADSMananger::ResetRessurectionAd() {
  std::lock_guard lock(shared_->mutex);
  shared_->reset(indexOf(Placement::PlayContinue));
}

void ADSMananger::ResetDoubleCoinsAd() {
  std::lock_guard lock(shared_->mutex);
  shared_->reset(indexOf(Placement::DoubleCoins));
}

void ADSMananger::ResetStageSkipAd() {
  std::lock_guard lock(shared_->mutex);
  shared_->reset(indexOf(Placement::StageSkip));
}

void ADSMananger::RenewAds() {
  {
    std::lock_guard lock(shared_->mutex);
    shared_->flags.canShowRewardedAd = false;
  }
  DestroyBannerAd();
  ResetRessurectionAd();
  ResetDoubleCoinsAd();
  ResetStageSkipAd();
}

void ADSMananger::onUpdate() {
  bool pay = false;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->flags.activeDoubleCoins && shared_->flags.oneTap) {
      shared_->flags.activeDoubleCoins = false;
      shared_->flags.oneTap = false;
      pay = true;
    }
  }
  if (pay) startSequence(ActiveDoubleCoinsOneTap());
}

Sequence ADSMananger::ActiveDoubleCoinsOneTap() {
  if (GameManager* game = GameManager::instance.get()) game->DoubleCoins();
  co_await wait(0.3f);
  if (SoundManager* sound = SoundManager::instance.get()) sound->DoubleCoins();
  if (UIManager* hud = UIManager::instance.get()) {
    hud->WinActiveAnimButton(false);
    if (Animator* background = hud->anWinBackGround.get()) {
      background->setEnabled(true);
      background->play("WinButtonAdsDesabilited");
    }
    if (Text* purse = hud->textTimeAfterWinActualCoins.get(); purse && JsonLoad::instance)
      purse->SetText(std::to_string(JsonLoad::instance->valores.actualCoins));
  }
  log().info(std::string("OneTap: ") + (flags().oneTap ? "True" : "False"));
}

void ADSMananger::onDestroy() {
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->gone) return;
    shared_->gone = true;
  }
  // Whatever way the scene goes, its banner leaves the screen and no handler stays behind.
  if (!shared_->client) return;
  DestroyBannerAd();
  ResetRessurectionAd();
  ResetDoubleCoinsAd();
  ResetStageSkipAd();
}

}  // namespace barn
