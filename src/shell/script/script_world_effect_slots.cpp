// Slots 360, 363, 374, 406-408, 432, 433, 445, 458, 496, 502, 503, 510-512,
// 514, 520-522 and 527: vehicles' speed, use and aim, the key-map binding,
// world texts, the alarms, particle emitters, object animations, sounds at
// objects, the sound suppression, explosions and the vehicles of a region.
// Emitter, waypoint and region numbers outside the level's tables, ids that
// no object of the slot's kind bears and floats that are not finite change
// nothing.
#include <cmath>

#include "control/keymap/lock_table.h"
#include "foundation/system/command_switches.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_interface_sound.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_world_effects.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_emitters.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region.h"
#include "world/text/world_text.h"

namespace {

// The interface bank's alarm (a loop) and its switch sound (slots 406, 407).
constexpr int kAlarmEvent = 1214, kAlarmSwitchEvent = 3046;
constexpr float kObjectAnimBlend = 3.0f;
constexpr std::uint32_t kWorldTextMs = 3000;
// Largest explosion and sound range a script may ask for.
constexpr float kLargestRange = 100000.0f;

std::uint32_t g_alarmLoop = 0;

bool KnownSet(const AnimSet* set) {
  for (AnimSet* s = g_AnimSetManager.First; s != nullptr; s = s->Next)
    if (s == set) return true;
  return false;
}

bool Explosion(const CVector3& at, int32_t size, int32_t power, int32_t alert) {
  if (g_Explosions == nullptr || size <= 0 || power < 0 || size > kLargestRange || power > kLargestRange) return false;
  g_Explosions->Create(at, nullptr, static_cast<float>(size), static_cast<float>(power), nullptr, alert != 0 ? 1 : 0, 0,
                       nullptr);
  return true;
}

// The script counts the plays it asks for (a door's clip played 1 time opens
// and shuts the door once), where the channel's repeat word counts the plays
// after the first: n plays are n - 1 repeats.  A count of 0 or less asks for
// no more than one play; the channel's own loop and freeze words are handed
// on as they are.
std::int32_t ChannelRepeatOfPlays(std::int32_t plays) {
  if (plays == kAnimRepeatLoop || plays == kAnimRepeatFreeze) return plays;
  return plays > 1 ? plays - 1 : 0;
}

}  // namespace

namespace script_slot {

void VehicleSetSpeed(int32_t id, float speed) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || o->Kind != HLO_VEHICLE || !ScriptFinite(speed) || speed < 0.0f) return;
  SetVehicleTopThrottle(o, speed);
}

void VehicleSetSpeedPercent(int32_t id, float percent) {
  if (!ScriptFinite(percent)) return;
  VehicleSetSpeed(id, percent * 0.01f);
}

// One lock-table entry {key, object, -1} for the level (the table empties
// at every level start).
void KeyMapBind(int32_t keyItem, int32_t objectId) {
  if (ScriptFindObject(objectId) == nullptr) return;
  g_LockTable.Add(keyItem, objectId, -1);
}

// A coloured line over the object for a few seconds, while the debug
// messages are on (the developer's letter switch).
void DebugShowWorldText(const char* text, int32_t id, uint32_t colour) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || text == nullptr || g_WorldText == nullptr || ScriptDebugMessagesOn() == 0) return;
  CVector3 at = o->GetPosition();
  at.y += 200.0f;
  g_WorldText->WorldTextAdd(text, at, kWorldTextMs, static_cast<int>(colour >> 24 != 0 ? 1 : 0), o);
}

// The level's alarms: the alarm loop of the interface bank heard
// everywhere, started with its switch sound; slot 407 stops it.
void AlarmsStart(void) {
  if (g_SoundManager == nullptr || g_alarmLoop != 0) return;
  PlayInterfaceSound(kAlarmSwitchEvent);
  g_alarmLoop = g_SoundManager->PlayLoopEvent(InterfaceBank(), kAlarmEvent, nullptr, 0.0f);
}

void AlarmsStop(void) { StopScriptAlarm(); }

void EmitterRestart(int32_t emitter) {
  if (g_ParticleEmitters != nullptr) g_ParticleEmitters->Restart(emitter);
}

void* EmitterStop(int32_t emitter) {
  ParticleEmitter* e = g_ParticleEmitters != nullptr ? g_ParticleEmitters->Get(emitter) : nullptr;
  if (e == nullptr) return nullptr;
  e->Flags &= ~PEF_RUNNING;
  e->Countdown = 0.0f;
  e->RunningTimeLeft = 0.0f;
  return e;
}

// The set on the first channel of an object with a skeleton, blended in,
// played as many times as the script counts.
void ObjectPlayAnim(int32_t id, ScriptAnimSet* anim, int32_t repeat) {
  CHLO* o = ScriptFindObject(id);
  auto* set = reinterpret_cast<AnimSet*>(anim);
  auto* object = o != nullptr ? dynamic_cast<CAnimObject*>(o->Instance) : nullptr;
  if (object == nullptr || !KnownSet(set)) return;
  object->StartAnim(0, set, ChannelRepeatOfPlays(repeat), 1, kObjectAnimBlend);
}

void ObjectsResetAll(void) { ResetEveryObjectsTransientState(); }

// Players may board the vehicle (1) or not (0).
void VehicleSetUsable(int32_t id, int32_t on) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || u->Kind != HLO_VEHICLE) return;
  if (on != 0) u->unitFlags |= UNITF_BOARDABLE;
  else u->unitFlags &= ~UNITF_BOARDABLE;
}

void SoundPlayAtObject(int32_t id, int32_t eventId, ScriptSoundBank* bank, float range) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || g_SoundManager == nullptr || !ScriptFinite(range) || range < 0.0f || range > kLargestRange)
    return;
  const CVector3 at = o->GetPosition();
  g_SoundManager->PlayEvent(reinterpret_cast<const CSoundBank*>(bank), eventId, &at, range, 0);
}

// The event of the mission's bank at the object, as the object's own sound
// (slot 504 asks whether it still plays).  The vector is an offset from the
// object; null plays at the object.
void SoundPlayOnObject(int32_t id, int32_t event, const ScriptVec3* vector) {
  CHLO* o = ScriptFindObject(id);
  CVector3 offset{};
  if (o == nullptr || (vector != nullptr && !ScriptPoint(vector, &offset))) return;
  PlayObjectSound(o, event, offset);
}

void SoundSuppressEntry(int32_t suppress) {
  if (g_SoundManager != nullptr) g_SoundManager->SetSuppressed(suppress, true);
}

void SoundSuppressEntryAlt(int32_t entry) { SoundSuppressEntry(entry); }

// (x, y, z), then size, power and whether the blast alerts units.
void ExplosionCreate(float x, float y, float z, int32_t word1, int32_t word2, int32_t word3) {
  if (!ScriptFinite(x) || !ScriptFinite(y) || !ScriptFinite(z)) return;
  Explosion(CVector3{x, y, z}, word1, word2, word3);
}

int32_t VehicleGetDriverId(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr && o->Kind == HLO_VEHICLE ? VehicleFirstCrewId(o) : -1;
}

void VehicleSetFullTraverse(int32_t id, int32_t on) {
  CHLO* o = ScriptFindObject(id);
  if (o != nullptr && o->Kind == HLO_VEHICLE) SetVehicleFullTraverse(o, on != 0);
}

// The vehicle follows the waypoints from that one; 1 when it set off.
int32_t VehicleDriveToWaypoint(int32_t id, int32_t waypoint) {
  CUnit* u = ScriptFindUnit(id);
  CVector3 p{};
  if (u == nullptr || u->Kind != HLO_VEHICLE || u->health <= 0.0f || !ScriptWaypointPosition(waypoint, &p)) return 0;
  u->SetWaypoint(waypoint);
  return VehicleFollowWaypoints(u) ? 1 : 0;
}

void ExplosionCreateAtWaypoint(int32_t waypoint, int32_t word1, int32_t word2, int32_t word3) {
  CVector3 p{};
  if (!ScriptWaypointPosition(waypoint, &p)) return;
  Explosion(p, word1, word2, word3);
}

// Every active vehicle inside the region settles again onto what now lies
// below it (the region's ground changed: a building fell, a bridge went).
void RegionApplyToVehicles(int32_t region) {
  CRegion* r = ScriptRegion(region);
  if (r == nullptr || g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr; o = o->Next)
      if (r->ContainsPoint(o->GetPosition())) o->DropToGround(0.0f);
}

}  // namespace script_slot

void StopScriptAlarm() {
  if (g_SoundManager != nullptr && g_alarmLoop != 0) g_SoundManager->StopLoop(&g_alarmLoop);
  g_alarmLoop = 0;
}
