#pragma once

#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

class SOPlayer;
class CardShop;

// The shop's singleton. Its skin catalogue: the asset of every skin by skin number and the
// current-skin asset the player takes its look and sounds from. Its shop: the cards, the offers
// raised while the purse fills during play, the offer pop-up and the card row's arrows.
class ShopSistem : public Component {
 public:
  static inline Ref<ShopSistem> instance;

  SOPlayer* soPlayer = nullptr;         // the current-skin asset
  std::vector<SOPlayer*> soSkins;       // entry n describes skin n
  std::vector<Ref<CardShop>> cardShop;  // the shop's cards, entry n the card of skin n
  Ref<CardShop> cardShopPrincipal;      // the card the offer pop-up presents
  bool activeScrollBar = false;         // an arrow is held down

  static void reflect(TypeBuilder<ShopSistem>& type);

  // Copies the asset of the save record's actualSkin into the current-skin asset. A skin
  // number without an asset is logged and leaves the current skin as it was.
  void Start_SkinModify();
  void ChosePlayer(SOPlayer* so);

  // After a coin is paid into the purse: the cards whose price the purse now equals become
  // offers (unless one is pending already), and one of them is presented.
  void ActiveAnimLoja();
  void CardShopForWhatValor();
  // Fills the offer pop-up from the presented card (nothing without one).
  void ValorsInSkinForWhatValor();
  void BuySkin();
  void SelectedSkin();
  void X_PopUpShop();
  void DesabledNotficationX_ButtonShop();
  void IfBuyShopActiveAnim(CardShop* myCardShop);
  void MoveScrollBar(float valor);
  void EndMoveScrollBar();
  void ZeroValorScrollBar();
  void ActiveShopAjustScrollBar();
  void SkinsStartHability() {}

  void onCreate() override;

 private:
  Sequence StartCardShop();
  Sequence ScrollWhileHeld(float valor);
  void setShopBadge(bool on);
};

}  // namespace barn
