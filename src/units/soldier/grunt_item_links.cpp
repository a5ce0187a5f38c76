// The soldier frame's item links filled with the items' and weapons' own
// operations (the object factory's set-up installs them).
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"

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
}
