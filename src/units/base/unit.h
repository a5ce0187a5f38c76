// The unit: the common base of the two kinds of world object that think and
// fight, soldiers and vehicles.  Beyond the world-object base it has health,
// a movement controller with gravity, a route request, where and how it was
// spawned (so that it can be put back), its waypoint and destination, its
// order and action, its alertness, awareness of up to three targets, head
// rotation and a word of unit flags.  Its 47 virtual operations are the
// interface that the soldier and vehicle code, the script functions and the
// update scheduler call; slots 0-12 are the world object's.  A unit is never
// made alone: the soldier's and the vehicle's constructors make their base.
// Main thread only.
//
// Positions are world units (centimetres), y up; rotations are degrees
// (pitch, yaw, roll); times are game-clock milliseconds.
#pragma once

#include <cstdint>
#include <vector>

#include "render/geometry/vector3.h"
#include "units/base/unit_types.h"
#include "world/objects/chlo.h"
#include "world/routes/move_controller.h"
#include "world/routes/route_path.h"

class CFont;
class CInventoryItem;
class CLocalPlayer;
struct SoldierControls;

// One object the unit knows of: an awareness slot (see unit_awareness.h).
struct SphereEventDesc;

struct UnitAwareness {
  CHLO* Target = nullptr;           // the object; null for a free slot
  std::uint32_t NoticedTime = 0;    // when it was put in the slot
  std::uint32_t RecheckTime = 0;    // its last successful re-check
  std::uint32_t FullAwareTime = 0;  // when Level first exceeded 1.0 (0 until then)
  float Level = 0.0f;               // grows from 0.0 while the unit sees it
  std::uint32_t MissCount = 0;      // failed sight checks while it was the current target
};

// The running number of units made since the program started.
extern std::uint32_t g_UnitSerialCounter;

// Where the developer's target marker of a soldier stands on the screen:
// the point 100 above his head joint projected, "!" when he sees his
// current target (a soldier) by the combat code's sight check and "?" when
// not, and a marker square 20 pixels to the left of it in the overlay's
// colour (red for "!", yellow for "?"); `drawn` false when there is none to
// draw (no soldier target, or the point off the screen).
struct TargetMarker {
  bool drawn = false;
  float x = 0.0f, y = 0.0f;
  const char* text = "";
  std::uint32_t colour = 0;
  float markerX = 0.0f;
};

class CUnit : public CHLO {
 public:
  // Slots 0-12 (the world object's) with the unit's behaviour.
  // The unit base step: clears holdUntil once the clock has passed it, and
  // recentFlag 60000 ms after it was raised.
  void Update() override;
  // The world object's activation (the scheduler's cursors are told first);
  // activating also stamps the movement controller with the current frame.
  void SetActive(int flag) override;
  bool IsUnit() override { return true; }
  void Hit(const CVector3&, float, CHLO*) override {}
  bool LethalHit(float, int, CHLO*) override { return false; }
  void HandleMessage(std::uint32_t) override {}
  int AcceptsSphereEvent(const void*) override { return 0; }
  void OnSphereEvent(const void*) override {}
  // Raises the movement controller's world-changed flag.
  void OnWorldChanged() override;

  // Slots 13-46.
  // Ignored while the action is FOLLOW_ROUTE, ROUTE_SCANNING or
  // WAITING_FOR_ROUTER; else stores the waypoint and sets the destination to
  // it (mode 1), or clears the destination mode for -1.
  virtual void SetWaypoint(std::int32_t index);
  // Adds to health, never beyond GetMaxHealth; a positive amount raises
  // event 11 with the unit's id.
  virtual void AddHealth(float amount);
  // Damage: the rules of the mission result, death, the network role and
  // invulnerability (see the source); kills credit a local soldier source.
  virtual void TakeDamage(float amount, CHLO* source);
  // Back to the state of the spawn: orders, alertness, place, health, waypoint.
  virtual void ResetToSpawn();
  virtual bool IsCivilian() { return false; }
  virtual bool CanFight() { return !IsCivilian(); }
  virtual int Can(int) { return 0; }
  virtual void GetFacing(CVector3*) {}
  virtual int GetJointPoint(int, CVector3*) { return 0; }
  virtual float GetSkillFactor(int) { return 1.0f; }
  virtual float GetSkillModifier(int, float value) { return value; }
  virtual int IsOnLadder() { return 0; }
  virtual int GetStateCode() { return -1; }
  virtual void ResumeState() {}
  virtual int HasWeaponInHand() { return 0; }
  virtual int RequestState(int) { return 0; }
  virtual CInventoryItem* GetCurrentItem() { return nullptr; }
  virtual void SetFlag100(int) {}
  virtual int HasFlag100() { return 0; }
  virtual int IsAtFormationRouteEnd() { return 0; }
  virtual void Reserved(int, int) {}
  virtual int FollowLeader() { return 0; }
  virtual float GetTurnRate() { return 0.0f; }
  virtual void FollowRouteStep() {}
  virtual void FollowLeaderStep() {}
  virtual int ScanNearbyUnits() { return 0; }
  virtual void UpdateFormation() {}
  virtual CUnit* GetLeader() { return nullptr; }
  virtual void TrackLeader(CUnit*) {}
  virtual CInventoryItem* GetMountedWeapon() { return nullptr; }
  virtual float GetHealthFraction() { return 1.0f; }
  virtual void UpdateMoveSpeed(float) {}
  // Whether this machine sends the unit's state over the network.
  virtual int SendsNetState();
  // Limits the pitch (first component) to [-50 x factor, 50 x factor].
  virtual void ClampHeadPitch(CVector3* rotation, float factor);

  ~CUnit() override;

  // What the update scheduler runs, besides the slots.  Soldiers of the local
  // side take their every-frame step each frame; a scheduled soldier runs its
  // pre-think step, and, unless it is in a state that skips thinking, its
  // order step, its target search when one is due and its AI think.  A
  // scheduled vehicle runs Think, then (when not busy) the target search of
  // an air vehicle and its AI step.
  virtual void EveryFrameStep() {}
  virtual void PreThink() {}
  virtual bool SkipsThinking() { return false; }
  virtual void OrderStep() { RunOrder(); }
  virtual bool TargetSearchDue() { return false; }
  virtual void TargetSearch() {}
  virtual void AIThink() {}
  virtual bool IsBusy() { return false; }
  virtual bool IsAirVehicle() { return false; }
  virtual void VehicleAIStep() {}

  // The health word of the stats record (0 for a record that is not a
  // soldier or vehicle kind); a target's is its construction health.
  float GetMaxHealth() const;
  // Stores the destination, the position it is set from, and the straight
  // distance between them.
  void SetDestination(const CVector3& point);
  // Within radius of the destination, or farther from the start than the
  // destination was (it has been passed).
  bool HasArrived(float radius) const;
  // A named source becomes the last attacker, stamped with the time.
  void NoteAttacker(CHLO* source);
  bool IsDamageable() const { return (unitFlags & (UNITF_INVULNERABLE | UNITF_INVULNERABLE_2)) == 0; }
  // The two sides are hostile and the units within 8000 (10000 for a
  // soldier in a vehicle).
  bool IsHostileInRange(CHLO* other);
  void SetHeadRotation(const CVector3& rotation);
  void AddHeadRotation(const CVector3& delta);
  // The animation override of states 11-16 (A) and 18-19 (B); 0 otherwise.
  std::uint16_t GetStateAnimOverride(int state) const;
  bool WasDrawnRecently() const { return FramesSinceDrawn() < 2; }
  void SetStanceAIEnabled(std::uint32_t v) { stanceAIEnabled = v; }
  void SetNerve(std::int32_t v) { nerve = v; }
  void RestoreNerve() { nerve = baseNerve; }
  void SetHeavyWeapon(std::uint32_t v) { heavyWeapon = v; }
  std::uint32_t GetTimeSinceAction() const;
  // Sets the base alertness and raises the alertness to it when lower.
  void SetBaseAlertness(std::int32_t value);
  void SetAlertness(std::int32_t value);
  // The invulnerable and AI-on bits from the player-side damage switch and
  // the scheduler's AI switches (also run when the damage switch changes).
  void InitialiseUnitFlags();
  bool IsDead() const { return health <= 0.0f; }
  // A soldier riding a vehicle (the soldier answers).
  virtual bool IsRiding() const { return false; }

  // --- Awareness, sight and targets (unit_awareness.cpp, unit_sight.cpp) -------------
  // A unit knows of at most three hostile objects (its awareness slots; an
  // enemy of the local side uses 2, any other soldier 3, a vehicle 1), grows
  // a level of awareness of each while it can see it, and picks its current
  // target among them.  Objects are remembered by pointer: a deleted object
  // is dropped from every unit first (ForgetObjectInAllUnits).
  //
  // Puts the object in the first free slot (slot 0 when forced); nothing
  // for null, an inactive-and-deleted object, one already held, or while
  // another object is locked.  Mission event 52 (unit id, object id) for a
  // soldier object, only when it was really added.
  void AddToAwareness(CHLO* object, int force);
  // Clears every slot holding it, drops it as the current target and
  // chooses again when awareness remains.
  void RemoveFromAwareness(CHLO* object);
  void ClearAwareness();
  // Clears the slots and the current target (a reset, death, re-activation).
  void ForgetTargets();
  bool HasAwareness() const;
  int CountAwareness() const;
  bool IsAwareOf(const CHLO* object) const;
  // Some slot's object was noticed less than `ms` ago.
  bool AwareSince(std::uint32_t ms) const;
  float GetAwarenessLevel(const CHLO* object) const;
  // The AI is on and the object's level exceeds 1.0.
  bool IsFullyAwareOf(const CHLO* object) const;
  // How many slots this unit may use (2, 3 or 1).
  int AwarenessSlotLimit();
  // Makes the object the current target (null: none), by the lock and
  // network-range rules; a change stamps the choice time and runs the
  // change steps.
  void SetTarget(CHLO* object);
  // The target the rules pick from the slots (null when none).
  CHLO* ChooseTarget();
  // Whether the object may stay or become a target (see the source).
  bool CanTarget(CHLO* object, int vehiclePreference);
  // The sight check: whether the unit sees the object from the eye (joint
  // of a soldier looker; the rules may pick another), within its horizontal
  // view cone, range, the sight-blocking spheres and, with the cone flag,
  // its vertical cone; with the line flag also along a clear line through
  // the world.  False for null or a looker/object without a visual.
  bool CanSee(CHLO* object, int eyeJoint, int coneFlag, int lineFlag);
  // Whether the line from a to b is clear of the world, the unit's own
  // visual left out of it.
  bool LineClear(const CVector3& a, const CVector3& b);
  // The current view range (0 to 6930 world units).
  float GetViewRange();
  // Once per think: the slots' re-checks (every second call), the scan for
  // new objects up to the slot limit, and the choice of target.
  void UpdateAwareness();
  // Once per frame: the growth of the slots' levels (or the turn towards a
  // forced look-at object).
  void GrowAwareness();
  // The signed horizontal angle (degrees, -180..180) from the unit's
  // heading to the object.
  float AngleTo(const CHLO* object);
  // Health at or below 0, or an incapacitated movement state.
  virtual bool IsDown();
  // An attack by `attacker`: may take it into awareness and target it.
  void ReactToAttacker(CHLO* attacker);
  // At the end of each combat think: ALERT with awareness, ALARMED 7000 ms
  // after the alert stamp, back to base alertness after five quiet minutes.
  void UpdateAlertness();
  // Locks the target for `ms` (null leaves the lock as it is).
  void LockTarget(CHLO* object, std::uint32_t ms);
  // Drops every reference this unit holds to an object about to be deleted.
  virtual void ForgetObject(const CHLO* object);

  // Steps of the soldier's (Part of its think) that the awareness code
  // calls; nothing for other units.
  virtual void OnNoticing(CHLO* object) { (void)object; }
  virtual void OnTargetLost() {}
  // Whether the current target is still worth keeping (the looker's own
  // check; the base keeps a target it still sees along a clear line).
  virtual bool KeepsTarget(CHLO* object);
  virtual void OnNewEnemy(CHLO* object) { (void)object; }
  // The re-aim at a new target (aiming) and the unit's target-changed step.
  virtual void OnTargetChanged() {}
  // Whether the weapon in hand can hurt the object (-1: not known here).
  virtual int WeaponCanHurt(CHLO* object) { (void)object; return -1; }
  // The class of the weapon in hand (-1: none or not known).
  virtual int WeaponClassInHand() { return -1; }
  // Raised by each unit whose current target this one is, once a frame;
  // targetedByLast holds the previous frame's whole count.
  void CountTargetedBy();
  // The scan's three walks (soldiers, vehicles, movers), each stopping at
  // the slot limit, and the vehicle classes a scan passes over.
  void ScanSoldiers(int limit);
  void ScanVehicles(int limit);
  void ScanMovers(int limit);
  bool VehicleClassTargetable(CHLO* vehicle);
  // Turns the unit's base rotation towards a point (the forced look-at).
  virtual void TurnToLookAt(const CVector3& point);

  // Fields of awareness (see the operations above).
  std::uint32_t thinkCounter = 0;       // only bit 0 is read: slots re-checked on odd counts
  std::uint32_t targetChosenTime = 0;
  std::uint32_t lastAwarenessTime = 0;  // last time awareness was not empty
  float viewRange = 0.0f;               // the last GetViewRange answer
  std::uint32_t targetSetTime = 0;
  CHLO* lockedTarget = nullptr;
  std::uint32_t lockUntil = 0;
  CHLO* lookAtObject = nullptr;         // while set, the unit only faces it
  std::uint32_t prefersVehicles = 0;
  std::uint32_t switchTargetRequest = 0;
  std::int32_t sightJoint = 19;         // the eye joint when a soldier looks at a soldier (the head)
  std::uint32_t targetedByCount = 0;    // units whose current target this one is (counted per frame)
  std::uint32_t targetedByLast = 0;
  std::uint32_t targetedByFrame = 0;

  // --- Damage (units/damage) ---------------------------------------------------------
  // The one road by which a blow hurts the unit: direction (heading, degrees)
  // of the blow, damage kind 0-19, raw amount (low 16 bits), weapon class,
  // attacker and weapon object (either may be null).  An unknown kind or a
  // negative amount changes nothing.
  void ApplyDamage(float direction, int kind, int amount, int weaponClass, CHLO* attacker, CHLO* weapon);
  // Adds a push to the movement controller's target (the body's impulse).
  void PushUnit(const CVector3& push);
  // The heading a unit that stays put turns back to after a hit.
  float turnTarget = 0.0f;
  // --- Orders, alertness, hunting, routes (unit_orders.cpp, unit_routes.cpp) ----------------
  // Action and order switches (see the source for the rules each applies).
  void SetAction(std::int32_t newAction);
  void SetOrder(std::int32_t newOrder);
  void ResumeOrder();
  void ReturnToDefaultOrder();
  void EndHunt();
  void ReturnToWaypoints();
  bool IsHuntingTarget(CHLO* object) const;
  void SetHuntTarget(CHLO* object);
  // The hunt target while it still exists (by its id; null once it is gone).
  CHLO* GetHuntTarget() const;
  CHLO* FindClosestOtherTarget();
  float GetEngageRange();
  void ResetEngageRange();
  void StepEngageRange();
  void EnableTargetSearch(int on, int forget);
  void SetIgnoreDistractions(int on);
  void RaiseAlertness();
  void LowerAlertness();
  // A noise of that reach at the unit's own position for `durationMs` (the
  // noise below); none from a soldier whose nearest enemy stands nearer than
  // the noise reaches.  Answers whether it went out.
  bool EmitNoise(float noise, std::uint32_t durationMs);
  // A noise at `at` that others hear within `radius` for `durationMs`: an
  // expanding-sphere event with this unit as its source (at most one a
  // second; none from a silent unit, nor one farther from a soldier than its
  // nearest enemy).  Answers whether it went out.
  bool EmitNoise(const CVector3& at, std::uint32_t durationMs, float radius);
  // A call (a disturbance others notice, such as a grenade bouncing near
  // them) put on the awareness event list as given: at most one every 1.0
  // to 1.5 s (random) a unit unless forced.  Answers whether it went out.
  bool EmitCall(const SphereEventDesc& event, int force);
  // The nearest living soldier of `side` (an enemy of the local player
  // searches the local side): stores it, its distance (1e7 when none) and
  // the time, and tells each soldier searched how far away this unit is.
  CUnit* FindNearestEnemy(int side);
  float FindNearestMarker();
  bool IsSameGroup(int group);
  void SetBasePose();
  void SetBaseRotation(const CVector3& rotation);
  void LookAt(const CVector3& point);
  void SetScriptAnim(std::int32_t index, std::int32_t flag);
  int TriggerNearbyCharges();
  // The developer's target marker over a soldier whose current target is a
  // soldier (see TargetMarker); drawn in the font given (the text) and
  // through the debug drawing (the marker square).
  TargetMarker GetTargetMarker();
  void DrawTargetMarker(CFont* font);
  // The order step the scheduler runs for each thinking unit.
  void RunOrder();
  void HuntStep();
  // For a unit without a current target: makes the first living awareness
  // target of another side the hunted object; answers it (null when there
  // is none, the unit has a current target or may not hunt).
  CHLO* TakeKnownHuntTarget();
  void PersistentHuntStep();
  void ReturnStep();
  // The flee check of a hurt unit (the soldier's flee request is its own
  // CheckFlee; call this one as CUnit::CheckFlee).
  void CheckFlee();
  void Glance();
  // The arrival step of a moving unit: 1 when it arrived this frame.
  int UpdateArrival(const CVector3& position, float turnAngle);
  void ComputeAvoidance(CVector3* direction, float* strength);
  // Routes.
  int RouteTo(const CVector3& point, std::int32_t tolerance);
  int RouteToObject(CHLO* object);
  void RouteStraightTo(const CVector3& point);
  void RouteScanStep();
  // The step of a unit waiting for the router: once the router takes a
  // request this frame, the waiting request is made again; refused, it ends
  // as a failed route scan does (the unit turns on the spot, and one sent
  // along a route holds and looks round).
  void RetryRouteRequest();
  void UpdateStuckMeter(int moveResult, float speedFraction);
  bool IsStuck();
  bool IsRouteStillGood();
  // One frame of walking the route path: turns the heading being built
  // toward the next point, moves on to the following point when near, and
  // runs the arrival step; answers the steering value.
  float FollowRoutePath(const CVector3& position, CVector3* rotation);
  // The soldier's answers the routes ask (the soldier overrides them).
  virtual bool IsDestinationInView(const CVector3&) { return false; }
  virtual void SayRouteResult(int) {}
  virtual bool MayMove() { return !HasFlag100(); }
  virtual bool HasPendingRoute() { return false; }
  // The hunt's questions the soldier answers: its engaged word and its hold
  // check.
  virtual bool HuntEngaged() { return false; }
  virtual bool HuntHoldCheck() { return false; }

  // Fields of this block.
  std::int32_t huntTargetId = -1;
  std::int32_t routeTolerance = 0;
  std::uint32_t hasDestination = 0;
  CVector3 routeDestination{};
  std::uint32_t markerResume = 0;
  std::int32_t resumeMarker = -1;
  std::uint32_t routeScanPhase = 0;       // 1 start marker, 2 end marker, 3 the router
  std::uint32_t scanStartMarker = 0xFFFFFFFFu;
  std::uint32_t scanEndMarker = 0xFFFFFFFFu;
  float stuckMeter = 0.0f;
  std::uint32_t lastInRangeTime = 0, lastOutOfRangeTime = 0;
  std::uint32_t pendingDestinationWord = 0;  // the soldier word set at a waypoint with a next one
  CVector3 avoidanceDirection{0.0f, 0.0f, 1.0f};
  float moveTurnRate = 0.0f;               // slot 44's turn rate from the arrival step
  std::uint32_t noiseEventsEmitted = 0;    // noises and calls let through (tests)
  std::uint32_t callEventsEmitted = 0;

  // --- Fields --------------------------------------------------------------------
  float health = 0.0f;
  float lastHealthFraction = 1.0f;
  CMoveController moveController;
  float spawnHealth = 0.0f;
  std::int32_t spawnWaypoint = -1;
  CVector3 spawnPosition{};
  CVector3 spawnRotation{};
  CEnvInstance* spawnGround = nullptr;
  std::int32_t spawnAlertness = SLEEPING;
  std::int32_t spawnBaseAlertness = SLEEPING;
  std::int32_t waypoint = -1;
  CVector3 destination{};
  std::int32_t destinationMode = 0;  // 0 none, 1 a waypoint, 2 a route's end
  CHLO* huntTarget = nullptr;
  std::uint32_t holdUntil = 0;
  float destinationDistance = 0.0f;
  CVector3 destinationStart{};
  std::uint32_t lastNoiseTime = 0;
  std::uint32_t nextCallTime = 0;
  std::uint32_t stateFlagA = 0, stateFlagADone = 0;
  std::uint32_t stateFlagB = 0, stateFlagBDone = 0;
  std::int32_t scriptAnimIndex = 0;
  std::uint32_t scriptAnimSet = 0;
  float nearestEnemyDistance = 1e7f;
  float nearestMarkerDistance = 0.0f;
  std::uint32_t nearestEnemyTime = 0;
  std::uint32_t unitFlags = 0;
  std::uint32_t serial = 0;
  UnitAwareness awareness[3];
  std::int32_t alertness = SLEEPING;
  std::int32_t baseAlertness = SLEEPING;
  std::int32_t nerve = 0, baseNerve = 0;
  float viewAngle = 0.0f;
  float viewAngleVertical = 0.0f;
  float visionValues[3] = {};
  float hearingFactor = 1.0f;
  std::uint32_t lastTargetSeenTime = 0;
  std::uint32_t huntStartTime = 0;
  std::uint32_t alertnessLoweredTime = 0;
  std::uint32_t alertnessRaisedTime = 0;
  std::uint32_t nextGlanceTime = 0;
  CVector3 desiredHeadRotation{};
  CVector3 headRotationOffset{};
  std::uint32_t aimWords[5] = {};
  std::int32_t stance = STANCE_WALK;
  std::uint16_t stateAnimOverrideB = 0, stateAnimOverrideA = 0;
  float fleeThreshold = 0.0f;
  CVector3 basePosition{};
  CVector3 baseRotation{};
  std::int32_t baseStance = STANCE_WALK;
  CVector3 formationPosition{};
  CVector3 homePosition{};
  CRoutePath routePath;
  std::int32_t order = FOLLOW_WAYPOINTS;
  std::int32_t action = ACTION_HOLD_POSITION;
  std::uint32_t actionTime = 0;
  std::uint32_t orderTime = 0;
  std::int32_t previousOrder = FOLLOW_WAYPOINTS;
  std::int32_t previousAction = ACTION_HOLD_POSITION;
  std::uint32_t waypointLeaveTime = 0;
  float unarmedRange = 0.0f;
  float rangeOverride = 0.0f;
  float engageRange = 0.0f;
  std::uint32_t rangeShrinking = 0;
  float rangeStep = 0.0f;
  CVector3 waypointOffset{};
  // The local player steering the unit (null: none); opaque here, what he
  // gives it is Controls().
  CLocalPlayer* player = nullptr;
  // The controls the player gives (null without a player).
  SoldierControls* Controls() const;
  std::uint32_t scriptMoveTime = 0;
  CHLO* currentTarget = nullptr;
  std::uint32_t counterA = 1;
  // How often a shooter has fired at this unit, and when a friend last
  // called it out (0: never).
  std::uint32_t firedAtCount = 0;
  std::uint32_t calledOutTime = 0;
  std::uint32_t searchBlocked = 0;
  std::uint32_t lastDamageTime = 0;
  CUnit* lastAttacker = nullptr;
  std::uint32_t nextRangeStepTime = 0;
  CVector3 scriptMovePoint{};
  std::uint32_t wanderOnIdle = 0;
  std::uint32_t stanceAIEnabled = 1;
  std::uint32_t heavyWeapon = 0;
  CHLO* coverObject = nullptr;
  std::uint32_t recentFlag = 0, recentFlagTime = 0;
  float arrivalState = 0.0f;
  std::int32_t routeMarker = -1;
  std::uint32_t reportRouteEnd = 0;
  CUnit* nearestEnemy = nullptr;
  // The route arrival word: 0 while the unit still walks its route.
  std::uint32_t routeArrived = 0;
  // The unit's speed (units per second) and the base float the movement
  // step compares with its limits.
  float speed = 0.0f;
  float moveValue = 0.0f;
  // A word the movement step tests (set on the host).
  std::uint32_t hostMark = 0;
  // Non-zero while the unit shows on the radar this frame (the local side
  // knows of it): set by a unit of the local side for itself and by any
  // unit friendly to the local side for what it holds in awareness;
  // cleared at the start of every frame.
  std::uint32_t radarMark = 0;
  // A unit of the local side marks itself on the radar (once a frame, from
  // the soldier's and the vehicle's update).
  void MarkOwnSideOnRadar();
  // The time a blast flattened the unit (the recovery event waits 3000 ms).
  std::uint32_t flattenedTime = 0;
  std::uint32_t settleTime = 0;
  // The unit's sound bank (null: none).
  const void* soundBank = nullptr;
  // Words the mission script keeps in the unit (the script slots): the
  // script mark and the object followed are ids (-1 none).
  std::int32_t scriptMark = -1;
  std::int32_t scriptValue = 0;
  std::int32_t scriptState = 0;
  std::int32_t spawnGroup = 0;
  float scriptFloat = 0.0f;
  std::int32_t followTarget = -1;
  std::uint8_t followMode = 0;
  // The target the script holds the unit on (slots 399-402, 434, 435), an
  // id (-1 none).
  std::int32_t scriptHoldTarget = -1;
  // The game time the script last marked the unit seen (slot 289).
  std::uint32_t scriptSeenTime = 0;

 protected:
  // Builds the base from the spawn record and its stats record (which may be
  // null); only the soldier's and the vehicle's constructors call it.
  CUnit(const HLOSpawnRecord& record, const void* stats);
  // Construction step 7, also run by ResetToSpawn: the friendly take
  // HOLD_POSITION_AND_LOOK_FOR_TARGETS and ALARMED, the others
  // FOLLOW_WAYPOINTS and SLEEPING.
  void SetInitialOrderAndAlertness();
  // The credit of a kill this unit (the source of the damage) made, outside
  // the base's own bookkeeping: nothing here; the soldier earns experience,
  // counts the kill and speaks.
  virtual void CreditKill(CUnit* victim) { (void)victim; }
};

// Where a unit's level record keeps its own values (the game-object record's
// behaviour block, each -1000.0 when unset): the three vision values, the
// two skill values, the engagement range (metres), the reaction value and
// the reaction delay (seconds).
enum SpawnValue : int {
  SPAWN_VISION_0 = 0,
  SPAWN_VISION_1 = 1,
  SPAWN_VISION_2 = 2,
  SPAWN_SKILL_A = 3,
  SPAWN_SKILL_B = 4,
  SPAWN_RANGE = 5,
  SPAWN_REACTION = 6,
  SPAWN_REACTION_DELAY = 7,
};
inline constexpr float kUnsetSpawnValue = -1000.0f;

// The range value of a spawn record times 100, or 0 for the unset -1000.
float SpawnRangeValue(const HLOSpawnRecord& record);
// The waypoint a spawn record gives (its further id; -1 none).
std::int32_t SpawnWaypoint(const HLOSpawnRecord& record);

// The level's alarm markers and camera 0's point, which FindNearestMarker
// measures (the level start and the cameras set them; null clears the point).
void SetAlarmMarkers(const std::vector<CVector3>& markers);
void SetCameraZeroPoint(const CVector3* point);
// The program-wide script-animation flag of SetScriptAnim.
std::int32_t ScriptAnimFlag();
// The program-wide smooth-stuck switch of the stuck meter (1: the weight is
// 1 - sin(f x 90 degrees); 0: 1 - f).
void SetSmoothStuck(int on);
int SmoothStuck();
