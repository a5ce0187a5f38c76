// The squad orders of a local player: while ORDER is held the order pop-up
// names a squad mate (the last living one, then stepped with ORDER_UP and
// ORDER_DOWN) and the squad-wide toggles act; each asks the mission's
// permission bits (event 71) first.
#include <cmath>
#include <cstdint>

#include "control/bindings/input_action.h"
#include "control/commands/context_actions.h"
#include "control/control_services.h"
#include "control/players/local_player.h"
#include "control/popups/order_popup.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"

namespace {

constexpr std::uint32_t kAllFollowBit = 1, kAllHoldBit = 2, kOneFollowsBit = 4, kOneHoldsBit = 8, kAllProneBit = 128;
constexpr int kSelectionSound = 20;
constexpr float kAdvanceLineDistance = 150.0f;
constexpr std::int32_t kAdvanceTolerance = 50;
constexpr int kAdvanceLine = 3557, kAdvanceLineAlt = 3986;
constexpr int kAdvanceAnswer = 2841, kAdvanceAnswerAlt = 1970;
constexpr int kAllDownLine = 4004, kAllDownLineHoldingFire = 1538;

bool OrderPressed(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_PRESSED) != 0; }
bool OrderDown(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_DOWN) != 0; }

void PlaySelectionSound() {
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), kSelectionSound);
}

bool Holding(const CHLOGrunt* s) { return s->order == HOLD_POSITION || s->order == HOLD_POSITION_AND_LOOK_FOR_TARGETS; }

}  // namespace

void CLocalPlayer::CloseOrderMenu() {
  orderKeyActive = 0;
  orderMenuSelection = nullptr;
  if (OrderPopup != 0) ShowOrderPopup(this, 0);
}

void CLocalPlayer::OrderAllFollow() {
  for (CHLOGrunt* s : SquadSoldiers())
    if (s != Soldier && s->health > 0.0f) Soldier->AddFollower(s, 0);
}

void CLocalPlayer::OrderAllHold() {
  for (CHLOGrunt* s : SquadSoldiers())
    if (s != Soldier && s->health > 0.0f && !Holding(s)) Soldier->DismissFollower(s, 0);
}

void CLocalPlayer::OrderAllProne() {
  // The squad toggles between lying and up: any member up and all lie down;
  // all lying and all get up.  The stance each member keeps while holding
  // his place becomes the ordered one too: a mate who holds goes back to that
  // stance on his own, and would get up again (or lie down again) at once.
  bool anyUp = false;
  int living = 0;
  const std::vector<CHLOGrunt*> squad = SquadSoldiers();
  for (CHLOGrunt* s : squad) {
    if (s->health <= 0.0f) continue;
    ++living;
    if (s->stance != STANCE_CRAWL) anyUp = true;
  }
  const int stance = anyUp ? STANCE_CRAWL : STANCE_WALK;
  for (CHLOGrunt* s : squad) {
    if (s->health <= 0.0f) continue;
    s->SetStance(stance, 0);
    s->baseStance = stance;
  }
  // Sending a squad down is called out (the held-fire line while the
  // soldier holds his fire).
  if (anyUp && living >= 2 && Soldier != nullptr) Soldier->Speak(kAllDownLine, kAllDownLineHoldingFire, 0, 1, 0, 0);
}

void CLocalPlayer::OrderAdvanceTo(CHLOGrunt* unit) {
  if (unit == nullptr || unit == Soldier || Soldier == nullptr) return;
  if (orderTargetPoint.x == 0.0f && orderTargetPoint.y == 0.0f && orderTargetPoint.z == 0.0f) {
    unit->Speak(2546, 847, 0, 1, 0, 0);
    return;
  }
  if (unit->vehicle != nullptr) unit->ExitVehicle(false, true);
  unit->SetLeader(nullptr);
  if (unit->RouteTo(orderTargetPoint, kAdvanceTolerance) == 0) {
    unit->Speak(847, 2546, 0, 1, 0, 0);
    return;
  }
  unit->SetOrder(FOLLOW_ROUTE);
  squadFollowState = 0;
  CVector3 rotation{};
  Soldier->GetRotation(rotation);
  float heading = rotation.y + cameraHeadingOffset;
  while (heading >= 360.0f) heading -= 360.0f;
  unit->SetBaseRotation(CVector3{0.0f, heading, 0.0f});
  const CVector3 at = unit->GetPosition();
  const float dx = orderTargetPoint.x - at.x, dz = orderTargetPoint.z - at.z;
  // Sent far: the soldier calls the advance and the mate answers it.
  if (std::sqrt(dx * dx + dz * dz) > kAdvanceLineDistance)
    Soldier->SayExchange(kAdvanceLine, kAdvanceLineAlt, unit, kAdvanceAnswer, kAdvanceAnswerAlt);
}

void CLocalPlayer::OrderCommands() {
  if (MPIsNetworkGame() || Soldier == nullptr) return;
  // 1. No one to order, or the hands busy setting a charge.
  if (FindOtherLivingSquadMember() == nullptr || HoldsDeployedWeapon(Soldier)) {
    CloseOrderMenu();
    return;
  }
  // 2.
  const std::uint32_t bits = MissionOrderPermissions(Soldier);
  if (bits == 0) {
    CloseOrderMenu();
    return;
  }
  // 3.
  if (!OrderDown(*this, ORDER) || Soldier->health <= 0.0f) {
    CloseOrderMenu();
    return;
  }
  if (OrderPressed(*this, ORDER_ALL_FOLLOW_TOGGLE)) {
    if (squadFollowState == 0 && (bits & kAllFollowBit)) {
      squadFollowState = 1;
      OrderAllFollow();
    } else if (squadFollowState != 0 && (bits & kAllHoldBit)) {
      squadFollowState = 0;
      OrderAllHold();
    }
  } else if (OrderPressed(*this, ORDER_ALL_PRONE) && (bits & kAllProneBit)) {
    OrderAllProne();
  } else if (OrderPressed(*this, ORDER_ALL_FOLLOW) && (bits & kAllFollowBit)) {
    squadFollowState = 1;
    OrderAllFollow();
  } else if (OrderPressed(*this, ORDER_ALL_HOLD) && (bits & kAllHoldBit)) {
    squadFollowState = 0;
    OrderAllHold();
  }
  orderKeyActive = 1;
  if (OrderPopup == 0) {
    CHLOGrunt* selection = ControlCalls().LastLivingSoldier(this);
    if (selection != nullptr && ControlMode != CONTROL_AI) {
      orderMenuSelection = selection;
      ShowOrderPopup(this, 1);
      if (CScreenMenu* menu = PlayerOrderMenu(this)) menu->SetState(MENU_STATE_ACTIVE);
    }
  } else {
    UpdateAdvanceHeading();
    CHLO* before = orderMenuSelection;
    if (OrderPressed(*this, ORDER_UP)) {
      if (CHLOGrunt* next = ControlCalls().CycleSoldier(this, false)) orderMenuSelection = next;
    } else if (OrderPressed(*this, ORDER_DOWN)) {
      if (CHLOGrunt* next = ControlCalls().CycleSoldier(this, true)) orderMenuSelection = next;
    }
    if (orderMenuSelection != before) PlaySelectionSound();
    // The order keys take their row at once (the accept takes the
    // highlighted one); the choice asks the mission's bits itself.
    for (const OrderRowKey& k : kOrderRowKeys) {
      if (!OrderPressed(*this, k.action)) continue;
      OrderChoice(this, k.code);
      break;
    }
  }
  for (int n = 1; n <= 4; ++n) {
    if (!OrderPressed(*this, GRUNT_FOLLOW_HALT_1 + n - 1)) continue;
    CHLOGrunt* member = ControlCalls().SoldierAt(n);
    if (member == nullptr || member == Soldier || member->health <= 0.0f) continue;
    if (member->leader != Soldier) {
      if (bits & kOneFollowsBit) Soldier->AddFollower(member, 1);
    } else if (bits & kOneHoldsBit) {
      Soldier->DismissFollower(member, 1);
    }
  }
}
