// Movers on records made here: raising and lowering over the duration, the
// restart of a move by a request, the script's refusal while moving, and
// the hit report that needs a known hitter.
#include "units/mover/mover.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/memory/memory_manager.h"
#include "shell/script/script_scenery_slots.h"
#include "shell/stats/world_object_stats.h"
#include "units/base/unit_events.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace script_slot {
std::int32_t UnitIsCivilian(std::int32_t id);
}

namespace {

char g_targetName[] = "TestTarget";

class MoverTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    RecordEvents();
  }
  // A target that swings up by 90 degrees of pitch over 1000 ms, lowered.
  CHLOMover* Make(std::uint32_t flags = MOVERF_LOWERED) {
    auto t = std::make_unique<TargetStats>();
    t->Head.Kind = 21;
    t->Head.Name = g_targetName;
    t->Floats4To9[1] = 100.0f;
    t->Floats4To9[3] = 90.0f;
    t->Values10To11[0] = static_cast<std::int32_t>(flags);
    t->Values10To11[1] = 1000;
    records_.push_back(std::move(t));
    HLOSpawnRecord r;
    r.id = manager_->NextFreeId();
    r.kind = HLO_MOVER;
    std::strcpy(r.statsName, g_targetName);
    MEM_OWNER();
    auto* m = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLOMover(r, records_.back().get());
    m->Kind = HLO_MOVER;
    manager_->InsertObject(m);
    return m;
  }
  float At(std::uint32_t ms, CHLOMover* m) {
    SetTime(ms);
    m->Update();
    return m->RaisedFraction();
  }
  int Touches() const {
    int n = 0;
    for (const RaisedEvent& e : events_) n += e.code == kMoverTouchedEvent;
    return n;
  }
  std::vector<std::unique_ptr<TargetStats>> records_;
};

TEST_F(MoverTest, RaisesAndLowersOverItsDuration) {
  CHLOMover* m = Make();
  EXPECT_FLOAT_EQ(m->raisedPosition.y, 100.0f);
  EXPECT_FALSE(m->IsTargetable());
  SetTime(0);
  m->SetState(0);
  EXPECT_TRUE(m->IsTargetable());
  EXPECT_NEAR(At(250, m), 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(At(1000, m), 1.0f);
  EXPECT_FALSE(m->IsMoving());
  m->SetState(1);
  EXPECT_NEAR(At(1750, m), 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(At(2000, m), 0.0f);
  EXPECT_FALSE(m->IsMoving());
}

// Unlike a door, a request during a move starts the move again from its
// beginning: the pose jumps to the start of the new move.
TEST_F(MoverTest, ARequestDuringAMoveRestartsItFromItsBeginning) {
  struct Case {
    int request;
    float fractionAfter;  // just after the request, at 500 ms
    float fractionAt1000;
  };
  for (const Case& c : {Case{1, 1.0f, 0.5f}, Case{7, 0.0f, 0.5f}, Case{0, 0.5f, 1.0f}}) {
    CHLOMover* m = Make();
    SetTime(0);
    m->SetState(0);
    ASSERT_NEAR(At(500, m), 0.5f, 1e-4f);
    m->SetState(c.request);
    EXPECT_NEAR(At(500, m), c.fractionAfter, 1e-4f) << c.request;
    EXPECT_NEAR(At(1000, m), c.fractionAt1000, 1e-4f) << c.request;
  }
}

TEST_F(MoverTest, TheScriptIgnoresAMovingMoverAndSetsFlagsByMask) {
  CHLOMover* m = Make();
  SetTime(0);
  script_slot::MoverSetState(m->Id, 1);
  EXPECT_TRUE(m->IsMoving());
  script_slot::MoverSetState(m->Id, 0);
  EXPECT_TRUE(m->IsTargetable()) << "still raising";
  At(1000, m);
  script_slot::MoverSetState(m->Id, 0);
  EXPECT_TRUE(m->IsLowered());
  script_slot::MoverSetFlags(m->Id, MOVERF_LOWERED | MOVERF_MOVING, 0);
  EXPECT_EQ(m->flagWord, 0u);
  script_slot::MoverSetState(m->Id + 50, 1);  // no such mover: nothing
}

TEST_F(MoverTest, TheScriptsCivilianBitMakesTheMoverACivilian) {
  CHLOMover* m = Make();
  EXPECT_EQ(script_slot::UnitIsCivilian(m->Id), 0);
  script_slot::MoverSetFlags(m->Id, MOVERF_CIVILIAN, MOVERF_CIVILIAN);
  EXPECT_EQ(script_slot::UnitIsCivilian(m->Id), 1);
  EXPECT_TRUE(m->IsLowered()) << "the other bits stay";
  script_slot::MoverSetFlags(m->Id, MOVERF_CIVILIAN, 0);
  EXPECT_EQ(script_slot::UnitIsCivilian(m->Id), 0);
}

TEST_F(MoverTest, AHitIsReportedOnlyWithAKnownHitterAndDoesNoDamage) {
  ASSERT_TRUE(LoadStats());
  ASSERT_TRUE(LoadRules());
  CHLOMover* m = Make(0);
  CHLOGrunt* shooter = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(shooter, nullptr);
  shooter->Id = manager_->NextFreeId();
  m->Hit(CVector3{0, 0, 1}, 50.0f, nullptr);
  EXPECT_EQ(Touches(), 0);
  // An object the level does not hold is not a known hitter.
  HLOSpawnRecord r;
  r.id = 9999;
  CHLO stranger(r, nullptr);
  m->Hit(CVector3{0, 0, 1}, 50.0f, &stranger);
  EXPECT_EQ(Touches(), 0);
  m->Hit(CVector3{0, 0, 1}, 50.0f, shooter);
  m->OnProjectileHit(shooter);
  ASSERT_EQ(Touches(), 2);
  EXPECT_EQ(events_.back().words[0], static_cast<std::uint32_t>(m->Id));
  EXPECT_EQ(events_.back().words[1], static_cast<std::uint32_t>(shooter->Id));
  // Without a plug-in bound nothing is raised.
  SetUnitEventHandler(nullptr);
  m->Hit(CVector3{0, 0, 1}, 50.0f, shooter);
  EXPECT_EQ(Touches(), 2);
}

}  // namespace
