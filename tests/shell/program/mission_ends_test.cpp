// Mission1 played to its two ends through the whole program, headless: the
// front end starts the mission, its intro is skipped, its briefing left and
// its opening skipped by injected keys (as the road test does); then a watch
// on every frame plays as a person at the keyboard would, through the real
// units, the real script table and the real plug-in, and records every
// event the game raises to the mission.  The key and the intelligence are
// taken and the cell door opened with the action key (the second piece of
// intelligence walked up to on the keys); the charge is planted
// through the inventory and the fire button and the leader runs from it on
// the arrow and forward keys; at the pier each member is walked up to the
// boat and boarded with the action key, Tab passing to the next.  Where a
// walk would take minutes the watch puts the soldiers there (the leader to
// the key, the tower, the cell door and the dump; the squad to the pier)
// and helps the prisoner along his own walk.  The lost run ends on the
// failed screen; the won run ends through the mission's own end check on
// the success screen, and on to the front end.  A third run plants the
// charge at the dump on its remote mode, sees it wait through its timer,
// and sets it off with the detonator taken in hand and fired by the
// player's keys.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <iterator>
#include <vector>

#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/game_start_fixture.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "units/door/door.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/mission_ends_fixture.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/effects/explosions.h"
#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"

namespace {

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
EndsWatch g_watch;

void Observe(std::uint32_t code, const std::int32_t* block, int words) {
  RaisedEvent e{code, -1, -1, -1};
  if (block != nullptr && words > 0) e.w0 = block[0];
  if (block != nullptr && words > 1) e.w1 = block[1];
  if (block != nullptr && words > 2) e.w2 = block[2];
  g_watch.events.push_back(e);
}

bool Raised(std::uint32_t code, std::int32_t w0, std::int32_t w1 = -2) {
  for (const RaisedEvent& e : g_watch.events)
    if (e.code == code && e.w0 == w0 && (w1 == -2 || e.w1 == w1)) return true;
  return false;
}

bool InPlay() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  return ScreenId == SCREEN_IN_GAME && !IsGamePaused() && !ScriptCutsceneRunning() && p != nullptr &&
         p->Soldier != nullptr && MissionPluginBound();
}

CVector3 PositionOf(std::int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr ? o->GetPosition() : CVector3{};
}

constexpr std::int32_t kLeader = 0;
constexpr std::int32_t kPrisoner = 31;
constexpr std::int32_t kKey = 70;
constexpr std::int32_t kCellDoor = 37;
constexpr std::int32_t kDump = 47;
constexpr std::int32_t kBoat = 76;
const std::int32_t kSquad[] = {0, 1, 5, 7};

int PlayerContext() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  return p != nullptr ? p->contextAction : -1;
}

// Puts a soldier beside a point (`offset` units along x), facing along z.
void PutSoldier(std::int32_t id, const CVector3& at, float offset) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  const CVector3 p{at.x + offset, at.y, at.z};
  s->PlaceAt(p, 0.0f, CVector3{}, 0, 0);
}

void Step(const char* name) {
  g_watch.steps.push_back(name);
  g_watch.objectiveBits.push_back(ObjectiveStatusBits());
  g_watch.scores.push_back(g_Mission != nullptr ? g_Mission->Score : 0);
  ++g_watch.stage;
  g_watch.stageFrame = 0;
}

void WatchScreens() {
  EndsWatch& w = g_watch;
  if (ScreenId == SCREEN_FAILED && w.failedScreenFrame < 0) w.failedScreenFrame = w.frame;
  if ((ScreenId == SCREEN_SUCCESS || ScreenId == SCREEN_SUCCESS_2) && w.successScreenFrame < 0)
    w.successScreenFrame = w.frame;
  if (ScreenId == SCREEN_FRONT_END && w.successScreenFrame >= 0 && w.frontScreenFrame < 0) w.frontScreenFrame = w.frame;
  w.lastScreen = ScreenId;
  if (ScreenId == SCREEN_AWARDS && g_EndOfLevel != nullptr && g_EndOfLevel->CurrentSoldier != nullptr) {
    const std::int32_t id = g_EndOfLevel->CurrentSoldier->Id;
    if (w.ceremonyShown.empty() || w.ceremonyShown.back() != id) w.ceremonyShown.push_back(id);
  }
  if (g_Mission != nullptr) {
    w.result = CurrentMissionResult();
    if (g_Mission->GetLevelName() != nullptr) w.level = g_Mission->GetLevelName();
    if (g_Mission->GetNextLevel() != nullptr) w.nextLevel = g_Mission->GetNextLevel();
  }
}

void TapKey(const char* key);

// The lost run: the squad leader (unit 0) is shot dead before the prisoner
// is free; the mission fails 330 ms later.
void LostRun(int presented) {
  EndsWatch& w = g_watch;
  w.frame = presented;
  WatchScreens();
  ++w.stageFrame;
  switch (w.stage) {
    case 0:
      if (InPlay()) {
        w.inPlaySeen = true;
        Step("in play");
      }
      break;
    case 1:
      // Before the cell door without its key, the action only says so.
      if (w.stageFrame == 3) PutBeforeDoor(ScriptFindSoldier(kLeader), ScriptFindObject(kCellDoor));
      if (w.stageFrame == 8) w.contextWithoutKey = PlayerContext();
      if (w.stageFrame < 10) break;
      if (CHLOGrunt* leader = ScriptFindSoldier(0)) {
        leader->ApplyDamage(0.0f, 0, 10000, 0, ScriptFindObject(14), nullptr);
        Step("leader shot");
      }
      break;
    case 2:  // the failed screen, once it has stood a while: retry (its first row)
      if (ScreenId == SCREEN_FAILED && w.failedScreenFrame >= 0 && w.frame - w.failedScreenFrame == 40) {
        w.failedResult = w.result;
        TapKey("Return");
        Step("retry");
      }
      break;
    case 3:  // the mission starts again from its intro, nothing failed
      if (ScreenId != SCREEN_FAILED && ScriptCutsceneRunning() && w.level == "Mission1.dll" && w.result == 0) {
        w.retryRan = g_Mission != nullptr && g_Mission->Retry != 0;
        Step("restarted");
      }
      break;
    default:
      break;
  }
}

// Keys for the end screens, pressed from the watch once a screen has stood
// for a while (the screens' zoom has played out).
void TapKey(const char* key) {
  Win32InjectKey(MainWindow, key, true);
  Win32InjectKey(MainWindow, key, false);
}

CVector3 WaypointAt(std::int32_t index) {
  CVector3 p{};
  ScriptWaypointPosition(index, &p);
  return p;
}

// The leader walks up to an item lying in the world (put beside it) and
// takes it with the action key, over the frames `from` .. `from` + 8 of the
// stage; the context action seen beside it is kept.
void TakeWithActionKey(std::int32_t item, int from, int* context) {
  const int f = g_watch.stageFrame - from;
  if (f == 0) PutSoldier(kLeader, PositionOf(item), 40.0f);
  if (f == 3) *context = PlayerContext();
  if (f == 4) Win32InjectKey(MainWindow, "E", true);
  if (f == 7) Win32InjectKey(MainWindow, "E", false);
}

// A key tapped from the watch: pressed now, let go two frames later.
void TapFromWatch(const char* key) {
  Win32InjectKey(MainWindow, key, true);
  g_watch.heldKey = key;
  g_watch.heldUntil = g_watch.stageFrame + 2;
}

void ReleaseHeldKey() {
  if (g_watch.heldKey != nullptr && g_watch.stageFrame >= g_watch.heldUntil) {
    Win32InjectKey(MainWindow, g_watch.heldKey, false);
    g_watch.heldKey = nullptr;
  }
}

// The walking keys a person holds: the arrow keys turn the soldier, the
// forward key moves him on.
struct WalkKeys {
  bool left = false, right = false, forward = false;
};
WalkKeys g_walk;

void HoldKey(const char* key, bool* held, bool down) {
  if (*held == down) return;
  Win32InjectKey(MainWindow, key, down);
  *held = down;
}

void LetGoOfWalkKeys() {
  HoldKey("Left", &g_walk.left, false);
  HoldKey("Right", &g_walk.right, false);
  HoldKey("W", &g_walk.forward, false);
}

// The player's soldier's heading (0 along +z, 90 along +x) and the bearing
// from him to a point, in degrees.
float HeadingOf(CHLOGrunt* s) {
  CVector3 r{};
  s->GetRotation(r);
  return r.y;
}

float Bearing(const CVector3& from, const CVector3& to) {
  return std::atan2(to.x - from.x, to.z - from.z) * 57.29578f;
}

float TurnBetween(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

float Distance2D(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// One frame of a person walking the soldier he steers up to a point: the
// arrow keys while the point lies off his heading, the forward key while it
// lies roughly ahead.  True (the keys let go) once he is within `reach`.
bool WalkToward(const CVector3& to, float reach) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  CHLOGrunt* s = p != nullptr ? p->Soldier : nullptr;
  if (s == nullptr) return false;
  if (Distance2D(s->GetPosition(), to) <= reach) {
    LetGoOfWalkKeys();
    return true;
  }
  const float turn = TurnBetween(HeadingOf(s), Bearing(s->GetPosition(), to));
  HoldKey("Right", &g_walk.right, turn > 6.0f);
  HoldKey("Left", &g_walk.left, turn < -6.0f);
  HoldKey("W", &g_walk.forward, std::fabs(turn) < 40.0f);
  return false;
}

// Beyond this distance from the dump's centre (waypoint 20) the escape does
// not kill the leader (1200) and the blast does not reach him.
constexpr float kClearOfTheDump = 2000.0f;

// The leader, put at the dump (where a walk takes him), plants his charge as
// a player does: the inventory key, down the list to the charge, the fire
// mode stepped to the timer (or to the remote mode), the charge taken in
// hand, the fire button; once it is armed he runs from it on the keys.
void PlantChargeByHand(bool remote) {
  EndsWatch& w = g_watch;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  const int f = w.stageFrame;
  ReleaseHeldKey();
  if (f == 5) {
    w.charge = FirstChargeOf(ScriptFindSoldier(kLeader));
    if (w.charge == nullptr) w.notes.push_back("the leader carries no charge");
    // On the dump's west side, inside its region, the road back behind him.
    CVector3 at = PositionOf(kDump);
    at.x -= 450.0f;
    PutSoldier(kLeader, at, 0.0f);
  }
  if (w.charge == nullptr || f < 10) return;
  switch (w.chargeStep) {
    case 0:  // the inventory pop-up
      TapFromWatch("I");
      w.chargeStep = 1;
      break;
    case 1:  // down to the charge's row, its mode, into the hand
      if (w.heldKey != nullptr || f % 4 != 0) break;
      if (f > 200) {
        w.notes.push_back(remote ? "the charge was not taken in hand on its remote mode"
                                 : "the charge was not taken in hand on its timer");
        w.chargeStep = 5;
      } else if (!InventoryRowSelected(p, w.charge)) {
        TapFromWatch("Down");
      } else if (remote ? !ChargeIsRemote(w.charge) : !ChargeIsTimed(w.charge)) {
        TapFromWatch("Right");
      } else {
        TapFromWatch("Return");
        w.chargeStep = 2;
      }
      break;
    case 2:  // the fire button, once the pop-up closed
      if (w.heldKey != nullptr || p == nullptr || p->InventoryPopup != 0) break;
      Win32InjectMouseButton(MainWindow, 0, true);
      w.fireDownAt = f;
      w.chargeStep = 3;
      break;
    case 3:
      if (f == w.fireDownAt + 4) Win32InjectMouseButton(MainWindow, 0, false);
      if (f > w.fireDownAt + 4 && ChargeIsArmed(w.charge)) {
        w.chargeArmedByPlayer = true;
        w.chargeStep = 4;
      } else if (f > w.fireDownAt + 300) {
        w.notes.push_back("the charge was not armed");
        w.chargeStep = 5;
      }
      break;
    case 4:  // he runs from it, back along the road, until well clear of the blast
      if (WalkToward(WaypointAt(38), 0.0f) || Distance2D(PositionOf(kLeader), WaypointAt(20)) > kClearOfTheDump) {
        LetGoOfWalkKeys();
        w.chargeStep = 6;
      }
      break;
    default:
      break;
  }
}

CHLOGrunt* Steered() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  return p != nullptr ? p->Soldier : nullptr;
}

// At the pier with the boat in: the player walks the soldier he steers up
// to the boat on the keys and boards him with the action key; then Tab
// takes him to the next member still ashore (Tab again past those aboard),
// until all four are aboard.
void BoardEachMemberByHand() {
  EndsWatch& w = g_watch;
  CHLOGrunt* s = Steered();
  if (s == nullptr || w.boardStep == 9) return;
  const int since = w.stageFrame - w.boardFrame;
  auto next = [&](int step) {
    w.boardStep = step;
    w.boardFrame = w.stageFrame;
  };
  if (since > 900) {
    w.notes.push_back("boarding stuck at step " + std::to_string(w.boardStep));
    LetGoOfWalkKeys();
    next(9);
    return;
  }
  switch (w.boardStep) {
    case 0:  // up to the boat
      if (s->vehicle != nullptr) {
        next(3);
      } else if ((since > 5 && PlayerContext() == 7) || WalkToward(PositionOf(kBoat), 100.0f)) {
        LetGoOfWalkKeys();
        next(1);
      }
      break;
    case 1:  // standing before it: the action key boards him
      if (since == 4) {
        w.contextsAtBoat.push_back(PlayerContext());
        TapFromWatch("E");
      }
      ReleaseHeldKey();
      if (s->vehicle != nullptr && Raised(27, s->Id, kBoat)) {
        w.boardedByHand.push_back(s->Id);
        next(w.boardedByHand.size() == std::size(kSquad) ? 9 : 3);
      } else if (since > 60) {
        w.notes.push_back("the action key did not board " + std::to_string(s->Id));
        next(9);
      }
      break;
    case 3:  // Tab to a member still ashore
      ReleaseHeldKey();
      if (since % 10 == 5) TapFromWatch("Tab");
      if (since > 5 && s->vehicle == nullptr) next(0);
      break;
    default:
      break;
  }
}

// The leader walks up to an item lying a few metres off on the keys and
// takes it with the action key; the context action seen beside it is kept.
void WalkUpAndTake(std::int32_t item, int* context) {
  EndsWatch& w = g_watch;
  ReleaseHeldKey();
  if (w.walkTakeStep == 0 && WalkToward(PositionOf(item), 50.0f)) {
    w.walkTakeStep = 1;
    w.walkTakeFrame = w.stageFrame;
  } else if (w.walkTakeStep == 1 && w.stageFrame - w.walkTakeFrame == 4) {
    *context = PlayerContext();
    TapFromWatch("E");
    w.walkTakeStep = 2;
  }
}

// The won run, in the order a player would take: the key, the intelligence
// items at the tower, the cell door opened with the key (the prisoner walks
// to the pier), the engineer's charge at the dump, the squad at the pier,
// the boat launched and at the pier, everybody aboard; then the end screens.
void WonRun(int presented) {
  EndsWatch& w = g_watch;
  w.frame = presented;
  WatchScreens();
  ++w.stageFrame;
  switch (w.stage) {
    case 0:
      if (InPlay()) {
        w.inPlaySeen = true;
        Step("in play");
      }
      break;
    case 1:  // the key
      TakeWithActionKey(kKey, 10, &w.contextAtKey);
      if (Raised(3, kLeader, kKey) && w.stageFrame > 20) Step("key taken");  // the key let go
      break;
    case 2:  // the intelligence at the tower: beside the first, then a walk to the second
      TakeWithActionKey(71, 5, &w.contextAtItems);
      if (Raised(3, kLeader, 71) && w.stageFrame > 8) WalkUpAndTake(72, &w.contextAtItems);
      if (Raised(3, kLeader, 71) && Raised(3, kLeader, 72) && g_watch.heldKey == nullptr) Step("items taken");
      break;
    case 3:  // the cell door: the leader walks up to it and turns the key with the action key
      if (w.stageFrame == 5) {
        PutBeforeDoor(ScriptFindSoldier(kLeader), ScriptFindObject(kCellDoor));
        w.lockEntryAtDoor = g_LockTable.IsKeyFor(kKey, kCellDoor);
      }
      if (w.stageFrame == 9) w.contextWithKey = PlayerContext();
      if (w.stageFrame == 10) Win32InjectKey(MainWindow, "E", true);
      if (w.stageFrame == 13) Win32InjectKey(MainWindow, "E", false);
      if (Raised(21, kCellDoor, 2)) Step("door open");
      break;
    case 4:  // the prisoner's walk to the pier, helped along its legs
      if (w.stageFrame == 3) {
        w.contextAfterUnlock = PlayerContext();
        w.inHandAfterUnlock = ItemInHandId(ScriptFindSoldier(kLeader));
      }
      if (Raised(8, kPrisoner, 37) && w.stageFrame % 30 == 0 && !Raised(8, kPrisoner, 38))
        PutSoldier(kPrisoner, WaypointAt(38), 120.0f);
      if (Raised(8, kPrisoner, 38) && w.stageFrame % 30 == 0 && !Raised(8, kPrisoner, 39))
        PutSoldier(kPrisoner, WaypointAt(39), 120.0f);
      if (Raised(8, kPrisoner, 39)) Step("prisoner at the pier");
      break;
    case 5:  // the charge: the leader plants it inside the dump's region on its timer, then runs
      PlantChargeByHand(false);
      if (Raised(5, kDump)) {
        w.leaderFromDumpAtBlast = Distance2D(PositionOf(kLeader), WaypointAt(20));
        LetGoOfWalkKeys();
        Step("dump destroyed");
      }
      break;
    case 6:  // the squad at the pier once the escape's shot is over (a walk of minutes)
      if (w.stageFrame == 150) {
        int n = 0;
        for (std::int32_t id : kSquad)
          PutSoldier(id, CVector3{-22900.0f, 1000.0f, 49200.0f}, 120.0f * static_cast<float>(n++));
      }
      // (The freed prisoner waiting at the pier launched the boat already.)
      if (w.stageFrame > 150 && Raised(8, kBoat, 55)) Step("boat at the pier");
      break;
    case 7:  // everybody aboard, each walked up to the boat and boarded by the player
      BoardEachMemberByHand();
      if (w.result == 2) {
        w.wonResult = w.result;
        w.wonScore = g_Mission->Score;
        w.wonNextLevel = w.nextLevel;
        CHLOGrunt* prisoner = ScriptFindSoldier(kPrisoner);
        w.prisonerAboardAtWin = prisoner != nullptr && prisoner->vehicle != nullptr;
        w.prisonerFromBoatAtWin = Distance2D(PositionOf(kPrisoner), PositionOf(kBoat));
        w.eventsAtWin = w.events.size();
        Step("won");
      }
      break;
    case 8:  // success 18: continue to the awards and the review
      if (ScreenId == SCREEN_SUCCESS && w.stageFrame % 40 == 39) TapKey("Return");
      if (ScreenId == SCREEN_MISSION_REVIEW) Step("review");
      break;
    case 9:  // the review: back goes on to 19
      if (w.stageFrame % 40 == 39) TapKey("Escape");
      if (ScreenId == SCREEN_SUCCESS_2) Step("success 19");
      break;
    case 10:  // 19: continue to the next level
      if (w.stageFrame % 40 == 39) TapKey("Return");
      if (w.frontScreenFrame >= 0) Step("front end");
      break;
    default:
      break;
  }
}

bool RaisedCode(std::uint32_t code) {
  for (const RaisedEvent& e : g_watch.events)
    if (e.code == code) return true;
  return false;
}

// The leader, well away from his charge, takes the detonator in hand as a
// player does (the inventory key, down the list to it, the accept key) and
// fires it: the fire button alone first, then the fire button held with the
// second button (the action key) pressed as well.
void FireDetonatorByHand() {
  EndsWatch& w = g_watch;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  const int f = w.stageFrame;
  ReleaseHeldKey();
  if (f == 5) {
    w.detonator = DetonatorOf(ScriptFindSoldier(kLeader));
    if (w.detonator == nullptr) w.notes.push_back("the leader carries no detonator");
  }
  if (w.detonator == nullptr || f < 10 || p == nullptr) return;
  switch (w.detonatorStep) {
    case 0:
      TapFromWatch("I");
      w.detonatorStep = 1;
      break;
    case 1:  // down to the detonator's row, into the hand
      if (w.heldKey != nullptr || f % 4 != 0) break;
      if (f > 200) {
        w.notes.push_back("the detonator was not taken in hand");
        w.detonatorStep = 9;
      } else if (!InventoryRowSelected(p, w.detonator)) {
        TapFromWatch("Down");
      } else {
        TapFromWatch("Return");
        w.detonatorStep = 2;
      }
      break;
    case 2:  // the fire button alone, held for a while
      if (w.heldKey != nullptr || p->InventoryPopup != 0) break;
      w.detonatorInHand = ItemInHandId(ScriptFindSoldier(kLeader)) == w.detonator->Id;
      Win32InjectMouseButton(MainWindow, 0, true);
      w.fireDownAt = f;
      w.detonatorStep = 3;
      break;
    case 3:  // then the action key too, with the fire button still held
      if (f < w.fireDownAt + 60) break;
      w.fireAloneSetNothingOff = !Raised(5, kDump) && !RaisedCode(24) && ChargeIsArmed(w.charge);
      Win32InjectKey(MainWindow, "E", true);
      w.bothDownAt = f;
      w.detonatorStep = 4;
      break;
    case 4:
      if (Raised(5, kDump) || f > w.bothDownAt + 300) {
        if (!Raised(5, kDump)) w.notes.push_back("the detonator set nothing off");
        Win32InjectKey(MainWindow, "E", false);
        Win32InjectMouseButton(MainWindow, 0, false);
        w.detonatorStep = 5;
      }
      break;
    default:
      break;
  }
}

// The remote run: the charge planted at the dump on its remote mode, left
// beyond its timer, then set off by the detonator.
void RemoteRun(int presented) {
  EndsWatch& w = g_watch;
  w.frame = presented;
  WatchScreens();
  ++w.stageFrame;
  switch (w.stage) {
    case 0:
      if (InPlay()) {
        w.inPlaySeen = true;
        Step("in play");
      }
      break;
    case 1:  // planted on its remote mode, and the leader away
      PlantChargeByHand(true);
      if (w.chargeStep == 6) Step("charge armed");
      if (w.chargeStep == 5) Step("no charge");
      break;
    case 2:  // twice its timer's ten seconds (33 ms a frame): still there
      if (w.stageFrame == 600) {
        w.chargeWaitedPastTimer = ChargeIsArmed(w.charge) && !Raised(5, kDump) && !RaisedCode(24);
        Step("waited");
      }
      break;
    case 3:
      FireDetonatorByHand();
      if (Raised(5, kDump)) Step("dump destroyed");
      break;
    default:
      break;
  }
}

}  // namespace

class MissionEnds : public GameStart {
 protected:
  static std::string Taps(std::initializer_list<std::pair<int, const char*>> taps) {
    std::string script;
    for (const auto& [frame, key] : taps)
      script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
    return script;
  }
  // The road of the road test into play, then `extra` taps.
  void Run(void (*watch)(int), int frames, std::initializer_list<std::pair<int, const char*>> extra = {}) {
    g_watch = EndsWatch{};
    std::string script = Taps({{30, "Return"}, {90, "Return"}, {150, "Return"}, {210, "Return"}, {400, "space"},
                               {500, "Return"}, {560, "space"}});
    script += Taps(extra);
    SetMissionEventObserver(&Observe);
    SetEveryFrameHook(watch);
    RunScripted("-f -d", script, frames, 33, nullptr, HALBERD_PROGRAM_DIR);
    SetEveryFrameHook(nullptr);
    SetMissionEventObserver(nullptr);
  }
  static std::string Trace() {
    std::string t = "stages:";
    for (const std::string& s : g_watch.steps) t += " [" + s + "]";
    t += "\nnotes:";
    for (const std::string& n : g_watch.notes) t += " [" + n + "]";
    t += "\nobjectives:";
    for (std::size_t i = 0; i < g_watch.objectiveBits.size(); ++i)
      t += " [" + g_watch.objectiveBits[i] + " / " + std::to_string(g_watch.scores[i]) + "]";
    t += "\nevents:";
    for (const RaisedEvent& e : g_watch.events)
      if (e.code == 0 || e.code == 3 || e.code == 5 || e.code == 6 || e.code == 17 || e.code == 18 ||
          e.code == 21 || e.code == 24 || e.code == 27 || e.code == 28 || e.code == 59 || e.code == 74 || (e.code == 8 && (e.w0 == 31 || e.w0 == 76)))
        t += " " + std::to_string(e.code) + "(" + std::to_string(e.w0) + "," + std::to_string(e.w1) + ")";
    return t;
  }
};

TEST_F(MissionEnds, TheLeaderKilledBeforeThePrisonerIsFreeFailsTheMissionAndRetryStartsItAgain) {
  Run(&LostRun, 1300);
  ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
  EXPECT_TRUE(Raised(0, 0)) << "the game reports the leader's death\n" << Trace();
  EXPECT_EQ(g_watch.failedResult, 1) << Trace();
  EXPECT_GE(g_watch.failedScreenFrame, 0) << Trace();
  EXPECT_EQ(g_watch.contextWithoutKey, 15) << "before the cell door without its key: locked";
  // Retry on the failed screen loads the mission again: its intro runs on a
  // mission record marked as a retry, the result cleared.
  EXPECT_EQ(g_watch.steps, (std::vector<std::string>{"in play", "leader shot", "retry", "restarted"})) << Trace();
  EXPECT_TRUE(g_watch.retryRan) << Trace();
}

// The index in the raised events of the first (code, w0, w1), or -1.
int FirstIndexOf(std::uint32_t code, std::int32_t w0, std::int32_t w1 = -2) {
  for (std::size_t i = 0; i < g_watch.events.size(); ++i) {
    const RaisedEvent& e = g_watch.events[i];
    if (e.code == code && e.w0 == w0 && (w1 == -2 || e.w1 == w1)) return static_cast<int>(i);
  }
  return -1;
}

TEST_F(MissionEnds, TheSquadWinsThroughTheBoatAndGoesOnThroughTheSuccessScreensToTheFrontEnd) {
  Run(&WonRun, 2900);
  ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
  const std::vector<std::string> stages = {"in play",   "key taken",        "items taken", "door open",
                                           "prisoner at the pier", "dump destroyed", "boat at the pier", "won",
                                           "review",    "success 19",       "front end"};
  EXPECT_EQ(g_watch.steps, stages) << Trace();

  // The game told the mission of each step in the player's order: the key
  // and the two intelligence items taken, the cell door opening then open,
  // the dump collapsing, the boat at the pier, the leader aboard first.
  const int order[] = {FirstIndexOf(3, kLeader, kKey), FirstIndexOf(3, kLeader, 71), FirstIndexOf(3, kLeader, 72),
                       FirstIndexOf(21, kCellDoor, 0), FirstIndexOf(21, kCellDoor, 2), FirstIndexOf(5, kDump),
                       FirstIndexOf(8, kBoat, 55),     FirstIndexOf(27, kLeader, kBoat)};
  for (std::size_t i = 0; i < std::size(order); ++i) {
    EXPECT_GE(order[i], 0) << "step " << i << "\n" << Trace();
    if (i > 0) {
      EXPECT_LT(order[i - 1], order[i]) << "step " << i << "\n" << Trace();
    }
  }
  // The leader ran from his charge on the keys and was clear of the blast.
  EXPECT_GT(g_watch.leaderFromDumpAtBlast, 1200.0f) << Trace();
  // Each member was walked up to the boat and boarded with the action key
  // (context 7, enter), one after the other by Tab; nobody left it again.
  std::vector<std::int32_t> boarded = g_watch.boardedByHand;
  ASSERT_FALSE(boarded.empty()) << Trace();
  EXPECT_EQ(boarded.front(), kLeader);
  std::sort(boarded.begin(), boarded.end());
  EXPECT_EQ(boarded, (std::vector<std::int32_t>{0, 1, 5, 7})) << Trace();
  EXPECT_EQ(g_watch.contextsAtBoat, std::vector<int>(4, 7)) << Trace();
  // Nobody got out of the boat before the win (the award ceremony takes
  // them off it afterwards).
  for (std::size_t i = 0; i < g_watch.eventsAtWin; ++i) EXPECT_NE(g_watch.events[i].code, 28u) << i << "\n" << Trace();
  // The freed prisoner waited on the pier by the boat, as the mission keeps him.
  EXPECT_FALSE(g_watch.prisonerAboardAtWin);
  EXPECT_LT(g_watch.prisonerFromBoatAtWin, 1000.0f);
  EXPECT_EQ(FirstIndexOf(17, -1), -1) << "won by the mission's own end check, not the developer's end event";
  // The key and the intelligence were taken with the action key.
  EXPECT_EQ(g_watch.contextAtKey, 17);
  EXPECT_EQ(g_watch.contextAtItems, 17);
  // The charge was set on its timer and armed by the player's own fire button.
  EXPECT_TRUE(g_watch.chargeArmedByPlayer) << Trace();
  // The mission bound its key to the cell door; before it with the key
  // carried the action unlocks it, and the key's use (event 74) came before
  // the door's opening.
  EXPECT_TRUE(g_watch.lockEntryAtDoor);
  EXPECT_EQ(g_watch.contextWithKey, 14);
  // The unlocked door is locked no more, and the key went back from the hand.
  EXPECT_NE(g_watch.contextAfterUnlock, 14);
  EXPECT_NE(g_watch.contextAfterUnlock, 15);
  EXPECT_NE(g_watch.inHandAfterUnlock, kKey);
  EXPECT_GE(FirstIndexOf(74, kLeader, kKey), 0) << Trace();
  EXPECT_LT(FirstIndexOf(74, kLeader, kKey), FirstIndexOf(21, kCellDoor, 0)) << Trace();

  // Each objective's bits (free the prisoner, the items, the escape, the
  // hidden one: created 1, completed 2, shown 8) and the score at each stage.
  const std::vector<std::string> bits = {"9 9 9 1",   "9 9 9 1",   "9 11 9 1",  "11 11 9 1",
                                         "11 11 9 1", "11 11 9 1", "11 11 11 9", "11 11 11 9"};
  const std::vector<std::uint32_t> scores = {0, 0, 0, 10, 10, 10, 20, 75};
  ASSERT_GE(g_watch.objectiveBits.size(), bits.size()) << Trace();
  for (std::size_t i = 0; i < bits.size(); ++i) {
    EXPECT_EQ(g_watch.objectiveBits[i], bits[i]) << "at " << stages[i];
    EXPECT_EQ(g_watch.scores[i], scores[i]) << "at " << stages[i];
  }
  EXPECT_EQ(g_watch.wonResult, 2);
  EXPECT_EQ(g_watch.wonScore, 75u) << "10 for the prisoner, 10 for the escape, 55 for the end";
  EXPECT_EQ(g_watch.wonNextLevel, "FrontEnd.dll");
  EXPECT_GE(g_watch.successScreenFrame, 0);
  // The award ceremony showed each of the squad in turn (off the boat).
  EXPECT_EQ(g_watch.ceremonyShown, (std::vector<std::int32_t>{0, 1, 5, 7}));
  EXPECT_EQ(g_watch.level, "FrontEnd.dll");
  EXPECT_EQ(g_watch.lastScreen, SCREEN_FRONT_END);
}

TEST_F(MissionEnds, TheChargeOnItsRemoteModeWaitsForTheDetonatorTheLeaderFiresWithTheFireAndActionKeys) {
  Run(&RemoteRun, 2000);
  ASSERT_TRUE(g_watch.inPlaySeen) << Trace();
  const std::vector<std::string> stages = {"in play", "charge armed", "waited", "dump destroyed"};
  EXPECT_EQ(g_watch.steps, stages) << Trace();
  EXPECT_TRUE(g_watch.chargeArmedByPlayer) << Trace();
  EXPECT_TRUE(g_watch.chargeWaitedPastTimer) << "a remote charge does not go off by its timer\n" << Trace();
  EXPECT_TRUE(g_watch.detonatorInHand) << Trace();
  EXPECT_TRUE(g_watch.fireAloneSetNothingOff) << "the fire button alone does not fire a detonator\n" << Trace();
  // The charge went off (event 24), which brought the dump down (event 5).
  int exploded = -1;
  for (std::size_t i = 0; i < g_watch.events.size() && exploded < 0; ++i)
    if (g_watch.events[i].code == 24) exploded = static_cast<int>(i);
  ASSERT_GE(exploded, 0) << Trace();
  EXPECT_LT(exploded, FirstIndexOf(5, kDump)) << Trace();
}
