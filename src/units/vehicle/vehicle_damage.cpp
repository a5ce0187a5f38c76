// Vehicle damage: the armour of the hit sector, part hits and their damage
// levels, the difficulty divisor, destruction in two stages (dying, then the
// final explosion and the wreck), the reset of a destroyed vehicle and the
// network's damage messages.
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_states.h"
#include "world/dynamics/car_dynamics.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/dynamics/dynamics_world.h"
#include "world/dynamics/simple_dynamics.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/effects/explosions.h"
#include "world/environment/env_instance.h"
#include "world/sky/difficulty.h"

namespace {

// How long a wreck burns and smokes (s).
constexpr float kWreckFireSeconds = 45.0f;
constexpr float kWreckSmokeSeconds = 30.0f;

constexpr float kRadToDeg = 57.29578f;
// The blast scale of a collision's damage.
constexpr float kPendingHitBlastScale = 4.0f;
constexpr std::uint32_t kFirstBlast = 31514;
constexpr std::uint32_t kFinalBlast = 23322;
// The final explosion's debris: the particle cloud's size against the
// blast's, its spread, and the pieces thrown off the body.
constexpr float kDebrisCloudFactor = 0.43478262f;
constexpr float kDebrisCloudSpread = 0.6f;
constexpr int kWreckPieces = 8;

// Mission events of vehicles.
constexpr std::uint32_t kEventVehicleDestroyed = 6;
constexpr std::uint32_t kEventVehicleHit = 31;

void RaiseWithAttacker(std::uint32_t code, std::int32_t id, const CHLO* attacker) {
  std::uint32_t block[2] = {static_cast<std::uint32_t>(id),
                            attacker != nullptr ? static_cast<std::uint32_t>(attacker->Id) : 0xFFFFFFFFu};
  RaiseUnitEvent(code, block, 2);
}

// The voice line a soldier speaks for a vehicle it destroyed.
int KillLine(int propulsion) {
  switch (propulsion) {
    case PROPULSION_WHEELS: return 3573;
    case PROPULSION_TRACKS:
    case PROPULSION_HALFTRACKS: return 1524;
    case PROPULSION_CHINOOK:
    case PROPULSION_APACHE: return 446;
    default: return 1396;
  }
}

}  // namespace

int CHLOVehicle::HitSector(const CVector3& direction) const {
  float angle = std::atan2(direction.x, direction.z) * kRadToDeg - Heading();
  angle = std::remainder(angle, 360.0f);
  if (angle > -45.0f && angle < 45.0f) return 1;
  if (angle > 45.0f && angle < 135.0f) return 2;
  if (angle > -135.0f && angle < -45.0f) return 3;
  return 0;
}

int CHLOVehicle::ArmourOfPart(int part) const {
  const BaseVehicleStats* base = GetBaseStats();
  if (base == nullptr) return 0;
  // Sector (or part) 0: the first armour value, 1: the third, 2 and 3 the second.
  int sector = part;
  if (part == -1)
    sector = 1;
  else if (part >= 4)
    sector = part % 4;
  switch (sector) {
    case 0: return base->Values2To6[1];
    case 1: return base->Values2To6[3];
    default: return base->Values2To6[2];
  }
}

void CHLOVehicle::Hit(const CVector3& direction, float amount, CHLO* source) {
  const int sector = HitSector(direction);
  const float d = amount - static_cast<float>(ArmourOfPart(sector));
  // On a network client the host's damage message brings the damage: taken
  // here as well, it would be taken twice.
  if (d > 0.0f && !UnitIsClient()) {
    ApplyHitDamage(d, source);
    if (IsGoat() && health <= 0.0f) RequestState(VE_DEAD);
  }
  if (source != nullptr) RaiseWithAttacker(kEventVehicleHit, Id, source);
}

void CHLOVehicle::OnPartHit(int damage, CHLO* attacker, int part) {
  if (health <= 0.0f || UnitIsClient()) return;
  const int d = static_cast<std::int16_t>(damage) - ArmourOfPart(part);
  if (d > 0) {
    if (part >= -1 && part <= 3) {
      ApplyHitDamage(static_cast<float>(d), attacker);
    } else if (part >= 4 && part <= 11) {
      std::uint8_t& level = damageLevels[part <= 7 ? 0 : 1];
      const float fd = static_cast<float>(d);
      if (fd < 0.1f * health)
        level = static_cast<std::uint8_t>(level + 1);
      else if (fd < 0.4f * health)
        level = static_cast<std::uint8_t>(level + 2);
      else if (fd < 0.7f * health)
        level = static_cast<std::uint8_t>(level + 3);
      else
        level = 4;
      if (level > 3) {
        level = 4;
        const bool secondGroup = part >= 8;
        ApplyDamage(fd, attacker, true, 1.0f, false);
        // Crew: the gunner of a destroyed weapon part is hurt.
        if (secondGroup && weaponCount > 0 && crew != nullptr) {
          if (CHLOGrunt* gunner = GetSeat(1)) gunner->TakeDamage(gunner->IsFriendly() ? 25.0f : 50.0f, attacker);
        }
        for (int i = 0; crew != nullptr && i < crewCount; ++i) {
          CHLOGrunt* s = crew[i];
          if (s == nullptr || s->health > 0.0f) continue;
          if (!s->IsFriendly()) break;
          s->ExitVehicle(false, true);
        }
      }
    }
  }
  if (attacker != nullptr) RaiseWithAttacker(kEventVehicleHit, Id, attacker);
}

void CHLOVehicle::ApplyHitDamage(float damage, CHLO* attacker) {
  if (IsEnemy()) {
    const float factor = g_Difficulty.GetDamageFactor(kDifficultyCurrent);
    // A factor of 0 would make the damage infinite: it is taken as 1.
    if (factor > 0.0f && std::isfinite(factor)) damage /= factor;
  }
  ApplyDamage(damage, attacker, true, 1.0f, false);
}

void CHLOVehicle::ApplyDamage(float damage, CHLO* attacker, bool killCrew, float blastScale, bool final) {
  const std::uint32_t now = UnitGameTime();
  // 1. A dying vehicle waits for its explosion; a dead one takes nothing.
  if (!final) {
    if (IsDying() && now < explosionTime) return;
    if (health <= 0.0f && !IsDying()) return;
  }
  // 2. The health, through the unit base.
  if (health > 0.0f) {
    const bool wasDamageable = IsDamageable();
    (void)wasDamageable;
    TakeDamage(damage, attacker);
  }
  // 3. Still alive: the host tells the clients the damage.
  const bool tellClients = UnitNetworkGame() && UnitIsHost() && NetworkId() >= 0;
  if (health > 0.0f) {
    if (tellClients) SendVehicleMessage(MakeDamageMessage(damage));
    return;
  }
  // 4.-5.
  // The wreck leaves the radar.
  Flags &= ~HLOF_SHOWN_ON_RADAR;
  if (final || IsDying()) {
    Flags &= ~kDyingObjectFlag;
    FinalStage(killCrew, blastScale, final);
    return;
  }
  // 6. The start of dying: a wheeled or tracked body is pushed upwards by
  // three times the drive force it uses.
  if (car != nullptr) {
    const float push[3] = {0.0f, 3.0f * car->DriveForce, 0.0f};
    car->AddForce(push, 1.0f, nullptr);
  }
  if (tank != nullptr) {
    const float push[3] = {0.0f, 3.0f * tank->TrackForce, 0.0f};
    tank->AddForce(push, 1.0f, nullptr);
  }
  if (tellClients) SendVehicleMessage(MakeDestroyedMessage(AttackerSlot(attacker)));
  // 7. The attacker's voice line and count.
  if (attacker != nullptr && attacker->Kind == HLO_GRUNT && !UnitNetworkGame()) {
    auto* soldier = static_cast<CHLOGrunt*>(attacker);
    // Said as the soldier says any line: not over a line he is still
    // saying, heard where and as far as his speech is, and shown as talk.
    const int line = KillLine(propulsion);
    soldier->Speak(line, line, 0, 0, 0, 0);
    if (propulsion != PROPULSION_NONE) ++soldier->vehiclesDestroyed;
  }
  // 8. The convoy breaks.
  for (CHLOVehicle* f = convoyFollower; f != nullptr;) {
    CHLOVehicle* next = f->convoyFollower;
    f->convoyLeader = nullptr;
    f->convoyFollower = nullptr;
    f->SetThrottle(0.0f, false);
    f->SetDynamicsThrottle(0.0f, 1.0f);
    f->followingWaypoints = 0;
    f = next;
  }
  convoyFollower = nullptr;
  if (convoyLeader != nullptr) {
    convoyLeader->convoyFollower = nullptr;
    convoyLeader = nullptr;
  }
  // 9. Event 6, the dying flag and the explosion time.
  RaiseWithAttacker(kEventVehicleDestroyed, Id, attacker);
  Flags |= kDyingObjectFlag;
  explosionTime = now + static_cast<std::uint32_t>(RandomFloatRange(200.0f, 400.0f));
  if (IsGoat()) {
    smallBlastTimer = 1e30f;
    return;
  }
  // 10. The first blast, the small-blast clock and the crew.
  if (g_Explosions != nullptr && Instance != nullptr) {
    Instance->UpdateBoundingSphere();
    const CSphere& s = Instance->GetWorldSphere();
    g_Explosions->Create(CVector3{s.Centre.x, s.Centre.y + 75.0f, s.Centre.z}, GroundRoot, 2.0f * s.Radius, 0.0f,
                         this, 0, kFirstBlast, this);
  }
  smallBlastTimer = RandomFloatRange(0.1f, 0.3f);
  blastCount = 1;
  // The crew's way out starts again where it started at the first death,
  // not where the last spiral (before a reset) ended.
  bailOutRadius = kBailOutStartRadius;
  bailOutAngle = kBailOutStartAngle;
  bailOutStep = kBailOutStartStep;
  if (killCrew) DamageCrew(attacker);
}

void CHLOVehicle::FinalStage(bool killCrew, float blastScale, bool final) {
  // 11. The engine stops for good.
  if (g_SoundManager != nullptr)
    for (std::uint32_t& handle : sounds)
      if (handle != 0) g_SoundManager->StopLoop(&handle);
  engineVolume = 0.0f;
  destroyed = true;
  if (IsGoat()) return;
  // 12. The running gear and the dynamics stop.
  for (int i = 0; i < wheelCount; ++i)
    if (wheels[i] != nullptr) wheels[i]->Disable();
  for (int i = 0; i < extraInstanceCount; ++i)
    if (extraInstances[i] != nullptr) extraInstances[i]->Disable();
  if (car != nullptr) car->SetThrottle(0.0f);
  if (tank != nullptr) tank->SetTrackDrive(0.0f, 0.0f);
  // A flying body's dynamics leave the physics world: the wreck moves no more.
  auto leavePhysics = [](CDynamicsObject* body) {
    body->SetEnabled(0);
    if (g_DynamicsWorld != nullptr) g_DynamicsWorld->RemoveObject(body);
  };
  if (drive != nullptr && drive->On != 0) leavePhysics(drive);
  if (simple != nullptr && simple->Enabled != 0) leavePhysics(simple);
  // 13. The final explosion: the debris cloud (not for a flying body), the
  // blast and the pieces thrown off the body.
  if (!final && Instance != nullptr) {
    Instance->UpdateBoundingSphere();
    const CSphere& s = Instance->GetWorldSphere();
    const float size = 2.0f * s.Radius * blastScale;
    if (!flying) ::SpawnDebris(s.Centre, size * kDebrisCloudFactor, kDebrisCloudSpread);
    if (g_Explosions != nullptr) {
      g_Explosions->Create(CVector3{s.Centre.x, s.Centre.y + 75.0f, s.Centre.z}, GroundRoot, size, 50.0f, this, 0,
                           kFinalBlast, this);
      ++blastCount;
    }
    CHLO::SpawnDebris(kWreckPieces, nullptr, true);
  }
  // 14./15. The crew and the wreck.
  if (!killCrew) {
    SetActive(0);
    return;
  }
  if (wreckTemplate == nullptr) {
    SetActive(0);
    return;
  }
  for (int i = 0; crew != nullptr && i < crewCount; ++i) {
    CHLOGrunt* s = crew[i];
    if (s == nullptr) continue;
    s->KillQuietly();
    s->vehicle = nullptr;
    crew[i] = nullptr;
  }
  SwapWreckModel();
  wrecked = true;
  // The wreck rolls on half the mass.
  if (car != nullptr) car->Lighten();
  if (tank != nullptr) tank->Lighten();
  if (!final) {
    stateEntryTime = UnitGameTime();
    StartWreckFire(kWreckFireSeconds);
    StartWreckSmoke(kWreckSmokeSeconds);
  }
  if (Instance != nullptr) {
    Instance->SetCollidable(true, false);
    Instance->SetVisible(true, false);
  }
}

void CHLOVehicle::Reset() {
  // The intact body again, its running gear shown, the smoke given back.
  if (wrecked) {
    SwapWreckModel();
    for (int i = 0; i < wheelCount; ++i)
      if (wheels[i] != nullptr) wheels[i]->Enable();
    for (int i = 0; i < extraInstanceCount; ++i)
      if (extraInstances[i] != nullptr) extraInstances[i]->Enable();
  }
  wrecked = false;
  destroyed = false;
  FreeEffects();
  pendingHitDamage = 0.0f;
  pendingHitCauser = nullptr;
  health = GetMaxHealth();
  damageLevels[0] = damageLevels[1] = damageLevels[2] = 0;
  Flags &= ~kDyingObjectFlag;
  engineVolume = GetBaseStats() != nullptr ? GetBaseStats()->Distances21To27[6] : 0.0f;
  if (Instance != nullptr) Instance->SetCollidable(true, false);
  SetActive(1);
  // The physics on again, whether or not the vehicle was out of play: a
  // flying body's dynamics left the physics world at its final explosion
  // and join it again; a client's vehicle that the host places keeps them off.
  if (dynamicsInWorld != nullptr && g_DynamicsWorld != nullptr && !DynamicsStepped())
    g_DynamicsWorld->AddObject(dynamicsInWorld);
  EnablePhysics(true);
  if (placedByHost && UnitIsClient() && dynamicsInWorld != nullptr) dynamicsInWorld->SetEnabled(0);
  EnterState(state);
}

int CHLOVehicle::AttackerSlot(const CHLO* attacker) const {
  // The player slot of the soldier that destroyed it; none for anyone else.
  const int slot = MPSlotOfSoldier(attacker);
  return slot >= 0 && slot < static_cast<int>(kNoAttackerSlot) ? slot : static_cast<int>(kNoAttackerSlot);
}

VehicleDamageMsg CHLOVehicle::MakeDamageMessage(float amount) const {
  VehicleDamageMsg m;
  m.vehicle = static_cast<std::uint32_t>(NetworkId());
  m.kind = kVehicleDamageKind;
  m.damage = VehicleDamageMsg::EncodeDamage(amount);
  return m;
}

VehicleDamageMsg CHLOVehicle::MakeDestroyedMessage(int attackerSlot) const {
  VehicleDamageMsg m;
  m.vehicle = static_cast<std::uint32_t>(NetworkId());
  m.kind = kVehicleDestroyedKind;
  m.attackerSlot = static_cast<std::uint32_t>(attackerSlot);
  return m;
}

void CHLOVehicle::ApplyPendingHit() {
  const float amount = pendingHitDamage;
  CHLO* causer = pendingHitCauser;
  pendingHitDamage = 0.0f;
  pendingHitCauser = nullptr;
  // The host alone decides a vehicle's health: a client drops the collision
  // it saw, and the host's damage message brings the host's.
  if (!(amount > 0.0f) || UnitIsClient()) return;
  ApplyDamage(amount, causer, false, kPendingHitBlastScale, false);
}

void CHLOVehicle::OnDamageMessage(const VehicleDamageMsg& message) {
  if (message.kind == kVehicleDamageKind) {
    ApplyDamage(static_cast<float>(message.damage), nullptr, true, 1.0f, false);
  } else if (message.kind == kVehicleDestroyedKind) {
    // A vehicle already dying goes straight to its final stage.
    if (IsDying()) {
      Flags &= ~kDyingObjectFlag;
      FinalStage(true, 1.0f, false);
      return;
    }
    // The attacker is the soldier of the slot the host named (none for 15).
    CHLO* attacker = message.attackerSlot < kNoAttackerSlot ? MPSlotSoldier(static_cast<int>(message.attackerSlot))
                                                           : nullptr;
    ApplyDamage(health + 1.0f, attacker, true, 1.0f, false);
  }
}
