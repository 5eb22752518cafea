#pragma once

#include <string_view>

namespace barn {

// A component whose named properties animation tracks may drive: renderers ("color"), interface
// elements ("alpha", "anchoredPosition", "sizeDelta", "fillAmount"...). A track on such a
// property calls every Animatable component of its target object with the sampled value.
// Mix it into a component: `class Image : public UiElement, public Animatable`.
class Animatable {
 public:
  virtual ~Animatable();
  // Sets `property` from `count` floats (a bool reads 0 or 1). Returns false when this component
  // has no such property, so the animation can tell an authoring mistake from a real target.
  virtual bool setAnimatedProperty(std::string_view property, const float* values, int count) = 0;
};

}  // namespace barn
