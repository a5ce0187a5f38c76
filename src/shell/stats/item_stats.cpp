/*
 * Loads the inventory item table from text and finds items by name hash. Each record is read whole
 * into locals, then checked and converted field by field into its table record, and last entered
 * in the index. The weapon table must be loaded before this one, because ammo items keep a pointer
 * to their weapon. The first fault that is not merely a warning ends the load with false and
 * leaves the earlier records in place.
 */
#include "shell/stats/item_stats.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "foundation/system/message_box.h"
#include "foundation/text/hash.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_line_reader.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"

namespace {

StatsTable<InventoryStats> g_items;

// Hashes the text in upper case, so "ab1" and "AB1" give the same value. At most 63 characters
// count; the rest is cut off.
std::uint32_t UpperHash(const char* text) {
  char upper[64];
  std::size_t i = 0;
  for (; text[i] && i + 1 < sizeof(upper); ++i)
    upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
  upper[i] = 0;
  return HashString(upper);
}


// The zoom limits of binoculars and laser designators: a widest field of
// view of 0 or above 70 degrees becomes 70, a narrowest of 0 becomes 1.  A
// range still inverted after that is reported and kept as written (the
// view then does not zoom).
void ClampZoom(const StatsLineReader& r, std::int64_t* maxFov, std::int64_t* minFov, const char* name) {
  // Both limits are mended before they are compared: 90 and 0 become 70 and 1, which is a good
  // range, while 40 and 60 pass both tests and are only reported as inverted.
  if (*maxFov == 0 || *maxFov > 70) {
    StatsError(r, "loadInventoryStats:invalid maxFOV(roundsPerPack) %d for item %s", static_cast<int>(*maxFov), name);
    *maxFov = 70;
  }
  if (*minFov == 0) {
    StatsError(r, "loadInventoryStats:invalid minFOV(damage) %d for item %s", static_cast<int>(*minFov), name);
    *minFov = 1;
  }
  if (*maxFov < *minFov) {
    StatsError(r, "loadInventoryStats:minFOV(damage) is greater \t\t\t\t\tthan maxFOV (roundsPerPack) for item %s", name);
  }
}

}  // namespace

bool loadInventoryStats(const char* text, std::uint32_t length) {
  // Frees the old name copies along with the records; allocating over them would lose the only
  // pointers to the copies.
  FreeInventoryStats();
  StatsLineReader r("Inven.txt", text, length);
  if (!g_items.Allocate(r.RecordCount())) {
    ErrorBox("loadInventoryStats - Out of memory");
    return false;
  }
  while (r.NextRecord()) {
    InventoryStats* s = &g_items.Records[r.Line() - 1];
    char name[kStatsNameSize], type[64], model[kStatsNameSize], model2[kStatsNameSize], texture[kStatsNameSize];
    char interfaceName[64], name7[64], weapon[kStatsNameSize], soundBank[kStatsFileStemSize];
    std::int64_t rounds = 0, damage = 0, flag = 0;
    float duration = 0.0f, float14 = 0.0f;
    r.Text(name, sizeof(name));
    r.Text(type, sizeof(type));
    r.Text(model, sizeof(model));
    r.Text(model2, sizeof(model2));
    r.Text(texture, sizeof(texture), true);
    r.Text(interfaceName, sizeof(interfaceName));
    r.Text(name7, sizeof(name7));
    r.Text(weapon, sizeof(weapon));
    r.Int(&rounds);
    r.Int(&damage);
    r.Float(&duration);
    r.Int(&flag);
    r.Text(soundBank, sizeof(soundBank));
    r.Float(&float14);
    if (r.Failed()) {
      r.ShowFault(name);
      return false;
    }
    // The copy is stored in the record at once, so FreeInventoryStats also releases it when a
    // later check fails the load.
    s->Name = CopyStatsName(name);
    if (s->Name == nullptr) {
      ErrorBox("loadInventoryStats - Out of memory");
      return false;
    }
    s->NameHashNoCase = HashStringNoCase(name);
    // Only the item kinds live in this table: a record of another kind (a
    // weapon, a building ...) would be taken for that kind's larger record
    // wherever an item is looked up by name.
    s->Kind = StatsKindFromName(type);
    if (!IsItemStatsKind(s->Kind)) {
      StatsError(r, "Invalid item type for record %s", name);
      return false;
    }
    if (std::strcmp(model, "-1") == 0) {
      StatsError(r, "loadInventoryStats: item %s has no model", name);
      return false;
    }
    std::strcpy(s->ModelName, model);
    CopyOptionalName(s->SecondModelName, model2);
    CopyOptionalName(s->TextureName, texture);
    s->InterfaceId = std::strcmp(interfaceName, "-1") == 0 ? kNoInterfaceId : InterfaceIdFromName(interfaceName);
    s->Hash7 = UpperHash(name7);
    // A weapon of "-1" means none and skips the look-up, but a named weapon that is not found
    // fails the load.
    if (std::strcmp(weapon, "-1") != 0) {
      s->AmmoWeapon = FindWeaponStatsByHash(HashString(weapon));
      if (s->AmmoWeapon == nullptr) {
        StatsError(r, "loadInventoryStats: Unable to find weapon for ammo item %s", name);
        return false;
      }
    }
    // The limits are tested on the 64-bit values, before the casts below narrow them; a damage of
    // 65536 would otherwise be stored as 0.
    if (rounds < 0 || rounds > 255) {
      StatsError(r, "loadInventoryStats: roundsPerPack is outside of limits for item %s", name);
      return false;
    }
    if (damage < 0 || damage > 65535) {
      StatsError(r, "loadInventoryStats: damage is outside of limits for item %s", name);
      return false;
    }
    if (flag < 0 || flag > 255) {
      StatsError(r, "loadInventoryStats: the flag of column 12 is outside of limits for item %s", name);
      return false;
    }
    // For these two kinds the columns hold the widest and narrowest field of view, so they are
    // corrected before being stored as roundsPerPack and damage.
    if (s->Kind == STATS_BINOCULARS || s->Kind == STATS_LASER_DESIGNATOR) ClampZoom(r, &rounds, &damage, name);
    s->roundsPerPack = static_cast<std::uint16_t>(rounds);
    s->damage = static_cast<std::uint16_t>(damage);
    // Stored as whole thousandths: 1.5 in the file becomes 1500.
    s->Duration11 = std::floor(duration * 1000.0f);
    s->Flag12 = static_cast<std::uint8_t>(flag);
    if (std::strcmp(soundBank, "-1") != 0) {
      std::strcpy(s->SoundBank, soundBank);
      std::strcat(s->SoundBank, ".sbk");
    }
    s->Float14 = float14;
    // The index is keyed by HashString of the name as written, not by NameHashNoCase, so look-ups
    // must hash the same way, as loadMPCharItems does.
    if (!IndexStatsName(r, g_items.Index, HashString(name), r.Line() - 1, s->Name)) return false;
  }
  return true;
}

const StatsTable<InventoryStats>& InventoryStatsTable() { return g_items; }

InventoryStats* FindInventoryStatsByHash(std::uint32_t hash) { return g_items.Find(hash); }

// Items are searched first, so an item wins over a weapon with the same hash. The result is
// untyped, and the caller must find out which record it got.
void* FindItemOrWeaponByHash(std::uint32_t hash) {
  if (InventoryStats* item = g_items.Find(hash)) return item;
  return FindWeaponStatsByHash(hash);
}

void FreeInventoryStats() {
  // The names are separate allocations reached only through the records, so they must go before
  // the table does.
  for (InventoryStats& s : g_items) FreeStatsName(s.Name);
  g_items.Free();
}
