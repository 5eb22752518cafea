/*
 * Coordinates the shop around cardShopPrincipal, the card the pop-up presents. ActiveAnimLoja lets
 * the cards register offers and CardShopForWhatValor picks one; ValorsInSkinForWhatValor then
 * copies that card's controls into the pop-up, and BuySkin and SelectedSkin act on the same card.
 * Coins, flags and the offer list stay in the save record shared with the cards. A separate part
 * scrolls the card bar while activeScrollBar is true, a flag that EndMoveScrollBar or reaching
 * either end clears.
 */
#include "shop/ShopSistem.h"

#include <string>

#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/runtime/Engine.h"
#include "shop/CardShop.h"
#include "ui/UIManager.h"

namespace barn {

void ShopSistem::reflect(TypeBuilder<ShopSistem>& type) {
  type.field("soPlayer", &ShopSistem::soPlayer)
      .field("soSkins", &ShopSistem::soSkins)
      .field("cardShop", &ShopSistem::cardShop)
      .field("cardShopPrincipal", &ShopSistem::cardShopPrincipal)
      .operation("Start_SkinModify", &ShopSistem::Start_SkinModify)
      .operation("ChosePlayer", &ShopSistem::ChosePlayer)
      .operation("ActiveAnimLoja", &ShopSistem::ActiveAnimLoja)
      .operation("CardShopForWhatValor", &ShopSistem::CardShopForWhatValor)
      .operation("ValorsInSkinForWhatValor", &ShopSistem::ValorsInSkinForWhatValor)
      .operation("BuySkin", &ShopSistem::BuySkin)
      .operation("SelectedSkin", &ShopSistem::SelectedSkin)
      .operation("X_PopUpShop", &ShopSistem::X_PopUpShop)
      .operation("DesabledNotficationX_ButtonShop", &ShopSistem::DesabledNotficationX_ButtonShop)
      .operation("MoveScrollBar", &ShopSistem::MoveScrollBar)
      .operation("EndMoveScrollBar", &ShopSistem::EndMoveScrollBar)
      .operation("ZeroValorScrollBar", &ShopSistem::ZeroValorScrollBar)
      .operation("ActiveShopAjustScrollBar", &ShopSistem::ActiveShopAjustScrollBar)
      .operation("SkinsStartHability", &ShopSistem::SkinsStartHability);
}

void ShopSistem::onCreate() {
  claimInstance(instance, this);
  startSequence(StartCardShop());
}

Sequence ShopSistem::StartCardShop() {
  co_await wait(1.0f);
  // Looked up after the wait, since a pointer taken before it could have gone stale.
  JsonLoad* save = JsonLoad::instance.get();
  if (!save) co_return;
  save->NotificationCardActiveBoolValorCoinsEquals();
  // The save component rebuilt the offer list before the HUD and this shop existed; rebuilt
  // now, the badge of offers left from an earlier scene comes back.
  save->valores.RecalculedList();
  if (save->valores.cardShopList.empty()) co_return;
  setShopBadge(true);
  // The flag in the save says an offer was still pending, so one is picked again.
  if (save->valores.valorCoinsEqualPriceSkin) CardShopForWhatValor();
}

// Switching off leaves the number as it was; only switching on rewrites it from the offer list.
void ShopSistem::setShopBadge(bool on) {
  UIManager* hud = UIManager::instance.get();
  const Valores* valores = shopRecord();
  if (!hud) return;
  if (Animator* shopButton = hud->animShopButton.get()) shopButton->setBool("ShopNot", on);
  if (on && valores && hud->txButtonShopNotification)
    hud->txButtonShopNotification->text = std::to_string(valores->cardShopList.size());
}

void ShopSistem::Start_SkinModify() {
  JsonLoad* save = JsonLoad::instance.get();
  if (!save) {
    log().error("ShopSistem.Start_SkinModify: the scene has no JsonLoad; the current skin stays as it is");
    return;
  }
  const int32_t n = save->valores.actualSkin;
  if (!soPlayer) {
    log().error("ShopSistem.Start_SkinModify: no current-skin asset (soPlayer) is set");
    return;
  }
  // With 4 assets, skins 0 to 3 pass if their entry is set; anything else would index outside
  // soSkins or dereference null.
  if (n < 0 || static_cast<size_t>(n) >= soSkins.size() || !soSkins[static_cast<size_t>(n)]) {
    log().error("ShopSistem.Start_SkinModify: skin " + std::to_string(n) +
                " has no asset in soSkins; the current skin stays as it is");
    return;
  }
  // soPlayer stays the same object and is handed the skin's asset, unlike in ChosePlayer, which
  // replaces the pointer.
  soPlayer->GetValors(*soSkins[static_cast<size_t>(n)]);
}

void ShopSistem::ChosePlayer(SOPlayer* so) {
  soPlayer = so;
}

void ShopSistem::ActiveAnimLoja() {
  Valores* valores = shopRecord();
  // A true flag means an offer is already pending, so no new search is made until X_PopUpShop or
  // the withdrawal of the last offer clears it.
  if (!valores || valores->valorCoinsEqualPriceSkin) return;
  for (const Ref<CardShop>& card : cardShop)
    if (card) card->MyPriceIsEqualCoins();
  CardShopForWhatValor();
}

void ShopSistem::CardShopForWhatValor() {
  Valores* valores = shopRecord();
  if (!valores) return;
  const auto& offers = valores->cardShopList;
  if (offers.size() == 1) {
    cardShopPrincipal = offers[0];
  } else if (offers.size() > 1) {
    Device* device = engine().system<Device>();
    // The pick indexes offers directly, so it relies on randomRange excluding its upper bound: 3
    // offers need 0, 1 or 2. Without a device the first is taken.
    const int pick = device ? device->randomRange(0, static_cast<int>(offers.size())) : 0;
    cardShopPrincipal = offers[static_cast<size_t>(pick)];
  }
  // Runs after the pick because NotificationSkin may withdraw a card and change the list offers
  // refers to; if the picked card goes, the first remaining one takes its place.
  for (const Ref<CardShop>& card : cardShop)
    if (card && skinFlag(valores->whatCardActiveInList, card->mySkinInCard)) card->NotificationSkin();
}

// Reads the card's labels and pictures as they are, so the card must have been repainted by
// SwitcButtonPlay beforehand.
void ShopSistem::ValorsInSkinForWhatValor() {
  CardShop* card = cardShopPrincipal.get();
  UIManager* hud = UIManager::instance.get();
  if (!card || !hud) return;
  if (hud->imSpriteSkinPopUpShop && card->imMySkin)
    hud->imSpriteSkinPopUpShop->sprite = card->imMySkin->sprite;
  if (hud->txPriceSkinPopUpShop && card->priceText) hud->txPriceSkinPopUpShop->text = card->priceText->text;
  if (hud->imCardBackGround) hud->imCardBackGround->sprite = card->spCardSkin;
  if (hud->imNameSkinPopUpShop) {
    hud->imNameSkinPopUpShop->sprite = card->nameSkin;
    hud->imNameSkinPopUpShop->SetNativeSize();
  }
  if (hud->txNameSkinPopUpShop && card->txNameSkin) hud->txNameSkinPopUpShop->text = card->txNameSkin->text;
  const bool bought = card->owned();
  showObject(hud->goPopUpShopButtonBuy, !bought);
  if (Button* buy = hud->goPopUpShopButtonBuy ? hud->goPopUpShopButtonBuy->getComponent<Button>() : nullptr)
    buy->interactable = shopRecord() && shopRecord()->actualCoins >= card->priceSkin;
  showObject(hud->goPopUpShopButtonPlay, bought);
  showObject(hud->goPopUpImageCoin, !bought);
}

void ShopSistem::BuySkin() {
  CardShop* card = cardShopPrincipal.get();
  if (!card) return;
  // Passing false keeps the card from opening the pop-up through IfBuyShopActiveAnim; the refresh
  // below picks up the repainted card instead.
  card->BuySkin(false);
  ValorsInSkinForWhatValor();
  card->DesabledNotification(true);
}

void ShopSistem::SelectedSkin() {
  if (CardShop* card = cardShopPrincipal.get()) card->ChoseSkin();
}

void ShopSistem::X_PopUpShop() {
  if (Valores* valores = shopRecord()) valores->valorCoinsEqualPriceSkin = false;
}

void ShopSistem::DesabledNotficationX_ButtonShop() {
  Valores* valores = shopRecord();
  if (!valores) return;
  // One flagged card is enough to keep the badge, with its number refreshed; the reset below needs
  // all of them unflagged.
  for (const Ref<CardShop>& card : cardShop)
    if (card && skinFlag(valores->whatCardActiveInList, card->mySkinInCard)) {
      setShopBadge(true);
      return;
    }
  valores->ZeroArrayWhatCardActive();
  valores->ZeroListCardShop();
  if (UIManager* hud = UIManager::instance.get())
    if (Animator* shopButton = hud->animShopButton.get()) {
      shopButton->setBool("ShopNot", false);
      shopButton->play("LevelComecoFase");
    }
}

void ShopSistem::IfBuyShopActiveAnim(CardShop* myCardShop) {
  // Set first, because the refresh reads it and BuySkin and SelectedSkin act on it.
  cardShopPrincipal = Ref<CardShop>(myCardShop);
  ValorsInSkinForWhatValor();
  UIManager* hud = UIManager::instance.get();
  if (!hud) return;
  showObject(hud->goPopUpShop, true);
  if (Animator* popUp = hud->animMyPopUpShop.get()) popUp->play("AnimPopUpCompra2");
}

void ShopSistem::MoveScrollBar(float valor) {
  // Ignores a second start while scrolling, which would otherwise have two sequences moving the
  // bar.
  if (activeScrollBar) return;
  activeScrollBar = true;
  startSequence(ScrollWhileHeld(valor));
}

Sequence ShopSistem::ScrollWhileHeld(float valor) {
  while (activeScrollBar) {
    UIManager* hud = UIManager::instance.get();
    Scrollbar* bar = hud ? hud->scrollMySkins.get() : nullptr;
    if (!bar) {
      activeScrollBar = false;
      co_return;
    }
    bar->SetValue(bar->value + valor);
    // Clears activeScrollBar at either end, which stops the loop at its next test.
    ZeroValorScrollBar();
    co_await wait(0.02f);
  }
}

void ShopSistem::EndMoveScrollBar() {
  activeScrollBar = false;
}

void ShopSistem::ZeroValorScrollBar() {
  UIManager* hud = UIManager::instance.get();
  Scrollbar* bar = hud ? hud->scrollMySkins.get() : nullptr;
  if (!bar) return;
  const bool atStart = bar->value <= 0;
  if (hud->btMoveScrollLeft) hud->btMoveScrollLeft->interactable = !atStart;
  if (atStart) {
    bar->SetValue(0);
    activeScrollBar = false;
  }
  // The end snaps early: 0.985 becomes 1, while the start snaps only at 0 or below.
  const bool atEnd = bar->value >= 0.98f;
  if (hud->btMoveScrollRight) hud->btMoveScrollRight->interactable = !atEnd;
  if (atEnd) {
    bar->SetValue(1);
    activeScrollBar = false;
  }
}

// Scrolls to the first worn card; with none worn the bar stays where it is.
void ShopSistem::ActiveShopAjustScrollBar() {
  for (const Ref<CardShop>& card : cardShop)
    if (card && card->inUse()) {
      card->AdjustScrollBar();
      return;
    }
}

}  // namespace barn
