// Small soldier queries the player control asks: the partners of the give
// and take, treating and searching commands, the ammunition merge, the
// labels of a vehicle's seats, and a gunshot heard.
#include <cmath>

#include "foundation/text/locale_table.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/vehicle_stats.h"
#include "shell/stats/weapon_stats.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr float kSearchReach = 200.0f;
constexpr float kExchangeReach = 200.0f;
constexpr int kQuerySides = 4;
// The state word of a soldier that hears no gunshot.
constexpr int kDeafStateWord = 11;

CHLOGrunt* SoldierOf(CHLO* o) { return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr; }

// The soldier under the player's aim in the first-person view (null when
// the player is not aiming or the aim names no soldier).
CHLOGrunt* AimedSoldier(const CHLOGrunt* self) {
  const SoldierControls* p = self->Controls();
  if (p == nullptr || p->ControlMode != CONTROL_FIRST_PERSON || g_HLOManager == nullptr) return nullptr;
  return SoldierOf(g_HLOManager->GetObjectById(p->aimedObjectId));
}

bool InFirstPerson(const CHLOGrunt* self) {
  const SoldierControls* controls = self->Controls();
  return controls != nullptr && controls->ControlMode == CONTROL_FIRST_PERSON;
}

// The nearest soldier (of `side`, or any side when negative) closer than
// `reach` that passes `fits`; the aimed one instead in the first-person view.
template <typename Fits>
CHLOGrunt* FindPartner(CHLOGrunt* self, int side, float reach, Fits fits) {
  const CVector3 at = self->GetPosition();
  if (InFirstPerson(self)) {
    CHLOGrunt* aimed = AimedSoldier(self);
    if (aimed == nullptr || aimed == self || !fits(aimed)) return nullptr;
    return PointDistance(aimed->GetPosition(), at) < reach ? aimed : nullptr;
  }
  if (g_HLOManager == nullptr) return nullptr;
  CHLOGrunt* best = nullptr;
  float bestDistance = reach;
  for (int s = 0; s < kQuerySides; ++s) {
    if (side >= 0 && s != side) continue;
    for (CHLO* o = g_HLOManager->FirstActive(s, HLO_GRUNT); o != nullptr; o = o->Next) {
      CHLOGrunt* other = SoldierOf(o);
      if (other == nullptr || other == self || !fits(other)) continue;
      const float d = PointDistance(other->GetPosition(), at);
      if (d < bestDistance) {
        best = other;
        bestDistance = d;
      }
    }
  }
  return best;
}

}  // namespace

void CHLOGrunt::MergeAllAmmo() {
  for (int i = 0; inventory != nullptr && i < kStatsItemSlots; ++i) {
    CInventoryItem* ammo = inventory[i];
    const InventoryStats* r = ammo != nullptr ? ammo->ItemRecord() : nullptr;
    if (r == nullptr || r->Kind != STATS_AMMO) continue;
    CWeapon* weapon = FindWeaponForAmmo(ammo);
    if (weapon == nullptr) continue;
    // As when the ammunition is picked up: the pack's magazines.
    weapon->quantity += weapon->MagazineSize() * r->roundsPerPack;
    ammo->SetQuantity(0);
    ammo->holder = nullptr;
    inventory[i] = nullptr;
  }
}

CHLOGrunt* CHLOGrunt::FindHealTarget() {
  if (UnitNetworkGame() || player == nullptr) return nullptr;
  CInventoryItem* kit = itemInHand;
  if (kit == nullptr || !kit->IsMediKit() || kit->GetQuantity() <= 0) return nullptr;
  auto fits = [](CHLOGrunt* s) {
    return !s->IsDeadAndExpired() && s->health > 0.0f && s->health < s->GetMaxHealth() &&
           StatsCharacterType(s->Stats) != 5;
  };
  return FindPartner(this, InFirstPerson(this) ? -1 : Side, kMediKitReach, fits);
}

CHLOGrunt* CHLOGrunt::FindBodyToSearch() {
  if (UnitNetworkGame() || player == nullptr || !HasUsableItem(false)) return nullptr;
  auto fits = [](CHLOGrunt* s) { return s->health <= 0.0f && s->Can(5) != 0; };
  return FindPartner(this, -1, kSearchReach, fits);
}

CHLOGrunt* CHLOGrunt::FindExchangePartner() {
  if (UnitNetworkGame() || player == nullptr || g_WeaponSwitchingEnabled == 0) return nullptr;
  auto fits = [this](CHLOGrunt* s) {
    if (s->health <= 0.0f || s->Can(5) == 0 || s->vehicle != nullptr || s->Side != Side) return false;
    // Something to swap one way or the other.
    return HasUsableItem(true) || s->HasUsableItem(true);
  };
  return FindPartner(this, Side, kExchangeReach, fits);
}

void CHLOGrunt::HearNoise(const CVector3& position) {
  if (Can(1) == 1 || GetStateCode() == kDeafStateWord) return;
  heardNoise = 1;
  heardNoisePoint = position;
}

bool CHLOGrunt::IsInLandVehicle() const {
  if (vehicle == nullptr) return false;
  return vehicle->Propulsion() == PROPULSION_WHEELS || vehicle->Propulsion() == PROPULSION_TRACKS;
}

const char* CHLOGrunt::GetSeatLabel(int seat) const {
  if (vehicle == nullptr || g_Locale == nullptr) return nullptr;
  const VehicleStats* kind = vehicle->GetVehicleStats();
  if (kind == nullptr) return nullptr;
  std::uint32_t hash = 0;
  switch (vehicle->RoleOfSeat(seat)) {
    case CREW_DRIVER:
      hash = kind->Hash24;
      break;
    case CREW_PASSENGER:
      hash = kind->Hash25;
      break;
    case CREW_GUNNER: {
      const int index = vehicle->SeatToWeaponIndex(seat);
      const CWeapon* weapon = vehicle->GetWeapon(index);
      const WeaponStats* record = weapon != nullptr ? weapon->WeaponRecord() : nullptr;
      hash = record != nullptr ? record->NameHashNoCase : 0;
      break;
    }
    default:
      return nullptr;
  }
  if (hash == 0) return nullptr;
  const char* text = g_Locale->GetString(hash);
  return text != nullptr && text[0] != '\0' ? text : nullptr;
}
