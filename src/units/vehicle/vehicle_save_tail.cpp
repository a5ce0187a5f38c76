// The vehicle's part of a saved game: 52 words after the object and unit
// blocks.  Objects are written as their ids (-1 none).
//
//   0-7    the soldiers in seats 0 to 7 (-1 for an empty seat or one beyond
//          the crew size)
//   8      the following-waypoints mode     9  the state
//   10     the throttle (float)             11 the three damage levels (bytes 0-2)
//   12     the target of the pending shot   13 the flag byte (traverse, climb)
//   14-43  the ten weapon joints' current aim (pitch, yaw, roll floats)
//   44-45  the convoy leader and follower
//   46     the maximum throttle (float)     47 the convoy distance (float)
//   48     the previous waypoint            49 the tank's steering mode
//   50     destroyed (bit 0), wrecked (bit 1)
//   51     the weapon of the pending shot (255 none)
#include "units/vehicle/vehicle_save_tail.h"

#include <cmath>

#include "foundation/byte_reader.h"
#include "shell/game/object_records.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_states.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint8_t kSavedVehicleFlags = VEHF_FULL_TRAVERSE | VEHF_CLIMB_FIRST;

// The mission's scripts give a convoy vehicle a top throttle above full (4.0
// and 5.0 in the first mission) so that it can catch up with its leader; a
// saved game keeps any such value.  Past this a damaged save's word is taken
// as full throttle.
constexpr float kMostSavedThrottle = 100.0f;

std::int32_t IdOf(const CHLO* object) { return object != nullptr ? object->Id : -1; }

CHLO* ObjectOfId(std::int32_t id) {
  if (id < 0 || g_HLOManager == nullptr) return nullptr;
  CHLO* object = g_HLOManager->GetObjectById(id);
  return object != nullptr ? object : g_HLOManager->FindByIdSlow(id);
}

// Takes a soldier off its seat where it sits, without an exit point: back on
// foot where it is, with what a soldier that leaves a vehicle takes up again.
void Unseat(CHLOVehicle* v, CHLOGrunt* s) {
  v->DropCrewMember(s);
  if (s->Instance != nullptr && s->Instance->TransformMode == TRANSFORMMODE_CONNECTORRELATIVE) {
    const CVector3 at = s->GetPosition();
    s->Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
    if (s->Instance->Parent == v->Instance) s->Instance->ReattachToRoot();
    s->Instance->SetPosition(at, true);
  }
  s->vehicle = v;
  s->AfterVehicleExit();
}

}  // namespace

void WriteVehicleSaveTail(CHLO* object, ByteWriter& out, int words) {
  CHLOVehicle* v = AsVehicle(object);
  if (v == nullptr || words != kVehicleTailWords) {
    for (int i = 0; i < words; ++i) out.U32(0);
    return;
  }
  for (int seat = 0; seat < kVehicleMaxSeats; ++seat)
    out.I32(seat < v->CrewCount() ? IdOf(v->GetSeat(seat)) : -1);
  out.I32(v->followingWaypoints);
  out.I32(v->state);
  out.F32(v->throttle);
  out.U32(static_cast<std::uint32_t>(v->damageLevels[0]) | static_cast<std::uint32_t>(v->damageLevels[1]) << 8 |
          static_cast<std::uint32_t>(v->damageLevels[2]) << 16);
  out.I32(IdOf(v->pendingShotTarget));
  out.U32(v->vehicleFlags & kSavedVehicleFlags);
  for (const CVector3& a : v->currentAngles) {
    out.F32(a.x);
    out.F32(a.y);
    out.F32(a.z);
  }
  out.I32(IdOf(v->convoyLeader));
  out.I32(IdOf(v->convoyFollower));
  out.F32(v->maxThrottle);
  out.F32(v->convoyDistance);
  out.I32(v->previousWaypoint);
  out.I32(v->tankSteeringMode);
  out.U32((v->destroyed ? 1u : 0u) | (v->wrecked ? 2u : 0u));
  out.U32(v->pendingShotWeapon);
}

bool ReadVehicleSaveTail(CHLO* object, ByteReader& in, int words) {
  CHLOVehicle* v = AsVehicle(object);
  if (v == nullptr || words != kVehicleTailWords) return in.Skip(static_cast<std::size_t>(words) * 4);
  std::int32_t crew[kVehicleMaxSeats];
  for (std::int32_t& id : crew) id = in.I32();
  const std::int32_t following = in.I32();
  const std::int32_t state = in.I32();
  const float throttle = in.F32();
  const std::uint32_t levels = in.U32();
  const std::int32_t shotTarget = in.I32();
  const std::uint32_t flags = in.U32();
  CVector3 angles[2 * kVehicleMaxWeapons];
  for (CVector3& a : angles) a = CVector3{in.F32(), in.F32(), in.F32()};
  const std::int32_t leader = in.I32();
  const std::int32_t follower = in.I32();
  const float maxThrottle = in.F32();
  const float convoyDistance = in.F32();
  const std::int32_t previousWaypoint = in.I32();
  const std::int32_t steeringMode = in.I32();
  const std::uint32_t ends = in.U32();
  const std::uint32_t shotWeapon = in.U32();
  if (!in.Ok()) return false;
  // Out-of-range words are taken as the nearest sound value, never used to index.
  v->followingWaypoints = following >= 0 && following <= 2 ? following : 0;
  if (state != v->state && VehicleStateTable(state) != nullptr) v->EnterState(state);
  v->SetMaxThrottle(std::isfinite(maxThrottle) && maxThrottle >= 0.0f && maxThrottle <= kMostSavedThrottle ? maxThrottle
                                                                                                        : 1.0f);
  v->throttle = throttle >= -1.0f && throttle <= v->maxThrottle ? throttle : 0.0f;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t level = (levels >> (8 * i)) & 0xFF;
    v->damageLevels[i] = static_cast<std::uint8_t>(level > 4 ? 4 : level);
  }
  v->pendingShotTarget = ObjectOfId(shotTarget);
  v->pendingShotWeapon = static_cast<std::uint8_t>(shotWeapon < kVehicleMaxWeapons ? shotWeapon : 255);
  v->vehicleFlags = static_cast<std::uint8_t>((v->vehicleFlags & ~kSavedVehicleFlags) | (flags & kSavedVehicleFlags));
  for (int i = 0; i < 2 * kVehicleMaxWeapons; ++i) v->currentAngles[i] = v->wantedAngles[i] = angles[i];
  v->LinkConvoy(AsVehicle(ObjectOfId(leader)), AsVehicle(ObjectOfId(follower)),
                convoyDistance >= 0.0f ? convoyDistance : 0.0f);
  v->previousWaypoint = previousWaypoint;
  v->tankSteeringMode = steeringMode == 1 ? 1 : 0;
  // The crew back in their seats, quietly (no mission events, no sounds).
  const bool wasBuilding = v->building;
  v->building = true;
  for (int seat = 0; seat < kVehicleMaxSeats && seat < v->CrewCount(); ++seat) {
    CHLO* o = ObjectOfId(crew[seat]);
    CHLOGrunt* soldier = o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
    if (v->GetSeat(seat) == soldier) continue;
    if (CHLOGrunt* sitting = v->GetSeat(seat)) Unseat(v, sitting);
    if (soldier == nullptr) continue;
    if (soldier->vehicle != nullptr) Unseat(soldier->vehicle, soldier);
    soldier->vehicle = v;
    if (v->AddCrewMember(soldier, v->RoleOfSeat(seat), seat) == 0) soldier->vehicle = nullptr;
  }
  v->building = wasBuilding;
  if ((ends & 2u) != 0 && !v->wrecked) v->BecomeWreckQuietly();
  v->destroyed = (ends & 1u) != 0 || v->wrecked;
  // The object's block put the body where it was saved: its dynamics and
  // parts follow it there, and the crew sit on their seats there (a seat
  // taken at zero offset from another seat's is not recomposed by itself).
  v->PlaceParts();
  if (v->Instance != nullptr) v->Instance->UpdateRelativeChildren();
  return true;
}

void InstallVehicleSaveTail() {
  SetObjectTailOps(HLO_VEHICLE, ObjectTailOps{WriteVehicleSaveTail, ReadVehicleSaveTail});
}
