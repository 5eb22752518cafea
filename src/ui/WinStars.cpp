/*
 * Lets the level manager rate the level, then colours each star image by its position.
 */
#include "ui/WinStars.h"

#include "game/GameManager.h"
#include "platform/ui/Graphic.h"

namespace barn {

void WinStars::reflect(TypeBuilder<WinStars>& type) {
  type.field("stars", &WinStars::stars)
      .field("litColor", &WinStars::litColor)
      .field("dimColor", &WinStars::dimColor)
      .operation("ShowStars", &WinStars::ShowStars);
}

void WinStars::ShowStars() {
  GameManager* manager = GameManager::instance.get();
  if (!manager) return;
  // Comes first because the loop reads allStarsLevel; at 2, stars 0 and 1 are lit.
  manager->FinalStarsCoins();
  for (size_t i = 0; i < stars.size(); ++i)
    if (stars[i]) stars[i]->color = static_cast<int32_t>(i) < manager->allStarsLevel ? litColor : dimColor;
}

}  // namespace barn
