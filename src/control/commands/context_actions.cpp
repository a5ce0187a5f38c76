// The context action of the local player's frame: detection in its fixed
// order (the first-person item action first, then the mission's own code,
// then what the soldier stands by and holds), and ACTION performing the
// code found.
#include "control/commands/context_actions.h"

#include <cstdint>
#include <cstring>

#include "control/bindings/input_action.h"
#include "control/control_services.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/popups/inventory_popup.h"
#include "foundation/time/timer.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_kind.h"
#include "sound/sound_manager.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kEventContextQuery = 38;
constexpr std::uint32_t kEventPluginContextAction = 19;
constexpr std::uint32_t kEventRadioUsable = 45;
constexpr std::uint32_t kEventAimedItemQuery = 78;
constexpr std::uint32_t kEventAimedItemUsed = 14;
constexpr std::uint32_t kEventDesignatorQuery = 79;
constexpr std::uint32_t kEventDesignatorUsed = 15;
// The mission's say on placing a charge (its answer word 0: not here).
constexpr std::uint32_t kEventChargePlaced = 39;
// The designator asks about what it aims at at most this often.
constexpr std::uint32_t kDesignatorCheckMs = 5000;
constexpr int kMovementSpecialA = 4, kMovementSpecialB = 76;
// The aim line's distance when it hit nothing, and the object word the
// mission is given then.
constexpr float kAimNothingDistance = 99900.0f;
constexpr std::int32_t kNoAimedObject = 0x7FFFFFFF;
constexpr float kAimedItemSoundVolume = 1000.0f;
// An item's last use time before its first use.
constexpr std::uint32_t kItemNeverUsed = 1;

bool Pressed(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_PRESSED) != 0; }
bool Down(const CLocalPlayer& p, int action) { return (p.actionStates[action] & ACTION_STATE_DOWN) != 0; }

// The soldiers the player's soldier might give to, take from or treat:
// found each frame, kept for the press.
struct Found {
  CHLOGrunt* partner = nullptr;
  CHLOGrunt* wounded = nullptr;
  CHLO* charge = nullptr;  // the armed charge a defusing kit in hand reaches
};

// The radio in the soldier's hand may call now: the mission answers by its
// handler's return value (not 0: yes); without a mission nothing stops it.
bool RadioUsable(CHLOGrunt* soldier) {
  const CInventoryItem* item = soldier->itemInHand;
  if (item == nullptr || item->ItemType() != STATS_RADIO) return false;
  if (!ControlCalls().MissionBound()) return true;
  std::int32_t block[1] = {soldier->Id};
  return ControlCalls().MissionEvent(kEventRadioUsable, block, 1) != 0;
}

// The detection on foot with nothing else in reach (single player only):
// a wounded soldier to treat, then a squad mate to take from or give to.
int DetectPartners(CHLOGrunt* soldier, Found* found) {
  if (MPIsNetworkGame()) return CONTEXT_NONE;
  if ((found->wounded = soldier->FindHealTarget()) != nullptr) return CONTEXT_TREAT_WOUNDED;
  if ((found->partner = soldier->FindExchangePartner()) != nullptr) {
    // Take when the mate has something to hand over, else give.
    return found->partner->HasUsableItem(true) ? CONTEXT_TAKE_FROM_PARTNER : CONTEXT_GIVE_TO_PARTNER;
  }
  return CONTEXT_NONE;
}

// What the soldier's hands offer with nothing else in reach: the mates
// first, then the radio call, then the weapon to set up.
int DetectHandItem(CHLOGrunt* soldier, Found* found) {
  const int code = DetectPartners(soldier, found);
  if (code != CONTEXT_NONE) return code;
  if (RadioUsable(soldier)) return CONTEXT_RADIO;
  return HeldWeaponCanBeSetUp(soldier) ? CONTEXT_SET_UP_WEAPON : CONTEXT_NONE;
}

// The soldier's special-state action, as the host runs it for a client's
// grunt event 14: a soldier on his ladder takes its way off (its top, or
// its foot when climbing down there).
bool SpecialStateActionReady(CHLOGrunt* soldier) { return soldier->IsOnLadder() != 0 && soldier->ladderIndex >= 0; }

void PerformSpecialStateAction(CHLOGrunt* soldier) {
  if (MPIsNetworkGame() && MPIsClient()) {
    soldier->SendEventToHost(GE_USE_LADDER, nullptr, 0, 0);
    return;
  }
  if (SpecialStateActionReady(soldier)) soldier->ResumeState();
}

// The weapon in hand set up as the use button would start it: the mission
// may refuse a charge here (event 39 answered 0).
void SetUpHeldWeapon(CHLOGrunt* soldier) {
  CInventoryItem* charge = soldier->itemInHand;
  if (charge == nullptr) return;
  if (ControlCalls().MissionBound()) {
    std::int32_t block[2] = {soldier->Id, 0};
    ControlCalls().MissionEvent(kEventChargePlaced, block, 2);
    if (block[1] == 0) return;
  }
  charge->PullTrigger(soldier);
}

std::uint32_t GameNow() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

// The item has acted: its last use time (never the "never used" value).
void MarkUsed(CInventoryItem* item) {
  const std::uint32_t now = GameNow();
  item->lastUseTime = now > kItemNeverUsed ? now : kItemNeverUsed + 1;
}

int RadioAimedAction(CLocalPlayer* player, CHLOGrunt* s, CInventoryItem* item);
int DesignatorAimedAction(CLocalPlayer* player, CHLOGrunt* s, CInventoryItem* item);

}  // namespace

int FirstPersonItemAction(CLocalPlayer* player) {
  CHLOGrunt* s = player != nullptr ? player->Soldier : nullptr;
  if (s == nullptr || player->camera == nullptr || player->camera->GetMode() != 2 || !ControlCalls().MissionBound()) return 0;
  CInventoryItem* item = s->itemInHand;
  // An item acts once: a used one offers nothing.
  if (item == nullptr || item->lastUseTime != kItemNeverUsed) return 0;
  switch (item->ItemType()) {
    case STATS_RADIO: return RadioAimedAction(player, s, item);
    case STATS_LASER_DESIGNATOR: return DesignatorAimedAction(player, s, item);
    default: return 0;
  }
}

namespace {

int RadioAimedAction(CLocalPlayer* player, CHLOGrunt* s, CInventoryItem* item) {
  // The mission says whether what is aimed at (or nothing) may be called on.
  std::int32_t query[2] = {player->aimedObjectId >= 0 ? player->aimedObjectId : kNoAimedObject, 1};
  ControlCalls().MissionEvent(kEventAimedItemQuery, query, 2);
  if (query[1] == 0) return 0;
  if (!Pressed(*player, ACTION)) return 1;
  std::int32_t used[5] = {s->Id, 0, 0, 0, player->aimDistance < kAimNothingDistance ? 1 : 0};
  static_assert(sizeof(float) == sizeof(std::int32_t));
  std::memcpy(&used[1], &player->aimHitPoint.x, sizeof(float));
  std::memcpy(&used[2], &player->aimHitPoint.y, sizeof(float));
  std::memcpy(&used[3], &player->aimHitPoint.z, sizeof(float));
  ControlCalls().MissionEvent(kEventAimedItemUsed, used, 5);
  MarkUsed(item);
  if (g_SoundManager != nullptr && item->soundBank != nullptr) {
    const CVector3 at = s->GetPosition();
    g_SoundManager->PlayEvent(item->soundBank, 0, &at, kAimedItemSoundVolume, 0);
  }
  return 1;
}

// The designator on what the view aims at: an object within its own range
// (on the move: moved off its place in the last update pass) only restarts
// the wait; one standing on its place is offered to the mission (event 79, answer 0: no), and ACTION asks
// for the designation (event 15, whose answer must be set); granted, the
// soldier is credited with the target and the designator is used up.
int DesignatorAimedAction(CLocalPlayer* player, CHLOGrunt* s, CInventoryItem* item) {
  const std::uint32_t now = GameNow();
  if (now - player->designatorCheckTime < kDesignatorCheckMs) return 0;
  CHLO* target = player->aimedObjectId >= 0 && g_HLOManager != nullptr ? g_HLOManager->GetObjectById(player->aimedObjectId)
                                                                        : nullptr;
  if (target == nullptr) return 0;
  if (player->IsAimedObjectInRange()) {
    player->designatorCheckTime = now;
    return 0;
  }
  std::int32_t query[2] = {target->Id, 1};
  ControlCalls().MissionEvent(kEventDesignatorQuery, query, 2);
  if (query[1] == 0) return 0;
  if (!Pressed(*player, ACTION)) return 1;
  std::int32_t asked[2] = {0, target->Id};
  ControlCalls().MissionEvent(kEventDesignatorUsed, asked, 2);
  if (asked[0] != 0) {
    s->AwardTargetExperience(target);
    MarkUsed(item);
  }
  return 1;
}

}  // namespace

bool CLocalPlayer::ProcessPlayerCommands() {
  contextTarget = nullptr;
  CHLOGrunt* soldier = Soldier;
  if (soldier == nullptr || !IsControllable()) return false;
  Found found;
  int code = CONTEXT_NONE;
  if (FirstPersonItemAction(this) != 0) {
    // The item in hand acts on what the first-person view aims at; the
    // action key went to it already.
    contextAction = CONTEXT_FIRST_PERSON_ITEM;
    return false;
  }
  if (soldier->movementState == kMovementSpecialA || soldier->movementState == kMovementSpecialB) {
    // A special movement: its own action or nothing.
    code = SpecialStateActionReady(soldier) ? CONTEXT_SPECIAL_STATE : CONTEXT_NONE;
  } else {
    // (a) The mission's own code; the key pressed on it ends the frame's
    // command work.
    if (ControlCalls().MissionBound()) {
      std::int32_t block[2] = {soldier->Id, 0};
      ControlCalls().MissionEvent(kEventContextQuery, block, 2);
      if (block[1] != 0) {
        contextAction = block[1];
        if (!Pressed(*this, ACTION)) return false;
        std::int32_t raised[2] = {soldier->Id, block[1]};
        ControlCalls().MissionEvent(kEventPluginContextAction, raised, 2);
        return true;
      }
    }
    if (HoldsDeployedWeapon(soldier)) {
      // (b) A charge being set: the action puts it away again.
      code = CONTEXT_PUT_WEAPON_AWAY;
    } else if (soldier->vehicle != nullptr) {
      // (c) In a vehicle: leaving it.
      code = DetectWorldContext(this);
    } else if ((soldier->unitFlags & UNITF_INTERACTING) != 0 && soldier->interactionPartner != nullptr) {
      // (d) An interaction runs: stop it.
      code = CONTEXT_STOP_INTERACTION;
    } else if ((found.charge = ChargeToDefuse(soldier)) != nullptr) {
      // (e) A defusing kit in hand and an armed charge in reach: defuse it.
      code = CONTEXT_START_INTERACTION;
    } else {
      // (f)-(i) switches, ladders, items to take, locked doors and vehicles
      // in reach, then (j) the squad mates and the radio.
      code = DetectWorldContext(this);
      if (code == CONTEXT_NONE) code = DetectHandItem(soldier, &found);
    }
  }
  contextAction = code;
  if (!Pressed(*this, ACTION) || code == CONTEXT_NONE) return false;
  // A held trigger goes before the action, except for treating.
  if (Down(*this, FIRE) && code != CONTEXT_TREAT_WOUNDED) return false;
  switch (code) {
    case CONTEXT_SPECIAL_STATE:
      PerformSpecialStateAction(soldier);
      break;
    case CONTEXT_SET_UP_WEAPON:
      SetUpHeldWeapon(soldier);
      break;
    case CONTEXT_LEAVE_VEHICLE:
    case CONTEXT_OPERATE_SWITCH:
    case CONTEXT_CLIMB_LADDER:
    case CONTEXT_ENTER_VEHICLE:
    case CONTEXT_TAKE_SEAT:
    case CONTEXT_LEAVE_SEAT:
    case CONTEXT_UNLOCK:
    case CONTEXT_EXCHANGE:
      PerformWorldContext(this, code);
      break;
    case CONTEXT_TAKE_FROM_PARTNER:
    case CONTEXT_GIVE_TO_PARTNER:
      giveTakePartner = found.partner;
      ShowGiveTakePopup(this, 1);
      break;
    case CONTEXT_START_INTERACTION:
      soldier->SetInteraction(found.charge, CONTEXT_START_INTERACTION, 1);
      break;
    case CONTEXT_STOP_INTERACTION:
      soldier->SetInteraction(soldier->interactionPartner, CONTEXT_STOP_INTERACTION, 1);
      break;
    case CONTEXT_PUT_WEAPON_AWAY:
      // The trigger let go and the setting stopped; the soldier comes out of
      // it as when a setting ends.
      soldier->DisarmCharge();
      soldier->RequestState(ME_CHARGE_NOT_ARMED);
      break;
    case CONTEXT_RADIO:
      soldier->RequestState(ME_USE_COMMS);
      break;
    case CONTEXT_TREAT_WOUNDED:
      if (found.wounded != nullptr && soldier->itemInHand != nullptr)
        soldier->itemInHand->UseItem(soldier, found.wounded, 1, 0);
      break;
    default:
      break;
  }
  return false;
}
