// halberd: own compile unit
#include "shell/program/mission1_play_fixture.h"

#include <cmath>
#include <iterator>

#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_ids.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/event_injection.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_plugin.h"
#include "shell/mission/mission.h"
#include "shell/mission/mission_objective.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/mission_ends_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_objects.h"
#include "units/soldier/grunt.h"
#include "world/effects/explosions.h"

EndsWatch g_watch;

std::string RoadIntoPlayScript() {
  std::string script;
  for (const auto& [frame, key] : {std::pair<int, const char*>{30, "Return"}, {90, "Return"}, {150, "Return"},
                                   {210, "Return"}, {400, "space"}, {500, "Return"}, {560, "space"}})
    script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
  return script;
}

void RecordMissionEvent(std::uint32_t code, const std::int32_t* block, int words) {
  RaisedEvent e{code, -1, -1, -1};
  if (block != nullptr && words > 0) e.w0 = block[0];
  if (block != nullptr && words > 1) e.w1 = block[1];
  if (block != nullptr && words > 2) e.w2 = block[2];
  g_watch.events.push_back(e);
}

bool Raised(std::uint32_t code, std::int32_t w0, std::int32_t w1) {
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

int PlayerContext() {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  return p != nullptr ? p->contextAction : -1;
}

// Puts a soldier beside a point (`offset` units along x), facing along z or
// on the heading given.
void PutSoldier(std::int32_t id, const CVector3& at, float offset, float heading) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  const CVector3 p{at.x + offset, at.y, at.z};
  s->PlaceAt(p, 0.0f, CVector3{0.0f, heading, 0.0f}, 0, 0);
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
    const std::string caption = EndOfLevelCaption();
    if (!caption.empty() && (w.ceremonyCaptions.empty() || w.ceremonyCaptions.back().second != caption))
      w.ceremonyCaptions.emplace_back(id, caption);
    if (id == kLeader && g_EndOfLevel->MedalShown != 0) w.leaderMedalShown = g_EndOfLevel->Medal;
  }
  if (g_Mission != nullptr) {
    w.result = CurrentMissionResult();
    if (g_Mission->GetLevelName() != nullptr) w.level = g_Mission->GetLevelName();
    if (g_Mission->GetNextLevel() != nullptr) w.nextLevel = g_Mission->GetNextLevel();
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

namespace {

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

}  // namespace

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

namespace {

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

}  // namespace

void LetGoOfWalkKeys() {
  HoldKey("Left", &g_walk.left, false);
  HoldKey("Right", &g_walk.right, false);
  HoldKey("W", &g_walk.forward, false);
}

void LetGoOfKeys() {
  LetGoOfWalkKeys();
  if (g_watch.heldKey != nullptr) Win32InjectKey(MainWindow, g_watch.heldKey, false);
  g_watch.heldKey = nullptr;
}

namespace {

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

}  // namespace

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

namespace {

// Beyond this distance from the dump's centre (waypoint 20) the escape does
// not kill the leader (1200) and the blast does not reach him.
constexpr float kClearOfTheDump = 2000.0f;

}  // namespace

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
    // On the dump's west side, inside its region, facing the road back: he
    // walks off the moment the charge is armed (at a walk, his rifle in
    // hand, he has only a little time to spare before it goes off).
    CVector3 at = PositionOf(kDump);
    at.x -= 450.0f;
    PutSoldier(kLeader, at, 0.0f, Bearing(at, WaypointAt(38)));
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

namespace {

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

}  // namespace

// One frame of the won run's play stages 1 to 7, in the order a player
// takes them: the key, the intelligence items at the tower, the cell door
// opened with the key (the prisoner walks to the pier), the engineer's charge
// at the dump, the squad at the pier, the boat launched and at the pier,
// everybody aboard.  Each ends with its Step.
void PlayWonStage() {
  EndsWatch& w = g_watch;
  switch (w.stage) {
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
      // Out of his cell (waypoint 37), he is put near the waypoint he walks
      // to next, leg by leg, up to the boat (39).
      if (Raised(8, kPrisoner, 37) && w.stageFrame % 30 == 0 && !Raised(8, kPrisoner, 39)) {
        const CHLOGrunt* prisoner = ScriptFindSoldier(kPrisoner);
        if (prisoner != nullptr && prisoner->waypoint != -1) PutSoldier(kPrisoner, WaypointAt(prisoner->waypoint), 120.0f);
      }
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
      // The leader in front, the others behind him towards the boat and a
      // little aside of his way to it: a soldier put at the pier's far end,
      // away from the boat, was killed there by the armed prisoner before he
      // could be walked aboard. The prisoner at the pier fires up the shore
      // at a guard far to the north, past x = -23020 here: the others stand
      // west of that line, the leader east of it.
      if (w.stageFrame == 150) {
        int n = 0;
        for (std::int32_t id : kSquad) {
          const float k = static_cast<float>(n++);
          const float aside = k > 0.0f ? -100.0f : 0.0f;
          PutSoldier(id, CVector3{-22900.0f, 1000.0f, 49200.0f + 60.0f * k}, -120.0f * k + aside);
        }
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
    default:
      break;
  }
}

bool RaisedCode(std::uint32_t code) {
  for (const RaisedEvent& e : g_watch.events)
    if (e.code == code) return true;
  return false;
}

// The index in the raised events of the first (code, w0, w1), or -1.
int FirstIndexOf(std::uint32_t code, std::int32_t w0, std::int32_t w1) {
  for (std::size_t i = 0; i < g_watch.events.size(); ++i) {
    const RaisedEvent& e = g_watch.events[i];
    if (e.code == code && e.w0 == w0 && (w1 == -2 || e.w1 == w1)) return static_cast<int>(i);
  }
  return -1;
}

std::string WatchTrace() {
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
