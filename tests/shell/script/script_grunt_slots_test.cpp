// A soldier's scripted animations on the units level: the state slot 412
// names is the one the movement rules give a scripted animation's end, so a
// soldier whose animation plays out takes it up, and the level's end gives
// the rules their own state back.
#include <gtest/gtest.h>

#include <cstdint>

#include "shell/level/anim_slots.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_level_fixture.h"
#include "shell/script/script_state.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/state_rule_tables.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/animation/anim_set.h"
#include "world/animation/rule_table.h"

namespace {

const ScriptFunctionTable& Script = g_ScriptFunctionTable;

ScriptAnimSet* Handle(AnimSet* set) { return reinterpret_cast<ScriptAnimSet*>(set); }

// The state the movement rules give a scripted animation that has played out.
int ScriptedAnimationEnd() { return g_MovementRules->NextState(ME_ANIM_FINISHED, MS_SCRIPTED); }

}  // namespace

TEST_F(ScriptLevelTest, AScriptedAnimationPlaysOutIntoTheStateTheScriptNamed) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_MovementRules, nullptr);
  const int own = ScriptedAnimationEnd();
  ASSERT_NE(own, MS_UNCONSCIOUS) << "the rules file must end a scripted animation elsewhere for the test to tell";
  AnimSet* walk = GetAnimSlot(ANIM_STANDING_WALK_WITH_PISTOL);
  ASSERT_NE(walk, nullptr);
  auto* prisoner = dynamic_cast<CHLOGrunt*>(Object(110));  // he waits where he stands
  ASSERT_NE(prisoner, nullptr);

  ASSERT_EQ(Script.MovementRuleSetScripted(MS_UNCONSCIOUS), MS_UNCONSCIOUS);
  Script.GruntPlayScriptedAnim(110, Handle(walk));
  ASSERT_EQ(prisoner->movementState, MS_SCRIPTED);
  for (int frame = 0; frame < 600 && prisoner->movementState == MS_SCRIPTED; ++frame) RunFrames(1);
  EXPECT_EQ(prisoner->movementState, MS_UNCONSCIOUS) << "the animation played out into the state of slot 412";

  // Stopped by the script, the animation leaves him in that state too.
  Script.GruntPlayScriptedAnim(110, Handle(walk));
  ASSERT_EQ(prisoner->movementState, MS_SCRIPTED);
  Script.GruntPlayScriptedAnim(110, nullptr);
  EXPECT_EQ(prisoner->movementState, MS_UNCONSCIOUS);

  EXPECT_EQ(Script.MovementRuleSetScripted(MOVEMENT_STATE_COUNT), 0);
  EXPECT_EQ(ScriptedAnimationEnd(), MS_UNCONSCIOUS) << "a state outside the table changes nothing";
  FreeScriptState();
  EXPECT_EQ(ScriptedAnimationEnd(), own) << "the next level's soldiers end theirs as the rules file says";
}

// Slot 505 kills the soldier and picks his death animation by a movement
// event (the first mission's cut-scene asks for 17, falling backwards); an
// event outside the table leaves him as the damage left him.
TEST_F(ScriptLevelTest, AKillWithAStateFallsTheWayItsEventSays) {
  ASSERT_TRUE(loaded_);
  struct Case {
    int id;
    std::int32_t event;
    int death;  // the movement state after the call; -1: the one before it
  };
  const Case cases[] = {{120, ME_DIE_BACK, MS_DEATH_BACK}, {122, ME_DIE_LEFT, MS_DEATH_LEFT},
                        {121, MOVEMENT_EVENT_COUNT, -1}};
  for (const Case& c : cases) {
    auto* guard = dynamic_cast<CHLOGrunt*>(Object(c.id));
    ASSERT_NE(guard, nullptr) << c.id;
    ASSERT_GT(guard->health, 0.0f) << c.id;
    const int before = guard->movementState;
    Script.ObjectKillWithState(c.id, c.event);
    EXPECT_LE(guard->health, 0.0f) << c.id;
    EXPECT_EQ(guard->movementState, c.death >= 0 ? c.death : before) << "soldier " << c.id;
  }
}
