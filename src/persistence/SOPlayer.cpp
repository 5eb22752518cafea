/*
 * Describes a skin's mesh, materials, sounds and effects to the reflection system and copies them
 * from one skin asset to another. Readers holding the receiving asset see the new look without
 * changing their own reference.
 */
#include "persistence/SOPlayer.h"

#include "platform/audio/AudioClip.h"
#include "platform/content/ObjectTemplate.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace barn {

void SOPlayer::reflect(TypeBuilder<SOPlayer>& type) {
  type.field("numberSkin", &SOPlayer::numberSkin)
      .field("myMesh", &SOPlayer::myMesh)
      .field("myMaterial", &SOPlayer::myMaterial)
      .field("shockPlay", &SOPlayer::shockPlay)
      .field("volShockPlayer", &SOPlayer::volShockPlayer)
      .field("PitShockPlayer", &SOPlayer::PitShockPlayer)
      .field("sfxWin", &SOPlayer::sfxWin)
      .field("volSfxWin", &SOPlayer::volSfxWin)
      .field("PitSfxWin", &SOPlayer::PitSfxWin)
      .field("myVfx", &SOPlayer::myVfx)
      .field("gopsBack", &SOPlayer::gopsBack)
      .field("gotrTrail", &SOPlayer::gotrTrail);
}

// The pointers are copied, not what they point to, so both assets then share the same mesh, clips
// and templates. A new field has to be added here as well as in reflect(), or the current skin
// would keep the previous skin's value.
void SOPlayer::GetValors(const SOPlayer& soPlayerValors) {
  myMesh = soPlayerValors.myMesh;
  myMaterial = soPlayerValors.myMaterial;
  shockPlay = soPlayerValors.shockPlay;
  volShockPlayer = soPlayerValors.volShockPlayer;
  PitShockPlayer = soPlayerValors.PitShockPlayer;
  sfxWin = soPlayerValors.sfxWin;
  volSfxWin = soPlayerValors.volSfxWin;
  PitSfxWin = soPlayerValors.PitSfxWin;
  myVfx = soPlayerValors.myVfx;
  gopsBack = soPlayerValors.gopsBack;
  gotrTrail = soPlayerValors.gotrTrail;
}

}  // namespace barn
