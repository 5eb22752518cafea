#pragma once

#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class SOPlayer;

// The shop's singleton. Its skin catalogue: the asset of every skin by skin number and the
// current-skin asset the player takes its look and sounds from.
class ShopSistem : public Component {
 public:
  static inline Ref<ShopSistem> instance;

  SOPlayer* soPlayer = nullptr;            // the current-skin asset
  std::vector<SOPlayer*> soSkins;          // entry n describes skin n
  std::vector<Ref<SceneObject>> cardShop;  // the shop cards' objects, ordered by skin number

  static void reflect(TypeBuilder<ShopSistem>& type);

  // Copies the asset of the save record's actualSkin into the current-skin asset. A skin
  // number without an asset is logged and leaves the current skin as it was.
  void Start_SkinModify();
  void ChosePlayer(SOPlayer* so);

  void onCreate() override;
};

}  // namespace barn
