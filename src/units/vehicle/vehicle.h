// The vehicle: the unit class of everything that is driven, flown, mounted
// or herded (cars, tanks, boats, aeroplanes, rockets, helicopters, fixed gun
// emplacements and the goat).  A vehicle carries up to eight soldiers in
// seats with roles, controls up to five weapons on its skeleton's
// connectors, owns the dynamics object that moves its body (when its
// propulsion has one and the level's physics runs), plays engine loops and
// sends its damage over the network.
//
// The class is split over several sources by concern: vehicle.cpp
// (construction, seats and roles, the slots), vehicle_states.cpp (the state
// table, the rule lookups, speed and turning), vehicle_crew.cpp (boarding,
// leaving, bail-out, gunner turns), vehicle_update.cpp (the per-frame step,
// waypoints, steering, throttle and engine sounds), vehicle_damage.cpp
// (armour, part hits, destruction, the network receivers).  Main thread
// only.
//
// Positions are world units (centimetres), y up; headings are degrees of
// yaw; times are game-clock milliseconds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/geometry/vector3.h"
#include "world/animation/anim_object.h"
#include "units/base/unit.h"
#include "units/vehicle/vehicle_messages.h"

class CAnimObject;
class CDynamicsObject;
class CEnvInstance;
class CEnvObject;
class CFont;
struct ParticleEmitter;
class CSoundBank;
class CCarDynamics;
class CDriveDynamics;
class CHLOGrunt;
class CSimpleDynamics;
class CTankDynamics;
class CWeapon;
struct BaseVehicleStats;
struct PropulsionStats;
struct VehicleStats;

// Roles of a seat.
enum CrewRole : int {
  CREW_DRIVER = 0,
  CREW_GUNNER = 1,
  CREW_PASSENGER = 2,
  CREW_NOT_ABOARD = 3,
};

inline constexpr int kVehicleMaxSeats = 8;
// The view angles a vehicle looks with (degrees, whole width): all round.
inline constexpr float kVehicleViewAngle = 360.0f;
inline constexpr float kVehicleViewAngleVertical = 90.0f;
inline constexpr int kVehicleMaxWeapons = 5;
inline constexpr int kVehicleMaxWheels = 18;

// The vehicle's flag byte.
enum VehicleFlag : std::uint8_t {
  VEHF_SHARED_CONNECTOR = 0x01,  // two weapons share one connector object
  VEHF_DRIVE_MODE_PENDING = 0x04,
  VEHF_PHYSICS = 0x08,           // the body has a dynamics object
  VEHF_FULL_TRAVERSE = 0x10,
  VEHF_GOAT_NEARBY_MOVED = 0x20,
  VEHF_CLIMB_FIRST = 0x40,
};

// World-object flag bits the vehicle uses.
inline constexpr std::uint32_t kVehicleObjectFlag = 0x2000;
inline constexpr std::uint32_t kGoatObjectFlag = 0x2;
inline constexpr std::uint32_t kDyingObjectFlag = 0x400;

// Sound events of the engine and the vehicle's other sounds.
enum VehicleSound : int {
  VSND_START_UP = 86,
  VSND_RUNNING_LOOP = 3790,
  VSND_STOP = 3664,
  VSND_IDLE_LOOP = 2886,
  VSND_ROCKET_LOOP = 2208,
  VSND_AIR_ENGINE_LOOP = 3712,
  VSND_ENGINE_OFF = 1134,
  VSND_DRIVER_START = 3584,
  VSND_SKID_LOOP = 2997,
  VSND_TURRET_LOOP = 960,
  VSND_MOUNT_TURN_LOOP = 1733,
  VSND_TURRET_STOP = 3876,
  VSND_GOAT_BLEAT = 18,
};

// One joint override of a weapon mount (yaw then pitch per mount): the
// skeleton node it turns.
struct VehicleJointOverride {
  std::int32_t Joint = -1;
  std::int32_t Active = 0;
  float Matrix[16] = {};
};

// The turning limits of a weapon mount (degrees): yaw from -range/2 to
// +range/2, pitch between the two pitch values of the base record.
struct VehicleAimLimits {
  float YawLow = 0.0f, YawHigh = 0.0f;
  float PitchLow = 0.0f, PitchHigh = 0.0f;
};

// Where the vehicle's world meets the tests: the ground and sphere checks of
// the exit points (a clear point answers true and the ground height there).
// The default asks the level's world; a test may install its own.
using ExitPointCheck = bool (*)(const CVector3& point, float probeLength, CVector3* ground);
void SetExitPointCheck(ExitPointCheck check);
ExitPointCheck GetExitPointCheck();

// The game statistics counter of vehicles made (units/damage/combat_statistics.h).
inline constexpr int kStatVehiclesCreated = 11;

class CHLOVehicle : public CUnit {
 public:
  CHLOVehicle(const HLOSpawnRecord& record, const void* stats);
  ~CHLOVehicle() override;

  // --- Slots -------------------------------------------------------------------
  void Update() override;
  // The scheduled think: the blasts of the frame act on the body; a
  // helicopter stirs up the dust emitters below it.
  void Think() override;
  void SetActive(int flag) override;
  void Hit(const CVector3& direction, float amount, CHLO* source) override;
  void OnWorldChanged() override;
  void SetWaypoint(std::int32_t index) override;
  bool IsCivilian() override { return false; }
  // A flying vehicle (propulsion Airplane, Scud, Chinook or Apache) looks for
  // targets itself in the scheduler's vehicle batch (the awareness search).
  bool IsAirVehicle() override { return flying; }
  void TargetSearch() override { UpdateAwareness(); }
  int Can(int) override { return 0; }
  // A vehicle's damage is its own path (ApplyDamage): the per-kind damage
  // multiplier of the combat code is 1 for a vehicle, never 0.
  float GetSkillFactor(int) override { return 1.0f; }
  int RequestState(int event) override;
  float GetTurnRate() override { return 0.0f; }
  float GetHealthFraction() override { return 1.0f; }

  // --- Records ------------------------------------------------------------------
  const VehicleStats* GetVehicleStats() const;
  const BaseVehicleStats* GetBaseStats() const;
  int Propulsion() const { return propulsion; }
  bool IsFlying() const { return flying; }
  bool IsGoat() const;
  bool HasDriverSeat() const;
  int CrewCount() const { return crewCount; }
  int WeaponCount() const { return weaponCount; }
  // The number of weapon mounts that hold a weapon.
  int ExistingWeapons() const;

  // --- Seats and roles ---------------------------------------------------------------
  // The role of an object (CREW_NOT_ABOARD when in no seat or without crew);
  // writes the seat (0 for the driver).
  int GetCrewRole(const CHLO* object, int* seat) const;
  // Seat 0..7 of the object, -1 when absent.
  int FindCrewSlot(const CHLO* object) const;
  CHLOGrunt* GetDriver() const;
  CHLOGrunt* GetSeat(int seat) const;
  CHLOGrunt* GetFirstGunner() const;
  bool HasEngagedGunner() const;
  // The role and crew index a seat has; true when the index is below the
  // crew count and the seat is empty.  Seat 8 or more is refused.
  bool CheckSeat(int seat, int* role, int* index) const;
  int RoleOfSeat(int seat) const;
  int SeatToWeaponIndex(int seat) const { return propulsion == 11 ? seat : seat - 1; }
  int WeaponToSeatIndex(int weapon) const { return propulsion == 11 ? weapon : weapon + 1; }
  CWeapon* GetWeapon(int index) const;
  int FindWeaponIndex(const CWeapon* weapon) const;
  bool IsFixedGunEmpty() const;
  // Makes the mounts' weapons (as world objects of the vehicle's side) on
  // their connectors, and finds the main cannon of a tracked vehicle.
  void MakeWeapons();
  // Makes the moving parts and the dynamics object from the dynamics data of
  // the vehicle's template (flag bit 3 with the object); a vehicle that is
  // not in play has its physics off until it is set active.
  void MakeDynamics();
  void SetFlag(std::uint8_t bits, bool on);

  // --- Crew (boarding and leaving) ------------------------------------------------
  bool FindFreeSeat(const CHLOGrunt* soldier, int role, int* seat) const;
  bool FindAnySeat(const CHLOGrunt* soldier, int* role, int* seat) const;
  int AddCrewMember(CHLOGrunt* soldier, int role, int seat);
  int SeatCrewMember(CHLOGrunt* soldier, int newRole, int seat);
  int RemoveCrewMember(CHLOGrunt* soldier);
  // Moves a soldier aboard to another seat, in the role of that seat: 0
  // (nothing changed) when he is not aboard, the vehicle is dead, the seat
  // lies outside the crew, another soldier sits there, or the seat cannot
  // take him (no seat connector).
  int MoveCrewMember(CHLOGrunt* soldier, int seat);
  // Empties the soldier's seat without placing it (a soldier deleted aboard).
  void DropCrewMember(const CHLO* soldier);
  bool IsEmpty() const;
  bool HasCrew() const { return !IsEmpty(); }
  bool HasFriendlyCrew() const;
  // A player drives it: its driver is a local player's soldier, or at the
  // host a remote player's (steered by its input messages).
  bool IsPlayerDriven() const;
  bool IsCrewFriendlyTo(int side) const;
  // Whether a rider's seat leaves it in the open (blasts reach it): a
  // tracked vehicle's hull hides everyone but its gunners.
  bool SeatExposesRider(const CHLOGrunt* rider) const;
  bool CanGunnerFire(const CHLOGrunt* soldier) const;
  // Crew handling of a destroying hit, and one bail-out pass of a dying vehicle.
  void DamageCrew(CHLO* attacker);
  void BailOutStep();

  // --- States, speed and turning ------------------------------------------------------
  void EnterState(int state);
  void UpdateStateRules();
  // A client's vehicle put from state `from` into `to` by the host: when a
  // player's driving event makes that change, the driver is asked for the
  // pose that event gives him (the host's rules asked him for it there).
  void DriverFollowsStateChange(int from, int to);
  void UpdateSpeed();
  void ApplyPlayerTurn(float* heading);
  // The state-rule cell (event, state): the next state or -1.
  static int LookUpRule(int event, int state);
  int GetState() const { return state; }
  float GetTopSpeed() const { return topSpeed; }

  // --- Driving ------------------------------------------------------------------------
  void SetThrottle(float value, bool withSound);
  void SetMaxThrottle(float value);
  void SetDynamicsThrottle(float value, float scale);
  void StopFollowingWaypoints(bool announce);
  bool HasReachedDestination(float radius) const;
  void LinkConvoy(CHLOVehicle* leader, CHLOVehicle* follower, float distance);
  // Whether player input drives the vehicle now: a local player's on screen
  // 14 without a pop-up and not in the alternative mode; a remote player's
  // at the host whenever its soldier drives.
  bool PlayerInputLive() const;
  // The vehicle's position and heading: the body's when it has one, its own
  // otherwise (a vehicle made without a visual still moves).
  CVector3 VehiclePosition() const;
  float Heading() const;
  // The body's pitch, nose up positive, in degrees (0 without a body).
  float BodyPitch() const;
  void SetPlacement(const CVector3& position, float heading);
  // After a saved game put the body back: the vehicle's own place and
  // heading, its dynamics' bodies with the wheels, and the extra instances
  // follow the body.
  void PlaceParts();
  bool IsAsleep() const;

  // --- Damage ---------------------------------------------------------------------------
  // The hit sector (0..3) of a shot from a direction, relative to the heading.
  int HitSector(const CVector3& direction) const;
  int ArmourOfPart(int part) const;
  void OnPartHit(int damage, CHLO* attacker, int part);
  void ApplyHitDamage(float damage, CHLO* attacker);
  void ApplyDamage(float damage, CHLO* attacker, bool killCrew, float blastScale, bool final);
  void Reset();
  void OnDamageMessage(const VehicleDamageMsg& message);
  // The scheduled step's pending hit (left by the body's hit callback): taken
  // as damage with its causer as the attacker (blast scale 4.0, the crew not
  // handled) and cleared.  A network client only clears it: the host's
  // damage message brings the host's hit.
  void ApplyPendingHit();
  void ClientUpdate();
  bool IsDying() const { return (Flags & kDyingObjectFlag) != 0; }
  // The damage levels: running gear (parts 4-7) and the second group (8-11).
  int RunningGearDamage() const { return damageLevels[0]; }
  int SecondDamage() const { return damageLevels[1]; }
  // The damage factor of the running gear: 1, 0.75, 0.5, 0.25 for levels 0-3
  // and 0 for level 4 (immobile).
  float DamageFactor() const;

  // --- Effects (vehicle_effects.cpp) ------------------------------------------------------
  // The per-frame effects: exhaust puffs every 0.25 s while crewed, the
  // running gear's smoke by its damage level, the jets of aeroplanes and
  // rockets.
  void UpdateEffects();
  // The wreck's fire (the smoke emitter, or a free one, at density 0.7) and
  // its smoke column, each running for `duration` seconds.
  void StartWreckFire(float duration);
  void StartWreckSmoke(float duration);
  // Gives the emitters back to the level's list.
  void FreeEffects();
  // Wheels, extra instances and the dynamics object on or off with the
  // vehicle's activity.
  void EnablePhysics(bool on);
  // Whether the physics world steps the vehicle's dynamics object (a flying
  // wreck's leaves it at the final explosion).
  bool DynamicsStepped() const;
  // The body becomes the wreck (the wreck template swapped in, the running
  // gear stopped) without a blast, a sound or an event: a saved wreck loaded.
  void BecomeWreckQuietly();
  // The developer's state display: its lines in order, and drawn above the
  // vehicle (false, nothing drawn, when that point is off the screen).
  std::vector<std::string> DebugInfoLines() const;
  bool DrawDebugInfo(CFont* font);

  // --- Weapon mounts (vehicle_weapons.cpp) ------------------------------------------------
  // The mount's limits; true for full traverse (a range of 360, or the
  // full-traverse flag): the yaw then wraps instead of stopping.
  bool GetAimLimits(int weapon, VehicleAimLimits* limits) const;
  void SetFullTraverse(bool on);
  // The wanted aim (pitch, yaw) of a mount, within its limits: the yaw from
  // the vehicle's heading, the pitch raising the gun (negative lowers it).
  void SetAimAngles(int weapon, const CVector3& angles, bool byPlayer);
  CVector3 GetWantedAim(int weapon) const;
  CVector3 GetCurrentAim(int weapon) const;
  bool IsAimAtLeftLimit(int weapon) const;
  bool IsAimAtRightLimit(int weapon) const;
  bool IsAimAtLimit(int weapon) const;
  // Whether the mount can turn towards a point: its yaw from the vehicle's
  // heading lies within the mount's yaw limits (always with full traverse).
  bool MountBearsOn(int weapon, const CVector3& point) const;
  // Whether the mount's current yaw points at a point (within 5 degrees).
  bool MountAimedAt(int weapon, const CVector3& point) const;
  // Turns every mount towards its wanted aim (60 degrees a second, 30 for a
  // tank's main cannon, faster for a gunner far off; at once for a player
  // aiming directly).
  void UpdateWeaponAim(float dt);
  void AimAtTarget(int weapon);
  // Where a mount's weapon sits (its connector; the vehicle's position when
  // the skeleton has none).
  CVector3 MountPosition(int weapon) const;
  // The same for the gun of the soldier's gunner seat; a soldier in any
  // other seat has no gun cone (true).
  bool GunnerBearsOn(const CHLOGrunt* gunner, const CVector3& point) const;
  // The eye a vehicle looks out of: the head of the soldier in its first
  // manned seat; false when no seat is manned.
  bool FirstSeatEye(CVector3* eye) const;
  // Where a mounted weapon's rounds leave: the mount's matrix applied to a
  // point at the front of the weapon's model (its barrel's end), and the
  // mount's forward axis; false when the weapon hangs on no connector.
  bool GetMuzzlePose(int weapon, CVector3* position, CVector3* direction);
  // The same for any mount: without a connector, from the vehicle's
  // position along its heading turned by the mount's current aim.  False
  // when the vehicle has no such weapon.
  bool GetMountAim(int weapon, CVector3* position, CVector3* direction);
  void FireAt(int weapon, CHLO* target);
  // The weapon step of aeroplanes, rockets and helicopters, and the pending shot.
  void FlyingWeaponStep();
  void OrderShot(CHLO* target, int weapon) {
    pendingShotTarget = target;
    pendingShotWeapon = static_cast<std::uint8_t>(weapon);
  }

  // --- Network (vehicle_network.cpp) ------------------------------------------------------
  // The vehicle's network id: its index in the vehicles' replication list
  // (0..255), -1 when it has none.
  int NetworkId() const;
  // Writes the damage messages of this vehicle (by its network id).
  VehicleDamageMsg MakeDamageMessage(float amount) const;
  VehicleDamageMsg MakeDestroyedMessage(int attackerSlot) const;
  // The state message as the vehicle is now, as it will be read (kind 1).
  VehicleStateMsg CurrentStateMessage() const;
  // The host's state message: sent when what it carries changed since the
  // last one, and every 500 ms (second clock) in any case; false when
  // nothing was sent (no network game, not the host, no network id).
  bool SendState();
  // A client takes the host's state: the vehicle is placed where the host
  // has it (its dynamics off), enters the host's state and takes its
  // throttle and speed; from then on it does not steer itself.
  void ApplyState(const VehicleStateMsg& message);
  // A vehicle a mission script wakes in a network game: on a client it waits
  // for the host's word, as if the host had placed it (its own steering and
  // dynamics would take it elsewhere); nothing on the host.
  void PrepareForNetworkPlay();
  // The driver's forward and turn axes (forward negative) while player input
  // drives the vehicle: a local player's, or at the host a remote player's
  // keys from its input message; false (both 0) otherwise.
  bool DriverAxes(float* forward, float* turn) const;

  // --- Fields (the order of the class's record) -------------------------------------------
  float pendingHitDamage = 0.0f;
  CHLO* pendingHitCauser = nullptr;
  std::int32_t emitterIds[2] = {-1, -1};
  VehicleStateMsg stateMessage;
  CHLOGrunt** crew = nullptr;
  CWeapon** weapons = nullptr;
  std::int32_t followingWaypoints = 0;  // 0 none, 1 following, 2 paused for a gunner
  float turnSpeed = 10.0f;
  float entrySpeed = 0.0f;
  std::int32_t state = 0;
  std::uint32_t stateEntryTime = 0;
  std::uint32_t sounds[4] = {};  // running, idle/second, turret, main cannon
  // The engine's volume: how far its sounds carry (0: the vehicle makes no
  // engine sound).  The idle loop carries three quarters as far.
  float engineVolume = 0.0f;
  float IdleEngineVolume() const { return engineVolume * 0.75f; }
  std::uint8_t damageLevels[3] = {};
  CHLO* pendingShotTarget = nullptr;
  std::uint8_t pendingShotWeapon = 255;
  CHLO* wreck = nullptr;
  const char* wreckTemplate = nullptr;
  VehicleJointOverride jointOverrides[2 * kVehicleMaxWeapons];
  CVector3 currentAngles[2 * kVehicleMaxWeapons] = {};
  CVector3 wantedAngles[2 * kVehicleMaxWeapons] = {};
  // The extra body instances: a tank's two tracks.
  int extraInstanceCount = 0;
  CEnvInstance* extraInstances[2] = {};
  int wheelCount = 0;
  CEnvInstance* wheels[kVehicleMaxWheels] = {};
  CVector3 wheelOffsets[kVehicleMaxWheels] = {};
  CCarDynamics* car = nullptr;
  CTankDynamics* tank = nullptr;
  CDriveDynamics* drive = nullptr;
  CSimpleDynamics* simple = nullptr;
  CHLOVehicle* convoyLeader = nullptr;
  CHLOVehicle* convoyFollower = nullptr;
  float convoyDistance = 0.0f;
  float throttle = 0.0f;
  float maxThrottle = 1.0f;
  std::uint32_t cameraWord = 0;
  CVector3 cameraOffset{};
  CVector3 cameraLookAt{};
  std::int32_t tankSteeringMode = 0;
  float cruisingHeight = 0.0f;
  std::int32_t previousWaypoint = -1;
  // A helicopter's leg: the distance from where it stood when it took its
  // waypoint to that waypoint (0 until it takes one), and the waypoint.
  float legLength = 0.0f;
  std::int32_t legWaypoint = -1;
  std::int32_t scriptWords[3] = {};
  std::int32_t jetExhausts[2] = {-1, -1};
  std::int32_t exhaust = -1;
  float exhaustTimer = 0.0f;
  CEnvObject* weaponConnectors[kVehicleMaxWeapons] = {};
  // The mounts' joints as the body's skeleton takes them (two per mount, as
  // jointOverrides): the named joint turned by the record's matrix.
  JointOverride skeletonJoints[2 * kVehicleMaxWeapons];
  CWeapon* mainCannon = nullptr;
  float smallBlastTimer = 0.0f;
  float speedRing[8] = {};
  std::int32_t speedRingIndex = 0;
  std::uint32_t speedRingFrame = 0;
  float averagedSpeed = 0.0f;
  float helicopterTargetTimer = 0.0f;
  // The waypoint a helicopter last looked for the ground at, whether it
  // found it and its height there, and its destination's height above it.
  std::int32_t helicopterWaypoint = -1;
  bool helicopterHasGround = false;
  float helicopterGround = 0.0f;
  float helicopterHeight = 0.0f;
  // The bail-out spiral of a dying vehicle: each death starts it behind the
  // body (angle pi), turning by pi/3 at 300 away.
  static constexpr float kBailOutStartRadius = 1.0f;
  static constexpr float kBailOutStartAngle = 3.14159265f;
  static constexpr float kBailOutStartStep = 3.14159265f / 3.0f;
  float bailOutRadius = kBailOutStartRadius;
  float bailOutAngle = kBailOutStartAngle;
  float bailOutStep = kBailOutStartStep;
  std::uint8_t vehicleFlags = 0;
  void* smokeEmitter = nullptr;
  // The wreck's smoke column (the second emitter) and the exhaust puffs made.
  void* wreckSmokeEmitter = nullptr;
  int exhaustPuffs = 0;
  // The template the body is not showing: the wreck until the swap, then
  // the intact body (Reset swaps back).
  CEnvObject* otherModel = nullptr;
  std::uint32_t otherTexture = 0;

  // Beyond the record: the propulsion type, the crew and weapon counts, the
  // top speed of the state, the explosion time, the activity word, the
  // vehicle's own placement (used without a body), the weapon traverse.
  int propulsion = 2;
  bool flying = false;
  int crewCount = 0;
  int weaponCount = 0;
  float topSpeed = 0.0f;
  float statsTopSpeed = 0.0f;
  std::uint32_t explosionTime = 0;
  std::int32_t activity = 0;
  CVector3 ownPosition{};
  float ownHeading = 0.0f;
  float traverseRange = 0.0f;
  float traverseHalf = 0.0f;
  float thirdDistance = 0.0f;
  bool building = false;
  CVector3 lastPosition{};
  std::uint32_t lastFrame = 0;  // the frame number of the last speed sample
  bool speedSampled = false;
  CDynamicsObject* dynamicsInWorld = nullptr;
  bool dynamicsPending = false;
  char dynamicsName[128] = {};
  // On a network client: the host's state message placed the vehicle (it
  // then steers no more itself).  On the host: when the next full state goes.
  bool placedByHost = false;
  std::uint32_t nextFullStateTime = 0;
  // The driver marks of the body (1 driven, 0 no driver), the blasts set off
  // since the vehicle began to die, and the two ends of destruction.
  std::int32_t driverMarks = 0;
  int blastCount = 0;
  bool destroyed = false;
  bool wrecked = false;
  // Weapon mounts: the last aim was set by a player; the vehicle engages
  // whatever its awareness says; shots ordered and fired.
  bool aimByPlayer = false;
  std::int32_t engageRegardless = 0;
  int pendingShotsFired = 0;
  // The weapons are owed: the vehicle was made while a level loaded.
  bool weaponsOwed = false;
  // Crew entries of the placement not yet aboard (their soldiers were not
  // made yet): boarded at the first update.
  std::vector<std::string> pendingCrew;

  // The body instance's collision callback: a collision becomes pending
  // damage (applied by the scheduled step) when the other object is of the
  // opposite camp; two vehicles both take a tenth of the amount.
  static int BodyHitCallback(CEnvInstance* instance, float strength, CEnvInstance* other);
  void OnBodyHit(CHLO* causer, bool hasOther, float amount);

 private:
  // The step of a vehicle this machine runs (alone, or as the host).
  void LocalStep();
  void FinalStage(bool killCrew, float blastScale, bool final);
  int AttackerSlot(const CHLO* attacker) const;
  void PutDown(CHLOGrunt* soldier, const CVector3& place, const CVector3& facing);
  void SteerWithoutPhysics(float dt, CVector3* position, float* heading);
  void SteerWithPhysics(float dt);
  void DriveByPlayer(float dt);
  void WaypointStep();
  void GunnerEngagementCheck();
  void EngineSound();
  // The main cannon's loading: its loop while half a second or more of it is
  // left, then the clunk of the gun made ready.
  void CannonSound();
  // Every loop the vehicle plays (engine, idle, turret) is heard from where
  // the vehicle is.
  void FollowWithLoops();
  void ThrottleSound(float oldValue, float newValue);
  void BuildDynamics();
  CEnvInstance* MakePartInstance(const std::string& name, const CVector3& at, const CVector3& rotation);
  CEnvInstance* MakeWheelInstance(const std::string& name, const CVector3& at, const CVector3& rotation);
  CEnvInstance* MakeTrackInstance(const std::string& name, const CVector3& at, const CVector3& rotation);
  void FreeDynamics();
  const CSoundBank* soundBankOf() const;
  float MountRate(int weapon, float remaining) const;
  bool TargetOnAimLine(int weapon, const CHLO* target);
  void BoardPlacementCrew(bool keepMissing);
  // Swaps the wreck template in (or, after the swap, the intact one back).
  void SwapWreckModel();
};

// Where the host's vehicle messages go: the session layer by default; a
// test may catch them (null restores the default).  Test seam.
using VehicleMessageSink = void (*)(CNetMessage& message);
void SetVehicleMessageSink(VehicleMessageSink sink);
void SendVehicleMessage(CNetMessage&& message, bool guaranteed = true);
void SendVehicleMessage(CNetMessage& message, bool guaranteed = true);

// The density of a smoke emitter a vehicle runs (how often it puffs: 1 puffs
// every 0.1 to 0.3 s, lower values less often).
void SetEmitterDensity(ParticleEmitter* emitter, float density);
float EmitterDensity(const ParticleEmitter* emitter);
// The developer toggle "Toggle vehicle state info", and the display of
// every vehicle while it is on (drawn over the current view).
void SetVehicleDebugDisplay(bool on);
bool VehicleDebugDisplay();
void ToggleVehicleDebugDisplay();
void DrawVehiclesDebugInfo(CFont* font);

// Makes the weapons of every vehicle made while a level loaded (the level's
// stored octree is read by then, so their visuals keep its numbering).
void MakeOwedVehicleWeapons();
// Makes the dynamics of every vehicle made while a level loaded, for the
// same reason (the wheels are instances of their own): before the level's
// first frame and before a saved game is restored into it.
void MakeOwedVehicleDynamics();

// The vehicle of an object, or null when it is not one.
CHLOVehicle* AsVehicle(CHLO* object);
