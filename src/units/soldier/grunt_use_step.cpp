// What a soldier does with its hands and head in a frame apart from moving:
// the player's use step (the use button pulls and releases the trigger of
// the item in hand) and the action step in its fixed order, with the two
// small queries of the aiming code.
#include "foundation/system/not_built_yet.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/soldier/button_word_bits.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/routes/quad_tree.h"
#include "units/units_services.h"

namespace {

// The player's button word: the use button and the second button.
constexpr std::uint32_t kUseButton = kUseButtonBit;
constexpr std::uint32_t kSecondButton = kSecondButtonBit;
constexpr std::uint32_t kUseLatch = 0x400;
constexpr int kInGameScreen = 14;
constexpr int kEventStop = 29;
constexpr std::uint32_t kEventChargePlaced = 39;

void Release(CInventoryItem* item) { GruntLinks().ReleaseTrigger(item); }

void Pull(CInventoryItem* item, CHLOGrunt* user) { GruntLinks().PullTrigger(item, user); }

bool Pulled(const CInventoryItem* item) { return GruntLinks().IsTriggerPulled(item); }

}  // namespace

void CHLOGrunt::PlayerUseStep() {
  // 1.-2.
  if (Can(1) == 0) return;
  const SoldierControls* controls = Controls();
  const std::uint32_t buttons = controls->UseButtons;
  if ((buttons & kUseButton) == 0) soldierFlags &= ~kUseLatch;
  // 3.
  const bool blocked = UnitsCalls().CurrentScreen() != kInGameScreen || controls->InventoryPopup ||
                       controls->GiveTakePopup || controls->VehiclePopup || controls->OrderPopup;
  if (blocked && !IsVehicleGunner()) AskMovementEvent(kEventStop);
  // 4. Nothing in hand: a mounted gun of the vehicle.
  CInventoryItem* item = itemInHand;
  if (item == nullptr) {
    CHLOGrunt* gunner = vehicle != nullptr && CanLeaveVehicle() ? vehicle->GetFirstGunner() : nullptr;
    CInventoryItem* gun = gunner != nullptr ? gunner->GetCurrentItem() : nullptr;
    if (gun == nullptr) return;
    // The button held pulls the gun's trigger once; let go, it is released.
    if ((buttons & kUseButton) == 0)
      Release(gun);
    else if (!Pulled(gun))
      Pull(gun, this);
    return;
  }
  const int kind = HandItemKind();
  const int cls = HandWeaponClass();
  // 5. Input blocked: optics keep their trigger.
  if (blocked) {
    if (kind != kItemKindBinoculars && kind != kItemKindLaserDesignator) Release(item);
    return;
  }
  // 6a. A charge is placed only when the plug-in allows it.
  const bool charge = kind == kItemKindWeapon && cls == kWeaponClassC4Charge;
  if (charge && UnitEventsBound()) {
    std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), 0};
    RaiseUnitEvent(kEventChargePlaced, block, 2);
    if (block[1] == 0) {
      Release(item);
      return;
    }
  }
  // 6b.
  if (controls->ObjectLink == nullptr) return;
  // 6c.-d.
  if ((buttons & kUseButton) && (soldierFlags & kUseLatch) == 0) {
    if (kind == kItemKindDetonator && (buttons & kSecondButton) == 0) Release(item);
    else Pull(item, this);
  } else if (!charge) {
    Release(item);
  }
}

void CHLOGrunt::UpdateActions() {
  // 1.-4.
  GruntTraceStep("UpdateCall");
  UpdateCall();
  if (ShouldAutoAim()) {
    GruntTraceStep("UpdateAim");
    UpdateAim();
  }
  GruntTraceStep("GrowAwareness");
  GrowAwareness();
  GruntTraceStep("TurnTorsoAndHead");
  TurnTorsoAndHead();
  // 5. A remote player's soldier on the host.
  // Its own player's machine works its hands: the host only heals it and
  // lets go of a grenade its player threw.
  if (DrivenByRemoteInput()) {
    GruntTraceStep("remote player's soldier");
    ApplyPendingHealing();
    if (throwPending != 0) ReleaseGrenade();
    return;
  }
  // 6.-8.
  if (unitFlags & UNITF_TURNING) {
    GruntTraceStep("TurnToTarget");
    TurnToTarget();
  }
  if (health > 0.0f) {
    GruntTraceStep("UpdateWeaponHandling");
    UpdateWeaponHandling();
  }
  if (movementState == 35 || movementState == 101) {
    GruntTraceStep("PlantCharge");
    PlantCharge(0);
  }
  // 9.
  if (upperBodyState == 6 || upperBodyState == 25) {
    GruntTraceStep("ReleaseGrenade");
    ReleaseGrenade();
  }
  else if (upperBodyState == UB_KNIFE_STAB) {
    GruntTraceStep("MeleeStrike");
    MeleeStrike();
  }
  // 10. The medi-kit.
  if (health > 0.0f && itemInHand != nullptr && HandItemKind() == kItemKindMediKit && Pulled(itemInHand)) {
    const int quantity = GruntLinks().GetQuantity(itemInHand);
    if (quantity > 0) {
      GruntTraceStep("UseItem");
      CHLOGrunt* target = this;
      const SoldierControls* controls = Controls();
      if (!UnitNetworkGame() && Can(1) != 0 && controls->RadioWord == 1) {
        CHLO* pointed = controls->PointedObject;
        if (pointed != nullptr && pointed->Kind == HLO_GRUNT && pointed->Side == Side &&
            controls->PointedDistance < kMediKitReach)
          target = static_cast<CHLOGrunt*>(pointed);
      }
      GruntLinks().UseItem(itemInHand, this, target, 1, 0);
    }
  }
  // 11.-13.
  if (HasWeaponInHand()) {
    GruntTraceStep("SettleRecoil");
    SettleRecoil();
  }
  // The leaf is looked up again in the frames the soldier walked off the
  // place his last update pass left him (standing, it stays the same).
  if (HasMovedOutOfRange()) {
    GruntTraceStep("UpdateQuadLeaf");
    quadLeaf = g_QuadTree != nullptr ? g_QuadTree->FindLeaf(GetPosition()) : nullptr;
  }
  if (unitFlags & UNITF_AI_ON) {
    GruntTraceStep("CombatThink");
    CombatThink();
  }
}

int CHLOGrunt::ShouldAutoAim() {
  if (CutsceneRunning()) return 1;
  const bool byPlayer = Can(1) != 0;
  const SoldierControls* controls = Controls();
  if (byPlayer && controls->RadioWord == 1) return 0;
  if (vehicle == nullptr) {
    if (!byPlayer) return 1;
    return controls->AimYawAxis != 0.0f || controls->AimPitchAxis != 0.0f ? 0 : 1;
  }
  if (byPlayer && (controls->AimYawAxis != 0.0f || controls->AimPitchAxis != 0.0f || controls->ForwardAxis != 0.0f ||
                   controls->StrafeAxis != 0.0f))
    return 0;
  if (IsVehicleGunner()) return vehicle->CanGunnerFire(this) ? 1 : 0;
  return 1;
}

void CHLOGrunt::PredictJointPosition(std::uint32_t elapsedMs, int joint, CVector3* out) {
  if (out == nullptr) return;
  CVector3 at{};
  if (!GetJointPoint(joint, &at)) at = GetPosition();
  const CVector3& v = velocityDirection;
  const float seconds = static_cast<float>(elapsedMs) / 1000.0f;
  out->x = at.x + v.x * speed * seconds;
  out->y = at.y + v.y * speed * seconds;
  out->z = at.z + v.z * speed * seconds;
}
