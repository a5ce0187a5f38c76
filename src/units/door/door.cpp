#include "units/door/door.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/geometry/matrix.h"
#include "shell/stats/world_object_stats.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/routes/route_marker.h"
#include "world/space/portal.h"
#include "foundation/system/debug_output.h"

namespace {

// The turn of a door pose: pitch about x, then yaw about y, as an
// instance's matrix composes them (row vectors, p' = p x M; roll is not
// used by doors).
CMatrix PoseTurn(const CVector3& rotation) {
  CMatrix m;
  m.SetIdentity();
  m.RotateX(-rotation.x);
  m.RotateY(-rotation.y);
  return m;
}

CVector3 Turn(const CMatrix& m, const CVector3& v) {
  CVector3 out;
  m.RotateVector(v, &out);
  return out;
}

bool SameAngles(const CVector3& a, const CVector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

DoorRecordValues ReadDoorRecord(const DoorStats* record) {
  DoorRecordValues v;
  if (record == nullptr) return v;
  v.OpenRotationOffset = {record->Floats6To11[0], record->Floats6To11[1], record->Floats6To11[2]};
  v.HingeOffset = {record->Floats6To11[3], record->Floats6To11[4], record->Floats6To11[5]};
  v.FlagWord = static_cast<std::uint32_t>(record->Values12To13[0]);
  // A duration that is not positive would divide by nothing: such a door
  // moves in one step.
  v.Duration = record->Values12To13[1] > 0 ? static_cast<std::uint32_t>(record->Values12To13[1]) : 0u;
  v.OpenOffset = {record->Distances14To16[0], record->Distances14To16[1], record->Distances14To16[2]};
  v.SoundBank = record->SoundBank;
  return v;
}

CHLODoor::CHLODoor(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats, record.statsName) {
  const DoorStats* door = stats != nullptr && *static_cast<const std::uint32_t*>(stats) == 15
                              ? static_cast<const DoorStats*>(stats)
                              : nullptr;
  const DoorRecordValues values = ReadDoorRecord(door);
  std::snprintf(name, sizeof name, "%s", record.objectName);
  closedPosition = record.position;
  closedRotation = record.rotation;
  // The hinge offset turned by the closed pose, from the closed position.
  const CVector3 hinge = Turn(PoseTurn(closedRotation), values.HingeOffset);
  hingePoint = {closedPosition.x + hinge.x, closedPosition.y + hinge.y, closedPosition.z + hinge.z};
  currentPosition = hingePoint;
  openOffset = values.OpenOffset;
  openAreaPoint = {closedPosition.x + openOffset.x, closedPosition.y + openOffset.y, closedPosition.z + openOffset.z};
  openRotation = {closedRotation.x + values.OpenRotationOffset.x, closedRotation.y + values.OpenRotationOffset.y,
                  closedRotation.z + values.OpenRotationOffset.z};
  openHingePoint = {hingePoint.x + openOffset.x, hingePoint.y + openOffset.y, hingePoint.z + openOffset.z};
  doorFlags = values.FlagWord;
  duration = values.Duration;
  if (SameAngles(openRotation, closedRotation)) doorFlags |= DOORF_SLIDES;
  for (DoorRouteLink& link : routeLinks) link = DoorRouteLink{};
  if (values.SoundBank != nullptr && values.SoundBank[0] != 0 && g_SoundManager != nullptr)
    soundBank = g_SoundManager->LoadBank(values.SoundBank, 0);
  openFraction = (doorFlags & DOORF_CLOSED) ? 0.0f : 1.0f;
  // A door that starts open stands in its open pose.
  if ((doorFlags & DOORF_CLOSED) == 0) ApplyPose(1.0f);
}

CHLODoor::~CHLODoor() {
  if (moveSound != 0 && g_SoundManager != nullptr) g_SoundManager->StopLoop(&moveSound);
}

void CHLODoor::SetActive(int flag) {
  if (g_HLOScheduler != nullptr && ((Flags & HLOF_ACTIVE) != 0) != (flag != 0)) g_HLOScheduler->OnActivation(this);
  CHLO::SetActive(flag);
}

void CHLODoor::Raise(std::uint32_t code) {
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), code};
  RaiseUnitEvent(kDoorChangedEvent, block, 2);
}

void CHLODoor::Play(int event) {
  if (soundBank == nullptr || g_SoundManager == nullptr) return;
  const CVector3 at = GetPosition();
  g_SoundManager->PlayEvent(soundBank, event, &at, kDoorSoundRange, SoundEmitterId);
}

void CHLODoor::StopMoveSound() {
  if (moveSound != 0 && g_SoundManager != nullptr) g_SoundManager->StopLoop(&moveSound);
  moveSound = 0;
}

void CHLODoor::SetState(int request) {
  if (request != 0 && request != 1) return;
  const std::uint32_t now = UnitGameTime();
  if (request == 0) {
    if ((doorFlags & DOORF_CLOSED) == 0) {
      // Already open or opening.  A door still on its way reports "is open"
      // when it arrives, not now.
      if (doorFlags & DOORF_MOVING)
        openReportPending = true;
      else
        Raise(DOOR_IS_OPEN);
      return;
    }
    doorFlags &= ~DOORF_CLOSED;
    Raise(DOOR_OPENING_STARTED);
    StopMoveSound();
    if (soundBank != nullptr && g_SoundManager != nullptr) {
      const CVector3 at = GetPosition();
      moveSound = g_SoundManager->PlayLoopEvent(soundBank, kDoorMoveSound, &at, kDoorSoundRange);
    }
    Play(kDoorStartSound);
  } else {
    if (doorFlags & DOORF_CLOSED) {
      if ((doorFlags & DOORF_MOVING) == 0) Raise(DOOR_IS_CLOSED);
      return;
    }
    doorFlags |= DOORF_CLOSED;
    openReportPending = false;
    Raise(DOOR_CLOSING_STARTED);
    StopMoveSound();
    if (soundBank != nullptr && g_SoundManager != nullptr) {
      const CVector3 at = GetPosition();
      moveSound = g_SoundManager->PlayLoopEvent(soundBank, kDoorMoveSound, &at, kDoorSoundRange);
    }
    if (doorFlags & DOORF_SLIDES) Play(kDoorStartSound);
  }
  if (doorFlags & DOORF_MOVING) {
    // Reverse from where the door stands: the time already spent becomes the
    // time left, so the door takes as long back as it took to get here.
    startTime = 2u * now - duration - startTime;
  } else {
    doorFlags |= DOORF_MOVING;
    startTime = now;
  }
}

void CHLODoor::Update() {
  if ((doorFlags & DOORF_MOVING) == 0) return;
  const std::uint32_t now = UnitGameTime();
  const float elapsed = static_cast<float>(static_cast<std::int32_t>(now - startTime));
  float t = duration > 0 ? elapsed / static_cast<float>(duration) : 1.0f;
  if (doorFlags & DOORF_CLOSED) {
    t = 1.0f - t;
    if (t <= 0.0f) {
      t = 0.0f;
      doorFlags &= ~DOORF_MOVING;
      SetPortalsClosed(true);
      Raise(DOOR_IS_CLOSED);
      Play(kDoorEndSound);
      StopMoveSound();
    }
  } else {
    SetPortalsClosed(false);
    if (t >= 1.0f) {
      t = 1.0f;
      doorFlags &= ~DOORF_MOVING;
      openReportPending = false;
      Raise(DOOR_IS_OPEN);
      StopMoveSound();
      if (doorFlags & DOORF_SLIDES) Play(kDoorEndSound);
    }
  }
  if (t < 0.0f) t = 0.0f;
  ApplyPose(t);
}

void CHLODoor::ApplyPose(float t) {
  openFraction = t;
  // rotation = closed + t (open - closed); position = closed + (t x open
  // offset) turned by that rotation.
  const CVector3 rotation{closedRotation.x + t * (openRotation.x - closedRotation.x),
                          closedRotation.y + t * (openRotation.y - closedRotation.y),
                          closedRotation.z + t * (openRotation.z - closedRotation.z)};
  const CMatrix turn = PoseTurn(rotation);
  const CVector3 shift = Turn(turn, CVector3{t * openOffset.x, t * openOffset.y, t * openOffset.z});
  const CVector3 position{closedPosition.x + shift.x, closedPosition.y + shift.y, closedPosition.z + shift.z};
  for (CEnvInstance* instance : {Instance, secondInstance}) {
    if (instance == nullptr) continue;
    instance->SetRotation(rotation, true);
    instance->SetPosition(position, true);
  }
  // The current hinge position: the hinge offset from the closed position
  // turned back by the pose (the transpose of a pure rotation inverts it).
  CMatrix back = turn;
  back.Transpose3x3();
  const CVector3 hinge = Turn(back, CVector3{hingePoint.x - closedPosition.x, hingePoint.y - closedPosition.y,
                                             hingePoint.z - closedPosition.z});
  currentPosition = {closedPosition.x + hinge.x, closedPosition.y + hinge.y, closedPosition.z + hinge.z};
}

void CHLODoor::SetPortalsClosed(bool closed) {
  for (Portal* p : portals)
    if (p != nullptr) p->Closed = closed ? 1u : 0u;
}

void CHLODoor::Think() {
  // The player's side (side 0) works the automatic rules.  A shut door opens
  // for any of its soldiers within reach of the closed position; an open one
  // closes only when every one of them is beyond reach of its open area, so
  // that a squad mate far away never shuts it on a soldier in the doorway.
  if (g_HLOManager != nullptr && (doorFlags & DOORF_MOVING) == 0) {
    const float reach2 = kDoorReach * kDoorReach;
    bool anySoldier = false, nearClosed = false, nearOpenArea = false;
    for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr; o = o->Next) {
      anySoldier = true;
      const CVector3 p = o->GetPosition();
      const float cx = p.x - closedPosition.x, cy = p.y - closedPosition.y, cz = p.z - closedPosition.z;
      const float ox = p.x - openAreaPoint.x, oy = p.y - openAreaPoint.y, oz = p.z - openAreaPoint.z;
      nearClosed |= cx * cx + cy * cy + cz * cz <= reach2;
      nearOpenArea |= ox * ox + oy * oy + oz * oz <= reach2;
    }
    if ((doorFlags & (DOORF_CLOSED | DOORF_AUTO_OPEN)) == (DOORF_CLOSED | DOORF_AUTO_OPEN)) {
      if (nearClosed) SetState(0);
    } else if ((doorFlags & (DOORF_CLOSED | DOORF_AUTO_CLOSE)) == DOORF_AUTO_CLOSE &&
               UnitGameTime() - startTime > kDoorAutoCloseDelay && anySoldier && !nearOpenArea) {
      SetState(1);
    }
  }
  ApplyRouteLinks(IsOpen());
}

void CHLODoor::RestoreState(std::uint32_t savedStart, std::uint32_t savedFlags) {
  StopMoveSound();
  startTime = savedStart;
  doorFlags = savedFlags;
  openReportPending = false;
  if ((doorFlags & DOORF_MOVING) == 0) {
    const bool closed = (doorFlags & DOORF_CLOSED) != 0;
    ApplyPose(closed ? 0.0f : 1.0f);
    SetPortalsClosed(closed);
  } else {
    // A door on its way stands where the clock puts it (a restore sets the
    // clock back to the save's time first), not in its level pose until
    // its next update; its portals are open while it moves.  The move
    // itself ends in the update, with its report.
    const float elapsed = static_cast<float>(static_cast<std::int32_t>(UnitGameTime() - startTime));
    float t = duration > 0 ? elapsed / static_cast<float>(duration) : 1.0f;
    if (doorFlags & DOORF_CLOSED) t = 1.0f - t;
    SetPortalsClosed(false);
    ApplyPose(std::clamp(t, 0.0f, 1.0f));
  }
}

int CHLODoor::CountRouteLinks() const {
  int n = 0;
  for (const DoorRouteLink& link : routeLinks) n += link.MarkerA != -1;
  return n;
}

bool CHLODoor::AddRouteLink(std::int32_t markerA, std::int32_t markerB, std::int32_t bothWays) {
  if (g_RouteMarkerList == nullptr) return false;
  for (const DoorRouteLink& link : routeLinks)
    if (link.MarkerA == markerA && link.MarkerB == markerB) return true;
  for (DoorRouteLink& link : routeLinks) {
    if (link.MarkerA != -1) continue;
    link = DoorRouteLink{markerA, markerB, bothWays};
    return true;
  }
  DebugTrace("Door %d: route link %d - %d dropped: a door holds %d links\n", Id, markerA, markerB, kDoorRouteLinks);
  return false;
}

void CHLODoor::ApplyRouteLinks(bool enabled) {
  CRouteMarkerList* list = g_RouteMarkerList;
  if (list == nullptr) return;
  bool changed = false;
  const auto set = [&](std::int32_t from, std::int32_t to) {
    // Markers outside the list are left alone.
    if (from < 0 || to < 0 || static_cast<std::uint32_t>(from) >= list->Count ||
        static_cast<std::uint32_t>(to) >= list->Count)
      return;
    CRouteMarker* marker = list->GetMarker(static_cast<std::uint32_t>(from));
    if (enabled)
      changed |= marker->AddLink(static_cast<std::uint32_t>(to)) != 0;
    else
      changed |= marker->RemoveLink(static_cast<std::uint32_t>(to)) != 0;
  };
  for (const DoorRouteLink& link : routeLinks) {
    if (link.MarkerA == -1) continue;
    set(link.MarkerA, link.MarkerB);
    if (link.BothWays) set(link.MarkerB, link.MarkerA);
  }
  if (changed) list->SetChanged();
}

CHLODoor* AsDoor(CHLO* object) {
  return object != nullptr && object->Kind == HLO_DOOR ? static_cast<CHLODoor*>(object) : nullptr;
}

CHLODoor* FindDoorById(std::int32_t id) {
  if (g_HLOManager == nullptr) return nullptr;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    if (CHLODoor* door = AsDoor(g_HLOManager->FindByIdIn(id, side, HLO_DOOR))) return door;
  return nullptr;
}

CHLODoor* FindDoorLinking(std::int32_t markerA, std::int32_t markerB) {
  if (g_HLOManager == nullptr || markerA < 0 || markerB < 0) return nullptr;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int list = 0; list < 2; ++list)
      for (CHLO* o = list == 0 ? g_HLOManager->FirstActive(side, HLO_DOOR) : g_HLOManager->FirstInactive(side, HLO_DOOR);
           o != nullptr; o = o->Next) {
        CHLODoor* door = AsDoor(o);
        if (door == nullptr) continue;
        for (const DoorRouteLink& link : door->routeLinks)
          if ((link.MarkerA == markerA && link.MarkerB == markerB) ||
              (link.MarkerA == markerB && link.MarkerB == markerA))
            return door;
      }
  return nullptr;
}

void UnlockedDoorUpdate(CHLO* object) {
  CHLODoor* door = AsDoor(object);
  if (door == nullptr) return;
  door->doorFlags |= DOORF_AUTO_OPEN;
  door->Think();
}
