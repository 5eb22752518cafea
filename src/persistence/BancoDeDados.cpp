/*
 * Writes single integers into the engine's preference store, one fixed key per operation.
 * reflect() registers the operations by name, and each hands its argument to store(), which looks
 * the Storage system up anew on every call, so nothing is cached here. Values are neither read
 * back nor range-checked: a later write under the same key takes the place of the earlier one.
 */
#include "persistence/BancoDeDados.h"

#include "platform/runtime/Engine.h"
#include "platform/storage/Storage.h"

namespace barn {

void BancoDeDados::reflect(TypeBuilder<BancoDeDados>& type) {
  type.operation("Coins", &BancoDeDados::Coins)
      .operation("Levels", &BancoDeDados::Levels)
      .operation("CountBlock", &BancoDeDados::CountBlock)
      .operation("AnimalChoseChiken", &BancoDeDados::AnimalChoseChiken)
      .operation("AnimalChoseLittleChick", &BancoDeDados::AnimalChoseLittleChick)
      .operation("AnimalChoseCow", &BancoDeDados::AnimalChoseCow)
      .operation("ChoseSkinpig", &BancoDeDados::ChoseSkinpig)
      .operation("ChoseSkinLittleChick", &BancoDeDados::ChoseSkinLittleChick)
      .operation("ChoseSkinChick", &BancoDeDados::ChoseSkinChick)
      .operation("ChoseSkinCow", &BancoDeDados::ChoseSkinCow)
      .operation("DeathPlayerA", &BancoDeDados::DeathPlayerA)
      .operation("DeathPlayerB", &BancoDeDados::DeathPlayerB)
      .operation("DeathPlayerC", &BancoDeDados::DeathPlayerC);
}

// The single way to the store for every operation above. The operations return nothing, so without
// a Storage system the value is dropped and only the log tells of it.
void BancoDeDados::store(const std::string& key, int value) {
  Storage* storage = engine().system<Storage>();
  if (!storage) {
    log().error("BancoDeDados: the game has no preference store; \"" + key + "\" was not written");
    return;
  }
  storage->setInt(key, value);
}

void BancoDeDados::Coins(int coins) {
  store("Coins", coins);
}
void BancoDeDados::Levels(int level) {
  store("Levels", level);
}
// The key is not the operation's name: CountBlock(3) stores 3 under "Block". A reader must use the
// key, as with the Buy, Skin and CDeath keys below.
void BancoDeDados::CountBlock(int Block) {
  store("Block", Block);
}
void BancoDeDados::AnimalChoseChiken(int chose) {
  store("BuyChiken", chose);
}
void BancoDeDados::AnimalChoseLittleChick(int chose) {
  store("BuyLittleChick", chose);
}
void BancoDeDados::AnimalChoseCow(int chose) {
  store("BuyCow", chose);
}
void BancoDeDados::ChoseSkinpig(int chose) {
  store("SkinPig", chose);
}
void BancoDeDados::ChoseSkinLittleChick(int chose) {
  store("SkinLittleChick", chose);
}
void BancoDeDados::ChoseSkinChick(int chose) {
  store("SkinChick", chose);
}
void BancoDeDados::ChoseSkinCow(int chose) {
  store("SkinCow", chose);
}
void BancoDeDados::DeathPlayerA(int deathA) {
  store("CDeathA", deathA);
}
void BancoDeDados::DeathPlayerB(int deathB) {
  store("CDeathB", deathB);
}
void BancoDeDados::DeathPlayerC(int deathC) {
  store("CDeathC", deathC);
}

}  // namespace barn
