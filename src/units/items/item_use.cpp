// Using an item on a target: the medi-kit and the detonator.
#include "foundation/system/debug_output.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::uint32_t kUnitHealed = 0x4;

// The armed remote charge of a side armed longest ago, and how many there are.
CWeapon* OldestRemoteCharge(std::uint8_t side, int* count) {
  *count = 0;
  CWeapon* oldest = nullptr;
  if (g_HLOManager == nullptr) return nullptr;
  for (CHLO* o = g_HLOManager->FirstActive(side, HLO_WEAPON); o != nullptr; o = o->Next) {
    CWeapon* w = AsWeapon(o);
    if (w == nullptr || w->WeaponClassOf() != WEAPON_C4_CHARGE || w->fireMode != FM_REMOTE || w->fired == 0) continue;
    ++*count;
    if (oldest == nullptr || w->lastUseTime < oldest->lastUseTime) oldest = w;
  }
  return oldest;
}

}  // namespace

int CInventoryItem::UseItem(CUnit* user, CUnit* target, int positioned, int fromNetwork) {
  const std::uint32_t type = ItemType();
  if (type == STATS_MEDI_KIT) {
    if (GetQuantity() <= 0 || target == nullptr) return 0;
    // A client asks the host first (the host heals; its state brings the
    // health back here).
    if (UnitIsClient() && fromNetwork == 0 && user != nullptr && user->Kind == HLO_GRUNT) {
      static_cast<CHLOGrunt*>(user)->SendItemUseToHost(target, this);
      DebugTrace("TX BAR (USE MEDI)\n");
    }
    if (target->Kind == HLO_GRUNT && static_cast<CHLOGrunt*>(target)->IsDeadAndExpired()) return 0;
    if (target->GetHealthFraction() >= 1.0f) return 0;
    if (!IsReadyToUse(user)) return 0;
    const std::uint32_t now = UnitGameTime();
    lastUseTime = now;
    if (!LevelRulesFlag()) SubtractQuantity(1);
    if (GetQuantity() <= 0 && user != nullptr && user->Kind == HLO_GRUNT) {
      if (GetCheatWordA() != 0 && !UnitNetworkGame()) {
        AddQuantity(ItemRecord()->roundsPerPack);
      } else {
        static_cast<CHLOGrunt*>(user)->RemoveUsedUpMediKit(this);
      }
    }
    CHLOGrunt* patient = target->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(target) : nullptr;
    if (!target->IsDead()) {
      target->unitFlags |= kUnitHealed;
      float heal = static_cast<float>(ItemRecord()->damage);
      if (user != nullptr) heal = user->GetSkillModifier(13, heal);
      if (patient != nullptr) {
        // The healing is pending from now: the soldier's combat think lets
        // it in at 7.5 health a second.
        patient->pendingHealing += heal;
        patient->lastHealingTime = now;
      } else {
        // (no pending healing outside soldiers)
        target->AddHealth(heal);
      }
    }
    if (positioned != 0 && user != nullptr && g_SoundManager != nullptr) {
      const CVector3 at = user->GetPosition();
      g_SoundManager->PlayEvent(soundBank, 0, &at, 200.0f, 0);
    }
    if (patient != nullptr && target != user) patient->treatedTime = now;
    return 1;
  }
  if (type == STATS_C4_DETONATOR) {
    int count = 0;
    CWeapon* charge = OldestRemoteCharge(Side, &count);
    // A client asks the host, which sets the charge off and tells every
    // machine (this one too): the charge goes off here on the host's word.
    const bool askHost = UnitIsClient() && fromNetwork == 0 && user != nullptr && user->Kind == HLO_GRUNT;
    if (askHost) static_cast<CHLOGrunt*>(user)->SendItemUseToHost(user, this);
    if (charge != nullptr) {
      if (!askHost) charge->Explode(user, false);
      if (user != nullptr && user->Kind == HLO_GRUNT) {
        auto* soldier = static_cast<CHLOGrunt*>(user);
        soldier->Speak(2005, 3955, 0, 1, 1, 0);
        // With its last charge gone a friendly soldier puts the detonator away.
        if (count == 1 && soldier->IsFriendly()) soldier->SelectStandardWeapon(0);
      }
    }
    if (g_SoundManager != nullptr && user != nullptr) {
      const CVector3 at = user->GetPosition();
      g_SoundManager->PlayEvent(soundBank, 0, &at, 200.0f, 0);
    }
    return charge != nullptr ? 1 : 0;
  }
  return 0;
}
