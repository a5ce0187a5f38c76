#include "units/vehicle/vehicle.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/files/file_locator.h"
#include "foundation/memory/memory_manager.h"
#include "foundation/system/debug_output.h"
#include "foundation/system/message_box.h"
#include "foundation/text/hash.h"
#include "shell/game/game.h"
#include "shell/mission/mission.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/damage/combat_statistics.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle_states.h"
#include "world/animation/anim_object.h"
#include "world/dynamics/car_dynamics.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/dynamics/dynamic_data.h"
#include "world/dynamics/dynamics_world.h"
#include "world/dynamics/simple_dynamics.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/effects/particle_emitters.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

constexpr std::uint32_t kInstanceNetworkCreated = 0x20000;
constexpr std::uint32_t kInstanceTopBit = 0x80000000u;
constexpr std::uint32_t kInstanceShadowBit = 0x2;
constexpr std::uint32_t kInstancePhysics = 0x200000;
constexpr int kMissionWithoutVehicleSound = 15;


const VehicleStats* AsVehicleStats(const void* stats) {
  return stats != nullptr && *static_cast<const std::uint32_t*>(stats) == STATS_MACHINE
             ? static_cast<const VehicleStats*>(stats)
             : nullptr;
}

// The sound bank a propulsion record names ("Jeep" is the bank file
// "Jeep.sbk"); null when it names none or the bank cannot be loaded.
const CSoundBank* LoadVehicleBank(const char* name) {
  if (g_SoundManager == nullptr || name == nullptr || name[0] == 0) return nullptr;
  char file[64];
  const bool hasExtension = std::strchr(name, '.') != nullptr;
  std::snprintf(file, sizeof file, hasExtension ? "%s" : "%s.sbk", name);
  const CSoundBank* bank = g_SoundManager->LoadBank(file, 0);
  if (bank == nullptr) DebugTrace("CHLOVehicle: no sound bank %s: the vehicle is silent\n", file);
  return bank;
}

const char* VehicleName(const VehicleStats* v) { return v != nullptr && v->Name != nullptr ? v->Name : "?"; }

// The state a propulsion type starts in (-1: none entered).
int InitialState(int propulsion) {
  switch (propulsion) {
    case PROPULSION_WHEELS:
    case PROPULSION_TRACKS:
    case PROPULSION_AMPHIBIOUS:
    case PROPULSION_NONE: return VS_GROUND_IDLE;
    case PROPULSION_AIRPLANE:
    case PROPULSION_SCUD: return VS_AIR_STOPPED;
    case PROPULSION_GOAT: return VS_GOAT_STANDING;
    case PROPULSION_CHINOOK:
    case PROPULSION_APACHE: return VS_HOVER_ACCELERATE;
    default: return -1;
  }
}

bool FlyingPropulsion(int p) {
  return p == PROPULSION_AIRPLANE || p == PROPULSION_SCUD || p == PROPULSION_CHINOOK || p == PROPULSION_APACHE;
}

// A soldier of the level named by a placement's crew entry: its game-object
// id when the name is a number, else the name of its visual.
CHLOGrunt* FindSoldierByName(const char* name) {
  if (name == nullptr || name[0] == 0 || g_HLOManager == nullptr) return nullptr;
  char* end = nullptr;
  const long id = std::strtol(name, &end, 10);
  if (end != name && *end == 0) {
    CHLO* object = g_HLOManager->GetObjectById(static_cast<std::int32_t>(id));
    if (object == nullptr) object = g_HLOManager->FindByIdSlow(static_cast<std::int32_t>(id));
    return object != nullptr && object->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(object) : nullptr;
  }
  if (g_Environment == nullptr) return nullptr;
  CEnvInstance* instance = g_Environment->FindInstanceByName(name);
  if (instance == nullptr) return nullptr;
  CHLO* object = g_HLOManager->FindByInstance(instance);
  return object != nullptr && object->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(object) : nullptr;
}

// The joint-override records a helicopter's two rotors turn through: the
// last mount's two, which no helicopter's weapons reach.
constexpr int kRotorJointRecords[2] = {2 * kVehicleMaxWeapons - 2, 2 * kVehicleMaxWeapons - 1};

// Gives the drive record's rotor joints (by name) their joint-override
// records on the animated body, which then reads them; `records` gets the
// record of each rotor, -1 for a rotor the body has no joint of.
void GiveRotorJoints(CEnvInstance* body, const DynDriveData& drive, JointOverride* overrides, int records[2]) {
  auto* anim = dynamic_cast<CAnimObject*>(body);
  if (anim == nullptr) return;
  for (int k = 0; k < 2; ++k) {
    const std::string& name = drive.joints[k].name;
    if (name.empty()) continue;
    const std::uint32_t hash = HashString(name.c_str());
    bool found = false;
    for (const CEnvObject* node = anim->Template; node != nullptr && !found; node = node->NextNode)
      found = node->NameHash == hash;
    if (!found) continue;
    JointOverride& record = overrides[kRotorJointRecords[k]];
    record.JointHash = hash;
    record.Active = 0;
    record.Matrix.SetIdentity();
    records[k] = kRotorJointRecords[k];
  }
  if ((records[0] >= 0 || records[1] >= 0) && anim->GetJointSpinner() == nullptr) anim->SetJointOverrides(overrides);
}

}  // namespace


CHLOVehicle* AsVehicle(CHLO* object) {
  return object != nullptr && object->Kind == HLO_VEHICLE ? dynamic_cast<CHLOVehicle*>(object) : nullptr;
}

CHLOVehicle::CHLOVehicle(const HLOSpawnRecord& record, const void* stats) : CUnit(record, stats) {
  Kind = HLO_VEHICLE;
  const VehicleStats* v = AsVehicleStats(stats);
  const BaseVehicleStats* base = v != nullptr ? v->Base : nullptr;
  // 1. The record's flags, top speed and the first values.
  Flags |= kVehicleObjectFlag | HLOF_SHOWN_ON_RADAR;
  unitFlags |= UNITF_PLAYER_DRIVES;
  // Its crew looks out all round (a soldier's cone is 120 by 90).
  viewAngle = kVehicleViewAngle;
  viewAngleVertical = kVehicleViewAngleVertical;
  statsTopSpeed = base != nullptr ? base->Floats14To16[1] : 0.0f;
  speed = 0.0f;
  turnSpeed = 10.0f;
  pendingShotWeapon = 255;
  previousWaypoint = -1;
  ownPosition = record.position;
  ownHeading = record.rotation.y;
  lastPosition = ownPosition;
  // 2. No start-up sound plays while the vehicle is built.
  building = true;
  propulsion = base != nullptr && base->Propulsion != nullptr ? static_cast<int>(base->Propulsion->Type)
                                                              : static_cast<int>(PROPULSION_INFANTRY);
  // 3. The body's flags.
  if (Instance != nullptr) {
    if (Side != 0 || propulsion == PROPULSION_CHINOOK || propulsion == PROPULSION_APACHE)
      Instance->Flags &= ~kInstanceShadowBit;
    Instance->Flags |= kInstanceTopBit;
  }
  // 4. Waypoints and the state clock.
  followingWaypoints = waypoint >= 0 ? 1 : 0;
  stateEntryTime = UnitGameTime();
  // 5. The first state.
  flying = FlyingPropulsion(propulsion);
  if (propulsion == PROPULSION_GOAT) Flags |= kGoatObjectFlag;
  if (const int first = InitialState(propulsion); first >= 0) EnterState(first);
  // 6. Crew.
  if (base != nullptr && base->CrewSize > 0) {
    if (flying) {
      ErrorBox("CHLOVehicle():Cannot have crew for flying vehicle %s", VehicleName(v));
    } else {
      crewCount = base->CrewSize;
      if (crewCount > kVehicleMaxSeats) {
        ErrorBox("CHLOVehicle():Crew of %d for vehicle %s: at most %d seats are kept", crewCount, VehicleName(v),
                 kVehicleMaxSeats);
        crewCount = kVehicleMaxSeats;
      }
      MEM_OWNER();
      crew = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOGrunt*[kVehicleMaxSeats]();
      unitFlags |= UNITF_BOARDABLE;
    }
  }
  // 7. Weapons.
  int listed = 0;
  if (v != nullptr)
    for (int i = 0; i < v->WeaponSlotCount && i < kStatsItemSlots; ++i)
      if (v->Weapons[i] != nullptr) listed = i + 1;
  if (listed > 0) {
    weaponCount = listed;
    MEM_OWNER();
    weapons = MEM_NEW(MEMCAT_WORLD_OBJECT) CWeapon*[static_cast<std::size_t>(weaponCount)]();
    CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance);
    if (anim == nullptr)
      ErrorBox("Not anim - vehicle %s", VehicleName(v));
    else
      anim->SetDrawFlags(anim->GetDrawFlags() | 0x800);
    if (weaponCount > kVehicleMaxWeapons)
      ErrorBox("Maximum of %d weapons can be controlled for vehicle %s", kVehicleMaxWeapons, VehicleName(v));
    // While a level loads, its stored octree numbers the instances the
    // level file makes: the weapons' visuals are made once the level is in
    // place (MakeOwedVehicleWeapons), as the soldiers' items are.
    if (StartingItemsDeferred())
      weaponsOwed = true;
    else
      MakeWeapons();
  }
  // 9. The movement controller and the body's type word.
  moveController.SetState(1);
  moveController.SetSphereCount(1);
  moveController.SetSphere(0, CVector3{0.0f, 45.0f, 0.0f}, 30.0f);
  // 10. Damage and the wreck.
  wreckTemplate = v != nullptr && v->SecondModelName[0] != 0 ? v->SecondModelName : nullptr;
  // 11. The sound emitter (its bank is the propulsion's second text).
  engineVolume = base != nullptr ? base->Distances21To27[6] : 0.0f;
  if (g_SoundManager != nullptr && CurrentMissionId() != kMissionWithoutVehicleSound) {
    SoundEmitterId = g_SoundManager->NextEmitterId();
    // A goat always bleats; any other vehicle is heard only when its body is
    // moved by physics and it is not a copy a peer made.
    const bool heard = IsGoat() || (Instance != nullptr && (Instance->Flags & kInstancePhysics) != 0 &&
                                    (Instance->Flags & kInstanceNetworkCreated) == 0);
    if (heard && base != nullptr && base->Propulsion != nullptr) soundBank = LoadVehicleBank(base->Propulsion->Text3);
  }
  // 12. Counted, throttle at rest.
  CountGameStatistic(kStatVehiclesCreated);
  maxThrottle = 1.0f;
  throttle = 0.0f;
  // 13. The moving parts from the dynamics data of the vehicle's template.
  // While a level loads, its stored octree numbers the instances the level
  // file makes: the wheels (instances of their own) and the dynamics are
  // made once the level is in place (MakeOwedVehicleDynamics), with the
  // weapons' visuals, before its first frame and before a saved game is
  // restored into it.  14. Physics off for a vehicle that starts inactive.
  std::snprintf(dynamicsName, sizeof dynamicsName, "%s", record.templateName);
  if (Instance != nullptr) {
    if (StartingItemsDeferred())
      dynamicsPending = true;
    else
      MakeDynamics();
  }
  // 14. The scheduler.
  activity = 0;
  // 15. The main weapon's traverse.
  if (base != nullptr) {
    traverseRange = base->Values2To6[4];
    traverseHalf = traverseRange * 0.5f;
    thirdDistance = base->Distance7;
  }
  // 16. Camera offset: the placement's, else the record's.
  cameraOffset = record.points[0];
  cameraLookAt = record.points[1];
  const bool placedCamera = cameraOffset.x != 0.0f || cameraOffset.y != 0.0f || cameraOffset.z != 0.0f ||
                            cameraLookAt.x != 0.0f || cameraLookAt.y != 0.0f || cameraLookAt.z != 0.0f;
  if (!placedCamera && base != nullptr) {
    cameraOffset = CVector3{base->Distances21To27[0], base->Distances21To27[1], base->Distances21To27[2]};
    cameraLookAt = CVector3{base->Distances21To27[3], base->Distances21To27[4], base->Distances21To27[5]};
  }
  cameraWord = static_cast<std::uint32_t>(record.pointNumber);
  // 17. Collidable and shown (a goat is neither outside the projectile step).
  if (Instance != nullptr) {
    const bool goat = IsGoat();
    Instance->SetCollidable(!goat, false);
    Instance->SetVisible(!goat, false);
    // (the exhaust connectors are found once the body has its physics)
  }
  // 18. The hit callback: the body's collisions become pending damage.
  if (Instance != nullptr) Instance->SetHitCallback(&CHLOVehicle::BodyHitCallback);
  // 20. Last words.
  sounds[3] = 0;
  vehicleFlags &= ~VEHF_GOAT_NEARBY_MOVED;
  emitterIds[0] = emitterIds[1] = -1;
  // 8. Crew from the placement, unless a saved game is being restored.
  if (crew != nullptr && !(g_Game != nullptr && g_Game->RestorePending != 0)) {
    for (const HLOStatsLink& link : record.statsLinks)
      if (link.name[0] != 0) pendingCrew.emplace_back(link.name);
    // They board at the vehicle's first update: the level's octree, read
    // after its objects are made, numbers their visuals where they stand.
  }
  building = false;
}

void CHLOVehicle::MakeWeapons() {
  weaponsOwed = false;
  const VehicleStats* v = GetVehicleStats();
  if (v == nullptr || weapons == nullptr) return;
  CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance);
  for (int i = 0; i < weaponCount; ++i) {
    const WeaponStats* ws = v->Weapons[i];
    if (ws == nullptr || weapons[i] != nullptr) continue;
    // The weapon belongs to the vehicle's side.
    CWeapon* weapon = AsWeapon(SpawnWorldItem(ws, Side));
    if (weapon == nullptr) continue;
    weapon->holder = this;
    if (v->WeaponCounts[i] > 0) weapon->SetQuantity(ws->RoundsPerMag * v->WeaponCounts[i]);
    if (Instance != nullptr && weapon->Instance != nullptr)
      weapon->Instance->Flags |= Instance->Flags & kInstanceNetworkCreated;
    weapons[i] = weapon;
    // The weapon is drawn on its mount by the body, as a soldier's weapon
    // in hand is: its own instance stays out of the world.
    if (weapon->Instance != nullptr) weapon->Instance->Disable();
    weapon->SetActive(0);
    if (anim == nullptr) continue;
    const int connector = anim->FindConnector(ws->Hash7);
    if (connector < 0) continue;
    anim->AttachToConnector(connector, static_cast<CEnvObject*>(ws->Model));
    // Only the first five mounts are controlled (and have a connector slot).
    if (i >= kVehicleMaxWeapons) continue;
    CEnvObject* mount = anim->GetConnectorObject(connector);
    if (mount == nullptr) continue;
    // The mount's carrier is the node that holds it; weapons whose mounts
    // share a carrier share a connector (their gunners take turns).  A
    // carrier that is itself a connector node is a turret: the yaw turns
    // it (and every mount on it), the pitch the weapon's own mount.
    CEnvObject* carrier = mount->ParentNode != nullptr ? mount->ParentNode : mount;
    weaponConnectors[i] = carrier;
    const CEnvObject* yawJoint = (carrier->Flags & EOF_CONNECTOR) != 0 ? carrier : mount;
    jointOverrides[2 * i].Joint = yawJoint->NodeIndex;
    jointOverrides[2 * i + 1].Joint = mount->NodeIndex;
    skeletonJoints[2 * i].JointHash = yawJoint->NameHash;
    skeletonJoints[2 * i + 1].JointHash = mount->NameHash;
    skeletonJoints[2 * i].Matrix.SetIdentity();
    skeletonJoints[2 * i + 1].Matrix.SetIdentity();
  }
  // (a helicopter's rotors turn through the drive's own joint records)
  if (anim != nullptr && anim->GetJointSpinner() == nullptr) anim->SetJointOverrides(skeletonJoints);
  for (int a = 0; a < kVehicleMaxWeapons && weaponCount > 1; ++a)
    for (int b = a + 1; b < kVehicleMaxWeapons; ++b)
      if (weaponConnectors[a] != nullptr && weaponConnectors[a] == weaponConnectors[b]) vehicleFlags |= VEHF_SHARED_CONNECTOR;
  // The main cannon of a tracked vehicle.
  if (propulsion == PROPULSION_TRACKS)
    for (int i = 0; i < weaponCount; ++i)
      if (weapons[i] != nullptr && weapons[i]->WeaponRecord() != nullptr &&
          weapons[i]->WeaponRecord()->WeaponClass == 5 && weapons[i]->WeaponRecord()->MovementModel == 5) {
        mainCannon = weapons[i];
        break;
      }
}

void CHLOVehicle::MakeDynamics() {
  BuildDynamics();
  if ((Flags & HLOF_ACTIVE) == 0 && !wrecked) EnablePhysics(false);
}

void MakeOwedVehicleDynamics() {
  if (g_HLOManager == nullptr) return;
  std::vector<CHLOVehicle*> owed;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_VEHICLE), g_HLOManager->FirstInactive(side, HLO_VEHICLE)})
      for (CHLO* o = head; o != nullptr; o = o->Next)
        if (CHLOVehicle* vehicle = AsVehicle(o); vehicle != nullptr && vehicle->dynamicsPending)
          owed.push_back(vehicle);
  for (CHLOVehicle* vehicle : owed) vehicle->MakeDynamics();
}

void MakeOwedVehicleWeapons() {
  if (g_HLOManager == nullptr) return;
  std::vector<CHLOVehicle*> owed;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int list = 0; list < 2; ++list)
      for (CHLO* o = list == 0 ? g_HLOManager->FirstActive(side, HLO_VEHICLE) : g_HLOManager->FirstInactive(side, HLO_VEHICLE);
           o != nullptr; o = o->Next)
        if (CHLOVehicle* vehicle = AsVehicle(o); vehicle != nullptr && vehicle->weaponsOwed) owed.push_back(vehicle);
  for (CHLOVehicle* vehicle : owed) vehicle->MakeWeapons();
}

void CHLOVehicle::BoardPlacementCrew(bool keepMissing) {
  std::vector<std::string> missing;
  for (const std::string& name : pendingCrew) {
    CHLOGrunt* soldier = FindSoldierByName(name.c_str());
    if (soldier == nullptr) {
      // A soldier made after the vehicle boards at its first update.
      if (keepMissing) missing.push_back(name);
      continue;
    }
    if (soldier->vehicle != nullptr) continue;
    int role = 0, index = 0;
    int seat = -1;
    if (!FindAnySeat(soldier, &role, &seat) || !CheckSeat(seat, &role, &index)) continue;
    soldier->EnterVehicle(this, role, seat, true);
    if ((Flags & HLOF_ACTIVE) == 0) soldier->SetActive(0);
  }
  pendingCrew = std::move(missing);
}

CHLOVehicle::~CHLOVehicle() {
  if (g_SoundManager != nullptr)
    for (std::uint32_t& handle : sounds)
      if (handle != 0) g_SoundManager->StopLoop(&handle);
  if (crew != nullptr) {
    for (int i = 0; i < kVehicleMaxSeats; ++i)
      if (crew[i] != nullptr && crew[i]->vehicle == this) crew[i]->vehicle = nullptr;
  }
  MEM_DELETE_ARRAY crew;
  if (weapons != nullptr && g_HLOManager != nullptr)
    for (int i = 0; i < weaponCount; ++i)
      if (weapons[i] != nullptr) weapons[i]->holder = nullptr;
  MEM_DELETE_ARRAY weapons;
  FreeEffects();
  // No dust emitter goes on reading where a deleted helicopter is.
  if (g_ParticleEmitters != nullptr) g_ParticleEmitters->Forget(this);
  // The skeleton no longer reads the mounts' joints of a vehicle that is gone.
  if (auto* anim = dynamic_cast<CAnimObject*>(Instance); anim != nullptr && anim->JointOverrides == skeletonJoints)
    anim->SetJointOverrides(nullptr);
  if (convoyLeader != nullptr && convoyLeader->convoyFollower == this) convoyLeader->convoyFollower = nullptr;
  if (convoyFollower != nullptr && convoyFollower->convoyLeader == this) convoyFollower->convoyLeader = nullptr;
  FreeDynamics();
}

// A moving part's instance (a wheel or a track): the template named by the
// dynamics data (or "%s.pi2"), which the level loads beforehand (the game
// never compiles a template), placed under the body's parent, never
// collidable itself.  A name of "NONE" asks for no part.
CEnvInstance* CHLOVehicle::MakePartInstance(const std::string& name, const CVector3& at, const CVector3& rotation) {
  if (g_Environment == nullptr || name.empty() || name == "NONE") return nullptr;
  CEnvObject* templ = g_Environment->FindObjectByName(name.c_str());
  if (templ == nullptr) {
    char file[160];
    std::snprintf(file, sizeof file, "%s.pi2", name.c_str());
    templ = g_Environment->FindObjectByName(file);
  }
  // Not loaded yet: the level's catalogue holds it when the level needs it.
  if (templ == nullptr && FileExists((name + ".evo").c_str()) != 0) templ = g_Environment->FindOrLoadObject(name.c_str(), 0);
  if (templ == nullptr) {
    DebugTrace("CHLOVehicle: no template %s: the vehicle's part goes without its instance\n", name.c_str());
    return nullptr;
  }
  CEnvInstance* part = g_Environment->CreateInstance(nullptr, templ, at, rotation, nullptr, 0, 0);
  if (part == nullptr) return nullptr;
  if (CEnvInstance* parent = Instance->Parent != nullptr ? Instance->Parent : Instance->GetRoot()) parent->AttachChild(part);
  part->Flags |= 0x40000000u | (Instance->Flags & 0x4u);
  part->SetCollidable(false, false);
  return part;
}

CEnvInstance* CHLOVehicle::MakeWheelInstance(const std::string& name, const CVector3& at, const CVector3& rotation) {
  CEnvInstance* wheel = MakePartInstance(name, at, rotation);
  if (wheel != nullptr && wheelCount < kVehicleMaxWheels) {
    wheels[wheelCount] = wheel;
    wheelOffsets[wheelCount] = CVector3{at.x, at.y, at.z};
    ++wheelCount;
  }
  return wheel;
}

// A track: one of the two extra body instances, standing where the body
// stands (its model is in the hull's space); the tank's dynamics carry it
// with the hull and run its links.
CEnvInstance* CHLOVehicle::MakeTrackInstance(const std::string& name, const CVector3& at, const CVector3& rotation) {
  CEnvInstance* track = MakePartInstance(name, at, rotation);
  if (track != nullptr && extraInstanceCount < 2) extraInstances[extraInstanceCount++] = track;
  return track;
}

void CHLOVehicle::BuildDynamics() {
  dynamicsPending = false;
  if (Instance == nullptr || g_DynamicsWorld == nullptr) return;
  const VehicleStats* v = GetVehicleStats();
  // The vehicle's dynamics data goes by its template name; a level may name
  // its record after the stats name instead.
  const char* names[2] = {dynamicsName, v != nullptr ? v->Name : nullptr};
  CDynamicData& data = TheDynamicData();
  const CVector3 at = GetPosition();
  CVector3 rot;
  GetRotation(rot);
  const float position[3] = {at.x, at.y, at.z};
  const float angles[3] = {rot.x, rot.y, rot.z};
  const float yaw = rot.y * 0.017453292f;
  auto wheelPoint = [&](const DynWheelData& w) {
    // The record's x mirrored, at its common height, turned with the body.
    const float x = -w.attachment.x, z = w.attachment.z;
    return CVector3{at.x + x * std::cos(yaw) + z * std::sin(yaw), at.y, at.z - x * std::sin(yaw) + z * std::cos(yaw)};
  };
  CDynamicsObject* made = nullptr;
  MEM_OWNER();
  for (const char* name : names) {
    if (name == nullptr || name[0] == 0 || made != nullptr) continue;
    switch (propulsion) {
      case PROPULSION_WHEELS:
        if (DynCarData* r = data.GetCar(name)) {
          DynCarData copy = *r;
          for (int i = 0; i < copy.wheelCount; ++i)
            copy.wheels[i].instance = MakeWheelInstance(copy.wheels[i].name, wheelPoint(copy.wheels[i]), rot);
          car = MEM_NEW(MEMCAT_WORLD_OBJECT) CCarDynamics;
          if (car != nullptr && car->Init(position, angles, Instance, copy)) made = car;
        }
        break;
      case PROPULSION_TRACKS:
        if (DynTankData* r = data.GetTank(name)) {
          DynTankData copy = *r;
          for (int i = 0; i < copy.wheelCount; ++i)
            copy.wheels[i].instance = MakeWheelInstance(copy.wheels[i].name, wheelPoint(copy.wheels[i]), rot);
          for (int k = 0; k < 2; ++k) copy.trackInstances[k] = MakeTrackInstance(copy.trackNames[k], at, rot);
          tank = MEM_NEW(MEMCAT_WORLD_OBJECT) CTankDynamics;
          if (tank != nullptr && tank->Init(position, angles, Instance, copy)) made = tank;
          // The tracks take the body's flags from the dynamics, but are
          // never collided with themselves: the hull's box stands for them.
          for (CEnvInstance* track : copy.trackInstances)
            if (track != nullptr) track->SetCollidable(false, false);
        }
        break;
      case PROPULSION_AIRPLANE:
      case PROPULSION_SCUD:
        if (const DynSimpleData* r = data.GetSimple(name)) {
          simple = MEM_NEW(MEMCAT_WORLD_OBJECT) CSimpleDynamics;
          if (simple != nullptr && simple->Init(position, angles, Instance, *r)) made = simple;
        }
        break;
      case PROPULSION_CHINOOK:
      case PROPULSION_APACHE:
        if (const DynDriveData* r = data.GetDrive(name)) {
          drive = MEM_NEW(MEMCAT_WORLD_OBJECT) CDriveDynamics;
          if (drive != nullptr) {
            int rotors[2] = {-1, -1};
            GiveRotorJoints(Instance, *r, skeletonJoints, rotors);
            drive->Init(at, rot, Instance, r, rotors[0], rotors[1]);
            made = drive;
          }
          cruisingHeight = at.y;
        }
        break;
      default: break;
    }
  }
  if (made != nullptr && !g_DynamicsWorld->AddObject(made)) made = nullptr;
  if (made == nullptr) {
    FreeDynamics();
    if (propulsion == PROPULSION_WHEELS || propulsion == PROPULSION_TRACKS)
      DebugTrace("CHLOVehicle: no dynamics data for vehicle %s (template %s): it moves without physics\n",
                 v != nullptr && v->Name != nullptr ? v->Name : "?", dynamicsName);
    return;
  }
  // The body moves it: drawn and found where it stands, not where the
  // level's octree filed it.
  Instance->SetDynamic();
  vehicleFlags |= VEHF_PHYSICS;
  dynamicsInWorld = made;
  // The exhaust connectors of a body under physics.
  if (CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance)) {
    if (flying) {
      jetExhausts[0] = anim->FindConnector(HashString("CONNECTOR_EXHAUST01"));
      jetExhausts[1] = anim->FindConnector(HashString("CONNECTOR_EXHAUST02"));
    }
    exhaust = anim->FindConnector(HashString("CONNECTOR_EXHAUST"));
  }
}

void CHLOVehicle::FreeDynamics() {
  if (dynamicsInWorld != nullptr && g_DynamicsWorld != nullptr) g_DynamicsWorld->RemoveObject(dynamicsInWorld);
  dynamicsInWorld = nullptr;
  MEM_DELETE car;
  MEM_DELETE tank;
  MEM_DELETE drive;
  MEM_DELETE simple;
  car = nullptr;
  tank = nullptr;
  drive = nullptr;
  simple = nullptr;
  vehicleFlags &= ~VEHF_PHYSICS;
}

int CHLOVehicle::BodyHitCallback(CEnvInstance* instance, float strength, CEnvInstance* other) {
  if (g_HLOManager == nullptr) return 1;
  CHLOVehicle* self = AsVehicle(g_HLOManager->FindByInstance(instance));
  if (self == nullptr) return 1;
  CHLO* causer = other != nullptr ? g_HLOManager->FindByInstance(other) : nullptr;
  self->OnBodyHit(causer, other != nullptr, strength);
  return 1;
}

void CHLOVehicle::OnBodyHit(CHLO* causer, bool hasOther, float amount) {
  if (!hasOther) {
    pendingHitDamage = amount;
    pendingHitCauser = nullptr;
    return;
  }
  if (causer == nullptr) return;
  CHLOVehicle* otherVehicle = AsVehicle(causer);
  const bool otherFriendly = causer->IsFriendly() || (otherVehicle != nullptr && otherVehicle->HasFriendlyCrew());
  if (otherFriendly) {
    if (!IsEnemy() || HasFriendlyCrew()) return;
  } else {
    if (!IsFriendly()) return;
    if (HasCrew() && !HasFriendlyCrew()) return;
  }
  if (otherVehicle == nullptr) {
    pendingHitDamage = amount;
    pendingHitCauser = causer;
    return;
  }
  if (!(health > 0.0f) || !(otherVehicle->health > 0.0f)) return;
  pendingHitDamage = amount * 0.1f;
  pendingHitCauser = otherVehicle;
  otherVehicle->pendingHitDamage = amount * 0.1f;
  otherVehicle->pendingHitCauser = this;
}

const VehicleStats* CHLOVehicle::GetVehicleStats() const { return AsVehicleStats(Stats); }
const BaseVehicleStats* CHLOVehicle::GetBaseStats() const {
  const VehicleStats* v = GetVehicleStats();
  return v != nullptr ? v->Base : nullptr;
}
bool CHLOVehicle::IsGoat() const { return propulsion == PROPULSION_GOAT; }
bool CHLOVehicle::HasDriverSeat() const { return propulsion != PROPULSION_NONE; }

int CHLOVehicle::ExistingWeapons() const {
  int n = 0;
  for (int i = 0; i < weaponCount; ++i)
    if (weapons[i] != nullptr) ++n;
  return n;
}

int CHLOVehicle::FindCrewSlot(const CHLO* object) const {
  if (crew == nullptr || object == nullptr) return -1;
  for (int i = 0; i < crewCount; ++i)
    if (crew[i] == object) return i;
  return -1;
}

int CHLOVehicle::GetCrewRole(const CHLO* object, int* seat) const {
  const int slot = FindCrewSlot(object);
  if (seat != nullptr) *seat = slot < 0 ? -1 : slot;
  if (slot < 0) return CREW_NOT_ABOARD;
  return RoleOfSeat(slot);
}

int CHLOVehicle::RoleOfSeat(int seat) const {
  if (seat == 0 && HasDriverSeat()) return CREW_DRIVER;
  const int gunners = ExistingWeapons();
  if (HasDriverSeat() ? seat > gunners : seat >= gunners) return CREW_PASSENGER;
  return CREW_GUNNER;
}

CHLOGrunt* CHLOVehicle::GetSeat(int seat) const {
  return crew != nullptr && seat >= 0 && seat < crewCount ? crew[seat] : nullptr;
}

CHLOGrunt* CHLOVehicle::GetDriver() const { return HasDriverSeat() ? GetSeat(0) : nullptr; }

CHLOGrunt* CHLOVehicle::GetFirstGunner() const {
  for (int i = 0; i < weaponCount && i < kVehicleMaxWeapons; ++i)
    if (weapons[i] != nullptr)
      if (CHLOGrunt* s = GetSeat(WeaponToSeatIndex(i))) return s;
  return nullptr;
}

bool CHLOVehicle::HasEngagedGunner() const {
  for (int i = 0; i < weaponCount; ++i) {
    if (weapons[i] == nullptr) continue;
    // A gunner who knows of a target in any of his awareness slots has one,
    // whether or not he has chosen it yet.
    const CHLOGrunt* s = GetSeat(WeaponToSeatIndex(i));
    if (s != nullptr && (s->currentTarget != nullptr || s->HasAwareness())) return true;
  }
  return false;
}

bool CHLOVehicle::CheckSeat(int seat, int* role, int* index) const {
  if (seat < 0 || seat >= kVehicleMaxSeats) return false;
  int r = 0, i = 0;
  if (seat == 0 && HasDriverSeat()) {
    r = CREW_DRIVER;
    i = 0;
  } else {
    const int n = ExistingWeapons();
    if (!HasDriverSeat() && n > 0) {
      // A fixed emplacement: seat i is the gunner of weapon i.
      r = seat < n ? CREW_GUNNER : CREW_PASSENGER;
      i = seat;
    } else {
      r = seat <= n ? CREW_GUNNER : CREW_PASSENGER;
      i = seat;
    }
  }
  if (role != nullptr) *role = r;
  if (index != nullptr) *index = i;
  return crew != nullptr && i < crewCount && crew[i] == nullptr;
}

CWeapon* CHLOVehicle::GetWeapon(int index) const {
  return weapons != nullptr && index >= 0 && index < weaponCount ? weapons[index] : nullptr;
}

int CHLOVehicle::FindWeaponIndex(const CWeapon* weapon) const {
  for (int i = 0; i < weaponCount; ++i)
    if (weapon != nullptr && weapons[i] == weapon) return i;
  return -1;
}

bool CHLOVehicle::IsFixedGunEmpty() const {
  if (propulsion != PROPULSION_NONE) return false;
  const CWeapon* w = GetWeapon(0);
  return w != nullptr && w->quantity == 0;
}

void CHLOVehicle::SetFlag(std::uint8_t bits, bool on) {
  if (on)
    vehicleFlags |= bits;
  else
    vehicleFlags &= static_cast<std::uint8_t>(~bits);
}

// A change in the world (a building or feature destroyed) wakes the body of a
// land vehicle, so that it settles on what is left.
void CHLOVehicle::OnWorldChanged() {
  CUnit::OnWorldChanged();
  if (car != nullptr) car->Wake();
  if (tank != nullptr) tank->Wake();
}

void CHLOVehicle::SetWaypoint(std::int32_t index) { CUnit::SetWaypoint(index); }

void CHLOVehicle::SetActive(int flag) {
  const bool was = (Flags & HLOF_ACTIVE) != 0;
  if (was != (flag != 0)) {
    CUnit::SetActive(flag);
    if (!wrecked)
      EnablePhysics(flag != 0);
    else if (dynamicsInWorld != nullptr && DynamicsStepped())
      // A wreck's running gear stays hidden: only its body's dynamics go
      // with its activity (out of play, nothing bumps into it).
      dynamicsInWorld->SetEnabled(flag != 0 ? 1 : 0);
    // A client's vehicle that the host places keeps its dynamics off.
    if (flag != 0 && placedByHost && UnitIsClient() && dynamicsInWorld != nullptr) dynamicsInWorld->SetEnabled(0);
  }
  if (g_SoundManager == nullptr) return;
  if ((Flags & HLOF_ACTIVE) == 0) {
    for (std::uint32_t& handle : sounds)
      if (handle != 0) g_SoundManager->StopLoop(&handle);
    return;
  }
  if (!(engineVolume > 0.0f)) return;
  const CVector3 at = VehiclePosition();
  switch (propulsion) {
    case PROPULSION_WHEELS:
    case PROPULSION_TRACKS:
      if (throttle == 0.0f && GetDriver() != nullptr) {
        if (sounds[0] != 0) g_SoundManager->StopLoop(&sounds[0]);
        if (sounds[1] == 0) sounds[1] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_IDLE_LOOP, &at, IdleEngineVolume());
      } else if (throttle != 0.0f) {
        if (sounds[1] != 0) g_SoundManager->StopLoop(&sounds[1]);
        if (sounds[0] == 0) sounds[0] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_RUNNING_LOOP, &at, engineVolume);
      }
      break;
    case PROPULSION_AIRPLANE:
    case PROPULSION_CHINOOK:
    case PROPULSION_APACHE:
      if (sounds[0] == 0) sounds[0] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_AIR_ENGINE_LOOP, &at, engineVolume);
      if (sounds[1] == 0) sounds[1] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_ROCKET_LOOP, &at, engineVolume * (2.0f / 3.0f));
      break;
    case PROPULSION_SCUD:
      if (throttle != 0.0f && sounds[0] == 0)
        sounds[0] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_ROCKET_LOOP, &at, engineVolume);
      break;
    default: break;
  }
}

const CSoundBank* CHLOVehicle::soundBankOf() const { return static_cast<const CSoundBank*>(soundBank); }

CVector3 CHLOVehicle::VehiclePosition() const { return Instance != nullptr ? GetPosition() : ownPosition; }

float CHLOVehicle::Heading() const {
  if (Instance == nullptr) return ownHeading;
  if (Instance->TransformMode == TRANSFORMMODE_MATRIX) {
    // The physics set the body's matrix: its forward axis gives the heading.
    // A body placed by its angles (a helicopter's drive dynamics) keeps them:
    // its matrix is rebuilt every frame in the sense its angles are drawn.
    const CMatrix& m = Instance->GetWorldMatrix();
    return std::atan2(m.m[2][0], m.m[2][2]) * 57.29578f;
  }
  CVector3 r;
  GetRotation(r);
  return r.y;
}

void CHLOVehicle::PlaceParts() {
  if (Instance == nullptr) return;
  CVector3 at, rot;
  Instance->GetPosition(&at);
  Instance->GetRotation(&rot);
  ownPosition = at;
  ownHeading = rot.y;
  lastPosition = at;
  const float position[3] = {at.x, at.y, at.z};
  const float angles[3] = {rot.x, rot.y, rot.z};
  // Placing wakes the bodies: a vehicle out of play keeps its physics off.
  const bool off = dynamicsInWorld != nullptr && dynamicsInWorld->Disabled != 0;
  if (car != nullptr) car->Place(position, angles);
  if (tank != nullptr) tank->Place(position, angles);
  if (simple != nullptr) simple->Place(position, angles);
  if (drive != nullptr) {
    drive->SetPosition(at);
    drive->SetAngles(rot);
  }
  if (off) dynamicsInWorld->SetEnabled(0);
  for (int i = 0; i < extraInstanceCount; ++i)
    if (extraInstances[i] != nullptr) {
      extraInstances[i]->SetPosition(at, true);
      extraInstances[i]->SetRotation(rot, true);
    }
}

void CHLOVehicle::SetPlacement(const CVector3& position, float heading) {
  ownPosition = position;
  ownHeading = heading;
  if (Instance == nullptr) return;
  Instance->SetPosition(position, true);
  CVector3 r;
  GetRotation(r);
  r.y = heading;
  SetRotation(r);
}
