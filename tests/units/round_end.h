// Where a round a test fires ended: the test hooks the round's finish, which
// notes whether it struck something and where, then lets the weapon's own
// impact run.
#pragma once

#include "render/geometry/vector3.h"
#include "world/effects/effect_pool.h"
#include "world/space/world_hit.h"

struct RoundEnd {
  bool ended = false;
  bool struck = false;
  CVector3 point{};
};
inline RoundEnd g_roundEnd;
inline EffectFinishCallback g_roundImpact = nullptr;

// Notes the struck point, then lets the weapon's own impact run.
inline void NoteRoundEnd(CEffectInstance* effect, const WorldHit* hit) {
  g_roundEnd.ended = true;
  g_roundEnd.struck = hit != nullptr;
  if (hit != nullptr) g_roundEnd.point = effect->GetHitPoint(*hit);
  if (g_roundImpact != nullptr) g_roundImpact(effect, hit);
}
