// Slots 442, 443, 464, 470, 472, 474, 477, 489, 493 and 551: a multiplayer
// mission script's questions, answered from the session layer's own records
// (player slots 0-7: name, team, pending team, score, state).  Outside a
// session, and for player slots outside 0-7 or teams other than 0 and 1,
// each answers its failure value.
#include "net/mp/mp_records.h"
#include "net/mp_layer.h"
#include "shell/script/script_function_table.h"

namespace {

constexpr int kSlotPlayerSlots = MPSettings::kMaxPlayers;
constexpr int kSessionStateRoundOver = 8;

// The record of a joined player of the running session, or null.
const MPPlayerRecord* SlotJoinedPlayer(int32_t player) {
  if (!MPIsSessionRunning() || player < 0 || player >= kSlotPlayerSlots) return nullptr;
  const MPPlayerRecord* r = MPGetPlayerRecord(player);
  return r != nullptr && r->state != 0 ? r : nullptr;
}

int32_t CountPlayers(int team) {
  int32_t n = 0;
  for (int p = 0; p < kSlotPlayerSlots; ++p)
    if (const MPPlayerRecord* r = SlotJoinedPlayer(p); r != nullptr && (team < 0 || r->team == team)) ++n;
  return n;
}

}  // namespace

namespace script_slot {

int32_t MPGetPlayerCount(void) { return CountPlayers(-1); }

int32_t MPGetPlayerTeam(int32_t player) {
  const MPPlayerRecord* r = SlotJoinedPlayer(player);
  return r != nullptr ? r->team : 0;
}

int32_t MPGetGameMode(void) { return MPIsSessionRunning() ? ::MPGetGameMode() : 0; }

int32_t MPGetLocalPlayer(void) { return MPIsSessionRunning() ? MPGetLocalPlayerSlot() : 0; }

int32_t MPGetPlayerScore(int32_t player) {
  const MPPlayerRecord* r = SlotJoinedPlayer(player);
  return r != nullptr ? static_cast<int32_t>(r->score) : 0;
}

// 1 once the round has started.
int32_t MPGetRoundState(void) { return MPIsSessionRunning() && MPIsRoundStarted() ? 1 : 0; }

int32_t MPGetTeamPlayerCount(int32_t team) { return team == 0 || team == 1 ? CountPlayers(team) : 0; }

const char* MPGetPlayerName(int32_t player) {
  const MPPlayerRecord* r = SlotJoinedPlayer(player);
  return r != nullptr ? r->name : nullptr;
}

// The host tells everyone the round is over (session state 8); during a
// round with its verdict on the winning team.  A client cannot.
int32_t MPSetSessionState8(int32_t value) {
  (void)value;
  if (!MPIsSessionRunning() || !MPIsHost()) return 0;
  CMultiplayer* mp = MPCurrent();
  if (mp->IsHost() && mp->GetRequestedState() == MPS_PLAYING_STATE) {
    mp->EndRound();
    return 1;
  }
  return MPSendSessionState(kSessionStateRoundOver) == 0 ? 1 : 0;
}

int32_t MPGetPlayerNextTeam(int32_t player) {
  const MPPlayerRecord* r = SlotJoinedPlayer(player);
  return r != nullptr ? r->pendingTeam : 0;
}

}  // namespace script_slot
