/*
 * Turns a soldier's order, action and joint values into text: each public lookup hands its own
 * constant table to one shared template, which returns a new string.
 */
#include "units/soldier/grunt_names.h"

// Position alone ties a name to its value, so entries move only together with their enumerators; a
// missing last one would be a null pointer, which std::string cannot take.
const char* const kGruntOrderNames[GRUNT_ORDER_COUNT] = {
    "FOLLOW_WAYPOINTS",
    "HOLD_POSITION",
    "HOLD_POSITION_AND_LOOK_FOR_TARGETS",
    "FOLLOW_LEADER",
    "FOLLOW_ROUTE",
    "HUNT_ENEMY",
    "HUNT_ENEMY_PERSISTENTLY",
    "RETURN_TO_WAYPOINTS",
    "TURN_ON_SPOT_TO_BASE_ROTATION",
    "CLIMB_UP_LADDER",
    "CLIMB_DOWN_LADDER",
    "LEGGING_IT",
    "FIRE_GUN_INTO_AIR",
    "WANDER_RANDOMLY",
};

// Numbered apart from the orders: FOLLOW_ROUTE is 2 here but 4 there.
const char* const kGruntActionNames[GRUNT_ACTION_COUNT] = {
    "FOLLOW_WAYPOINTS",
    "HOLD_POSITION",
    "FOLLOW_ROUTE",
    "ROUTE_SCANNING",
    "WAITING_FOR_ROUTER",
    "TURN_ON_SPOT_TO_LEADERS_ORIENTATION",
    "TURN_ON_SPOT_TO_FACE_TARGET",
    "TURN_ON_SPOT_TO_BASE_ROTATION",
    "DO_NOTHING",
    "CLIMB_UP_LADDER",
    "CLIMB_DOWN_LADDER",
    "FIRE_GUN_INTO_AIR",
};

const char* const kGruntJointEnumNames[JOINT_COUNT] = {
    "JOINT_ROOT",     "JOINT_LTOE0",    "JOINT_RTOE0",     "JOINT_LHAND",     "JOINT_RHAND",
    "JOINT_LCALF",    "JOINT_RCALF",    "JOINT_LFOREARM",  "JOINT_RFOREARM",  "JOINT_LTHIGH",
    "JOINT_RTHIGH",   "JOINT_LCLAVICLE", "JOINT_RCLAVICLE", "JOINT_PELVIS",    "JOINT_SPINE",
    "JOINT_SPINE1",   "JOINT_SPINE2",   "JOINT_SPINE3",    "JOINT_NECK",      "JOINT_HEAD",
};

namespace {

// N is deduced from the array's type, so the bound follows each table's declared size.
template <int N>
std::string NameOrNumber(const char* const (&table)[N], int value) {
  if (value >= 0 && value < N) return table[value];
  return std::to_string(value);
}

}  // namespace

std::string GruntOrderName(int order) { return NameOrNumber(kGruntOrderNames, order); }
std::string GruntActionName(int action) { return NameOrNumber(kGruntActionNames, action); }
std::string GruntJointName(int joint) { return NameOrNumber(kGruntJointEnumNames, joint); }
