/*
 * Plays the shop of a real level inside the test process and checks which skins are offered, what
 * a purchase takes from the purse, and what the cards, the badge and the pop-up show afterwards.
 * Tests edit the player's record directly, or queue touches and keys that the engine takes in
 * while run() advances it in steps of 1/60 s. The game's objects are looked up through their
 * static instances at each call, so the helpers still work after a scene has been loaded again. A
 * test that edits the record by hand calls refreshCards() or a shop method before it reads the
 * display.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "game/GameManager.h"
#include "mechanics/CoinCollectable.h"
#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/content/AssetStore.h"
#include "platform/render/RenderComponents.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"
#include "player/PlayerControl.h"
#include "shop/CardShop.h"
#include "shop/ShopSistem.h"
#include "support/HeadlessGame.h"
#include "support/ScriptedPlayer.h"
#include "ui/UIManager.h"

namespace barn {
namespace {

// Ends in a space because the skin's number follows: kCards + "3/Buy" is the Buy button of the
// object "Card 3".
const std::string kCards = "Panels/Shop/Window/Card/Cards/Row/Card ";

// The shop of a real level (1A), played headless: the HUD's cards, its pop-up and its arrows.
class ShopPlayTest : public ::testing::Test {
 public:
  void SetUp() override {
    dataDir = setUpHeadlessGame(engine, BARNSLIDE_CONTENT_DIR, "shopplay");
    engine.setInputSource(&player);
    ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
    run(1.1f);  // the loading screen lifts and the shop has restored its badge
  }
  void TearDown() override { removeDataFolder(dataDir); }

  void run(float seconds) {
    // Runs whole frames until the time is reached, so 0.05 s takes 3 frames, or one more if the
    // rounding of the float sum falls short. Tests should not count on an exact number of frames.
    for (float t = 0; t < seconds; t += 1.0f / 60) engine.frame(1.0f / 60);
  }
  Valores& record() { return JsonLoad::instance->valores; }
  ShopSistem& shop() { return *ShopSistem::instance; }
  UIManager& hud() { return *UIManager::instance; }
  SceneObject& at(const std::string& path) {
    SceneObject* found = hud().object().find(path);
    // Throwing makes a wrong path fail the test with the path in the message, where a null would
    // crash it at the first use.
    if (!found) throw std::runtime_error("the HUD has no " + path);
    return *found;
  }
  // at() throws for a skin without a card; a negative number becomes a huge index in the cast and
  // throws too.
  CardShop& card(int skin) { return *shop().cardShop.at(static_cast<size_t>(skin)); }
  // The text is a price only while the skin is on sale. Otherwise it is a state, "Unlocked" or "
  // Selected".
  std::string price(int skin) { return card(skin).priceText->text; }
  // Looks at the object's own flag and not at its parents, so the buttons of a card can be checked
  // while the shop window is closed. An empty reference counts as not shown.
  bool shown(const Ref<SceneObject>& object) { return object && object->activeSelf(); }
  // Every card shows the record as it is now.
  void refreshCards() {
    for (auto& each : shop().cardShop) each->SwitcButtonPlay();
  }
  void openShop() {
    tap("InGame/TopBar/Shop");
    // Gives the window time to open before it is checked. A failed check leaves only this helper;
    // the test that called it goes on.
    run(0.4f);
    ASSERT_TRUE(at("Panels/Shop/Window").activeInHierarchy());
  }
  Vector2 centreOf(const std::string& path) {
    // The layout is computed anew at each call, so the result is the place at this moment. Ask
    // again after the row has scrolled, as an earlier point may by then lie on another card.
    UiFrame frame = UiSystem::layout(engine);
    const UiNode* node = frame.find(at(path));
    if (!node) throw std::runtime_error(path + " is not on screen");
    const Rect r = node->placement.screen;
    return {r.x + r.width / 2, r.y + r.height / 2};
  }
  void tap(const std::string& path) {
    const Vector2 where = centreOf(path);
    // A tap is a touch that begins and ends at one point. The 0.1 s that follow are at least six
    // frames, enough to take in both touches and let the button act.
    player.touches.push_back({TouchPhase::Began, where});
    player.touches.push_back({TouchPhase::Ended, where});
    run(0.1f);
  }
  // Fills the purse to the skin's price, opens the shop at its card and taps its Buy.
  void buyWithExactPurse(int skin) {
    record().actualCoins = card(skin).priceSkin;
    // The card decides in SwitcButtonPlay() whether Buy can be used, so without this call the
    // button could still be in the state of the old purse and ignore the tap.
    refreshCards();
    openShop();
    // Scrolls the row to the card, because a tap on a card outside the row's window would miss it.
    // The frames run next let the row move before tap() asks where the button is.
    hud().ValorScroolBarStart(card(skin).valorPoisitionSkinInScrollBar);
    run(0.05f);
    tap(kCards + std::to_string(skin) + "/Buy");
  }
  // Pays coins into the purse one at a time, as the level's coins do.
  void payCoins(int count) {
    for (int i = 0; i < count; ++i) {
      // The shop looks at the purse after each coin, so a price reached on the way is noticed.
      // Adding the whole sum at once would show it only the final amount.
      GameManager::instance->CoinsAdd(1);
      shop().ActiveAnimLoja();
    }
  }

  std::filesystem::path dataDir;
  Engine engine;
  ScriptedPlayer player;
};

TEST_F(ShopPlayTest, TheShopSellsEverySkinOnItsOwnCard) {
  ASSERT_GE(shop().cardShop.size(), 17u);
  // Sets drop duplicates, so two cards that share a name, or two skins that share a mesh, leave
  // the set smaller than the number of cards.
  std::set<std::string> names;
  std::set<const Mesh*> meshes;
  for (size_t n = 0; n < shop().cardShop.size(); ++n) {
    CardShop& each = card(static_cast<int>(n));
    // The other tests rely on this: they use a skin's number as the index of its card, of its
    // entry in soSkins and of its flags in the record.
    EXPECT_EQ(each.mySkinInCard, static_cast<int>(n)) << "card " << n << " sits at its skin's entry";
    ASSERT_LT(n, shop().soSkins.size());
    EXPECT_EQ(shop().soSkins[n]->numberSkin, static_cast<int>(n));
    EXPECT_TRUE(each.lockedSkin && each.unlockedSkin) << "card " << n;
    names.insert(each.txNameSkin->text);
    meshes.insert(shop().soSkins[n]->myMesh);
    if (n > 0) {
      EXPECT_GT(each.priceSkin, 0) << "only skin 0 is free";
    }
  }
  EXPECT_EQ(names.size(), shop().cardShop.size()) << "every card has a name of its own";
  EXPECT_EQ(meshes.size(), shop().cardShop.size()) << "every skin has a mesh of its own";
}

TEST_F(ShopPlayTest, ThePurseReachingAPriceCoinByCoinMakesOneOfferAtATime) {
  // Neighbouring prices, so that the coin after the first offer reaches the second price: 9 offers
  // nothing, 10 offers card 3, and 11 would offer card 4 if the first offer were not still
  // pending.
  card(3).priceSkin = 10;
  card(4).priceSkin = 11;
  record().actualCoins = 8;
  payCoins(1);
  EXPECT_TRUE(record().cardShopList.empty()) << "9 coins match no price";
  payCoins(1);
  ASSERT_EQ(record().cardShopList.size(), 1u);
  EXPECT_EQ(record().cardShopList[0].get(), &card(3));
  EXPECT_TRUE(skinFlag(record().whatCardActiveInList, 3));
  EXPECT_TRUE(record().valorCoinsEqualPriceSkin);
  EXPECT_EQ(hud().txButtonShopNotification->text, "1");
  EXPECT_TRUE(hud().animShopButton->getBool("ShopNot"));
  EXPECT_EQ(shop().cardShopPrincipal.get(), &card(3));
  payCoins(1);
  EXPECT_EQ(record().cardShopList.size(), 1u) << "while an offer is pending, 11 coins add none";
  EXPECT_FALSE(skinFlag(record().whatCardActiveInList, 4));
}

TEST_F(ShopPlayTest, ACardAlreadyOfferedIsNotOfferedAgain) {
  card(3).priceSkin = 10;
  record().actualCoins = 10;
  shop().ActiveAnimLoja();
  ASSERT_EQ(record().cardShopList.size(), 1u);
  shop().X_PopUpShop();  // the pop-up closed: the purse is watched again
  // With the first offer still pending these calls would add nothing anyway. Only after the pop-up
  // is closed do they show that the card's own flag prevents a second offer.
  for (int i = 0; i < 3; ++i) shop().ActiveAnimLoja();
  EXPECT_EQ(record().cardShopList.size(), 1u);
  EXPECT_EQ(hud().txButtonShopNotification->text, "1");
}

TEST_F(ShopPlayTest, SkinZeroAndTheSkinInUseAreNeitherOfferedNorSold) {
  // Skin 4 is marked as bought because it is about to be worn. Both prices equal the purse, so
  // neither the lack of an offer nor the refused sale can be put down to money.
  setSkinFlag(record().skinPurchase, 4, true);
  record().actualSkin = 4;
  card(0).priceSkin = 30;
  card(4).priceSkin = 30;
  record().actualCoins = 30;
  refreshCards();
  shop().ActiveAnimLoja();
  EXPECT_TRUE(record().cardShopList.empty());
  for (int skin : {0, 4}) {
    card(skin).BuySkin(false);
    EXPECT_EQ(record().actualCoins, 30) << "skin " << skin;
  }
  EXPECT_EQ(price(0), "Unlocked");
  EXPECT_EQ(price(4), "  Selected");
  // Skin 0 shows "Unlocked" without ever being marked as bought: it is free by its number, and the
  // record holds no purchase for it.
  EXPECT_FALSE(skinFlag(record().skinPurchase, 0));
}

TEST_F(ShopPlayTest, APriceOfZeroIsNeverAnOffer) {
  card(5).priceSkin = 0;
  // An empty purse equals a price of 0, so only a rule against zero prices keeps the card out. The
  // coin paid next tries a purse above the price as well.
  record().actualCoins = 0;
  shop().ActiveAnimLoja();
  payCoins(1);
  EXPECT_TRUE(record().cardShopList.empty());
  EXPECT_FALSE(skinFlag(record().whatCardActiveInList, 5));
}

struct CardCase {
  const char* name;
  int coins;
  int skin;
  bool bought;
  // Compared exactly, leading spaces included: a price has five in front of it.
  const char* text;
  bool buyShown;
  // Checked only when buyShown is true; for a hidden button the value has no effect.
  bool buyUsable;
  bool playShown;
};

class ShopCardStateTest : public ShopPlayTest, public ::testing::WithParamInterface<CardCase> {};

TEST_P(ShopCardStateTest, TheCardShowsItsSkinsState) {
  const CardCase& c = GetParam();
  // Skin 0 gets this price too, so the case FreeSkinZero shows that it is free whatever its price
  // says.
  card(c.skin).priceSkin = 50;
  record().actualCoins = c.coins;
  // Without another skin in use, skin 0 would be the one worn and its card would read "  Selected"
  // instead of the state under test.
  setSkinFlag(record().skinPurchase, 1, true);
  record().actualSkin = 1;  // another skin is worn
  setSkinFlag(record().skinPurchase, c.skin, c.bought);
  refreshCards();
  CardShop& shown = card(c.skin);
  EXPECT_EQ(price(c.skin), c.text);
  // `this->` is needed because the local variable `shown` hides the method of that name.
  EXPECT_EQ(this->shown(shown.buttonBuy), c.buyShown);
  EXPECT_EQ(this->shown(shown.buttonPlay), c.playShown);
  if (c.buyShown) {
    EXPECT_EQ(shown.imageButtonBuy->interactable, c.buyUsable);
  }
  EXPECT_EQ(this->shown(shown.coinImage), c.buyShown) << "the coin stands beside a price only";
  EXPECT_EQ(shown.imMySkin->sprite, c.buyShown ? shown.lockedSkin : shown.unlockedSkin);
}

// 49 and 50 coins stand on either side of the price of 50: Buy is shown in both cases but can be
// used only from 50 on. The bought skin has an empty purse, so its state cannot depend on coins.
INSTANTIATE_TEST_SUITE_P(
    Cards, ShopCardStateTest,
    ::testing::Values(CardCase{"OnSaleAt49", 49, 3, false, "     50", true, false, false},
                      CardCase{"OnSaleAt50", 50, 3, false, "     50", true, true, false},
                      CardCase{"Bought", 0, 3, true, "Unlocked", false, false, true},
                      CardCase{"FreeSkinZero", 0, 0, false, "Unlocked", false, false, true}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST_F(ShopPlayTest, TheCardOfTheSkinInUseIsRaisedAndCannotBeClicked) {
  openShop();
  RectTransform& rect = *card(0).rtMyCardTransform;
  EXPECT_EQ(price(0), "  Selected");
  EXPECT_FLOAT_EQ(rect.transform().localScale().x, 1.1f);
  EXPECT_FALSE(card(0).btMyButton->interactable);
  EXPECT_FALSE(shown(card(0).buttonBuy) || shown(card(0).buttonPlay));
  const float lifted = rect.anchoredPosition.y;
  card(0).SwitcButtonPlay();
  EXPECT_FLOAT_EQ(rect.anchoredPosition.y, lifted) << "showing the state again does not lift it again";
  // Card 1 is not in use and keeps the normal height of the row, so the difference is the lift
  // itself, 3 units.
  EXPECT_FLOAT_EQ(lifted - card(1).rtMyCardTransform->anchoredPosition.y, 3);
}

TEST_F(ShopPlayTest, BuyingFromTheCardTakesThePriceAndLeavesTheOtherCardsToThePurse) {
  card(3).priceSkin = 50;
  card(7).priceSkin = 50;
  // 60 coins pay for either of the two 50-coin skins but not for both: after the first purchase 10
  // are left.
  record().actualCoins = 60;
  refreshCards();
  openShop();
  hud().ValorScroolBarStart(card(3).valorPoisitionSkinInScrollBar);
  run(0.05f);
  // Shows that card 7 could be bought before, so that its disabled button further down is the
  // result of the purchase.
  ASSERT_TRUE(card(7).imageButtonBuy->interactable);
  tap(kCards + "3/Buy");
  EXPECT_EQ(record().actualCoins, 10);
  EXPECT_TRUE(skinFlag(record().skinPurchase, 3));
  EXPECT_EQ(price(3), "Unlocked");
  EXPECT_TRUE(shown(card(3).buttonPlay));
  EXPECT_EQ(hud().shopMyCoins->text, "10");
  EXPECT_EQ(hud().txCoin->text, "10");
  EXPECT_TRUE(hud().goPopUpShop->activeSelf()) << "the bought skin is presented";
  EXPECT_TRUE(shown(hud().goPopUpShopButtonPlay));
  // The second 50-coin skin cannot be bought with the 10 coins left, from its card or otherwise.
  EXPECT_FALSE(card(7).imageButtonBuy->interactable);
  // Calls the method directly, past the disabled button, to show that the purchase itself checks
  // the purse too.
  card(7).BuySkin(true);
  EXPECT_EQ(record().actualCoins, 10);
  EXPECT_FALSE(skinFlag(record().skinPurchase, 7));
  EXPECT_EQ(price(7), "     50");
}

TEST_F(ShopPlayTest, WithThreeOffersThePopUpPresentsOneAndBuyingItLowersTheCount) {
  std::set<const CardShop*> presented;
  for (int skin : {3, 4, 5}) card(skin).priceSkin = 40;
  // The pick among equal offers varies, so rounds are repeated until each card has come up. If the
  // three are equally likely, 40 rounds miss one of them about three times in ten million.
  for (int round = 0; round < 40 && presented.size() < 3; ++round) {
    // Clears the flags and the list together. A card whose flag stayed set would not be offered
    // again, and the count of 3 below would fail.
    record().ZeroArrayWhatCardActive();
    record().ZeroListCardShop();
    record().actualCoins = 40;
    shop().ActiveAnimLoja();
    ASSERT_EQ(record().cardShopList.size(), 3u);
    EXPECT_EQ(hud().txButtonShopNotification->text, "3");
    presented.insert(shop().cardShopPrincipal.get());
  }
  EXPECT_EQ(presented, (std::set<const CardShop*>{&card(3), &card(4), &card(5)}))
      << "the pick is among the three offers";
  // Kept before the purchase, so that the checks below look at the card that was sold, whatever
  // the shop presents afterwards.
  CardShop& offer = *shop().cardShopPrincipal;
  shop().BuySkin();
  EXPECT_TRUE(skinFlag(record().skinPurchase, offer.mySkinInCard));
  EXPECT_EQ(record().actualCoins, 0);
  // The two other offers stay listed although the purse is now empty. A purchase takes out only
  // its own card; offers the purse cannot cover are withdrawn when the scene is loaded again.
  EXPECT_EQ(record().cardShopList.size(), 2u);
  EXPECT_EQ(hud().txButtonShopNotification->text, "2");
  EXPECT_FALSE(skinFlag(record().whatCardActiveInList, offer.mySkinInCard));
  EXPECT_EQ(hud().txPriceSkinPopUpShop->text, "Unlocked");
  EXPECT_EQ(hud().txNameSkinPopUpShop->text, offer.txNameSkin->text);
}

TEST_F(ShopPlayTest, AMissingPresentedCardIsSkipped) {
  record().actualCoins = 500;
  shop().cardShopPrincipal = Ref<CardShop>();
  shop().ValorsInSkinForWhatValor();
  shop().BuySkin();
  shop().SelectedSkin();
  EXPECT_EQ(record().actualCoins, 500);
  // A presented card that went with its object is skipped the same way.
  shop().cardShopPrincipal = Ref<CardShop>(&card(3));
  card(3).object().destroy();
  // Some frames have to pass so that the destruction has taken effect before the shop uses its
  // reference.
  run(0.05f);
  shop().BuySkin();
  EXPECT_EQ(record().actualCoins, 500);
}

TEST_F(ShopPlayTest, ASkinBeyondAShortSaveArrayReadsAsNotBought) {
  record().skinPurchase.resize(3);  // a save written when there were only three skins
  record().whatCardActiveInList.resize(3);
  record().actualCoins = card(10).priceSkin;
  refreshCards();
  EXPECT_EQ(price(10), "     " + std::to_string(card(10).priceSkin));
  shop().ActiveAnimLoja();
  EXPECT_TRUE(skinFlag(record().whatCardActiveInList, 10)) << "the offer grows the array";
  // Buying has to extend skinPurchase as well: it holds 3 entries here and needs at least 11 for
  // skin 10.
  card(10).BuySkin(false);
  EXPECT_TRUE(skinFlag(record().skinPurchase, 10));
  EXPECT_EQ(record().actualCoins, 0);
}

TEST_F(ShopPlayTest, HoldingTheRightArrowStopsAtTheEndOfTheRow) {
  openShop();
  const Vector2 arrow = centreOf("Panels/Shop/Window/Card/Right");
  player.touches.push_back({TouchPhase::Began, arrow});
  // Keeps the finger on the arrow without ever lifting it, so it is the end of the row that has to
  // stop the scrolling.
  for (int frame = 0; frame < 90; ++frame) player.touches.push_back({TouchPhase::Stationary, arrow});
  run(0.5f);
  const float midway = hud().scrollMySkins->value;
  // A value between the two ends shows that the row glides while the arrow is held and does not
  // jump to the end at once.
  EXPECT_GT(midway, 0.1f);
  EXPECT_LT(midway, 0.98f);
  EXPECT_TRUE(hud().btMoveScrollLeft->interactable);
  run(1.2f);
  EXPECT_FLOAT_EQ(hud().scrollMySkins->value, 1.0f);
  EXPECT_FALSE(hud().btMoveScrollRight->interactable);
  EXPECT_FALSE(shop().activeScrollBar);
  // The row followed: the last card is in the middle of the row's window.
  const Vector2 last = centreOf(kCards + std::to_string(shop().cardShop.size() - 1));
  EXPECT_NEAR(last.x, centreOf("Panels/Shop/Window/Card/Cards").x, 1.0f);
}

TEST_F(ShopPlayTest, AnOfferLeftFromAnEarlierSceneGetsItsBadgeBack) {
  record().actualCoins = card(4).priceSkin;
  shop().ActiveAnimLoja();
  // Remembered instead of assuming one, because other cards may have the same price and be offered
  // with card 4.
  const size_t offers = record().cardShopList.size();
  ASSERT_TRUE(skinFlag(record().whatCardActiveInList, 4));
  ASSERT_TRUE(JsonLoad::instance->SaveDados());  // as the loading screen does
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  // As in SetUp(), the loading screen has to lift and the shop has to restore its badge before
  // there is anything to check.
  run(1.2f);
  EXPECT_TRUE(record().valorCoinsEqualPriceSkin);
  EXPECT_EQ(record().cardShopList.size(), offers);
  EXPECT_EQ(hud().txButtonShopNotification->text, std::to_string(offers));
  EXPECT_TRUE(hud().animShopButton->getBool("ShopNot"));
}

TEST_F(ShopPlayTest, AnOfferThePurseNoLongerCoversIsWithdrawnAndNotPresented) {
  record().actualCoins = card(4).priceSkin;
  shop().ActiveAnimLoja();
  ASSERT_TRUE(skinFlag(record().whatCardActiveInList, 4));
  record().actualCoins = card(4).priceSkin - 20;  // a revive was paid since
  ASSERT_TRUE(JsonLoad::instance->SaveDados());
  ASSERT_TRUE(engine.loadSceneNow("FasesOficiais - 1A"));
  run(1.2f);
  EXPECT_FALSE(skinFlag(record().whatCardActiveInList, 4));
  EXPECT_TRUE(record().cardShopList.empty());
  EXPECT_FALSE(record().valorCoinsEqualPriceSkin);
  EXPECT_FALSE(shop().cardShopPrincipal);
  openShop();
  EXPECT_FALSE(hud().goPopUpShop->activeSelf()) << "no offer pop-up opens with the shop";
}

TEST_F(ShopPlayTest, ThePopUpsBuyFollowsThePurse) {
  // Presents card 5 directly, without an offer, so that only the purse decides about the button.
  shop().IfBuyShopActiveAnim(&card(5));
  record().actualCoins = card(5).priceSkin - 1;
  shop().ValorsInSkinForWhatValor();
  Button& buy = *hud().goPopUpShopButtonBuy->getComponent<Button>();
  EXPECT_FALSE(buy.interactable);
  record().actualCoins = card(5).priceSkin;
  // The button follows the purse only when this method runs, so it is called again after the purse
  // has changed. The two amounts, one coin short and the exact price, mark the border.
  shop().ValorsInSkinForWhatValor();
  EXPECT_TRUE(buy.interactable);
}

// Escape closes the front-most: the pop-up that presents a bought skin, then the shop.
TEST_F(ShopPlayTest, EscapeClosesThePopUpBeforeTheShop) {
  const int skin = 8;
  buyWithExactPurse(skin);
  run(1.0f);
  ASSERT_TRUE(hud().goPopUpShop->activeInHierarchy()) << "the bought skin is presented";
  player.keys.push_back("Escape");
  run(1.0f);
  EXPECT_FALSE(hud().goPopUpShop->activeInHierarchy());
  EXPECT_TRUE(at("Panels/Shop/Window").activeInHierarchy()) << "the shop stays open behind the pop-up";
  player.keys.push_back("Escape");
  run(1.0f);
  EXPECT_FALSE(at("Panels/Shop/Window").activeInHierarchy());
}

TEST_F(ShopPlayTest, ABoughtSkinIsWornInTheNextLevel) {
  const int skin = 8;  // Kestrum the cow, in her Break look
  buyWithExactPurse(skin);
  ASSERT_TRUE(skinFlag(record().skinPurchase, skin));
  // The pop-up presenting the bought skin opens in front of the cards, so it has to be closed
  // before Play can be tapped.
  tap("Panels/Shop/Window/PopUpShop/Box/Close");
  tap(kCards + std::to_string(skin) + "/Play");
  EXPECT_EQ(record().actualSkin, skin);
  run(2.5f);  // the loading screen saves and the level opens again
  ASSERT_TRUE(PlayerControl::instance);
  const SOPlayer& worn = *ShopSistem::instance->soSkins[static_cast<size_t>(skin)];
  const SceneObject& look = *PlayerControl::instance->object().child(0)->child(0);
  // Compares the asset references themselves: the player must wear the very mesh and material of
  // the skin's entry. `worn` is read after the level has opened again, from the new shop.
  EXPECT_EQ(look.getComponent<MeshFilter>()->mesh, worn.myMesh);
  EXPECT_EQ(look.getComponent<MeshRenderer>()->material, worn.myMaterial);
  openShop();
  EXPECT_EQ(price(skin), "  Selected");
  // Read from the file and not from the record in memory, to show that the choice and the purchase
  // were really saved.
  const auto saved = nlohmann::json::parse(std::ifstream(dataDir / "barnslide-save.json"));
  EXPECT_EQ(saved["actualSkin"], skin);
  EXPECT_EQ(saved["skinPurchase"][skin], true);
}

}  // namespace
}  // namespace barn
