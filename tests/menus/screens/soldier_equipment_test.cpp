// What the HUD's equipment counter reads of a real weapon: the rounds in the
// loaded magazine and the spare magazines, with an emptied magazine showing
// no rounds until it is reloaded.
#include "menus/screens/soldier_equipment.h"

#include <gtest/gtest.h>

#include <cstring>

#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/weapon.h"
#include "world/objects/chlo.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

// Both the stats record and the spawn record carry this name, so the weapon and its stats agree on
// it.
char g_name[] = "CounterWeapon";

// Value-initialisation zeroes every field not set here, so a case differs from the next only in
// class and magazine size.
WeaponStats Record(std::uint32_t weaponClass, int roundsPerMag) {
  WeaponStats w{};
  w.Kind = STATS_WEAPON;
  w.Name = g_name;
  w.WeaponClass = weaponClass;
  w.RoundsPerMag = static_cast<std::uint16_t>(roundsPerMag);
  w.MaxMagazines = 5;
  w.FireModeFlags = FM_SINGLE;
  return w;
}

TEST(SoldierEquipment, AnEmptiedMagazineShowsNoRoundsUntilItIsReloaded) {
  // The quantity counts the rounds still in the loaded magazine but not the spent ones: with 10 of
  // 30 spent, 50 is 20 loaded plus one spare of 30, shown as " 20/1". Once all 30 are spent, a
  // quantity of 30 is a whole spare, hence "  0/1". Rounds are padded to three characters, and the
  // grenade launcher shows no spare count.
  const struct {
    const char* what;
    std::uint32_t weaponClass;
    int roundsPerMag, spent, quantity;
    const char* shown;
  } cases[] = {
      {"rifle, full magazine and one spare", WEAPON_ASSAULT_RIFLE, 30, 0, 60, " 30/1"},
      {"rifle, 20 left and one spare", WEAPON_ASSAULT_RIFLE, 30, 10, 50, " 20/1"},
      {"rifle, magazine emptied, one spare waiting", WEAPON_ASSAULT_RIFLE, 30, 30, 30, "  0/1"},
      {"rifle, magazine emptied, two spares waiting", WEAPON_ASSAULT_RIFLE, 30, 30, 60, "  0/2"},
      {"rifle, magazine emptied and nothing left", WEAPON_ASSAULT_RIFLE, 30, 30, 0, "  0/0"},
      {"anti-tank, loaded, two more", WEAPON_ANTI_TANK, 1, 0, 3, "  1/2"},
      {"anti-tank, fired, three more", WEAPON_ANTI_TANK, 1, 1, 3, "  0/3"},
      {"grenade launcher, loaded", WEAPON_GRENADE_LAUNCHER, 1, 0, 3, "  1"},
      {"grenade launcher, fired", WEAPON_GRENADE_LAUNCHER, 1, 1, 3, "  0"},
  };
  for (const auto& c : cases) {
    // Declared before the weapon that takes its address, so it is destroyed after it.
    const WeaponStats stats = Record(c.weaponClass, c.roundsPerMag);
    HLOSpawnRecord r;
    std::strcpy(r.statsName, g_name);
    CWeapon weapon(r, &stats);
    weapon.Kind = HLO_WEAPON;  // as the factory files it
    // Set directly, without firing, so each case must give a quantity that already leaves out the
    // spent rounds.
    weapon.spent = c.spent;
    weapon.quantity = c.quantity;
    EXPECT_EQ(AmmoCountText(ReadInventoryItem(&weapon), false), c.shown) << c.what;
  }
}

}  // namespace
