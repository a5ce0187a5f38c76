#include "shell/multiplayer/session_run_options.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/time/timer.h"
#include "menus/multiplayer/mp_screens_report.h"
#include "render/2d/world_to_screen.h"
#include "shell/frame/network_name_tags.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "net/session/net_session.h"
#include "platform/dplay8/dplay8_counters.h"
#include "platform/win32/clocks.h"
#include "shell/frame/run_frame.h"
#include "shell/program/input_script_run.h"
#include "shell/program/level_report.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "shell/stats/stats_names.h"
#include "units/damage/damage.h"
#include "units/items/inventory_item.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/vehicle/vehicle.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"

namespace {

// How long a joining program looks for its host before it gives up.
constexpr std::uint32_t kJoinWait = 15000;
constexpr std::uint32_t kResendInterval = 1000;

enum class Phase { kWaiting, kLooking, kJoined, kDone, kFailed };

struct Options {
  bool host = false;
  // The interface the host hosts on; empty: every interface.
  std::string hostAddress;
  std::string join;
  std::string report;
  Phase phase = Phase::kWaiting;
  std::uint32_t deadline = 0;
  bool readyDeclared = false;
  int frame = 0;
  bool inPlaySaid = false;
  bool playedOutSaid = false;
  bool waitSaid = false;
  bool ending = false;
  int screenSaid = -1;
};
Options g_options;
// What the damage code did on this machine while a report is kept: the
// blows it dealt and the last amount taken.
DamageTrace g_reportedDamage;
bool g_damageTraced = false;

// What the signals asked for, taken by the next frame.
volatile std::sig_atomic_t g_reportAsked = 0;
volatile std::sig_atomic_t g_endAsked = 0;
volatile std::sig_atomic_t g_goOnAsked = 0;

void AskReport(int) { g_reportAsked = 1; }
void AskEnd(int) { g_endAsked = 1; }
void AskGoOn(int) { g_goOnAsked = 1; }

// A line for whoever watches the run's log (written at once, not buffered).
void Say(const char* format, int value) {
  std::printf(format, value);
  std::fflush(stdout);
}

void Say(const char* format, int first, int second) {
  std::printf(format, first, second);
  std::fflush(stdout);
}

void ReportHook() {
  if (!g_options.report.empty() && !WriteSessionReport(g_options.report.c_str()))
    std::fprintf(stderr, "halberd: the session report could not be written to %s\n", g_options.report.c_str());
}

// The session cannot go on: the reason, the report as things stand, and the
// program ends (with a failing exit status, see SessionRunFailed).
void Fail(const std::string& why) {
  std::fprintf(stderr, "halberd: %s\n", why.c_str());
  g_options.phase = Phase::kFailed;
  ReportHook();
  QuitGame();
}

// A report asked for while the run goes on: the picture of its frame too.
void ReportNow() {
  ReportHook();
  SaveNextFrame();
}

void HostStep(CMultiplayer* mp) {
  switch (g_options.phase) {
    case Phase::kWaiting:
      MPSetRole(1);
      if (MPStart() != 0) return Fail("the network session could not start");
      if (mp->settings_.sessionName[0] == '\0') mp->SetSessionName("Halberd");
      mp->hostAddress_ = g_options.hostAddress;
      if (MPStartSession(0) != 0)
        return Fail(g_options.hostAddress.empty() ? std::string("the session could not be hosted")
                                                  : "the session could not be hosted on " + g_options.hostAddress);
      // The lobby's choices: the host plays the attacking side.
      mp->SetTeam(0);
      {
        // Where the session is hosted: the interface and the port bound.
        IDirectPlay8Server* server = mp->session_ != nullptr && mp->session_->GetServer() != nullptr &&
                                             mp->session_->GetServer()->GetWrapper() != nullptr
                                         ? mp->session_->GetServer()->GetWrapper()->GetServer()
                                         : nullptr;
        std::printf("halberd: hosting \"%s\" on %s:%u\n", mp->settings_.sessionName,
                    DPlay8GetHostAddress(server).c_str(), static_cast<unsigned>(DPlay8GetHostPort(server)));
        std::fflush(stdout);
      }
      // The lobby's start: everyone loads the multiplayer level.
      mp->SendSessionState(MPS_LOAD_LEVEL, 3);
      g_options.phase = Phase::kJoined;
      break;
    case Phase::kJoined: ResendRoundToLateJoiners(mp); break;
    default: break;
  }
}

void JoinStep(CMultiplayer* mp) {
  const std::uint32_t now = timeGetTime();
  switch (g_options.phase) {
    case Phase::kWaiting:
      MPSetRole(0);
      if (MPStart() != 0) return Fail("the network session could not start");
      if (MPEnumHosts(g_options.join.c_str(), 8) != 0) return Fail("the host address could not be looked for");
      g_options.deadline = now + kJoinWait;
      g_options.phase = Phase::kLooking;
      break;
    case Phase::kLooking:
      if (!mp->hostList_.empty()) {
        MPStopEnumHosts();
        const int result = MPStartSession(0);
        if (result != 0) return Fail(result == -2 ? "the host refused the join" : "the join failed");
        std::printf("halberd: joined \"%s\" at %s\n", mp->settings_.sessionName, g_options.join.c_str());
        std::fflush(stdout);
        g_options.phase = Phase::kJoined;
      } else if (static_cast<std::int32_t>(now - g_options.deadline) >= 0) {
        return Fail("no host answered at " + g_options.join + " within " + std::to_string(kJoinWait / 1000) + " s");
      }
      break;
    case Phase::kJoined:
      if (mp->welcomed_ && !g_options.readyDeclared) {
        // The lobby's choices: a joining player takes the defending side.
        mp->SetTeam(1);
        mp->SetPlayerState(2);
        g_options.readyDeclared = true;
      }
      // The host is past its lobby (it loads or runs the round): wait in the
      // client-load state for the round's state, then load the level.
      if (g_options.readyDeclared && mp->GetSessionState() == MPS_CONNECTED &&
          (mp->GetRequestedState() == MPS_PLAYING_STATE || mp->hostRequestedState_ == MPS_PLAYING_STATE ||
           mp->hostRequestedState_ == MPS_LOAD_LEVEL))
        MPSetSessionState(MPS_CLIENT_LOAD);
      break;
    default: break;
  }
}

}  // namespace

void ResendRoundToLateJoiners(CMultiplayer* mp) {
  static std::uint32_t nextResend = 0;
  const std::uint32_t now = timeGetTime();
  if (mp->GetRequestedState() != MPS_PLAYING_STATE || static_cast<std::int32_t>(now - nextResend) < 0) return;
  for (int slot = 1; slot < 8; ++slot) {
    const MPPlayerRecord& r = mp->players_[slot];
    if (r.state == 2 && r.spawned == 0) {
      CMultiplayer::Scope scope(mp);
      mp->SendSessionState(MPS_PLAYING_STATE, 3);
      break;
    }
  }
  nextResend = now + kResendInterval;
}

// Four decimal numbers of 0 to 255 joined by dots, nothing else.
bool IsDottedAddress(const char* text) {
  int parts = 0;
  const char* p = text;
  while (true) {
    int value = 0, digits = 0;
    while (*p >= '0' && *p <= '9' && digits < 4) {
      value = value * 10 + (*p - '0');
      ++p;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    if (++parts == 4) return *p == '\0';
    if (*p != '.') return false;
    ++p;
  }
}

bool SetSessionRunOptions(bool host, const char* hostAddress, const char* join, const char* report,
                          std::string* error) {
  g_options = Options{};
  HoldInputScript(false);
  if (host && join != nullptr) {
    *error = "--host and --join cannot be used together";
    return false;
  }
  if (hostAddress != nullptr) {
    if (!host || !IsDottedAddress(hostAddress)) {
      *error = std::string("--host takes the address of one interface (four numbers of 0 to 255 joined by dots), not \"") +
               hostAddress + "\"";
      return false;
    }
    g_options.hostAddress = hostAddress;
  }
  if (join != nullptr) {
    const char* colon = std::strrchr(join, ':');
    // The port: decimal digits only, 1 to 65535, and nothing after them.
    char* end = nullptr;
    const long port = colon != nullptr && colon[1] >= '0' && colon[1] <= '9' ? std::strtol(colon + 1, &end, 10) : 0;
    if (colon == nullptr || colon == join || port <= 0 || port > 65535 || *end != '\0') {
      *error = std::string("--join needs ADDRESS:PORT, not \"") + join + "\"";
      return false;
    }
    g_options.join = join;
  }
  g_options.host = host;
  if (report != nullptr) g_options.report = report;
  if (report != nullptr) {
    g_reportedDamage = DamageTrace{};
    SetDamageTrace(&g_reportedDamage);
    g_damageTraced = true;
  } else if (g_damageTraced) {
    SetDamageTrace(nullptr);
    g_damageTraced = false;
  }
  SetLastFrameHook(g_options.report.empty() ? nullptr : ReportHook);
  // A player's input script waits for the player to come into play.
  HoldInputScript(SessionRunOptionsActive());
  return true;
}

bool SessionRunOptionsActive() { return g_options.host || !g_options.join.empty(); }

bool SessionRunFailed() { return g_options.phase == Phase::kFailed; }

bool RunIsWatched() { return SessionRunOptionsActive() || !g_options.report.empty(); }

void CatchSessionRunSignals() {
  g_reportAsked = 0;
  g_endAsked = 0;
  g_goOnAsked = 0;
  std::signal(SIGUSR1, AskReport);
  std::signal(SIGUSR2, AskGoOn);
  std::signal(SIGTERM, AskEnd);
  std::signal(SIGINT, AskEnd);
}

void SessionRunOptionsStep() {
  if (!RunIsWatched()) return;
  ++g_options.frame;
  // Each screen the run comes to, once the change to it is over.
  if (ScreenId != g_options.screenSaid && !IsScreenChangePending()) {
    g_options.screenSaid = ScreenId;
    Say("halberd: screen %d at frame %d\n", ScreenId, g_options.frame);
  }
  // What the signals asked for: the report now, or the end of the run (the
  // report first, as at the last frame).
  if (g_reportAsked != 0 || (g_endAsked != 0 && !g_options.ending)) {
    g_reportAsked = 0;
    ReportNow();
    if (!g_options.report.empty()) Say("halberd: report written at frame %d\n", g_options.frame);
  }
  if (g_endAsked != 0 && !g_options.ending) {
    g_options.ending = true;
    Say("halberd: ending at frame %d as asked\n", g_options.frame);
    QuitGame();
  }
  if (g_options.phase == Phase::kFailed) return;
  // The frame this machine's player entered play, for whoever reads the log;
  // its input script starts then.
  if (!g_options.inPlaySaid && MPGetSessionState() == MPS_PLAYING_STATE && MPIsNetworkGame()) {
    g_options.inPlaySaid = true;
    HoldInputScript(false);
    Say("halberd: in play at frame %d\n", g_options.frame);
  }
  // The script at a wait goes on when SIGUSR2 says so (a session run's
  // script starts when its player is in play, a watched run's at once).
  const bool scriptRuns = g_options.inPlaySaid || !SessionRunOptionsActive();
  if (scriptRuns && InputScriptWaiting()) {
    if (!g_options.waitSaid) {
      g_options.waitSaid = true;
      Say("halberd: input script waits at frame %d\n", g_options.frame);
    }
    if (g_goOnAsked != 0) {
      g_goOnAsked = 0;
      g_options.waitSaid = false;
      InputScriptGoOn();
      Say("halberd: input script goes on at frame %d\n", g_options.frame);
    }
  }
  if (scriptRuns && !g_options.playedOutSaid && InputScriptPlayedOut()) {
    g_options.playedOutSaid = true;
    Say("halberd: input script played out at frame %d\n", g_options.frame);
  }
  if (!SessionRunOptionsActive()) return;
  // Start once the game has reached a level (the front end).
  if (g_options.phase == Phase::kWaiting && FrameMode != FRAME_IN_GAME) return;
  CMultiplayer* mp = MPCurrent();
  if (g_options.host)
    HostStep(mp);
  else
    JoinStep(mp);
}

std::string SessionReportText() {
  CMultiplayer* mp = MPCurrent();
  std::string out;
  char line[256];
  std::snprintf(line, sizeof line, "session state %u requested %u role %s slot %d running %d network %d round %d\n",
                mp->GetSessionState(), mp->GetRequestedState(),
                mp->IsHost() ? "host" : (mp->IsClient() ? "client" : "none"), mp->localSlot_,
                mp->IsSessionRunning() ? 1 : 0, mp->IsNetworkGame() ? 1 : 0, mp->roundStarted_ ? 1 : 0);
  out += line;
  std::snprintf(line, sizeof line, "settings level %s players %u max %u mission %u seed %u\n", mp->settings_.levelName,
                mp->settings_.playerCount, mp->settings_.maxPlayers, mp->settings_.missionType,
                mp->settings_.seed & 0xFF);
  out += line;
  for (int slot = 0; slot < 8; ++slot) {
    const MPPlayerRecord& r = mp->players_[slot];
    std::snprintf(line, sizeof line, "player %d state %u team %u character %u deaths %u score %u name \"%s\"\n", slot,
                  r.state, r.team, r.character, r.deaths, r.score, r.state != 0 ? r.name : "");
    out += line;
  }
  // The players' soldiers as this machine sees them (an emptied grenade or
  // medi-kit the soldier keeps is not counted among its items).
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    const CHLOGrunt* s = MPSlotSoldier(slot);
    if (s == nullptr || (s->Flags & HLOF_ACTIVE) == 0) continue;
    CVector3 at{};
    if (s->Instance != nullptr) s->Instance->GetPosition(&at);
    int items = 0;
    for (int i = 0; s->inventory != nullptr && i < 25; ++i)
      if (const CInventoryItem* item = s->inventory[i]; item != nullptr && item->WeaponClassOf() != WEAPON_FIST &&
                                                        ((!item->IsGrenade() && !item->IsMediKit()) || item->GetQuantity() > 0))
        ++items;
    std::snprintf(line, sizeof line, "soldier %d id %d side %u at %.0f %.0f %.0f health %.0f items %d in-hand %s%s\n", slot,
                  s->Id, s->Side, at.x, at.y, at.z, s->health, items,
                  s->itemInHand != nullptr ? s->itemInHand->StatsName() : "-", s->player != nullptr ? " local" : "");
    out += line;
  }
  // How each soldier moves: the keys its player's input holds, its movement
  // state and its heading.
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    CHLOGrunt* s = MPSlotSoldier(slot);
    if (s == nullptr || (s->Flags & HLOF_ACTIVE) == 0) continue;
    const int state = s->movementState;
    CVector3 rotation{};
    s->GetRotation(rotation);
    std::snprintf(line, sizeof line, "motion %d keys %x movement %s heading %.0f\n", slot, s->inputBits,
                  state >= 0 && state < MOVEMENT_STATE_COUNT ? kMovementStateNames[state] : "?", rotation.y);
    out += line;
  }
  // Where this machine's view puts each soldier in front of it: his feet and
  // his head in screen pixels of the last view drawn.
  for (int slot = 0; slot < kMPSlotSoldiers; ++slot) {
    CHLOGrunt* s = MPSlotSoldier(slot);
    if (s == nullptr || (s->Flags & HLOF_ACTIVE) == 0 || s->Instance == nullptr) continue;
    CVector3 feet{}, head{};
    s->Instance->GetPosition(&feet);
    if (s->GetJointPoint(JOINT_HEAD, &head) == 0) continue;
    float fx = 0, fy = 0, hx = 0, hy = 0;
    if (WorldToScreen(feet, &fx, &fy) == 0 || WorldToScreen(head, &hx, &hy) == 0) continue;
    std::snprintf(line, sizeof line, "onscreen %d feet %.0f %.0f head %.0f %.0f\n", slot, fx, fy, hx, hy);
    out += line;
  }
  // The other players' names over their soldiers, where the last frame drew them.
  out += NetworkNameTagsReportText();
  // The vehicles as this machine sees them: where each is, its heading,
  // state and health, and who sits in its seats (soldier ids, - empty).
  for (int index = 0; index < mp->lists_.Count(0); ++index) {
    const CHLOVehicle* v = AsVehicle(static_cast<CHLO*>(mp->lists_.ObjectAt(index, 0)));
    if (v == nullptr) continue;
    const CVector3 at = v->VehiclePosition();
    float heading = std::fmod(v->Heading(), 360.0f);
    if (heading < 0.0f) heading += 360.0f;
    std::snprintf(line, sizeof line, "vehicle %d id %d at %.0f %.0f %.0f heading %.0f state %d health %.0f seats", index,
                  v->Id, at.x, at.y, at.z, heading, v->GetState(), v->health);
    out += line;
    for (int seat = 0; seat < v->CrewCount(); ++seat) {
      const CHLOGrunt* s = v->GetSeat(seat);
      out += s != nullptr ? " " + std::to_string(s->Id) : std::string(" -");
    }
    out += "\n";
  }
  int objects = 0;
  for (int list = 0; list < CReplicationLists::kListCount; ++list) objects += mp->lists_.Count(list);
  std::snprintf(line, sizeof line, "objects %d replicated\n", objects);
  out += line;
  for (const CMPInterfaceQueue& q : mp->queues_) {
    std::uint8_t block[CMPInterfaceQueue::kBlockSize];
    {
      CMultiplayer::Scope scope(mp);
      q.WriteState(block);
    }
    std::snprintf(line, sizeof line, "queue %u block ", q.id_);
    out += line;
    for (std::uint8_t b : block) {
      std::snprintf(line, sizeof line, "%02x", b);
      out += line;
    }
    out += "\n";
  }
  out += "random";
  for (int i = 0; i < 8; ++i) {
    std::snprintf(line, sizeof line, " %d", mp->random_.Value(i));
    out += line;
  }
  out += "\n";
  std::snprintf(line, sizeof line, "left %d refused %d\n", mp->playersLeft_, mp->refusedMessages_);
  out += line;
  // The rounds this machine's weapons fired, the blows its damage code
  // dealt and the amount the last of them took (-1: it took nothing here).
  std::snprintf(line, sizeof line, "combat rounds %u blows %d taken %.0f\n", g_ItemStatistics.ShotsFired,
                g_reportedDamage.Calls, g_reportedDamage.Taken);
  out += line;
  // What this machine's transport has put on the wire and taken from it
  // (UDP datagrams with the transport's own headers), in bytes.
  DPlay8Counters wire{};
  if (CNetSession* session = mp->session_; session != nullptr) {
    if (mp->IsHost() && session->GetServer() != nullptr && session->GetServer()->GetWrapper() != nullptr)
      wire = DPlay8GetCounters(session->GetServer()->GetWrapper()->GetServer());
    else if (session->GetClient() != nullptr && session->GetClient()->GetWrapper() != nullptr)
      wire = DPlay8GetCounters(session->GetClient()->GetWrapper()->GetClient());
  }
  std::snprintf(line, sizeof line, "network sent %llu received %llu\n",
                static_cast<unsigned long long>(wire.bytesSent), static_cast<unsigned long long>(wire.bytesReceived));
  out += line;
  // The pace of this machine's game clock (1: its own pace).
  if (g_GameClock != nullptr) {
    std::snprintf(line, sizeof line, "game clock scale %.3f\n", static_cast<double>(g_GameClock->GetTimeScale()));
    out += line;
  }
  // What the screens show.
  std::snprintf(line, sizeof line, "screen %d\n", ScreenId);
  out += line;
  out += MPScreensReportText();
  // A single-player run's level: every soldier, vehicle and objective.
  if (!mp->IsNetworkGame()) out += LevelReportText();
  return out;
}

bool WriteSessionReport(const char* path) {
  // Written beside and renamed into place: whoever reads the file while the
  // run goes on finds a whole report or none.
  const std::string part = std::string(path) + ".part";
  std::FILE* f = std::fopen(part.c_str(), "w");
  if (f == nullptr) return false;
  const std::string text = SessionReportText();
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !ok || std::rename(part.c_str(), path) != 0) {
    std::remove(part.c_str());
    return false;
  }
  return true;
}
