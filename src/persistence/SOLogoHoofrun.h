#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/reflect/Reflect.h"

namespace barn {

// Level progress for the run (never saved): the title-logo flag, the continue mark and which
// coins of each sub-stage have been taken.
class SOLogoHoofrun : public Asset {
 public:
  bool activeLogo = false;
  bool boolNextLevel = false;
  int32_t lockedLevel = 0;  // sub-stage (1-3) in which the continue was taken, 0 = none
  std::vector<bool> countCoinslv1 = std::vector<bool>(8, false);
  std::vector<bool> countCoinslv2 = std::vector<bool>(12, false);
  std::vector<bool> countCoinslv3 = std::vector<bool>(20, false);

  static void reflect(TypeBuilder<SOLogoHoofrun>& type);

  // Forgets every collected coin; the other fields stay.
  void ResetAllValors();
};

}  // namespace barn
