// The soldier's use of doors: the door in front of it opened or shut, and a
// door kept by the soldier's distance (shut behind it, opened before it),
// and the end of a key's turn in a locked door.
#include <cmath>

#include "units/door/door.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/units_services.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/route_marker.h"

namespace {

// How far in front of the soldier a door is looked for, and the reach of a
// door's use.
constexpr float kDoorUseAhead = 100.0f;
constexpr float kDoorUseReach = 200.0f;
constexpr int kOpenRequest = 0;
constexpr int kCloseRequest = 1;

float FlatDistance(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The middle of a door's leaf between its hinge and its open point: where a
// soldier using it stands by.
CVector3 DoorMiddle(const CHLODoor& door) {
  const CVector3 hinge = door.GetPosition();
  return CVector3{(hinge.x + door.openAreaPoint.x) * 0.5f, hinge.y, (hinge.z + door.openAreaPoint.z) * 0.5f};
}

}  // namespace

CHLODoor* CHLOGrunt::FindDoorInFront(bool (*accept)(const CHLODoor& door)) {
  if (g_HLOManager == nullptr) return nullptr;
  CVector3 rotation;
  GetRotation(rotation);
  const CVector3 at = GetPosition();
  const float yaw = rotation.y * 0.017453292f;
  const CVector3 front{at.x + std::sin(yaw) * kDoorUseAhead, at.y, at.z + std::cos(yaw) * kDoorUseAhead};
  CHLODoor* best = nullptr;
  float bestDistance = kDoorUseReach;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int list = 0; list < 2; ++list)
      for (CHLO* o = list == 0 ? g_HLOManager->FirstActive(side, HLO_DOOR) : g_HLOManager->FirstInactive(side, HLO_DOOR);
           o != nullptr; o = o->Next) {
        CHLODoor* door = AsDoor(o);
        if (door == nullptr || (accept != nullptr && !accept(*door))) continue;
        const float d = FlatDistance(DoorMiddle(*door), front);
        if (d <= bestDistance) {
          best = door;
          bestDistance = d;
        }
      }
  return best;
}

CHLODoor* CHLOGrunt::UseNearbyDoor() {
  CHLODoor* best = FindDoorInFront();
  if (best == nullptr) return nullptr;
  // A shut door (or one shutting) opens; an open one (or one opening) shuts.
  best->SetState((best->doorFlags & DOORF_CLOSED) != 0 ? kOpenRequest : kCloseRequest);
  return best;
}

CHLODoor* CHLOGrunt::OpenDoorOnRoute() {
  const CRouteMarkerList* markers = g_RouteMarkerList;
  if (markers == nullptr) return nullptr;
  const std::int32_t from = routePath.GetCurrentMarker();
  const std::int32_t to = routePath.GetNextMarker();
  const auto isDoorMarker = [markers](std::int32_t m) {
    return m >= 0 && static_cast<std::uint32_t>(m) < markers->Count &&
           (markers->GetMarker(static_cast<std::uint32_t>(m))->Flags & RMF_DOOR) != 0;
  };
  if (from == to || !isDoorMarker(from) || !isDoorMarker(to)) return nullptr;
  CHLODoor* door = FindDoorLinking(from, to);
  if (door == nullptr || (door->doorFlags & DOORF_CLOSED) == 0) return nullptr;
  door->SetState(kOpenRequest);
  return door;
}

void CHLOGrunt::FinishItemUse() {
  CInventoryItem* item = itemInHand;
  CHLO* target = useTarget;
  useTarget = nullptr;
  if (item == nullptr) return;
  SelectPreviousItem();
  if (target != nullptr) UnitsCalls().UnlockWithKey(item->Id, target->Id);
}

void CHLOGrunt::UpdateDoorByDistance(CHLODoor* door) {
  if (door == nullptr) return;
  const CVector3 at = GetPosition();
  if (door->IsOpen() && FlatDistance(DoorMiddle(*door), at) > kDoorUseReach) {
    door->SetState(kCloseRequest);
  } else if (door->IsClosed() && FlatDistance(door->openAreaPoint, at) <= kDoorUseReach) {
    door->SetState(kOpenRequest);
  }
}
