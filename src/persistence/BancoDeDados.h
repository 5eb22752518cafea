#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

// Controls' writers of the integer preference store: each operation stores its value under
// one key ("Coins", "Levels", "Block", "BuyChiken", ... "CDeathC").
class BancoDeDados : public Component {
 public:
  static void reflect(TypeBuilder<BancoDeDados>& type);

  void Coins(int coins);
  void Levels(int level);
  void CountBlock(int Block);
  void AnimalChoseChiken(int chose);
  void AnimalChoseLittleChick(int chose);
  void AnimalChoseCow(int chose);
  void ChoseSkinpig(int chose);
  void ChoseSkinLittleChick(int chose);
  void ChoseSkinChick(int chose);
  void ChoseSkinCow(int chose);
  void DeathPlayerA(int deathA);
  void DeathPlayerB(int deathB);
  void DeathPlayerC(int deathC);

 private:
  void store(const std::string& key, int value);
};

}  // namespace barn
