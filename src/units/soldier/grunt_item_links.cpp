// The soldier frame's item and corpse links filled with the items',
// weapons' and corpse list's own operations (the object factory's set-up
// installs them).
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "world/objects/chlo_manager.h"

void InstallGruntItemLinks() {
  GruntFrameLinks& l = GruntLinks();
  l.ItemKind = [](const CInventoryItem* item) { return item != nullptr ? static_cast<int>(item->ItemType()) : -1; };
  l.WeaponClass = [](const CInventoryItem* item) {
    return item != nullptr && item->IsWeapon() ? static_cast<int>(item->WeaponClassOf()) : -1;
  };
  // No weapon record gives a carry field: WeaponCarry stays unfilled (0).
  l.IsTriggerPulled = [](const CInventoryItem* item) { return item != nullptr && item->triggerPulled != 0; };
  l.PullTrigger = [](CInventoryItem* item, CHLOGrunt* user) {
    if (item != nullptr) item->PullTrigger(user);
  };
  l.ReleaseTrigger = [](CInventoryItem* item) {
    if (item != nullptr) item->ReleaseTrigger();
  };
  l.GetQuantity = [](const CInventoryItem* item) { return item != nullptr ? item->GetQuantity() : 0; };
  l.UseItem = [](CInventoryItem* item, CHLOGrunt* user, CHLOGrunt* target, int positioned, int fromNetwork) {
    if (item != nullptr) item->UseItem(user, target, positioned, fromNetwork);
  };
  l.AsItem = [](CHLO* object) { return AsItem(object); };
  l.Defuse = [](CInventoryItem* charge, CHLOGrunt* by, int notify) {
    if (CWeapon* w = AsWeapon(charge)) w->Defuse(by, notify != 0);
  };
  // A random body of the kind with blood, its side and its killer (found by
  // id: a killer that went away is none).
  l.PickCorpse = [](int statsKind, CHLO** corpse, int* side, CHLO** killer) {
    CHLOCorpse* c = g_CorpseManager != nullptr ? g_CorpseManager->PickRandom(statsKind, true) : nullptr;
    if (c == nullptr) return false;
    *corpse = c;
    *side = c->side;
    *killer = c->killerId >= 0 && g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(c->killerId) : nullptr;
    return true;
  };
  // The body found: it forgets its killer (nobody else goes after him for
  // it) and keeps the time.
  l.CorpseFound = [](CHLO* corpse, std::uint32_t time) {
    if (CHLOCorpse* c = AsCorpse(corpse)) {
      c->killerId = -1;
      c->foundTime = time;
    }
  };
}
