// The equipment beside a player's HUD: the seat or the item in hand, its
// icon centred in a box as wide as the pop-up row sprite, its rounds or
// count 5 to the left and 50 below, and the soldier's skill with it.
#include "menus/screens/soldier_equipment.h"

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "menus/screens/planting_bar.h"
#include "menus/screens/screen_size.h"
#include "net/mp_layer.h"
#include "render/2d/sprite_render.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"

namespace {

constexpr std::uint32_t kKindWeapon = 5;
constexpr std::uint32_t kKindQuantity = 8;
constexpr std::uint32_t kKindMissionItem = 10;
constexpr std::uint32_t kBareHandsClass = 14;
constexpr int kControlCapability = 5;
// The skill marks: one cell a level, at most four, in a row from 65 right
// of and 37 below the anchor.
constexpr int kSkillMarkCell = 71;
constexpr int kMostSkillMarks = 4;

int EquipmentSx(float v) { return static_cast<int>(v * InterfaceScaleX()); }
int EquipmentSy(float v) { return static_cast<int>(v * InterfaceScaleY()); }

// The cell centred in the box at (x, y); nothing for a cell the set lacks.
void DrawCentred(CSpriteRender* sprites, int cell, int x, int y) {
  if (cell < 0 || cell == 0xFFFF || cell >= sprites->GetSpriteCount()) return;
  const int box = sprites->GetWidth(kEquipmentBoxCell);
  // Its top left in the box, whatever its hot spot (an item's icon stands
  // on its bottom-left corner).
  sprites->Draw(cell, x + (box - sprites->GetWidth(cell)) / 2 - sprites->GetHotX(cell), y - sprites->GetHotY(cell));
}

}  // namespace

ItemReading ReadInventoryItem(const CInventoryItem* item) {
  ItemReading r;
  if (item == nullptr) return r;
  r.statsKind = item->ItemType();
  r.quantity = item->GetQuantity();
  if (const WeaponStats* w = item->WeaponRecord()) {
    r.weaponClass = static_cast<int>(w->WeaponClass);
    r.iconCell = w->InterfaceId;
    if (item->IsWeapon()) {
      const CWeapon* weapon = static_cast<const CWeapon*>(item);
      r.clipSize = weapon->MagazineSize();
      r.totalRounds = weapon->quantity;
      r.spareRounds = weapon->looseRounds;
      // Its magazine fired empty: no rounds are loaded until the reload,
      // however many the spare magazines hold.
      r.reloading = weapon->IsMagazineEmpty();
    }
  } else if (const InventoryStats* i = item->ItemRecord()) {
    r.iconCell = i->InterfaceId;
  }
  return r;
}

void DrawSoldierEquipment(const CLocalPlayer* player, CHLOGrunt* s, CSpriteRender* sprites) {
  if (player == nullptr || s == nullptr || sprites == nullptr || s->player != player) return;
  if (s->Can(kControlCapability) == 0) return;
  float fx = 0.0f, fy = 0.0f;
  if (!GetHudPosition(player->hudSlot, HUD_SOLDIER_MARKER, &fx, &fy)) return;
  const int x = static_cast<int>(fx), y = static_cast<int>(fy);
  sprites->SetColour(0xFFFFFFFFu, 1);
  sprites->SetAlpha(255);
  if (s->vehicle != nullptr) {
    // Aboard: the seat's icon; a gunner's seat weapon and its rounds.
    switch (s->vehicleRole) {
      case CREW_DRIVER:
        DrawCentred(sprites, kDriverSeatCell, x, y);
        break;
      case CREW_GUNNER: {
        const CWeapon* weapon = s->vehicle->GetWeapon(s->SeatWeaponIndex());
        const ItemReading reading = ReadInventoryItem(weapon);
        const std::uint16_t cell = GetItemIconCell(&reading);
        DrawCentred(sprites, weapon != nullptr && cell != 0xFFFF ? cell : kGunnerSeatCell, x, y);
        if (weapon != nullptr) DrawAmmoCount(reading, x - EquipmentSx(5), y + EquipmentSy(50), false, false);
        break;
      }
      case CREW_PASSENGER:
        DrawCentred(sprites, kPassengerSeatCell, x, y);
        break;
      default:
        break;
    }
    sprites->PopColour();
    return;
  }
  const CInventoryItem* item = s->GetCurrentItem();
  const ItemReading reading = ReadInventoryItem(item);
  if (item == nullptr || (reading.statsKind == kKindWeapon && static_cast<std::uint32_t>(reading.weaponClass) == kBareHandsClass)) {
    sprites->PopColour();
    return;
  }
  // A charge being set: how much of the setting is still to come, at the
  // foot of the player's view.
  DrawPlantingBar(player, s);
  DrawCentred(sprites, GetItemIconCell(&reading), x, y);
  sprites->PopColour();
  if (reading.statsKind == kKindWeapon) DrawAmmoCount(reading, x - EquipmentSx(5), y + EquipmentSy(50), false, false);
  else if (reading.statsKind == kKindQuantity || reading.statsKind == kKindMissionItem)
    DrawItemCount(reading, x - EquipmentSx(5), y + EquipmentSy(50), false);
  DrawSkillMarks(s, sprites, x + EquipmentSx(65), y + EquipmentSy(37));
}

void DrawSkillMarks(CHLOGrunt* s, CSpriteRender* sprites, int x, int y) {
  if (s == nullptr || sprites == nullptr || MPIsNetworkGame() || kSkillMarkCell >= sprites->GetSpriteCount()) return;
  const std::uint32_t skill = s->GetItemSkill();
  if (skill == 0) return;
  int level = s->GetSkillLevelByMask(skill);
  if (level > kMostSkillMarks) level = kMostSkillMarks;
  const int step = sprites->GetWidth(kSkillMarkCell) + 1;
  sprites->SetColour(0xFFFFFFFFu, 1);
  sprites->SetAlpha(255);
  for (int i = 0; i < level; ++i) sprites->Draw(kSkillMarkCell, x + i * step, y);
  sprites->PopColour();
}
