#pragma once

#include <cstdint>

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

class LojaRise;
class SOPlayer;
class ShopSistem;

// The selection screen's controller: four animals (1 Wubbo the pig, 2 Kestrum the cow,
// 3 Zarela the sheep, 4 Nuvi the chick), each with a row of four skins (1 Tradicional,
// 2 Break, 3 Zumbi, 4 Ninja). The select control copies the chosen skin into the player's
// skin asset.
class SkinMenuManager : public Component {
 public:
  int32_t numberAnimal = 1;
  int32_t valorSkinActual = 1;
  Ref<LojaRise> lgWubbo;
  Ref<LojaRise> lgKestrum;
  Ref<LojaRise> lgZarela;
  Ref<LojaRise> lgNuvi;
  SOPlayer* So_Player = nullptr;
  SOPlayer* so_wubboTradicional = nullptr;
  SOPlayer* so_wubboBreak = nullptr;
  SOPlayer* so_WubboZumbi = nullptr;
  SOPlayer* so_WubboNinja = nullptr;
  SOPlayer* so_KestrumTradicional = nullptr;
  SOPlayer* so_KestrumBreak = nullptr;
  SOPlayer* so_KestrumZumbi = nullptr;
  SOPlayer* so_KestrumNinja = nullptr;
  SOPlayer* so_ZarelaTradicional = nullptr;
  SOPlayer* so_ZarelaBreak = nullptr;
  SOPlayer* so_ZarelaZumbi = nullptr;
  SOPlayer* so_ZarelaNinja = nullptr;
  SOPlayer* so_NuviTradicional = nullptr;
  SOPlayer* so_NuviBreak = nullptr;
  SOPlayer* so_NuviZumbi = nullptr;
  SOPlayer* so_NuviNinja = nullptr;
  Ref<ShopSistem> shopSistem;

  static void reflect(TypeBuilder<SkinMenuManager>& type);

  void onStart() override;
  void onUpdate() override;

  // Chooses the animal; for 1 to 4 only that animal's skin row is live (and shown).
  void SwitchValorSkin(int32_t skinValor);
  void ValorsContinuos();
  void SelectedSkin();
  void SetValorPersona(int32_t valorAnimal) { numberAnimal = valorAnimal; }
  // Debug keys (developer runs): F1 adds 1000 coins to the preference store, F2 empties it,
  // F3 clears the animal purchase flags.
  void InputsCodigos();

  // The row of animal 1 to 4, else nothing.
  LojaRise* rowOf(int32_t animal) const;
  // The asset of (animal, skin), both 1 to 4, else nothing.
  SOPlayer* skinAsset(int32_t animal, int32_t skin) const;
};

}  // namespace barn
