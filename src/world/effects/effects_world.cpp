/*
 * Ties the effect modules to the game through a set of globals: they are made at start-up, handed
 * level memory and relieved of it again, then stepped and drawn at set points of the frame. What
 * the modules learn about regions, cameras, fog and ambient light travels through g_EffectsHooks,
 * which the code here fills. A module whose global is null is skipped, so the level and frame
 * functions can run before creation or after destruction. Creation order matters, as does
 * resetting a module before its pool is given up.
 */
#include "world/effects/effects_world.h"

#include "foundation/memory/memory_category.h"
#include "foundation/time/timer.h"
#include "scene/decals/decals.h"
#include "scene/lights/light_table.h"
#include "scene/mesh/mesh_draw_params.h"
#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "render/volumes/sphere.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/regions/region_list.h"
#include "foundation/memory/memory_manager.h"
#include "world/effects/breakable_instance.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/explosions.h"
#include "world/effects/impact_debris.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/particle_pool.h"
#include "world/effects/sphere_events.h"
#include "world/effects/tracer_batteries.h"
#include "world/effects/trails.h"

namespace {

// False until InstallEffectsEngineHooks has run, so that hooks filled in by hand, as tests do,
// keep their own view positions and fog end.
bool g_syncViews = false;

// The player views the emitters look for, copied from the environment.
void SyncViews() {
  if (!g_syncViews || g_Environment == nullptr) return;
  EffectsHooks& h = g_EffectsHooks;
  h.ViewCount = 0;
  // Empty slots are passed over and the positions packed from index 0, so ViewCount may be lower
  // than the environment's count. The limit of 5 is the size of ViewPositions.
  for (std::uint32_t i = 0; i < g_Environment->ViewCount && i < 5; ++i)
    if (const CCamera* view = g_Environment->ViewSlots[i]) h.ViewPositions[h.ViewCount++] = view->GetPosition();
  if (h.ViewCount == 0 && CCamera::GetCurrentCamera() != nullptr)
    h.ViewPositions[h.ViewCount++] = CCamera::GetCurrentCamera()->GetPosition();
  if (g_Render != nullptr) {
    float end = 0.0f;
    g_Render->GetFog(nullptr, nullptr, &end, nullptr);
    // A fog end of zero or less leaves the last good distance in place.
    if (end > 0.0f) h.FogEnd = end;
  }
}

// A mesh particle (debris, giblets) drawn at once at its world matrix: a lit
// one by the table's first light (the sun) alone, an unlit one with the
// lighting off; a coloured or fading one with its colour as the texture
// factor of blend kind 24 or 25.
void DrawMeshParticle(const MeshParticleDraw& draw) {
  if (draw.Particle == nullptr || draw.Particle->Mesh == nullptr || g_Render == nullptr) return;
  g_Render->SetWorldMatrix(draw.World);
  CLightTable* lights = CLightTable::Current();
  if (draw.Lit && lights != nullptr) {
    // The active set is emptied first, otherwise lights left over from an earlier draw would light
    // the mesh too.
    CLightTable::ClearActive();
    CLightTable::AddActive(lights->SunIndex);
    g_Render->SetLighting(1);
  } else {
    g_Render->SetLighting(0);
  }
  MeshDrawParams params;
  const bool tinted = draw.ColourMode == static_cast<int>(kMeshDrawTintBlend) ||
                      draw.ColourMode == static_cast<int>(kMeshDrawTintAdditive);
  // Any other mode, 0 among them, submits the mesh with null parameters, and draw.Colour is then
  // ignored.
  if (tinted) {
    params.Kind = static_cast<std::uint32_t>(draw.ColourMode);
    params.Colour = draw.Colour;
  }
  draw.Particle->Mesh->SubmitMesh(nullptr, 0, tinted ? &params : nullptr);
  if (draw.Lit) CLightTable::ClearActive();
  // Lighting is left off after lit and unlit meshes alike, so a lit one does not change the state
  // for what is drawn next.
  g_Render->SetLighting(0);
}

// The global must be null on entry, since its old value is overwritten without being freed. The
// arguments are passed on with their value category kept.
template <class T, class... Args>
bool Make(T*& global, Args&&... args) {
  MEM_OWNER();
  global = MEM_NEW(MEMCAT_GAME) T(static_cast<Args&&>(args)...);
  return global != nullptr;
}

// Clears the pointer after deleting, so a second call does nothing. This is what lets
// DestroyEffectModules clean up after a creation that stopped half way.
template <class T>
void Free(T*& global) {
  if (global == nullptr) return;
  MEM_DELETE global;
  global = nullptr;
}

}  // namespace

bool CreateEffectModules(CTimer* gameClock, CTimer* realClock) {
  g_EffectsHooks.GameClock = gameClock;
  g_EffectsHooks.RealClock = realClock;
  // The && chain stops at the first module that cannot be made; the later globals are then not
  // touched and stay as they were.
  const bool ok = Make(g_SphereEvents) && Make(g_Explosions) && Make(g_Trails) && Make(g_EffectPool) &&
                  Make(g_ParticlePool, g_ParticleTypes, kGameParticleBytes, static_cast<const CTimer*>(gameClock)) &&
                  Make(g_ImpactPieces) && Make(g_ParticleEmitters) && Make(g_TracerBatteries);
  if (!ok) DestroyEffectModules();
  else ResetSideHostility();
  return ok;
}

void DestroyEffectModules() {
  Free(g_TracerBatteries);
  Free(g_ParticleEmitters);
  Free(g_ImpactPieces);
  Free(g_ParticlePool);
  Free(g_EffectPool);
  Free(g_Trails);
  Free(g_Explosions);
  Free(g_SphereEvents);
  FreeInstanceDamageRecords();
}

bool CreateEffectPools(CLinearBuffer* level) {
  // The level's breakable instances, loaded before its pools are made, keep
  // their damage records: those go with the environment's instances.
  bool ok = true;
  // The call stands before "&& ok" so that the remaining pools are still taken after one has
  // failed. A module that does not exist does not count as a failure.
  if (g_SphereEvents != nullptr) ok = g_SphereEvents->CreatePools(level) && ok;
  if (g_Explosions != nullptr) ok = g_Explosions->CreatePools(level) && ok;
  if (g_Trails != nullptr) ok = g_Trails->CreatePools(level) && ok;
  if (g_ImpactPieces != nullptr) ok = g_ImpactPieces->CreatePools(level) && ok;
  if (g_EffectPool != nullptr) ok = g_EffectPool->CreatePools(level) && ok;
  if (g_ParticlePool != nullptr) ok = g_ParticlePool->CreatePools(level) && ok;
  return ok;
}

// Each pooled module is reset while it still has its records, and gives them up afterwards; the
// other way round the reset would have no records left to clear.
void ResetEffectModules() {
  if (g_ParticlePool != nullptr) {
    g_ParticlePool->ResetAll();
    g_ParticlePool->FreePools();
  }
  if (g_EffectPool != nullptr) {
    g_EffectPool->Clear();
    g_EffectPool->FreePools();
  }
  if (g_ImpactPieces != nullptr) {
    g_ImpactPieces->Reset();
    g_ImpactPieces->FreePools();
  }
  if (g_SphereEvents != nullptr) {
    g_SphereEvents->Reset();
    g_SphereEvents->FreePools();
  }
  if (g_Explosions != nullptr) {
    g_Explosions->Reset();
    g_Explosions->FreePools();
  }
  if (g_Trails != nullptr) {
    g_Trails->Clear();
    g_Trails->FreePools();
  }
  if (g_TracerBatteries != nullptr) g_TracerBatteries->Free();
}

void ResetLevelEmitters() {
  if (g_ParticleEmitters != nullptr) g_ParticleEmitters->ResetAll();
}

void InstallEffectsEngineHooks() {
  EffectsHooks& h = g_EffectsHooks;
  h.FindRegionById = [](int id) -> CRegion* {
    return g_Regions != nullptr && id > 0 ? g_Regions->GetRegion(id) : nullptr;
  };
  // Gives 0 for a null region or when there is no region list, matching FindRegionById, which
  // finds nothing for 0 or a negative number.
  h.RegionId = [](const CRegion* region) {
    return g_Regions != nullptr && region != nullptr ? g_Regions->IndexOfHash(region->NameHash) : 0;
  };
  h.SphereVisible = [](const CVector3& centre, float radius) {
    const CCamera* camera = CCamera::GetCurrentCamera();
    if (camera == nullptr) return true;
    CSphere sphere;
    sphere.Set(centre, radius);
    return camera->IsSphereVisible(sphere, nullptr);
  };
  h.DrawMeshParticle = &DrawMeshParticle;
  g_syncViews = true;
}

void SetEffectsViewState(const CLightTable* lights, bool nightVision) {
  EffectsHooks& h = g_EffectsHooks;
  // Without a light table the ambient colour of the previous view stays in force, while night
  // vision is still set.
  if (lights != nullptr) {
    h.Ambient[0] = lights->AverageColour.r;
    h.Ambient[1] = lights->AverageColour.g;
    h.Ambient[2] = lights->AverageColour.b;
    h.Ambient[3] = lights->AverageColour.a;
  }
  h.NightVision = nightVision;
}

void UpdateEffectsWorld() {
  if (g_EffectPool != nullptr) g_EffectPool->Update();
  if (g_SphereEvents != nullptr) g_SphereEvents->Update();
  if (g_Explosions != nullptr) g_Explosions->Update();
  if (g_Trails != nullptr) g_Trails->Update();
  // The callbacks get a pass of their own at the end, so they run after the events, explosions and
  // trails of this frame have moved.
  if (g_EffectPool != nullptr) g_EffectPool->RunCallbacks();
}

void DrawEffects() {
  if (g_Trails != nullptr) g_Trails->Render();
  if (g_ParticlePool != nullptr) g_ParticlePool->Render();
}

void AdvanceEffectsAfterViews() {
  // Comes first so that the emitters stepped below test their distance against this frame's
  // cameras.
  SyncViews();
  // Decals fade (and spread) on the game clock.
  if (g_Decals != nullptr && g_EffectsHooks.GameClock != nullptr)
    g_Decals->Advance(static_cast<float>(g_EffectsHooks.GameClock->GetGameTime()) * 0.001f, EffectsFrameTime());
  if (g_TracerBatteries != nullptr) g_TracerBatteries->Update(EffectsFrameTime());
  if (g_ParticleEmitters != nullptr) g_ParticleEmitters->Update();
  if (g_ParticlePool != nullptr) g_ParticlePool->Update();
}
