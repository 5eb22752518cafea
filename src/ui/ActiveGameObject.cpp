/*
 * Switches two separate scene objects in one direction each: ActiveGO can only show `active` and
 * EnabledGO can only hide `enabled`. An unset reference makes the call do nothing.
 */
#include "ui/ActiveGameObject.h"

namespace barn {

void ActiveGameObject::reflect(TypeBuilder<ActiveGameObject>& type) {
  type.field("active", &ActiveGameObject::active)
      .field("enabled", &ActiveGameObject::enabled)
      .operation("ActiveGO", &ActiveGameObject::ActiveGO)
      .operation("EnabledGO", &ActiveGameObject::EnabledGO);
}

void ActiveGameObject::ActiveGO() {
  if (active) active->setActive(true);
}

void ActiveGameObject::EnabledGO() {
  if (enabled) enabled->setActive(false);
}

}  // namespace barn
