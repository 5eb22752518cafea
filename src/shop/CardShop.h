#pragma once

#include <cstdint>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Texture.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace barn {

struct Valores;

// One card of the shop's row: the skin it sells, its price, and the controls that show whether
// the skin is on sale, bought or worn. The purse, the purchases and the offers live in the save
// record; the card only shows them and changes them through its Buy and Play buttons.
class CardShop : public Component {
 public:
  int32_t mySkinInCard = 0;
  int32_t priceSkin = 0;
  float valorPoisitionSkinInScrollBar = 0;  // the card row's scroll value with this card in view
  Ref<SceneObject> buttonBuy;
  Ref<SceneObject> buttonPlay;
  Ref<SceneObject> coinImage;
  Ref<Button> imageButtonBuy;
  Ref<Button> imageButtonPlay;
  Ref<Animator> animNotificaion;  // the offer badge
  Ref<Text> priceText;
  Ref<Image> imMySkin;
  Texture* lockedSkin = nullptr;
  Texture* unlockedSkin = nullptr;
  Texture* spCardSelectedSkin = nullptr;
  Texture* spCardSkin = nullptr;  // taken from the card's own image before its first frame
  Texture* nameSkin = nullptr;
  Ref<RectTransform> rtMyNameSkinTransform;
  Ref<Text> txNameSkin;                    // the skin's name as a label, shown by the offer pop-up too
  std::vector<Ref<CardShop>> activedAnim;  // cards whose click animation closes when this one is clicked
  bool active = false;

  // The card's own parts, looked up before its first frame.
  Ref<RectTransform> rtMyCardTransform;
  Ref<Button> btMyButton;
  Ref<Animator> myAnim;
  Ref<Image> imMyCard;

  static void reflect(TypeBuilder<CardShop>& type);

  void onStart() override;

  // Shows the card's state: worn, free, bought or on sale (with Buy usable when the purse
  // covers the price).
  void SwitcButtonPlay();
  // Shakes the badge of an offer the purse still covers, else withdraws the offer.
  void NotificationSkin();
  // Makes the card an offer when the purse equals its price exactly.
  void MyPriceIsEqualCoins();
  // Buys the skin when it is on sale and the purse covers it; every card then shows the new
  // purse. With `IfBuyShopActiveAnim` the bought card is presented in the pop-up.
  void BuySkin(bool IfBuyShopActiveAnim);
  // Wears the card's skin (a skin the player owns) and reloads the level to show it.
  void ChoseSkin();
  void SellectButton();
  void DesabledClickAnim();
  void DesabledNotification(bool desabledWhatCardActive);
  void AdjustScrollBar();

  // The card's skin may be sold: not skin 0, not worn, not bought.
  bool onSale() const;
  bool owned() const;
  bool inUse() const;

 private:
  // Moves the worn card's look (scale, lift, name) once, however often the state is shown.
  bool selectedLook_ = false;
};

// The save record the shop works on (the live save component's), or nothing.
Valores* shopRecord();
// Shows or hides an object that may be missing.
void showObject(const Ref<SceneObject>& object, bool visible);

// An entry of one of the save record's skin arrays; an index outside the array reads as false.
bool skinFlag(const std::vector<bool>& flags, int32_t skin);
// Sets an entry, growing the array when the file that filled it was short. Negative indexes
// are ignored.
void setSkinFlag(std::vector<bool>& flags, int32_t skin, bool value);

}  // namespace barn
