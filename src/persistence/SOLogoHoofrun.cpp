/*
 * Registers the run's level progress fields for content and clears the coin flags between
 * attempts.
 */
#include "persistence/SOLogoHoofrun.h"

namespace barn {

void SOLogoHoofrun::reflect(TypeBuilder<SOLogoHoofrun>& type) {
  type.field("activeLogo", &SOLogoHoofrun::activeLogo)
      .field("boolNextLevel", &SOLogoHoofrun::boolNextLevel)
      .field("lockedLevel", &SOLogoHoofrun::lockedLevel)
      .field("countCoinslv1", &SOLogoHoofrun::countCoinslv1)
      .field("countCoinslv2", &SOLogoHoofrun::countCoinslv2)
      .field("countCoinslv3", &SOLogoHoofrun::countCoinslv3);
}

void SOLogoHoofrun::ResetAllValors() {
  // Clears the entries in place instead of the vectors, so each list keeps its length, which
  // content may have set to something other than the default.
  for (auto* coins : {&countCoinslv1, &countCoinslv2, &countCoinslv3})
    for (size_t i = 0; i < coins->size(); ++i) (*coins)[i] = false;
}

}  // namespace barn
