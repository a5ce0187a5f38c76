// The visible side of a vehicle beyond its body: exhaust puffs, the jets of
// aeroplanes and rockets, the smoke of a damaged vehicle, the fire and smoke
// column of a wreck, the dust a helicopter stirs up, the wheels switched on
// and off with the vehicle's activity, and the developer's state display.
#include <cmath>
#include <cstdio>
#include <string>

#include "foundation/files/file_locator.h"
#include "foundation/system/debug_output.h"
#include "render/2d/world_to_screen.h"
#include "render/2d/font.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_states.h"
#include "world/animation/anim_object.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/particle_pool.h"
#include "world/dynamics/car_dynamics.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/dynamics/dynamics_object.h"
#include "world/dynamics/dynamics_world.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kExhaustInterval = 0.25f;
constexpr int kExhaustParticle = 6;
constexpr float kExhaustSize = 20.0f;
constexpr float kExhaustSpeed = 60.0f;
constexpr std::uint32_t kExhaustColour = 0x80808080u;
constexpr int kJetParticle = 0;
constexpr std::uint32_t kJetLifetime = 1000;
constexpr int kSmokeParticle = 6;
constexpr int kSmokeColumnParticle = 11;
constexpr float kSmokeRaise = 150.0f;
// The smoke's density by the running gear's damage level (1 to 4).
constexpr float kSmokeDensity[4] = {0.1f, 0.3f, 0.5f, 0.7f};
constexpr float kWreckFireDensity = 0.7f;
constexpr float kWreckSmokeDensity = 0.7f;
// How far below and about it a helicopter stirs up the dust emitters.
constexpr float kHelicopterDustRadius = 3000.0f;
bool g_vehicleDebugDisplay = false;

// The top of the body's bounds (its middle in x and z), or the vehicle's
// position without a body.
CVector3 TopOfBody(const CHLOVehicle& v, float* radius) {
  if (v.Instance == nullptr) {
    if (radius != nullptr) *radius = 100.0f;
    return v.VehiclePosition();
  }
  CVector3 low, high;
  v.Instance->GatherBounds(&low, &high, true);
  if (radius != nullptr) *radius = 0.5f * std::hypot(high.x - low.x, high.z - low.z);
  return CVector3{(low.x + high.x) * 0.5f, high.y, (low.z + high.z) * 0.5f};
}

// Fills an emitter of the smoke the vehicle's body gives off: its particle
// type, velocities (the velocity spread either way), lifetimes and sizes;
// the density sets how often it puffs (a density of 1 puffs every 0.1 to
// 0.3 s, lower ones less often).
void FillSmoke(ParticleEmitter* e, int type, const CVector3& velocity, const CVector3& spread, float lifeLow,
               float lifeHigh, float sizeLow, float sizeHigh, float density) {
  e->Type = type;
  e->MinVelocity = CVector3{velocity.x - spread.x, velocity.y - spread.y, velocity.z - spread.z};
  e->MaxVelocity = CVector3{velocity.x + spread.x, velocity.y + spread.y, velocity.z + spread.z};
  e->MinLifetime = lifeLow;
  e->MaxLifetime = lifeHigh;
  e->Size = sizeLow * 10.0f;
  e->MinTargetSize = sizeLow * 10.0f;
  e->MaxTargetSize = sizeHigh * 10.0f;
  e->Flags |= PEF_TARGET_SIZE | PEF_UNTURNED_VELOCITY;
  SetEmitterDensity(e, density);
}

int EmitterIndex(const ParticleEmitter* e) {
  if (e == nullptr || g_ParticleEmitters == nullptr) return -1;
  for (int i = 0; i < g_ParticleEmitters->GetCount(); ++i)
    if (g_ParticleEmitters->Get(i) == e) return i;
  return -1;
}

}  // namespace

void SetEmitterDensity(ParticleEmitter* e, float density) {
  if (e == nullptr) return;
  const float d = density > 0.01f ? density : 0.01f;
  e->MinDelay = 0.1f / d;
  e->MaxDelay = 0.3f / d;
}

float EmitterDensity(const ParticleEmitter* e) {
  return e != nullptr && e->MinDelay > 0.0f ? 0.1f / e->MinDelay : 0.0f;
}

void SetVehicleDebugDisplay(bool on) { g_vehicleDebugDisplay = on; }
bool VehicleDebugDisplay() { return g_vehicleDebugDisplay; }
void ToggleVehicleDebugDisplay() { g_vehicleDebugDisplay = !g_vehicleDebugDisplay; }

// The scheduled think: the frame's blasts reach the vehicle (from the side
// each comes from; a goat as any other), a vehicle that moves sets off the
// charges placed near it, and a helicopter (not while a cut-scene runs)
// tells the dust emitters below it within reach that it passes over them,
// so that they blow their dust outwards.  (The goats' word of the same step comes with the goats.)
// Then the pending hit of the body's collisions is taken.
void CHLOVehicle::Think() {
  if (g_Explosions != nullptr) g_Explosions->GetBlastEffect(this, nullptr);
  if (propulsion != PROPULSION_NONE) TriggerNearbyCharges();
  const bool helicopter = propulsion == PROPULSION_CHINOOK || propulsion == PROPULSION_APACHE;
  if (helicopter && !CutsceneRunning() && g_ParticleEmitters != nullptr)
    g_ParticleEmitters->Disturb(this, kHelicopterDustRadius);
  ApplyPendingHit();
  // A ground vehicle that has left the world (fallen through it, or thrown
  // beyond its edge) is taken out of play.
  if (!flying && IsOutsideWorld()) SetActive(0);
}

void CHLOVehicle::UpdateEffects() {
  const float dt = UnitFrameTime();
  CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance);
  // 1. Exhaust puffs while crewed.
  if (HasDriverSeat() && HasCrew() && exhaust >= 0 && anim != nullptr && !destroyed) {
    exhaustTimer -= dt;
    if (exhaustTimer <= 0.0f) {
      exhaustTimer = kExhaustInterval;
      CVector3 at;
      const CMatrix* m = anim->GetConnectorWorldMatrix(exhaust);
      if (m != nullptr && anim->GetConnectorWorldPosition(exhaust, &at) && g_ParticlePool != nullptr) {
        if (CParticle* p = g_ParticlePool->Spawn(at, kExhaustParticle, nullptr)) {
          // Out of the pipe backwards: against the connector's forward (z) row.
          p->Velocity = CVector3{-m->m[2][0] * kExhaustSpeed, -m->m[2][1] * kExhaustSpeed, -m->m[2][2] * kExhaustSpeed};
          p->Flags |= PF_MOVING | PF_COLOURED | PF_FADING;
          p->Colour = kExhaustColour;
          p->SetSize(kExhaustSize * 10.0f);
        }
        ++exhaustPuffs;
      }
    }
  }
  // 2. The running gear smokes by its damage level.
  if (RunningGearDamage() > 0 && !wrecked && g_ParticleEmitters != nullptr) {
    auto* e = static_cast<ParticleEmitter*>(smokeEmitter);
    if (e == nullptr && (e = g_ParticleEmitters->FindFree()) != nullptr) {
      smokeEmitter = e;
      emitterIds[0] = EmitterIndex(e);
      FillSmoke(e, kSmokeParticle, CVector3{50.0f, 150.0f, 70.0f}, CVector3{25.0f, 75.0f, 25.0f}, 1500.0f, 2300.0f,
                7.0f, 10.0f, kSmokeDensity[0]);
      e->Flags |= PEF_TAKEN;
      e->Instance = Instance;
    }
    if (e != nullptr) {
      float radius = 0.0f;
      const CVector3 top = TopOfBody(*this, &radius);
      const CVector3 at = VehiclePosition();
      e->Position = Instance != nullptr ? CVector3{0.0f, top.y - at.y + kSmokeRaise, 0.0f} : top;
      const int level = RunningGearDamage() > 4 ? 4 : RunningGearDamage();
      SetEmitterDensity(e, kSmokeDensity[level - 1]);
    }
  }
  // 3. The jets of aeroplanes and rockets while the body is shown.
  if ((propulsion == PROPULSION_AIRPLANE || propulsion == PROPULSION_SCUD) && anim != nullptr &&
      g_ParticlePool != nullptr && !destroyed && (anim->Flags & INSTF_HIDDEN) == 0) {
    for (int jet : jetExhausts) {
      CVector3 at;
      if (jet < 0 || !anim->GetConnectorWorldPosition(jet, &at)) continue;
      if (CParticle* p = g_ParticlePool->Spawn(at, kJetParticle, nullptr)) p->SetTimeToLive(kJetLifetime);
    }
  }
}

void CHLOVehicle::StartWreckFire(float duration) {
  if (g_ParticleEmitters == nullptr) return;
  auto* e = static_cast<ParticleEmitter*>(smokeEmitter);
  if (e == nullptr) e = g_ParticleEmitters->FindFree();
  if (e == nullptr) return;
  smokeEmitter = e;
  emitterIds[0] = EmitterIndex(e);
  FillSmoke(e, kSmokeParticle, CVector3{50.0f, 150.0f, 70.0f}, CVector3{25.0f, 75.0f, 25.0f}, 1500.0f, 2300.0f, 7.0f,
            10.0f, kWreckFireDensity);
  const CVector3 top = TopOfBody(*this, nullptr);
  e->Instance = Instance;
  e->Position = Instance != nullptr ? CVector3{0.0f, top.y - VehiclePosition().y, 0.0f} : top;
  e->RunningTime = e->RunningTimeLeft = duration;
  e->Flags |= PEF_RUNNING | PEF_LIMITED | PEF_TAKEN;
}

void CHLOVehicle::StartWreckSmoke(float duration) {
  if (g_ParticleEmitters == nullptr) return;
  ParticleEmitter* e = g_ParticleEmitters->FindFree();
  if (e == nullptr) return;
  wreckSmokeEmitter = e;
  emitterIds[1] = EmitterIndex(e);
  const bool tracked = propulsion == PROPULSION_TRACKS;
  FillSmoke(e, kSmokeColumnParticle, CVector3{0.0f, 5.0f, 0.0f}, CVector3{5.0f, 5.0f, 5.0f},
            tracked ? 500.0f : 250.0f, tracked ? 800.0f : 400.0f, 1.0f, 2.0f, kWreckSmokeDensity);
  const CVector3 top = TopOfBody(*this, nullptr);
  e->Instance = Instance;
  e->Position = Instance != nullptr ? CVector3{-5.0f, top.y - VehiclePosition().y, -5.0f} : top;
  e->RunningTime = e->RunningTimeLeft = duration;
  e->Flags |= PEF_RUNNING | PEF_LIMITED | PEF_TAKEN;
}

void CHLOVehicle::FreeEffects() {
  for (void** slot : {&smokeEmitter, &wreckSmokeEmitter}) {
    auto* e = static_cast<ParticleEmitter*>(*slot);
    if (e != nullptr) {
      e->Flags &= ~(PEF_RUNNING | PEF_TAKEN | PEF_LIMITED);
      e->Instance = nullptr;
    }
    *slot = nullptr;
  }
  emitterIds[0] = emitterIds[1] = -1;
}

bool CHLOVehicle::DynamicsStepped() const {
  return g_DynamicsWorld != nullptr && g_DynamicsWorld->Contains(dynamicsInWorld);
}

void CHLOVehicle::EnablePhysics(bool on) {
  for (int i = 0; i < wheelCount; ++i)
    if (wheels[i] != nullptr) {
      if (on)
        wheels[i]->Enable();
      else
        wheels[i]->Disable();
    }
  for (int i = 0; i < extraInstanceCount; ++i)
    if (extraInstances[i] != nullptr) {
      if (on)
        extraInstances[i]->Enable();
      else
        extraInstances[i]->Disable();
    }
  if (dynamicsInWorld != nullptr) dynamicsInWorld->SetEnabled(on ? 1 : 0);
}

std::vector<std::string> CHLOVehicle::DebugInfoLines() const {
  std::vector<std::string> lines;
  char line[160];
  auto add = [&](const char* format, auto... values) {
    std::snprintf(line, sizeof line, format, values...);
    lines.emplace_back(line);
  };
  CVector3 rotation{0.0f, Heading(), 0.0f};
  const CVector3 at = VehiclePosition();
  add("Unique ID: %d", Id);
  add("Rot : %2.2f,%2.2f,%2.2f", rotation.x, rotation.y, rotation.z);
  add("Pos : %2.2f,%2.2f,%2.2f", at.x, at.y, at.z);
  add("Dest : %2.2f,%2.2f,%2.2f", destination.x, destination.y, destination.z);
  add("Time/Time to move off: %d/%d", static_cast<int>(UnitGameTime()), static_cast<int>(holdUntil));
  if (weaponCount > 1 && weapons[1] != nullptr) {
    const CVector3 aim = GetWantedAim(1);  // (pitch, yaw, 0)
    add("Barrel Weapon Yaw: %4.2f, Weapon Pitch: %4.2f", aim.y, aim.x);
  }
  if ((Flags & HLOF_ACTIVE) == 0) lines.emplace_back("Vehicle is inactive!!!");
  if (destinationMode == 1) lines.emplace_back("Destination is a waypoint");
  if (destinationMode == 2) lines.emplace_back("Destination is a routing path point");
  const VehicleStateRow* row = VehicleStateTable(state);
  add("Movement State : %d", state);
  add("Action : %d", followingWaypoints);
  add("Waypoint : %d", waypoint);
  add("Life : %d", static_cast<int>(health));
  add("Speed : %f", speed);
  add("Turn Speed : %f", turnSpeed);
  add("Acceleration : %f", row != nullptr ? row->Acceleration : 0.0f);
  add("Throttle Pos : %f", throttle);
  add("Max Throttle Pos : %f", maxThrottle);
  add("Direction : %f", row != nullptr ? row->Direction : 0.0f);
  add("Player Num: %d", static_cast<int>(Side));
  add("Player Can Embark: %d", (unitFlags & UNITF_BOARDABLE) != 0 ? 1 : 0);
  if ((Flags & 0x20) == 0) lines.emplace_back("Will NOT Autotarget this vehicle!");
  for (int i = 0; i < weaponCount; ++i) {
    const CWeapon* w = weapons[i];
    const WeaponStats* ws = w != nullptr ? w->WeaponRecord() : nullptr;
    add("Weapon (%d): surfaceToAir: %d", i, ws != nullptr ? static_cast<int>(ws->SurfaceToAir) : 0);
  }
  static const char* const kGoatStates[7] = {
      "State: STATE_GOAT_DEAD",    "State: STATE_GOAT_BLENDING_TO_STANDING", "State: STATE_GOAT_STANDING",
      "State: STATE_GOAT_WALKING", "State: STATE_GOAT_WALKING_STOPPING",     "State: STATE_GOAT_GRAZING",
      "State: STATE_GOAT_DYING"};
  lines.emplace_back(state >= 5 && state <= 11 ? kGoatStates[state - 5] : "");
  return lines;
}

bool CHLOVehicle::DrawDebugInfo(CFont* font) {
  const CVector3 at = VehiclePosition();
  float x = 0.0f, y = 0.0f;
  if (!WorldToScreen(CVector3{at.x, at.y + 200.0f, at.z}, &x, &y)) return false;
  if (font == nullptr) return true;
  int row = 0;
  for (const std::string& line : DebugInfoLines()) font->DrawString(line.c_str(), static_cast<int>(x), static_cast<int>(y) + 10 * row++, 0);
  return true;
}

void CHLOVehicle::SwapWreckModel() {
  if (Instance == nullptr || Instance->Template == nullptr) return;
  if (otherModel == nullptr && !wrecked) {
    // The wreck's template: loaded now unless the level already has it (a
    // level that places the vehicle carries its wreck).
    if (wreckTemplate == nullptr || g_Environment == nullptr) return;
    CEnvObject* wreck = g_Environment->FindObjectByName(wreckTemplate);
    if (wreck == nullptr && FileExists((std::string(wreckTemplate) + ".evo").c_str()) != 0)
      wreck = g_Environment->FindOrLoadObject(wreckTemplate, 0);
    if (wreck == nullptr) return;
    // The body's animation needs a template of the same kind (a skinned
    // body swaps to a skinned wreck on the same skeleton).
    if (wreck->TemplateKind != Instance->Template->TemplateKind) {
      DebugTrace("CHLOVehicle: wreck %s is not of the body's kind: the body stays\n", wreckTemplate);
      return;
    }
    otherModel = wreck;
    otherTexture = 0;
  }
  if (otherModel == nullptr) return;
  ObjectTemplatePair pair{otherModel, otherTexture};
  Instance->SwapObject(&pair);
  otherModel = pair.Template;
  otherTexture = pair.OverrideTexture;
}

void CHLOVehicle::BecomeWreckQuietly() {
  if (wrecked) return;
  for (int i = 0; i < wheelCount; ++i)
    if (wheels[i] != nullptr) wheels[i]->Disable();
  for (int i = 0; i < extraInstanceCount; ++i)
    if (extraInstances[i] != nullptr) extraInstances[i]->Disable();
  if (car != nullptr) car->SetThrottle(0.0f);
  if (tank != nullptr) tank->SetTrackDrive(0.0f, 0.0f);
  engineVolume = 0.0f;
  health = 0.0f;
  destroyed = true;
  SwapWreckModel();
  wrecked = true;
  if (Instance != nullptr) {
    Instance->SetCollidable(true, false);
    Instance->SetVisible(true, false);
  }
}

void DrawVehiclesDebugInfo(CFont* font) {
  if (!g_vehicleDebugDisplay || g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int list = 0; list < 2; ++list)
      for (CHLO* o = list == 0 ? g_HLOManager->FirstActive(side, HLO_VEHICLE) : g_HLOManager->FirstInactive(side, HLO_VEHICLE);
           o != nullptr; o = o->Next)
        if (CHLOVehicle* v = AsVehicle(o)) v->DrawDebugInfo(font);
}
