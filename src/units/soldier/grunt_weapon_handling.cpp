// What the soldier's action step does with the item in hand: it works a
// gun's trigger every frame behind the mission's hold gate, times the
// automatic reload and pumps a shotgun after a shot; it lets a grenade
// leave the hand at the right frame of the throw and warns those it is
// thrown at; it arms a charge once the soldier has knelt long enough.  Also
// the reload request, and defusing an armed timed charge with a kit.
#include <cmath>

#include "units/items/armed_charge_table.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/base/state_rule_tables.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_combat_seams.h"
#include "units/soldier/grunt_messages.h"
#include "units/soldier/soldier_controls.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/rule_table.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kHoldGateEvent = 68;
constexpr std::uint32_t kChargeArmedEvent = 23;
constexpr int kUpperThrown = 8;
constexpr int kUpperReload = 9;
constexpr int kUpperPump = 10;
constexpr int kMoveInteractionStart = 45;
constexpr int kMovePlantingOver = 46;
constexpr int kMoveInteractionOver = 47;
constexpr int kMoveReload = 77;
constexpr int kReloadSound = 2;
constexpr int kChargeArmedSound = 30;
constexpr int kPumpSound = 3275;
constexpr float kReloadRange = 200.0f;
constexpr float kChargeRange = 300.0f;
constexpr float kPumpRange = 300.0f;
constexpr int kThrownLine = 2005, kThrownLineAlt = 3955;
constexpr int kArmedLine = 1924, kArmedLineAlt = 3618;
constexpr int kWarningLine = 101;
constexpr float kWarningReach = 1000.0f;
constexpr float kReleaseFrame = 9.0f;
constexpr float kDefuseReachSquared = 22500.0f;
constexpr std::uint32_t kWeaponUseLatch = 0x400;
constexpr std::uint32_t kGrenadeThrown = 0x1000;
constexpr int kInteractionBegin = 21;
constexpr int kSoldierEventPlant = GE_PLANT_CHARGE;
constexpr int kSoldierEventInteractionBegin = GE_INTERACTION_START;
constexpr int kSoldierEventInteractionEnd = GE_INTERACTION_STOP;
constexpr std::uint32_t kReloadNoiseMs = 500;
constexpr int kNetworkGrenades = 4;
constexpr int kNetworkGrenadeLimit = 10;

bool Ask(const RuleTable* table, int event, int state) { return table != nullptr && table->NextState(event, state) >= 0; }

// The gun classes a soldier works the trigger of.
bool IsGunClass(int cls) {
  switch (cls) {
    case WEAPON_ASSAULT_RIFLE: case WEAPON_SUB_MACHINE_GUN: case WEAPON_SNIPER_RIFLE: case WEAPON_PISTOL:
    case WEAPON_MACHINE_GUN: case WEAPON_ANTI_TANK: case WEAPON_GRENADE_LAUNCHER: case WEAPON_SHOTGUN:
    case WEAPON_GRENADE_LAUNCH_RIFLE:
      return true;
    default:
      return false;
  }
}

bool IsGrenadeClass(int cls) {
  return cls == WEAPON_GRENADE || cls == WEAPON_SMOKE_GRENADE || cls == WEAPON_FLASH_GRENADE;
}

// A soldier event for the other machines of a network game: a client's to
// the host, the host's to the clients.
void SendSoldierEvent(CHLOGrunt* soldier, int event, bool toHost, CHLO* object = nullptr, std::uint32_t value = 0) {
  if (toHost) soldier->SendEventToHost(event, object, value, 0);
  else soldier->SendEventToClients(event, object, value, 0);
}

// "Grenade out", as a thrown grenade or a launcher's shot leaves: a local
// player's own soldier stays quiet unless the screen is split.
void SayGrenadeOut(CHLOGrunt* soldier) {
  int players = 0;
  const bool split = UnitsCalls().SplitScreen(&players);
  soldier->Speak(kThrownLine, kThrownLineAlt, split ? 0 : 1, 1, 0, 0);
}

}  // namespace

CWeapon* CHLOGrunt::HandWeapon() {
  if (GetCurrentItem() == nullptr || HandItemKind() != STATS_WEAPON) return nullptr;
  return AsWeapon(GetCurrentItem());
}

void CHLOGrunt::UpdateWeaponHandling() {
  // 1. The item and its user.
  CInventoryItem* item = nullptr;
  CUnit* user = nullptr;
  if (HasWeaponInHand() && GetCurrentItem() != nullptr && HandItemKind() == STATS_WEAPON &&
      IsGunClass(HandWeaponClass())) {
    item = GetCurrentItem();
    if (IsVehicleGunner()) user = this;
  } else {
    // A player's soldier in a vehicle works its first gunner's weapon.
    if (Can(1) == 0 || vehicle == nullptr || !CanLeaveVehicle()) return;
    CHLOGrunt* gunner = vehicle->GetFirstGunner();
    if (gunner == nullptr) return;
    item = gunner->GetCurrentItem();
    user = gunner;
  }
  CWeapon* weapon = AsWeapon(item);
  if (weapon == nullptr) return;
  // 2. The automatic reload's time (movement event 77 carries it out).
  if (weapon->IsMagazineEmpty() && reloadTime == 0 && weapon->quantity > 0)
    reloadTime = UnitGameTime() +
                 static_cast<std::uint32_t>(GetSkillModifier(10, static_cast<float>(weapon->WeaponRecord()->Time17)));
  // 3. The held flag, behind the mission's gate.
  bool held = upperBodyState == UB_AIMING || upperBodyState == UB_AIMING_PRONE;
  if (user != nullptr && user->Kind == HLO_GRUNT) {
    const int state = static_cast<CHLOGrunt*>(user)->movementState;
    if (state == 67 || state == 68 || state == 74) held = true;
  }
  if (held) {
    const bool burst = weapon->spent > 0 && weapon->fireMode == FM_BURST && weapon->burstLeft > 0;
    if (!burst && UnitEventsBound()) {
      std::uint32_t block[3] = {static_cast<std::uint32_t>(Id),
                                static_cast<std::uint32_t>(IsVehicleGunner() ? vehicle->Id : item->Id), 1u};
      RaiseUnitEvent(kHoldGateEvent, block, 3);
      held = block[2] != 0;
    }
  }
  // 4. The target the trigger is given.
  CHLO* target = currentTarget;
  if (const SoldierControls* controls = Controls(); Can(1) != 0 && controls != nullptr && controls->RadioWord == 1)
    target = nullptr;
  if (Can(1) == 0 && UnitNetworkGame()) target = nullptr;
  // 5.
  if (user != nullptr) {
    weapon->UpdateTrigger(user, held, target);
    return;
  }
  if (weapon->UpdateTrigger(this, held, target) != 1) return;
  const int cls = HandWeaponClass();
  if (cls == WEAPON_GRENADE_LAUNCHER) SayGrenadeOut(this);
  else if (cls == WEAPON_SHOTGUN && !weapon->IsMagazineEmpty()) PumpShotgun();
}

int CHLOGrunt::CanStartReload() {
  CWeapon* weapon = HandWeapon();
  if (weapon == nullptr || !weapon->CanReload()) return 0;
  if (StateAllowsWeapon() && Ask(g_UpperBodyRules, kUpperReload, upperBodyState)) return 1;
  return Ask(g_MovementRules, kMoveReload, movementState) ? 1 : 0;
}

int CHLOGrunt::StartReload() {
  CWeapon* weapon = HandWeapon();
  if (weapon == nullptr || !weapon->CanReload()) return 0;
  if (RequestUpperBodyState(kUpperReload) == 0 && AskMovementEvent(kMoveReload) == 0) return 0;
  const CVector3 at = GetPosition();
  // On the weapon's own handle: the sound goes where the gun in hand goes.
  if (g_SoundManager != nullptr)
    g_SoundManager->PlayEvent(weapon->soundBank, kReloadSound, &at, kReloadRange, weapon->SoundEmitterId);
  if (!UnitNetworkGame()) {
    const WeaponStats* w = weapon->WeaponRecord();
    CombatEmitNoise(this, at, kReloadNoiseMs, w != nullptr ? w->Distance22 : 0.0f);
  }
  return 1;
}

void CHLOGrunt::PumpShotgun() {
  RequestUpperBodyState(kUpperPump);
  CWeapon* weapon = HandWeapon();
  CVector3 at = GetPosition();
  at.y += 100.0f;
  if (g_SoundManager != nullptr && weapon != nullptr)
    g_SoundManager->PlayEvent(weapon->soundBank, kPumpSound, &at, kPumpRange, 0);
}

void CHLOGrunt::ReleaseGrenade() {
  // 1. From frame 9 of the throw (a soldier without a visual has no frames
  // to wait for).
  if (const CAnimObject* anim = GetAnimObject()) {
    if (anim->GetChannelFrame(1) < kReleaseFrame) return;
  }
  if (!IsGrenadeClass(HandWeaponClass())) return;
  CWeapon* grenade = HandWeapon();
  if (grenade == nullptr) return;
  // 2.
  const bool network = UnitNetworkGame();
  if (network && Can(1) == 0) grenade->quantity = kNetworkGrenades;
  if (grenade->quantity == 0) return;
  if (network && grenade->quantity > kNetworkGrenadeLimit) grenade->quantity = kNetworkGrenadeLimit;
  // 3. The throw.
  grenade->Throw(this);
  ShowWeaponModel();
  soldierFlags |= kWeaponUseLatch;
  SayGrenadeOut(this);
  // 4. The warning: an enemy's grenade at a friend of the local side.
  if (IsEnemy() && currentTarget != nullptr && currentTarget->Kind == HLO_GRUNT) {
    CHLOGrunt* target = static_cast<CHLOGrunt*>(currentTarget);
    if (target->IsFriendly()) {
      if (target->Can(1) != 0) {
        const CVector3 at = target->GetPosition();
        for (CHLO* o = g_HLOManager != nullptr ? g_HLOManager->FirstActive(target->Side, HLO_GRUNT) : nullptr; o != nullptr;
             o = o->Next) {
          CHLOGrunt* mate = static_cast<CHLOGrunt*>(o);
          if (mate == target || mate->health <= 0.0f) continue;
          const CVector3 p = mate->GetPosition();
          const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
          if (std::sqrt(dx * dx + dy * dy + dz * dz) < kWarningReach) mate->Speak(kWarningLine, kWarningLine, 1, 1, 0, 0);
        }
      } else {
        target->Speak(kWarningLine, kWarningLine, 1, 1, 0, 0);
      }
    }
  }
  // 5.
  RequestUpperBodyState(kUpperThrown);
  soldierFlags |= kGrenadeThrown;
  throwPending = 0;
  // 6.-7.
  if (IsFriendly()) {
    if (grenade->quantity == 0) SelectPreviousItem();
  } else {
    SelectItem(nullptr, false);
  }
  if (!network && Can(1) == 0) SelectStandardWeapon(1);
}

void CHLOGrunt::PlantCharge(int mode) {
  const std::uint32_t now = UnitGameTime();
  // 1.
  if (mode == 0 && (unitFlags & UNITF_PLANTING) == 0) {
    unitFlags |= UNITF_PLANTING;
    plantStartTime = now;
  }
  // 2.
  CWeapon* charge = HandWeapon();
  if (charge == nullptr) return;
  if (mode != 0 && mode != 1) return;
  if (mode == 0) {
    // 3. Knelt long enough?
    if ((unitFlags & UNITF_PLANTING) == 0 || !IsPlantingDone()) return;
    // A client asks the host once, which arms its own copy and tells every
    // client (this one too) to arm theirs (mode 1).
    if (UnitIsClient()) {
      unitFlags &= ~UNITF_PLANTING;
      SendSoldierEvent(this, kSoldierEventPlant, true);
      return;
    }
  }
  // 4. Arming.  The host tells the clients only of a charge it armed (a
  // timed one is refused while the armed-charge table is full), and before
  // the charge leaves the soldier's hand here.
  if (charge->Arm(this) != 0) {
    if (UnitIsHost()) SendSoldierEvent(this, kSoldierEventPlant, false);
    const CVector3 at = GetPosition();
    if (g_SoundManager != nullptr) g_SoundManager->PlayEvent(charge->soundBank, kChargeArmedSound, &at, kChargeRange, 0);
    Speak(kArmedLine, kArmedLineAlt, 1, 1, 0, 0);
    SelectPreviousItem();
    DropItem(charge, 1);
    if (UnitEventsBound()) RaiseUnitEvent(kChargeArmedEvent, Id);
  }
  AskMovementEvent(kMovePlantingOver);
  unitFlags &= ~UNITF_PLANTING;
}

int CHLOGrunt::HasDefusingKit() {
  return GetCurrentItem() != nullptr && HandItemKind() == STATS_BOMB_DEFUSING_KIT ? 1 : 0;
}

CWeapon* CHLOGrunt::FindNearestArmedCharge() {
  const CVector3 at = GetPosition();
  CWeapon* best = nullptr;
  float bestDistance = kDefuseReachSquared;
  for (int i = 0; i < ArmedChargeTable::kEntries; ++i) {
    CHLO* o = g_ArmedChargeTable.Get(i).Charge;
    if (o == nullptr || o->Kind != HLO_WEAPON || o->GroundRoot != GroundRoot) continue;
    const CVector3 p = o->GetPosition();
    const float dx = p.x - at.x, dy = p.y - at.y, dz = p.z - at.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<CWeapon*>(o);
    }
  }
  return best;
}

void CHLOGrunt::SetInteraction(CHLO* partner, int code, int fromPlayer) {
  // 1. From player control (or the soldier's death) in a network game: a
  // client only asks the host, which starts or ends it and tells every
  // client; the host's own goes to the clients and is made here too.
  if (fromPlayer != 0 && UnitNetworkGame()) {
    SendSoldierEvent(this, code == kInteractionBegin ? kSoldierEventInteractionBegin : kSoldierEventInteractionEnd,
                     UnitIsClient(), partner, UnitGameTime());
    if (UnitIsClient()) return;
  }
  // 2.-3.
  if (code == kInteractionBegin) {
    if (partner == nullptr) return;
    unitFlags |= UNITF_INTERACTING;
    interactionStart = UnitGameTime();
    interactionPartner = partner;
    AskMovementEvent(kMoveInteractionStart);
    return;
  }
  unitFlags &= ~UNITF_INTERACTING;
  interactionPartner = nullptr;
  AskMovementEvent(kMoveInteractionOver);
}
