// Slots 8, 9, 186, 200, 202, 250 and 265: the tracked sounds, an environment
// sound's position, the players' control bit and cameras, and the objects
// of one region moved to another.  Player, channel and region numbers
// outside their tables change nothing and answer the failure value.
#include <vector>

#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_speech_queue.h"
#include "shell/script/script_state.h"
#include "shell/script/script_world_effects.h"
#include "world/environment/environment_sound_section.h"
#include "sound/sound_manager.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "units/soldier/grunt.h"
#include "world/regions/region.h"

namespace {

constexpr float kTrackedRange = 400.0f;
// The tracked sound the script started last (slot 9 stops it).
std::uint32_t g_trackedSound = 0;

CVector3 RegionCentre(const CRegion& r) { return r.Type == REGION_BOX ? r.Box.Centre : r.Sphere.Centre; }

// Every local player's camera looks at its own soldier again.
void RetargetPlayerCameras() {
  for (int p = 0; p < g_LocalPlayers.Count(); ++p)
    if (CLocalPlayer* player = g_LocalPlayers.Get(p); player != nullptr && player->camera != nullptr)
      player->camera->SetTarget(player->Soldier);
}

}  // namespace

namespace script_slot {

// The event of the mission's bank in a free tracked slot, heard everywhere
// within 400; its slot (the handle), or 0 when none is free.
int32_t SoundPlayTracked(int32_t soundEventId) {
  if (g_SoundManager == nullptr) return 0;
  const std::uint32_t handle = g_SoundManager->PlayLoopEvent(g_ScriptMissionBank, soundEventId, nullptr, kTrackedRange);
  if (handle != 0) g_trackedSound = handle;
  return static_cast<int32_t>(handle);
}

void SoundStopTracked(void) { StopScriptTrackedSound(); }

ScriptVec3* SoundChannelGetPosition(ScriptVec3* outVector, int32_t channel) {
  if (outVector == nullptr) return nullptr;
  const EnvironmentSound* s = g_SoundManager != nullptr ? g_SoundManager->GetEnvironmentSound(channel) : nullptr;
  const CVector3 p = s != nullptr ? s->position : CVector3{0, 0, 0};
  *outVector = ScriptVec3{p.x, p.y, p.z};
  return outVector;
}

// Bit 1 of the player's control word.
int32_t PlayerIsControlBitSet(int32_t player) {
  if (player < 0 || player >= kScriptPlayerControlWords || player >= g_LocalPlayers.Count()) return 0;
  return (g_ScriptState.playerControlWords[player] & 2) != 0 ? 1 : 0;
}

void PlayerCameraSetTarget(int32_t objectId) {
  CHLO* o = ScriptFindObject(objectId);
  if (o == nullptr || (o->Flags & HLOF_ACTIVE) == 0) return;
  for (int p = 0; p < g_LocalPlayers.Count(); ++p)
    if (CLocalPlayer* player = g_LocalPlayers.Get(p); player != nullptr && player->camera != nullptr)
      player->camera->SetTarget(o);
}

// The active objects inside region a move by the offset between the two
// regions' centres; the players' cameras look at their soldiers again.
void RegionMoveObjects(int32_t regionA, int32_t regionB) {
  CRegion* a = ScriptRegion(regionA);
  CRegion* b = ScriptRegion(regionB);
  if (a == nullptr || b == nullptr || g_HLOManager == nullptr) return;
  const CVector3 from = RegionCentre(*a), to = RegionCentre(*b);
  const CVector3 offset{to.x - from.x, to.y - from.y, to.z - from.z};
  std::vector<CHLO*> inside;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* o = g_HLOManager->FirstActive(side, kind); o != nullptr; o = o->Next)
        if (o->Instance != nullptr && a->ContainsPoint(o->GetPosition())) inside.push_back(o);
  for (CHLO* o : inside) {
    const CVector3 p = o->GetPosition();
    o->Instance->SetPosition(CVector3{p.x + offset.x, p.y + offset.y, p.z + offset.z}, true);
  }
  RetargetPlayerCameras();
}

int32_t PlayerIsCameraMode2(void) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  return p != nullptr && p->camera != nullptr && p->camera->GetMode() == 2 ? 1 : 0;
}

}  // namespace script_slot

void StopScriptTrackedSound() {
  if (g_SoundManager != nullptr && g_trackedSound != 0) g_SoundManager->StopLoop(&g_trackedSound);
  g_trackedSound = 0;
}
