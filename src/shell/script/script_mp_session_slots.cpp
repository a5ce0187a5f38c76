// Slots 465-469, 471, 473, 475, 476, 478-480, 482-488, 490, 497 and 500:
// what a multiplayer mission script asks of and hands to the session: the
// time limit and the time left, a player's record words, chat, scores of
// players and teams, the script's state and message words (kept in the
// session's script record), the item respawn queues (1-3) and a player's
// team.  Outside a session each answers its failure value and changes
// nothing; scores and teams are the host's to change (the host decides,
// clients learn them from its player table).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "net/mp/mp_queues.h"
#include "net/mp/mp_records.h"
#include "net/mp/multiplayer.h"
#include "net/mp_layer.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "units/soldier/grunt.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo.h"
#include "world/regions/region.h"
#include "world/regions/region_list.h"

namespace {

constexpr int kPlayerSlots = MPSettings::kMaxPlayers;
// Chat a script sends goes to everybody.
constexpr int kChatToEverybody = 2;

CMultiplayer* Session() { return MPIsSessionRunning() ? MPCurrent() : nullptr; }

MPPlayerRecord* JoinedPlayer(int32_t player) {
  CMultiplayer* s = Session();
  if (s == nullptr || player < 0 || player >= kPlayerSlots) return nullptr;
  MPPlayerRecord& r = s->players_[player];
  return r.state != 0 ? &r : nullptr;
}

// A whole number of points from a float amount; false for one that is not
// a finite number or that does not fit a score.
bool Points(float amount, int32_t* out) {
  if (!ScriptFinite(amount) || std::fabs(amount) > 1.0e9f) return false;
  *out = static_cast<int32_t>(amount);
  return true;
}

// A score moved by points, held at the ends of its range rather than
// wrapping round (a script adding a large amount again and again).
int32_t Moved(int32_t score, int32_t points) {
  const int64_t sum = static_cast<int64_t>(score) + points;
  return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// The queue of number 1-3, or null.
CMPInterfaceQueue* Queue(int32_t queue) {
  return queue >= 1 && queue <= MPScriptRecord::kQueues ? MPInterfaceQueue(static_cast<std::uint32_t>(queue)) : nullptr;
}

// Items and weapons are what the respawn queues carry.
CHLO* QueueableObject(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  return o != nullptr && (o->Kind == HLO_ITEM || o->Kind == HLO_WEAPON) ? o : nullptr;
}

}  // namespace

namespace script_slot {

// -1 without a session or a limit.
int32_t MPGetTimeLimit(void) {
  const CMultiplayer* s = Session();
  return s != nullptr ? s->GetTimeLimit() : -1;
}

// The limit less the session time, never below 0; -1 without a limit.
int32_t MPGetTimeLeft(void) {
  const int32_t limit = MPGetTimeLimit();
  if (limit < 0) return -1;
  const int32_t now = ::MPGetSessionTime();
  if (now <= 0) return limit;
  return now >= limit ? 0 : limit - now;
}

// A joined player's record word by index: 0 team, 1 character, 2 dead,
// 3 time of death, 4 deaths, 5 score, 6 state, 7 spawned, 8 pending team,
// 9 pending character; 0 for any other index.
int32_t MPGetPlayerValue(int32_t player, int32_t index) {
  const MPPlayerRecord* r = JoinedPlayer(player);
  if (r == nullptr) return 0;
  switch (index) {
    case 0: return r->team;
    case 1: return r->character;
    case 2: return r->dead;
    case 3: return static_cast<int32_t>(r->deathTime);
    case 4: return static_cast<int32_t>(r->deaths);
    case 5: return static_cast<int32_t>(r->score);
    case 6: return static_cast<int32_t>(r->state);
    case 7: return static_cast<int32_t>(r->spawned);
    case 8: return r->pendingTeam;
    case 9: return r->pendingCharacter;
    default: return 0;
  }
}

// Sends the text to everybody as player `player`'s (-1: the local player's);
// an empty text, an unjoined player or no session sends nothing.  1 when sent.
int32_t MPSendChatMessage(int32_t player, const char* text) {
  CMultiplayer* s = Session();
  if (s == nullptr || text == nullptr || text[0] == '\0') return 0;
  if (player != -1 && JoinedPlayer(player) == nullptr) return 0;
  s->SendChatMessage(text, kChatToEverybody, player);
  MPCopyName(s->script_.lastChat, sizeof s->script_.lastChat, text);
  ++s->script_.chatLines;
  return 1;
}

int32_t MPGetMaxPlayers(void) {
  const CMultiplayer* s = Session();
  return s != nullptr ? s->settings_.maxPlayers : 0;
}

// The host adds the points (negative ones take away) and tells the players.
int32_t MPAddPlayerScore(int32_t player, float amount) {
  MPPlayerRecord* r = JoinedPlayer(player);
  int32_t points = 0;
  if (r == nullptr || !MPIsHost() || !Points(amount, &points)) return 0;
  r->score = static_cast<std::uint32_t>(Moved(static_cast<int32_t>(r->score), points));
  MPCurrent()->SendPlayerTable();
  return 1;
}

int32_t MPGetTeamScore(int32_t team) {
  const CMultiplayer* s = Session();
  return s != nullptr && team >= 0 && team < MPScriptRecord::kTeams ? s->script_.teamScores[team] : 0;
}

int32_t MPAddTeamScore(int32_t team, float amount) {
  CMultiplayer* s = Session();
  int32_t points = 0;
  if (s == nullptr || !MPIsHost() || team < 0 || team >= MPScriptRecord::kTeams || !Points(amount, &points)) return 0;
  s->script_.teamScores[team] = Moved(s->script_.teamScores[team], points);
  return 1;
}

int32_t MPSetPlayerState(int32_t word1, int32_t word2, int32_t word3, int32_t word4) {
  CMultiplayer* s = Session();
  if (s == nullptr) return 0;
  const int32_t words[4] = {word1, word2, word3, word4};
  std::memcpy(s->script_.playerState, words, sizeof words);
  ++s->script_.playerStates;
  return 1;
}

int32_t MPSetTeamState(int32_t word1, int32_t word2, int32_t word3) {
  CMultiplayer* s = Session();
  if (s == nullptr) return 0;
  const int32_t words[3] = {word1, word2, word3};
  std::memcpy(s->script_.teamState, words, sizeof words);
  ++s->script_.teamStates;
  return 1;
}

int32_t MPSendGameMessage(int32_t word1, int32_t word2, int32_t word3) {
  CMultiplayer* s = Session();
  if (s == nullptr) return 0;
  const int32_t words[3] = {word1, word2, word3};
  std::memcpy(s->script_.gameMessage, words, sizeof words);
  ++s->script_.gameMessages;
  return 1;
}

// 0 when the item now waits in the queue; -1 for an id that no item or
// weapon bears, a queue other than 1-3, or a push the queue refuses (the
// item already waits or the queue is full).
int32_t MPQueuePushObject(int32_t id, int32_t queue13) {
  CHLO* item = QueueableObject(id);
  CMPInterfaceQueue* q = Queue(queue13);
  if (item == nullptr || q == nullptr) return -1;
  return q->PushObject(item) ? 0 : -1;
}

// A respawn point at the waypoint's position; the value names the point's
// marker object (-1 none).  The queue starts its per-frame work.
int32_t MPQueuePushWaypoint(int32_t waypoint, int32_t queue, int32_t value) {
  CMPInterfaceQueue* q = Queue(queue);
  if (q == nullptr || g_EnvWaypoints == nullptr || g_EnvWaypoints->GetWaypoint(waypoint) == nullptr) return 0;
  const CVector3 at = g_EnvWaypoints->GetWaypointPosition(waypoint);
  const float position[3] = {at.x, at.y, at.z};
  q->AddEntry(position, value);
  return 0;
}

// The item leaves the respawn points of the queue that took it.
int32_t MPQueueRemoveObject(int32_t id) {
  CHLO* item = QueueableObject(id);
  if (item == nullptr) return -1;
  const int ref = MPItems().queueRef(item);
  CMPInterfaceQueue* q = Queue(ref);
  return q != nullptr ? q->RemoveObject(item) : -1;
}

// How long a respawn point stays empty (ms); answers the time set, 0 when
// refused (a negative time or a queue other than 1-3).
int32_t MPQueueSetTime(int32_t time, int32_t queue) {
  CMPInterfaceQueue* q = Queue(queue);
  if (q == nullptr || time < 0) return 0;
  q->timeout_ = static_cast<std::uint32_t>(time);
  return time;
}

// Queue 1-3 starts (or goes on with) its per-frame work; 1, or 0 for
// another number.
int32_t MPQueueProcess(int32_t value) {
  CMPInterfaceQueue* q = Queue(value);
  if (q == nullptr) return 0;
  q->active_ = 1;
  return 1;
}

// The queue's limit word, kept in the session's script record; answers it.
int32_t MPQueueSetLimit(int32_t value, int32_t queue) {
  if (Queue(queue) == nullptr) return 0;
  MPCurrent()->script_.queueLimits[queue - 1] = value;
  return value;
}

// 1 when the local player's soldier stands inside region n.
int32_t MPPlayerIsInRegion(int32_t region, int32_t word1, int32_t word2) {
  (void)word1;
  (void)word2;
  if (Session() == nullptr || g_Regions == nullptr) return 0;
  const CRegion* r = g_Regions->GetRegion(region);
  const CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (r == nullptr || player == nullptr || player->Soldier == nullptr) return 0;
  return r->ContainsPoint(player->Soldier->GetPosition()) ? 1 : 0;
}

// The host moves a joined player to team 0 or 1: during a round the change
// waits for the player's next respawn.  1 when done.
int32_t MPSetPlayerTeam(int32_t player, int32_t team) {
  MPPlayerRecord* r = JoinedPlayer(player);
  if (r == nullptr || !MPIsHost() || (team != 0 && team != 1)) return 0;
  if (MPCurrent()->GetSessionState() == MPS_PLAYING_STATE) {
    r->pendingTeam = static_cast<std::uint8_t>(team);
  } else {
    r->team = static_cast<std::uint8_t>(team);
    r->pendingTeam = MPPlayerRecord::kNoTeam;
  }
  MPCurrent()->SendPlayerTable();
  return 1;
}

// Empties the queue (its points and waiting items) and stops it.
int32_t MPQueueReset(int32_t queue) {
  if (CMPInterfaceQueue* q = Queue(queue)) q->Reset();
  return 0;
}

// The army code of team 0 or 1.
int32_t MPGetTeamArmy(int32_t team) {
  const CMultiplayer* s = Session();
  return s != nullptr && (team == 0 || team == 1) ? s->GetTeamArmy(team) : 0;
}

}  // namespace script_slot
