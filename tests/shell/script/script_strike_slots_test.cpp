// Slots 179-182 on the units level: items let fall where they are or from a
// point (a held one leaving its holder first), an item put at an object,
// and strikes called on a point through the program's strike list.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>

#include "foundation/memory/linear_buffer.h"
#include "foundation/time/timer.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "units/items/inventory_item.h"
#include "units/items/strike_list.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/objects/chlo.h"
#include "world/timing/timed_callback_list.h"

namespace {

const ScriptFunctionTable& StrikeSlots = g_ScriptFunctionTable;

class ScriptStrikeSlotsTest : public ScriptLevelTest {
 protected:
  void SetUp() override {
    ScriptLevelTest::SetUp();
    if (HasFatalFailure()) return;
    storage_ = std::make_unique<CLinearBuffer>(
        static_cast<std::uint32_t>(sizeof(TimedCallbackEntry) * CTimedCallbackList::kDefaultCapacity + 64), "test");
    ASSERT_TRUE(timed_.CreateEntries(storage_.get()));
    timed_.SetClocks(g_GameClock, g_RealClock);
    savedTimed_ = g_TimedCallbacks;
    g_TimedCallbacks = &timed_;
    g_StrikeList = &strikes_;
  }
  void TearDown() override {
    g_StrikeList = nullptr;
    g_TimedCallbacks = savedTimed_;
    ScriptLevelTest::TearDown();
  }

  std::unique_ptr<CLinearBuffer> storage_;
  CTimedCallbackList timed_;
  CTimedCallbackList* savedTimed_ = nullptr;
  StrikeList strikes_;
};

TEST_F(ScriptStrikeSlotsTest, AStrikeIsCalledOnlyWithAWeaponAndAPoint) {
  CInventoryItem* mortar = SpawnWorldItem(FindStats("Mortar", STATS_WEAPON), 0);
  ASSERT_NE(mortar, nullptr);
  const ScriptVec3 post{1300, 0, -300};
  const ScriptVec3 nowhere{std::numeric_limits<float>::quiet_NaN(), 0, 0};
  // Not a weapon, no point, an unknown id: nothing starts.
  StrikeSlots.StrikeCall(120, &post, -1);
  StrikeSlots.StrikeCall(mortar->Id, nullptr, -1);
  StrikeSlots.StrikeCall(mortar->Id, &nowhere, -1);
  StrikeSlots.StrikeCall(99999, &post, -1);
  EXPECT_FALSE(strikes_.AnyActive());

  StrikeSlots.StrikeCall(mortar->Id, &post, 100);  // credited to the rifleman
  ASSERT_TRUE(strikes_.AnyActive());
  EXPECT_EQ(strikes_.Record(0).weapon, mortar->Id);
  // The script's strike: eight shots, the first 8 s away, 449 ms apart.
  for (int i = 0; i < timed_.GetCapacity(); ++i) {
    TimedCallbackEntry* e = timed_.GetEntry(i);
    if (e->state != TIMED_CALLBACK_ARMED) continue;
    EXPECT_EQ(e->params[1], 8u);
    EXPECT_EQ(e->interval, 449u);
    EXPECT_EQ(e->start - g_GameClock->GetGameTime(), 8000u);
  }
}

TEST_F(ScriptStrikeSlotsTest, ItemsFallFromAPointOrWhereTheyAreAndAreReleasedByTheirHolder) {
  CHLO* rifle = Object(200);  // lying on crate A
  ASSERT_NE(rifle, nullptr);
  const ScriptVec3 above{0, 400, -800};
  StrikeSlots.ItemDropAt(200, &above);
  EXPECT_FLOAT_EQ(rifle->GetPosition().y, 400.0f) << "moved to the point first";
  RunFrames(60);
  const CVector3 at = rifle->GetPosition();
  EXPECT_LT(at.y, 30.0f) << "it fell to the flat ground";
  EXPECT_NEAR(at.x, 0.0f, 1.0f);
  EXPECT_NEAR(at.z, -800.0f, 1.0f);

  // A held weapon leaves the soldier's hands and falls where it is.
  auto* rifleman = static_cast<CHLOGrunt*>(Object(100));
  CInventoryItem* held = rifleman->itemInHand;
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(held->holder, rifleman);
  StrikeSlots.ItemDropInPlace(held->Id);
  EXPECT_EQ(held->holder, nullptr);
  EXPECT_NE(rifleman->itemInHand, held);
  RunFrames(60);
  EXPECT_LT(held->GetPosition().y, 30.0f);

  // Not an item: nothing moves.
  const CVector3 guard = Object(120)->GetPosition();
  StrikeSlots.ItemDropAt(120, &above);
  StrikeSlots.ItemDropInPlace(120);
  EXPECT_EQ(Object(120)->GetPosition().y, guard.y);
}

TEST_F(ScriptStrikeSlotsTest, AnItemIsPutAtAnotherObjectsPosition) {
  CHLO* pistol = Object(201);
  ASSERT_NE(pistol, nullptr);
  StrikeSlots.ItemPlaceAtObject(201, 120);
  const CVector3 a = pistol->GetPosition(), b = Object(120)->GetPosition();
  EXPECT_FLOAT_EQ(a.x, b.x);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.z, b.z);
  // At itself, at nothing, or a soldier put at an item: refused.
  const std::string before = WorldDump();
  StrikeSlots.ItemPlaceAtObject(201, 201);
  StrikeSlots.ItemPlaceAtObject(201, 99999);
  StrikeSlots.ItemPlaceAtObject(120, 201);
  EXPECT_EQ(WorldDump(), before);
}

}  // namespace
