// The whole program headless on the units level, every side at peace, the
// fire button of a recorded input script held from frame 20: the laser
// designator in the player's soldier's hand comes up to his eyes and stays
// there while he stands on his place, and a charge in hand is knelt to and
// set; while something carries him off his place between the world's passes
// neither is used.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/stats_kind.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"

namespace {

struct StillHandRun {
  // What the test sets up.
  const char* item = "Designator";
  int itemKind = STATS_LASER_DESIGNATOR;
  bool carried = false;
  // What the run saw.
  std::int32_t itemId = -1;
  bool inHand = false;
  int firstRaise = -1;      // first frame the upper body raised the optics
  int holdingFrames = 0;    // frames held up to his eyes
  int plantingFrames = 0;   // frames knelt setting a charge
  int upperBodyAtEnd = -1;  // after the button went up
};
StillHandRun g_still;

void WatchTheStillHand(int frame) {
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  CHLOGrunt* s = p->Soldier;
  if (g_still.itemId < 0) {
    s->unitFlags |= UNITF_INVULNERABLE;
    g_still.itemId = GiveNewItem(s, g_still.item, g_still.itemKind);
    g_still.inHand = PutInHand(s, g_still.itemId);
    return;
  }
  if (s->upperBodyState == UB_BINOCULARS_RAISE && g_still.firstRaise < 0) g_still.firstRaise = frame;
  if (s->upperBodyState == UB_BINOCULARS) ++g_still.holdingFrames;
  if (s->movementState == MS_PLANT_CHARGE) ++g_still.plantingFrames;
  g_still.upperBodyAtEnd = s->upperBodyState;
  // Carried 20 units along before the next pass (as a push or a lift would).
  if (g_still.carried && frame >= 10) {
    CVector3 at = s->GetPosition();
    at.x += 20.0f;
    s->PlaceAt(at, 0, 1, 0, 0);
  }
}

class HandItemStillRun : public UnitsLevelRun {
 protected:
  void Run(const StillHandRun& setup, const std::string& script, int frames) {
    g_still = setup;
    SkipUnseenFrames(true);
    atPeace_ = true;
    RunUnitsLevel(script, frames, WatchTheStillHand, nullptr);
    ASSERT_GE(g_still.itemId, 0) << g_still.item << " could not be made";
    ASSERT_TRUE(g_still.inHand) << g_still.item << " is not in hand";
  }
};

TEST_F(HandItemStillRun, TheDesignatorComesUpToHisEyesOnlyWhileHeStandsOnHisPlace) {
  struct Case {
    bool carried;
    bool raised;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.carried ? "carried along" : "standing");
    StillHandRun setup;
    setup.carried = c.carried;
    // The raise plays the whole of its animation (some 50 frames) before
    // he holds it at his eyes.
    Run(setup, "20 mousedown 0\n100 mouseup 0\n", 130);
    if (c.raised) {
      EXPECT_GE(g_still.firstRaise, 18) << "not before the button";
      EXPECT_LE(g_still.firstRaise, 26) << "raised as the button goes down";
      EXPECT_GT(g_still.holdingFrames, 15) << "held up to his eyes while the button is down";
      EXPECT_NE(g_still.upperBodyAtEnd, UB_BINOCULARS) << "lowered once it is up";
    } else {
      EXPECT_EQ(g_still.firstRaise, -1);
      EXPECT_EQ(g_still.holdingFrames, 0);
    }
  }
}

TEST_F(HandItemStillRun, AChargeInHandIsKneltToAndSetOnlyWhileHeStandsOnHisPlace) {
  for (bool carried : {false, true}) {
    SCOPED_TRACE(carried ? "carried along" : "standing");
    StillHandRun setup;
    setup.item = "C4";
    setup.itemKind = STATS_WEAPON;
    setup.carried = carried;
    Run(setup, "20 mousedown 0\n60 mouseup 0\n", 50);
    if (carried) {
      EXPECT_EQ(g_still.plantingFrames, 0) << "a soldier carried off his place does not kneel to set it";
    } else {
      EXPECT_GT(g_still.plantingFrames, 5) << "he kneels and sets it";
    }
  }
}

}  // namespace
