/*
 * Carries out the vehicle, soldier and sound steps that the script slots hand over. The vehicle
 * functions pass their object through one kind check, so null or another kind of object ends in no
 * change, -1 or false. The sound functions share a map from object id to sound tag: playing writes
 * it, the playing query reads it and forgetting empties it.
 */
#include "shell/script/script_world_effects.h"

#include <unordered_map>

#include "control/keymap/key_map.h"
#include "shell/script/script_speech_queue.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kObjectSoundRange = 2000.0f;

// Object id -> the tag of the sound it played last.
std::unordered_map<std::int32_t, std::uint32_t> g_objectSounds;

CHLOVehicle* Vehicle(CHLO* o) { return o != nullptr && o->Kind == HLO_VEHICLE ? AsVehicle(o) : nullptr; }

void ResetSoldier(CHLO* o) {
  if (o->Kind == HLO_GRUNT) static_cast<CHLOGrunt*>(o)->ResetTransientState();
}

}  // namespace

void SetVehicleTopThrottle(CHLO* vehicle, float throttle) {
  if (CHLOVehicle* v = Vehicle(vehicle)) v->SetMaxThrottle(throttle);
}

std::int32_t VehicleFirstCrewId(CHLO* vehicle) {
  CHLOVehicle* v = Vehicle(vehicle);
  if (v == nullptr || v->crew == nullptr) return -1;
  // Crew entries may be null, so the first occupied one answers: with entries {null, soldier 7}
  // the result is 7.
  for (int i = 0; i < v->crewCount; ++i)
    if (v->crew[i] != nullptr) return v->crew[i]->Id;
  return -1;
}

void SetVehicleFullTraverse(CHLO* vehicle, bool on) {
  if (CHLOVehicle* v = Vehicle(vehicle)) v->SetFullTraverse(on);
}

// The waypoint must be set before this call, since a negative one is refused. Health is not tested
// here; VehicleDriveToWaypoint tests it beforehand.
bool VehicleFollowWaypoints(CUnit* vehicle) {
  CHLOVehicle* v = Vehicle(vehicle);
  if (v == nullptr || v->propulsion == static_cast<int>(PROPULSION_NONE) || v->waypoint < 0) return false;
  v->followingWaypoints = 1;
  return true;
}

void ResetEveryObjectsTransientState() {
  if (g_HLOManager != nullptr) g_HLOManager->ForEachActive(HLO_GRUNT, ResetSoldier);
}

void PlayObjectSound(CHLO* object, int event, const CVector3& offset) {
  if (object == nullptr || g_SoundManager == nullptr) return;
  auto known = g_objectSounds.find(object->Id);
  if (known != g_objectSounds.end()) g_SoundManager->StopSample(known->second);
  const std::uint32_t tag = g_SoundManager->NextEmitterId();
  const CVector3 p = object->GetPosition();
  const CVector3 at{p.x + offset.x, p.y + offset.y, p.z + offset.z};
  g_SoundManager->PlayEvent(g_ScriptMissionBank, event, &at, kObjectSoundRange, tag);
  // Overwrites the stopped sound's tag, so an object has at most one entry.
  g_objectSounds[object->Id] = tag;
}

bool ObjectSoundPlaying(const CHLO* object) {
  if (object == nullptr || g_SoundManager == nullptr) return false;
  auto known = g_objectSounds.find(object->Id);
  return known != g_objectSounds.end() && g_SoundManager->IsSamplePlaying(known->second);
}

// Drops the tags only; it stops no sound.
void ForgetObjectSounds() { g_objectSounds.clear(); }

int ScriptDebugMessagesOn() { return GetDebugMappings(); }

const CSoundBank* InterfaceBank() {
  return g_SoundManager != nullptr ? g_SoundManager->LoadBank("Interface.sbk", 0) : nullptr;
}
