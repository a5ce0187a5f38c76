// Slots 345, 525 and 562: particle effects a script starts.  345 spreads a
// run-time emitter of a particle type over a region; 525 copies a level
// emitter, by its name, onto a building (carried by the building's
// instance at an offset); 562 throws the impact spray of a surface at a
// waypoint.  Run-time emitters take records that neither run nor are taken
// nor came from the level (a level emitter that is stopped stays there for
// its restart).  Numbers outside the level's tables, unknown names and
// values that are not finite start nothing.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "render/textures/surfaces.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/particle_types.h"
#include "world/effects/surface_impact.h"
#include "world/engine.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"

namespace {

// A region's particles: 1 to 2 s of life, drifting up to 50 units a second
// upward, a particle every `delay` (at least the level emitters' least delay).
constexpr float kRegionLifetimeMin = 1000.0f, kRegionLifetimeMax = 2000.0f;
constexpr float kRegionRise = 50.0f;
// The flags a copy keeps of the level emitter it copies (how it draws and
// spawns, not its place in the level).
constexpr std::uint32_t kCopiedFlags =
    PEF_LIMITED | PEF_COLOURED | PEF_TARGET_SIZE | PEF_RATE_FROM_LIFETIME | PEF_COLOUR_JITTER | PEF_UNTURNED_VELOCITY;

ParticleEmitter* FreeRunTimeEmitter() {
  if (g_ParticleEmitters == nullptr) return nullptr;
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i) {
    ParticleEmitter* e = g_ParticleEmitters->Get(i);
    if ((e->Flags & (PEF_RUNNING | PEF_TAKEN | PEF_FROM_LEVEL)) == 0) return e;
  }
  return nullptr;
}

const ParticleEmitter* LevelEmitterNamed(const char* name) {
  if (g_ParticleEmitters == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i) {
    const ParticleEmitter* e = g_ParticleEmitters->Get(i);
    if ((e->Flags & PEF_FROM_LEVEL) != 0 && strcasecmp(e->Name, name) == 0) return e;
  }
  return nullptr;
}

// The waypoint's direction (toward its look point; +z when it has none)
// turned by -90 degrees about the vertical, as a unit vector.
CVector3 TurnedWaypointDirection(const EnvWaypoint& w) {
  float x = w.lookPoint.x - w.position.x, z = w.lookPoint.z - w.position.z;
  const float length = std::sqrt(x * x + z * z);
  if (!(length > 0.0f)) {
    x = 0.0f;
    z = 1.0f;
  } else {
    x /= length;
    z /= length;
  }
  return CVector3{-z, 0.0f, x};
}

}  // namespace

namespace script_slot {

// Particles of type word1 spread over the region, one every word3 ms (at
// least 200 ms), for word2 ms (0 or less: until the level resets).
void RegionSpawnParticles(int32_t region, int32_t word1, int32_t word2, int32_t word3) {
  CRegion* r = ScriptRegion(region);
  if (r == nullptr || word1 < 0 || word1 >= kParticleTypeCount) return;
  ParticleEmitter* e = FreeRunTimeEmitter();
  if (e == nullptr) return;
  *e = ParticleEmitter{};
  e->Type = word1;
  e->Region = r;
  const float delay = word3 > 0 ? static_cast<float>(word3) / 1000.0f : kEmitterMinDelay;
  e->MinDelay = e->MaxDelay = delay < kEmitterMinDelay ? kEmitterMinDelay : delay;
  e->MinLifetime = kRegionLifetimeMin;
  e->MaxLifetime = kRegionLifetimeMax;
  e->MaxVelocity = CVector3{0.0f, kRegionRise, 0.0f};
  e->Flags = PEF_RUNNING;
  if (word2 > 0) {
    e->RunningTime = e->RunningTimeLeft = static_cast<float>(word2) / 1000.0f;
    e->Flags |= PEF_LIMITED;
  }
}

// The building carries a copy of the level emitter so named, at the offset
// from its instance; the copy runs for the model's running time when it has
// one, else until the level resets.
void BuildingAttachEffect(int32_t id, const ScriptVec3* vector, const char* name) {
  CHLO* building = ScriptFindObject(id);
  CVector3 offset;
  if (building == nullptr || building->Kind != HLO_BUILDING || building->Instance == nullptr ||
      !ScriptPoint(vector, &offset))
    return;
  const ParticleEmitter* model = LevelEmitterNamed(name);
  ParticleEmitter* e = model != nullptr ? FreeRunTimeEmitter() : nullptr;
  if (e == nullptr) return;
  *e = *model;
  e->Position = offset;
  e->Region = nullptr;
  e->Instance = building->Instance;
  e->DisturbingObject = nullptr;
  e->InstanceName[0] = '\0';
  e->Countdown = e->InitialCountdown;
  e->RunningTimeLeft = e->RunningTime;
  // A copy that runs for a time frees its record when it ends.
  e->Flags = (model->Flags & kCopiedFlags) | PEF_RUNNING;
  if ((e->Flags & PEF_LIMITED) == 0) e->Flags |= PEF_TAKEN;
}

// The impact spray of surface `texture` (an index of the level's surface
// list) at the waypoint, thrown along the waypoint's turned direction.
void TexturePlaceAtWaypoint(int32_t waypoint, int32_t texture) {
  const EnvWaypoint* w = g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetWaypoint(waypoint) : nullptr;
  if (w == nullptr || g_Surfaces == nullptr || texture < 0 || texture >= g_Surfaces->Count) return;
  const CSurface* surface = g_Surfaces->GetSurface(static_cast<std::uint32_t>(texture));
  if (surface == nullptr) return;
  SpawnSurfaceImpact(*surface, w->position, TurnedWaypointDirection(*w), surface);
}

}  // namespace script_slot
