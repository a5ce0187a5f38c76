// Any bytes as the soldiers', items', weapons' and corpses' parts of a saved
// game, read into a small world of soldiers, items and a corpse as the
// saved-game loader reads them (then settled, as after the whole section):
// the readers must refuse what is cut short, and leave the world's links
// whole: every carried item is carried by exactly the soldier that lists
// it, no soldier leads or lists itself, squad links go both ways, skill
// levels stay within 0-4.
//
// The first byte picks the object (soldier, item, weapon, corpse); the rest
// is its tail.  Seeds: run with HALBERD_WRITE_SEEDS=<folder> to write the
// tails the writers make of a soldier carrying items in a squad, an item, a
// weapon and a corpse.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "fuzz_seed_file.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_save_tail.h"
#include "units/items/inventory_item.h"
#include "units/items/item_save_tail.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_save_tail.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

struct World {
  std::vector<CHLOGrunt*> soldiers;
  std::vector<CInventoryItem*> items;  // items then weapons
  CHLOCorpse* corpse = nullptr;
};

HLOSpawnRecord Record(std::int32_t id, int kind, int side) {
  HLOSpawnRecord r;
  r.Init();
  r.id = id;
  r.kind = kind;
  r.side = static_cast<std::uint8_t>(side);
  return r;
}

World& TheWorld() {
  static World world = [] {
    World w;
    g_HLOManager = new CHLOManager(4, 10);
    for (int i = 0; i < 3; ++i) {
      auto* s = new CHLOGrunt(Record(10 + i, HLO_GRUNT, 0), nullptr);
      g_HLOManager->InsertObject(s);
      w.soldiers.push_back(s);
    }
    for (int i = 0; i < 4; ++i) {
      auto* item = new CInventoryItem(Record(50 + i, HLO_ITEM, 0), nullptr);
      g_HLOManager->InsertObject(item);
      w.items.push_back(item);
    }
    for (int i = 0; i < 2; ++i) {
      auto* weapon = new CWeapon(Record(60 + i, HLO_WEAPON, 0), nullptr);
      g_HLOManager->InsertObject(weapon);
      w.items.push_back(weapon);
    }
    w.corpse = new CHLOCorpse(Record(70, HLO_CORPSE, 0), nullptr);
    g_HLOManager->InsertObject(w.corpse);
    g_HLOManager->BuildIdTable();
    return w;
  }();
  return world;
}

// The tail of the object, as the writer makes it.
std::vector<std::uint8_t> Tail(std::uint8_t which, CHLO* object, int words,
                               void (*write)(CHLO*, ByteWriter&, int)) {
  ByteWriter out;
  out.U8(which);
  write(object, out, words);
  return out.Data();
}

void WriteSeeds(const std::string& folder) {
  World& w = TheWorld();
  CHLOGrunt* s = w.soldiers[0];
  s->inventory[0] = w.items[0];
  s->inventory[3] = w.items[4];
  w.items[0]->holder = s;
  w.items[4]->holder = s;
  s->itemInHand = w.items[4];
  w.soldiers[1]->SetLeader(s);
  s->experiencePoints = 250;
  s->skillLevels[2] = 3;
  WriteSeedFile(folder + "/soldier.tail", Tail(0, s, kSoldierTailWords, WriteSoldierSaveTail));
  w.items[1]->quantity = 3;
  WriteSeedFile(folder + "/item.tail", Tail(1, w.items[1], kItemTailWords, WriteItemSaveTail));
  auto* weapon = static_cast<CWeapon*>(w.items[4]);
  weapon->quantity = 30;
  weapon->spent = 4;
  weapon->planter = s;
  WriteSeedFile(folder + "/weapon.tail", Tail(2, weapon, kWeaponTailWords, WriteItemSaveTail));
  w.corpse->soldierId = 12;
  w.corpse->deathState = 25;
  w.corpse->creationTime = 4000;
  WriteSeedFile(folder + "/corpse.tail", Tail(3, w.corpse, kCorpseTailWords, WriteCorpseSaveTail));
}

bool Listed(const CHLOGrunt* s, const CInventoryItem* item) {
  for (int i = 0; i < 25; ++i)
    if (s->inventory[i] == item) return true;
  return false;
}

void CheckWorld(const World& w) {
  for (CHLOGrunt* s : w.soldiers) {
    if (s->leader == s) __builtin_trap();
    if (s->leader != nullptr && s->leader->Kind != HLO_GRUNT) __builtin_trap();
    for (CHLOGrunt* link : s->squadLinks)
      if (link != nullptr && (link == s || link->leader != s)) __builtin_trap();
    for (std::uint8_t level : s->skillLevels)
      if (level > 4) __builtin_trap();
    for (int i = 0; i < 25; ++i) {
      CInventoryItem* item = s->inventory[i];
      if (item == nullptr) continue;
      if (item->holder != s) __builtin_trap();
      for (int k = 0; k < i; ++k)
        if (s->inventory[k] == item) __builtin_trap();
    }
    if (s->itemInHand != nullptr && !Listed(s, s->itemInHand)) __builtin_trap();
  }
  for (CInventoryItem* item : w.items) {
    if (item->holder == nullptr) continue;
    if (item->holder->Kind != HLO_GRUNT || !Listed(static_cast<CHLOGrunt*>(item->holder), item)) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) {
    WriteSeeds(folder);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  World& w = TheWorld();
  if (size < 1) return 0;
  ByteReader in(data + 1, size - 1);
  bool read = false;
  std::size_t words = 0;
  switch (data[0] % 4) {
    case 0:
      words = kSoldierTailWords;
      read = ReadSoldierSaveTail(w.soldiers[0], in, kSoldierTailWords);
      if (read) SettleSoldierSaveTail(w.soldiers[0]);
      break;
    case 1:
      words = kItemTailWords;
      read = ReadItemSaveTail(w.items[1], in, kItemTailWords);
      break;
    case 2:
      words = kWeaponTailWords;
      read = ReadItemSaveTail(w.items[4], in, kWeaponTailWords);
      break;
    default:
      words = kCorpseTailWords;
      read = ReadCorpseSaveTail(w.corpse, in, kCorpseTailWords);
      if (read) SettleCorpseSaveTail(w.corpse);
      break;
  }
  if (size - 1 < words * 4 && read) __builtin_trap();
  CheckWorld(w);
  return 0;
}
