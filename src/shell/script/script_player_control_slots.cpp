// Slots 316, 327, 328, 337, 338, 373 and 564: the local players' control of
// their soldiers while a mission script runs a cut-scene.  Taking control
// away keeps each player's soldier by id (so a soldier deleted meanwhile is
// simply not found again) and detaches the player; giving it back attaches
// the kept soldier again.  Player numbers outside the local players and ids
// that no object of the slot's kind bears change nothing.
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_player_control.h"
#include "shell/script/script_state.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "world/objects/chlo.h"

namespace {

int PlayerCount() {
  const int n = g_LocalPlayers.Count();
  return n < kScriptPlayerControlWords ? n : kScriptPlayerControlWords;
}

// The living soldier a player's kept id names, or null.
CHLOGrunt* SavedSoldier(int p) {
  CHLOGrunt* s = ScriptFindSoldier(g_ScriptState.savedUnitIds[p]);
  return s != nullptr && s->health > 0.0f ? s : nullptr;
}

}  // namespace

void ScriptGivePlayersTheirUnits() {
  for (int p = 0; p < PlayerCount(); ++p) {
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    if (player == nullptr) continue;
    CHLOGrunt* s = SavedSoldier(p);
    if (s != nullptr && player->Soldier != s) player->AttachToGrunt(s);
    if (player->camera != nullptr && player->Soldier != nullptr) player->camera->SetTarget(player->Soldier);
  }
}

namespace script_slot {

// The first player's control moves to the next living member of the
// squad (wrapping) that no other local player steers: another player's
// soldier is passed over; nothing when there is none other.
void SquadSelectNextUnit(void) {
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (player == nullptr) return;
  CHLOGrunt* next = StepSquadSoldier(player->Soldier, false, false);
  const CHLOGrunt* first = next;
  while (next != nullptr && next != player->Soldier && next->player != nullptr && next->player != player) {
    next = StepSquadSoldier(next, false, false);
    if (next == first) return;  // every other member is steered
  }
  if (next == nullptr || next == player->Soldier) return;
  player->AttachToGrunt(next);
  g_ScriptState.savedUnitIds[0] = next->Id;
}

void PlayerControlEnable(int32_t on) {
  for (int p = 0; p < PlayerCount(); ++p) {
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    if (player == nullptr) continue;
    g_ScriptState.playerControlWords[p] = on;
    player->inputEnabled = on != 0 ? 1 : 0;
    if (on != 0) {
      if (CHLOGrunt* s = SavedSoldier(p); s != nullptr && player->Soldier != s) player->AttachToGrunt(s);
    } else if (player->Soldier != nullptr) {
      g_ScriptState.savedUnitIds[p] = player->Soldier->Id;
      player->AttachToGrunt(nullptr);
    }
  }
}

void PlayerControlSetMode(int32_t on) {
  for (int p = 0; p < PlayerCount(); ++p) {
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    if (player == nullptr) continue;
    g_ScriptState.playerControlWords[p] = on;
    player->inputEnabled = on != 0 ? 1 : 0;
    player->ControlMode = on != 0 ? CONTROL_STEER : CONTROL_AI;
  }
}

void PlayerCameraFollowObject(int32_t id) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr) return;
  for (int p = 0; p < g_LocalPlayers.Count(); ++p)
    if (CLocalPlayer* player = g_LocalPlayers.Get(p); player != nullptr && player->camera != nullptr)
      player->camera->SetTarget(o);
}

// Every player's camera goes back to chasing its own soldier; the players
// lose control (word 0, their soldiers left to the AI).  The id only has
// to name an object.
void PlayerCameraReset(int32_t id) {
  if (ScriptFindObject(id) == nullptr) return;
  for (int p = 0; p < PlayerCount(); ++p) {
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    if (player == nullptr) continue;
    if (player->camera != nullptr) {
      player->camera->SetMode(1);
      player->camera->SetTarget(player->Soldier);
    }
    g_ScriptState.playerControlWords[p] = 0;
    player->inputEnabled = 0;
    player->ControlMode = CONTROL_AI;
  }
}

void PlayerAttachToUnit(int32_t id, int32_t player) {
  if (player < 0 || player >= PlayerCount()) return;
  CHLOGrunt* s = ScriptFindSoldier(id);
  CLocalPlayer* record = g_LocalPlayers.Get(player);
  if (s == nullptr || record == nullptr || s->health <= 0.0f) return;
  if (s->player != nullptr && s->player != record) return;  // another player's soldier
  g_ScriptState.savedUnitIds[player] = id;
  record->AttachToGrunt(s);
}

int32_t UnitGetPlayerIndex(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || s->player == nullptr) return -1;
  for (int p = 0; p < g_LocalPlayers.Count(); ++p)
    if (g_LocalPlayers.Get(p) == s->player) return p;
  return -1;
}

}  // namespace script_slot
