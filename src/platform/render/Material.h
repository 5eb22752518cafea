#pragma once

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/render/Texture.h"

namespace barn {

// How a surface looks: a colour (multiplied by the mesh's vertex colours and the renderer's
// tint), an optional texture, a glow that light does not dim, and transparency.
// Content: {"type": "Material", "fields": {"color": "#f7c8a0", "transparent": false, ...}}.
class Material : public Asset {
 public:
  Color color = Color::white();
  Texture* texture = nullptr;
  Color emission = Color::black();
  // Blended over what is behind it, using the colour's alpha; drawn after opaque surfaces.
  bool transparent = false;
  // Ignores lights and shadows (glows, decals, sky cards).
  bool unlit = false;
  // 0: chalky; 1: a soft highlight where the light glances off.
  float smoothness = 0.2f;

  static void reflect(TypeBuilder<Material>& t) {
    t.field("color", &Material::color)
        .field("texture", &Material::texture)
        .field("emission", &Material::emission)
        .field("transparent", &Material::transparent)
        .field("unlit", &Material::unlit)
        .field("smoothness", &Material::smoothness);
  }
};

}  // namespace barn
