// The level-start binding of doors to the zone portals they stand in.
#include <cstdio>

#include "foundation/system/message_box.h"
#include "units/door/door.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/space/portal.h"
#include "world/space/zone_record.h"

namespace {

// Number for the next copy's name, so copies made since the last reset differ: DOORINST2#_0, then
// DOORINST2#_1.
int g_copyCounter = 0;

// The copy of the door's visual in the zone beyond the portal: same
// template, scale, flags and pose, hung under that zone's root.
void CopyVisualBeyond(CHLODoor* door, const Portal* portal) {
  CEnvInstance* own = door->Instance;
  if (own == nullptr || g_Environment == nullptr || portal->TargetZone == nullptr) return;
  char name[48];
  std::snprintf(name, sizeof name, "DOORINST2#_%d", g_copyCounter++);
  CVector3 position;
  own->GetPosition(&position);
  const CVector3 scale = own->GetScale();
  CEnvInstance* copy = g_Environment->CreateInstance(name, own->Template, position, own->GetStoredRotation(),
                                                     &scale, own->KindCode, 0);
  if (copy == nullptr) return;
  copy->CopyFlags(*own);
  copy->OverrideTexture = own->OverrideTexture;
  portal->TargetZone->AttachChild(copy);
  copy->SetVisible((own->Flags & INSTF_HIDDEN) == 0, false);
  door->secondInstance = copy;
}

// Walks the portals of the live zones and takes the first ones within kDoorReach of the door's
// closed position, in list order and not by nearness. A third hit ends both loops, since it is
// needed only for the message.
void Bind(CHLODoor* door) {
  const Portal* found[3] = {nullptr, nullptr, nullptr};
  int count = 0;
  for (ZoneRecord* zone = FirstLiveZone(); zone != nullptr && count < 3; zone = zone->NextLive) {
    for (Portal* p = zone->Portals; p != nullptr && count < 3; p = p->Next) {
      const float dx = p->Centre.x - door->closedPosition.x, dy = p->Centre.y - door->closedPosition.y,
                  dz = p->Centre.z - door->closedPosition.z;
      if (dx * dx + dy * dy + dz * dz > kDoorReach * kDoorReach) continue;
      // The door has two slots; a third portal goes only into found, so after the error the first
      // two stay bound.
      if (count < 2) door->portals[count] = p;
      found[count++] = p;
    }
  }
  if (count == 3)
    ErrorBox("Door '%s' has at least 3 portals near it.\nOnly 2 are allowed.\nPortals are:\n%s \n %s \n%s.", door->name,
             found[0]->Name, found[1]->Name, found[2]->Name);
  // A door that does not start closed keeps its portals bound, but they are not marked Closed and
  // no copy is made.
  if ((door->doorFlags & DOORF_CLOSED) == 0) return;
  for (Portal* p : door->portals) {
    if (p == nullptr) continue;
    p->Closed = 1;
    // One copy serves the door. If the first portal yields none, for instance because it has no
    // TargetZone, secondInstance stays null and the second portal is tried.
    if (door->secondInstance == nullptr) CopyVisualBeyond(door, p);
  }
}

}  // namespace

void ResetDoorCopyCounter() { g_copyCounter = 0; }

// Returns filled portal slots, not doors: a door with two portals and a door with one give 3.
int BindDoorPortals() {
  if (g_HLOManager == nullptr) return 0;
  int bound = 0;
  for (int side = 0; side < g_HLOManager->Sides(); ++side) {
    for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_DOOR), g_HLOManager->FirstInactive(side, HLO_DOOR)}) {
      for (CHLO* o = head; o != nullptr; o = o->Next) {
        CHLODoor* door = AsDoor(o);
        if (door == nullptr || (door->doorFlags & DOORF_BINDS_PORTALS) == 0) continue;
        Bind(door);
        bound += (door->portals[0] != nullptr) + (door->portals[1] != nullptr);
      }
    }
  }
  return bound;
}
