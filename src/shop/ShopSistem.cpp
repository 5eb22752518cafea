/*
 * Passes the skin asset chosen by the saved index to the current-skin asset soPlayer, at
 * PlayerControl's request on start. A missing save, asset or index is logged and leaves soPlayer
 * untouched.
 */
#include "shop/ShopSistem.h"

#include "persistence/JsonLoad.h"
#include "persistence/SOPlayer.h"
#include "platform/core/Log.h"

namespace barn {

void ShopSistem::reflect(TypeBuilder<ShopSistem>& type) {
  type.field("soPlayer", &ShopSistem::soPlayer)
      .field("soSkins", &ShopSistem::soSkins)
      .field("cardShop", &ShopSistem::cardShop)
      .operation("Start_SkinModify", &ShopSistem::Start_SkinModify)
      .operation("ChosePlayer", &ShopSistem::ChosePlayer);
}

void ShopSistem::onCreate() {
  claimInstance(instance, this);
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
  // Testing the sign first keeps -1 from becoming a huge index; with three skins, 0 to 2 pass.
  if (n < 0 || static_cast<size_t>(n) >= soSkins.size() || !soSkins[static_cast<size_t>(n)]) {
    log().error("ShopSistem.Start_SkinModify: skin " + std::to_string(n) +
                " has no asset in soSkins; the current skin stays as it is");
    return;
  }
  soPlayer->GetValors(*soSkins[static_cast<size_t>(n)]);
}

// Only swaps the asset that later Start_SkinModify calls fill; nothing is filled here.
void ShopSistem::ChosePlayer(SOPlayer* so) {
  soPlayer = so;
}

}  // namespace barn
