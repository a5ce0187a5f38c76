// The object factory: the world-object kind and class each stats record
// gives, records it cannot make, records without a stats name, sides a
// soldier cannot take, the soldier's connector attachments, and deleting
// objects of every kind (the sanitiser reports a wrong destructor or a
// leak).
#include "units/factory/hlo_factory.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/stats/stats_tables.h"
#include "units/boid/boid.h"
#include "units/door/door.h"
#include "units/feature/building.h"
#include "units/feature/feature.h"
#include "units/items/weapon.h"
#include "units/mover/mover.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

// Feeds spawn records to the object factory and checks the object that comes out, the kind written
// back into the record and the messages shown. The tests build their records with Record, which
// plants kind 99 so that a kind the factory wrote can be told from one it left alone. Some go
// through manager_->CreateObject, which also files the object in the list of its side and kind;
// others call NewHLO_callback directly and must then insert or delete the object themselves.
// boxes_ gathers messages for a whole test, so the loops that look for one clear it on each pass.
class FactoryTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    // A fatal assertion in SetUp keeps GoogleTest from running the test body, so no test goes on
    // without its tables.
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(boxes_.empty()) << boxes_.front();
  }
  // Starts from a soldier's record and changes the table and the kind, so the record of a door or
  // a crate still carries a soldier's other fields.
  static HLOSpawnRecord Record(const char* name, int statsKind, int side = 1) {
    HLOSpawnRecord r = SoldierRecord(name, side);
    r.statsTable = statsKind;
    r.kind = 99;  // the factory must write the kind of a record it finds
    return r;
  }
  // Looks in the list for the side and kind the object has now and compares pointers, so an object
  // filed under another side or kind counts as not filed.
  bool Filed(CHLO* object) const {
    for (CHLO* o = manager_->FirstActive(object->Side, object->Kind); o != nullptr; o = o->Next)
      if (o == object) return true;
    return false;
  }
  // Matches a part of the text in any box, so a test names just the telling words of a message.
  bool BoxSays(const std::string& text) const {
    for (const std::string& b : boxes_)
      if (b.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(FactoryTest, EachStatsKindMakesItsWorldObjectKind) {
  const struct {
    const char* name;
    int statsKind;
    int kind;
  } cases[] = {
      {"SquadRifleman", 1, HLO_GRUNT}, {"EnemyGuard", 1, HLO_GRUNT}, {"DemoJeep", 2, HLO_VEHICLE},
      {"AmmoDump", 3, HLO_BUILDING},   {"Crate", 4, HLO_FEATURE},    {"Bird", 4, HLO_BOID},
      {"Rifle", 5, HLO_WEAPON},        {"Medikit", 8, HLO_ITEM},     {"CellKey", 20, HLO_ITEM},
      {"IntelFolder", 22, HLO_ITEM},   {"CellDoor", 15, HLO_DOOR},   {"PopUpTarget", 21, HLO_MOVER},
      {"Lever", 19, HLO_FEATURE},  // a switch has no class of its own
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HLOSpawnRecord r = Record(c.name, c.statsKind);
    CHLO* o = manager_->CreateObject(r);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Kind, c.kind);
    EXPECT_EQ(r.kind, c.kind) << "written into the spawn record";
    // The same pointer, not an equal copy: the object refers to the record in the table itself.
    EXPECT_EQ(o->Stats, FindStats(c.name, static_cast<std::uint32_t>(c.statsKind)));
    EXPECT_TRUE(Filed(o));
    EXPECT_EQ(dynamic_cast<CHLOGrunt*>(o) != nullptr, c.kind == HLO_GRUNT);
    EXPECT_EQ(dynamic_cast<CUnit*>(o) != nullptr, c.kind == HLO_GRUNT || c.kind == HLO_VEHICLE);
    EXPECT_EQ(dynamic_cast<CHLOVehicle*>(o) != nullptr, c.kind == HLO_VEHICLE);
    // A weapon is an inventory item as well, so "Rifle" must pass this cast and the next one.
    EXPECT_EQ(dynamic_cast<CInventoryItem*>(o) != nullptr, c.kind == HLO_ITEM || c.kind == HLO_WEAPON);
    EXPECT_EQ(dynamic_cast<CWeapon*>(o) != nullptr, c.kind == HLO_WEAPON);
    EXPECT_EQ(dynamic_cast<CHLODoor*>(o) != nullptr, c.kind == HLO_DOOR);
    // "Bird" and "Crate" both come from table 4, so the record, and not just its table number,
    // decides between a boid and a feature.
    EXPECT_EQ(dynamic_cast<CHLOBoid*>(o) != nullptr, c.kind == HLO_BOID);
    EXPECT_EQ(dynamic_cast<CHLOFeature*>(o) != nullptr, c.kind == HLO_FEATURE);
    EXPECT_EQ(dynamic_cast<CHLOBuilding*>(o) != nullptr, c.kind == HLO_BUILDING);
    EXPECT_EQ(dynamic_cast<CHLOMover*>(o) != nullptr, c.kind == HLO_MOVER);
    EXPECT_STREQ(HLOClassName(c.kind), c.kind == HLO_GRUNT     ? "CHLOGrunt"
                                       : c.kind == HLO_VEHICLE ? "CHLOVehicle"
                                       : c.kind == HLO_ITEM    ? "CInventoryItem"
                                       : c.kind == HLO_WEAPON ? "CWeapon"
                                       : c.kind == HLO_FEATURE  ? "CHLOFeature"
                                       : c.kind == HLO_BUILDING ? "CHLOBuilding"
                                       : c.kind == HLO_BOID     ? "CHLOBoid"
                                       : c.kind == HLO_DOOR   ? "CHLODoor"
                                       : c.kind == HLO_MOVER  ? "CHLOMover"
                                                              : "CHLO");
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(FactoryTest, ANameNoTableOfItsKindHoldsMakesNothingAndSaysSo) {
  // "SquadRifleman" and "Crate" are real names asked for under the wrong number: the first is
  // found under 1 and asked for under 2, the second is found under 4 and asked for under 0. A name
  // alone must not be enough.
  const struct {
    const char* name;
    int statsKind;
  } cases[] = {{"Nobody", 1}, {"SquadRifleman", 2}, {"Rifle", 40}, {"Crate", 0}};
  for (const auto& c : cases) {
    boxes_.clear();
    HLOSpawnRecord r = Record(c.name, c.statsKind);
    EXPECT_EQ(manager_->CreateObject(r), nullptr) << c.name;
    EXPECT_TRUE(BoxSays(std::string("NewHLO_callback : unable to find Stat ") + c.name)) << c.name;
    EXPECT_EQ(r.kind, 99) << "the kind is left alone";
  }
  // A refused record must leave nothing behind in a list, whatever side or kind it might have been
  // filed under.
  for (int side = 0; side < manager_->Sides(); ++side)
    for (int kind = 0; kind < manager_->Kinds(); ++kind) EXPECT_EQ(manager_->FirstActive(side, kind), nullptr);
}

TEST_F(FactoryTest, ARecordWithoutAStatsNameKeepsItsKindWithoutARecord) {
  for (int kind : {int{HLO_DOOR}, int{HLO_CORPSE}, int{HLO_GRUNT}, 12}) {
    SCOPED_TRACE(kind);
    HLOSpawnRecord r = Record("", 7);
    r.kind = kind;
    // Made without the manager, the object is in no list, so it goes back through
    // DeleteHLO_callback below and not through DeleteObject.
    CHLO* o = NewHLO_callback(r);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Kind, kind);
    EXPECT_EQ(o->Stats, nullptr);
    EXPECT_EQ(dynamic_cast<CHLOGrunt*>(o) != nullptr, kind == HLO_GRUNT);
    DeleteHLO_callback(o);
  }
  EXPECT_TRUE(Boxes().empty()) << Boxes().front();
}

TEST_F(FactoryTest, ASoldierOfASideOutsideZeroToThreeTakesSideOneWithAMessage) {
  for (int side : {4, 7, 255}) {
    boxes_.clear();
    HLOSpawnRecord r = Record("EnemyGuard", 1, side);
    CHLO* o = NewHLO_callback(r);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Side, 1) << side;
    EXPECT_TRUE(BoxSays("outside 0 to 3")) << side;
    manager_->InsertObject(o);  // its list exists now
    EXPECT_TRUE(Filed(o));
  }
  // Side 3 is the last one a soldier can take, so it is kept where 4 above was replaced.
  HLOSpawnRecord r = Record("EnemyGuard", 1, 3);
  CHLO* o = manager_->CreateObject(r);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->Side, 3);
}

TEST_F(FactoryTest, MoreAttachmentsThanARecordHoldsAreRefusedWithAMessage) {
  // The limit is 256, so 257 is the first count refused. It is checked just for a negative number:
  // 300 items with number 0 or 3 raise no message.
  const struct {
    int count;
    std::int8_t number;
    bool refused;
  } cases[] = {{300, -1, true}, {257, -5, true}, {256, -1, false}, {300, 0, false}, {300, 3, false}};
  for (const auto& c : cases) {
    boxes_.clear();
    HLOSpawnRecord r = Record("EnemyGuard", 1);
    r.orderKey = c.number;
    r.attachments.resize(static_cast<std::size_t>(c.count));
    for (HLOAttachment& a : r.attachments) {
      std::snprintf(a.connector, sizeof a.connector, "SPINE");
      std::snprintf(a.objectName, sizeof a.objectName, "HELMET");
    }
    EXPECT_NE(manager_->CreateObject(r), nullptr) << "the soldier is made either way";
    EXPECT_EQ(BoxSays("at most 256"), c.refused) << c.count << " with number " << int{c.number};
  }
}

TEST_F(FactoryTest, ObjectsOfEveryKindAreDeletedByTheManagerOneByOne) {
  const char* names[] = {"SquadSniper", "DemoBoat", "AmmoDump", "Crate", "Bird", "Pistol", "Detonator", "Gate",
                         "PopUpTarget", "Lever"};
  // Runs parallel to names: entry i is the table that holds names[i].
  const int kinds[] = {1, 2, 3, 4, 4, 5, 9, 15, 21, 19};
  std::vector<CHLO*> made;
  for (int i = 0; i < 10; ++i) {
    // The sides differ so that objects of one kind do not share a list: "Crate" (3 % 4 = 3) and
    // "Lever" (9 % 4 = 1) are both features, and each list must be empty once its one object is
    // deleted.
    HLOSpawnRecord r = Record(names[i], kinds[i], i % 4);
    made.push_back(manager_->CreateObject(r));
    ASSERT_NE(made.back(), nullptr) << names[i];
  }
  HLOSpawnRecord corpse = Record("", 0);
  corpse.kind = HLO_CORPSE;
  made.push_back(manager_->CreateObject(corpse));
  for (CHLO* o : made) {
    // Copied first, because the object can no longer be read after DeleteObject.
    const int side = o->Side, kind = o->Kind;
    manager_->DeleteObject(o);
    EXPECT_EQ(manager_->FirstActive(side, kind), nullptr);
  }
}

}  // namespace
