// Mission1 played through the whole program as a person at the keyboard
// plays it, shared by the tests that play the mission: a watch on every
// frame records every event the game raises to the mission and plays the
// won run's stages (the key and the intelligence taken with the action key,
// the cell door opened with the key, the charge planted through the
// inventory and the fire button, each member walked up to the boat and
// boarded with the action key).  Where a walk would take minutes the watch
// puts the soldiers there and helps the prisoner along his own walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "render/geometry/vector3.h"

class CHLO;
class CHLOGrunt;

struct RaisedEvent {
  std::uint32_t code;
  std::int32_t w0, w1, w2;
};

// What the watch saw and did.
struct EndsWatch {
  std::vector<RaisedEvent> events;
  std::vector<std::string> steps;  // the stages reached, in order
  std::vector<std::string> notes;  // what the watch had to go around or could not do
  int stage = 0;
  int stageFrame = 0;  // frames spent in the stage
  int frame = 0;
  bool inPlaySeen = false;
  int failedScreenFrame = -1;
  int failedResult = 0;
  bool retryRan = false;
  int successScreenFrame = -1;
  int frontScreenFrame = -1;
  int result = 0;
  int lastScreen = -1;
  std::string level;
  std::string nextLevel;
  // At each stage reached: the objectives' status bits in their order and
  // the score.
  std::vector<std::string> objectiveBits;
  std::vector<std::uint32_t> scores;
  std::vector<std::int32_t> ceremonyShown;  // the soldiers the award ceremony showed, in turn
  // The captions the ceremony showed, each with the soldier then shown, and
  // the medal the ceremony drew for the leader.
  std::vector<std::pair<std::int32_t, std::string>> ceremonyCaptions;
  std::uint32_t leaderMedalShown = 0;
  // The player's context action before the cell door: without the key (the
  // lost run) and with it (the won run); the door's lock entry then.
  int contextWithoutKey = -1;
  int contextWithKey = -1;
  bool lockEntryAtDoor = false;
  // The context action beside the key and beside the intelligence items.
  int contextAtKey = -1;
  int contextAtItems = -1;
  // The leader's charge at the dump: the steps taken by hand.
  CHLO* charge = nullptr;
  int chargeStep = 0;
  int fireDownAt = -1;
  bool chargeArmedByPlayer = false;
  // The remote run: the charge still armed once its timer would have run
  // out, the detonator, and what the fire button alone did.
  bool chargeWaitedPastTimer = false;
  CHLO* detonator = nullptr;
  int detonatorStep = 0;
  bool detonatorInHand = false;
  bool fireAloneSetNothingOff = false;
  int bothDownAt = -1;
  const char* heldKey = nullptr;
  int heldUntil = 0;
  // Once the door is open: the action there and what the leader holds.
  int contextAfterUnlock = -1;
  std::int32_t inHandAfterUnlock = -1;
  // A walk up to an item and its pick-up: the step and the frame it began.
  int walkTakeStep = 0;
  int walkTakeFrame = 0;
  // The run from the charge: how far the leader was from the dump when it went up.
  float leaderFromDumpAtBlast = 0.0f;
  // Boarding at the pier by hand: the member being walked up, the step, the
  // context action seen beside the boat, who boarded in turn.
  int boardStep = 0;
  int boardFrame = 0;
  std::vector<int> contextsAtBoat;
  std::vector<std::int32_t> boardedByHand;
  bool prisonerAboardAtWin = true;
  std::size_t eventsAtWin = 0;
  float prisonerFromBoatAtWin = 0.0f;
  int wonResult = 0;
  std::uint32_t wonScore = 0;
  std::string wonNextLevel;
};
extern EndsWatch g_watch;

constexpr std::int32_t kLeader = 0;
constexpr std::int32_t kPrisoner = 31;
constexpr std::int32_t kKey = 70;
constexpr std::int32_t kCellDoor = 37;
constexpr std::int32_t kDump = 47;
constexpr std::int32_t kBoat = 76;
const std::int32_t kSquad[] = {0, 1, 5, 7};


// The input script of the road into play: the front end starts the mission,
// its intro is skipped, its briefing left and its opening skipped.
std::string RoadIntoPlayScript();
// The mission event observer that records into g_watch.events.
void RecordMissionEvent(std::uint32_t code, const std::int32_t* block, int words);
// The game raised (code, w0[, w1]) to the mission (w1 -2: any).
bool Raised(std::uint32_t code, std::int32_t w0, std::int32_t w1 = -2);
bool RaisedCode(std::uint32_t code);
// The index in the raised events of the first (code, w0[, w1]), or -1.
int FirstIndexOf(std::uint32_t code, std::int32_t w0, std::int32_t w1 = -2);
// The mission is in play: the game screen, not paused, no cut-scene, the
// player steering a soldier, the plug-in bound.
bool InPlay();
CVector3 PositionOf(std::int32_t id);
CVector3 WaypointAt(std::int32_t index);
float Distance2D(const CVector3& a, const CVector3& b);
// The local player's context action (-1 without a player).
int PlayerContext();
// Puts a soldier beside a point (`offset` units along x), facing along z or
// on the heading given.
void PutSoldier(std::int32_t id, const CVector3& at, float offset, float heading = 0.0f);
// A stage reached: named, with the objectives' bits and the score then.
void Step(const char* name);
// Keeps the screens, the result and the level names the watch has seen.
void WatchScreens();
// A key pressed and let go at once (for the end screens).
void TapKey(const char* key);
// A key tapped from the watch: pressed now, let go two frames later by
// ReleaseHeldKey.
void TapFromWatch(const char* key);
void ReleaseHeldKey();
// Lets go of the arrow and forward keys the walk holds.
void LetGoOfWalkKeys();
// Lets go of every key the watch holds (the walk's and a tapped one).
void LetGoOfKeys();
// One frame of a person walking the soldier he steers up to a point; true
// (the keys let go) once he is within `reach`.
bool WalkToward(const CVector3& to, float reach);
// The leader, put at the dump, plants his charge as a player does on its
// timer (or its remote mode) and runs from it on the keys; g_watch.chargeStep
// is 4 while he runs, 6 once he is clear, 5 when the charge could not be
// planted.
void PlantChargeByHand(bool remote);
// The soldier the local player steers, or null.
CHLOGrunt* Steered();
// One frame of the won run's play stages 1 (the key) to 7 (everybody aboard
// and the mission won); each ends with its Step.
void PlayWonStage();
// What the watch saw: the stages, its notes, the objectives at each stage
// and the events that tell the mission's story.
std::string WatchTrace();
