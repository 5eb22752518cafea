#pragma once

#include <cstdint>

#include "platform/core/Asset.h"
#include "platform/reflect/Reflect.h"

namespace barn {

class Mesh;
class Material;
class AudioClip;
class ObjectTemplate;

// One skin's look and sounds; one more asset of this type is the current skin, filled from the
// selected skin by the shop and read by the player, the sound manager and the mud squares.
class SOPlayer : public Asset {
 public:
  int32_t numberSkin = 0;
  Mesh* myMesh = nullptr;
  Material* myMaterial = nullptr;
  AudioClip* shockPlay = nullptr;
  float volShockPlayer = 1;
  float PitShockPlayer = 1;
  AudioClip* sfxWin = nullptr;
  float volSfxWin = 1;
  float PitSfxWin = 1;
  Material* myVfx = nullptr;
  ObjectTemplate* gopsBack = nullptr;   // may be empty
  ObjectTemplate* gotrTrail = nullptr;  // may be empty

  static void reflect(TypeBuilder<SOPlayer>& type);

  // Takes every field of `soPlayerValors` except numberSkin, empty ones included.
  void GetValors(const SOPlayer& soPlayerValors);
};

}  // namespace barn
