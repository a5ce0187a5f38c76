// Slots 130-185 (but 145): a soldier's stance, experience, state requests, equipment
// connectors, items and visibility, and the side-wide walk toward a
// waypoint.  As for the object slots, an id that no object of the slot's
// kind bears changes nothing and answers the failure value.  Stance numbers
// are the soldier's own: 0 crawl, 1 kneel, 2 walk, 3 run, 5 kneel run.
#include <cmath>
#include <cstring>

#include "foundation/maths/angles.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/hash.h"
#include "foundation/time/timer.h"
#include "net/mp_layer.h"
#include "render/textures/texture_manager.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "shell/script/script_unit_items.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

// Names longer than a file name can be are refused.
constexpr std::size_t kLongestName = 255;
// Slot 157's state, and the reach of its sound.
constexpr int kState94 = 94;
constexpr float kState94SoundRange = 1000.0f;

// Every stance slot, the crawl too, also makes the stance the one the
// soldier returns to when his stance think runs (his base stance).
void Stance(int32_t id, int32_t stance) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  s->SetStance(stance, 1);
  s->baseStance = stance;
}

int32_t Request(int32_t id, int state) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr ? s->RequestState(state) : 0;
}

void ClearConnector(int32_t id, const char* name) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  CAnimObject* anim = s != nullptr ? s->GetAnimObject() : nullptr;
  if (anim == nullptr) return;
  const int c = anim->FindConnector(HashString(name));
  if (c >= 0) anim->AttachToConnector(c, nullptr);
}

void SetUnitBit(CUnit* u, uint32_t bit, bool on) {
  if (on) u->unitFlags |= bit;
  else u->unitFlags &= ~bit;
}

}  // namespace

namespace script_slot {

void GruntSetStanceWalk(int32_t id) { Stance(id, STANCE_WALK); }
void GruntSetStanceRun(int32_t id) { Stance(id, STANCE_RUN); }
void GruntSetStanceKneel(int32_t id) { Stance(id, STANCE_KNEEL); }
void GruntSetStanceKneelRun(int32_t id) { Stance(id, STANCE_KNEEL_RUN); }
void GruntSetStanceCrawl(int32_t id) { Stance(id, STANCE_CRAWL); }

void UnitSetFormationSlot(int32_t id, int32_t value) {
  if (CUnit* u = ScriptFindUnit(id)) u->SetFlag100(value);
}

void ScriptNop136(void) {}
void ScriptNop137(void) {}

void UnitTurnToWaypoint(int32_t id, int32_t waypoint) {
  CUnit* u = ScriptFindUnit(id);
  CVector3 p{}, toward{};
  if (u == nullptr || !ScriptWaypointPosition(waypoint, &p)) return;
  AnglesBetweenPoints(p, u->GetPosition(), &toward);
  u->SetBaseRotation(CVector3{u->baseRotation.x, toward.y, u->baseRotation.z});
}

void UnitTurnToAngle(int32_t id, float angle) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || !ScriptFinite(angle)) return;
  u->SetBaseRotation(CVector3{u->baseRotation.x, AddAngles(std::fmod(angle, 360.0f), 0.0f), u->baseRotation.z});
}

void GruntAddExperience(int32_t id, int32_t points) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->AddExperiencePoints(points);
}

void GruntSetExperienceLevel(int32_t id, int32_t level) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->SetExperienceLevel(level);
}

// Never lowers the effective level; answers the one the soldier has after.
int32_t UnitRaiseSkillLevel(int32_t id, int32_t level) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return 0;
  const int effective = s->GetEffectiveExperienceLevel();
  if (level > effective) s->SetExperienceLevel(s->experienceLevel + (level - effective));
  return s->GetEffectiveExperienceLevel();
}

int32_t GruntGetExperienceLevel(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr ? s->GetEffectiveExperienceLevel() : 0;
}

int32_t GruntCanEnterState(int32_t id, int32_t state) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && s->IsMovementEventAllowed(state) ? 1 : 0;
}

float GruntGetScriptFloat(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr ? s->scriptFloat : 0.0f;
}

// The vehicle finds the seat; the plug-in may refuse (event 26).
int32_t GruntEnterVehicle(int32_t soldier, int32_t vehicle) {
  CHLO* v = ScriptFindObject(vehicle);
  if (v == nullptr || v->Kind != HLO_VEHICLE) return 0;
  return BoardVehicle(ScriptFindSoldier(soldier), v);
}

int32_t GruntIsHoldingItem(int32_t id, int32_t itemId) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && HandItemId(s) != -1 && HandItemId(s) == itemId ? 1 : 0;
}

int32_t UnitGetLeaderId(int32_t id) {
  CUnit* u = ScriptFindUnit(id);
  CUnit* leader = u != nullptr ? u->GetLeader() : nullptr;
  return leader != nullptr ? leader->Id : -1;
}

// The texture is found by name among the level's textures, or loaded.
void ObjectSetSkinTexture(int32_t id, const char* textureName, int32_t refresh) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || textureName == nullptr || textureName[0] == '\0' || g_LevelTextures == nullptr) return;
  if (std::strlen(textureName) > kLongestName) return;
  CAnimObject* anim = dynamic_cast<CAnimObject*>(o->Instance);
  if (anim == nullptr) return;
  CTexture* texture = g_LevelTextures->GetTexture(textureName, 0);
  g_LevelTextures->LoadTextures(nullptr);
  anim->SetSkinTexture(texture);
  if (refresh != 0) anim->EvaluatePose();
}

// Capability 17 is the soldier aiming (its upper body in an aiming state):
// the time it last aimed becomes now, so that it keeps its aim as after an
// aim of its own (the weapon stays raised for five seconds of the game clock).
void GruntStampIfState17(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s != nullptr && s->Can(17) != 0) s->lastAimTime = UnitGameTime();
}

ScriptObject* GruntHoldFire(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return nullptr;
  s->currentTarget = nullptr;
  s->unitFlags |= UNITF_HOLDING_FIRE;
  return ScriptHandle(s);
}

int32_t UnitRequestState92(int32_t id) { return Request(id, 92); }
int32_t UnitIsInState112(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && s->movementState == 112 ? 1 : 0;
}
int32_t UnitRequestState93(int32_t id) { return Request(id, 93); }
int32_t UnitRequestState78(int32_t id) { return Request(id, 78); }

// State 94, and when the rules grant it the soldier's own sound of the same
// number (his sound bank's event 94), heard from where he stands to 1000
// units as the script's placed sounds are.
void UnitRequestState94WithSound(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || s->RequestState(kState94) == 0 || g_SoundManager == nullptr) return;
  const CVector3 at = s->GetPosition();
  g_SoundManager->PlayEvent(static_cast<const CSoundBank*>(s->soundBank), kState94, &at, kState94SoundRange, 0);
}
int32_t UnitIsInState114(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && s->movementState == 114 ? 1 : 0;
}
int32_t UnitRequestState106(int32_t id) { return Request(id, 106); }
int32_t UnitRequestState102(int32_t id) { return Request(id, 102); }
int32_t UnitRequestState103(int32_t id) { return Request(id, 103); }
int32_t UnitRequestState104Or105(int32_t id, int32_t first) { return Request(id, first != 0 ? 104 : 105); }

void UnitRequestState97(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  s->RequestState(97);
  s->order = 14;
}

void UnitRequestState98(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  s->RequestState(98);
  s->order = HOLD_POSITION;
}

void UnitRequestState95(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  s->RequestState(95);
  s->PlayMovementAnim(s->movementState, 1);
}

int32_t ObjectQueryAnimChannels(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  CAnimObject* anim = o != nullptr ? dynamic_cast<CAnimObject*>(o->Instance) : nullptr;
  if (anim == nullptr) return 0;
  anim->EvaluatePose();
  return 1;
}

void GruntClearSpineConnectors(int32_t id) {
  ClearConnector(id, "BIP01 SPINE1 CONNECTOR");
  ClearConnector(id, "BIP01 SPINE2 CONNECTOR");
}
void GruntClearHatConnector(int32_t id) { ClearConnector(id, "BIP01 HAT CONNECTOR"); }
void GruntClearFaceConnector(int32_t id) { ClearConnector(id, "BIP01 FACE CONNECTOR"); }

// Every item goes (the bare fists are no item and stay).
void GruntDropAllItems(int32_t id) {
  if (CHLOGrunt* s = ScriptFindSoldier(id)) s->DropAllItems(1);
}

// The other object (by id, -1 for one no object bears) and a mode byte.
int32_t GruntSetFollowTarget(int32_t id, int32_t otherId, int32_t mode) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return 0;
  CHLO* other = ScriptFindObject(otherId);
  s->followTarget = other != nullptr ? otherId : -1;
  s->followMode = static_cast<uint8_t>(mode);
  return other != nullptr ? otherId : -1;
}

ScriptObject* UnitSetStatusBit20(int32_t id, int32_t on) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  SetUnitBit(u, UNITF_PLAYER_DRIVES, on != 0);
  return ScriptHandle(u);
}

ScriptObject* UnitSetStatusBit21(int32_t id, int32_t on) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr) return nullptr;
  SetUnitBit(u, UNITF_BOARDABLE, on != 0);
  return ScriptHandle(u);
}

// Every unit in play (the active lists of every side) but the mounted guns
// (vehicles of class 11).  A unit the level holds back inactive keeps its
// word: a vehicle that comes into play later (Mission1's boat, launched at
// the end) is as boardable as its construction made it.
void UnitsSetStatusBit21(int32_t on) {
  if (g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind : {HLO_VEHICLE, HLO_GRUNT})
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) {
        if (kind == HLO_VEHICLE && IsGunEmplacement(o)) continue;
        if (CUnit* u = dynamic_cast<CUnit*>(o)) SetUnitBit(u, UNITF_BOARDABLE, on != 0);
      }
}

// Each active object of the side moves toward the waypoint by speed x the
// frame time (seconds), stopping on it.
void SideMoveTowardWaypoint(int32_t waypoint, float speed, int32_t side) {
  CVector3 target{};
  if (g_HLOManager == nullptr || side < 0 || side >= g_HLOManager->Sides()) return;
  if (!ScriptWaypointPosition(waypoint, &target) || !ScriptFinite(speed) || g_GameClock == nullptr) return;
  const float step = speed * g_GameClock->GetFrameTime();
  for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
    for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next) {
      if (o->Instance == nullptr) continue;
      const CVector3 p = o->GetPosition();
      const float dx = target.x - p.x, dy = target.y - p.y, dz = target.z - p.z;
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d <= 0.0f) continue;
      const float t = step >= d ? 1.0f : step / d;
      o->Instance->SetPosition(CVector3{p.x + dx * t, p.y + dy * t, p.z + dz * t}, true);
    }
}

void ObjectShow(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o != nullptr && o->Instance != nullptr) o->Instance->Flags &= ~INSTF_HIDDEN;
}

void ObjectHide(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o != nullptr && o->Instance != nullptr) o->Instance->Flags |= INSTF_HIDDEN;
}

void ObjectSetInstancePosition(int32_t id, const ScriptVec3* position) {
  CHLO* o = ScriptFindObject(id);
  CVector3 p{};
  if (o == nullptr || o->Instance == nullptr || !ScriptPoint(position, &p)) return;
  o->Instance->SetPosition(p, true);
}

// An item (held ones leave their holder) falls from where it is, or from
// the point.
void ItemDropInPlace(int32_t id) { LetItemFall(ScriptFindObject(id), nullptr); }

void ItemDropAt(int32_t id, const ScriptVec3* vector) {
  CVector3 p{};
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || !ScriptPoint(vector, &p)) return;
  LetItemFall(o, &p);
}

void ItemPlaceAtObject(int32_t itemId, int32_t objectId) {
  PlaceItemAtObject(ScriptFindObject(itemId), ScriptFindObject(objectId));
}

// The strike of the weapon object (the first id: a mortar or gun placed in
// the level) at the point, credited to the owner; in a network game the
// multiplayer layer starts it on every machine.
void StrikeCall(int32_t targetId, const ScriptVec3* vector, int32_t ownerIdOr) {
  CVector3 p{};
  CHLO* weapon = ScriptFindObject(targetId);
  if (weapon == nullptr || !ScriptPoint(vector, &p)) return;
  CHLO* owner = ownerIdOr >= 0 ? ScriptFindObject(ownerIdOr) : nullptr;
  if (UnitNetworkGame()) {
    // Every machine names the weapon by its index among the replicated
    // weapons and the caller by the player slot whose soldier it is.
    const int index = MPGetObjectIndex(weapon, kWeaponReplicationList);
    if (index < 0) {
      DebugTrace("StrikeCall: weapon %d is not replicated; no strike in this network game\n", targetId);
      return;
    }
    const float target[3] = {p.x, p.y, p.z};
    MPSendStrike(owner != nullptr ? MPSlotOfSoldier(owner) : -1, index, target);
    return;
  }
  CallStrike(weapon, p, owner);
}

// Adds count magazines; a rifle's launcher (fire mode 256) takes none, nor
// does a count below 1.
void ItemAddClips(int32_t id, int32_t count) { AddWeaponMagazines(ScriptFindObject(id), count); }

// A weapon with no rounds left; a vehicle's first weapon waits for the
// vehicle.
int32_t WeaponIsEmpty(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return 0;
  if (o->Kind == HLO_VEHICLE) return VehicleFirstWeaponEmpty(o) ? 1 : 0;
  return WeaponObjectIsEmpty(o) ? 1 : 0;
}

// A unit's three motion words are its movement controller's velocity: they
// become 0.  Other objects have
// none to clear; every object found is answered.
ScriptObject* ObjectClearMotion(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return nullptr;
  if (o->IsUnit()) static_cast<CUnit*>(o)->moveController.Velocity = CVector3{};
  return ScriptHandle(o);
}

}  // namespace script_slot
