#pragma once

#include <cstdint>
#include <vector>

#include "platform/reflect/Reflect.h"

namespace barn {

class Animator;

// A coin of the level: registers itself before the first frame (its index among the
// sub-stage's coins, hidden at once if it was taken before), pays into the purse when the
// player runs over it and remembers that it was taken until sub-stage C is won.
class CoinCollectable : public Component {
 public:
  int32_t multiplierCoins = 0;  // 0 pays 1
  int32_t indexMyCoin = 0;
  bool actived = true;
  Ref<Animator> myAnim;

  static void reflect(TypeBuilder<CoinCollectable>& type);

  void VerificationActiveCoin();
  void Collect();
  void ActiveBoolInSo();
  void DesabledCoin();

  void onCreate() override;
  void onStart() override;
  void onTriggerEnter(Collider& other) override;

 private:
  // The current sub-stage's coin flags, or nullptr when there is none.
  std::vector<bool>* SubStageFlags() const;
  // Where in its turn this coin starts spinning (0 to 1), worked out from its grid cell: coins
  // do not turn edge-on all at once, and every load, replay and screenshot shows the same.
  float SpinPhase() const;
};

}  // namespace barn
