#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

namespace barn {

// Writes down the contact and trigger notifications its object receives, in the order they
// arrive, as fields a state dump shows: "12 begin World/Wall" (the frame, the hook, the other
// object's path). Put it on an object to see what it touched in a replay. Trigger stays come
// every step and are only counted.
class ContactLog : public Component {
 public:
  std::vector<std::string> entries;
  int32_t stays = 0;
  // Entries past this many are only counted in `dropped`, so a long run stays readable.
  int32_t capacity = 500;
  int32_t dropped = 0;

  static void reflect(TypeBuilder<ContactLog>& type);

  void onContactBegin(const Contact& contact) override;
  void onContactEnd(const Contact& contact) override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerStay(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  void write(const char* hook, const SceneObject* other);
};

}  // namespace barn
