// Saved games through the real level cycle on the units level: a save of
// a changed world, loaded through the menus' reader and restored by the
// level change, gives back the same world field by field; damaged files
// are refused with the running game unchanged; a failed or interrupted
// write leaves the previous save whole.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "control/keymap/developer_keys.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/text/hash.h"
#include "foundation/text/locale_table.h"
#include "menus/effects/hud_message.h"
#include "world/views/hud_toggle.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "menus/screen_2d.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/file_permission_test_hooks.h"
#include "render/device/render.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/frame/run_frame.h"
#include "shell/game/callback_code_table.h"
#include "shell/game/game.h"
#include "shell/game/object_records.h"
#include "shell/game/save_file.h"
#include "shell/level/level_cycle.h"
#include "shell/mission/mission.h"
#include "shell/game/level_save_fixture.h"
#include "shell/script/script_function_table.h"
#include "units/base/hlo_scheduler.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_function_table.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_assets.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "units/base/unit_stats.h"
#include "units/corpse/corpse.h"
#include "units/corpse/corpse_manager.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/dynamics/dynamics_object.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/environment/env_object.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/difficulty.h"

namespace fs = std::filesystem;

namespace {

// What a saved game carries of one world object, as the test reads it.
struct ObjectDump {
  std::int32_t id, kind, side;
  std::uint32_t flags, instanceFlags;
  CVector3 position, rotation;
  bool seated;  // riding on a vehicle's seat: its place is the seat's
  bool unit;
  float health;
  std::int32_t order, action, alertness, stance, nerve, hunt;
  std::int32_t aware[3];
  CVector3 home;
  // A soldier's own words: leader, item in hand, the inventory and squad
  // links by id, experience, rank, the mission counters, movement state.
  std::vector<std::int64_t> soldier;
  // An item's: quantity, last use, fire mode, fired, holder; a weapon's
  // rounds and planter besides.
  std::vector<std::int64_t> item;
  // A corpse's: the soldier, killer, death state, creation time, the body's
  // place.
  std::vector<std::int64_t> corpse;
};

std::int32_t IdOf(const CHLO* o) { return o != nullptr ? o->Id : -1; }

std::vector<std::int64_t> SoldierWords(CHLOGrunt* s) {
  std::vector<std::int64_t> w = {IdOf(s->leader), IdOf(s->itemInHand), IdOf(s->previousItem), s->movementState,
                                 s->rank, s->experiencePoints, s->experienceLevel, s->deathTime, s->killedFlag};
  for (int i = 0; i < 25; ++i) w.push_back(s->inventory != nullptr ? IdOf(s->inventory[i]) : -2);
  for (const CHLOGrunt* l : s->squadLinks) w.push_back(IdOf(l));
  for (std::uint32_t c : s->combatCounters) w.push_back(c);
  return w;
}

std::vector<std::int64_t> ItemWords(CInventoryItem* i) {
  std::vector<std::int64_t> w = {i->quantity, i->lastUseTime, i->fireMode, i->fired, IdOf(i->holder),
                                 static_cast<std::int64_t>(i->StatsNameHash)};
  if (CWeapon* weapon = AsWeapon(i)) {
    for (std::int64_t v : {std::int64_t{weapon->spent}, std::int64_t{weapon->looseRounds},
                           std::int64_t{weapon->altQuantity}, std::int64_t{IdOf(weapon->planter)}})
      w.push_back(v);
  }
  return w;
}

std::vector<std::int64_t> CorpseWords(CHLOCorpse* c) {
  return {c->soldierId, c->killerId, c->deathState, c->creationTime, (c->Flags & HLOF_ACTIVE) != 0 ? 1 : 0,
          static_cast<std::int64_t>(std::lround(c->bodyPosition.x)),
          static_cast<std::int64_t>(std::lround(c->bodyPosition.z)), c->body != nullptr ? 1 : 0};
}

std::vector<ObjectDump> DumpWorld() {
  std::vector<ObjectDump> out;
  for (int kind : kSaveKindOrder)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = head; o != nullptr; o = o->Next) {
          if (!IsSavedObject(o)) continue;
          ObjectDump d{};
          d.id = o->Id;
          d.kind = o->Kind;
          d.side = o->Side;
          d.flags = o->Flags;
          d.instanceFlags = o->Instance != nullptr ? o->Instance->Flags & (INSTF_DISABLED | INSTF_HIDDEN) : 0;
          d.position = o->GetPosition();
          d.seated = o->Instance != nullptr && o->Instance->TransformMode == TRANSFORMMODE_CONNECTORRELATIVE;
          o->GetRotation(d.rotation);
          d.unit = o->IsUnit();
          if (d.unit) {
            const CUnit* u = static_cast<const CUnit*>(o);
            d.health = u->health;
            d.order = u->order;
            d.action = u->action;
            d.alertness = u->alertness;
            d.stance = u->stance;
            d.nerve = u->nerve;
            d.hunt = IdOf(u->huntTarget);
            for (int i = 0; i < 3; ++i) d.aware[i] = IdOf(u->awareness[i].Target);
            d.home = u->homePosition;
          }
          if (o->Kind == HLO_GRUNT && d.unit) d.soldier = SoldierWords(static_cast<CHLOGrunt*>(o));
          if (CInventoryItem* item = AsItem(o)) d.item = ItemWords(item);
          if (CHLOCorpse* c = AsCorpse(o)) d.corpse = CorpseWords(c);
          out.push_back(d);
        }
  return out;
}

// By kind and id: an object made again by the restore, or moved to another
// side, stands elsewhere in the lists.
std::vector<ObjectDump> ByKindAndId(std::vector<ObjectDump> dump) {
  std::stable_sort(dump.begin(), dump.end(), [](const ObjectDump& a, const ObjectDump& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
  });
  return dump;
}

bool Near(const CVector3& a, const CVector3& b) {
  return std::fabs(a.x - b.x) < 0.05f && std::fabs(a.y - b.y) < 0.05f && std::fabs(a.z - b.z) < 0.05f;
}

void ExpectSameWorld(const std::vector<ObjectDump>& unsortedA, const std::vector<ObjectDump>& unsortedB) {
  const std::vector<ObjectDump> a = ByKindAndId(unsortedA);
  const std::vector<ObjectDump> b = ByKindAndId(unsortedB);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    const ObjectDump& x = a[i];
    const ObjectDump& y = b[i];
    SCOPED_TRACE("object " + std::to_string(x.id));
    EXPECT_EQ(x.id, y.id);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.side, y.side);
    EXPECT_EQ(x.flags, y.flags);
    EXPECT_EQ(x.instanceFlags, y.instanceFlags);
    EXPECT_EQ(x.seated, y.seated);
    EXPECT_EQ(x.soldier, y.soldier);
    EXPECT_EQ(x.item, y.item);
    EXPECT_EQ(x.corpse, y.corpse);
    if (!x.seated) {
      EXPECT_TRUE(Near(x.position, y.position)) << x.position.x << " " << y.position.x;
      EXPECT_TRUE(Near(x.rotation, y.rotation)) << x.rotation.y << " " << y.rotation.y;
    }
    ASSERT_EQ(x.unit, y.unit);
    if (!x.unit) continue;
    EXPECT_EQ(x.health, y.health);
    EXPECT_EQ(x.order, y.order);
    EXPECT_EQ(x.action, y.action);
    EXPECT_EQ(x.alertness, y.alertness);
    EXPECT_EQ(x.stance, y.stance);
    EXPECT_EQ(x.nerve, y.nerve);
    EXPECT_EQ(x.hunt, y.hunt);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(x.aware[k], y.aware[k]);
    EXPECT_TRUE(Near(x.home, y.home));
  }
}

std::vector<CUnit*> Units() {
  std::vector<CUnit*> units;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    for (int kind = 0; kind < g_HLOManager->Kinds(); ++kind)
      for (CHLO* head : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = head; o != nullptr; o = o->Next)
          if (o->IsUnit()) units.push_back(static_cast<CUnit*>(o));
  return units;
}

// Changes every unit so that a freshly loaded level differs from it.
void ChangeUnits() {
  std::vector<CUnit*> units = Units();
  for (std::size_t i = 0; i < units.size(); ++i) {
    CUnit* u = units[i];
    u->health = 37.5f + static_cast<float>(i);
    u->nerve = 11 + static_cast<int>(i);
    u->alertness = 2;
    u->homePosition = CVector3{100.0f + i, 5.0f, -40.0f};
    u->huntTarget = units[(i + 1) % units.size()];
    u->awareness[1].Target = units[0];
    // A soldier in a vehicle's seat (the patrol jeep's driver) keeps the
    // place and facing its seat gives it, and the vehicles stand as they are
    // (turned here, their riders' places would be read before their seats
    // moved).
    if (u->Kind == HLO_VEHICLE) continue;
    if (u->Instance != nullptr && u->Instance->TransformMode == TRANSFORMMODE_CONNECTORRELATIVE) continue;
    CVector3 rotation{0.0f, 30.0f + 10.0f * static_cast<float>(i), 0.0f};
    u->SetRotation(rotation);
  }
}

std::vector<CHLOGrunt*> Soldiers() {
  std::vector<CHLOGrunt*> soldiers;
  for (CUnit* u : Units())
    if (u->Kind == HLO_GRUNT && static_cast<CHLOGrunt*>(u)->inventory != nullptr)
      soldiers.push_back(static_cast<CHLOGrunt*>(u));
  return soldiers;
}

// A carried item the soldier may hand over or drop (not his bare hands, a
// grenade or a medi-kit, which stay), or null.
CInventoryItem* MovableItem(CHLOGrunt* s) {
  for (int i = 0; i < 25; ++i) {
    CInventoryItem* item = s->inventory[i];
    if (item != nullptr && !item->IsGrenade() && !item->IsMediKit() && item->WeaponClassOf() != WEAPON_FIST)
      return item;
  }
  return nullptr;
}

// What the soldiers' and items' records carry, changed the way play changes
// it: an item handed from one soldier to another, one dropped, one used up
// (gone from the game), two made during play (one lying in the world, one
// carried), a weapon's rounds, experience, rank, counters, squad links, and
// a soldier dead with its corpse lying.  Answers what was done, for the
// failure messages.
std::string ChangeSoldiersAndItems() {
  std::string done;
  std::vector<CHLOGrunt*> soldiers = Soldiers();
  if (soldiers.size() < 5) return "too few soldiers";
  CHLOGrunt* a = soldiers[0];
  CHLOGrunt* b = soldiers[1];
  CHLOGrunt* c = soldiers[2];
  CHLOGrunt* d = soldiers[3];
  CHLOGrunt* dead = soldiers[4];
  if (CInventoryItem* item = MovableItem(a); item != nullptr && a->RemoveItem(item, false, true) != 0) {
    done += b->AddItem(item, 0, 1) != nullptr ? " handed" : " handed-refused";
  }
  if (CInventoryItem* item = MovableItem(c); item != nullptr && c->DropItem(item, 1) != 0) done += " dropped";
  if (CInventoryItem* item = MovableItem(d); item != nullptr && d->RemoveItem(item, false, true) != 0) {
    g_HLOManager->DeleteObject(item);
    done += " used-up";
  }
  // Made during play: a copy of some soldier's weapon in the world, one
  // more carried.
  for (CHLOGrunt* s : soldiers) {
    CInventoryItem* model = s->itemInHand;
    if (model == nullptr || model->WeaponRecord() == nullptr) continue;
    CInventoryItem* lying = SpawnWorldItem(model->WeaponRecord(), 0);
    if (lying != nullptr) {
      lying->PlaceAt(CVector3{321.0f, 0.0f, 123.0f}, 0, 1, 0, 0);
      lying->quantity = 17;
      done += " made-lying";
    }
    CInventoryItem* carried = SpawnWorldItem(model->WeaponRecord(), 0);
    if (carried != nullptr) {
      carried->quantity = 9;
      done += a->AddItem(carried, 0, 1) == carried ? " made-carried" : " made-merged";
    }
    break;
  }
  for (std::size_t i = 0; i < soldiers.size(); ++i) {
    CHLOGrunt* s = soldiers[i];
    s->experiencePoints = 100 + static_cast<int>(i);
    s->rank = static_cast<std::uint32_t>(i % 5);
    s->combatCounters[1] = 3 + static_cast<std::uint32_t>(i);
    if (CWeapon* w = AsWeapon(s->itemInHand)) {
      w->spent = 2 + static_cast<int>(i);
      w->looseRounds = 5;
      w->quantity = 40 - static_cast<int>(i);
    }
  }
  b->SetLeader(a);
  // A death: the body on the ground as a corpse, the soldier out of play.
  dead->KillQuietly();
  dead->SetMovementState(25);
  if (g_CorpseManager != nullptr &&
      g_CorpseManager->MakeCorpse(dead, 25, static_cast<int>(StatsKindOf(dead->Stats)), nullptr) != nullptr)
    done += " corpse";
  dead->SetActive(0);
  return done;
}

// Where the record of the object with the id begins in a saved game's
// bytes (0: no record names it).
std::size_t RecordOffset(const std::vector<std::uint8_t>& bytes, std::int32_t id) {
  SaveHeader h;
  SaveLayout layout;
  std::string why;
  if (!CheckSaveBuffer(bytes.data(), bytes.size(), &h, &layout, &why)) return 0;
  std::size_t at = layout.objects;
  for (int kind : kSaveKindOrder)
    for (std::uint32_t n = 0; n < h.counts.OfKind(kind); ++n) {
      std::int32_t recordId = -1;
      std::memcpy(&recordId, bytes.data() + at, sizeof recordId);
      if (recordId == id) return at;
      at += SaveRecordSize(kind);
    }
  return 0;
}

const InventoryStats* GogglesRecord() {
  for (const InventoryStats& r : InventoryStatsTable())
    if (r.Kind == STATS_NIGHT_VISION_GOGGLES) return &r;
  return nullptr;
}

// The model on the soldier's face connector, or null.
const CEnvObject* FaceModel(CHLOGrunt* s) {
  CAnimObject* anim = s->GetAnimObject();
  const int connector = anim != nullptr ? anim->FindConnector(HashString("BIP01 FACE CONNECTOR")) : -1;
  return connector >= 0 ? anim->GetConnectorAttachment(connector) : nullptr;
}

// The level's items and weapons lying free (on the table, the slope, in the
// building).
std::vector<CInventoryItem*> LyingItems() {
  std::vector<CInventoryItem*> lying;
  for (int kind : {HLO_ITEM, HLO_WEAPON})
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, kind), g_HLOManager->FirstInactive(side, kind)})
        for (CHLO* o = head; o != nullptr; o = o->Next)
          if (CInventoryItem* item = AsItem(o); item != nullptr && item->holder == nullptr && IsSavedObject(o))
            lying.push_back(item);
  return lying;
}

class SavedGameLevel : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 1));
    ASSERT_NE(g_Game, nullptr);
    ASSERT_FALSE(Units().empty());
    for (int i = 0; i < 5; ++i) RunFrame();
  }
  void TearDown() override {
    SetSaveInterruptHook(nullptr);
    GameStart::TearDown();
  }
  // The level change the load screen asks for, run by the next frame.
  static void ChangeLevelTo(const char* name) {
    std::snprintf(LevelName, kLevelNameSize, "%s", name);
    FrameMode = FRAME_LEVEL_CHANGE;
    RunFrame();
  }
  // The screen overlay's timed message, where a save shows its notice.
  static CHudMessage& Notice() { return g_Screen2D->Message; }
  static void ExpectNotice(std::uint32_t textId) {
    ASSERT_NE(g_Locale, nullptr);
    ASSERT_NE(g_Locale->GetString(textId), nullptr);
    EXPECT_TRUE(Notice().On);
    EXPECT_STREQ(Notice().Text, g_Locale->GetString(textId));
    EXPECT_EQ(Notice().Duration, kSaveMessageMs);
  }
  // Near-black pixels (the notice's bar) in the band at the top of the
  // picture where the bar comes to rest; the units level's sky is light.
  static int NoticeBarPixels() {
    const int w = static_cast<int>(g_Render->GetModeWidth());
    const std::vector<D3DCOLOR> band = D3D8TestReadPixels(g_Render->GetDevice(), 0, 40, w, 80);
    int n = 0;
    for (D3DCOLOR c : band) n += ((c >> 16) & 0xFF) < 40 && ((c >> 8) & 0xFF) < 40 && (c & 0xFF) < 40 ? 1 : 0;
    return n;
  }
};

// A save in play shows its notice over the picture: the bar slides down
// from the top, the text shows in its middle part, and after its 3000 ms of
// play the notice is gone.
TEST_F(SavedGameLevel, ASaveInPlayShowsItsNoticeOverThePictureForItsTimeThenItGoes) {
  ASSERT_NE(g_Screen2D, nullptr);
  RunFrame();
  const int before = NoticeBarPixels();
  ASSERT_TRUE(SaveGameToFile("Shown.sav", 0));
  // 1500 ms on (the middle of the notice's time): the bar, at its darkest,
  // spans the picture's width, with the text in it.
  for (unsigned i = 0; i < 1500 / kTestFrameMs; ++i) RunFrame();
  const int shown = NoticeBarPixels();
  EXPECT_GT(shown, before + static_cast<int>(g_Render->GetModeWidth()) * 8) << "before the save " << before;
  // Past its 3000 ms the notice is over and the band is as it was.
  for (unsigned i = 0; i < 1700 / kTestFrameMs; ++i) RunFrame();
  EXPECT_FALSE(Notice().On);
  EXPECT_LE(NoticeBarPixels(), before + 10) << "shown " << shown;
}

TEST_F(SavedGameLevel, ASavedWorldLoadsBackFieldByFieldThroughTheLevelChange) {
  ChangeUnits();
  g_Difficulty.SetLevel(1);
  SetPlayerSkillBonus(3);
  const std::vector<ObjectDump> saved = DumpWorld();
  Notice().Clear();
  ASSERT_TRUE(SaveGameToFile("Round Trip.sav", 0));
  ExpectNotice(kSavedMessageText);
  EXPECT_EQ(fs::file_size("Round Trip.sav"), kSaveBufferSize);
  EXPECT_FALSE(fs::exists(SaveTemporaryName("Round Trip.sav")));

  // The world moves on and the settings change before the load.
  g_Difficulty.SetLevel(2);
  SetPlayerSkillBonus(0);
  for (CUnit* u : Units()) u->health = 1.0f;
  ASSERT_TRUE(LoadGameFromFile("Round Trip.sav"));
  EXPECT_EQ(g_Difficulty.GetLevel(), 1u);
  EXPECT_EQ(GetPlayerSkillBonus(), 3);
  EXPECT_EQ(g_Game->RestorePending, 1u);
  ASSERT_NE(MissionRecordLevelName(), nullptr);
  EXPECT_STREQ(MissionRecordLevelName(), "Units.loa");

  ChangeLevelTo(MissionRecordLevelName());
  ASSERT_TRUE(LevelRunning());
  EXPECT_EQ(g_Game->RestorePending, 0u);
  EXPECT_EQ(g_Game->LoadPending, 0u);
  EXPECT_EQ(ScreenId, kRestoredScreen);
  ExpectSameWorld(saved, DumpWorld());

  // The restored level plays on without a message box.
  for (int i = 0; i < 30; ++i) RunFrame();
  EXPECT_TRUE(LevelRunning());
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(SavedGameLevel, SoldiersItemsAndCorpsesComeBackWithTheirOwnRecords) {
  const std::string done = ChangeSoldiersAndItems();
  SCOPED_TRACE(done);
  for (const char* step : {"handed", "dropped", "used-up", "made-lying", "corpse"})
    ASSERT_NE(done.find(step), std::string::npos) << step;
  const std::vector<ObjectDump> saved = DumpWorld();
  ASSERT_TRUE(SaveGameToFile("Soldiers.sav", 0));
  // The world moves on: every soldier's record would be wrong now.
  for (CHLOGrunt* s : Soldiers()) {
    s->experiencePoints = 0;
    s->combatCounters[1] = 0;
  }
  ASSERT_TRUE(LoadGameFromFile("Soldiers.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  const std::vector<ObjectDump> restored = DumpWorld();
  ExpectSameWorld(saved, restored);
  // The freshly loaded level held the used-up item and not the two made
  // during play: the one is gone again, the others are back by their ids.
  int made = 0;
  for (const ObjectDump& o : restored) made += o.id >= 0 && !o.item.empty() && o.item[0] == 17 ? 1 : 0;
  EXPECT_EQ(made, 1);
  // The corpse lies frozen from its soldier again.
  bool corpse = false;
  for (const ObjectDump& o : restored) corpse = corpse || (!o.corpse.empty() && o.corpse[4] == 1 && o.corpse[7] == 1);
  EXPECT_TRUE(corpse);
  for (int i = 0; i < 30; ++i) RunFrame();
  EXPECT_TRUE(LevelRunning());
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

// A flight in the air at the save names its callbacks by their codes: the
// loaded flight still moves its item and lets it come to rest.
TEST_F(SavedGameLevel, AnItemInFlightAtTheSaveFliesOnWithItsCallbacksAfterTheLoad) {
  CInventoryItem* item = nullptr;
  CHLOGrunt* dropper = nullptr;
  for (CHLOGrunt* s : Soldiers()) {
    item = MovableItem(s);
    if (item == nullptr) continue;
    dropper = s;
    break;
  }
  ASSERT_NE(dropper, nullptr);
  const std::int32_t id = item->Id;
  ASSERT_EQ(dropper->DropItem(item, 0), 1);
  auto flightOf = [](std::int32_t itemId) -> CEffectInstance* {
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      CEffectInstance* e = g_EffectPool->Get(i);
      if (e != nullptr && e->State == EFFECT_FLYING && e->User == static_cast<std::uint32_t>(itemId)) return e;
    }
    return nullptr;
  };
  const CEffectInstance* before = flightOf(id);
  ASSERT_NE(before, nullptr) << "the drop throws the item on a flight";
  ASSERT_EQ(GetCallbackCodeOf(before->OnFinish), 102);
  ASSERT_EQ(GetCallbackCodeOf(before->OnFrame), 107);
  // The pool itself goes with the level: keep what the flight calls.
  const auto onFinish = before->OnFinish;
  const auto onFrame = before->OnFrame;
  ASSERT_TRUE(SaveGameToFile("Flight.sav", 0));
  ASSERT_TRUE(LoadGameFromFile("Flight.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  const CEffectInstance* after = flightOf(id);
  ASSERT_NE(after, nullptr) << "the flight is restored";
  EXPECT_EQ(after->OnFinish, onFinish);
  EXPECT_EQ(after->OnFrame, onFrame);
  // The item rides the flight on to where it ends.
  CHLO* restored = g_HLOManager->GetObjectById(id);
  ASSERT_NE(restored, nullptr);
  const CVector3 loadedAt = restored->GetPosition();
  for (int i = 0; i < 400 && flightOf(id) != nullptr; ++i) RunFrame();
  EXPECT_EQ(flightOf(id), nullptr) << "the flight ends";
  const CVector3 restsAt = restored->GetPosition();
  EXPECT_GT(std::fabs(restsAt.x - loadedAt.x) + std::fabs(restsAt.y - loadedAt.y) + std::fabs(restsAt.z - loadedAt.z), 1.0f)
      << "the item followed its flight";
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(SavedGameLevel, ItemsMadeDuringPlayAreMadeAgainUnderTheirOwnIds) {
  const WeaponStats* record = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (s->itemInHand != nullptr && s->itemInHand->WeaponRecord() != nullptr) {
      record = s->itemInHand->WeaponRecord();
      break;
    }
  ASSERT_NE(record, nullptr);
  // Two weapons made during play; the first is used up again before the
  // save, so the saved one bears an id above the freshly loaded level's
  // next free one.
  CInventoryItem* first = SpawnWorldItem(record, 0);
  CInventoryItem* kept = SpawnWorldItem(record, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(kept, nullptr);
  const std::int32_t firstId = first->Id;
  const std::int32_t keptId = kept->Id;
  ASSERT_GT(keptId, firstId);
  kept->PlaceAt(CVector3{321.0f, 0.0f, 123.0f}, 0, 1, 0, 0);
  kept->quantity = 23;
  g_HLOManager->DeleteObject(first);
  ASSERT_TRUE(SaveGameToFile("ids.sav", 0));
  ASSERT_TRUE(LoadGameFromFile("ids.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  CInventoryItem* back = AsItem(g_HLOManager->GetObjectById(keptId));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->quantity, 23);
  // No object bears the id of the one used up, and the id table knows it.
  EXPECT_EQ(g_HLOManager->GetObjectById(firstId), nullptr);
  EXPECT_FALSE(g_HLOManager->HasId(firstId));
  // Used up after the load, it is found by no id (the table keeps no entry
  // that would answer the freed item).
  g_HLOManager->DeleteObject(back);
  for (std::int32_t id = 0; id <= keptId + 2; ++id) {
    CHLO* o = g_HLOManager->GetObjectById(id);
    if (o != nullptr) {
      EXPECT_EQ(o->Id, id);
    }
  }
  EXPECT_FALSE(g_HLOManager->HasId(keptId));
  // The next item made takes a free id and is found by it.
  CInventoryItem* next = SpawnWorldItem(record, 0);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(g_HLOManager->GetObjectById(next->Id), next);
  // An id that an object bears already is not given twice.
  EXPECT_EQ(SpawnWorldItem(record, 0, next->Id), nullptr);
}

TEST_F(SavedGameLevel, ARefusedItemRecordLeavesTheLevelsItemStanding) {
  std::vector<CInventoryItem*> lying = LyingItems();
  ASSERT_GE(lying.size(), 2u) << "the units level's items";
  const std::int32_t refusedId = lying[0]->Id;
  const std::int32_t usedUpId = lying[1]->Id;
  const int levelQuantity = lying[0]->quantity;
  lying[0]->quantity = levelQuantity + 7;
  // Used up during play: no record names it.
  g_HLOManager->DeleteObject(lying[1]);
  ASSERT_TRUE(g_Game->Save("refused", false));
  const std::vector<std::uint8_t> good = FileBytes("refused.sav");
  const std::size_t at = RecordOffset(good, refusedId);
  ASSERT_NE(at, 0u);
  struct Case {
    const char* name;
    std::size_t word;  // of the object block
    std::uint32_t value;
  };
  for (const Case& c : {Case{"a kind the record's group is not", 1, 99}, Case{"a side the level has not", 2, 200}}) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = good;
    std::memcpy(&bytes[at + 4 * c.word], &c.value, sizeof c.value);
    WriteBytes("refused.sav", bytes);
    ASSERT_TRUE(g_Game->Load("refused.sav"));
    ChangeLevelTo("Units.loa");
    ASSERT_TRUE(LevelRunning());
    CInventoryItem* item = AsItem(g_HLOManager->GetObjectById(refusedId));
    ASSERT_NE(item, nullptr) << "the level's item of the refused record";
    EXPECT_EQ(item->quantity, levelQuantity) << "as the level made it";
    EXPECT_EQ(g_HLOManager->GetObjectById(usedUpId), nullptr) << "no record names it: it goes again";
  }
}

// Puts the goggles on (or takes them off) as the player's goggles key does
// for one soldier: the face item, the night vision, the view's indicator.
void Wear(CLocalPlayer* player, CHLOGrunt* s, CInventoryItem* goggles, bool on) {
  s->SetFaceItem(on ? goggles : nullptr);
  s->CheckNightVision();
  if (player != nullptr && player->Soldier == s) g_HudToggles[player->hudSlot].Set(on ? 1 : 0, nullptr, 0, 0);
}

TEST_F(SavedGameLevel, GogglesWornAtTheSaveAreWornAgainAfterTheLoad) {
  const InventoryStats* record = GogglesRecord();
  ASSERT_NE(record, nullptr);
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(player->Soldier, nullptr);
  ASSERT_GE(player->hudSlot, 0);
  ASSERT_LT(player->hudSlot, kLocalViews);
  // The player's soldier and another soldier of the squad.
  std::vector<CHLOGrunt*> wearers = {player->Soldier};
  for (CHLOGrunt* s : Soldiers())
    if (s != player->Soldier && s->Side == player->Soldier->Side && s->vehicle == nullptr && s->health > 0.0f) {
      wearers.push_back(s);
      break;
    }
  ASSERT_EQ(wearers.size(), 2u);
  std::vector<std::int32_t> wearerIds, gogglesIds;
  for (CHLOGrunt* s : wearers) {
    CInventoryItem* goggles = SpawnWorldItem(record, s->Side);
    ASSERT_NE(goggles, nullptr);
    ASSERT_EQ(s->AddItem(goggles, 0, 1), goggles);
    wearerIds.push_back(s->Id);
    gogglesIds.push_back(goggles->Id);
  }
  // Worn at the save and taken off before the load; then the other way round.
  for (const bool worn : {true, false}) {
    SCOPED_TRACE(worn ? "worn at the save" : "put on after the save");
    for (std::size_t i = 0; i < wearers.size(); ++i) {
      auto* s = static_cast<CHLOGrunt*>(g_HLOManager->GetObjectById(wearerIds[i]));
      ASSERT_NE(s, nullptr);
      Wear(player, s, AsItem(g_HLOManager->GetObjectById(gogglesIds[i])), worn);
      ASSERT_EQ((s->unitFlags & UNITF_NIGHT_VISION) != 0, worn) << "the goggles' model on the face";
    }
    ASSERT_TRUE(SaveGameToFile("goggles.sav", 0));
    for (std::size_t i = 0; i < wearers.size(); ++i) {
      auto* s = static_cast<CHLOGrunt*>(g_HLOManager->GetObjectById(wearerIds[i]));
      Wear(player, s, AsItem(g_HLOManager->GetObjectById(gogglesIds[i])), !worn);
    }
    ASSERT_TRUE(LoadGameFromFile("goggles.sav"));
    ChangeLevelTo("Units.loa");
    ASSERT_TRUE(LevelRunning());
    for (std::size_t i = 0; i < wearers.size(); ++i) {
      SCOPED_TRACE("soldier " + std::to_string(wearerIds[i]));
      CHLO* o = g_HLOManager->GetObjectById(wearerIds[i]);
      ASSERT_NE(o, nullptr);
      ASSERT_EQ(o->Kind, HLO_GRUNT);
      auto* back = static_cast<CHLOGrunt*>(o);
      CInventoryItem* goggles = AsItem(g_HLOManager->GetObjectById(gogglesIds[i]));
      ASSERT_NE(goggles, nullptr);
      EXPECT_EQ(goggles->holder, back);
      CHLO* face = nullptr;
      EXPECT_EQ(back->GetFaceItem(&face), worn);
      EXPECT_EQ(face, worn ? goggles : nullptr);
      const CEnvObject* model = FaceModel(back);
      EXPECT_EQ(model != nullptr && model->NameHash == HashString("AN_NIGHTVISIONGOGGLES"), worn)
          << "worn on the face connector";
      EXPECT_EQ((back->unitFlags & UNITF_NIGHT_VISION) != 0, worn);
    }
    // The player's view follows its soldier.
    ASSERT_NE(player->Soldier, nullptr);
    EXPECT_EQ(player->Soldier->Id, wearerIds[0]);
    EXPECT_EQ(g_HudToggles[player->hudSlot].GetOn(), worn ? 1u : 0u);
    // Nobody else wears anything on the face.
    for (CHLOGrunt* s : Soldiers()) {
      if (std::find(wearerIds.begin(), wearerIds.end(), s->Id) == wearerIds.end()) {
        EXPECT_EQ(FaceModel(s), nullptr) << "soldier " << s->Id;
      }
    }
    for (int i = 0; i < 10; ++i) RunFrame();
  }
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(SavedGameLevel, AnItemsModelIsTheNewLevelsAfterALevelChange) {
  const InventoryStats* record = GogglesRecord();
  ASSERT_NE(record, nullptr);
  ASSERT_NE(SpawnWorldItem(record, 0), nullptr);
  const void* before = record->Model;
  ASSERT_NE(before, nullptr) << "resolved by the item made";
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  CHLOGrunt* wearer = Soldiers().front();
  CInventoryItem* goggles = SpawnWorldItem(record, wearer->Side);
  ASSERT_NE(goggles, nullptr);
  ASSERT_EQ(wearer->AddItem(goggles, 0, 1), goggles);
  // The model the record answers is the one this level loaded, not the
  // previous level's (freed with it).
  EXPECT_EQ(record->Model, g_Environment->FindOrLoadObject(record->ModelName, 0));
  wearer->SetFaceItem(goggles);
  wearer->CheckNightVision();
  EXPECT_NE(wearer->unitFlags & UNITF_NIGHT_VISION, 0u);
  for (int i = 0; i < 5; ++i) RunFrame();
}

TEST_F(SavedGameLevel, AVehiclesWeaponsStayOnItsMountsThroughALoad) {
  struct Mount {
    std::int32_t vehicle, weapon;
    int index;
  };
  std::vector<Mount> mounts;
  for (CUnit* u : Units())
    if (CHLOVehicle* v = AsVehicle(u))
      for (int i = 0; i < v->WeaponCount(); ++i)
        if (CWeapon* w = v->GetWeapon(i)) mounts.push_back({v->Id, w->Id, i});
  ASSERT_FALSE(mounts.empty()) << "the jeeps' rifles";
  CHLOGrunt* soldier = nullptr;
  for (CHLOGrunt* s : Soldiers())
    if (s->vehicle == nullptr && s->health > 0.0f) {
      soldier = s;
      break;
    }
  ASSERT_NE(soldier, nullptr);
  ASSERT_TRUE(g_Game->Save("mounts", false));
  const std::vector<std::uint8_t> good = FileBytes("mounts.sav");
  // A damaged save whose soldier's record names the first mount's weapon as
  // its item in hand and among its items; with the weapon's own record
  // refused too, nothing but the soldier's record speaks of it.
  const std::int32_t mounted = mounts.front().weapon;
  std::vector<std::uint8_t> named = good;
  const std::size_t soldierAt = RecordOffset(named, soldier->Id);
  ASSERT_NE(soldierAt, 0u);
  const std::size_t tail = soldierAt + 4 * (kObjectBlockWords + kUnitBlockWords);
  std::memcpy(&named[tail + 4 * 2], &mounted, 4);       // the item in hand
  std::memcpy(&named[tail + 4 * (4 + 24)], &mounted, 4);  // the last inventory slot
  std::vector<std::uint8_t> refused = named;
  const std::size_t weaponAt = RecordOffset(refused, mounted);
  ASSERT_NE(weaponAt, 0u);
  const std::uint32_t badSide = 200;
  std::memcpy(&refused[weaponAt + 8], &badSide, 4);
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>* bytes;
  };
  for (const Case& c : {Case{"as saved", &good}, Case{"a soldier's record names the mounted weapon", &named},
                        Case{"and the weapon's own record is refused", &refused}}) {
    SCOPED_TRACE(c.name);
    WriteBytes("mounts.sav", *c.bytes);
    ASSERT_TRUE(g_Game->Load("mounts.sav"));
    ChangeLevelTo("Units.loa");
    ASSERT_TRUE(LevelRunning());
    for (const Mount& m : mounts) {
      SCOPED_TRACE("weapon " + std::to_string(m.weapon));
      CHLOVehicle* v = AsVehicle(g_HLOManager->GetObjectById(m.vehicle));
      ASSERT_NE(v, nullptr);
      CWeapon* w = v->GetWeapon(m.index);
      ASSERT_NE(w, nullptr);
      EXPECT_EQ(w->Id, m.weapon);
      EXPECT_EQ(w->holder, v);
      for (CHLOGrunt* s : Soldiers()) {
        EXPECT_NE(s->itemInHand, w) << "soldier " << s->Id;
        for (int i = 0; i < 25; ++i) EXPECT_NE(s->inventory[i], w) << "soldier " << s->Id;
      }
    }
    for (int i = 0; i < 10; ++i) RunFrame();
    EXPECT_TRUE(LevelRunning());
  }
}

// The heading of a vehicle its dynamics turn, as its body's matrix gives it.
float MatrixHeading(const CHLO* o) {
  CVector3 r{};
  o->Instance->GetRotation(&r);
  return r.y;
}

float AngleBetween(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

// A vehicle under its dynamics faces by its body's matrix alone; a crewman
// killed in its seat is out of play there, and nothing of his own moves him
// after: both come back as they were, the dead crewman on his seat of the
// vehicle turned as saved.
TEST_F(SavedGameLevel, AVehicleKeepsItsFacingAndACrewmanKilledInHisSeatSitsThereAfterALoad) {
  CHLOVehicle* vehicle = nullptr;
  for (CUnit* u : Units())
    if (CHLOVehicle* v = AsVehicle(u); vehicle == nullptr && v != nullptr && v->Instance != nullptr &&
                                       (v->vehicleFlags & VEHF_PHYSICS) != 0 && v->CrewCount() > 0)
      vehicle = v;
  ASSERT_NE(vehicle, nullptr) << "a vehicle under dynamics (the jeep to drive)";
  CHLOGrunt* crewman = vehicle->GetSeat(0);
  for (CHLOGrunt* s : Soldiers())
    if (crewman == nullptr && s->vehicle == nullptr && s->health > 0.0f && s->Side == 1) {
      s->vehicle = vehicle;
      if (vehicle->AddCrewMember(s, vehicle->RoleOfSeat(0), 0) != 0)
        crewman = s;
      else
        s->vehicle = nullptr;
    }
  ASSERT_NE(crewman, nullptr) << "a crewman in its first seat";
  // Turned away from where the level made it; its dynamics take the turn
  // into the body's matrix.
  const CVector3 made = vehicle->Instance->GetStoredRotation();
  const float heading = MatrixHeading(vehicle) + 135.0f;
  vehicle->Instance->SetTransformMode(TRANSFORMMODE_WORLD, 0);
  vehicle->Instance->SetRotation(CVector3{0.0f, heading, 0.0f}, true);
  vehicle->PlaceParts();
  vehicle->SetActive(1);
  for (int i = 0; i < 3; ++i) RunFrame();
  ASSERT_EQ(vehicle->Instance->TransformMode, TRANSFORMMODE_MATRIX);
  // As a vehicle driven round: the angles it was made with are still stored.
  vehicle->Instance->SetRotation(made, false);
  ASSERT_LT(AngleBetween(MatrixHeading(vehicle), heading), 20.0f);
  // Dead in his seat, out of play.
  crewman->KillQuietly();
  crewman->SetActive(0);
  for (int i = 0; i < 3; ++i) RunFrame();
  ASSERT_EQ(crewman->vehicle, vehicle);
  const float savedHeading = MatrixHeading(vehicle);
  ASSERT_LT(AngleBetween(savedHeading, heading), 20.0f);
  const CVector3 seatAt = crewman->GetPosition();
  CVector3 seatTurn{};
  crewman->GetRotation(seatTurn);
  const std::int32_t vehicleId = vehicle->Id, crewmanId = crewman->Id;
  ASSERT_TRUE(g_Game->Save("crew", false));

  ASSERT_TRUE(g_Game->Load("crew.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  CHLOVehicle* v = AsVehicle(g_HLOManager->GetObjectById(vehicleId));
  CHLO* c = g_HLOManager->GetObjectById(crewmanId);
  ASSERT_TRUE(v != nullptr && c != nullptr && c->Kind == HLO_GRUNT);
  auto* s = static_cast<CHLOGrunt*>(c);
  EXPECT_LT(AngleBetween(MatrixHeading(v), savedHeading), 0.5f);
  EXPECT_EQ(s->vehicle, v);
  EXPECT_EQ(s->health, 0.0f);
  EXPECT_EQ(s->Flags & HLOF_ACTIVE, 0u);
  EXPECT_TRUE(Near(s->GetPosition(), seatAt)) << s->GetPosition().x << " " << s->GetPosition().z << " against "
                                              << seatAt.x << " " << seatAt.z;
  // The dynamics go on from the restored facing, not the level's, and the
  // seat turns him as it did.
  for (int i = 0; i < 3; ++i) RunFrame();
  EXPECT_LT(AngleBetween(MatrixHeading(v), savedHeading), 20.0f);
  CVector3 turn{};
  s->GetRotation(turn);
  EXPECT_LT(AngleBetween(turn.y, seatTurn.y), 20.0f);
}

// A wounded soldier's pending healing (a medi-kit's, let in at 7.5 health a
// second of game time) goes on at its rate after a load, on foot and seated
// in a vehicle: the load's game time goes on from the save's, and none of
// the time before the save heals him again, all at once.
TEST_F(SavedGameLevel, PendingHealingGoesOnAtItsRateAfterALoad) {
  constexpr float kHealingPerMs = 0.0075f;
  for (const bool seated : {false, true}) {
    SCOPED_TRACE(seated ? "seated in a vehicle" : "on foot");
    // A soldier of the player's side, in play and not steered.
    CHLOGrunt* s = nullptr;
    for (CHLOGrunt* g : Soldiers())
      if (s == nullptr && g->Side == 0 && g->health > 0.0f && g->vehicle == nullptr && g->player == nullptr &&
          (g->Flags & HLOF_ACTIVE) != 0)
        s = g;
    ASSERT_NE(s, nullptr);
    // Treated a second ago: healing on its way in.
    s->health = 20.0f;
    s->pendingHealing = 50.0f;
    s->lastHealingTime = UnitGameTime();
    for (unsigned i = 0; i < 1000 / kTestFrameMs; ++i) RunFrame();
    ASSERT_GT(s->health, 21.0f) << "his healing comes in";
    ASSERT_LT(s->health, 40.0f);
    // Seated at the save (left to himself he would get out again).
    if (seated) {
      for (CUnit* u : Units()) {
        CHLOVehicle* v = AsVehicle(u);
        int role = 0, seat = 0;
        if (s->vehicle != nullptr || v == nullptr || !v->FindAnySeat(s, &role, &seat)) continue;
        s->vehicle = v;
        if (v->AddCrewMember(s, role, seat) == 0) s->vehicle = nullptr;
      }
      ASSERT_NE(s->vehicle, nullptr) << "a seat for soldier " << s->Id;
    }
    ASSERT_EQ(s->vehicle != nullptr, seated);
    const float health = s->health, pending = s->pendingHealing;
    const std::int32_t id = s->Id;
    const std::uint32_t savedAt = UnitGameTime();
    ASSERT_TRUE(g_Game->Save("healing", false));
    s->health = 1.0f;
    s->pendingHealing = 0.0f;

    ASSERT_TRUE(g_Game->Load("healing.sav"));
    ChangeLevelTo("Units.loa");
    ASSERT_TRUE(LevelRunning());
    CHLO* o = g_HLOManager->GetObjectById(id);
    ASSERT_TRUE(o != nullptr && o->Kind == HLO_GRUNT);
    s = static_cast<CHLOGrunt*>(o);
    EXPECT_EQ(s->vehicle != nullptr, seated) << "restored";
    for (unsigned i = 0; i < 500 / kTestFrameMs; ++i) RunFrame();
    ASSERT_GE(UnitGameTime(), savedAt);
    const float played = kHealingPerMs * static_cast<float>(UnitGameTime() - savedAt);
    EXPECT_GT(s->health, health) << "his healing goes on";
    EXPECT_LE(s->health, health + played + 0.05f) << "no faster than its rate over " << UnitGameTime() - savedAt
                                                  << " ms of play";
    EXPECT_NEAR(s->health + s->pendingHealing, health + pending, 0.05f) << "none of it lost";
  }
}

// A posted guard's look cycle goes on after a load where it was at the
// save: the same pair of headings, and its next turn no sooner than it was
// due (its pattern is off meanwhile, so that nothing but the load moves it).
TEST_F(SavedGameLevel, AGuardsLookCycleGoesOnFromItsPlaceAfterALoad) {
  CHLOGrunt* s = nullptr;
  for (CHLOGrunt* g : Soldiers())
    if (s == nullptr && g->Side != 0 && g->health > 0.0f && (g->Flags & HLOF_ACTIVE) != 0) s = g;
  ASSERT_NE(s, nullptr);
  s->unitFlags &= ~static_cast<std::uint32_t>(UNITF_LOOK_PATTERN);
  s->lookMode = 3;
  s->lookIndex = 2;
  const std::uint32_t savedAt = UnitGameTime();
  s->nextLookTime = savedAt + 3000;
  const std::int32_t id = s->Id;
  ASSERT_TRUE(g_Game->Save("lookcycle", false));
  s->lookIndex = 0;
  s->nextLookTime = 0;

  ASSERT_TRUE(g_Game->Load("lookcycle.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  CHLO* o = g_HLOManager->GetObjectById(id);
  ASSERT_TRUE(o != nullptr && o->Kind == HLO_GRUNT);
  s = static_cast<CHLOGrunt*>(o);
  EXPECT_EQ(s->lookIndex, 2u);
  EXPECT_GE(s->nextLookTime, savedAt + 3000) << "its next turn is not brought forward";
  EXPECT_LE(s->nextLookTime, UnitGameTime() + 3000) << "nor put off beyond its hold";
}

TEST_F(SavedGameLevel, ARecordWhoseObjectIsGoneIsSkippedByItsFullSize) {
  ChangeUnits();
  const std::vector<ObjectDump> saved = DumpWorld();
  ASSERT_TRUE(g_Game->Save("gone", false));
  std::vector<std::uint8_t> bytes = FileBytes("gone.sav");
  SaveHeader h;
  SaveLayout layout;
  std::string why;
  ASSERT_TRUE(CheckSaveBuffer(bytes.data(), bytes.size(), &h, &layout, &why)) << why;
  // The first record names an object no level holds.
  ASSERT_GT(layout.objectsSize, 0u);
  const std::int32_t firstId = saved.front().id;
  bytes[layout.objects] = 0xE7;
  bytes[layout.objects + 1] = 0x03;
  WriteBytes("gone.sav", bytes);
  ASSERT_TRUE(g_Game->Load("gone.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  const std::vector<ObjectDump> restored = DumpWorld();
  ASSERT_EQ(restored.size(), saved.size());
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (saved[i].id == firstId) {
      // Left as the level made it.
      if (saved[i].unit) {
        EXPECT_NE(restored[i].nerve, saved[i].nerve);
      }
      continue;
    }
    // Every later record is read at its place.
    if (saved[i].unit) {
      EXPECT_EQ(restored[i].nerve, saved[i].nerve) << "object " << saved[i].id;
    }
    EXPECT_EQ(restored[i].seated, saved[i].seated) << "object " << saved[i].id;
    if (!saved[i].seated) {
      EXPECT_TRUE(Near(restored[i].rotation, saved[i].rotation)) << "object " << saved[i].id;
    }
  }
}

// A record never moves an object to another side, and is read only into
// the object of its id and kind on the side it names: a soldier a script
// sent over (with no plug-in to send him again before the objects are read)
// and one whose record's side word is damaged come back on the side the
// level gives them as the level made them, their records passed by; so is
// one whose side word names no side at all.  The records round them are
// read.
TEST_F(SavedGameLevel, ARecordOfAnotherSideIsPassedByAndMovesNoObject) {
  ChangeUnits();
  std::vector<CHLOGrunt*> sideOne;
  for (CHLOGrunt* s : Soldiers())
    if (s->Side == 1 && s->vehicle == nullptr && s->health > 0.0f) sideOne.push_back(s);
  ASSERT_GE(sideOne.size(), 3u);
  const std::int32_t sentId = sideOne[0]->Id, damagedId = sideOne[1]->Id, noSideId = sideOne[2]->Id;
  sideOne[0]->SetSide(0);
  ASSERT_EQ(sideOne[0]->Side, 0u);
  std::vector<std::pair<std::int32_t, int>> nerves;
  for (CUnit* u : Units()) nerves.emplace_back(u->Id, u->nerve);
  ASSERT_TRUE(g_Game->Save("sides", false));
  std::vector<std::uint8_t> bytes = FileBytes("sides.sav");
  const std::size_t damagedAt = RecordOffset(bytes, damagedId), noSideAt = RecordOffset(bytes, noSideId);
  ASSERT_NE(damagedAt, 0u);
  ASSERT_NE(noSideAt, 0u);
  ASSERT_EQ(bytes[RecordOffset(bytes, sentId) + 8], 0) << "the sent-over soldier's record names side 0";
  bytes[damagedAt + 8] = 2;  // the side word names side 2
  bytes[noSideAt + 8] = 9;   // and no side at all
  WriteBytes("sides.sav", bytes);
  ASSERT_TRUE(g_Game->Load("sides.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  int read = 0;
  for (const auto& [id, nerve] : nerves) {
    SCOPED_TRACE(id);
    CHLO* o = g_HLOManager->GetObjectById(id);
    ASSERT_NE(o, nullptr);
    if (id == sentId || id == damagedId || id == noSideId) {
      EXPECT_EQ(o->Side, 1u) << "on the side the level gives it";
      EXPECT_EQ(g_HLOManager->FindByIdIn(id, 1, HLO_GRUNT), o);
      EXPECT_NE(static_cast<CUnit*>(o)->nerve, nerve) << "its record is passed by";
    } else {
      EXPECT_EQ(static_cast<CUnit*>(o)->nerve, nerve);
      ++read;
    }
  }
  EXPECT_GT(read, 3);
}

// The object block's last word says whether a vehicle dynamics object (a
// car, a tank or a simple body) moves the object.
TEST_F(SavedGameLevel, ThePhysicsWordMarksTheObjectsUnderVehicleDynamics) {
  ASSERT_TRUE(g_Game->Save("physics", false));
  const std::vector<std::uint8_t> bytes = FileBytes("physics.sav");
  int underDynamics = 0, others = 0;
  for (CUnit* u : Units()) {
    const std::size_t at = RecordOffset(bytes, u->Id);
    if (at == 0) continue;
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at + 23 * 4, sizeof word);
    const CHLOVehicle* v = AsVehicle(u);
    const bool dynamics = v != nullptr && (v->car != nullptr || v->tank != nullptr || v->simple != nullptr);
    EXPECT_EQ(word, dynamics ? 1u : 0u) << "object " << u->Id;
    (dynamics ? underDynamics : others) += 1;
  }
  EXPECT_GT(underDynamics, 0) << "the units level's jeep drives as a car";
  EXPECT_GT(others, 0);
}

// A vehicle's dynamics are made with the vehicle, as the level loads: the
// level's wheeled and tracked vehicles (those waiting out of play among
// them, their physics off) have them, with the physics flag, before the
// level's first frame; a game saved right after a restore, before any frame
// ran, marks every one of them in its physics word, and the vehicles stand
// where the game was saved.
TEST_F(SavedGameLevel, VehiclesHaveTheirDynamicsBeforeTheFirstFrameAndASaveRightAfterARestoreMarksThem) {
  struct Seen {
    std::int32_t id;
    bool dynamics;
  };
  auto seen = [] {
    std::vector<Seen> out;
    for (CUnit* u : Units())
      if (const CHLOVehicle* v = AsVehicle(u))
        out.push_back({v->Id, v->car != nullptr || v->tank != nullptr || v->simple != nullptr});
    return out;
  };
  // A jeep in play moved away from where the level made it.
  CHLOVehicle* moved = nullptr;
  for (CUnit* u : Units())
    if (CHLOVehicle* v = AsVehicle(u);
        moved == nullptr && v != nullptr && v->car != nullptr && (v->Flags & HLOF_ACTIVE) != 0)
      moved = v;
  ASSERT_NE(moved, nullptr) << "a jeep under its dynamics";
  CVector3 away = moved->GetPosition();
  away.x += 300.0f;
  moved->Instance->SetPosition(away, true);
  moved->PlaceParts();
  const std::int32_t movedId = moved->Id;
  ASSERT_TRUE(g_Game->Save("restored", false));

  ASSERT_TRUE(g_Game->Load("restored.sav"));
  ChangeLevelTo("Units.loa");
  ASSERT_TRUE(LevelRunning());
  // No frame has run since the level was loaded and the game restored.
  const std::vector<Seen> vehicles = seen();
  int under = 0, waiting = 0;
  for (CUnit* u : Units()) {
    const CHLOVehicle* v = AsVehicle(u);
    if (v == nullptr) continue;
    SCOPED_TRACE(v->Id);
    const bool wheelsOrTracks = v->Propulsion() == PROPULSION_WHEELS || v->Propulsion() == PROPULSION_TRACKS;
    const bool dynamics = v->car != nullptr || v->tank != nullptr;
    EXPECT_EQ(dynamics, wheelsOrTracks) << "every wheeled and tracked vehicle of the level has its data";
    EXPECT_EQ((v->vehicleFlags & VEHF_PHYSICS) != 0, v->dynamicsInWorld != nullptr);
    if (!dynamics) continue;
    ++under;
    if ((v->Flags & HLOF_ACTIVE) == 0) {
      ++waiting;
      EXPECT_NE(v->dynamicsInWorld->Disabled, 0) << "out of play, its physics off";
    }
  }
  EXPECT_GT(under, 1);
  EXPECT_GT(waiting, 0) << "the patrol jeep waits for the mission";
  CHLO* back = g_HLOManager->GetObjectById(movedId);
  ASSERT_NE(back, nullptr);
  EXPECT_LT(std::fabs(back->GetPosition().x - away.x), 1.0f) << "where it was saved";

  ASSERT_TRUE(g_Game->Save("again", false));
  const std::vector<std::uint8_t> bytes = FileBytes("again.sav");
  for (const Seen& v : vehicles) {
    SCOPED_TRACE(v.id);
    const std::size_t at = RecordOffset(bytes, v.id);
    ASSERT_NE(at, 0u);
    std::uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at + 23 * 4, sizeof word);
    EXPECT_EQ(word, v.dynamics ? 1u : 0u);
  }
  // The frames go on with the vehicle where it was saved.
  for (int i = 0; i < 10; ++i) RunFrame();
  EXPECT_LT(std::fabs(back->GetPosition().x - away.x), 30.0f);
}

TEST_F(SavedGameLevel, DamagedFilesAreRefusedWholeWithTheRunningGameUnchanged) {
  ASSERT_TRUE(g_Game->Save("good", false));
  const std::vector<std::uint8_t> good = FileBytes("good.sav");
  ASSERT_EQ(good.size(), kSaveBufferSize);
  ChangeUnits();
  g_Difficulty.SetLevel(2);
  const std::vector<ObjectDump> running = DumpWorld();
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    bool otherVersion;
  };
  std::vector<Case> cases;
  for (std::size_t cut = 4096; cut < good.size(); cut += 4096)
    cases.push_back({"cut", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), false});
  // Every section's start: the mission record, the plug-in's state, the
  // script block, each kind's records, the instance states, each world
  // section ({count, bytes, records}) and the end of what was written.
  SaveHeader header;
  SaveLayout layout;
  std::string why;
  ASSERT_TRUE(CheckSaveBuffer(good.data(), good.size(), &header, &layout, &why)) << why;
  std::vector<std::size_t> boundaries = {0, kSaveHeaderSize, kSaveObjectSectionOffset, layout.script, layout.objects};
  std::size_t at = layout.objects;
  for (int kind : kSaveKindOrder) {
    at += std::size_t{header.counts.OfKind(kind)} * SaveRecordSize(kind);
    boundaries.push_back(at);
  }
  boundaries.push_back(layout.instances);
  at = layout.world;
  for (int section = 0; section < kSaveWorldSections; ++section) {
    boundaries.push_back(at);
    ASSERT_LE(at + 8, good.size());
    const std::size_t bytes = good[at + 4] | good[at + 5] << 8 | good[at + 6] << 16 | std::size_t{good[at + 7]} << 24;
    at += 8 + bytes;
  }
  boundaries.push_back(at);
  boundaries.push_back(good.size() - 1);
  ASSERT_EQ(boundaries.size(), 23u);
  for (std::size_t cut : boundaries) {
    ASSERT_LT(cut, good.size());
    // A file that ends before its version word (the empty one among them)
    // is of no version the game reads.
    cases.push_back({"cut at a boundary", std::vector<std::uint8_t>(good.begin(), good.begin() + cut),
                     cut < kSaveVersionOffset + 4});
  }
  {
    std::vector<std::uint8_t> longer = good;
    longer.push_back(0);
    cases.push_back({"longer", longer, false});
    std::vector<std::uint8_t> v15 = good;
    v15[4] = 15;
    cases.push_back({"version 15", v15, true});
    // Another version is told by the version word, whatever the size.
    cases.push_back({"version 15 cut short", std::vector<std::uint8_t>(v15.begin(), v15.begin() + 4096), true});
    cases.push_back({"version 15 of the version word only", std::vector<std::uint8_t>(v15.begin(), v15.begin() + 8), true});
    // Too short for the version word: the empty file, six bytes of a good
    // one, and the word but its last byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{6}, kSaveVersionOffset + 3})
      cases.push_back(
          {"ends before the version word", std::vector<std::uint8_t>(good.begin(), good.begin() + cut), true});
    std::vector<std::uint8_t> longer15 = v15;
    longer15.push_back(0);
    cases.push_back({"version 15 longer", longer15, true});
    std::vector<std::uint8_t> counts = good;
    counts[8] = counts[9] = 0xFF;
    cases.push_back({"counts past the buffer", counts, false});
    std::vector<std::uint8_t> plugin = good;
    plugin[127] = 0x40;
    cases.push_back({"plug-in state longer than the room", plugin, false});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()));
    WriteBytes("bad.sav", c.bytes);
    SetScreen(15);
    EXPECT_FALSE(g_Game->Load("bad.sav"));
    EXPECT_EQ(g_Game->LoadPending, 0u);
    EXPECT_EQ(g_Game->RestorePending, 0u);
    EXPECT_EQ(g_Difficulty.GetLevel(), 2u);
    EXPECT_EQ(ScreenId, c.otherVersion ? kLoadFailedScreen : 15);
  }
  EXPECT_FALSE(g_Game->Load("no such file.sav"));
  ExpectSameWorld(running, DumpWorld());
  EXPECT_EQ(FileBytes("good.sav"), good);
}

TEST_F(SavedGameLevel, AFailedOrInterruptedWriteLeavesThePreviousSaveWhole) {
  ASSERT_TRUE(g_Game->Save("keep", false));
  const std::vector<std::uint8_t> before = FileBytes("keep.sav");
  ChangeUnits();
  // The writer dies after the temporary file is complete.
  SetSaveInterruptHook([](const char*) { return false; });
  EXPECT_FALSE(g_Game->Save("keep", false));
  SetSaveInterruptHook(nullptr);
  EXPECT_EQ(FileBytes("keep.sav"), before);
  // The temporary file cannot be made (its name is taken by a folder).
  fs::remove(SaveTemporaryName("keep.sav"));
  fs::create_directory(SaveTemporaryName("keep.sav"));
  Notice().Clear();
  EXPECT_FALSE(g_Game->Save("keep", false));
  EXPECT_FALSE(Notice().On) << "a save that failed shows no notice";
  EXPECT_EQ(FileBytes("keep.sav"), before);
  // A folder that does not exist.
  EXPECT_FALSE(g_Game->Save("no folder/keep", false));
  fs::remove(SaveTemporaryName("keep.sav"));
  EXPECT_TRUE(g_Game->Save("keep", false));
  EXPECT_NE(FileBytes("keep.sav"), before);

  // A writer process killed once its temporary file is complete: the
  // previous save stands byte for byte, and the next save goes through.
  const std::vector<std::uint8_t> saved = FileBytes("keep.sav");
  // The game plays on: the saves below would differ from it.
  for (int i = 0; i < 3; ++i) RunFrame();
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    SetSaveInterruptHook([](const char*) -> bool {
      std::raise(SIGKILL);
      return true;
    });
    g_Game->Save("keep", false);
    _exit(3);  // the kill came too late
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
  EXPECT_EQ(FileBytes("keep.sav"), saved);
  EXPECT_EQ(fs::file_size(SaveTemporaryName("keep.sav")), kSaveBufferSize) << "the dead writer's temporary file";

  // A disk that fills up: the writer may not grow a file past 64 KiB.  The
  // save answers false and leaves neither a changed save nor its temporary
  // file.
  fs::remove(SaveTemporaryName("keep.sav"));
  const pid_t full = fork();
  ASSERT_GE(full, 0);
  if (full == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{64 * 1024, 64 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
    _exit(g_Game->Save("keep", false) ? 1 : 0);
  }
  ASSERT_EQ(waitpid(full, &status, 0), full);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << " (1: the save said it wrote)";
  EXPECT_EQ(FileBytes("keep.sav"), saved);
  EXPECT_FALSE(fs::exists(SaveTemporaryName("keep.sav")));
  EXPECT_TRUE(g_Game->Save("keep", false));
  EXPECT_NE(FileBytes("keep.sav"), saved);
}

// The save screen's own way of saving (the function the game installs for
// it) into a folder that cannot be written: refused, nothing made there, the
// save already in the folder whole, and the game loads it and plays on.
TEST_F(SavedGameLevel, ASaveIntoAFolderThatCannotBeWrittenIsRefusedAndLosesNothing) {
  const fs::path data = fs::current_path();
  const fs::path folder = data / "read-only saves";
  fs::remove_all(folder);
  fs::create_directory(folder);
  fs::current_path(folder);
  ASSERT_TRUE(SaveGameToFile("kept.sav", 0));
  const std::vector<ObjectDump> kept = DumpWorld();
  const std::vector<std::uint8_t> before = FileBytes("kept.sav");
  ASSERT_EQ(before.size(), kSaveBufferSize);
  ChangeUnits();
  const std::vector<ObjectDump> running = DumpWorld();
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Run as the superuser the test would otherwise write there regardless.
  ASSERT_TRUE(Win32TestObeyFilePermissions(true));
  const bool newName = SaveGameToFile("new.sav", 0);
  const bool sameName = SaveGameToFile("kept.sav", 0);
  ASSERT_TRUE(Win32TestObeyFilePermissions(false));
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_FALSE(newName);
  EXPECT_FALSE(sameName);
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"kept.sav"});
  EXPECT_EQ(FileBytes("kept.sav"), before);
  ExpectSameWorld(running, DumpWorld());
  for (int i = 0; i < 3; ++i) RunFrame();
  EXPECT_TRUE(LevelRunning());
  // The save made before is still good: it loads and restores its world.
  ASSERT_TRUE(LoadGameFromFile("kept.sav"));
  fs::current_path(data);
  fs::remove_all(folder);
  ChangeLevelTo(MissionRecordLevelName());
  ASSERT_TRUE(LevelRunning());
  ExpectSameWorld(kept, DumpWorld());
}

// The developer key's unlimited ammunition is the cheat word the save keeps:
// switched on before a save and off after it, it is on again after the load,
// and a weapon of the squad that fires its last round is refilled.
TEST_F(SavedGameLevel, UnlimitedAmmunitionSwitchedOnByItsKeyComesBackWithTheSave) {
  const KeyMapHandler toggle = DeveloperKeyHandler("Toggle Unlimited Ammo");
  ASSERT_NE(toggle, nullptr);
  ASSERT_EQ(GetCheatWordA(), 0u);
  toggle();
  ASSERT_TRUE(SaveGameToFile("Unlimited.sav", 0));
  toggle();
  ASSERT_EQ(GetCheatWordA(), 0u);
  ASSERT_TRUE(LoadGameFromFile("Unlimited.sav"));
  ChangeLevelTo(MissionRecordLevelName());
  ASSERT_TRUE(LevelRunning());
  EXPECT_EQ(GetCheatWordA(), 1u) << "the key's cheat came back with the save";
  CWeapon* gun = nullptr;
  for (int side = 0; side < g_HLOManager->Sides() && gun == nullptr; ++side)
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_WEAPON); o != nullptr && gun == nullptr; o = o->Next)
      if (CWeapon* w = AsWeapon(o); w != nullptr && w->Side == g_HLOLocalSide && w->MagazineSize() > 0) gun = w;
  ASSERT_NE(gun, nullptr) << "the squad carries a firearm";
  gun->quantity = 1;
  CVector3 target = gun->GetPosition();
  target.z += 500.0f;
  gun->FireAtPoint(target, nullptr);
  EXPECT_EQ(gun->quantity, gun->MagazineSize());
  ResetCheatSettings();
  fs::remove("Unlimited.sav");
}

// The enemy AI the mission's script switched off is off again after a load:
// the save keeps the scheduler's switch (not the level-start cheat word), and
// an enemy that takes its flags after the load (as one made then does) gets
// no AI.
TEST_F(SavedGameLevel, TheEnemyAIASceneSwitchedOffStaysOffThroughALoad) {
  ASSERT_NE(g_HLOScheduler, nullptr);
  ASSERT_EQ(g_HLOScheduler->enemyAI, 1u);
  ASSERT_NE(GetEnemyAI(), 0u);
  g_ScriptFunctionTable.SchedulerRestart();
  ASSERT_TRUE(SaveGameToFile("AIOff.sav", 0));
  g_ScriptFunctionTable.AIEnable();
  ASSERT_TRUE(LoadGameFromFile("AIOff.sav"));
  EXPECT_EQ(g_Game->Header().cheatFlags & SAVE_CHEAT_ENEMY_AI, 0u) << "the header keeps the scheduler's switch";
  ChangeLevelTo(MissionRecordLevelName());
  ASSERT_TRUE(LevelRunning());
  ASSERT_NE(g_HLOScheduler, nullptr);
  EXPECT_EQ(g_HLOScheduler->enemyAI, 0u);
  EXPECT_EQ(g_HLOScheduler->friendlyAI, 1u) << "the header has no room for the friendly switch";
  int enemies = 0;
  for (CUnit* u : Units()) {
    if (!u->IsEnemy()) continue;
    ++enemies;
    EXPECT_EQ(u->unitFlags & UNITF_AI_ON, 0u) << "its own record";
    u->unitFlags |= UNITF_AI_ON;
    u->InitialiseUnitFlags();
    EXPECT_EQ(u->unitFlags & UNITF_AI_ON, 0u) << "the switch it is given";
  }
  EXPECT_GT(enemies, 0);
  g_ScriptFunctionTable.AIEnable();
  ResetCheatSettings();
  fs::remove("AIOff.sav");
}

TEST_F(SavedGameLevel, ACheckpointKeepsTheStateInMemoryAndWritesNoFile) {
  Notice().Clear();
  const auto files = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  ASSERT_TRUE(g_Game->Save("HB_auto", true));
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), files);
  ExpectNotice(kCheckpointMessageText);
  EXPECT_TRUE(g_Game->IsSaveValid());
  int soldiers = 0, vehicles = 0;
  for (CUnit* u : Units()) (u->Kind == HLO_VEHICLE ? vehicles : soldiers) += 1;
  EXPECT_EQ(g_Game->Header().counts.soldiers, static_cast<std::uint16_t>(soldiers));
  EXPECT_EQ(g_Game->Header().counts.vehicles, static_cast<std::uint16_t>(vehicles));
  EXPECT_GT(vehicles, 0) << "the level's jeeps";
  // The state kept restores in place, and the restore starts the level's
  // lock table empty for the plug-in to fill again.
  ASSERT_TRUE(g_LockTable.Add(900, 901, -1));
  ASSERT_TRUE(g_LockTable.IsLocked(901));
  EXPECT_TRUE(g_Game->Restore());
  EXPECT_FALSE(g_LockTable.IsLocked(901));
  EXPECT_EQ(g_Game->RestorePending, 0u);
}

TEST_F(SavedGameLevel, MissionsFiveTwelveAndFourteenStartedDirectlyAreNotSaved) {
  // The data folder is shared by the suite's tests: another may have left one.
  fs::remove("refused.sav");
  for (std::int32_t id : {5, 12, 14}) {
    g_Mission->MissionId = id;
    DirectStart = 1;
    EXPECT_FALSE(g_Game->Save("refused", false)) << id;
    DirectStart = 0;
    EXPECT_TRUE(g_Game->Save("allowed", false)) << id;
  }
  EXPECT_FALSE(fs::exists("refused.sav"));
}

TEST_F(SavedGameLevel, ASaveAfterTheMissionEndedMarksTheRecordAndRestoresNothing) {
  g_Mission->MissionResult = MISSION_SUCCEEDED;
  ASSERT_TRUE(g_Game->Save("won", false));
  EXPECT_EQ(g_Mission->SpareByte, 1);
  const std::vector<std::uint8_t> bytes = FileBytes("won.sav");
  ASSERT_EQ(bytes.size(), kSaveBufferSize);
  for (std::size_t i = kSaveObjectSectionOffset; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], 0) << i;
  ASSERT_TRUE(g_Game->Load("won.sav"));
  EXPECT_EQ(g_Game->LoadPending, 1u);
  EXPECT_EQ(g_Game->RestorePending, 0u);
}

// What a plug-in's set-up reads to tell a resumed mission from a new one:
// a save of a mission in play resumes it; a save made after the mission
// was won starts the next mission afresh (its world is not restored), so
// neither the game's resume word nor the mission's answers 1 then.
TEST_F(SavedGameLevel, TheScriptsSeeAResumedMissionOnlyWhenTheLoadedWorldIsToBeRestored) {
  const ScriptFunctionTable& script = g_ScriptFunctionTable;
  struct Case {
    std::int32_t result;
    std::uint32_t restore;
    std::int32_t resumed;
  };
  for (const Case& c : {Case{MISSION_RUNNING, 1, 1}, Case{MISSION_SUCCEEDED, 0, 0}}) {
    SCOPED_TRACE(c.result);
    g_Mission->MissionResult = c.result;
    ASSERT_TRUE(g_Game->Save("resume", false));
    ASSERT_TRUE(g_Game->Load("resume.sav"));
    EXPECT_EQ(g_Game->LoadPending, 1u);
    EXPECT_EQ(g_Game->RestorePending, c.restore);
    EXPECT_EQ(script.GameGetResumeFlag(), c.resumed);
    EXPECT_EQ(script.MissionIsResumed(), c.resumed);
  }
  g_Game->ClearLoadState();
  g_LoadingSavedGame = 0;
  g_Mission->MissionResult = MISSION_RUNNING;
  fs::remove("resume.sav");
}

}  // namespace
