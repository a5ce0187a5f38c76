// Features and buildings on records made here: armour, destruction with its
// event, the collapse of a building and its reset, and the destruction of a
// feature sent by the host and applied by a client, bit for bit.
#include "net/net_services.h"
#include "units/feature/feature.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/memory/memory_manager.h"
#include "net/bits/bit_stream.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp_layer.h"
#include "shell/stats/world_object_stats.h"
#include "shell/game/object_records.h"
#include "units/base/scenery_save_tails.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/damage/combat_statistics.h"
#include "units/feature/building.h"
#include "units/feature/feature_destroyed_msg.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/routes/repulsion.h"

namespace {

// Takes features and buildings through hits, collapse, network messages, saving and loading. They
// are made directly on the fixture's own records, which share one damage record, so a test sets
// the numbers it needs before it makes the object. Events gather in events_ and time moves only by
// SetTime: a building that is hit starts to collapse, and comes down when Think runs at its
// finalTime. The network tests make their features before the level starts, because the start
// gives them the indexes that messages carry.
char g_crateName[] = "TestCrate";
char g_houseName[] = "TestHouse";

class FeatureTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    // From here on raised events go into events_, which Raised reads.
    RecordEvents();
    // Health 100 and armour 10 are behind the numbers in the tests below: a hit of 60 takes 50, so
    // two of them destroy an object.
    damage_.Value2 = 100;  // health
    damage_.Value3 = 10;   // armour
    damage_.Distance4 = -1.0f;
    feature_.Head.Kind = 4;
    feature_.Head.Name = g_crateName;
    feature_.Damage = &damage_;
    structure_.Head.Kind = 3;
    structure_.Head.Name = g_houseName;
    structure_.Damage = &damage_;
  }
  void TearDown() override {
    // The host test hands in a vector that lives in its own body and is gone by now, so the queue
    // is let go of first.
    SetUnitMessageQueue(nullptr);
    MPLevelEnd();
    MPResetHooks();
    UnitsTestWorld::TearDown();
  }
  // Makes a feature without the factory, so the test's own record can be handed to the
  // constructor. The steps the factory and the manager would take are done here by hand.
  CHLOFeature* MakeFeature() {
    HLOSpawnRecord r;
    r.id = manager_->NextFreeId();
    r.kind = HLO_FEATURE;
    r.objectFlags = HLOF_ACTIVE;
    std::strcpy(r.statsName, g_crateName);
    MEM_OWNER();
    auto* f = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOFeature(r, &feature_);
    // Set before InsertObject, since the manager keeps its lists by side and kind.
    f->Kind = HLO_FEATURE;
    manager_->InsertObject(f);
    f->SetActive(1);
    return f;
  }
  // The same steps as MakeFeature, on the structure record. The new building belongs to the
  // manager once it is inserted and outlives the test body.
  CHLOBuilding* MakeBuilding() {
    HLOSpawnRecord r;
    r.id = manager_->NextFreeId();
    r.kind = HLO_BUILDING;
    std::strcpy(r.statsName, g_houseName);
    MEM_OWNER();
    auto* b = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOBuilding(r, &structure_);
    b->Kind = HLO_BUILDING;
    manager_->InsertObject(b);
    b->SetActive(1);
    return b;
  }
  // Gives the first two words of each event with this code, in the order raised: the id of what
  // was destroyed, then the id of the attacker or 0xFFFFFFFF for none.
  std::vector<std::vector<std::uint32_t>> Raised(std::uint32_t code) const {
    std::vector<std::vector<std::uint32_t>> out;
    for (const RaisedEvent& e : events_)
      if (e.code == code) out.push_back({e.words[0], e.words[1]});
    return out;
  }
  // The level starts in a network role: the units' lists builder numbers
  // the features.
  void StartNetworkLevel(int role) {
    // Filled in before MPLevelStart, which numbers the features by way of these services.
    EditNetServices([](NetServices& s) { FillUnitNetworkServices(&s.Game); });
    // Role 1 is the host, 2 a client and 0 no network game.
    MPSetTestRole(role);
    MPLevelStart();
  }
  // Both records below point to this one, so a change here reaches features and buildings made
  // afterwards.
  ObjectStats damage_{};
  FeatureStats feature_{};
  StructureStats structure_{};
};

TEST_F(FeatureTest, HitsLoseTheArmourAndOnlyWhatIsLeftHurts) {
  struct Case {
    float amount;
    float healthAfter;
  };
  // Armour 10 comes off first: 5 and 10 leave nothing to hurt with, 35 leaves 25 and so health 75.
  // A negative amount must not heal.
  for (const Case& c : {Case{5.0f, 100.0f}, Case{10.0f, 100.0f}, Case{-40.0f, 100.0f}, Case{35.0f, 75.0f}}) {
    // A new object for each amount, so that damage does not add up from case to case.
    CHLOFeature* f = MakeFeature();
    f->Hit(CVector3{0, 0, 1}, c.amount, nullptr);
    EXPECT_FLOAT_EQ(f->GetHealth(), c.healthAfter) << c.amount;
    CHLOBuilding* b = MakeBuilding();
    b->Hit(CVector3{0, 0, 1}, c.amount, nullptr);
    EXPECT_FLOAT_EQ(b->GetHealth(), c.healthAfter) << c.amount;
  }
  EXPECT_TRUE(Raised(kFeatureDestroyedEvent).empty());
}

TEST_F(FeatureTest, ADestroyedFeatureWithoutADamagedModelVanishesAndRaisesEventSevenOnce) {
  CHLOFeature* f = MakeFeature();
  CHLOFeature* other = MakeFeature();
  // 60 less the armour is 50, so this hit leaves health 50 and the next one brings it to exactly
  // 0, which already counts as destroyed.
  f->Hit(CVector3{0, 0, 1}, 60.0f, other);
  EXPECT_FALSE(f->IsDestroyed());
  f->Hit(CVector3{0, 0, 1}, 60.0f, other);
  EXPECT_TRUE(f->IsDestroyed());
  EXPECT_FLOAT_EQ(f->GetHealth(), 0.0f);
  EXPECT_EQ(f->Flags & HLOF_ACTIVE, 0u) << "no damaged model: it deactivates";
  f->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);  // a destroyed feature takes nothing more
  other->TakeDamage(500.0f, nullptr, 0);
  // The whole list is compared, so a second event for either feature, or the two in the wrong
  // order, fails.
  const std::vector<std::vector<std::uint32_t>> want = {
      {static_cast<std::uint32_t>(f->Id), static_cast<std::uint32_t>(other->Id)},
      {static_cast<std::uint32_t>(other->Id), 0xFFFFFFFFu}};
  EXPECT_EQ(Raised(kFeatureDestroyedEvent), want);
}

TEST_F(FeatureTest, ABuildingCollapsesForSixHundredToAThousandMillisecondsIgnoringHits) {
  // The length of a collapse may differ from one to the next, so several are tried, each with its
  // events cleared and the clock back at 10000.
  for (int run = 0; run < 5; ++run) {
    events_.clear();
    SetTime(10000);
    CHLOBuilding* b = MakeBuilding();
    b->Hit(CVector3{0, 0, 1}, 200.0f, nullptr);
    ASSERT_TRUE(b->IsCollapsing());
    ASSERT_EQ(Raised(kBuildingDestroyedEvent).size(), 1u);
    EXPECT_EQ(Raised(kBuildingDestroyedEvent)[0][1], 0xFFFFFFFFu);
    EXPECT_GE(b->finalTime, 10600u);
    EXPECT_LE(b->finalTime, 11000u);
    // One millisecond early: neither the further hit nor Think may end the collapse or start a
    // second one.
    SetTime(b->finalTime - 1);
    b->Hit(CVector3{0, 0, 1}, 200.0f, nullptr);
    b->Think();
    EXPECT_TRUE(b->IsCollapsing()) << "not before its time";
    EXPECT_NE(b->Flags & HLOF_ACTIVE, 0u);
    // The time itself is enough; Think need not run later than finalTime.
    SetTime(b->finalTime);
    b->Think();
    EXPECT_FALSE(b->IsCollapsing());
    EXPECT_EQ(b->Flags & HLOF_ACTIVE, 0u) << "no damaged model: it deactivates";
    EXPECT_EQ(Raised(kBuildingDestroyedEvent).size(), 1u) << "event 5 once, when the collapse starts";
    // Brings back full health and the building flag, and ends the collapsed state, so the same
    // object can be destroyed a second time.
    b->Reset();
    EXPECT_FLOAT_EQ(b->GetHealth(), 100.0f);
    EXPECT_FALSE(b->IsCollapsing());
    EXPECT_NE(b->Flags & kBuildingObjectFlag, 0u);
    // Whole again, it collapses again.
    b->Hit(CVector3{0, 0, 1}, 200.0f, nullptr);
    EXPECT_TRUE(b->IsCollapsing());
    EXPECT_EQ(Raised(kBuildingDestroyedEvent).size(), 2u);
  }
}

TEST_F(FeatureTest, TheFriendlySoldierWhoBringsAFeatureOrABuildingDownGainsItsExperiencePoints) {
  ASSERT_TRUE(LoadStats());
  // The points each object is worth, set before any is made.
  feature_.Value7 = 40;
  structure_.Value7 = 40;
  CHLOGrunt* own = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* enemy = MakeSoldier("SquadRifleman", 1);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(enemy, nullptr);
  own->experiencePoints = enemy->experiencePoints = 0;
  MakeFeature()->Hit(CVector3{0, 0, 1}, 60.0f, own);  // hurt, still standing
  EXPECT_EQ(own->experiencePoints, 0);
  struct Case {
    CHLOGrunt* attacker;
    bool building;
    int ownPoints;
  };
  int expected = 0;
  // Run in this order the soldier's expected total goes 40, 40, 80, 80: the enemy's kills add
  // nothing to it.
  for (const Case& c : {Case{own, false, 40}, Case{enemy, false, 0}, Case{own, true, 40}, Case{enemy, true, 0}}) {
    expected += c.ownPoints;
    if (c.building) {
      // The blow that starts a collapse gives nothing, nor does its end
      // (which has no attacker); a building destroyed at once by a soldier does.
      CHLOBuilding* b = MakeBuilding();
      const std::int32_t before = own->experiencePoints;
      b->Hit(CVector3{0, 0, 1}, 500.0f, c.attacker);
      SetTime(b->finalTime);
      b->Think();
      EXPECT_FALSE(b->IsCollapsing());
      EXPECT_EQ(own->experiencePoints, before);
      // The last argument 1 brings the building down at once, without a collapse, so the attacker
      // is still known when the points are given.
      MakeBuilding()->Destroy(500.0f, c.attacker, 1);
    } else {
      MakeFeature()->Hit(CVector3{0, 0, 1}, 500.0f, c.attacker);
    }
    // A tenth of the total either way is allowed: 4 points at 40 and 8 at 80.
    EXPECT_NEAR(own->experiencePoints, expected, expected / 10) << "the difficulty scales the points";
    EXPECT_EQ(enemy->experiencePoints, 0);
  }
  EXPECT_GT(own->experiencePoints, 0);
}

// A fallen feature or building changes the ways through the level: every
// soldier walking a route asks for it again, over the world as it now is.
TEST_F(FeatureTest, ASoldierOnARouteAsksForItAgainWhenAFeatureOrABuildingFalls) {
  ASSERT_TRUE(LoadStats());
  CHLOGrunt* walking = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* guard = MakeSoldier("SquadRifleman", 1);
  CHLOGrunt* holding = MakeSoldier("SquadRifleman", 0);
  ASSERT_TRUE(walking != nullptr && guard != nullptr && holding != nullptr);
  // The two walkers are on different sides, while the third soldier has a different action and
  // must be left out.
  walking->action = guard->action = ACTION_FOLLOW_ROUTE;
  holding->action = ACTION_HOLD_POSITION;
  walking->routeDestination = CVector3{500.0f, 0.0f, 700.0f};
  walking->routeTolerance = 40;
  for (const bool building : {false, true}) {
    SCOPED_TRACE(building ? "building" : "feature");
    // Cleared on each pass, so the building has to cause a request of its own and cannot pass on
    // the one the feature left.
    for (CHLOGrunt* s : {walking, guard, holding}) s->pendingRoute = 0;
    if (building) {
      CHLOBuilding* b = MakeBuilding();
      // Set before the hit, because finalTime is counted from the current time.
      SetTime(10000);
      b->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);
      ASSERT_TRUE(b->IsCollapsing());
      EXPECT_EQ(walking->pendingRoute, 0u) << "still standing while it collapses";
      SetTime(b->finalTime);
      b->Think();
      ASSERT_FALSE(b->IsCollapsing());
    } else {
      CHLOFeature* f = MakeFeature();
      f->Hit(CVector3{0, 0, 1}, 60.0f, nullptr);
      EXPECT_EQ(walking->pendingRoute, 0u) << "a hurt feature changes nothing";
      f->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);
      ASSERT_TRUE(f->IsDestroyed());
    }
    EXPECT_EQ(walking->pendingRoute, 1u);
    EXPECT_EQ(guard->pendingRoute, 1u) << "of another side too";
    EXPECT_EQ(holding->pendingRoute, 0u) << "a soldier on no route keeps still";
    EXPECT_FLOAT_EQ(walking->pendingRouteDestination.z, 700.0f) << "the same destination, asked again";
    EXPECT_EQ(walking->pendingRouteTolerance, 40);
  }
  // A saved game's fallen scenery is put back as it was: no route is asked again.
  walking->pendingRoute = 0;
  MakeFeature()->ApplyDamage(500.0f, nullptr, 0, 1);
  MakeBuilding()->Destroy(500.0f, nullptr, 1);
  EXPECT_EQ(walking->pendingRoute, 0u);
}

TEST_F(FeatureTest, TheHostSendsTheDestroyedFeaturesIndexInFifteenBits) {
  std::vector<CHLOFeature*> features;
  // Made before the level starts, so that they are numbered in this order from 0.
  for (int i = 0; i < 6; ++i) features.push_back(MakeFeature());
  std::vector<UnitSentMessage> sent;
  SetUnitMessageQueue(&sent);
  StartNetworkLevel(1);
  ASSERT_EQ(MPGetObjectIndex(features[5], kFeatureReplicationList), 5);
  damage_.Distance4 = 2.0f;  // it explodes
  damage_.Value5 = 1;
  // The feature was made before damage_ was changed, so its values are read again from the record.
  features[5]->values = ReadFeatureRecord(&feature_);
  features[5]->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);
  ASSERT_EQ(sent.size(), 1u);
  // flag 0, type 28, index 5, exploded 1; from the least significant bit.
  EXPECT_EQ(sent[0].bits, 15u);
  // Type 28 shifted by 1 is 0x38, index 5 shifted by 6 is 0x140 and exploded shifted by 14 is
  // 0x4000. Together they make 0x4178, sent low byte first.
  EXPECT_EQ(sent[0].bytes, (std::vector<std::uint8_t>{0x78, 0x41}));
  features[4]->Hit(CVector3{0, 0, 1}, 60.0f, nullptr);
  EXPECT_EQ(sent.size(), 1u) << "a hit that destroys nothing sends nothing";
}

// The host's stream, recorded, destroys the same feature on a client, and
// only it: a client's own hits change nothing.
TEST_F(FeatureTest, OnAClientOnlyTheHostsMessageDestroysAFeature) {
  std::vector<CHLOFeature*> features;
  for (int i = 0; i < 4; ++i) features.push_back(MakeFeature());
  StartNetworkLevel(2);
  // This hit would destroy the feature on the host; a client must wait for the message.
  features[2]->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);
  EXPECT_FALSE(features[2]->IsDestroyed());
  // 28 shifted by 1 is 0x38 and 2 shifted by 6 is 0x80, together 0xB8.
  const std::uint8_t index2[2] = {0xB8, 0x00};  // flag 0, type 28, index 2, not exploded
  EXPECT_TRUE(DispatchUnitMessage(index2, sizeof index2, 15));
  EXPECT_TRUE(features[2]->IsDestroyed());
  for (int i : {0, 1, 3}) EXPECT_FALSE(features[i]->IsDestroyed()) << i;
  ASSERT_EQ(Raised(kFeatureDestroyedEvent).size(), 1u);
  EXPECT_EQ(Raised(kFeatureDestroyedEvent)[0][1], 0xFFFFFFFFu) << "no attacker";
}

TEST_F(FeatureTest, ABadFeatureMessageIsIgnoredWithNothingChanged) {
  std::vector<CHLOFeature*> features;
  for (int i = 0; i < 3; ++i) features.push_back(MakeFeature());
  StartNetworkLevel(2);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits;
  };
  // The bytes follow the same layout. Index 200 shifted by 6 is 0x3200, which with 0x38 gives
  // 0x38, 0x32, though the level has three features. The 14-bit row names feature 1, which exists,
  // but stops before the exploded bit. 0x39 differs from a feature message in its lowest bit, the
  // flag.
  const Case cases[] = {
      {"unknown index 200", {0x38, 0x32}, 15},
      {"cut after the type", {0x38}, 6},
      {"the flag bit past the end", {0x78, 0x00}, 14},
      {"a system message", {0x39, 0x00}, 15},
      {"empty", {}, 0},
  };
  for (const Case& c : cases) {
    // The result is not looked at: what counts is that no feature falls and no event is raised.
    DispatchUnitMessage(c.bytes.data(), c.bytes.size(), c.bits);
    for (CHLOFeature* f : features) EXPECT_FALSE(f->IsDestroyed()) << c.what;
  }
  EXPECT_TRUE(Raised(kFeatureDestroyedEvent).empty());
  // On the host a feature message is read and not applied.
  MPSetTestRole(1);
  const std::uint8_t index0[2] = {0x38, 0x00};
  // The message is well formed and names a real feature, so it is read with success, yet the host
  // decides for itself and leaves the feature standing.
  EXPECT_TRUE(DispatchUnitMessage(index0, sizeof index0, 15));
  EXPECT_FALSE(features[0]->IsDestroyed());
}

TEST_F(FeatureTest, AMessageRoundTripsThroughItsWriterAndReader) {
  // The lowest and highest index that fit in 8 bits, with some between.
  for (int index : {0, 1, 127, 255}) {
    for (std::uint32_t exploded : {0u, 1u}) {
      FeatureDestroyedMsg out;
      out.featureIndex = index;
      out.exploded = exploded;
      CBitStream s;
      ASSERT_TRUE(out.Write(s));
      ASSERT_TRUE(s.Begin(CBitStream::MODE_READ));
      // Starting values that differ from the expected ones, so a read that stores nothing is
      // noticed.
      std::uint32_t flag = 9, type = 0;
      // Write puts the flag and the type in front, but Read starts after them, so they must be
      // taken off the stream here first.
      ASSERT_TRUE(s.ReadBits(&flag, 1) && s.ReadBits(&type, 5));
      EXPECT_EQ(flag, 0u);
      EXPECT_EQ(type, kFeatureDestroyedMessage);
      FeatureDestroyedMsg in;
      ASSERT_TRUE(in.Read(s));
      EXPECT_EQ(in.featureIndex, index);
      EXPECT_EQ(in.exploded, exploded);
    }
  }
  FeatureDestroyedMsg tooBig;
  // The first index that does not fit. Write must refuse it, since cut to 8 bits it would name
  // feature 0.
  tooBig.featureIndex = 256;
  CBitStream s;
  EXPECT_FALSE(tooBig.Write(s)) << "an index needs 8 bits";
}

}  // namespace

namespace {

// A saved game keeps the scenery's health: a destroyed crate and dump are
// destroyed again on load without a second event; whole ones take their
// saved health back.
TEST_F(FeatureTest, SavedHealthComesBackAndTheDestroyedStayDestroyedWithoutAnEvent) {
  InstallScenerySaveTails();
  CHLOFeature* crate = MakeFeature();
  CHLOBuilding* house = MakeBuilding();
  crate->Hit(CVector3{0, 0, 1}, 30.0f, nullptr);
  house->Hit(CVector3{0, 0, 1}, 50.0f, nullptr);
  // Both records go into one buffer and must be loaded in the order they were saved.
  ByteWriter whole;
  SaveObject(crate, whole);
  SaveObject(house, whole);
  // A building's record is as long as a feature's.
  EXPECT_EQ(whole.Data().size(), 2 * SaveRecordSize(HLO_FEATURE));
  CHLOFeature* other = MakeFeature();
  CHLOBuilding* otherHouse = MakeBuilding();
  // The object loaded into takes the id of the one saved.
  other->Id = crate->Id;
  otherHouse->Id = house->Id;
  ByteReader in(whole.Data().data(), whole.Data().size());
  ASSERT_TRUE(LoadObject(other, in));
  ASSERT_TRUE(LoadObject(otherHouse, in));
  // A hit of 30 takes 20 after armour and leaves 80; the house's 50 takes 40 and leaves 60.
  EXPECT_FLOAT_EQ(other->GetHealth(), 80.0f);
  EXPECT_FLOAT_EQ(otherHouse->GetHealth(), 60.0f);
  crate->Hit(CVector3{0, 0, 1}, 500.0f, nullptr);
  ByteWriter gone;
  SaveObject(crate, gone);
  // The hit above raised its own event, which must not be mistaken for one from the load.
  events_.clear();
  ByteReader again(gone.Data().data(), gone.Data().size());
  ASSERT_TRUE(LoadObject(other, again));
  EXPECT_TRUE(other->IsDestroyed());
  EXPECT_TRUE(events_.empty()) << "a load raises no event";
}

// A building's saved health destroys it on load only when it lost health in
// play: one whose record gives it none cannot be hit and stands again.
TEST_F(FeatureTest, ALoadDestroysOnlyABuildingThatLostItsHealth) {
  InstallScenerySaveTails();
  struct Case {
    const char* what;
    std::uint16_t recordHealth;
    bool killed;  // destroyed as a script's kill does (its health plus 1)
    bool destroyed;
  } cases[] = {{"no health, only hit", 0, false, false},
               {"health, killed", 100, true, true},
               {"health, hit", 100, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Changed before MakeBuilding, so the saved building and the one loaded into both start with
    // this health.
    damage_.Value2 = c.recordHealth;
    CHLOBuilding* house = MakeBuilding();
    // With health 100 this leaves 60; with none it must not start a collapse.
    house->Hit(CVector3{0, 0, 1}, 50.0f, nullptr);
    if (c.killed) house->Destroy(house->GetHealth() + 1.0f, nullptr, 1);
    ByteWriter out;
    SaveObject(house, out);
    CHLOBuilding* loaded = MakeBuilding();
    loaded->Id = house->Id;
    ByteReader in(out.Data().data(), out.Data().size());
    ASSERT_TRUE(LoadObject(loaded, in));
    EXPECT_EQ((loaded->Flags & HLOF_ACTIVE) == 0, c.destroyed);
    if (c.destroyed) {
      EXPECT_LE(loaded->GetHealth(), 0.0f);
    } else {
      // Exactly equal, since the health is stored and read back and not worked out again.
      EXPECT_EQ(loaded->GetHealth(), house->GetHealth());
    }
  }
}

// The ladders of a building's instance are climbable until the building
// comes down: from then on the nearest ladder end is searched among the
// ladders of everything else, while the collapse itself changes nothing.
TEST_F(FeatureTest, ADestroyedBuildingsLaddersAreNoLongerOffered) {
  CLadderTable table;
  CEnvInstance houseInstance, shedInstance;
  CHLOBuilding* house = nullptr;
  // The building lives on in the manager after the test: it lets go of the
  // instance made here, and the game's table comes back.
  struct Restore {
    // A reference, because the building is made only later: the destructor must see the pointer as
    // it is at the end of the test.
    CHLOBuilding*& building;
    CLadderTable* table;
    ~Restore() {
      if (building != nullptr) building->Instance = nullptr;
      g_LadderTable = table;
    }
  } restore{house, g_LadderTable};
  g_LadderTable = &table;
  LadderEntry houseLadder{CVector3{0, 0, 0}, CVector3{0, 300, 0}, 0.0f, &houseInstance, 0};
  LadderEntry shedLadder{CVector3{500, 0, 0}, CVector3{500, 300, 0}, 0.0f, &shedInstance, 0};
  // The order gives the slot numbers checked below: the house's ladder is 0 and the shed's is 1.
  ASSERT_EQ(table.Add(houseLadder), 1);
  ASSERT_EQ(table.Add(shedLadder), 1);
  SetTime(10000);
  house = MakeBuilding();
  house->Instance = &houseInstance;
  const CVector3 atTheHouse{10, 0, 0};
  LadderEnd end;
  // The building starts to collapse but keeps its instance, so its ladder, 10 away, is still the
  // nearest.
  house->Hit(CVector3{0, 0, 1}, 200.0f, nullptr);
  ASSERT_TRUE(house->IsCollapsing());
  table.FindNearestEnd(atTheHouse, &end);
  EXPECT_EQ(end.Ladder, 0) << "still standing while it collapses";
  SetTime(house->finalTime);
  house->Think();
  ASSERT_FALSE(house->IsCollapsing());
  // With the house's ladder out, the nearest end is the shed's foot: 500 less 10 is 490.
  EXPECT_FLOAT_EQ(table.FindNearestEnd(atTheHouse, &end), 490.0f);
  EXPECT_EQ(end.Ladder, 1);
  EXPECT_EQ(end.End, 0);
  EXPECT_EQ(table.Count, 2u) << "the slot stays until the level ends";
  EXPECT_EQ(table.Entries[1].Flags, 0u) << "the shed's ladder stays";
}

TEST_F(FeatureTest, EachBuildingMadeIsCountedButNotInANetworkGame) {
  CCombatStatistics record;
  // The counter is a local object, so the global pointer is cleared again at the end of the test.
  g_CombatStatistics = &record;
  ResetGameStatistics();
  MakeBuilding();
  MakeBuilding();
  MakeFeature();
  EXPECT_EQ(GameStatisticCount(STAT_BUILDINGS_CREATED), 2u) << "buildings only";
  EXPECT_STREQ(GameStatisticName(STAT_BUILDINGS_CREATED), "Buildings Created");
  // Role 1 makes this a network game for just the one building, which must leave the count at 2.
  MPSetTestRole(1);
  MakeBuilding();
  MPSetTestRole(0);
  EXPECT_EQ(GameStatisticCount(STAT_BUILDINGS_CREATED), 2u) << "not counted in a network game";
  g_CombatStatistics = nullptr;
}

}  // namespace
