// A door of a level (world-object kind 7): a piece of scenery that swings on
// a hinge or slides between a closed and an open pose over a set time.  Doors
// open and close on request (script, a soldier's use, a key) or by their own
// rules when the player's side comes near, raise mission event 21 at every
// change, close and open the zone portals they stand in, keep a copy of
// their visual in the zone beyond, and switch route links of the router on
// while open.  Made by the object factory from a "Doors.txt" record.  Main
// thread only.
//
// Positions are world units (centimetres), y up; rotations are degrees
// (pitch, yaw, roll) composed as the environment's instances compose them.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"
#include "world/objects/chlo.h"

class CSoundBank;
struct DoorStats;
struct Portal;

// Door flag word.
enum DoorFlags : std::uint32_t {
  DOORF_MOVING = 0x01,
  DOORF_CLOSED = 0x02,       // the pose it moves to or rests in is the closed one
  DOORF_BINDS_PORTALS = 0x04,
  DOORF_AUTO_OPEN = 0x08,    // opens when a player-side soldier comes within 500 units
  DOORF_AUTO_CLOSE = 0x10,   // closes 10 s after its last change once nobody is within 500 units
  DOORF_SLIDES = 0x20,       // open rotation equals closed rotation
};

// Codes of mission event 21 (door changed): block (door id, code).
enum DoorEventCode : std::uint32_t {
  DOOR_OPENING_STARTED = 0,
  DOOR_CLOSING_STARTED = 1,
  DOOR_IS_OPEN = 2,
  DOOR_IS_CLOSED = 3,
};

inline constexpr std::uint32_t kDoorChangedEvent = 21;
// Door sounds of the door's bank, heard to 250 units.
inline constexpr int kDoorMoveSound = 2206;
inline constexpr int kDoorStartSound = 2782;
inline constexpr int kDoorEndSound = 3221;
inline constexpr float kDoorSoundRange = 250.0f;
inline constexpr int kDoorRouteLinks = 7;
// Reach of the automatic rules and of the portal binding, and the time a
// door stays open before it may close by itself.
inline constexpr float kDoorReach = 500.0f;
inline constexpr std::uint32_t kDoorAutoCloseDelay = 10000;

// The columns of a "Doors.txt" record the door reads: the open rotation
// offset (columns 6-8: pitch, yaw, roll), the hinge offset (columns 9-11,
// world units), the flag word (12), the move duration in ms (13) and the
// open offset (columns 14-16, metres in the file, world units here).
struct DoorRecordValues {
  CVector3 OpenRotationOffset{};
  CVector3 HingeOffset{};
  std::uint32_t FlagWord = 0;
  std::uint32_t Duration = 0;
  CVector3 OpenOffset{};
  const char* SoundBank = nullptr;
};
DoorRecordValues ReadDoorRecord(const DoorStats* record);

// One route link a door switches: marker a to b, and b to a when both ways.
struct DoorRouteLink {
  std::int32_t MarkerA = -1;
  std::int32_t MarkerB = -1;
  std::int32_t BothWays = 0;
};

class CHLODoor : public CHLO {
 public:
  // Takes the closed pose from the spawn record and the rest from the
  // record (null: a door that never moves, with no sounds).
  CHLODoor(const HLOSpawnRecord& record, const void* stats);
  ~CHLODoor() override;

  // Slot 0: while moving, the pose of the moment and the end of the move.
  void Update() override;
  // Slot 1: tells the update scheduler of a change, then the base.
  void SetActive(int flag) override;
  // Slot 5: the automatic rules for the player's side, then the route links
  // switched on while the door is open.
  void Think() override;

  // Request 0 opens, 1 closes (other values do nothing).  A door already in
  // the asked state reports it (code 2 or 3) and does not move; a request
  // while the door moves the other way reverses it from where it stands.
  // An open request while it is still opening reports nothing: the door
  // says "is open" when it comes to rest.
  void SetState(int request);
  // Keeps the link in the first free of the 7 entries, unless the same (a,
  // b) is held; an eighth link is refused (false, with a message).  Nothing
  // without a route-marker set.
  bool AddRouteLink(std::int32_t markerA, std::int32_t markerB, std::int32_t bothWays);
  // Adds (enabled) or removes each held link in the router's marker graph;
  // the graph is marked changed when any link changed.  Nothing without a
  // route-marker set.
  void ApplyRouteLinks(bool enabled);

  // Queries for other objects (line of sight, soldiers' use of doors).
  bool IsMoving() const { return (doorFlags & DOORF_MOVING) != 0; }
  // Resting in the closed pose.
  bool IsClosed() const { return (doorFlags & (DOORF_MOVING | DOORF_CLOSED)) == DOORF_CLOSED; }
  // Resting in the open pose.
  bool IsOpen() const { return (doorFlags & (DOORF_MOVING | DOORF_CLOSED)) == 0; }
  // Whether the door stops a line of sight through its doorway: only a door
  // at rest in its closed pose does (a moving one is partly open).
  bool BlocksSight() const { return IsClosed(); }
  bool Slides() const { return (doorFlags & DOORF_SLIDES) != 0; }
  // How far open the door stands now: 0 closed, 1 open.
  float OpenFraction() const { return openFraction; }
  const DoorRouteLink& GetRouteLink(int i) const { return routeLinks[i]; }
  int CountRouteLinks() const;
  // A loaded game's door: the move's start time and the flag word as they
  // were saved; a door at rest takes its pose at once (a moving one on its
  // next update).
  void RestoreState(std::uint32_t savedStart, std::uint32_t savedFlags);

  // --- Fields, in order ------------------------------------------------------------
  CVector3 closedPosition{};
  CVector3 closedRotation{};
  CVector3 hingePoint{};
  CVector3 currentPosition{};
  CVector3 openAreaPoint{};
  CVector3 openRotation{};
  CVector3 openHingePoint{};
  Portal* portals[2] = {nullptr, nullptr};
  class CEnvInstance* secondInstance = nullptr;
  std::uint32_t doorFlags = 0;
  std::uint32_t duration = 0;
  std::uint32_t startTime = 0;
  CSoundBank* soundBank = nullptr;
  std::uint32_t moveSound = 0;
  DoorRouteLink routeLinks[kDoorRouteLinks];
  CVector3 openOffset{};
  float openFraction = 0.0f;
  // Set once an open request met the door still opening: the "is open" it
  // asked for is reported when the door comes to rest (it is anyway).
  bool openReportPending = false;
  // The object's name in the level (for messages).
  char name[128] = {};

 private:
  void Raise(std::uint32_t code);
  void Play(int event);
  void StopMoveSound();
  // Puts the door (and its copy) in the pose t of the way open.
  void ApplyPose(float t);
  void SetPortalsClosed(bool closed);
};

// Door kind checks over any world object.
CHLODoor* AsDoor(CHLO* object);

// The door of that object id among the doors of every side (null: none).
CHLODoor* FindDoorById(std::int32_t id);

// The first door (of every side, active or not) holding a route link that
// joins the two markers, in either direction; null when none does.
CHLODoor* FindDoorLinking(std::int32_t markerA, std::int32_t markerB);

// Level start: binds every door with DOORF_BINDS_PORTALS (first door of the
// level's door lists and on) to the portals within 500 units of its closed
// position (the first two; a third shows its message and is not kept), sets
// the portals of a closed door closed, and puts a copy of the door's visual
// ("DOORINST2#_%d") into the zone beyond its first portal.  Answers the
// number of portals bound.
int BindDoorPortals();
// The level-wide counter of the copies' names starts at 0 again.
void ResetDoorCopyCounter();

// The lock table's unlock of a door: it may open by itself again, and its
// rules run at once.  Installed at game initialise.
void UnlockedDoorUpdate(CHLO* door);

// The switches' handler of the objects linked to a switch, called when the
// switch's move ends (state 1 thrown, 0 back at rest): a door that is not
// locked opens when thrown and closes at rest.  Installed at game initialise.
void DoorSwitchCallback(CHLO* object, float state);
