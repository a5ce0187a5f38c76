// The soldier's two state machines: requests through the rule tables, the
// per-frame movement step over events 0..106 and the upper-body step over
// events 0..25, the idle variation, and the queries the steps share.
#include <cmath>

#include "foundation/maths/random_tables.h"
#include "net/mp/mp_queues.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/state_rule_tables.h"
#include "units/base/unit_events.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/button_word_bits.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_combat_seams.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/player_input_bits.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/rule_table.h"
#include "world/switches/switch_table.h"
#include "units/units_services.h"

namespace {

constexpr float kStatesPi = 3.14159265358979323846f;
// The top of a ladder: the soldier steps this far forward and up.
constexpr float kLadderTopForward = 120.1f;
constexpr float kLadderTopUp = 193.1f;
constexpr int kInGameScreen = 14;
constexpr int kReloadSoundEvent = 2;
constexpr float kReloadSoundRange = 200.0f;
constexpr std::uint32_t kReloadNoiseMs = 500;
constexpr int kKnifeSoundEvent = 0;
constexpr float kKnifeSoundRange = 200.0f;
constexpr int kRadioCallSoundEvent = 23;
constexpr float kRadioCallSoundRange = 1000.0f;
// Mission events the movement step raises.
constexpr std::uint32_t kEventScriptedEnd = 20;
constexpr std::uint32_t kEventSignalEnd = 46;

int Cell(const RuleTable* table, int event, int state) {
  return table != nullptr ? table->NextState(event, state) : -1;
}

}  // namespace

int CHLOGrunt::RequestState(int event) {
  const int next = Cell(g_MovementRules, event, movementState);
  if (next < 0) return 0;
  SetMovementState(next);
  return 1;
}

int CHLOGrunt::RequestUpperBodyState(int event) {
  if (MovementStateRowOf(movementState).NoWeapon) return 0;
  const int next = Cell(g_UpperBodyRules, event, upperBodyState);
  if (next < 0) return 0;
  SetUpperBodyState(next);
  return 1;
}

float CHLOGrunt::ForwardControl() const {
  const SoldierControls* controls = Controls();
  return controls != nullptr ? controls->ForwardAxis : 0.0f;
}

float CHLOGrunt::SidewaysControl() const {
  const SoldierControls* controls = Controls();
  return controls != nullptr ? controls->StrafeAxis : 0.0f;
}

bool CHLOGrunt::C4Armed() {
  // On a network client a soldier planting (state 35) counts as armed: the
  // host arms its charge.
  if (UnitIsClient() && movementState == MS_PLANT_CHARGE) return true;
  // A charge in hand whose trigger is pulled and that has not gone off yet,
  // held by a soldier on his place (not moved off where his last update
  // pass left him): he kneels to plant it.
  CWeapon* charge = HandWeapon();
  return charge != nullptr && charge->WeaponClassOf() == WEAPON_C4_CHARGE && charge->triggerPulled != 0 &&
         charge->fired == 0 && !HasMovedOutOfRange();
}

void CHLOGrunt::StepMovementState(CVector3* position, CVector3* rotation) {
  (void)rotation;
  CAnimObject* anim = GetAnimObject();
  if (movementState == MS_HELD) {
    // A held state goes on only when its animation stopped short of its end
    // and no override animation holds the movement.
    const bool stoppedShort = anim != nullptr && anim->GetChannelActive(0) == 0 && anim->GetChannelEnded(0) == 0;
    if (!stoppedShort || (unitFlags & UNITF_ANIM_LOCK)) return;
    restartMark = 1;
  }
  // A soldier the host runs keeps the host's states: only their animations play.
  if (!statesFromHost) {
    const bool c4Armed = C4Armed();
    bool stop = false;
    for (int event = 0; event < MOVEMENT_EVENT_COUNT && !stop; ++event) {
      const int next = Cell(g_MovementRules, event, movementState);
      if (next < 0) continue;
      if (!MovementTrigger(event, next, c4Armed, position, &stop)) continue;
      SetMovementState(next);
    }
    TryIdleVariation();
  }
  if (movementState != MS_HELD) {
    PlayMovementAnim(movementState, static_cast<int>(restartMark));
    restartMark = 0;
  }
}

// The triggers of the movement step.  Events without one never fire here.
bool CHLOGrunt::MovementTrigger(int event, int nextState, bool c4Armed, CVector3* position, bool* stop) {
  (void)nextState;
  const std::uint32_t now = UnitGameTime();
  const bool forcedCrouch = (unitFlags & UNITF_FORCED_CROUCH) != 0;
  // The player's input is read only by the walking and ladder events, and
  // once a call: most soldiers of a frame meet none of those events, and
  // reading it (the controls, the screen) for every event of every soldier
  // was a good part of the movement step.  At the host, a soldier a remote
  // player steers walks by the key bits its player's input message brought
  // (the forward and backward keys, the strafe keys; the first-person bit
  // holds it on a ladder).
  // The strafe events read the input past the order pop-up: that pop-up
  // takes the forward and backward keys to move through its rows, and the
  // player may still side-step while he gives an order.
  bool inputRead = false, capability1 = false, inputFree = false, strafeFree = false, remote = false;
  auto readInput = [&] {
    if (inputRead) return;
    inputRead = true;
    capability1 = Can(1) != 0;
    inputFree = !IsPlayerInputBlocked(0);
    strafeFree = inputFree || !IsPlayerInputBlocked(1);
    remote = !inputFree && DrivenByRemoteInput();
  };
  auto steered = [&] {
    readInput();
    return inputFree && capability1;
  };
  auto strafing = [&] {
    readInput();
    return strafeFree && capability1;
  };
  auto key = [&](std::uint32_t bit) {
    readInput();
    return remote && (inputBits & bit) != 0;
  };
  auto noKey = [&](std::uint32_t bit) {
    readInput();
    return remote && (inputBits & bit) == 0;
  };
  switch (event) {
    case ME_DEATH_FOLLOW_UP:
      if ((IsFriendly() || !SidesHostile(g_HLOLocalSide, Side)) && (unitFlags & UNITF_ANIM_FINISHED) &&
          FullBodyAnimFinished() && !IsDeadAndExpired() && !UnitNetworkGame() && deathFollowUpTime != 0 &&
          now > deathFollowUpTime) {
        Speak(78, 78, 0, 0, 0, 0);
        ScheduleDeathFollowUp();
        return true;
      }
      return false;
    case ME_ANIM_FINISHED: {
      if ((unitFlags & UNITF_ANIM_FINISHED) == 0 || !(FullBodyAnimFinished() || (unitFlags & UNITF_DEATH_CUT_SHORT)))
        return false;
      switch (movementState) {
        case MS_PRESS_SWITCH:
          if (g_Switches != nullptr) g_Switches->UseAt(*position, static_cast<std::uint32_t>(Id));
          break;
        case MS_LADDER_DISMOUNT_TOP: {
          // Step off the top of the ladder: forward along the heading and up.
          CVector3 r{};
          GetRotation(r);
          const float heading = r.y * kStatesPi / 180.0f;
          position->x += kLadderTopForward * std::sin(heading);
          position->z += kLadderTopForward * std::cos(heading);
          position->y += kLadderTopUp;
          referencePosition = *position;
          *stop = true;
          break;
        }
        case MS_SCRIPTED: RaiseUnitEvent(kEventScriptedEnd, Id); break;
        case MS_USE_ITEM_ON:
        case MS_UNLOCK_WITH_ITEM: FinishItemUse(); break;
        case MS_SCRIPTED_SIGNAL:
          if (UnitEventsBound()) RaiseUnitEvent(kEventSignalEnd, Id);
          break;
        default: break;
      }
      return true;
    }
    case ME_STOPPED_KNEEL_RUN: return speed == 0.0f && stance == STANCE_KNEEL_RUN;
    case ME_STOPPED: return speed == 0.0f;
    case ME_SPEED_HIGH: return moveValue > 150.0f;
    case ME_HOST_MARK: return (!UnitNetworkGame() || UnitIsHost()) && hostMark != 0;
    case ME_RECOVER_FROM_FLATTENING:
      if (health > 0.0f && FullBodyAnimFinished() && now - flattenedTime >= 3000) {
        lastDamageSource = nullptr;
        settleTime = 1;
        return true;
      }
      return false;
    case ME_DIE: {
      const CAnimObject* anim = GetAnimObject();
      return health <= 0.0f && (anim == nullptr || anim->GetChannel(0).Blending == 0);
    }
    case ME_FORWARD_START:
      return !forcedCrouch && ((steered() && ForwardControl() < 0.0f) || key(INPUT_FORWARD));
    case ME_FORWARD_STOP:
      return forcedCrouch || (steered() && ForwardControl() >= 0.0f) || noKey(INPUT_FORWARD);
    case ME_STRAFE_LEFT_START: return (strafing() && SidewaysControl() < 0.0f) || key(INPUT_STRAFE_LEFT);
    case ME_STRAFE_LEFT_STOP:
      return (strafing() && SidewaysControl() >= 0.0f) || noKey(INPUT_STRAFE_LEFT);
    case ME_STRAFE_RIGHT_START: return (strafing() && SidewaysControl() > 0.0f) || key(INPUT_STRAFE_RIGHT);
    case ME_STRAFE_RIGHT_STOP:
      return (strafing() && SidewaysControl() <= 0.0f) || noKey(INPUT_STRAFE_RIGHT);
    case ME_BACKWARD_START:
      return !forcedCrouch && ((steered() && ForwardControl() > 0.0f) || key(INPUT_BACKWARD));
    case ME_BACKWARD_STOP:
      return forcedCrouch || (steered() && ForwardControl() <= 0.0f) || noKey(INPUT_BACKWARD);
    case ME_CHARGE_ARMED: return c4Armed;
    case ME_INTERACTION_START: return (unitFlags & UNITF_INTERACTING) != 0;
    case ME_CHARGE_NOT_ARMED: return !c4Armed;
    case ME_INTERACTION_END: return (unitFlags & UNITF_INTERACTING) == 0;
    case ME_CIVILIAN: return StatsCharacterType(Stats) == 1;
    case ME_RELAXED: return Can(0) != 0;
    case ME_DEAD_SETTLED: return health <= 0.0f && (now - settleTime > 500 || now - deathTime > 1000);
    case ME_LADDER_UP:
      return (steered() && ForwardControl() < 0.0f) ||
             (key(INPUT_FORWARD) && noKey(INPUT_FIRST_PERSON));
    case ME_LADDER_DOWN:
      return (steered() && ForwardControl() > 0.0f) ||
             (key(INPUT_BACKWARD) && noKey(INPUT_FIRST_PERSON));
    case ME_VEHICLE_IDLE_1:
    case ME_VEHICLE_IDLE_2:
    case ME_VEHICLE_IDLE_3:
    case ME_VEHICLE_IDLE_4: return IsVehicleChatterDue();
    case ME_RELOAD:
      if (!ReloadDue()) return false;
      HandWeapon()->Reload();
      reloadTime = 0;
      return true;
    case ME_STANCE_WALK: return !c4Armed && UpperBodyStateRowOf(upperBodyState).ArmsBusy == 0 && stance == STANCE_WALK;
    case ME_STANCE_RUN: return !c4Armed && routeArrived == 0 && stance == STANCE_RUN;
    case ME_STANCE_CRAWL: return !c4Armed && stance == STANCE_CRAWL;
    case ME_STANCE_KNEEL: return c4Armed || (unitFlags & UNITF_INTERACTING) || stance == STANCE_KNEEL;
    case ME_STANCE_KNEEL_RUN: return stance == STANCE_KNEEL_RUN;
    case ME_ALERTNESS_SLEEPING: return alertness == SLEEPING;
    case ME_ALERTNESS_AWAKE: return alertness != SLEEPING;
    case ME_IDLE_ANIMATION: return (unitFlags & UNITF_IDLE_ANIMATION) != 0;
    default: return false;
  }
}

bool CHLOGrunt::IsIdleVariationDue() {
  const std::uint32_t now = UnitGameTime();
  if (CutsceneRunning()) return false;
  if (IsFriendly() && (unitFlags & UNITF_HOLDING_FIRE) == 0) return false;
  if (currentTarget != nullptr) return false;
  if ((unitFlags & UNITF_SOLDIER) == 0) return false;
  if (Can(0) == 0 || alertness >= ALERT) return false;
  // A remote player's soldier at the host does what its player's keys say:
  // an idle fidget would hold it against them.
  if (DrivenByRemoteInput()) return false;
  if (routeArrived <= now + 1000 && action != ACTION_HOLD_POSITION && action != ACTION_TURN_ON_SPOT_TO_FACE_TARGET)
    return false;
  if (now <= nextIdleTime) return false;
  nextIdleTime = now + 5000u + static_cast<std::uint32_t>(RandomFloatRange(5.0f, 10.0f) * 1000.0f);
  return true;
}

bool CHLOGrunt::IsVehicleChatterDue() {
  if (vehicle == nullptr) return false;
  const std::uint32_t now = UnitGameTime();
  if (IsFriendly() && (unitFlags & UNITF_HOLDING_FIRE) == 0) return false;
  if (now <= nextIdleTime) return false;
  nextIdleTime = now + 5000u + static_cast<std::uint32_t>(RandomFloatRange(5.0f, 10.0f) * 1000.0f);
  return true;
}

void CHLOGrunt::TryIdleVariation() {
  if (!IsIdleVariationDue()) return;
  static const int kWithItem[5] = {ME_IDLE_VARIATION_3, ME_IDLE_VARIATION_5, ME_IDLE_VARIATION_1, ME_IDLE_VARIATION_2,
                                   ME_IDLE_VARIATION_4};
  static const int kEmptyHanded[3] = {ME_IDLE_VARIATION_1, ME_IDLE_VARIATION_2, ME_IDLE_VARIATION_4};
  const int event = handItemState == 1 ? kWithItem[RandomIntBelow(5)] : kEmptyHanded[RandomIntBelow(3)];
  RequestState(event);
}

bool CHLOGrunt::IsAimingMovementState() const {
  switch (movementState) {
    case 0: case 1: case 2: case 3: case 5: case 6: case 15: case 16: case 17: case 18: case 79: case 80: case 81:
    case 82:
      return true;
    default:
      return false;
  }
}

bool CHLOGrunt::WantsToAim() {
  // Without a weapon in hand the soldier never aims; with one the rules of
  // the target, the player and the route apply, which come with the items.
  if (HasWeaponInHand() == 0) return false;
  if (currentTarget == nullptr && action == ACTION_FOLLOW_ROUTE) return false;
  CWeapon* weapon = GetCurrentItem() != nullptr ? HandWeapon() : nullptr;
  if (weapon == nullptr) return false;
  const std::uint32_t cls = weapon->WeaponClassOf();
  if (cls == WEAPON_C4_CHARGE || cls == WEAPON_COMBAT_KNIFE || cls == WEAPON_FIST) return false;
  // A remote player's soldier at the host aims as his player's machine
  // says (the input message's aiming flag): the round the host fires for
  // him then leaves the raised weapon, where he aimed it.
  if (DrivenByRemoteInput()) return remoteAiming;
  const WeaponStats* w = weapon->WeaponRecord();
  if (!IsAimingMovementState() && (w == nullptr || w->FireOnMove == 0)) return false;
  const std::uint32_t now = UnitGameTime();
  if (Can(1) != 0) {
    if (currentTarget != nullptr) return true;
    const SoldierControls* controls = Controls();
    if (weapon->triggerPulled != 0 || controls->AimYawAxis != 0.0f || controls->AimPitchAxis != 0.0f) {
      lastAimTime = now;
      return true;
    }
  } else if (currentTarget != nullptr && CombatTargetInView(this, currentTarget)) {
    lastAimTime = now;
    return true;
  }
  if (IsVehicleGunner()) {
    lastAimTime = now;
    return true;
  }
  if (lastAimTime != 0 && now - lastAimTime < 5000) return true;
  return (unitFlags & UNITF_FIRE_AT_WILL) != 0;
}

// What a soldier is using is the kind of the item in a player's soldier's
// hand; with nothing in hand it uses nothing.
bool CHLOGrunt::HoldsItemKind(int kind) { return itemInHand != nullptr && Can(1) != 0 && HandItemKind() == kind; }

bool CHLOGrunt::IsUsingOptics(int kind) {
  if (!HoldsItemKind(kind)) return false;
  const SoldierControls* controls = Controls();
  const bool looking = (controls != nullptr && (controls->UseButtons & kUseButtonBit) != 0) ||
                       GruntLinks().IsTriggerPulled(itemInHand);
  // In use while looked through by a soldier on his place: not moved off
  // where his last update pass left him.
  return looking && !HasMovedOutOfRange();
}

bool CHLOGrunt::IsUsingBinoculars() { return IsUsingOptics(kItemKindBinoculars); }
bool CHLOGrunt::IsUsingLaserDesignator() { return IsUsingOptics(kItemKindLaserDesignator); }
// Goggles are in use while held with their trigger pulled.
bool CHLOGrunt::IsUsingNightVision() {
  return HoldsItemKind(kItemKindNightVision) && GruntLinks().IsTriggerPulled(itemInHand);
}
// A detonator is in use while a player's soldier holds it with its trigger
// pulled (the use step pulls it only with both of the player's buttons).
bool CHLOGrunt::IsUsingDetonator() {
  return HoldsItemKind(kItemKindDetonator) && GruntLinks().IsTriggerPulled(itemInHand);
}
// The radio is in use while held with the player's radio mode on.
bool CHLOGrunt::IsUsingRadio() {
  if (!HoldsItemKind(kItemKindRadio)) return false;
  const SoldierControls* controls = Controls();
  return controls != nullptr && controls->RadioWord == 1;
}

bool CHLOGrunt::IsPlayerInputBlocked(int ignoreFourthPopup) {
  if (Can(1) == 0 || UnitsCalls().CurrentScreen() != kInGameScreen) return true;
  const SoldierControls* controls = Controls();
  if (controls->InventoryPopup || controls->GiveTakePopup || controls->VehiclePopup) return true;
  if (controls->OrderPopup && !ignoreFourthPopup) return true;
  if (vehicle != nullptr) return true;
  return false;
}

bool CHLOGrunt::IsMenuBlockingInput(int ignoreFourthPopup) {
  if (UnitNetworkGame() && Can(1) == 0) return false;
  if (Can(1) != 0) {
    const SoldierControls* controls = Controls();
    if (controls->InventoryPopup || controls->GiveTakePopup || controls->VehiclePopup ||
        (controls->OrderPopup && !ignoreFourthPopup))
      return true;
  }
  const int screen = UnitsCalls().CurrentScreen();
  return screen == 13 || screen == 15 || screen == 20 || screen == 52 || screen == 55;
}

bool CHLOGrunt::IsVehicleGunner() const {
  return vehicle != nullptr && vehicle->GetCrewRole(this, nullptr) == CREW_GUNNER;
}
bool CHLOGrunt::CanLeaveVehicle() const { return vehicle != nullptr; }

bool CHLOGrunt::IsHoldingFire() {
  if (UnitNetworkGame()) return stance != STANCE_RUN;
  if (vehicle == nullptr) return (unitFlags & UNITF_HOLDING_FIRE) != 0;
  return false;
}

void CHLOGrunt::StepUpperBodyState() {
  CAnimObject* anim = GetAnimObject();
  if ((soldierFlags & kSpentAntiTankAway) && (anim == nullptr || anim->GetChannel(1).Blending == 0)) {
    ShowWeaponModel();
    soldierFlags &= ~kSpentAntiTankAway;
  }
  if (MovementStateRowOf(movementState).NoWeapon || statesFromHost) return;
  for (int event = 0; event < UPPER_BODY_EVENT_COUNT; ++event) {
    if (Cell(g_UpperBodyRules, event, upperBodyState) < 0) continue;
    if (UpperBodyTrigger(event)) RequestUpperBodyState(event);
  }
  // After a reload another may follow; a shotgun that takes none is pumped.
  if (reloadDone != 0) {
    reloadDone = 0;
    if (StartReload() == 0 && HandWeaponClass() == WEAPON_SHOTGUN) PumpShotgun();
  }
}

void CHLOGrunt::DiscardSpentAntiTank() {
  CInventoryItem* tube = itemInHand;
  soldierFlags |= kSpentAntiTankAway;
  RemoveItem(tube, false, false);
  if (tube->respawnQueue != 0) {
    if (CMPInterfaceQueue* queue = MPInterfaceQueue(static_cast<std::uint32_t>(tube->respawnQueue)))
      queue->PushObject(tube);
  }
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(tube->Id)};
  RaiseUnitEvent(MEV_UPPER_BODY_STATE, block, 2);
}

bool CHLOGrunt::ReloadDue() {
  CWeapon* weapon = itemInHand != nullptr ? HandWeapon() : nullptr;
  if (weapon == nullptr || !weapon->WantsReload() || !weapon->CanReload()) return false;
  // A player's pull asks for it only while the pull has not fired: one
  // that fires keeps firing until the magazine runs dry.
  if (Can(1) != 0 && weapon->triggerPulled != 0 && weapon->fired == 0) return true;
  return reloadTime != 0 && UnitGameTime() >= reloadTime;
}

bool CHLOGrunt::UpperBodyTrigger(int event) {
  const std::uint32_t now = UnitGameTime();
  switch (event) {
    case UE_LOWER: return !WantsToAim();
    case UE_AIM: return WantsToAim();
    case UE_ALWAYS: return true;
    case UE_OPTICS_ON: return IsUsingBinoculars() || IsUsingLaserDesignator();
    case UE_OPTICS_OFF: return !IsUsingBinoculars() && !IsUsingLaserDesignator();
    case UE_RADIO_ON: return IsUsingRadio();
    case UE_RADIO_OFF: return !IsUsingRadio();
    case UE_DETONATOR: return IsUsingDetonator();
    case UE_LYING: return GetMovementClass() == MCLASS_LYING;
    case UE_NOT_LYING: return GetMovementClass() != MCLASS_LYING;
    case UE_GOGGLES_ON: return IsUsingNightVision();
    case UE_GOGGLES_OFF: return !IsUsingNightVision();
    case UE_RADIO_CALL:
      // A call over what is in hand, at most one in ten seconds and never
      // lying down; the item sounds it.
      if (itemInHand == nullptr || GetMovementClass() == MCLASS_LYING || now - lastRadioCallTime <= 10000) return false;
      lastRadioCallTime = now;
      if (g_SoundManager != nullptr) {
        const CVector3 at = GetPosition();
        g_SoundManager->PlayEvent(itemInHand->soundBank, kRadioCallSoundEvent, &at, kRadioCallSoundRange, 0);
      }
      return true;
    case UE_RADIO_CALL_DONE:
      if (itemInHand == nullptr || GetMovementClass() == MCLASS_LYING) return true;
      if (now - lastRadioCallTime > 10000) {
        lastRadioCallTime = now;
        return true;
      }
      return false;
    case UE_ANIM_FINISHED: {
      const CAnimObject* anim = GetAnimObject();
      const bool finished = anim == nullptr || anim->GetChannelActive(1) == 0 || anim->GetChannelEnded(1) != 0;
      if (!finished || (soldierFlags & 0x1) == 0) return false;
      // A reload's animation has played out: the magazine goes in.
      if (upperBodyState == UB_RELOAD || upperBodyState == UB_RELOAD_PRONE) {
        if (CWeapon* weapon = HandWeapon()) weapon->Reload();
        reloadTime = 0;
        reloadDone = 1;
      }
      // The spent anti-tank tube has been thrown aside: it leaves the
      // inventory (to its respawn queue in a network round) and the mission
      // hears of it.  Its model comes back once the hands stop blending.
      if ((upperBodyState == UB_ANTI_TANK_DISCARD || upperBodyState == UB_ANTI_TANK_DISCARD_PRONE) &&
          HandWeaponClass() == WEAPON_ANTI_TANK) {
        DiscardSpentAntiTank();
      }
      // The detonator's animation has played out: its charges go off.
      if ((upperBodyState == UB_DETONATOR || upperBodyState == UB_DETONATOR_PRONE) && itemInHand != nullptr &&
          HandItemKind() == kItemKindDetonator) {
        GruntLinks().UseItem(itemInHand, this, this, 1, 0);
      }
      return true;
    }
    case UE_KNIFE_STAB: {
      // A knife whose trigger is pulled stabs, unless a takedown is under
      // way or the soldier lies: the blow itself lands in the stab state's
      // use step (at the host for a client's own soldier).
      CWeapon* knife = itemInHand != nullptr ? HandWeapon() : nullptr;
      if (knife == nullptr || knife->WeaponClassOf() != WEAPON_COMBAT_KNIFE || knife->triggerPulled == 0 ||
          movementState == MS_KNIFE_TAKEDOWN || GetMovementClass() == MCLASS_LYING)
        return false;
      if (UnitIsClient() && Can(1) != 0) SendEventToHost(GE_KNIFE_STAB, knife, 0, 0);
      const CVector3 at = GetPosition();
      if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(knife->soundBank, kKnifeSoundEvent, &at, kKnifeSoundRange, 0);
      return true;
    }
    case UE_THROW_GRENADE: {
      // A grenade with some left, ready, its trigger held: the throw starts.
      CWeapon* weapon = itemInHand != nullptr ? HandWeapon() : nullptr;
      return weapon != nullptr && weapon->IsGrenade() && weapon->quantity > 0 && weapon->IsReadyToUse(this) &&
             weapon->triggerPulled != 0;
    }
    case UE_ANTI_TANK_FIRE: {
      // An emptied anti-tank tube is done with.  (A loaded one is never
      // thrown aside here: at the host a remote player's fired tube asks for
      // the throw when it fires.)
      if (HandWeaponClass() != WEAPON_ANTI_TANK) return false;
      const CWeapon* tube = HandWeapon();
      return tube != nullptr && tube->quantity == 0;
    }
    case UE_RELOAD: {
      if (!ReloadDue()) return false;
      const CVector3 at = GetPosition();
      // On the weapon's own handle: the sound goes where the gun in hand goes.
      if (g_SoundManager != nullptr)
        g_SoundManager->PlayEvent(HandWeapon()->soundBank, kReloadSoundEvent, &at, kReloadSoundRange,
                                  HandWeapon()->SoundEmitterId);
      if (!UnitNetworkGame()) {
        const WeaponStats* w = HandWeapon()->WeaponRecord();
        CombatEmitNoise(this, at, kReloadNoiseMs, w != nullptr ? w->Distance22 : 0.0f);
      }
      return true;
    }
    default:
      return false;
  }
}
