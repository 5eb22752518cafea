/*
 * Switches two scene objects for the credits: ActiveButton shows the button, and ActivePainel
 * shows the restart panel in its place.
 */
#include "ui/FinalGameCredits.h"

namespace barn {

void FinalGameCredits::reflect(TypeBuilder<FinalGameCredits>& type) {
  type.field("painelRestartGame", &FinalGameCredits::painelRestartGame)
      .field("desabledButton", &FinalGameCredits::desabledButton)
      .operation("ActiveButton", &FinalGameCredits::ActiveButton)
      .operation("ActivePainel", &FinalGameCredits::ActivePainel);
}

void FinalGameCredits::ActiveButton() {
  if (desabledButton) desabledButton->setActive(true);
}

void FinalGameCredits::ActivePainel() {
  if (painelRestartGame) painelRestartGame->setActive(true);
  // Calling ActiveButton after this would bring the button back while the panel is open.
  if (desabledButton) desabledButton->setActive(false);
}

}  // namespace barn
