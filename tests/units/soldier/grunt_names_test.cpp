// The order, action and joint names the debug pages print: every value of
// each table by its enumeration, and values outside a table as numbers.
#include "units/soldier/grunt_names.h"

#include <gtest/gtest.h>

namespace {

TEST(GruntNames, EveryTableNamesItsEnumerationsValuesAndNumbersTheRest) {
  struct Case {
    std::string (*name)(int);
    int value;
    const char* expected;
  } cases[] = {
      {GruntOrderName, FOLLOW_WAYPOINTS, "FOLLOW_WAYPOINTS"},
      {GruntOrderName, HOLD_POSITION_AND_LOOK_FOR_TARGETS, "HOLD_POSITION_AND_LOOK_FOR_TARGETS"},
      {GruntOrderName, LEGGING_IT, "LEGGING_IT"},
      {GruntOrderName, WANDER_RANDOMLY, "WANDER_RANDOMLY"},
      {GruntOrderName, 14, "14"},  // the order code asks for 14 (a state request)
      {GruntOrderName, -1, "-1"},
      {GruntActionName, ACTION_FOLLOW_WAYPOINTS, "FOLLOW_WAYPOINTS"},
      {GruntActionName, ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION, "TURN_ON_SPOT_TO_LEADERS_ORIENTATION"},
      {GruntActionName, ACTION_FIRE_GUN_INTO_AIR, "FIRE_GUN_INTO_AIR"},
      {GruntActionName, 12, "12"},
      {GruntJointName, JOINT_ROOT, "JOINT_ROOT"},
      {GruntJointName, JOINT_R_TOE, "JOINT_RTOE0"},
      {GruntJointName, JOINT_L_CLAVICLE, "JOINT_LCLAVICLE"},
      {GruntJointName, JOINT_HEAD, "JOINT_HEAD"},
      {GruntJointName, JOINT_COUNT, "20"},
      {GruntJointName, 1 << 30, "1073741824"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name(c.value), c.expected) << c.value;
  // Each table has a name for every value of its enumeration.
  for (int i = 0; i < GRUNT_ORDER_COUNT; ++i) EXPECT_NE(GruntOrderName(i), std::to_string(i));
  for (int i = 0; i < GRUNT_ACTION_COUNT; ++i) EXPECT_NE(GruntActionName(i), std::to_string(i));
  for (int i = 0; i < JOINT_COUNT; ++i) EXPECT_EQ(GruntJointName(i).rfind("JOINT_", 0), 0u);
}

}  // namespace
