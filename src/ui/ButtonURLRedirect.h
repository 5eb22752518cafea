#pragma once

#include <string>

#include "platform/reflect/Reflect.h"

namespace barn {

// Opens a web page named by the control that calls it.
class ButtonURLRedirect : public Component {
 public:
  static void reflect(TypeBuilder<ButtonURLRedirect>& type);
  void RedirectURL(std::string site);
};

}  // namespace barn
