/*
 * Assembles a controller and one wolf under an inactive parent, and activates the parent only once
 * the two are linked and configured.
 */
#include "support/HunterPack.h"

#include "mechanics/BoresHunter.h"
#include "mechanics/FatherBoresHunter.h"
#include "platform/content/AssetStore.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Scene.h"

namespace barn {

BoresHunter& addHunterPack(Engine& engine, Vector3 at, float timeActiveBoris,
                           const std::function<void(BoresHunter&)>& configure) {
  // Built inactive, so that the wolf and its controller are whole when they are made.
  SceneObject& pack = engine.activeScene().createObject("Hunters");
  pack.setActive(false);
  FatherBoresHunter& controller = pack.addComponent<FatherBoresHunter>();
  controller.timeActiveBoris = timeActiveBoris;
  SceneObject& wolf =
      instantiate(engine.system<AssetStore>()->get<ObjectTemplate>("templates/devices/Hunter.json"), &pack);
  wolf.transform().setPosition(at);
  BoresHunter& hunter = *wolf.getComponent<BoresHunter>();
  // The wolf already stands at `at` but is still inactive and not yet in the controller's list.
  if (configure) configure(hunter);
  controller.boresHunter = {Ref<BoresHunter>(&hunter)};
  // Has to stay last: activating earlier would let the pack start with an empty list or an
  // unconfigured wolf.
  pack.setActive(true);
  return hunter;
}

}  // namespace barn
