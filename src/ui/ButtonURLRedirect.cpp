/*
 * Exposes one reflected operation that hands its string to the device's URL opener, or does
 * nothing without a device system.
 */
#include "ui/ButtonURLRedirect.h"

#include "platform/device/Device.h"

namespace barn {

void ButtonURLRedirect::reflect(TypeBuilder<ButtonURLRedirect>& type) {
  type.operation("RedirectURL", &ButtonURLRedirect::RedirectURL);
}

void ButtonURLRedirect::RedirectURL(std::string site) {
  if (Device* device = engine().system<Device>()) device->openUrl(site);
}

}  // namespace barn
