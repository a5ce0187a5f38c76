/*
 * Casts a straight line through the environment and reports where it ends, which instance stopped
 * it and which world object that instance belongs to. The result is reset first, so each early
 * return leaves a complete miss. Only a blocked line goes on to the distance, the object lookup
 * and the close aim test.
 */
#include "control/aim/aim_line.h"

#include <cmath>

#include "world/space/left_out_of_line_checks.h"
#include "render/geometry/geometry_ops.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"

using namespace geom;

CHLO* ObjectOfInstance(CEnvInstance* instance) {
  if (instance == nullptr || g_HLOManager == nullptr) return nullptr;
  CHLO* object = g_HLOManager->FindByInstance(instance);
  return object != nullptr ? object : g_HLOManager->FindByInstance(instance->GetRoot());
}

void CastAimLine(const CVector3& from, const CVector3& direction, CEnvInstance* own, CEnvInstance* zone,
                 const CVector3& eye, bool onFoot, AimLineResult* out) {
  *out = AimLineResult{};
  if (LengthSq(direction) <= 0.0f) {
    out->HitPoint = from;
    return;
  }
  const CVector3 axis = Unit(direction);
  const CVector3 end = from + axis * kAimLineLength;
  out->HitPoint = end;
  if (g_Environment == nullptr) return;
  CVector3 at{};
  WorldHit* hit = nullptr;
  bool blocked = false;
  {
    // The guard lives just for this block, so later line checks are not affected by it.
    const LeftOutOfLineChecks leftOut(own);
    blocked = g_Environment->LineOfSight(zone != nullptr ? zone : own, from, end, &at, &hit, 0, nullptr) == 0;
  }
  if (!blocked) return;
  out->Hit = true;
  out->HitPoint = at;
  out->Distance = Length(at - from);
  out->Instance = hit != nullptr ? hit->Instance : nullptr;
  out->Object = ObjectOfInstance(out->Instance);
  const CVector3 seen = at - eye;
  if (onFoot && LengthSq(seen) > 0.0f) {
    const float cosine = Dot(Unit(seen), axis);
    // Rounding can push the cosine slightly past 1, where acos gives NaN and a dead-on aim would
    // fail the comparison.
    out->CloseAim = std::acos(std::fmax(-1.0f, std::fmin(1.0f, cosine))) <= kCloseAimRadians;
  }
}
