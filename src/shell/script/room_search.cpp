#include "shell/script/room_search.h"

#include <cmath>

#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_world.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

// The room a unit takes about its position, across the ground: a soldier's
// first collision sphere, a vehicle's bounding sphere.
float RoomOf(CUnit* unit) {
  if (unit->Kind == HLO_GRUNT) return unit->moveController.Spheres[0].Radius;
  return unit->Instance != nullptr ? unit->Instance->GetWorldSphere().Radius : 0.0f;
}

// Whether another living soldier or vehicle stands within the room the two
// take at `at` (across the ground, and within the reach in height).
bool Occupied(CUnit* unit, const CVector3& at) {
  if (g_HLOManager == nullptr) return false;
  const float mine = RoomOf(unit);
  const CHLOGrunt* soldier = unit->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(unit) : nullptr;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind : {HLO_GRUNT, HLO_VEHICLE})
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) {
        if (o == unit || !o->IsUnit()) continue;
        CUnit* other = static_cast<CUnit*>(o);
        if (other->health <= 0.0f) continue;
        // The vehicle the soldier rides, and its riders, go with him.
        if (soldier != nullptr && soldier->vehicle != nullptr && static_cast<CHLO*>(soldier->vehicle) == o) continue;
        if (o->Kind == HLO_GRUNT && soldier != nullptr && static_cast<CHLOGrunt*>(o)->vehicle != nullptr &&
            static_cast<CHLOGrunt*>(o)->vehicle == soldier->vehicle)
          continue;
        const CVector3 p = o->GetPosition();
        const float dx = p.x - at.x, dz = p.z - at.z;
        const float room = mine + RoomOf(other);
        if (dx * dx + dz * dz < room * room && std::fabs(p.y - at.y) < kRoomGroundReach) return true;
      }
  return false;
}

// The ground below the point near its height; false when there is none.
bool GroundAt(CUnit* unit, const CVector3& point, CVector3* ground) {
  HLOGroundHit hit;
  const CVector3 above{point.x, point.y + kRoomGroundReach, point.z};
  if (!unit->FindGroundBelow(above, 2.0f * kRoomGroundReach, &hit)) return false;
  *ground = hit.point;
  return true;
}

bool Free(CUnit* unit, const CVector3& point, CVector3* out) {
  CVector3 ground{};
  if (!GroundAt(unit, point, &ground) || Occupied(unit, ground)) return false;
  *out = ground;
  return true;
}

}  // namespace

bool FindRoomNear(CUnit* unit, const CVector3& point, float radius, CVector3* out) {
  *out = point;
  if (unit == nullptr) return false;
  if (Free(unit, point, out)) return true;
  for (float r = kRoomSearchStep; r <= radius; r += kRoomSearchStep) {
    // About one point every kRoomSearchStep round the ring, at least eight.
    int n = static_cast<int>(kTwoPi * r / kRoomSearchStep);
    if (n < 8) n = 8;
    for (int k = 0; k < n; ++k) {
      const float a = kTwoPi * static_cast<float>(k) / static_cast<float>(n);
      const CVector3 at{point.x + r * std::sin(a), point.y, point.z + r * std::cos(a)};
      if (Free(unit, at, out)) return true;
    }
  }
  *out = point;
  return false;
}
