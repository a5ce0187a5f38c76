// The local player and its soldier: attaching, switching between squad
// members, the death watch, the stance key, and the fixed order of a frame's
// control of the soldier.
#include <cmath>
#include <cstdint>

#include "control/bindings/button_word.h"
#include "control/bindings/input_action.h"
#include "control/commands/stance_key.h"
#include "control/control_services.h"
#include "control/current_screen.h"
#include "control/hud/player_hud.h"
#include "control/input/input.h"
#include "control/keymap/key_map.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/vehicle_popup.h"
#include "net/mp_layer.h"
#include "shell/devkeys/developer_key_actions.h"
#include "units/items/inventory_item.h"
#include "foundation/time/timer.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/explosions.h"
#include "world/engine.h"

namespace {

constexpr std::uint32_t kMissionSwitchQuery = 43;
constexpr int kSwitchSound = 16;
constexpr std::uint32_t kDeathSlowMotionMs = 5000;
constexpr std::uint32_t kJustDiedMs = 3000;
constexpr int kLeftCtrlKey = 29;
constexpr int kPopupOpenSound = 13;
constexpr int kFireModeSound = 1878;
constexpr std::uint32_t kEventModeChangeQuery = 69;
constexpr std::uint32_t kEventVehicleMenuQuery = 42;

std::uint32_t SoldierGameNow() { return g_GameClock ? g_GameClock->GetGameTime() : 0; }

void PlaySwitchSound() {
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), kSwitchSound);
}

// The mission's say on a switch: its answer word starts at 0 and a plug-in
// allows by setting it; without a plug-in the question is skipped.
bool MissionAllowsSwitch() {
  if (!ControlCalls().MissionBound()) return true;
  std::int32_t block[1] = {0};
  ControlCalls().MissionEvent(kMissionSwitchQuery, block, 1);
  return block[0] != 0;
}

}  // namespace

bool CLocalPlayer::IsControllable() const { return Soldier != nullptr && Soldier->Can(5) != 0; }

void CLocalPlayer::SetControlMode(int mode) {
  if (!IsControllable()) return;
  if (ControlMode == CONTROL_AI && mode != CONTROL_AI) {
    Soldier->desiredHeadRotation = {};
    // The player takes him from his leader: he leaves the leader's squad
    // links as well (the leader would go on counting him in its formation),
    // and holds where he is when the player leaves him.
    if (Soldier->leader != nullptr) Soldier->SetLeader(nullptr);
    if (Soldier->action == 3) Soldier->action = 1;
    if (Soldier->order == 0) Soldier->order = 1;
  }
  ControlMode = mode;
}

void CLocalPlayer::AttachToGrunt(CHLOGrunt* soldier) {
  if (soldier == Soldier) return;
  if (camera != nullptr && camera->GetManager() != nullptr && camera->GetCamera() >= 0)
    camera->GetManager()->SetFieldOfView(camera->GetCamera(), 70.0f);
  CHLOGrunt* old = Soldier;
  if (old != nullptr) old->player = nullptr;
  if (soldier == nullptr) {
    Soldier = nullptr;
    contextAction = 0;
    return;
  }
  if (old != nullptr) {
    // The old soldier goes back to its own steering.
    old->inputBits = 0;
    old->interactionPartner = nullptr;
    old->interactionStart = 0;
  }
  // The squad that followed the old soldier follows the new one.
  const bool squadFollowed = old != nullptr && old->CountSquadLinks() > 0;
  Soldier = soldier;
  soldier->player = this;
  if (squadFollowed) soldier->TakeSquadLead();
  if (camera != nullptr) camera->SetTarget(soldier);
  ControlCalls().SelectSoldier(soldier);
  ResetHudTracking();
  contextAction = 0;
}

namespace {

// The conditions of a soldier this player may take at level start
// (`needFree`: no other player has it).
bool Candidate(const CLocalPlayer* p, CHLOGrunt* s, bool needFree) {
  if (s == nullptr || !p->OwnsSoldier(s)) return false;
  if (!(s->health > 0.0f || s->IsRecentlyDead())) return false;
  if (s->Can(5) == 0) return false;
  if (needFree && s->player != nullptr) return false;
  if ((s->Flags & HLOF_STAYS_HIDDEN) != 0) return false;
  return true;
}

}  // namespace

void CLocalPlayer::AttachToFirstSquadMember() {
  if (camera == nullptr && bindingRow >= 0 && bindingRow < kPlayerCameraSlots) camera = g_PlayerCameras[bindingRow];
  CHLOGrunt* best = nullptr;
  int bestPosition = 4;
  for (CHLOGrunt* s : SquadSoldiers()) {
    if (!Candidate(this, s, true)) continue;
    const int position = SquadPositionOf(s);
    if (position < bestPosition) {
      best = s;
      bestPosition = position;
    }
  }
  AttachToGrunt(best);
}

bool CLocalPlayer::OwnsSoldier(const CHLOGrunt* soldier) const {
  return soldier != nullptr && bindingRow >= 0 && soldier->squadId == static_cast<std::uint32_t>(bindingRow);
}

bool CLocalPlayer::HasControllableUnit() const {
  for (CHLOGrunt* s : SquadSoldiers())
    if (Candidate(this, s, false) && SquadPositionOf(s) != 255) return true;
  return false;
}

CHLOGrunt* CLocalPlayer::FindOtherLivingSquadMember() const {
  for (CHLOGrunt* s : SquadSoldiers())
    if (s != Soldier && s->health > 0.0f && SquadPositionOf(s) < 4) return s;
  return nullptr;
}

namespace {

// The part of a switch that is the same for both kinds.
void TakeOver(CLocalPlayer* p, CHLOGrunt* next) {
  CHLOGrunt* old = p->Soldier;
  if (old != nullptr) {
    // The old soldier holds the place it was left in.
    old->basePosition = old->GetPosition();
    old->GetRotation(old->baseRotation);
    old->baseStance = old->stance;
  }
  if (p->ControlMode == CONTROL_FIRST_PERSON) {
    // The view leaves the old soldier's eyes; the camera takes the new one below.
    p->headView = 0;
    p->LeaveFirstPerson(false);
  }
  p->switchDeadline = 0;
  if (g_GameClock != nullptr) g_GameClock->SetTimeScale(1.0f);
  p->ControlMode = CONTROL_AI;
  p->AttachToGrunt(next);
  next->interactionPartner = nullptr;
  next->interactionStart = 0;
}

}  // namespace

int CLocalPlayer::SwitchToSquadMember(int n) {
  if (!MissionAllowsSwitch()) return 0;
  CHLOGrunt* next = ControlCalls().SoldierAt(n);
  if (next == nullptr || next->IsDeadAndExpired() || next == Soldier) return 0;
  TakeOver(this, next);
  ResetHudTracking();
  return 1;
}

int CLocalPlayer::SwitchToAdjacent(bool backwards, bool allowDying) {
  if (Soldier == nullptr) return 0;
  CHLOGrunt* next = ControlCalls().StepSoldier(this, backwards, allowDying);
  if (next == nullptr || next == Soldier) return 0;
  if (!MissionAllowsSwitch()) return 0;
  TakeOver(this, next);
  return 1;
}

void CLocalPlayer::CheckDeath() {
  if (Soldier == nullptr) return;
  const std::uint32_t now = SoldierGameNow();
  if (Soldier->health <= 0.0f && now - Soldier->deathTime < kJustDiedMs && switchDeadline == 0)
    switchDeadline = now + kDeathSlowMotionMs;
  if (Soldier->IsDeadAndExpired()) switchDeadline = now - 1;
  if (switchDeadline == 0) return;
  if (static_cast<std::int32_t>(now - switchDeadline) < 0) {
    // Only a game of one machine slows down while control waits: in a
    // network game the round runs on at its pace for every player.
    if (!MPIsNetworkGame()) SlowDownTime();
    return;
  }
  if (SwitchToAdjacent(false, false)) PlaySwitchSound();
}

void CLocalPlayer::StanceKey() {
  if (ControlMode == CONTROL_AI || Soldier == nullptr) return;
  // In a network game the key is the stance key only in play: over the
  // chat entries it is a typed letter, over the scores nothing.
  if (MPIsNetworkGame() && ScreenId != kScreenInGame) return;
  StanceKeyState state{waitForStanceRelease, static_cast<std::uint8_t>(stanceKeyConsumed != 0)};
  StanceKeyInput in;
  in.Down = (actionStates[STANCE] & ACTION_STATE_DOWN) != 0;
  in.Released = (actionStates[STANCE] & ACTION_STATE_RELEASED) != 0;
  in.DownTime = actionDownTimes[STANCE];
  in.Now = SoldierGameNow();
  in.OrderDown = (actionStates[ORDER] & ACTION_STATE_DOWN) != 0;
  in.Stance = Soldier->stance;
  in.InVehicle = Soldier->vehicle != nullptr;
  const int request = StanceKeyStep(in, &state);
  waitForStanceRelease = state.WaitForRelease;
  stanceKeyConsumed = state.Consumed;
  if (request != kNoStanceRequest) Soldier->RequestStance(request, 0);
}

void CLocalPlayer::StanceSpeedStepCommand() {
  if (ControlMode == CONTROL_AI || Soldier == nullptr) return;
  const bool ctrl = (controllerFlags & CONTROLLER_KEYBOARD_MOUSE) && g_Input != nullptr && g_Input->IsKeyDown(kLeftCtrlKey);
  const bool aimable = Soldier->Can(18) != 0;
  const int request = StanceSpeedStep(Soldier->stance, StrafeAxis, ForwardAxis, ctrl, aimable);
  if (request != kNoStanceRequest) Soldier->RequestStance(request, 1);
}

void CLocalPlayer::InventoryKey() {
  if (!IsControllable() || (MPIsNetworkGame() && !MPIsRoundStarted())) return;
  if (!(actionStates[INVENTORY] & ACTION_STATE_PRESSED) || Soldier->health <= 0.0f || ScreenId != kScreenInGame) return;
  if (InventoryPopup || GiveTakePopup || VehiclePopup || OrderPopup) return;
  if (Soldier->vehicle != nullptr) {
    // In a vehicle: the seat pop-up, when the mission answers event 42 with 1.
    if (ControlCalls().MissionBound()) {
      std::int32_t block[3] = {Soldier->Id, Soldier->vehicle->Id, 0};
      ControlCalls().MissionEvent(kEventVehicleMenuQuery, block, 3);
      if (block[2] != 1) return;
    }
    ShowVehiclePopup(this, 1);
    if (VehiclePopup && g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
      g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), kPopupOpenSound);
    return;
  }
  if (!Soldier->HasUsableItem(false)) return;
  if (ControlCalls().MissionBound()) {
    std::int32_t block[3] = {Soldier->Id, Soldier->itemInHand != nullptr ? Soldier->itemInHand->Id : -1, 1};
    ControlCalls().MissionEvent(kEventInventoryKey, block, 3);
    if (block[2] != 1) return;
  }
  ShowInventoryPopup(this, 1);
  if (InventoryPopup && g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), kPopupOpenSound);
}

void CLocalPlayer::InventoryCommands() {
  // The accept (INVENTORY_USE) is the item menu's own check; the drop key
  // drops the selected item.
  if ((actionStates[INVENTORY_DROP] & ACTION_STATE_PRESSED) && DropSelectedItem(this)) return;
  const bool keyboard = (controllerFlags & CONTROLLER_KEYBOARD_MOUSE) != 0;
  const bool left = keyboard && (actionStates[INVENTORY_MODE_LEFT] & ACTION_STATE_PRESSED);
  const bool right = keyboard && (actionStates[INVENTORY_MODE_RIGHT] & ACTION_STATE_PRESSED);
  if ((!left && !right) || Soldier == nullptr) return;
  if (ControlCalls().MissionBound()) {
    std::int32_t block[3] = {Soldier->Id, Soldier->itemInHand != nullptr ? Soldier->itemInHand->Id : -1, 1};
    ControlCalls().MissionEvent(kEventModeChangeQuery, block, 3);
    if (block[2] != 1) return;
  }
  if (CycleFireModeOfPlayer(this, !left) && g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), kFireModeSound);
}

void CLocalPlayer::SwitchKeys() {
  if ((actionStates[ORDER] & ACTION_STATE_DOWN) || OrderPopup) return;
  int switched = 0;
  if (actionStates[NEXT_GRUNT] & ACTION_STATE_PRESSED) switched = SwitchToAdjacent(false, true);
  else if (actionStates[PREV_GRUNT] & ACTION_STATE_PRESSED) switched = SwitchToAdjacent(true, true);
  else if (!GetDebugMappings()) {
    for (int n = 1; n <= 4 && !switched; ++n)
      if (actionStates[GRUNT_1 + n - 1] & ACTION_STATE_PRESSED) switched = SwitchToSquadMember(n);
  }
  if (switched) PlaySwitchSound();
}

void CLocalPlayer::ProcessControl() {
  if (!ControlCalls().WorldRunning()) return;
  // The screen toggles work with no soldier attached too: a level without a
  // squad, or one whose squad is gone, can still be paused and left.
  TogglePause();
  ToggleObjectives();
  ObjectiveScreenInput();
  BriefingScreenInput();
  // The soldier's use step (in the world step) pulls the trigger of the item
  // in hand while the use button is held, and a detonator's only with the
  // second button held as well.
  ObjectLink = Soldier;
  UseButtons = 0;
  for (const ButtonWordBinding& b : kButtonWordBindings)
    if (Soldier != nullptr && (actionStates[b.action] & ACTION_STATE_DOWN) != 0) UseButtons |= b.bit;
  if (Soldier == nullptr || IsGamePaused()) return;
  if (!GiveTakePopup) contextAction = 0;
  InventoryKey();
  if (InventoryPopup) {
    InventoryCommands();
    return;
  }
  if (OrderPopup) {
    CheckDeath();
    if (Soldier != nullptr && Soldier->health > 0.0f) {
      OrderCommands();
      StanceKey();
      Aim();
      GoCommand();
    }
    return;
  }
  if (GiveTakePopup || VehiclePopup) return;
  CheckDeath();
  if (Soldier != nullptr && Soldier->health > 0.0f) {
    StanceKey();
    StanceSpeedStepCommand();
    if (ProcessPlayerCommands()) return;
    GoCommand();
    TargetCommands();
    OrderCommands();
    PeekCommand();
    Aim();
  }
  SwitchKeys();
}
