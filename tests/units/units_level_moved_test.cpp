// What a soldier does by whether he moved out of his range in the world's
// update pass, on the units level through its own frame: his quad-tree leaf
// word is refreshed in the frames he walks, so it follows him across the
// leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/quad_tree.h"

namespace {

class UnitsLevelMovedTest : public UnitsLevelTest {
 protected:
  // Only this soldier stays in the world, his own fighting off: nobody
  // meets, follows or fights him.
  CHLOGrunt* Alone(int id) {
    CHLOGrunt* s = Soldier(id);
    if (s == nullptr) return nullptr;
    for (CHLOGrunt* other : Soldiers())
      if (other != s && (other->Flags & HLOF_ACTIVE) != 0) g_HLOManager->DeactivateObject(other);
    s->unitFlags &= ~UNITF_AI_ON;
    return s;
  }
};

TEST_F(UnitsLevelMovedTest, ASoldiersQuadTreeLeafFollowsHimAcrossTheLeavesHeWalks) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_QuadTree, nullptr);
  CHLOGrunt* s = Alone(121);
  ASSERT_NE(s, nullptr);
  const CVector3 from = s->GetPosition();
  s->order = FOLLOW_ROUTE;
  s->SetAction(ACTION_HOLD_POSITION);
  ASSERT_EQ(s->RouteTo(CVector3{from.x + 4000.0f, from.y, from.z + 3000.0f}, 0), 1);
  std::set<const void*> leavesWalked;
  int walkedFrames = 0, wrongLeaf = 0;
  for (int f = 0; f < 300; ++f) {
    const CVector3 before = s->GetPosition();
    RunFrames(1);
    const CVector3 after = s->GetPosition();
    if (std::hypot(after.x - before.x, after.y - before.y, after.z - before.z) <= 2.0f) continue;
    ++walkedFrames;
    const void* under = g_QuadTree->FindLeaf(after);
    leavesWalked.insert(under);
    if (s->quadLeaf != under) {
      ++wrongLeaf;
      ADD_FAILURE() << "frame " << f << ": his leaf word is not the leaf under him at (" << after.x << ", " << after.z
                    << ")";
      if (wrongLeaf > 3) break;
    }
  }
  EXPECT_GT(walkedFrames, 60) << "he walked his route";
  EXPECT_GE(leavesWalked.size(), 3u) << "he crossed leaves";
  EXPECT_EQ(wrongLeaf, 0);
}

}  // namespace
