#include "shell/game/callback_code_table.h"

#include <string>

#include "control/players/camera_projectile.h"
#include "foundation/system/not_built_yet.h"
#include "shell/effects/game_effects.h"
#include "units/items/strike_list.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/effects/impact_debris.h"

namespace {

template <typename Fn>
EffectAnyCallback Any(Fn* fn) {
  return reinterpret_cast<EffectAnyCallback>(fn);
}

// Codes 100 to 111 in order; null for 104, 108 and 109, the weapons' further
// callbacks (a rocket's trail and a thrown grenade's flight are the effect
// pool's own here: no function of the weapons stands behind those codes).
EffectAnyCallback CallbackAt(int index) {
  switch (index) {
    case 0: return Any(&GoreImpactCallback);
    case 1: return Any(&ApplyProjectileImpact);
    case 2: return Any(&CHLOGrunt::DroppedItemStopped);
    case 3: return Any(&ProjectileImpact);
    case 5: return Any(&ImpactPieces::OnPieceLanded);
    case 6: return Any(&GoreFollowCallback);
    case 7: return Any(&CHLOGrunt::DroppedItemFollow);
    case 10: return Any(&ImpactPieces::OnPieceMoved);
    case 11: return Any(&StrikeShotCallback);
    default: return nullptr;
  }
}

constexpr int kCodes = kLastCallbackCode - kFirstCallbackCode + 1;

}  // namespace

std::int32_t GetCallbackCode(EffectAnyCallback callback) {
  if (callback == nullptr) return kNoCallbackCode;
  for (int i = 0; i < kCodes; ++i)
    if (CallbackAt(i) == callback) return kFirstCallbackCode + i;
  return kNoCallbackCode;
}

EffectAnyCallback GetCallbackFromCode(std::int32_t code) {
  if (code < kFirstCallbackCode || code > kLastCallbackCode) return nullptr;
  EffectAnyCallback fn = CallbackAt(code - kFirstCallbackCode);
  if (fn == nullptr) NotBuiltYet(("callback code " + std::to_string(code)).c_str());
  return fn;
}
