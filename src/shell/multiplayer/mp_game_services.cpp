#include "shell/multiplayer/mp_game_services.h"

#include <cstring>

#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/files/catalog.h"
#include "foundation/text/locale_table.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/screens/screen_manager.h"
#include "net/net_services.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "shell/frame/mission_queries.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/shell_state.h"
#include "sound/sound_manager.h"
#include "world/text/terminal.h"

namespace {

void StartLevelChange(const char* plugin) {
  std::strncpy(LevelName, plugin, kLevelNameSize - 1);
  LevelName[kLevelNameSize - 1] = '\0';
  FrameMode = FRAME_LEVEL_CHANGE;
  CloseCatalog();
  OpenCatalog(0, nullptr, 0, 0);
}

const char* GetText(std::uint32_t id) {
  const char* text = g_Locale != nullptr ? g_Locale->GetString(id) : nullptr;
  return text != nullptr ? text : "";
}

// Kill, join, leave and chat lines go to the main terminal: the in-game
// overlay draws it, and the lobby and round-over menus lay it into their
// chat boxes.
void ShowLine(const char* text) {
  if (g_MainTerminal != nullptr) g_MainTerminal->TerminalPrint(text);
}

void ClearTerminal() {
  if (g_MainTerminal != nullptr) g_MainTerminal->TerminalClear();
}

bool LoadBank(const char* name) { return g_SoundManager != nullptr && g_SoundManager->LoadBank(name, 0) != nullptr; }

void SendLocalInput() {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (CLocalPlayer* p = g_LocalPlayers.Get(i)) p->SendInputState();
}

}  // namespace

void FillMultiplayerServices(NetServices* services) {
  MPGameHooks& h = services->Game;
  h.setScreen = SetScreen;
  h.currentScreen = [] { return ScreenId; };
  h.startLevelChange = StartLevelChange;
  h.levelChangePending = [] { return FrameMode == FRAME_LEVEL_CHANGE; };
  h.worldRunning = IsWorldRunning;
  h.raiseEvent = [](std::uint32_t code, std::int32_t* block, int words) {
    return RaiseMissionEvent(code, block, words);
  };
  h.queryMode = MissionQueryMode;
  h.getString = GetText;
  h.showMessage = ShowLine;
  h.showChat = ShowLine;
  h.resetMessageTerminal = ClearTerminal;
  h.loadBank = LoadBank;
  h.sendLocalInput = SendLocalInput;
  h.fireAction = [] {
    CLocalPlayer* first = g_LocalPlayers.Count() > 0 ? g_LocalPlayers.Get(0) : nullptr;
    return first != nullptr && first->IsActionPressed(FIRE);
  };
  // The players' soldiers and their input, the items of the respawn queues,
  // the world objects' lists and the units' own messages.
  FillUnitMultiplayerServices(services);
  // A join's connect data carry the text last typed on a multiplayer text
  // screen (the multiplayer screens keep it in their edit buffer).
  services->ConnectText = []() -> const char* { return MPEditBackup; };
}
