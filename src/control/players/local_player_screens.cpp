// The screen toggles of a local player's frame: pause, objectives, the
// keys of the objective and briefing screens, and in a network game the score
// and chat keys.  They run first in the frame's
// control, before the world's pause is looked at, so that the same key that
// paused the game also resumes it.
#include <cstdint>

#include "control/bindings/input_action.h"
#include "control/control_services.h"
#include "control/current_screen.h"
#include "control/input/input.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "net/mp_layer.h"
#include "shell/mission/mission.h"
#include "sound/sound_manager.h"

std::int32_t g_PauseAllowed = 1;

namespace {

constexpr int kScreenObjectives = 13;
constexpr int kScreenPause = 15;
constexpr int kScreenBriefing = 20;
constexpr int kScreenInGameMultiplayer = 55;
constexpr int kScreenChatAll = 56;
constexpr int kScreenChatTeam = 57;
constexpr int kToggleSound = 16;
constexpr int kZoomSound = 20;
constexpr std::uint32_t kEventObjectivesToggled = 32;
constexpr int kLeftMouseButton = 0;
constexpr std::int32_t kLastObjectivesMission = 14;

void PlayInterfaceSound(int sound) {
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), sound);
}

// The back key that went down with the toggle must not also act as "back"
// on the screen it brings up.
void ClearPendingBackInput() {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (CLocalPlayer* p = g_LocalPlayers.Get(i))
      p->actionStates[MENU_BACK] &= ~static_cast<std::uint32_t>(ACTION_STATE_PRESSED);
}

bool Pressed(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_PRESSED) != 0; }

bool LeftClicked() { return g_Input != nullptr && g_Input->WasMouseButtonPressed(kLeftMouseButton); }

}  // namespace

void SetPauseAllowed(int allowed) { g_PauseAllowed = allowed != 0 ? 1 : 0; }

void CLocalPlayer::TogglePause() {
  if (g_PauseAllowed == 0 || ControlCalls().ScreenChangePending() || !Pressed(*this, PAUSE)) return;
  if (ScreenId != kScreenInGame && ScreenId != kScreenPause) return;
  // The word follows the screen on show rather than this player's last
  // press: the pause screen is also reached without this key (the save
  // screen returns to it) and another local player may have paused, and a
  // press must never leave the player where he was.
  paused = ScreenId == kScreenPause ? 0 : 1;
  if (paused != 0) {
    if (ScreenId != kScreenPause) ControlCalls().ShowScreen(kScreenPause);
  } else if (ScreenId != kScreenInGame) {
    ControlCalls().ShowScreen(kScreenInGame);
    ClearPendingBackInput();
  }
  PlayInterfaceSound(kToggleSound);
}

void CLocalPlayer::ToggleObjectives() {
  if (MPIsNetworkGame()) return;
  // Outside a session only the campaign's missions (ids up to 14) have an
  // objectives screen.
  if (!MPIsSessionRunning() && CurrentMissionId() > kLastObjectivesMission) return;
  if (ControlCalls().ScreenChangePending() || !Pressed(*this, OBJECTIVES)) return;
  if (ScreenId != kScreenInGame && ScreenId != kScreenObjectives) return;
  objectivesShown = objectivesShown != 0 ? 0 : 1;
  if (objectivesShown != 0) {
    if (ScreenId != kScreenObjectives) ControlCalls().ShowScreen(kScreenObjectives);
  } else {
    ControlCalls().ShowScreen(kScreenInGame);
    ClearPendingBackInput();
  }
  PlayInterfaceSound(kToggleSound);
  if (ControlCalls().MissionBound()) {
    std::int32_t block[1] = {objectivesShown};
    ControlCalls().MissionEvent(kEventObjectivesToggled, block, 1);
  }
}

void CLocalPlayer::ObjectiveScreenInput() {
  if (ScreenId != kScreenObjectives) return;
  const bool clickOnSelection = LeftClicked() && ControlCalls().MouseOverObjectiveSelection();
  if (ControlCalls().ObjectiveDetail() == 0) {
    if (Pressed(*this, MENU_FORWARD) || clickOnSelection) {
      PlayInterfaceSound(kZoomSound);
      ControlCalls().SetObjectiveDetail(1);
      ControlCalls().ResetObjectiveTextPage();
    }
    return;
  }
  if (Pressed(*this, MENU_BACK) || clickOnSelection) {
    if (clickOnSelection) PlayInterfaceSound(kZoomSound);
    ControlCalls().SetObjectiveDetail(ControlCalls().ObjectiveDetail() != 0 ? 0 : 1);
  }
}

void CLocalPlayer::ProcessNetworkScreenKeys() {
  if (!MPIsNetworkGame() || ControlCalls().ScreenChangePending()) return;
  if (Pressed(*this, SHOW_SCORES) && (ScreenId == kScreenInGame || ScreenId == kScreenInGameMultiplayer)) {
    if (ScreenId == kScreenInGame) {
      ControlCalls().ShowScreen(kScreenInGameMultiplayer);
    } else {
      ControlCalls().ShowScreen(kScreenInGame);
      ClearPendingBackInput();
      ControlCalls().TeamChangeNotice();
    }
    return;
  }
  // Screens that take typed or menu keys of their own.
  switch (ScreenId) {
    case 4: case 15: case 25: case 31: case 32: case 33: case 45: case 52: case 55: case 56: case 57: return;
    default: break;
  }
  if (MPGetSessionState() != MPS_PLAYING) return;
  if (Pressed(*this, SEND_GLOBAL_MSG))
    ControlCalls().ShowScreen(kScreenChatAll);
  else if (Pressed(*this, SEND_TEAM_MSG))
    ControlCalls().ShowScreen(kScreenChatTeam);
}

void CLocalPlayer::BriefingScreenInput() {
  if (ScreenId != kScreenBriefing && ScreenId != kScreenObjectives) return;
  if (Pressed(*this, MENU_UP)) ControlCalls().ObjectiveViewUp();
  if (Pressed(*this, MENU_DOWN)) ControlCalls().ObjectiveViewDown();
}
