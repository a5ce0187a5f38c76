// The units' replication lists as a network level's start numbers them:
// a list holds at most what its messages can index (16 soldiers in the state
// message's four bits); a longer one is reported once and the objects past
// the field are left out, never named by another's index.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/bits/bit_stream.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp/multiplayer.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "platform/win32/debug_output.h"
#include "units/base/unit_network.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"

namespace {

std::vector<std::string> g_replicationTraces;
void CaptureReplicationTrace(const char* text, void*) { g_replicationTraces.push_back(text); }

class UnitReplicationListsTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    EditNetServices([](NetServices& s) { FillUnitNetworkServices(&s.Game); });
    MPSetTestRole(1);
    g_replicationTraces.clear();
    SetDebugOutputHook(CaptureReplicationTrace, nullptr);
    SetUnitMessageQueue(&sent_);
  }
  void TearDown() override {
    SetUnitMessageQueue(nullptr);
    SetDebugOutputHook(nullptr, nullptr);
    MPSetTestRole(0);
    MPCurrent()->lists_.Clear();
    MPResetHooks();
    UnitsTestWorld::TearDown();
  }
  // `count` soldiers with the ids from `firstId` down, on both sides.
  std::vector<CHLOGrunt*> MakeSoldiers(int count, int firstId) {
    std::vector<CHLOGrunt*> made;
    for (int i = 0; i < count; ++i) {
      HLOSpawnRecord r = SoldierRecord(i % 2 == 0 ? "SquadRifleman" : "EnemyGuard", i % 2);
      r.id = firstId - i;
      made.push_back(static_cast<CHLOGrunt*>(manager_->CreateObject(r)));
      EXPECT_NE(made.back(), nullptr) << r.id;
    }
    return made;
  }
  static int ListReports() {
    return static_cast<int>(std::count_if(g_replicationTraces.begin(), g_replicationTraces.end(),
                                          [](const std::string& t) { return t.find("Replication list") == 0; }));
  }
  std::vector<UnitSentMessage> sent_;
};

TEST_F(UnitReplicationListsTest, SoldiersPastTheStateMessagesIndexAreReportedAtLevelStartAndNeverSent) {
  struct Case {
    int soldiers;
    int reports;
  } cases[] = {{16, 0}, {18, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soldiers);
    for (int side = 0; side < manager_->Sides(); ++side)
      while (CHLO* o = manager_->FirstActive(side, HLO_GRUNT)) manager_->DeleteObject(o);
    g_replicationTraces.clear();
    const std::vector<CHLOGrunt*> soldiers = MakeSoldiers(c.soldiers, 300);
    MPLevelStart();
    EXPECT_EQ(ListReports(), c.reports);
    if (c.reports > 0) {
      EXPECT_TRUE(std::any_of(g_replicationTraces.begin(), g_replicationTraces.end(), [](const std::string& t) {
        return t.find("Replication list 1 holds 18 objects: only the first 16 are replicated") == 0;
      }));
    }
    ASSERT_EQ(MPCurrent()->lists_.Count(kSoldierReplicationList), 16);
    // Numbered by id: the lowest ids take the indexes 0..15 in order; the
    // highest two of eighteen have none.
    const int lowest = 300 - c.soldiers + 1;
    for (CHLOGrunt* s : soldiers) {
      const int index = MPGetObjectIndex(s, kSoldierReplicationList);
      const int expected = s->Id - lowest < 16 ? s->Id - lowest : -1;
      EXPECT_EQ(index, expected) << "soldier " << s->Id;
      // Every replicated soldier sends its first state (a full refresh) under
      // its own index; one left out sends nothing.
      sent_.clear();
      EXPECT_EQ(s->SendState(0), expected >= 0) << "soldier " << s->Id;
      if (expected < 0) {
        EXPECT_TRUE(sent_.empty());
        continue;
      }
      ASSERT_EQ(sent_.size(), 1u);
      CBitStream stream;
      stream.Begin(CBitStream::MODE_WRITE);
      stream.ImportBytes(sent_[0].bytes.data(), sent_[0].bytes.size(), sent_[0].bits);
      stream.End();
      stream.Begin(CBitStream::MODE_READ);
      std::uint32_t flag = 0, type = 0;
      ASSERT_TRUE(stream.ReadBits(&flag, 1) && stream.ReadBits(&type, 5));
      EXPECT_EQ(type, static_cast<std::uint32_t>(GMT_GRUNT_STATE));
      GruntStateMsg m;
      ASSERT_TRUE(m.Read(stream));
      EXPECT_EQ(m.index, static_cast<std::uint32_t>(expected));
    }
  }
}

}  // namespace
