/*
 * Chooses the zone a view starts from and moves instances under the zone that holds them. A view
 * is normally followed from its last camera position through the environment's zone tracking; when
 * that cannot be used, or the eye has jumped too far, the instance list is searched by bounding
 * box. Instance correction uses the same search.
 */
#include "world/space/view_zone.h"

#include "render/geometry/geometry_ops.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"

using geom::operator-;

namespace {

bool Holds(const CVector3& lo, const CVector3& hi, const CVector3& p) {
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

float Volume(const CVector3& lo, const CVector3& hi) { return (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z); }

// A zone root of this environment that the zone pass can start from.
bool IsViewZone(const CEnvironment& environment, const CEnvInstance* i) {
  return i != nullptr && i->Parent == nullptr && i->Zone != nullptr && i != environment.RootInstance &&
         !(i->Flags & (INSTF_HIDDEN | INSTF_DISABLED));
}

CEnvInstance* LocateZone(CEnvironment& environment, const CVector3& eye) {
  CEnvInstance* holding = nullptr;
  CEnvInstance* largest = nullptr;
  float holdingVolume = 0.0f, largestVolume = -1.0f;
  for (CEnvInstance* i = environment.InstanceList; i != nullptr; i = i->EnvLink) {
    if (!IsViewZone(environment, i)) continue;
    // The zone's extent: the boxes of its static instances.
    CVector3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    // When nothing is gathered the box stays inverted, lo.x = 1e30 above hi.x = -1e30, and the
    // zone is skipped below.
    i->GatherBounds(&lo, &hi, true);
    if (lo.x > hi.x) continue;
    const float volume = Volume(lo, hi);
    // Boxes may overlap or nest, so the smallest one holding the eye wins; on equal volumes the
    // earlier in the list stays.
    if (Holds(lo, hi, eye) && (holding == nullptr || volume < holdingVolume)) holding = i, holdingVolume = volume;
    // Fallback for an eye outside every box; starting from -1 lets even a flat zone of volume 0
    // qualify.
    if (volume > largestVolume) largest = i, largestVolume = volume;
  }
  return holding != nullptr ? holding : largest;
}

}  // namespace

CEnvInstance* FindViewZone(CEnvironment& environment, int view, const CVector3& eye) {
  CEnvInstance* zone = environment.ViewInstance;
  const CCamera* last = view >= 0 && view < kEnvironmentViews ? environment.ViewSlots[view] : nullptr;
  if (IsViewZone(environment, zone) && last != nullptr) {
    const CVector3 from = last->GetPosition();
    if (geom::LengthSq(eye - from) <= kViewZoneFollowLimit * kViewZoneFollowLimit) {
      CEnvInstance* next = environment.ZoneAfterMove(zone, from, eye);
      if (IsViewZone(environment, next)) return next;
      // A move that leads to no usable zone keeps the current one instead of starting a search.
      return zone;
    }
  }
  return LocateZone(environment, eye);
}

bool CorrectInstanceZone(CEnvironment& environment, CEnvInstance* instance) {
  // Only direct children of a usable zone root are corrected; deeper or unparented instances stay
  // where they are.
  if (instance == nullptr || !IsViewZone(environment, instance->Parent)) return false;
  CVector3 at{};
  instance->GetPosition(&at);
  // An origin slightly below its zone's box still counts as inside: y = -20 is tested at 80.
  at.y += 100.0f;
  CEnvInstance* zone = LocateZone(environment, at);
  if (zone == nullptr || zone == instance->Parent) return false;
  zone->AttachChild(instance);
  return true;
}
