/*
 * Turns contact hooks into log entries and counters. Begin, end, enter and exit pass through one
 * bounded writer, which stamps the current frame and the other object's path, while stays only
 * raise a number.
 */
#include "platform/physics/ContactLog.h"

#include <algorithm>

#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"

namespace barn {

void ContactLog::reflect(TypeBuilder<ContactLog>& type) {
  type.field("entries", &ContactLog::entries)
      .field("stays", &ContactLog::stays)
      .field("capacity", &ContactLog::capacity)
      .field("dropped", &ContactLog::dropped);
}

void ContactLog::write(const char* hook, const SceneObject* other) {
  // A negative capacity counts as 0, because cast straight to size_t it would become a huge limit.
  // With capacity 2, the third entry only raises `dropped`.
  if (entries.size() >= static_cast<size_t>(std::max(capacity, 0))) {
    ++dropped;
    return;
  }
  // An object destroyed meanwhile has no path left to name.
  entries.push_back(std::to_string(engine().time().frameCount) + " " + hook + " " +
                    (other ? other->path() : std::string("(gone)")));
}

void ContactLog::onContactBegin(const Contact& contact) {
  write("begin", contact.other);
}

void ContactLog::onContactEnd(const Contact& contact) {
  write("end", contact.other);
}

void ContactLog::onTriggerEnter(Collider& other) {
  write("enter", &other.object());
}

void ContactLog::onTriggerStay(Collider&) {
  ++stays;
}

void ContactLog::onTriggerExit(Collider& other) {
  write("exit", &other.object());
}

}  // namespace barn
