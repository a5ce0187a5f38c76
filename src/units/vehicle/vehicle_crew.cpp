// The vehicle's crew: seat searches, seating a soldier on its seat
// connector, putting it down at a free exit point, the crew of a destroyed
// vehicle, the bail-out spiral of a dying one and the turns of gunners
// sharing a connector.
#include <cmath>

#include "foundation/text/hash.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/space/world_hit.h"

namespace {

constexpr float kExitProbe = 100.0f;
constexpr float kBailOutProbe = 500.0f;
// Together the two spheres clear a column above the ground: centred at 55 and 125 with radius 35,
// they span heights 20 to 90 and 90 to 160. The lowest 20 units stay untested, so the ground
// itself does not count as a touch.
constexpr float kExitSphereRadius = 35.0f;
constexpr float kExitSphereHeights[2] = {55.0f, 125.0f};
constexpr float kBailOutDistance = 300.0f;
constexpr float kFriendlyCrewDamage = 50.0f;

// The level's check: the ground within the probe length below the point,
// then two spheres above the ground that must touch nothing.
bool WorldExitCheck(const CVector3& point, float probe, CVector3* ground) {
  // With no level loaded no point passes, so a soldier cannot be put down through this check.
  if (g_Environment == nullptr) return false;
  WorldHit hit{};
  if (g_Environment->ProbeVertical(point, probe, &hit, true) == 0) return false;
  const CVector3 at = hit.Point;
  for (float h : kExitSphereHeights) {
    CSphere sphere;
    sphere.Set(CVector3{at.x, at.y + h, at.z}, kExitSphereRadius);
    WorldHit touch{};
    if (g_Environment->SweepSphere(nullptr, sphere, CVector3{0.0f, -0.2f, 0.0f}, &touch, 0) == 1) return false;
  }
  // The ground point is written only on success; callers must not read it after a false result.
  if (ground != nullptr) *ground = at;
  return true;
}

// RemoveCrewMember and BailOutStep both test their points through this pointer, so replacing it
// changes both ways out. It is never null, because the setter puts the level's check back when
// given null.
ExitPointCheck g_ExitCheck = WorldExitCheck;

// The newcomer himself is skipped, so a soldier already aboard can look for another seat. An empty
// vehicle accepts either side. The newcomer must not be null, which both seat searches test first.
bool SameSideCrew(const CHLOVehicle& v, const CHLOGrunt* newcomer) {
  for (int i = 0; i < v.CrewCount(); ++i) {
    const CHLOGrunt* s = v.GetSeat(i);
    if (s != nullptr && s != newcomer && s->Side != newcomer->Side) return false;
  }
  return true;
}

// The target state of a gunner: 0 none, 1 known, 2 in view.
int TargetState(const CHLOGrunt* s) {
  if (s == nullptr || s->currentTarget == nullptr) return 0;
  // Awareness may hold entries for several units; only the one for the current target, at level 2
  // or higher, raises the result from 1 to 2.
  for (const UnitAwareness& a : s->awareness)
    if (a.Target == s->currentTarget && a.Level >= 2) return 2;
  return 1;
}

}  // namespace

void SetExitPointCheck(ExitPointCheck check) { g_ExitCheck = check != nullptr ? check : WorldExitCheck; }
ExitPointCheck GetExitPointCheck() { return g_ExitCheck; }

// Seats are laid out as the driver (if the vehicle has one), then one seat per existing weapon,
// then passengers. With a driver, two weapons and six seats, the driver is 0, the gunners 1 and 2,
// the passengers 3 to 5. The seat is written only when the result is true, and nothing is
// reserved.
bool CHLOVehicle::FindFreeSeat(const CHLOGrunt* soldier, int role, int* seat) const {
  if (health == 0.0f || health < 0.0f || crew == nullptr || soldier == nullptr || !SameSideCrew(*this, soldier))
    return false;
  const int gunners = ExistingWeapons();
  const int first = HasDriverSeat() ? 1 : 0;
  auto passenger = [&](int from) {
    for (int i = from; i < crewCount; ++i)
      if (crew[i] == nullptr) {
        *seat = i;
        return true;
      }
    return false;
  };
  switch (role) {
    case CREW_DRIVER:
      if (!HasDriverSeat()) return false;
      if (crew[0] == nullptr) {
        *seat = 0;
        return true;
      }
      return passenger(gunners);
    case CREW_GUNNER:
      // The seat counter advances only past weapons that exist. With a driver, an empty weapon
      // slot 0 and a weapon in slot 1, that weapon's gunner sits on seat 1, not 2.
      for (int w = 0, s = first; w < weaponCount; ++w) {
        if (weapons[w] == nullptr) continue;
        if (s >= crewCount) return false;
        if (crew[s] == nullptr) {
          *seat = s;
          return true;
        }
        ++s;
      }
      return false;
    default: return passenger(first + gunners);
  }
}

// Takes the first free seat in the order driver, gunner, passenger, and reports the role that goes
// with it. Role and seat are left unwritten on failure.
bool CHLOVehicle::FindAnySeat(const CHLOGrunt* soldier, int* role, int* seat) const {
  if (health <= 0.0f || crew == nullptr || soldier == nullptr || !SameSideCrew(*this, soldier)) return false;
  if (HasDriverSeat() && crewCount > 0 && crew[0] == nullptr) {
    *role = CREW_DRIVER;
    *seat = 0;
    return true;
  }
  const int first = HasDriverSeat() ? 1 : 0;
  const int gunners = ExistingWeapons();
  for (int s = first; s < first + gunners; ++s) {
    // When there are more weapons than seats, the gunners use up the crew array and no passenger
    // seat can follow.
    if (s >= crewCount) return false;
    if (crew[s] == nullptr) {
      *role = CREW_GUNNER;
      *seat = s;
      return true;
    }
  }
  for (int s = first + gunners; s < crewCount; ++s)
    if (crew[s] == nullptr) {
      *role = CREW_PASSENGER;
      *seat = s;
      return true;
    }
  return false;
}

// The slot is filled before the soldier is seated and emptied again if seating fails, so a failed
// call leaves the crew as it was. This method does not set the soldier's vehicle pointer.
int CHLOVehicle::AddCrewMember(CHLOGrunt* soldier, int role, int seat) {
  if (crew == nullptr || soldier == nullptr || seat < 0 || seat >= crewCount || crew[seat] != nullptr) return 0;
  crew[seat] = soldier;
  if (SeatCrewMember(soldier, role, seat) == 0) {
    crew[seat] = nullptr;
    return 0;
  }
  return 1;
}

// Changes the soldier's role, seat and attachment but never the crew array, which the callers keep
// in step. Everything that can fail is tested before the first change, so after a 0 the callers
// need only restore their slots.
int CHLOVehicle::SeatCrewMember(CHLOGrunt* soldier, int newRole, int seat) {
  if (soldier == nullptr) return 0;
  int oldSeat = -1;
  // A role held in another vehicle does not count here; such a soldier is treated as boarding from
  // outside, and the steps for leaving a seat are skipped.
  const int oldRole = soldier->vehicle == this ? soldier->vehicleRole : CREW_NOT_ABOARD;
  oldSeat = soldier->vehicle == this ? soldier->vehicleSeat : -1;
  CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance);
  const VehicleStats* v = GetVehicleStats();
  int connector = -1;
  if (newRole != CREW_NOT_ABOARD) {
    // The seat is checked against the size of the name table as well, since it indexes that table
    // on the next line.
    if (anim == nullptr || v == nullptr || seat < 0 || seat >= kVehicleSeats) return 0;
    connector = anim->FindConnector(v->SeatNameHashes[seat]);
    if (connector < 0) return 0;
  }
  if (oldRole == newRole && oldSeat == seat) return 1;
  // 1. The soldier's player hears of the change.
  // (the local player reads the soldier's seat afresh every frame)
  // 2. Off the old seat.
  if (oldRole == CREW_DRIVER) {
    SetThrottle(0.0f, false);
    if (engineVolume != 0.0f && g_SoundManager != nullptr) {
      g_SoundManager->StopLoop(&sounds[0]);
      g_SoundManager->StopLoop(&sounds[1]);
      const CVector3 at = VehiclePosition();
      g_SoundManager->PlayEvent(soundBankOf(), VSND_ENGINE_OFF, &at, engineVolume, SoundEmitterId);
    }
    driverMarks = 0;
  }
  if (oldRole != CREW_NOT_ABOARD && soldier->Instance != nullptr &&
      soldier->Instance->TransformMode == TRANSFORMMODE_CONNECTORRELATIVE) {
    soldier->Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
  }
  // 3. Into the driver's seat.
  if (newRole == CREW_DRIVER) {
    driverMarks = 1;
    if (engineVolume > 0.0f && g_SoundManager != nullptr) {
      g_SoundManager->StopLoop(&sounds[0]);
      const CVector3 at = VehiclePosition();
      // The idle loop starts only when no handle is held: a second loop would overwrite the handle
      // of the first, which could then no longer be stopped.
      if ((Flags & HLOF_ACTIVE) != 0 && sounds[1] == 0)
        sounds[1] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_IDLE_LOOP, &at, IdleEngineVolume());
      if (!building) g_SoundManager->PlayEvent(soundBankOf(), VSND_DRIVER_START, &at, engineVolume, SoundEmitterId);
    }
    if (soldier->Can(1) == 1) SetThrottle(0.0f, false);
  }
  // Role and seat change only after the steps above, which depend on the old role.
  soldier->vehicleRole = newRole;
  soldier->vehicleSeat = newRole == CREW_NOT_ABOARD ? -1 : seat;
  // 4. Onto the seat connector, at zero offset.
  if (newRole == CREW_NOT_ABOARD || soldier->Instance == nullptr) return 1;
  // The vehicle's instance cannot be null here: boarding has already required it to be an animated
  // object.
  if (soldier->Instance->Parent != Instance) Instance->AttachChild(soldier->Instance);
  soldier->Instance->SetTransformMode(TRANSFORMMODE_CONNECTORRELATIVE, connector);
  soldier->Instance->SetPosition(CVector3{0.0f, 0.0f, 0.0f}, true);
  // No turn from the seat, in the soldier's own convention (the direct
  // rotation, which the engine applies again to him every frame while he
  // hangs on the connector): he faces the way the seat faces from the start.
  soldier->Instance->SetRotationDirect(CVector3{0.0f, 0.0f, 0.0f});
  soldier->Instance->UpdateRelativeChildren();
  return 1;
}

// The target seat must be empty, so a move to the soldier's own seat is refused too. Both slots
// are changed before seating and both restored if the new seat has no connector.
int CHLOVehicle::MoveCrewMember(CHLOGrunt* soldier, int seat) {
  const int from = FindCrewSlot(soldier);
  if (from < 0 || health <= 0.0f || seat < 0 || seat >= crewCount || crew[seat] != nullptr) return 0;
  crew[from] = nullptr;
  crew[seat] = soldier;
  if (SeatCrewMember(soldier, RoleOfSeat(seat), seat) == 0) {
    crew[seat] = nullptr;
    crew[from] = soldier;
    return 0;
  }
  return 1;
}

// Looks for a place first and changes the crew only once one is found. A result of 0 means the
// soldier is not aboard or every exit is unusable, and he then keeps his seat.
int CHLOVehicle::RemoveCrewMember(CHLOGrunt* soldier) {
  const int seat = FindCrewSlot(soldier);
  if (seat < 0) return 0;
  const VehicleStats* v = GetVehicleStats();
  CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance);
  bool found = false;
  CVector3 place{};
  CVector3 facing{0.0f, 0.0f, 1.0f};
  // The soldier's own exit is tried first, then the others in turn, wrapping round: from the last
  // seat the search goes on with exits 0, 1 and so on.
  for (int k = 0; k < kVehicleMaxSeats && !found; ++k) {
    const int exitSeat = (seat + k) % kVehicleMaxSeats;
    if (anim == nullptr || v == nullptr) break;
    const int connector = anim->FindConnector(v->SeatNameHashes2[exitSeat]);
    if (connector < 0) continue;
    const CMatrix* m = anim->GetConnectorWorldMatrix(connector);
    if (m == nullptr) continue;
    const CVector3 point{m->m[3][0], m->m[3][1], m->m[3][2]};
    // The third row of the connector's matrix gives the direction the soldier will face; PutDown
    // turns it into a yaw.
    facing = CVector3{m->m[2][0], m->m[2][1], m->m[2][2]};
    // Without propulsion the connector point is taken as it is, with no ground or clearance test;
    // PutDown then drops the soldier to the ground.
    if (propulsion == PROPULSION_NONE) {
      place = point;
      found = true;
      break;
    }
    CVector3 ground;
    if (g_ExitCheck(point, kExitProbe, &ground)) {
      place = ground;
      found = true;
    }
  }
  if (!found) return 0;
  // This must come before the role is cleared, because it reads the old role to stop the engine
  // when the driver leaves. On a destroyed vehicle it is skipped, which is why role and seat are
  // also cleared directly below.
  if (health > 0.0f) SeatCrewMember(soldier, CREW_NOT_ABOARD, seat);
  crew[seat] = nullptr;
  soldier->vehicleRole = CREW_NOT_ABOARD;
  soldier->vehicleSeat = -1;
  PutDown(soldier, place, facing);
  return 1;
}

void CHLOVehicle::PutDown(CHLOGrunt* soldier, const CVector3& place, const CVector3& facing) {
  if (soldier->Instance == nullptr) return;
  // World mode comes before the detachment and the new position, so that the place is taken as
  // world coordinates and not as an offset from the seat.
  if (soldier->Instance->TransformMode != TRANSFORMMODE_WORLD) soldier->Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
  if (soldier->Instance->Parent == Instance) soldier->Instance->ReattachToRoot();
  soldier->Instance->SetPosition(place, true);
  // Yaw is measured in degrees from the z axis towards x: facing (0, 0, 1) gives 0 and (1, 0, 0)
  // gives 90.
  const float yaw = std::atan2(facing.x, facing.z) * 57.29578f;
  soldier->SetRotation(CVector3{0.0f, yaw, 0.0f});
  soldier->DropToGround(200.0f);
}

// Frees the slot and nothing more: the soldier's role, seat and attachment stay as they are. A
// soldier who is not aboard is ignored.
void CHLOVehicle::DropCrewMember(const CHLO* soldier) {
  const int seat = FindCrewSlot(soldier);
  if (seat >= 0) crew[seat] = nullptr;
}

// On a tracked vehicle only gunners are exposed; with any other propulsion every rider is.
bool CHLOVehicle::SeatExposesRider(const CHLOGrunt* rider) const {
  return propulsion != PROPULSION_TRACKS || GetCrewRole(rider, nullptr) == CREW_GUNNER;
}

bool CHLOVehicle::IsEmpty() const {
  for (int i = 0; i < crewCount; ++i)
    if (crew[i] != nullptr) return false;
  return true;
}

bool CHLOVehicle::HasFriendlyCrew() const {
  for (int i = 0; i < crewCount; ++i)
    if (crew[i] != nullptr && crew[i]->IsFriendly()) return true;
  return false;
}

// The first occupied seat decides for the whole crew, which relies on the seat searches admitting
// one side only. An empty vehicle is friendly to nobody.
bool CHLOVehicle::IsCrewFriendlyTo(int side) const {
  for (int i = 0; i < crewCount; ++i)
    if (crew[i] != nullptr) return crew[i]->Side == side || !SidesHostile(crew[i]->Side, side);
  return false;
}

// Gunners whose weapons hang on the same connector would turn it against each other, so one yields
// to the other. The better target state wins, then the main cannon, then the higher weapon index.
// Anyone not seated at a weapon gets true.
bool CHLOVehicle::CanGunnerFire(const CHLOGrunt* soldier) const {
  if ((vehicleFlags & VEHF_SHARED_CONNECTOR) == 0 || soldier == nullptr) return true;
  const int seat = FindCrewSlot(soldier);
  const int mine = seat < 0 ? -1 : SeatToWeaponIndex(seat);
  if (mine < 0 || mine >= kVehicleMaxWeapons || mine >= weaponCount) return true;
  const int myState = TargetState(soldier);
  const bool myCannon = weapons[mine] != nullptr && weapons[mine] == mainCannon;
  for (int w = 0; w < kVehicleMaxWeapons && w < weaponCount; ++w) {
    if (w == mine || weapons[w] == nullptr || weaponConnectors[w] != weaponConnectors[mine]) continue;
    const CHLOGrunt* other = GetSeat(WeaponToSeatIndex(w));
    if (other == nullptr) continue;
    if (const_cast<CHLOGrunt*>(other)->Can(1) == 1) return false;
    const int theirs = TargetState(other);
    if (theirs > myState) return false;
    if (theirs == myState) {
      const bool theirCannon = weapons[w] == mainCannon;
      if (theirCannon) return false;
      // With weapons 1 and 2 in equal state and neither the main cannon, gunner 1 finds index 2
      // above his own and yields, while gunner 2 passes this test and fires.
      if (!myCannon && w > mine) return false;
    }
  }
  return true;
}

// Friendly soldiers take a fixed 50 and try to get out; the others take twice their health, so one
// with 80 takes 160. In a network game the crew is not touched here.
void CHLOVehicle::DamageCrew(CHLO* attacker) {
  if (UnitNetworkGame() || crew == nullptr) return;
  for (int i = 0; i < crewCount; ++i) {
    CHLOGrunt* s = crew[i];
    if (s == nullptr) continue;
    if (s->IsFriendly() && s->health > 0.0f) {
      s->TakeDamage(kFriendlyCrewDamage, attacker);
      s->ExitVehicle(false, true);
      if (crew[i] != s) continue;  // it got out
    } else if (s->health > 0.0f) {
      s->TakeDamage(2.0f * s->health, attacker);
    }
    // The damage itself may have emptied the slot, so it is compared again before the soldier is
    // handled as still aboard.
    if (crew[i] != s) continue;
    // Only the dead go with the vehicle: a survivor whose every exit point
    // is blocked stays in his seat, and the bail-out spiral of the dying
    // vehicle keeps looking for a place to put him down.
    if (s->health > 0.0f) continue;
    if (propulsion != PROPULSION_NONE) {
      s->SetActive(0);
      if (s->Instance != nullptr) {
        // The body is detached before it is disabled, so it no longer hangs on the vehicle's
        // instance.
        if (s->Instance->TransformMode != TRANSFORMMODE_WORLD) s->Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
        if (s->Instance->Parent == Instance) s->Instance->ReattachToRoot();
        s->Instance->Disable();
      }
      s->vehicle = nullptr;
      s->vehicleRole = CREW_NOT_ABOARD;
      s->vehicleSeat = -1;
      crew[i] = nullptr;
    } else {
      s->ExitVehicle(false, true);
    }
  }
}

// Each occupied seat uses up one point of the spiral per call. Angle, step and radius persist
// between calls, so a soldier who finds no room is tried further out next time.
void CHLOVehicle::BailOutStep() {
  if (crew == nullptr) return;
  const CVector3 centre = VehiclePosition();
  for (int i = 0; i < crewCount; ++i) {
    CHLOGrunt* s = crew[i];
    if (s == nullptr) continue;
    // At a radius factor of 1 the point lies 300 units from the centre; ten steps at 1.06 bring it
    // to about 537.
    const float r = bailOutRadius * kBailOutDistance;
    const CVector3 point{centre.x + r * std::sin(bailOutAngle), centre.y, centre.z + r * std::cos(bailOutAngle)};
    // The spiral advances before the point is tested, so a blocked point is not tried again by the
    // next soldier or call.
    bailOutStep *= 0.96f;
    bailOutAngle += bailOutStep;
    bailOutRadius *= 1.06f;
    CVector3 ground;
    if (!g_ExitCheck(point, kBailOutProbe, &ground)) continue;
    if (health > 0.0f) SeatCrewMember(s, CREW_NOT_ABOARD, i);
    crew[i] = nullptr;
    // The soldier faces away from the vehicle, along the line from its centre to his point.
    PutDown(s, ground, CVector3{point.x - centre.x, 0.0f, point.z - centre.z});
    s->TakeLeavingPose();
    s->AfterVehicleExit();
    // The clients' copy of a dying vehicle bails nobody out: the host tells
    // them the soldier has left, and his state messages put him where he stands.
    if (UnitNetworkGame() && UnitIsHost()) s->SendEventToClients(GE_EXIT_VEHICLE, nullptr, 0, 0);
  }
}
