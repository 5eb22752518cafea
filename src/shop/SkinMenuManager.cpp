/*
 * Tracks which animal and which of its skins are on show, and copies the chosen skin asset into
 * So_Player on request. SwitchValorSkin sets numberAnimal and makes one LojaRise row live, and
 * each update ValorsContinuos reads that row's selectedSkin into valorSkinActual. SelectedSkin
 * then resolves the pair to an asset through skinAsset. A selection therefore uses the skin read
 * at the last update, not the row's value at the moment of the press.
 */
#include "shop/SkinMenuManager.h"

#include <array>
#include <string>

#include "persistence/SOPlayer.h"
#include "platform/core/Log.h"
#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"
#include "shop/LojaRise.h"
#include "shop/ShopSistem.h"

namespace barn {

void SkinMenuManager::reflect(TypeBuilder<SkinMenuManager>& type) {
  type.field("numberAnimal", &SkinMenuManager::numberAnimal)
      .field("valorSkinActual", &SkinMenuManager::valorSkinActual)
      .field("lgWubbo", &SkinMenuManager::lgWubbo)
      .field("lgKestrum", &SkinMenuManager::lgKestrum)
      .field("lgZarela", &SkinMenuManager::lgZarela)
      .field("lgNuvi", &SkinMenuManager::lgNuvi)
      .field("So_Player", &SkinMenuManager::So_Player)
      .field("so_wubboTradicional", &SkinMenuManager::so_wubboTradicional)
      .field("so_wubboBreak", &SkinMenuManager::so_wubboBreak)
      .field("so_WubboZumbi", &SkinMenuManager::so_WubboZumbi)
      .field("so_WubboNinja", &SkinMenuManager::so_WubboNinja)
      .field("so_KestrumTradicional", &SkinMenuManager::so_KestrumTradicional)
      .field("so_KestrumBreak", &SkinMenuManager::so_KestrumBreak)
      .field("so_KestrumZumbi", &SkinMenuManager::so_KestrumZumbi)
      .field("so_KestrumNinja", &SkinMenuManager::so_KestrumNinja)
      .field("so_ZarelaTradicional", &SkinMenuManager::so_ZarelaTradicional)
      .field("so_ZarelaBreak", &SkinMenuManager::so_ZarelaBreak)
      .field("so_ZarelaZumbi", &SkinMenuManager::so_ZarelaZumbi)
      .field("so_ZarelaNinja", &SkinMenuManager::so_ZarelaNinja)
      .field("so_NuviTradicional", &SkinMenuManager::so_NuviTradicional)
      .field("so_NuviBreak", &SkinMenuManager::so_NuviBreak)
      .field("so_NuviZumbi", &SkinMenuManager::so_NuviZumbi)
      .field("so_NuviNinja", &SkinMenuManager::so_NuviNinja)
      .operation("SwitchValorSkin", &SkinMenuManager::SwitchValorSkin)
      .operation("SelectedSkin", &SkinMenuManager::SelectedSkin)
      .operation("SetValorPersona", &SkinMenuManager::SetValorPersona);
}

// Starts on animal 1 whatever numberAnimal was set to. The logged skin is the stored field value,
// since the rows are first read in onUpdate.
void SkinMenuManager::onStart() {
  shopSistem = getComponent<ShopSistem>();
  log().info("Skin atual: " + std::to_string(valorSkinActual));
  SwitchValorSkin(1);
}

void SkinMenuManager::onUpdate() {
  ValorsContinuos();
  if (engine().settings().developer) InputsCodigos();
}

LojaRise* SkinMenuManager::rowOf(int32_t animal) const {
  switch (animal) {
    case 1:
      return lgWubbo.get();
    case 2:
      return lgKestrum.get();
    case 3:
      return lgZarela.get();
    case 4:
      return lgNuvi.get();
    default:
      return nullptr;
  }
}

SOPlayer* SkinMenuManager::skinAsset(int32_t animal, int32_t skin) const {
  // Rows follow the animal number and columns the skin number, both shifted down by one: animal 3,
  // skin 2 reads table[2][1], which is so_ZarelaBreak. The animal order must match rowOf.
  const std::array<std::array<SOPlayer*, 4>, 4> table{{
      {so_wubboTradicional, so_wubboBreak, so_WubboZumbi, so_WubboNinja},
      {so_KestrumTradicional, so_KestrumBreak, so_KestrumZumbi, so_KestrumNinja},
      {so_ZarelaTradicional, so_ZarelaBreak, so_ZarelaZumbi, so_ZarelaNinja},
      {so_NuviTradicional, so_NuviBreak, so_NuviZumbi, so_NuviNinja},
  }};
  // Checked before the casts: an animal of 0 would turn -1 into a huge size_t index.
  if (animal < 1 || animal > 4 || skin < 1 || skin > 4) return nullptr;
  return table[static_cast<size_t>(animal - 1)][static_cast<size_t>(skin - 1)];
}

void SkinMenuManager::SwitchValorSkin(int32_t skinValor) {
  // Stored before the range check, so a 0 or 5 is kept too: the rows stay as they were, rowOf
  // finds nothing, valorSkinActual holds its last value and SelectedSkin does nothing.
  numberAnimal = skinValor;
  if (skinValor < 1 || skinValor > 4) return;
  for (int32_t animal = 1; animal <= 4; ++animal) {
    LojaRise* row = rowOf(animal);
    if (!row) continue;
    const bool live = animal == skinValor;
    row->setEnabled(live);
    row->selectAnimal = live;
    // The row component is switched above, its object here, and only on a real change, so an
    // object already in the wanted state gets no setActive call.
    if (row->object().activeSelf() != live) row->object().setActive(live);
  }
}

void SkinMenuManager::ValorsContinuos() {
  if (LojaRise* row = rowOf(numberAnimal)) valorSkinActual = row->selectedSkin;
}

void SkinMenuManager::SelectedSkin() {
  SOPlayer* skin = skinAsset(numberAnimal, valorSkinActual);
  // An unset asset or an out-of-range pair ends here without a log line, and So_Player keeps the
  // skin it had.
  if (!skin) return;
  if (!So_Player) {
    log().error("SkinMenuManager.SelectedSkin: no player skin asset (So_Player) is set");
    return;
  }
  So_Player->GetValors(*skin);
  if (numberAnimal == 1) {
    static constexpr std::array<const char*, 4> labels{"Tradicional", "Break", "Dead", "Ninja"};
    // The index is in range: skinAsset returned an asset, which needs a skin of 1 to 4.
    log().info(object().name() + labels[static_cast<size_t>(valorSkinActual - 1)]);
  }
}

void SkinMenuManager::InputsCodigos() {
  Storage* storage = engine().system<Storage>();
  if (!storage) return;
  Input& input = engine().input();
  // The keys are tested independently and in order, so F1 and F2 in the same frame leave the purse
  // at 0.
  if (input.keyDown("F1")) storage->setInt("Coins", storage->getInt("Coins") + 1000);
  if (input.keyDown("F2")) storage->setInt("Coins", 0);
  if (input.keyDown("F3"))
    for (const char* key : {"BuyChiken", "BuyLittleChick", "BuyCow"}) storage->setInt(key, 0);
}

}  // namespace barn
