// The soldier: the world object of kind 1 that the object factory makes from
// a soldier kind's stats record (and, for a squad member, a character
// record).  Two state machines run its body: the movement state (the whole
// body: standing, walking, kneeling, lying, climbing, riding, dying) and the
// upper-body state (the arms: lowered, aiming, throwing, reloading, optics,
// radio), both changed only through the rule tables; its stance chooses the
// posture, and its animations come from the animation slots through the
// soldier's state tables.  Main thread only.
//
// Positions are world units (centimetres), y up; rotations are degrees;
// times are game-clock milliseconds.
#pragma once

#include <cstdint>
#include <vector>

#include "units/base/unit.h"
#include "units/soldier/grunt_messages.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/animation/anim_object.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/routes/move_controller.h"

struct AnimEvent;
struct AnimSet;
struct Decal;
class CEffectInstance;
class CHLOVehicle;
class CWeapon;
struct WorldHit;
class CTexture;
struct CharSkinStats;
struct HumanStats;
struct WeaponStats;

// A joint-control record: a matrix the soldier puts on one joint.
using GruntJointControl = JointOverride;

// How near a medi-kit's user a wounded soldier must be (closer than this).
inline constexpr float kMediKitReach = 400.0f;

// The debug bar of a soldier's stuck meter: 30 by 7 pixels at (x, y), filled
// to `fill` (0 to 1) of its width; `drawn` false when it is not shown.
struct StuckMeterBar {
  bool drawn = false;
  float x = 0.0f, y = 0.0f;
  float width = 30.0f, height = 7.0f;
  float fill = 0.0f;
};
// Soldiers this far from the current camera or further show no stuck meter.
inline constexpr float kStuckMeterReach = 7500.0f;

// The soldier's program-wide words (speech and alarm bookkeeping, the shared
// mumble clock, the soldier counter); a level start resets them.
struct GruntGlobals {
  std::uint32_t SoldierCounter = 0;
  std::uint32_t NextMumbleTime = 0;
  std::uint32_t Switches[2] = {1, 1};
  std::uint32_t Times[10] = {};
};
extern GruntGlobals g_GruntGlobals;
// Resets the times and counters of the soldiers' shared words (level start).
void ResetGruntGlobals();
// The two shared clocks of the shout under fire (ResetGruntGlobals runs it).
void ResetGruntShoutClocks();
// The game-wide clocks of the call-outs of what friendly soldiers fire at
// (ResetGruntGlobals runs it).
void ResetGruntCallOutClocks();
// Forgets what the player's ground-lights trace last wrote, so that a new
// level's first line is written even where its ground has the old one's
// address (ResetGruntGlobals runs it).
void ResetGroundLightsTrace();

// The head-room check of the stance setters: whether a move of (0, 150, 0)
// from the soldier's position is blocked, with the controller mode given.
// The default asks the soldier's movement controller; tests put a probe of
// their own in its place (null restores the default).
using HeadRoomProbe = bool (*)(class CHLOGrunt* soldier, int mode);
void SetHeadRoomProbe(HeadRoomProbe probe);

// The damage feedback a soldier with a controlling player gets: the
// player's view flashes in the colour for the duration and the controller
// rumbles.  A sink set here takes it instead (tests record it); without one
// it goes to the player's own view effects and controller.
struct DamageFeedback {
  int Player = 0;            // the local player's index
  int FlashMs = 0;           // never below 0
  std::uint8_t Red = 255, Green = 0, Blue = 0;
  int RumbleEffect = 16;
  float RumbleStrength = 1.0f;
};
using DamageFeedbackSink = void (*)(const DamageFeedback& feedback);
// Test seam.
void SetDamageFeedbackSink(DamageFeedbackSink sink);
// 500 ms less 750 ms per fraction of the maximum health taken (the fraction
// at most 1), never below 0: a hit of two thirds or more does not flash.
int DamageFlashDuration(float amount, float maxHealth);

// The soldier's statistics counters that damage raises.
enum SoldierCounter : int {
  SOLDIER_COUNTER_SHOTS = 0,          // rounds fired (not with knife or fist)
  SOLDIER_COUNTER_HITS = 1,           // hits made (not with knife or fist)
  SOLDIER_COUNTER_HEAVY_HITS = 2,     // of them on a soldier's head
  SOLDIER_COUNTER_SOLDIER_HITS = 3,   // of them on a soldier's body
  SOLDIER_COUNTER_WEAPON_KILLS = 4,   // enemy soldiers killed, not by a blast
  SOLDIER_COUNTER_BLAST_KILLS = 5,    // enemy soldiers killed by a blast
  SOLDIER_COUNTER_HITS_TAKEN = 6,
  SOLDIER_COUNTER_FRIENDLY_HITS = 7,  // hits made on soldiers of his own side
};

class CHLOGrunt : public CUnit {
 public:
  // Builds the soldier (the construction steps, see the source) from its
  // spawn record, its soldier kind (null allowed) and an optional character
  // record (null for an ordinary soldier; squad members get theirs later).
  CHLOGrunt(const HLOSpawnRecord& record, const void* stats, const void* character = nullptr);
  ~CHLOGrunt() override;

  // --- Slots ------------------------------------------------------------------------------
  // The per-frame step: the unit base step and the two state steps (the rest
  // of the soldier's frame comes with its think and move step).
  void Update() override;
  bool IsFriendly() override;
  bool IsEnemy() override;
  int AcceptsSphereEvent(const void* event) override;
  float GetSphereEventScale() override { return sphereEventScale; }
  void SetWaypoint(std::int32_t index) override;
  void ResetToSpawn() override;
  bool IsCivilian() override;
  bool CanFight() override;
  int Can(int capability) override;
  void GetFacing(CVector3* out) override;
  int GetJointPoint(int joint, CVector3* out) override;
  int IsOnLadder() override;
  int GetStateCode() override { return squadWord; }
  // The ladder-top step: a soldier on its ladder that has climbed to the
  // ladder's top, in a state that may step off the top, steps off there;
  // one climbing down that has reached the foot steps off at the foot.
  void ResumeState() override;
  int HasWeaponInHand() override;
  int RequestState(int event) override;
  CInventoryItem* GetCurrentItem() override;
  void SetFlag100(int on) override;
  int HasFlag100() override { return (unitFlags & UNITF_FLAG_100) != 0; }
  float GetTurnRate() override;
  CUnit* GetLeader() override { return leader; }
  CInventoryItem* GetMountedWeapon() override;
  float GetHealthFraction() override;
  // Slot 44: the maximum speed, then the current speed grown by the
  // acceleration (never beyond the maximum); an enemy's legs follow it.
  void UpdateMoveSpeed(float acceleration) override;
  bool IsRiding() const override { return vehicle != nullptr; }
  // The heading a seated soldier faces: a gunner where its gun points, any
  // other rider along its seat.
  float SeatHeading() const;

  // The scheduler's steps (the soldier's scheduled think comes with its
  // frame; the stance think runs here already).
  void EveryFrameStep() override;
  void PreThink() override;

  // --- Movement and upper-body state steps ----------------------------------------
  // The upper-body table's cell (event, upperBodyState): -1 refuses (0, and
  // nothing changes); refused as well while the movement state takes the
  // whole body.  Otherwise the state is entered and 1 answered.
  int RequestUpperBodyState(int event);
  // The per-frame movement step: every event 0..106 with a trigger, in rising
  // order, against the current state, entering each state whose trigger
  // holds (so that transitions chain); then the idle variation and the
  // state's animation.  May move `position` (the ladder's top).
  void StepMovementState(CVector3* position, CVector3* rotation);
  // The per-frame upper-body step over events 0..25.
  void StepUpperBodyState();
  // Asks one random idle variation when one is due.
  void TryIdleVariation();
  bool IsIdleVariationDue();
  bool IsVehicleChatterDue();
  bool IsAimingMovementState() const;
  bool WantsToAim();
  bool IsUsingBinoculars();
  bool IsUsingLaserDesignator();
  bool IsUsingNightVision();
  bool IsUsingDetonator();
  bool IsUsingRadio();
  bool IsPlayerInputBlocked(int ignoreFourthPopup);
  bool IsMenuBlockingInput(int ignoreFourthPopup);
  bool IsVehicleGunner() const;
  bool CanLeaveVehicle() const;
  bool IsHoldingFire();

  // --- Animation lookup and state entry ------------------------------------------------
  // Kind 0: a movement animation by index (MoveAnim), through the alertness
  // and wound rules, the animation-set table and the knife's slots; kind 1
  // the animation of a slot; kind 2 a weapon animation of the item in hand
  // (0 aim .. 5 prone reload); kind 3 the override animation; others null.
  AnimSet* GetAnimation(int index, int kind);
  // The slot a movement animation index gives (the same rules as kind 0).
  int GetAnimationSlot(int index);
  bool StateAllowsWeapon() const;
  std::int32_t GetStateAnimationSlot() const;
  void SetMovementState(int state);
  // Plays the state's animation with its end mode; with `restart` 0 the
  // playing animation is kept when it is already the state's, and calm
  // friendly soldiers vary their idles.
  void PlayMovementAnim(int state, int restart);
  void SetUpperBodyState(int state);
  void PlayUpperBodyAnim();
  // Sets the lower-body channel's rate to the animation's own times the
  // factor (1.0 or more: its own rate; 0 or less: nothing).
  // Puts the full-body clip `ms` milliseconds into its playback (at most at
  // its last key; while it blends in, where the blend ends).
  void PlaceFullBodyClip(float ms);
  // Puts the arms' clip at its last key (while it blends in, where the
  // blend ends): a remote soldier's weapon comes up at once for his shot.
  void PlaceUpperBodyClipAtEnd();
  void SetAnimSpeedScale(float factor);
  void ResetAnimSpeed();
  std::int32_t GetMovementClass() const;
  // The animation set of what the soldier holds (0 with nothing in hand).
  void SetHandAnimationSet();

  // --- Stance ------------------------------------------------------------------------
  int SetStance(int stance, int probe);
  int ApplyStance(int stance, int probe);
  int RequestStance(int stance, int probe);
  // Whether the head room above the soldier is blocked (the shared check).
  bool HeadRoomBlocked(int mode);

  // --- Speech and small questions -------------------------------------------------------
  // Speaks `sample` (or `alternative` while holding fire or forced).
  void Speak(int sample, int alternative, int playerOnly, int aliveOnly, int positional, int forceAlternative);
  // A two-line exchange with a second soldier, streamed as one.
  void SayExchange(int line, int alternativeLine, CHLOGrunt* second, int secondLine, int secondAlternativeLine);
  // 255, 63 or 0: the blink of a speaking soldier's entry.
  int GetTalkBlinkAlpha() const;
  // The calm enemy's idle mumble (run from the senses step).
  void Mumble();
  // Squared distance to the nearest soldier of the local side, or a large value.
  float NearestLocalSoldierDistanceSquared() const;

  // --- Construction helpers and small operations -----------------------------------
  // Clears the transient state (used by construction and the reset to spawn).
  void ResetTransientState();
  void SetBodyScale(float height, float width, int remember);
  void RestoreBodyScale() { SetBodyScale(bodyHeightScale, bodyWidthScale, 0); }
  void SetCharacterSkin(const CharSkinStats* skin);
  // The flash and rumble of a hit, for a soldier a local player controls.
  void PlayDamageFeedback(float amount, CHLO* source);
  // A comrade calls out when this friendly soldier falls: the first other
  // living soldier of its side within 2000 units whose voice is silent and
  // that no player controls (in a network game one of the same team that is
  // not recently dead).  Nobody calls out for a soldier a player controls.
  void FindNearbyListener();
  void FindNearbyTeamListener();
  void KillQuietly();

  // --- Boarding and leaving vehicles (grunt_boarding.cpp) -------------------------------
  // Boards the vehicle in the role at the seat (-1: the vehicle's choice):
  // the mission plug-in is asked first (event 26, which may refuse even a
  // forced boarding); in a network game an unforced call only passes the
  // request on.  1 when boarded (or passed on), 0 when refused.
  int EnterVehicle(CHLOVehicle* target, int role, int seat, bool forced);
  // Leaves the vehicle at a free exit point (event 28): the vehicle's crew
  // removal decides; 0 when refused, blocked or passed to the network.
  int ExitVehicle(bool check, bool forced);
  // Moves the soldier aboard to another seat of his vehicle, in that seat's
  // role and pose (the vehicle's MoveCrewMember decides).  0 when refused:
  // not aboard, dead (unless forced), the seat outside the crew or taken.
  // In a network game an unforced call on a client only asks the host,
  // which moves him and tells the clients.  1 when moved (or asked).
  int ChangeSeat(int seat, bool forced);
  // Boards the first vehicle players may board whose boarding radius holds
  // the point in front of the soldier.
  int EmbarkNearbyVehicle();
  // The vehicle EmbarkNearbyVehicle would board (null: none in reach, or
  // the soldier is aboard already), with the role and seat it offers.
  CHLOVehicle* FindVehicleToBoard(int* role, int* seat);
  // What a soldier that left a vehicle takes up again (its hidden model,
  // body scale, item in hand, instance flags).
  void AfterVehicleExit();
  // The pose of a soldier out of its seat: the leaving event of the
  // movement rules, standing where they refuse it.
  void TakeLeavingPose();
  std::int32_t vehicleRole = 3;  // CrewRole; 3 not aboard
  std::int32_t vehicleSeat = -1;
  std::uint32_t vehiclesDestroyed = 0;

  // --- Turret gunner (grunt_gunner.cpp) ----------------------------------------------------
  // The weapon mount of the soldier's seat (from the item in hand or the
  // seat), -1 when none.
  int SeatWeaponIndex() const;
  // Where the gun of a gunner's seat fires from and the way it points (the
  // mount's connector as the gun has turned); false for a soldier who mans
  // no gun.
  bool SeatWeaponAim(CVector3* position, CVector3* direction);
  // Turns the seat's mount by the signed difference from the rotation's
  // heading to the wanted heading, keeping its pitch.
  void TurnMountTowards(const CVector3& rotation, const CVector3& wanted);
  // A riding AI gunner's step in place of the action runner: target, cue,
  // then a sweep between the mount's limits while the hunt lasts.
  void GunnerScanStep(const CVector3& position, const CVector3& rotation, CVector3* aimPoint,
                      CVector3* wantedAngles);
  void EndGunnerHunt();
  // How far a rider's gun sweeps each frame: 9 degrees in a tracked vehicle,
  // else 4.5.
  float GunnerSweepStep() const;
  // The gunner's animation frame follows the mount's elevation.
  void UpdateGunnerPose();
  std::uint32_t cueEndTime = 0;
  std::uint32_t gunnerHuntsEnded = 0;

  // --- Collisions: view probe, landing, run over (grunt_collisions.cpp) -----------------------
  struct GruntViewProbe {
    CVector3 origin{};   // the head's point the polygons must face (world)
    CVector3 pushOut{};  // from the nearest polygon towards the probe (world)
    float lookAtLimit = 3.4028235e38f;
  };
  // The polygon callback of the view probe (its query's context is the probe).
  static void ViewProbeCallback(struct PolygonQuery* query, const struct BspPolygon* polygon, const float* plane);
  // The end of a fall with the controller's impact value.
  void OnLanding(float value);
  // The movement controller's event callback: a landing of the soldier
  // that is its context (any other object is ignored).
  static void OnControllerEvent(void* context, float value);
  // The client step's head-room blocker: the level's marker plate stood up
  // where the head would enter the wall the view probe found (facing its
  // push-out direction), in the collision list of the soldier's root and
  // solid for the pull; the marker, or null without one.
  CEnvInstance* PlaceHeadRoomBlocker(const CVector3& position, CEnvInstance* root);
  // The environment's marker plate, where it was put last, added to the
  // collision list of `root` and made collidable; the marker, or null
  // without one (or without a root).
  CEnvInstance* PutMarkerInTheWay(CEnvInstance* root);
  // The marker taken off the collision list of `root` again, not collidable.
  static void TakeMarkerOutOfTheWay(CEnvInstance* marker, CEnvInstance* root);
  // The ground under `at` found again (the controller met the blocker): a
  // line from 10 above down to the floor; its instance and surface kept.
  void RefindGround(const CVector3& at, CEnvInstance* root);
  // The think step's collision move of a soldier on foot: from `position`
  // by the controller's velocity through the world, sliding along what it
  // meets, then with its feet on the ground below (falling where there is
  // none near, a landing told to OnLanding); `position` becomes the place
  // reached.
  void GroundStep(CVector3* position);
  // What the body stands on after the movement controller's move, or null:
  // the crawl marker left solid under the last lying body is never a ground
  // (taken as one it would hide the items lying on the ground under it and,
  // a top-level instance of its own, take the soldier out of his zone).
  CEnvInstance* GroundAfterMove() const;
  // The instance hit callback and what a hit by another object means.
  static int OnInstanceHitCallback(CEnvInstance* instance, float amount, CEnvInstance* other);
  int OnInstanceHit(float amount, CHLO* other);
  GruntViewProbe viewProbe;
  float lastLandingValue = 0.0f;
  float lastImpactValue = 0.0f;

  // --- Ladders and switches (grunt_world_use.cpp) -------------------------------------------
  // The nearest ladder end within reach (100) and, at the bottom, facing the
  // ladder within 45 degrees (unless forced), whose climb event is allowed.
  bool CanClimbLadder(struct LadderEnd* end, bool forced);
  int ClimbLadder(const struct LadderEnd& end);
  // Cuts a height to the top of the ladder in use (a climber's feet stop at
  // the top connector); no ladder in use leaves it as it is.
  void ClampToLadderTop(CVector3* v) const;
  // The movement event and, when allowed, the soldier placed 100 from the point facing the rotation.
  int RequestStateAt(int event, const CVector3& point, const CVector3& rotation);
  class CSwitch* FindUsableSwitch();
  // The door within 200 of the point 100 in front of the soldier (the
  // nearest): opened when shut, shut when open; null when none is there.
  class CHLODoor* UseNearbyDoor();
  // The nearest door within 200 of the point 100 in front of the soldier
  // that `accept` takes (every door without it), or null.
  class CHLODoor* FindDoorInFront(bool (*accept)(const class CHLODoor& door) = nullptr);
  // The end of an item's use on `useTarget` (a key turned in its door): the
  // item put away, the lock table's doors of the pair (item, target)
  // unlocked, the target forgotten.
  void FinishItemUse();
  // An open door farther than 200 from the soldier shuts; a shut one whose
  // open point lies within 200 of it opens.
  void UpdateDoorByDistance(class CHLODoor* door);
  // On a route: when the marker the soldier heads for is another than its
  // current one and both are door markers, the shut (or shutting) door
  // whose route links join them is opened.  Answers that door, else null.
  class CHLODoor* OpenDoorOnRoute();
  bool IsDeadAndExpired() const;
  bool IsRecentlyDead() const;
  bool IsJustKilled() const;
  void ScheduleDeathFollowUp();
  void ClearDamageRecord();
  // The soldier's animated object, or null without a visual.
  CAnimObject* GetAnimObject() const;
  const HumanStats* GetHumanStats() const;
  // Whether the full-body channel has finished (stopped) or reached its end.
  bool FullBodyAnimFinished() const;
  // The arms' channel (1) is idle or has played to its end.
  bool UpperBodyAnimFinished() const;

  // The kill credit of a soldier of the local side (experience, counters, speech).
  void CreditKill(CUnit* victim) override;

  // --- Inventory: items and weapons carried (grunt_inventory.cpp, grunt_pickup.cpp) ---
  // Adds an item (ammunition merges into its weapon, a duplicate weapon's
  // rounds into the one held, medi-kits pool); answers what now holds it,
  // or null.  `initial` marks the starting inventory (duplicates reported,
  // nothing selected); `noSelect` keeps the hand as it is.
  CInventoryItem* AddItem(CInventoryItem* item, int initial, int noSelect);
  // Takes an item out (never a medi-kit or grenade); with placeInWorld it
  // lies at the soldier's ground, shown and collidable.  1 when removed.
  int RemoveItem(CInventoryItem* item, bool placeInWorld, bool forced);
  // Takes a medi-kit whose last unit was used out of the inventory (the one
  // way a medi-kit leaves it) and resets the player's camera; 1 when taken,
  // 0 when the soldier does not carry it.
  int RemoveUsedUpMediKit(CInventoryItem* kit);
  // Throws an item a little way in front (or puts an armed charge down with
  // `placed`); 1 when dropped.
  int DropItem(CInventoryItem* item, int placed);
  void DropAllItems(int keepFists);
  // Puts an item (null: nothing) in the hand.
  void SelectItem(CInventoryItem* item, bool forced);
  // The animation object's connector an item is carried on (its record's
  // connector name), -1 none.
  int HandConnectorOf(const CInventoryItem* item);
  // The item in hand's model drawn on its connector again; the connector, or
  // -1 when nothing is shown (no item, fists, no connector).
  int ShowItemInHand();
  // The item in hand's model taken off its connector (the item stays in
  // hand) and put back; the network state's shown bit follows.
  void HideWeaponModel();
  void ShowWeaponModel();
  void SelectPreviousItem();
  bool HasUsableItem(bool skipKnives);
  CWeapon* FindWeaponOfClass(std::uint32_t weaponClass);
  CInventoryItem* FindItemById(std::int32_t id);
  CWeapon* FindSameWeapon(const CWeapon* weapon);
  CWeapon* FindWeaponForAmmo(const CInventoryItem* ammo);
  CInventoryItem* FindAmmoForWeapon(const CWeapon* weapon);
  CInventoryItem* GetMediKit();
  int InventoryCount() const;
  // Makes an item of a stats record and adds it (the starting inventory).
  CInventoryItem* CreateInventoryItem(const void* stats, int count = 1);
  // The items of the soldier kind's "UnitWpns.txt" rows, then the level
  // record's own items (the first of them in hand when its name is given),
  // then, with the hand still empty, the weapon in hand.
  void GiveStartingItems();
  // The level record's own items: each link names an item or weapon record
  // with its stats kind and a count.  One that names no record is left out
  // with a message; the rest are made.
  void GiveLevelItems();
  void SetFaceItem(CHLO* item);
  bool GetFaceItem(CHLO** out) const;
  void CheckNightVision();
  // Picking up what lies in the world within 160 units, on the same ground.
  void PickUpItem(CInventoryItem* item);
  void PickUpAllInReach();
  CInventoryItem* FindNearestPickup();
  // Whether the inventory holds the object of that id, or the item itself.
  bool HasItemWithId(std::int32_t id) { return FindItemWithId(id) != nullptr; }
  CInventoryItem* FindItemWithId(std::int32_t id) { return FindItemById(id); }
  // Every ammunition item that fits a weapon carried is emptied into it
  // (magazine size times the pack's rounds) and its slot cleared.
  void MergeAllAmmo();
  // The player control's partners (grunt_player_queries.cpp), single player
  // only, null when there is none: the soldier a medi-kit in hand may treat
  // (under the aim in the first-person view, else the nearest of the own
  // side; closer than 400, below full health, not dead and expired, not of
  // unit-stats type 5); the dead soldier to take items from (closer than
  // 200); the living squad mate to give items to or take them from (closer
  // than 200, while item exchange is switched on).
  // A gunshot heard at `position` (the gunshot alert's call): recorded -
  // the flag set and the point kept - unless the soldier is a player's
  // (capability 1) or its state word is 11.
  void HearNoise(const CVector3& position);
  std::uint32_t heardNoise = 0;
  CVector3 heardNoisePoint{};
  CHLOGrunt* FindHealTarget();
  CHLOGrunt* FindBodyToSearch();
  CHLOGrunt* FindExchangePartner();
  // The vehicle the soldier sits in moves on wheels or tracks.
  bool IsInLandVehicle() const;
  // The localised label of a seat of the soldier's vehicle: the driver's or
  // passengers' label of the vehicle kind, the weapon's name for a gunner's
  // seat; null on foot, for another role or for a label without text.
  const char* GetSeatLabel(int seat) const;
  // The flight callbacks of a dropped item (callback codes 107 and 102).
  static void DroppedItemFollow(CEffectInstance* effect);
  static void DroppedItemStopped(CEffectInstance* effect, const WorldHit* hit);
  // Launches the flight of a dropped item (a thrown effect that bounces,
  // carrying the item along with the callbacks above) from the start, the
  // zone its line tests begin in; null when the pool has none free.
  static CEffectInstance* LaunchDropFlight(const CInventoryItem* item, CEnvInstance* zone, const CVector3& start,
                                           float speed, float heading, float pitch, CHLO* owner);
  std::uint16_t bodyArmour = 0;
  std::uint16_t headArmour = 0;
  std::uint32_t itemSelectTime = 0;
  std::uint32_t netStateFlags = 0;
  std::uint32_t lastThrowTime = 0;
  std::uint32_t startingItemsOwed = 0;
  // The level record's item links, kept until the starting items are given.
  std::vector<HLOStatsLink> levelItems;

  // --- Ground fit, collision shape, torso and head, small operations --------------------
  // (grunt_ground.cpp, grunt_turning.cpp, grunt_operations.cpp)
  // Tilts a lying body (posture class 0) or a dead one to the ground under
  // its head and feet; a lying soldier on ground steeper than 35 degrees
  // kneels.  Places the environment's marker instance (lying branch).
  // 1 when a lying soldier found ground under all three body points.
  int FitBodyToGround();
  // The movement controller's spheres and the instance's dynamic collision
  // box by posture (two spheres and the kneeling box for a friend standing
  // or kneeling; one sphere and the posture's box for an enemy).
  void UpdateCollisionShape();
  // A blocked walker gets a lift (the controller's target (0, 400, 0)) when
  // the way 50 units ahead is free at hip height; at most every second call.
  void TryStepOver(const CVector3& direction);
  CMoveController* GetMoveController() { return &moveController; }

  // Slot 46 (the soldier's aim-pitch clamp) on the rotation's first angle.
  void ClampHeadPitch(CVector3* rotation, float factor) override;
  // The pitch clamp: [-50 x scale, 50 x scale], one end replaced by the
  // torso's pitch while the aim elevation of the soldier kind is low.
  float ClampAimPitch(float angle, float scale);
  // The per-frame turn of torso and head toward their desired rotations at
  // the rates of the rules (see the source); rebuilds both joint matrices.
  void TurnTorsoAndHead();
  void SetDesiredTorsoRotation(const CVector3& rotation);
  void SetLookRotation(const CVector3& rotation);
  // Puts the soldier `distance` units from the point on the side opposite
  // the rotation's facing and turns it to the rotation.  keepHeight keeps the
  // soldier's own height; direct moves the instance without the ground drop.
  using CHLO::PlaceAt;
  void PlaceAt(const CVector3& point, float distance, const CVector3& rotation, int keepHeight, int direct);
  // The same, only when the ground below the new point lies within 20 units
  // of it (1 moved, 0 not).
  int PlaceAtOnGround(const CVector3& point, float distance, const CVector3& rotation, int keepHeight, int direct);

  // The soldier's body rotation offset (added to the world object's
  // rotation; named apart from the world object's own Get/SetRotation).
  void GetBodyRotation(CVector3* out) const { *out = bodyRotation; }
  void SetBodyRotation(const CVector3& rotation);
  float GetAimSteadiness();
  float GetRemainingTorsoTurn() const;
  void ClearBodyRotations();
  void ClearFacing() { facingWord = 0; }
  std::uint32_t GetFacingWord() const { return facingWord; }
  static void RequestRerouteAll();
  bool IsBadlyHurt();
  bool IsWoundedForHealing();
  bool StateHasAimMode1() const;
  bool StateHasAimMode2() const;
  int CountVisibleTargetJoints() const;
  bool AnyTargetJointVisible() const;
  // The visible target joints over 21 (so 19 seen reads 19/21); 1.0 when
  // the target is not a soldier.
  float GetTargetVisibility() const;
  CHLOGrunt* GetNextOnSide(bool wrap);
  CHLOGrunt* GetPreviousOnSide();
  void ResetMovementState();
  void LeaveLadder();
  // A random living soldier of a side hostile to this one's (null when
  // none); with sameRegion only those in the same script region.
  CHLOGrunt* PickRandomEnemy(bool sameRegion);
  bool MayFireNow();
  void SetFormationToHere();
  bool IsPlantingDone();
  // A charge in hand whose trigger is held while he kneels to set it (unit
  // flag 0x40): what a death interrupts and the view's setting bar shows.
  bool IsSettingCharge() const;
  // (game time - plantStartTime) over the adjusted use time, at most 1.0;
  // 1.0 when that time is 0 or less (never a division by zero).
  float GetPlantingProgress();
  void AssignSquadId();
  // The stuck meter's bar of the health-bar display: where it stands on the
  // screen (its left edge 32 pixels left of where the point 100 above the
  // soldier falls) and how full it is (the meter times 50 out of 100, full
  // from a meter of 2.0 on); not drawn 7500 units or more from the current
  // camera, off the screen or without a camera.
  StuckMeterBar GetStuckMeterBar();
  void DrawStuckMeter();
  // Every soldier's bar of sides 0 to 3.
  static void DrawAllStuckMeters();

  // Fields of this block (stepOverPending, rotationChanged, pendingRoute and
  // pendingFormation are the frame's, below).
  CGroundProbe heightProbes[3];    // downward height tests, one per body point
  CGroundProbe surfaceProbe;       // the ground under the feet (LookUpSurface)
  CGroundProbe segmentProbes[3];   // segments from the body's centre to a body point
  CVector3 bodyRotation{};         // the body rotation offset
  CVector3 torsoRotation{};
  CVector3 desiredTorsoRotation{};
  CVector3 headRotation{};         // current; the desired one is the unit's desiredHeadRotation
  std::uint32_t networkTurnFlags = 0;  // 0x20 torso, 0x10 head: update even without a difference
  std::uint32_t alertTime = 0;     // the last time the soldier was alerted (head turns at a quarter 10 s after)
  // Whether the soldier faces its target (worked out by the scheduled think).
  std::uint32_t facingWord = 0;
  std::uint32_t plantStartTime = 0;
  std::int32_t collisionBox = -1;  // the biped box last given to the visual (0 prone, 1 kneel, 2 stand)
  CVector3 markerPosition{};       // where the lying branch last put the marker instance
  CVector3 markerRotation{};
  // Soldier values no stats column gives: the aim elevation (below 15 the
  // torso's pitch bounds the aim), the health fraction below which the
  // soldier counts as badly hurt, and the least missing health worth a heal.
  float aimElevation = 90.0f;
  float retreatThreshold = 0.25f;
  float healingStep = 25.0f;
  // --- Awareness and senses (grunt_awareness.cpp, grunt_senses.cpp) -------------------
  // The scheduler's target search is the unit's awareness update.
  void TargetSearch() override { UpdateAwareness(); }
  // Movement states 35, 36, 101 and 102 count as down besides death.
  bool IsDown() override;
  void OnNoticing(CHLO* object) override;
  void OnTargetLost() override;
  void OnNewEnemy(CHLO* object) override;
  void OnTargetChanged() override;
  int WeaponCanHurt(CHLO* object) override;
  int WeaponClassInHand() override { return HandWeaponClass(); }
  void ForgetObject(const CHLO* object) override;
  // The scheduler's AI think is the senses step (GruntSenses).
  void AIThink() override;
  // Dust kicked up at the feet of a walker (or around a crawler) on a
  // surface that raises dust.  1 when a particle was spawned.
  int KickUpDust();
  // A posted soldier turns to the next heading of its look pattern.
  void UpdateLookPattern();
  // A fire-at-will follower's random turn away from its leader's facing.
  void UpdateLookAroundOffset();
  // Enemy soldiers notice their dead and the killers nearby, or a squad
  // mate's alarm; 1 when the soldier reacted.
  int NoticeCorpse();
  // A random other living soldier of the own side on the same ground (null
  // when there is none).
  CHLOGrunt* PickRandomSquadMate();
  // The weapon upkeep while the soldier has no target: a weapon that wants
  // reloading is reloaded.
  void IdleWeaponUpkeep();
  std::uint32_t sensedThisFrame = 0;

  // --- Squad, formation, calls, retreat and commands ---------------------------------------
  // (grunt_squad.cpp, grunt_calls.cpp, grunt_retreat.cpp, grunt_commands.cpp)
  // The unit's route and hunt questions, answered for a soldier.
  bool IsDestinationInView(const CVector3& point) override;
  void SayRouteResult(int found) override;
  bool HasPendingRoute() override { return pendingRoute != 0; }
  bool HuntEngaged() override { return engagedWord != 0; }
  bool HuntHoldCheck() override { return IsHoldingFire(); }
  // Slot 36 for a soldier: the target hold; slot 37 the follower step;
  // slot 38 the squad check; slot 39 the formation; slot 32 whether a
  // follower's route ends near its slot; slot 34 whether it is at its slot.
  void FollowRouteStep() override { HoldForTarget(); }
  void FollowLeaderStep() override;
  int ScanNearbyUnits() override { return IsSquadStretched() ? 1 : 0; }
  void UpdateFormation() override;
  int IsAtFormationRouteEnd() override;
  int FollowLeader() override;
  void HoldForTarget();
  bool IsSquadStretched();
  // The point of formation slot 0-2 about this soldier as leader; 0 for a
  // slot out of range.
  int GetFormationSlotPosition(int slot, CVector3* out);
  void MoveToFormationPosition(const CVector3& position);
  // One step of the turn toward the target, on the heading being built (or
  // the soldier's own when null); 1 while it works, 0 when it cannot.
  int TurnToFaceTarget(CVector3* rotation = nullptr);
  void SetMoveVelocity(float speed, float vertical);
  int AddSquadLink(CHLOGrunt* soldier);
  void RemoveSquadLink(CHLOGrunt* soldier);
  void ClearSquadLinks(int releaseFollowers);
  int CountSquadLinks() const;
  void ClearFollowersFlag();
  void SetLeader(CHLOGrunt* newLeader);
  int AddFollower(CHLOGrunt* soldier, int announce);
  void DismissFollower(CHLOGrunt* soldier, int announce);
  void CallSquadRegroup();
  void CallSquadHold();
  // This soldier leaves its leader and leads the other living members of its
  // squad that no local player steers and that ride no vehicle (a member
  // aboard keeps its seat); answers how many follow it now.
  int TakeSquadLead();
  void ClearCall();
  void UpdateCall();
  bool HasSquadMateNear(CHLOGrunt* soldier);
  CHLOGrunt* GetPointedSoldier(int onlyFriends);
  CHLOGrunt* FindSoldierInView(float range, int includeOthers);
  CHLOGrunt* GetCommandTarget();
  void LeaveVehicleIfEmpty();
  bool SurrenderToNearestEnemy();
  void ApplyImpact(float strength);
  void RaiseRecoveryMeter();
  int BackOffFromTarget();
  int FindEscapePoint(CVector3* point, bool* havePoint = nullptr);
  void SetFireAtWill(int on);
  void ToggleFireAtWill(CHLOGrunt* squadMate);
  void ToggleSquadFireAtWill(int all);
  void PlayRegroupCall();
  void PlayHoldCall();
  void ResetAimRotation();
  void ScheduleRespawn(const CVector3& position, const CVector3& rotation, float healthPercent, std::uint32_t delay);

  // --- Multiplayer characters (grunt_multiplayer.cpp) -------------------------------------
  // Makes a soldier for a network game: the kind `statsName` (null: the first
  // soldier kind of the stats) on `side` at `position` (null: the origin),
  // its visual the character record's model; null without a record.  The
  // soldier takes its lights from its ground and its instance gets flag 0x400.
  static CHLOGrunt* SpawnSoldier(const HumanStats* character, int side, const char* statsName,
                                 const CVector3* position);
  // Dresses and equips the soldier as the multiplayer character (role 0-3)
  // of the army: the skin (index below 8 of the army's skin table for the
  // role), the character's items (taken on the host from the free objects
  // of the world, see GiveMPWeapons) and the army's voice bank.
  void SetMPCharacter(int character, int army, int skinIndex);
  // SetMPCharacter without the items: the skin, the equipment and the voice.
  void DressMPCharacter(int character, int army, int skinIndex);
  // Drops everything but the fists; on the host (or outside a session)
  // takes for each item of the character's list a free object of that
  // record from the world: an item with quantity 0 then its initial
  // quantity, a weapon with its list quantity, loaded.  The first item taken
  // goes into the hand.  Answers how many were taken.
  int GiveMPWeapons(int character, int army);
  // Takes one item of the character's kit (held already or added now) and
  // gives it the kit's quantity: a gun its magazines, loaded, a grenade or
  // charge its count, a medi-kit its pack.  The item that holds it, or null.
  CInventoryItem* TakeMPKitItem(CInventoryItem* item, int count);
  // The quantity of `record` in the character's kit of the army (0: not in it).
  static int MPKitCount(int character, int army, const void* record);
  // The character and army of the player whose slot this soldier is (the
  // team and character it plays next when `next`); false for a soldier of
  // no slot or outside a session.
  bool MPPlayerKit(bool next, int* character, int* army) const;
  // The quantity of the item's record that the kit of this soldier's
  // player allows (0: the kit does not name it, or no player's soldier).
  int MPKitAllowance(const CInventoryItem* item) const;
  // The host tells every machine what a player's soldier now carries (the
  // loadout message of its slot); nothing on a client, outside a network
  // game or for a soldier of no slot.
  void AnnounceMPInventory();
  void Respawn();

  CHLOGrunt* squadLinks[3] = {nullptr, nullptr, nullptr};
  std::uint32_t lastSquadCheckTime = 0;
  std::uint32_t lastLargeTurnTime = 0;
  std::uint32_t engagedWord = 0;        // set by the combat think while the soldier engages
  float recoveryMeter = 0.0f;
  CVector3 fleePoint{};
  std::uint32_t routeReports = 0;       // route reports spoken, and the last line (tests, debug)
  std::int32_t lastRouteReport = 0;
  std::int32_t lastFormationAssignment = -1;  // of the six three-follower assignments
  CVector3 escapeCandidates[8] = {};   // the candidates the last escape search tried

  // --- The frame: per-frame update, scheduled think, think and move, actions ----------
  // (grunt_process.cpp, grunt_think.cpp, grunt_actions.cpp, grunt_use_step.cpp)
  bool TargetSearchDue() override { return MaySearchForTargets() != 0; }
  // Asks movement event `event` through RequestState (and traces it).
  int AskMovementEvent(int event);
  // Whether the movement table has a cell for the event in the current state.
  bool IsMovementEventAllowed(int event) const;
  bool IsDormant() const;
  int UpdateDormancy();
  CHLO* ReactToNearMiss();
  void ShoutUnderFire();
  int MaySearchForTargets();
  int IsBodyAtRest() const;
  void UpdateHeavyWeaponFlag();
  void ForgetDeadTargets();
  void StartPendingRoute();
  // Whether the weapon in hand reaches the target: within its record's
  // range, and for a vehicle only an anti-tank weapon; false without one.
  bool HandWeaponReaches(CHLO* target);
  // Whether the weapon in hand is ready to use for this soldier (its use
  // delay has passed); false without a weapon.  Kept in `weaponReady` by
  // the scheduled think.
  bool IsWeaponReady();
  // Removal of a soldier no longer needed: begun (pending, first frame,
  // time stamped), cancelled (active again, search on), and the scheduled
  // think's step, which on its first frame switches the target search off
  // and drops the cue, then deactivates the soldier once more than 6000 ms
  // have passed both since he was last drawn and since the removal began.
  void BeginRemoval();
  void CancelRemoval();
  void UpdateRemoval();
  bool IsRemovalPending() const { return removalWords[0] != 0; }
  // Squad chatter of a player's soldier on foot: at most once every 20 s
  // (one game-wide clock) and only within 10 s of his last action, the first
  // other living soldier of his side on foot, walking or running, within
  // his range of his reference point and within 200 of him, speaks line 4056.
  void CallOutComradeAtRange();
  // The carried state's placing: the instance goes where the animation's
  // root has travelled since the state began.
  void PlaceAtAnimationFrame();
  // The think step's lights: the lights of the ground under the feet become
  // the soldier's (a player's soldier tells the debug output).
  void TakeLightsOfGround(bool byPlayer);
  // The switch whose visual is the ground under the feet (a switch plate),
  // -1 for none; the think step works a plate at rest (thrown by this
  // soldier) and, while it moves, asks ResumeState.
  int SwitchPlateIndex() const;
  void WorkSwitchPlate();
  CVector3 carriedAnchor{};
  std::uint32_t carriedAnchorSet = 0;
  void PlayerUseStep();
  void UpdateActions();
  int ShouldAutoAim();
  void PredictJointPosition(std::uint32_t elapsedMs, int joint, CVector3* out);
  // One frame of turning the heading in `rotation` towards wanted.y: 1 once
  // within 2 degrees.
  int TurnTowards(CVector3* rotation, const CVector3& wanted);
  int FaceCurrentTarget();
  void RequestFlee(const CVector3& danger);
  void CheckFlee();
  void HeadStraightTo(const CVector3& point);
  // The item in hand's kind and class through the item links (-1 unknown).
  int HandItemKind() const;
  int HandWeaponClass() const;

  // Words of the frame.
  std::uint32_t dormant = 0;
  float nearestLocalSoldierDistance = 1e7f;
  float nearestCameraDistance = 1e8f;
  std::uint32_t respawnPending = 0;
  std::uint32_t respawnTime = 0;
  std::uint32_t spawnProtectionUntil = 0;
  std::uint32_t groundSettle = 0;
  std::uint32_t groundSettleEnd = 0;
  std::int32_t controlTime = 0;         // ms summed while a local player controls the soldier
  std::uint32_t mapMarker = 0;
  std::uint32_t pendingRoute = 0;
  CVector3 pendingRouteDestination{};
  std::int32_t pendingRouteTolerance = 0;
  std::uint32_t pendingFormation = 0;
  CVector3 pendingFormationPosition{};
  std::uint32_t weaponReady = 0;
  std::uint32_t facingStartTime = 0;
  std::uint32_t fleeRequest = 0;
  CVector3 dangerPoint{};
  float steerValue = 0.0f;
  std::uint32_t specialSurface = 0;
  std::uint32_t stepOverPending = 0;
  std::uint32_t throwPending = 0;
  std::uint32_t nextTargetSearchTime = 0;
  std::uint32_t partnerWord = 0;
  std::uint32_t movedThisFrame = 0;
  std::uint32_t rotationChanged = 0;
  std::uint32_t lastFiredTime = 0;
  float fallHeight = 0.0f;
  std::uint32_t collisionMask = 0;
  CVector3 velocityDirection{};        // a unit vector, or zero while the soldier stands
  void* quadLeaf = nullptr;            // the world quad tree's leaf under the soldier

  // --- Weapon handling, charges, recoil, skills and experience ----------------------------
  // (grunt_weapon_handling.cpp, grunt_skills.cpp, grunt_experience.cpp)
  // The action step's work on the gun in hand: the trigger with its hold
  // gate (mission event 68), the automatic reload's timing, the shotgun's pump.
  void UpdateWeaponHandling();
  // Whether a reload could begin now (nothing changes); StartReload begins
  // one (upper-body event 9, else movement event 77): 1 when it began.
  int CanStartReload();
  int StartReload();
  void PumpShotgun();
  // The grenade leaves the hand from frame 9 of the throw; warnings follow.
  void ReleaseGrenade();
  // Mode 0: a local planting step (arms once the planting time has passed);
  // 1: the arming a network peer asked for.  Other modes do nothing.
  void PlantCharge(int mode);
  int HasDefusingKit();
  // The nearest armed charge of the armed-charge table on this soldier's
  // ground, closer than 150 units; null when none.
  CWeapon* FindNearestArmedCharge();
  // Code 21 begins an interaction (defusing) with the partner, any other
  // code ends it; from player control or a death (fromPlayer 1) in a network
  // game a client only asks the host, and the host also tells the clients.
  void SetInteraction(CHLO* partner, int code, int fromPlayer);
  // Whether the weapon in hand needs and can take a reload now (the
  // player's trigger on an emptied gun, or the automatic reload's time).
  bool ReloadDue();
  // The spent anti-tank weapon in hand leaves the inventory at the end of
  // its throw-aside (soldier flag 0x800 until its hands stop blending).
  void DiscardSpentAntiTank();
  static constexpr std::uint32_t kSpentAntiTankAway = 0x800;
  // The weapon in hand (through the item links' kind), or null.
  CWeapon* HandWeapon();
  std::uint32_t reloadDone = 0;            // the upper-body step's reload-done mark

  // Slot 23: a base value scaled by the soldier's row of the experience
  // table (index 1-3 the level's row, 4-16 the row raised by the skill
  // bonus of the item in hand); other indexes answer the value.
  float GetSkillModifier(int index, float value) override;
  // The skill (a SkillMask bit) the soldier holds for the item in hand; 0
  // when it lacks it or holds nothing.
  std::uint32_t GetItemSkill();
  // The skill the soldier holds for any item he might carry (the inventory
  // pop-up marks each row's); 0 when he lacks it.
  std::uint32_t GetSkillForItem(const CInventoryItem* item) const;
  void AddRecoil(float kick, float angleDegrees);
  void SettleRecoil();
  bool IsRecoilSettled();
  // The most the legs may carry (the state's speed, the follower's catch-up,
  // the skills' factor, wounds) into maxSpeed.
  void UpdateMaxMoveSpeed();

  // Experience: points earned (scaled by difficulty), applied at the end of
  // a mission one level at most a call.
  void AddExperiencePoints(int amount);
  void AwardKill(const WeaponStats* weapon, bool explosion, CUnit* victim);
  void AwardTargetExperience(CHLO* target);
  void ApplyExperience(int maximum);
  void SetExperienceLevel(int level);
  int GetEffectiveExperienceLevel();
  int GetSkillLevelByMask(std::uint32_t mask);
  void RaiseSkill(std::uint32_t mask);
  void SetSkillLevel(int index, int level);
  int GetSkillLevel(int index);
  void AwardMedals(std::uint32_t medalMask, int raiseSkill);
  // The five words a saved game keeps: level, pending points, total points,
  // the career word, medals.
  void SaveExperience(std::int32_t out[5]) const;
  void LoadExperience(const std::int32_t in[5]);
  // Against the squad's snapshot at the mission's start (0 for a soldier
  // that is not of the local side or has no slot).
  bool WasPromoted();
  std::uint32_t GetNewMedals();
  bool HasGainedExperienceLevel();
  bool HasGainedSkillLevel(int index);
  // Display names (the skin's when there is one, else the soldier kind's).
  const char* GetName();
  const char* GetShortName();
  void SetHealthFraction(float fraction);
  float GetMarkerSearchRadius();
  float GetSpeedFactor() const { return speedFactor; }
  // Draws the personal speed factor (construction).
  void DrawSpeedFactor();

  // --- Weapon and grenade choice, aim points (grunt_weapon_choice.cpp) --------------------
  // The unit's reading of "badly hurt" (never for a friend; below half health).
  bool IsUnitBadlyHurt();
  bool IsGrenadeWorthwhile();
  bool IsTargetSafeForGrenade(CHLO* target);
  bool SelectFragOrFlash(int select);
  bool SelectGrenade();
  bool SelectStandardWeapon(int allowExplosive);
  bool HasItem(const CInventoryItem* item) const;
  void ChooseWeapon();
  void ChooseWeaponOffline();
  void ResetAimJoints();
  void ResetAimJointsLow();
  void UpdateAimJoint();
  void StepAimJoint();
  // The aim delay (ms) of an experience level 0-14 (none beyond).
  static std::uint32_t AimDelayOfLevel(int level);
  std::uint32_t grenadeChosen = 0;
  std::uint32_t nextWeaponDecisionTime = 0;
  std::uint32_t grenadesAllowed = 1;       // the grenade-permission word
  std::uint32_t nextAimChangeTime = 0;
  std::uint32_t aimFrameCounter = 0;
  std::uint32_t aimEnabled = 1;
  std::uint32_t lowAimWord = 0;

  // --- Combat operations (grunt_combat.cpp) -------------------------------------------------
  // The factor a shot's spread takes from the shooter: 2.0 while he moves
  // (moved out of his range radius), else by stance (a first-person player's
  // soldier steadier when low).
  float GetStanceFactor();
  // One frame of the turn to turnTargetHeading (540 degrees a second) while
  // unit flag 0x8 is set; the flag clears within 2 degrees.
  void TurnToTarget();
  // The player's target stepped to the nearest aware object on the side
  // asked (1 right), or on the other side when none lies that way.
  void CycleTarget(int right);
  bool NeedsHealing();
  // Pending health healed at 7.5 a second, never more than is pending.
  void ApplyPendingHealing();
  bool MayEngage(CHLO* target);
  // A blow of the knife or fist in hand: 0 nothing struck, 1 damage dealt,
  // 2 a takedown from behind.
  int MeleeStrike();
  // A blow that struck no soldier lands on the first living goat within
  // reach (its middle, 50 above its feet) and in the view cone.
  void StrikeGoat(const CVector3& reach, float amount);
  // Once a frame: the aim at the current target (the lob of a grenade
  // launcher past 1000 units) into the head offset the shot leaves along.
  void UpdateAim();
  // The soldier's aim: the angles (pitch negated, yaw, roll) on top of his
  // heading that his rounds leave along and his head turns to.
  void SetAim(const CVector3& aim);
  bool ShouldAimAt(CHLO* target);
  // Whether combat stamp 0 (fired at), 1 or 2 is set and under 3000 ms old.
  bool HasRecentEvent(int which);
  void UpdateHoldFire();
  bool MayNotFire();
  void ChooseSingleShot();
  bool FriendlyInBlastRadius(CHLO* target, float radius);
  void ShootDecision(CWeapon* weapon);
  void WarnTarget(CHLO* target);
  // A friendly shooter calls out the unit it fires at: the line of the
  // target's kind (a soldier on foot, or the class of the vehicle he rides
  // or that the target is), each kind at most once every 20000 ms
  // game-wide, each target at most once a minute.
  void CallOutTarget(CUnit* target);
  void DisarmCharge();
  // The unit's combat think: pending healing, the shoot decision or the
  // medi-kit, the alertness step.
  void CombatThink();
  std::uint32_t combatStamps[3] = {};
  std::uint32_t shotAt = 0;
  std::uint32_t shotAtTime = 0;
  std::uint32_t singleShotChosen = 0;      // 0 undecided, 1 single shots, 2 not
  std::uint32_t nextShotTime = 0;
  std::uint32_t nextAirShotTime = 0;
  std::uint32_t nextAirAimTime = 0;
  std::uint32_t lobbedLastAim = 0;
  float aimYaw = 0.0f;
  float aimPitch = 0.0f;
  float turnTargetHeading = 0.0f;
  std::uint32_t lastCycleRight = 0;
  float pendingHealing = 0.0f;
  std::uint32_t lastHealingTime = 0;
  std::uint32_t lastMediKitTime = 0;
  std::uint32_t treatedTime = 0;  // when another soldier last treated him with a medi-kit

  std::uint32_t skillMask = 0;             // one bit a skill (SkillMask 1 .. 1024)
  std::uint8_t skillLevels[11] = {};       // by skill index, 0 to 4
  std::uint32_t rank = 12;                 // 12: none
  float recoilTarget[2] = {};
  float maxSpeed = 0.0f;
  float speedFactor = 1.0f;
  char displayName[80] = {};
  // The names the squad-name editor gives him: his name (15 characters) and
  // his second name (8).  Both empty: his skin's first name and surname, else
  // his kind's, stand (GetName, GetShortName, the review's name bar).
  char nameField[16] = {};
  char secondNameField[9] = {};
  // Fills the two fields from the names he goes by (cut to their lengths)
  // unless the editor gave him names already.
  void FillNameFields();
  bool HasGivenName() const { return nameField[0] != 0 || secondNameField[0] != 0; }


  // --- Damage, healing and death (grunt_damage.cpp) --------------------------------------
  // Ordinary damage: friendly-fire and crawl halving, TakeDamage, the camera
  // shake, then the survivor's alert and counter-attack or the death push and cry.
  void Hit(const CVector3& direction, float amount, CHLO* source) override;
  // A blow that kills outright when health is at most the threshold and
  // bursts the body; 1 when it killed.  Never again on a dead soldier.
  bool LethalHit(float threshold, int burstKind, CHLO* source) override;
  // Deactivating a dead soldier raises event 1 (once).
  void SetActive(int flag) override;
  // A noise or sight cue of a unit: alert, and a hostile source taken as a
  // target (the cue's reactions by side, see the source).
  void OnSphereEvent(const void* event) override;
  // 2 clears and 3 sets the breath mark; 1 is a footstep.
  void HandleMessage(std::uint32_t message) override;
  // An animation's message: a footstep (1) leaves a print outside network
  // games, then the message's code goes to HandleMessage.
  void HandleAnimationMessage(const AnimEvent& message);
  // A friendly soldier on ground that takes prints leaves one under the
  // foot the message names (its first component below 0: the left), and
  // dust where the ground raises it.  Answers the print's decal, or null.
  Decal* LeaveFootprint(const AnimEvent& message);
  // The footstep's sound and noise: the sound of the surface underfoot for
  // the gait (crawl, walk, run at 130 or faster) from the footstep bank at
  // the soldier's position, and a running soldier's noise that others hear
  // (not with a knife in hand, nor in network games).  The sound event
  // played, or -1 for none.
  int FootstepSound();
  // A puff of breath in the cold hours while the breath window is open
  // and the soldier was drawn in the last second, at most every 200 ms
  // (once a frame for a friendly soldier).  1 when it puffed.
  int PuffBreath();
  // Heals up to the maximum (0 or less changes nothing); event 11; the
  // wound marks go once above half the maximum.
  void AddHealth(float amount) override;
  // The soldier's damage and the fourteen steps of its death (event 0 once).
  void TakeDamage(float amount, CHLO* source) override;
  // Slot 22 of a soldier: the damage multiplier of a damage kind (1.0 for
  // a number outside 0-19).
  float GetSkillFactor(int kind) override;
  // The dying body's push: the direction normalised, lifted by 0.4-0.5,
  // normalised again, times the speed, as the movement controller's target.
  void PushBody(const CVector3& direction, float speed);
  // A wound mark on the skinned mesh near a world point (not on an
  // invulnerable soldier); one at a random vertex.
  void AddWoundMark(const CVector3& worldPoint);
  void AddRandomWoundMark();
  // Where the next weapon hit struck (the weapon's impact sets it).
  void NoteStrikePoint(const CVector3& worldPoint);
  void StartFlinch();
  // The dust a hard blow raises at the feet (ApplyImpact above 100).
  void KickUpImpactDust(float strength);
  // The cover word: the unit's cover object is let go once the soldier no
  // longer hunts or the object is gone (inactive, or a unit without health).
  void RefreshCoverPoint();
  // The side's alarm step after a cue: at most once every 3000 ms a side,
  // the side's other living AI soldiers without a target within the cue's
  // reach of its centre are raised to ALERT.
  void RaiseSideAlarm(const void* cue);
  // A rider of a tracked vehicle is shown while his seat leaves him out of
  // the hull and hidden (disabled) while it shuts him in.
  void UpdateVisibilityInVehicle();
  // Slot 41: the leader's facing read every 0.5-1.5 s, and the distance to
  // the leader while following it (`leader` is the soldier's own, slot 40).
  void TrackLeader(CUnit* leader) override;
  // The same, with `forced` reading the leader's facing now whenever the
  // next check is due (a new leader is read at once).
  void TrackLeader(CUnit* leader, bool forced);
  // The breathing rate and depth from the load of the last seconds.
  void UpdateBreathing(float frameSeconds);
  // The surface under the soldier's feet, kept as the movement controller's
  // contact (the contact word set while there is one) and the
  // special-surface word; answers the surface id, or -1 for none.  The
  // polygon found is kept, and the ground tested again only when the feet
  // leave it.
  std::int32_t LookUpSurface();
  // Counters 0-7 of the mission statistics (SOLDIER_COUNTER_*).
  std::uint32_t combatCounters[8] = {};
  std::uint32_t deathCount = 0;
  std::uint32_t killedFlag = 0;
  CVector3 strikePoint{};
  std::uint32_t strikePending = 0;
  float breathRate = 0.0f, breathDepth = 0.0f;

  // --- Fields ----------------------------------------------------------------------------
  std::uint32_t networkDamageBlockUntil = 0;
  std::uint32_t networkWords[2] = {};
  std::int32_t initialStance = STANCE_WALK;
  CVector3 referencePosition{};
  std::uint32_t callTime = 0;
  CHLO* faceItem = nullptr;
  float pendingDamage = 0.0f;
  CHLO* pendingDamageSource = nullptr;
  std::int32_t movementState = MS_STAND_IDLE;
  std::uint32_t movementAnimStart = 0;
  CHLOVehicle* vehicle = nullptr;
  std::uint32_t interactionStart = 0;
  CHLO* interactionPartner = nullptr;
  std::int32_t upperBodyState = 0;
  float moveSpeedFactor = 1.0f;
  std::uint32_t movementEventSeen = 0;
  CHLOGrunt* leader = nullptr;
  float statsSkillA = 0.0f;
  float statsSkillB = 0.5f;
  CInventoryItem* itemInHand = nullptr;
  CInventoryItem* previousItem = nullptr;
  CInventoryItem** inventory = nullptr;  // 25 slots
  const void* sphereEvent = nullptr;
  std::uint32_t sphereEventTime = 0;
  CVector3 cuePosition{};
  float sweepStep = 9.0f;
  GruntJointControl jointControls[kJointOverrideCount];
  std::uint32_t handItemState = 0;
  std::uint32_t serialNumber = 0;
  std::int32_t targetJoint = JOINT_R_HAND;
  std::int32_t searchJoint = JOINT_R_HAND;
  CVector3 recoil{};
  std::uint32_t deathTime = 0;
  std::uint32_t reloadTime = 0;
  std::uint32_t lastAimTime = 0;
  std::int32_t experienceLevel = 0;
  std::int32_t characterIndex = 0;
  char characterTag[11] = {};
  std::int32_t experiencePoints = 0;
  std::int32_t experienceValue = 0;
  std::uint32_t medals[2] = {};
  std::int32_t ladderIndex = -1;
  std::uint32_t nextLeaderCheck = 0;
  float leaderFacing = 0.0f;
  float lookAroundOffset = 0.0f;
  std::uint32_t nextLookAroundTime = 0;
  std::uint32_t movementAnimMode = 2;
  std::uint16_t interfaceImageId = 0xFFFF;
  // The text id of his HUD label, shown over his player's view (below
  // 0xFFFF when he has one; none unless something gives him one).
  std::uint32_t labelTextId = 0xFFFF;
  const CharSkinStats* characterSkin = nullptr;
  float bodyTilt[2] = {};
  float reactionValue = 0.0f;
  std::uint32_t reactionDelay = 0;
  std::uint32_t nextLookTime = 0;
  std::uint32_t lookMode = 1;
  struct {
    float Heading = 0.0f;
    std::uint32_t Hold = 0;
  } lookPattern[4];
  std::uint32_t lookIndex = 0;
  float breathRest = 100.0f;
  float breathLoad = 0.0f;
  std::int32_t voiceIndex = -1;
  void* footprintTrail = nullptr;
  CHLO* lastDamageSource = nullptr;
  std::int32_t spineConnector = -1;
  std::uint32_t squadId = 0;
  std::uint32_t deathFollowUpTime = 0;
  std::uint32_t fireEnabled = 1;
  float damageReserve = 0.0f;
  float damageScale = 1.0f;
  float leaderDistance = 1000.0f;
  std::uint32_t lookFlag = 1;
  float bodyHeightScale = 1.0f;
  float bodyWidthScale = 1.0f;
  std::uint32_t stanceChangeTime = 0;
  std::uint32_t flagOne = 1;
  std::uint32_t lastHitTime = 0;
  std::uint32_t damageRecord[10] = {};
  std::uint32_t animHold = 0;
  std::uint32_t lastBreathTime = 0;
  std::uint32_t soldierFlags = 0;
  float lookAtLimit = 3.4028235e38f;
  std::uint32_t medicalUnits = 0;

  // Words of the state steps, the stance and speech.
  std::uint32_t nextIdleTime = 0;       // the next idle variation (the movement step's)
  std::uint32_t nextCalmVariationTime = 0;
  std::uint32_t calmSince = 0;          // the soldier has had no target since
  AnimSet* calmVariation = nullptr;     // the calm idle variation playing, or null
  std::int32_t playedState = -1;        // the state whose animation channel 0 plays
  std::int32_t playedGroup = 0;
  std::int32_t playedUpperState = -1;   // the upper-body state whose animation channel 1 plays
  std::int32_t animSet = 0;             // SoldierAnimSet
  // What the hand's animation set found in hand: a COMBAT KNIFE (its walks
  // replace the pistol set's), and the weapon record of a weapon.
  bool knifeInHand = false;
  const WeaponStats* handWeapon = nullptr;
  AnimSet* overrideAnimation = nullptr;
  std::int32_t lowerBodyRequest = 0;
  std::uint32_t restartMark = 0;
  std::uint32_t stanceChanged = 0;
  std::uint32_t stanceDelay = 0;
  std::int32_t combatStance = STANCE_KNEEL;
  std::uint32_t visibleJoints = 0;     // target joints 1-19 seen by the target-joint scan
  CHLO* useTarget = nullptr;
  std::uint32_t inputBits = 0;
  std::uint32_t lastRadioCallTime = 0;
  std::uint32_t talkingTime = 0;
  float sphereEventScale = 1.0f;
  std::int32_t squadWord = 0;
  std::uint8_t statsNumber = 0;         // the level record's signed small number
  float hearingScale = 1.0f;
  std::uint32_t removalWords[3] = {};

  // --- Network messages and the client step (grunt_network.cpp, grunt_client_step.cpp) ---
  // The state sender, once a frame from the soldier's update: nothing
  // outside a playing network game, without a replication index or in a
  // vehicle; only the changed fields, or every field at the full refresh
  // (every 500 ms on the second clock); nothing when nothing changed.
  // `killed` is the killed boolean sent.  True when a message went out.
  bool SendState(int killed);
  // Event messages (codes GruntEvent): a client's request to the host and the
  // host's word to the clients.  `object` becomes its replication index (by
  // its kind); for code 12 the two values are the ladder's.  False when
  // nothing was sent (no playing network game, no index for the soldier or
  // the object).
  bool SendEventToHost(int code, CHLO* object, std::uint32_t value1, std::uint32_t value2);
  bool SendEventToClients(int code, CHLO* object, std::uint32_t value1, std::uint32_t value2);
  // A client's use of an item on a soldier (code 3: the target soldier and
  // the item: a medi-kit, or a detonator used on the user himself), asked of
  // the host; false when it could not be sent.
  bool SendItemUseToHost(CHLO* target, CHLO* item);
  // The pair message from the host naming this soldier and an item: with
  // flag B (the item leaves the soldier's inventory), or with flags C and D
  // (the item is given: D 1 picked up with its notice, else added with C).
  bool SendPair(CHLO* item, std::uint32_t value);
  bool SendPairFlags(CHLO* item, std::uint32_t flagC, std::uint32_t flagD);
  // The item message: an item's resting place and rotation (from the host).
  static bool SendItem(CHLO* item, const CVector3& position, const CVector3& rotation);
  // The receivers: the host's state of this soldier; a client's request (at
  // the host); the host's event (at a client).  Unknown objects do nothing.
  void ApplyState(const GruntStateMsg& message);
  void ApplyEventOnHost(const GruntEventFields& event);
  void ApplyEventOnClient(const GruntEventFields& event);
  // The pair appliers (the item leaves / joins this soldier's inventory).
  void ApplyPairTake(CInventoryItem* item, std::uint32_t flagB);
  void ApplyPairGive(CInventoryItem* item, std::uint32_t flagC, std::uint32_t flagD);
  // A remote player's input applied to the soldier it drives (at the host):
  // `aim` is the angles of his aim on top of his heading on the player's
  // machine, which this copy of him takes as its own.
  void ApplyRemoteInput(std::uint32_t keyBits, float heading, const CVector3& aim, int stanceValue,
                        int upperBody, int faceItemOn);
  void ResetRemoteInput();
  // Turns the rotation towards the received heading (at most the turn rate
  // x 2.5 x the frame time), or sets it once within a degree unless a turn
  // key of the input is held.
  void NetworkDriveStep(CVector3* rotation);
  // The player movement step of a soldier a local player drives: the
  // player's turn control x (PlayerTurnControl) turns the heading being
  // built by GetPlayerTurnInput(x) times x; in the turn-on-the-spot states
  // the legs play at |x| (0.35 at least), else at their own rate; aiming
  // with the head closer than 15 to a wall, a turn towards the wall is not
  // made.
  void PlayerMovementStep(CVector3* rotation);
  // The player's turn control: the turn axis, squared keeping its sign
  // unless the mouse drove it (a pad's stick only with the player's squared
  // response on; keys give whole steps either way).  0 without a player.
  float PlayerTurnControl() const;
  // This frame's turn for a whole control in the direction of x: the turn
  // rate times the frame time when the movement state turns that way (in
  // the pointer mode only for the mouse); 0 off the game screen, with a
  // pop-up open or without a player.
  float GetPlayerTurnInput(float x);
  // Where the soldier will be after `ms` at its present velocity.
  CVector3 PredictPosition(std::uint32_t ms);
  // Whether a local player's input drives the soldier on this machine.
  bool IsLocallyDriven();
  // Whether, at the host of a network game, a remote player's input drives
  // the soldier (its key bits walk it, its heading turns it; no AI action).
  bool DrivenByRemoteInput();
  // The client's per-frame step of a soldier no local player controls, its
  // move step (also run for a local player's soldier on a client) and the
  // upkeep that follows the move.
  void RemoteSoldierStep();
  void ClientMoveStep();
  void RemoteUpkeep();
  GruntStateMsg stateMessage;
  // Set while a client steps a soldier the host runs: its state steps take
  // no transitions of their own (the host sends every change), they only
  // play the states' animations.
  bool statesFromHost = false;
  std::uint32_t nextFullSendTime = 0;
  float targetHeading = 0.0f;
  std::uint32_t remoteInputTime = 0;
  // Set at the host once a remote player's input steers the soldier;
  // cleared when the player's soldier leaves the round.
  bool remoteDriven = false;
  // The aiming flag of the remote player's last input: at the host the
  // soldier aims while his player's machine says it aims.
  bool remoteAiming = false;
  // What the last client move step did (tests, the debug page): 0 pulled,
  // 1 arrived, 2 snapped; the speed and the sideways factor handed to the
  // move.
  std::int32_t clientStepResult = -1;
  float clientPullSpeed = 0.0f;
  float clientDriftFactor = 0.0f;

 private:
  // The trigger of movement event `event` in the step; also runs what the
  // event does just before its state is entered.  `stop` is set when the
  // walk ends for this frame.
  bool MovementTrigger(int event, int nextState, bool c4Armed, CVector3* position, bool* stop);
  bool UpperBodyTrigger(int event);
  bool C4Armed();
  // Whether a player's soldier holds an item of the kind in hand (the
  // in-use queries start from it).
  bool HoldsItemKind(int kind);
  // The optics (binoculars, designator) in use: held, looked through (the
  // use button or the trigger), and the soldier outside the range of its
  // reference point, a range check that is not built yet (answers false).
  bool IsUsingOptics(int kind);
  // Controls of the player: forward and sideways, zero without one.
  float ForwardControl() const;
  float SidewaysControl() const;
};

// Squads that patrol without a steering player (a headless run of a level,
// or players' soldiers left to their AI): each soldier of the local side at
// squad position 0 whose level record gives it a waypoint walks its
// waypoints, and the soldiers of its squad at positions 1 to 3 follow it.
void LinkWaypointSquads();
// Each local-side soldier a local player steers leads the other living
// members of its squad that no player steers (they follow it in formation).
void LinkPlayerSquads();
// A level with no mission script to order its squads: the squads a player
// is in follow the player's soldier, the others their leader's waypoints.
void StartUnscriptedSquads();

// The soldier's per-frame update (its Update), the scheduled think (the
// scheduler's pre-think step), the think and move step and the action runner.
void GruntProcess(CHLOGrunt* soldier);
void GruntScheduledThink(CHLOGrunt* soldier);
void GruntThink(CHLOGrunt* soldier);
void GruntActionStep(CHLOGrunt* soldier, CVector3* position, CVector3* rotation, CVector3* aimPoint, CVector3* wantedAngles);

// The AI's stance choice, once per scheduled think (see the source for the
// friendly and the enemy rules).
void GruntStanceThink(CHLOGrunt* soldier);
// The senses step: dust, look pattern, blasts, charges, the dead noticed,
// the weapon, cover and range steps, a follower's look-around.
void GruntSenses(CHLOGrunt* soldier);

// A weapon record's animation (0 aim .. 5 prone reload); a missing one is
// reported once per record and animation: in a box outside network games,
// on the debug output in one (a network game is never held up by a box).
AnimSet* GetWeaponAnimation(const WeaponStats* weapon, int which);
// The developer's head-look switch (0 at start): with the level's own rules
// on, soldiers' heads stay straight unless it is 1.
void SetHeadLookSwitch(int value);
int HeadLookSwitch();

// The animation event callback of the level's animation sets: a message
// of a soldier's animation goes to HandleAnimationMessage.
void SoldierAnimationEvent(AnimEvent* event, CAnimObject* object);

// The two launch angles (degrees, low then high) that carry a projectile of
// that speed under that gravity from start to end: 0 when out of reach;
// straight up or down (plus or minus 90) with no horizontal distance.
int SolveLobAngle(const CVector3& start, const CVector3& end, float speed, float gravity, float out[2]);

// Forgets which missing animations were reported (a level start).
void ResetWeaponAnimationReports();

// The text of the latest pick-up (one buffer for the whole game).
const char* PickUpText();
// While on (a level's objects loading), soldiers are made without their
// starting items; GiveOwedStartingItems gives them to every soldier owed
// them (the level's steps after the octree) and turns the deferral off.
void SetStartingItemsDeferred(bool on);
bool StartingItemsDeferred();
void GiveOwedStartingItems();
