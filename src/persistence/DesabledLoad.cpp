/*
 * Passes three named operations on to other components: saving to JsonLoad, ad renewal to
 * ADSMananger, hiding to its own object; both instances are looked up at call time.
 */
#include "persistence/DesabledLoad.h"

#include "ads/ADSMananger.h"
#include "persistence/JsonLoad.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneObject.h"

namespace barn {

void DesabledLoad::reflect(TypeBuilder<DesabledLoad>& type) {
  type.operation("SaveGame", &DesabledLoad::SaveGame)
      .operation("ResetAds", &DesabledLoad::ResetAds)
      .operation("DesabledLoadGameObject", &DesabledLoad::DesabledLoadGameObject);
}

void DesabledLoad::SaveGame() {
  if (JsonLoad* save = JsonLoad::instance.get())
    save->SaveDados();
  else
    log().error("DesabledLoad.SaveGame: the scene has no JsonLoad; nothing was saved");
}

void DesabledLoad::ResetAds() {
  // Unlike SaveGame, a scene without the ads component is passed over silently.
  if (ADSMananger* ads = ADSMananger::instance.get()) ads->RenewAds();
}

// Deactivates the whole object this component sits on.
void DesabledLoad::DesabledLoadGameObject() {
  object().setActive(false);
}

}  // namespace barn
