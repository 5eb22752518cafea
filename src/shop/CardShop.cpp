/*
 * Drives one shop card from the shared save record: it works out worn, owned or on sale from the
 * record on each call, paints the controls to match, and writes purchases, the worn skin and
 * offers back. An offer is held twice, as a flag in whatCardActiveInList indexed by skin and as an
 * entry in cardShopList, and the two must change together. MyPriceIsEqualCoins creates it;
 * NotificationSkin or DesabledNotification ends it by clearing the flag and calling
 * RecalculedList. The controls do not follow the record, so SwitcButtonPlay must run after a
 * change of coins or skin.
 */
#include "shop/CardShop.h"

#include <string>

#include "game/GameManager.h"
#include "persistence/JsonLoad.h"
#include "platform/core/Log.h"
#include "shop/ShopSistem.h"
#include "ui/UIManager.h"

namespace barn {

namespace {

void setText(const Ref<Text>& label, const std::string& text) {
  if (label) label->text = text;
}

// A null sprite leaves the current picture in place, so an unset lockedSkin or unlockedSkin does
// not blank the card.
void setSprite(const Ref<Image>& image, Texture* sprite) {
  if (image && sprite) image->sprite = sprite;
}

// Writes the number only. The ShopNot animation flag is switched elsewhere, so a count of 0 does
// not put the badge away.
void showOfferCount(const Valores& valores) {
  if (UIManager* hud = UIManager::instance.get())
    setText(hud->txButtonShopNotification, std::to_string(valores.cardShopList.size()));
}

}  // namespace

Valores* shopRecord() {
  JsonLoad* save = JsonLoad::instance.get();
  return save ? &save->valores : nullptr;
}

void showObject(const Ref<SceneObject>& object, bool visible) {
  if (object) object->setActive(visible);
}

bool skinFlag(const std::vector<bool>& flags, int32_t skin) {
  return skin >= 0 && static_cast<size_t>(skin) < flags.size() && flags[static_cast<size_t>(skin)];
}

void setSkinFlag(std::vector<bool>& flags, int32_t skin, bool value) {
  if (skin < 0) return;
  // Size skin + 1 makes skin the last valid index: setting skin 5 in an array of 3 grows it to 6,
  // with 3 and 4 left false.
  if (static_cast<size_t>(skin) >= flags.size()) flags.resize(static_cast<size_t>(skin) + 1, false);
  flags[static_cast<size_t>(skin)] = value;
}

void CardShop::reflect(TypeBuilder<CardShop>& type) {
  type.field("mySkinInCard", &CardShop::mySkinInCard)
      .field("priceSkin", &CardShop::priceSkin)
      .field("valorPoisitionSkinInScrollBar", &CardShop::valorPoisitionSkinInScrollBar)
      .field("buttonBuy", &CardShop::buttonBuy)
      .field("buttonPlay", &CardShop::buttonPlay)
      .field("coinImage", &CardShop::coinImage)
      .field("imageButtonBuy", &CardShop::imageButtonBuy)
      .field("imageButtonPlay", &CardShop::imageButtonPlay)
      .field("animNotificaion", &CardShop::animNotificaion)
      .field("priceText", &CardShop::priceText)
      .field("imMySkin", &CardShop::imMySkin)
      .field("lockedSkin", &CardShop::lockedSkin)
      .field("unlockedSkin", &CardShop::unlockedSkin)
      .field("spCardSelectedSkin", &CardShop::spCardSelectedSkin)
      .field("nameSkin", &CardShop::nameSkin)
      .field("rtMyNameSkinTransform", &CardShop::rtMyNameSkinTransform)
      .field("txNameSkin", &CardShop::txNameSkin)
      .field("activedAnim", &CardShop::activedAnim)
      .operation("SwitcButtonPlay", &CardShop::SwitcButtonPlay)
      .operation("NotificationSkin", &CardShop::NotificationSkin)
      .operation("MyPriceIsEqualCoins", &CardShop::MyPriceIsEqualCoins)
      .operation("BuySkin", &CardShop::BuySkin)
      .operation("ChoseSkin", &CardShop::ChoseSkin)
      .operation("SellectButton", &CardShop::SellectButton)
      .operation("DesabledClickAnim", &CardShop::DesabledClickAnim)
      .operation("DesabledNotification", &CardShop::DesabledNotification)
      .operation("AdjustScrollBar", &CardShop::AdjustScrollBar);
}

void CardShop::onStart() {
  rtMyCardTransform = getComponent<RectTransform>();
  btMyButton = getComponent<Button>();
  myAnim = getComponent<Animator>();
  imMyCard = getComponent<Image>();
  // Must come before SwitcButtonPlay, which puts spCardSelectedSkin on a worn card; the pop-up
  // takes its background from the sprite kept here.
  if (imMyCard) spCardSkin = imMyCard->sprite;
  SwitcButtonPlay();
  if (inUse() && imageButtonPlay) imageButtonPlay->interactable = false;
  NotificationSkin();
}

bool CardShop::inUse() const {
  const Valores* valores = shopRecord();
  return valores && valores->actualSkin == mySkinInCard;
}

// Skin 0 is owned even without a save record or a purchase entry.
bool CardShop::owned() const {
  const Valores* valores = shopRecord();
  return mySkinInCard == 0 || (valores && skinFlag(valores->skinPurchase, mySkinInCard));
}

// The record is tested as well because without a save owned() is false for skins other than 0,
// which would otherwise read as on sale.
bool CardShop::onSale() const {
  return shopRecord() && !owned() && !inUse();
}

void CardShop::SwitcButtonPlay() {
  const Valores* valores = shopRecord();
  if (!valores) return;
  // Worn is tested before owned, since a worn skin that was also bought would otherwise show as
  // Unlocked with a Play button.
  if (inUse()) {
    showObject(buttonBuy, false);
    showObject(buttonPlay, false);
    setText(priceText, "  Selected");
    if (btMyButton) btMyButton->interactable = false;
    if (myAnim) myAnim->setEnabled(false);
    // The offsets add to the current position, so without the flag a second repaint would lift the
    // card by 6 instead of 3.
    if (!selectedLook_) {
      selectedLook_ = true;
      if (rtMyCardTransform) {
        rtMyCardTransform->SetScale(1.1f);
        rtMyCardTransform->anchoredPosition.y += 3;
      }
      if (rtMyNameSkinTransform) {
        rtMyNameSkinTransform->SetScale(0.95f);
        rtMyNameSkinTransform->anchoredPosition.y -= 5;
      }
    }
    if (imMyCard && spCardSelectedSkin) imMyCard->sprite = spCardSelectedSkin;
    setSprite(imMySkin, unlockedSkin);
    showObject(coinImage, false);
  } else if (owned()) {
    showObject(buttonBuy, false);
    showObject(buttonPlay, true);
    setSprite(imMySkin, unlockedSkin);
    setText(priceText, "Unlocked");
    showObject(coinImage, false);
  } else {
    showObject(buttonBuy, true);
    showObject(buttonPlay, false);
    setText(priceText, "     " + std::to_string(priceSkin));
    setSprite(imMySkin, lockedSkin);
    showObject(coinImage, true);
    // Equality is enough, as in BuySkin: at a price of 100, 100 coins enable Buy and 99 do not.
    if (imageButtonBuy) imageButtonBuy->interactable = valores->actualCoins >= priceSkin;
  }
}

void CardShop::NotificationSkin() {
  Valores* valores = shopRecord();
  if (!valores || !skinFlag(valores->whatCardActiveInList, mySkinInCard)) return;
  if (valores->actualCoins >= priceSkin) {
    if (animNotificaion) animNotificaion->play("Shake");
    return;
  }
  // The flag goes first, then the list is recalculated, because the code below reads the list as
  // it stands after the withdrawal.
  setSkinFlag(valores->whatCardActiveInList, mySkinInCard, false);
  valores->RecalculedList();
  // A withdrawn offer is presented no more, and with none left nothing is pending: the pop-up
  // would otherwise offer a skin the purse no longer covers.
  if (ShopSistem* shop = ShopSistem::instance.get(); shop && shop->cardShopPrincipal.get() == this)
    shop->cardShopPrincipal = valores->cardShopList.empty() ? Ref<CardShop>() : valores->cardShopList.front();
  if (valores->cardShopList.empty()) valores->valorCoinsEqualPriceSkin = false;
}

// The match is exact: with 300 coins a card priced 300 becomes an offer, one priced 250 does not,
// although its Buy button is enabled.
void CardShop::MyPriceIsEqualCoins() {
  Valores* valores = shopRecord();
  if (!valores) return;
  if ((buttonPlay && buttonPlay->activeSelf()) || priceSkin == 0) return;
  // A skin already offered, worn, free or bought is never offered (again): a second entry of
  // the same card would count twice on the badge and weigh twice in the pop-up's pick.
  if (!onSale() || skinFlag(valores->whatCardActiveInList, mySkinInCard)) return;
  if (priceSkin != valores->actualCoins) return;
  // The entry feeds the badge count and the pop-up's pick; the flag set below blocks a duplicate
  // and lets NotificationSkin act.
  valores->cardShopList.push_back(Ref<CardShop>(this));
  if (UIManager* hud = UIManager::instance.get())
    if (Animator* shopButton = hud->animShopButton.get()) shopButton->setBool("ShopNot", true);
  setSkinFlag(valores->whatCardActiveInList, mySkinInCard, true);
  valores->valorCoinsEqualPriceSkin = true;
  showOfferCount(*valores);
}

// Both refusals return before the first write, so a refused purchase changes neither coins nor
// flags.
void CardShop::BuySkin(bool IfBuyShopActiveAnim) {
  Valores* valores = shopRecord();
  if (!valores) return;
  if (!onSale()) {
    log().error("CardShop.BuySkin: skin " + std::to_string(mySkinInCard) + " is not on sale");
    return;
  }
  if (valores->actualCoins < priceSkin) {
    log().error("CardShop.BuySkin: skin " + std::to_string(mySkinInCard) + " costs " +
                std::to_string(priceSkin) + " coins, the purse holds " +
                std::to_string(valores->actualCoins));
    return;
  }
  valores->actualCoins -= priceSkin;
  // owned() reads this flag, so it must be set before SwitcButtonPlay for the card to turn to
  // Unlocked.
  setSkinFlag(valores->skinPurchase, mySkinInCard, true);
  if (UIManager* hud = UIManager::instance.get()) {
    const std::string purse = std::to_string(valores->actualCoins);
    setText(hud->shopMyCoins, purse);
    setText(hud->txCoin, purse);  // the in-game bar shows the same purse
  }
  SwitcButtonPlay();
  // The purse went down: the other cards' Buy buttons follow it.
  if (ShopSistem* shop = ShopSistem::instance.get())
    for (const Ref<CardShop>& card : shop->cardShop)
      if (card && card.get() != this) card->SwitcButtonPlay();
  // Comes last because the pop-up copies the price text and picture from the repainted card.
  if (IfBuyShopActiveAnim)
    if (ShopSistem* shop = ShopSistem::instance.get()) shop->IfBuyShopActiveAnim(this);
}

void CardShop::ChoseSkin() {
  Valores* valores = shopRecord();
  if (!valores) return;
  if (!owned()) {
    log().error("CardShop.ChoseSkin: skin " + std::to_string(mySkinInCard) + " has not been bought");
    return;
  }
  // The choice is recorded before ReloadChoseSkin is called; no card is repainted here.
  valores->actualSkin = mySkinInCard;
  if (GameManager* manager = GameManager::instance.get()) manager->ReloadChoseSkin();
}

void CardShop::SellectButton() {
  active = true;
  for (const Ref<CardShop>& card : activedAnim)
    if (card) card->DesabledClickAnim();
  SwitcButtonPlay();
  // Clicking also ends the card's offer: true clears its flag before the list is recalculated.
  DesabledNotification(true);
}

void CardShop::DesabledClickAnim() {
  if (inUse() || !myAnim) return;
  myAnim->setEnabled(true);
  // active is set by SellectButton, so the exit clip plays only on cards that were clicked before.
  if (active) myAnim->play("CardClickExit");
}

void CardShop::DesabledNotification(bool desabledWhatCardActive) {
  Valores* valores = shopRecord();
  if (!valores || !skinFlag(valores->whatCardActiveInList, mySkinInCard)) return;
  if (animNotificaion) animNotificaion->play("Exit");
  if (desabledWhatCardActive) setSkinFlag(valores->whatCardActiveInList, mySkinInCard, false);
  valores->RecalculedList();
  showOfferCount(*valores);
}

void CardShop::AdjustScrollBar() {
  if (UIManager* hud = UIManager::instance.get()) hud->ValorScroolBarStart(valorPoisitionSkinInScrollBar);
}

}  // namespace barn
