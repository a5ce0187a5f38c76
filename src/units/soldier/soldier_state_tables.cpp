/*
 * Holds the constant tables that tell what each soldier state looks like and allows, with no state
 * of its own that changes while the game runs. A soldier is in two states at once, one for
 * movement and one for the upper body, and each number is turned into a row by its own
 * bounds-checked lookup. The row then gives either one fixed animation slot or a kind of
 * animation, and a kind still has to be looked up in the set for the weapon carried. All the
 * tables are read by position, so their order must agree with the state, event and animation
 * numbers declared elsewhere.
 */
#include "units/soldier/soldier_state_tables.h"

#include "units/base/anim_slot_ids.h"

namespace {
// Marks a row that names no fixed slot. In kMovementStates such a row takes its animation from
// kAnimationSets instead: WALK has kNone and MA_CALM_WALK, while SALUTE has its own slot and
// kNoSetAnimation. HELD and DEAD have neither, and both use END_FREEZE. In kUpperBodyStates a
// kNone row either plays one of the weapon's own animations, as RELOAD does with 2, or has no
// animation at all, as LOWERED does. A new movement row that can be seen moving therefore needs
// one source or the other.
constexpr std::int32_t kNone = ANIM_SLOT_NONE;
// A climber's rate along his ladder, up or down (units per second): the
// think step moves a soldier on a ladder by his state's speed alone, up, or
// down where the state's direction is backwards (180 degrees).
constexpr float kLadderClimbSpeed = 100.0f;
}  // namespace

// Turns one list entry into a quoted name and a comma, so an entry STAND_IDLE becomes
// "STAND_IDLE", with the comma parting it from the next. The comma left after the last entry is
// allowed in a braced list. The # operator takes the entry as it is spelt, without expanding it
// first, so the text follows the list exactly. The macro has to stay defined until the fourth
// array below is built, and is dropped afterwards so that so short a name can't catch other code.
#define X(name) #name,
// The size is given rather than counted from the list, which guards only one direction: a list
// longer than MOVEMENT_STATE_COUNT does not compile, but a shorter one does and leaves null
// pointers at the end for whoever prints a name. kMovementStates spells the names a second time in
// its first column, and nothing ties the two together. A state that is added, moved or renamed has
// to be changed in both places, at the same position, or the printed name and the row will tell of
// different states.
const char* const kMovementStateNames[MOVEMENT_STATE_COUNT] = {SOLDIER_MOVEMENT_STATES(X)};
// Events are numbered apart from states, although the two ranges overlap, so a number must be
// looked up in the right array. ClimbLadder requests event 59 to climb on from the top, whereas
// movement state 59 is LADDER_CLIMB_DOWN; StartReload asks for event 77, whereas state 77 is
// CRAWL_FORWARDS. An event is what a caller requests, and the rule tables answer with the state
// that follows, if the present state allows one. A trace that mixes up the two arrays still prints
// believable names, only wrong ones.
const char* const kMovementEventNames[MOVEMENT_EVENT_COUNT] = {SOLDIER_MOVEMENT_EVENTS(X)};
// The upper body counts its states from 0 again, so the same number means something else than it
// does for movement. Going by the two row tables, 2 is AIMING here and STAND there, and 4 is
// AIMING_PRONE here and PRESS_SWITCH there. A soldier's movementState and upperBodyState are both
// plain numbers to an array index, and the compiler will not notice when one is used with the
// other's names. Keep this order equal to that of kUpperBodyStates.
const char* const kUpperBodyStateNames[UPPER_BODY_STATE_COUNT] = {SOLDIER_UPPER_BODY_STATES(X)};
// The warning about events and states holds for the upper body as well. PumpShotgun requests event
// 10, while state 10 is KNIFE_STAB; ReleaseGrenade reports the throw with event 8, while state 8
// is RELOAD; and the reload request is event 9, while state 9 is RELOAD_PRONE. The grunt's weapon
// code keeps these event numbers as constants of its own, so an event put into the middle of the
// list shifts the later ones without those constants following.
const char* const kUpperBodyEventNames[UPPER_BODY_EVENT_COUNT] = {SOLDIER_UPPER_BODY_EVENTS(X)};
#undef X

// Standing states turn at 135 degrees a second, lying ones at 44.55; states
// that take the whole body (no weapon) do not turn.  Walking is 130 units a
// second, running 525.  The yaw offset turns the walk off the heading: 180
// walks backwards, 90 sideways to the right and 270 to the left (the strafe
// states, which the strafe controls enter).
const MovementStateRow kMovementStates[MOVEMENT_STATE_COUNT] = {
    // name, slot, idle variation, end mode, blend-in, no weapon, speed, second speed, yaw offset, move code,
    // turn rate, set animation, alternative set animation, class, group
    {"STAND_IDLE", kNone, 1, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_ALERT_STANCE, MA_ALERT_STANCE, MCLASS_STANDING, 1},
    {"STAND_READY", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_ALERT_STANCE, MA_ALERT_STANCE, MCLASS_STANDING, 1},
    {"STAND", kNone, 1, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_CALM_STANCE, MA_CALM_STANCE, MCLASS_STANDING, 1},
    {"STAND_PLAYER", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_ALERT_STANCE, MA_ALERT_STANCE, MCLASS_STANDING, 1},
    {"PRESS_SWITCH", ANIM_PRESS_SWITCH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"STAND_TURN_LEFT", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_TURN_LEFT, 135.0f, MA_TURN_LEFT, MA_TURN_LEFT, MCLASS_STANDING, 0},
    {"STAND_TURN_RIGHT", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_TURN_RIGHT, 135.0f, MA_TURN_RIGHT, MA_TURN_RIGHT, MCLASS_STANDING, 0},
    {"WALK", kNone, 0, END_LOOP, 0, 0, 130.0f, 195.0f, 0.0f, MOVE_FORWARD, 135.0f, MA_CALM_WALK, MA_CALM_WALK, MCLASS_STANDING, 0},
    {"WALK_BACKWARDS", kNone, 0, END_LOOP, 0, 0, 130.0f, -195.0f, 180.0f, MOVE_BACKWARD, 135.0f, MA_WALK_BACKWARDS, MA_WALK_BACKWARDS, MCLASS_STANDING, 0},
    {"STRAFE_LEFT", kNone, 0, END_LOOP, 0, 0, 130.0f, 195.0f, 270.0f, MOVE_LEFT, 135.0f, MA_STRAFE_WALK_LEFT_FORWARDS, MA_STRAFE_WALK_LEFT_FORWARDS, MCLASS_STANDING, 0},
    {"STRAFE_RIGHT", kNone, 0, END_LOOP, 0, 0, 130.0f, 195.0f, 90.0f, MOVE_RIGHT, 135.0f, MA_STRAFE_WALK_RIGHT_FORWARDS, MA_STRAFE_WALK_RIGHT_FORWARDS, MCLASS_STANDING, 0},
    {"RUN", kNone, 0, END_LOOP, 0, 0, 525.0f, 525.0f, 0.0f, MOVE_FORWARD, 135.0f, MA_RUN, MA_LIMPING_RUN, MCLASS_STANDING, 0},
    {"RUN_STRAFE_LEFT", kNone, 0, END_LOOP, 0, 0, 525.0f, 525.0f, 270.0f, MOVE_LEFT, 135.0f, MA_STRAFE_LEFT_FORWARDS, MA_STRAFE_LEFT_FORWARDS, MCLASS_STANDING, 0},
    {"RUN_STRAFE_RIGHT", kNone, 0, END_LOOP, 0, 0, 525.0f, 525.0f, 90.0f, MOVE_RIGHT, 135.0f, MA_STRAFE_RIGHT_FORWARDS, MA_STRAFE_RIGHT_FORWARDS, MCLASS_STANDING, 0},
    {"JOG_BACKWARDS", kNone, 0, END_LOOP, 0, 0, 525.0f, -1050.0f, 180.0f, MOVE_BACKWARD, 135.0f, MA_JOG_BACKWARDS, MA_JOG_BACKWARDS, MCLASS_STANDING, 0},
    {"KNEEL", kNone, 1, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_KNEEL_STANCE, MA_KNEEL_STANCE, MCLASS_LOW, 2},
    {"KNEEL_READY", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_KNEEL_STANCE, MA_KNEEL_STANCE, MCLASS_LOW, 2},
    {"KNEEL_TURN_LEFT", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_TURN_LEFT, 135.0f, MA_KNEEL_TURN_LEFT, MA_KNEEL_TURN_LEFT, MCLASS_LOW, 0},
    {"KNEEL_TURN_RIGHT", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_TURN_RIGHT, 135.0f, MA_KNEEL_TURN_RIGHT, MA_KNEEL_TURN_RIGHT, MCLASS_LOW, 0},
    {"KNEEL_WALK", kNone, 0, END_LOOP, 0, 0, 90.0f, 135.0f, 0.0f, MOVE_FORWARD, 135.0f, MA_KNEEL_WALK, MA_KNEEL_WALK, MCLASS_LOW, 0},
    {"KNEEL_WALK_BACKWARDS", kNone, 0, END_LOOP, 0, 0, 90.0f, -135.0f, 180.0f, MOVE_BACKWARD, 135.0f, MA_KNEEL_WALK_BACKWARDS, MA_KNEEL_WALK_BACKWARDS, MCLASS_LOW, 0},
    {"KNEEL_STRAFE_LEFT", kNone, 0, END_LOOP, 0, 0, 90.0f, 135.0f, 270.0f, MOVE_LEFT, 135.0f, MA_KNEEL_STRAFE_LEFT_FORWARDS, MA_KNEEL_STRAFE_LEFT_FORWARDS, MCLASS_LOW, 0},
    {"KNEEL_STRAFE_RIGHT", kNone, 0, END_LOOP, 0, 0, 90.0f, 135.0f, 90.0f, MOVE_RIGHT, 135.0f, MA_KNEEL_STRAFE_RIGHT_FORWARDS, MA_KNEEL_STRAFE_RIGHT_FORWARDS, MCLASS_LOW, 0},
    {"KNEEL_RUN", kNone, 0, END_LOOP, 0, 0, 260.0f, 260.0f, 0.0f, MOVE_FORWARD, 135.0f, MA_KNEEL_WALK, MA_KNEEL_WALK, MCLASS_LOW, 0},
    {"FALL", ANIM_FALLING_MID_AIR, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"FALL_LAND", ANIM_FALLING_LAND, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"FALL_LAND_INJURED", ANIM_FALLING_LAND_INJURED, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"FALL_LAND_DIE", ANIM_FALLING_LAND_DIE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"KNOCKED_DOWN_BACK", ANIM_STANDING_KNOCKED_DOWN_BACK, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"KNOCKED_DOWN_FORWARD", ANIM_STANDING_KNOCKED_DOWN_FORWARD, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"KNOCKED_DOWN_LEFT", ANIM_STANDING_KNOCKED_DOWN_LEFT, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"KNOCKED_DOWN_RIGHT", ANIM_STANDING_KNOCKED_DOWN_RIGHT, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SIGNAL_STOP", ANIM_STANDING_GIVE_STOP_SIGNAL, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SIGNAL_ATTACK", ANIM_STANDING_GIVE_ATTACK_SIGNAL, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SIGNAL_FOLLOW_ME", ANIM_STANDING_GIVE_FOLLOW_ME_SIGNAL, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"PLANT_CHARGE", ANIM_DEFUSE_EXPLOSIVES, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"INTERACT", ANIM_DEFUSE_EXPLOSIVES, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"USE_BINOCULARS", ANIM_USE_BINOCULARS, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"USE_COMMS", ANIM_USE_COMMS, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"USE_WIRECUTTERS", ANIM_USE_WIRECUTTERS, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"USE_HACKING_KIT", ANIM_USE_COMPUTER_HACKING_KIT, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"UNLOCK_DOOR", ANIM_UNLOCK_DOOR, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"USE_DETONATOR", ANIM_USE_DETONATOR, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"USE_MEDIKIT", ANIM_USE_MEDIKIT, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"COCK_SHOTGUN", ANIM_COCK_SHOTGUN, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SALUTE", ANIM_SALUTE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"WAVE_ON", ANIM_WAVE_ON, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"COWER", ANIM_COWER, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"STRETCH", ANIM_STRETCH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"TALKING", ANIM_TALKING, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"IDLE_SCRATCH", ANIM_IDLE_SCRATCH_BUM, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"IDLE_SMOKE", ANIM_IDLE_DRAG_ON_CIGARETTE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"IDLE_LOOK_AROUND", ANIM_IDLE_LOOK_AROUND_WITH_GUN, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"IDLE_SNEEZE", ANIM_IDLE_SNEEZE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"KNIFE_TAKEDOWN", ANIM_KNIFE_KILL_STEALTH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"IDLE_WIPE_BROW", ANIM_IDLE_WIPE_BROW, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_MOUNT_BOTTOM", ANIM_MOUNT_LADDER_BOTTOM, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_STATIONARY", ANIM_STATIONARY_ON_LADDER, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_CLIMB_UP", ANIM_CLIMB_LADDER_UP, 0, END_LOOP, 0, 1, kLadderClimbSpeed, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_CLIMB_DOWN", ANIM_CLIMB_LADDER_DOWN, 0, END_LOOP, 0, 1, kLadderClimbSpeed, 0.0f, 180.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_DISMOUNT_BOTTOM", ANIM_DISMOUNT_LADDER_BOTTOM, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_TOP", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 135.0f, MA_ALERT_STANCE, MA_ALERT_STANCE, MCLASS_STANDING, 1},
    {"LADDER_MOUNT_TOP", ANIM_MOUNT_LADDER_TOP, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LADDER_DISMOUNT_TOP", ANIM_DISMOUNT_LADDER_TOP, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"IN_VEHICLE", ANIM_PASSENGER_IN_VEHICLE, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_DRIVE", ANIM_DRIVE_VEHICLE, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_STEER", ANIM_STEER_VEHICLE, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_GUNNER", ANIM_AIM_VEHICLE_GUN, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_GUNNER_STANDING", ANIM_STAND_IN_VEHICLE, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_POP_DOWN", ANIM_POP_DOWN_VEHICLE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_PASSENGER", ANIM_PASSENGER_IN_VEHICLE, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_IDLE_1", ANIM_IDLE01_IN_VEHICLE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_IDLE_2", ANIM_IDLE02_IN_VEHICLE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_IDLE_3", ANIM_IDLE03_IN_VEHICLE, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"VEHICLE_TANK_GUNNER", ANIM_AIM_TANK_GUN, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"HELD", kNone, 0, END_FREEZE, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SCRIPTED", ANIM_TALKING, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"CRAWL_FORWARDS", kNone, 0, END_LOOP, 0, 0, 50.0f, 75.0f, 0.0f, MOVE_FORWARD, 44.55f, MA_CRAWL_FORWARDS, MA_CRAWL_FORWARDS, MCLASS_LYING, 0},
    {"CRAWL_BACKWARDS", kNone, 0, END_LOOP, 0, 0, 50.0f, -75.0f, 180.0f, MOVE_BACKWARD, 44.55f, MA_CRAWL_BACKWARDS, MA_CRAWL_BACKWARDS, MCLASS_LYING, 0},
    {"PRONE", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 44.55f, MA_CRAWL_STANCE, MA_CRAWL_STANCE, MCLASS_LYING, 3},
    {"PRONE_READY", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_NONE, 44.55f, MA_CRAWL_STANCE, MA_CRAWL_STANCE, MCLASS_LYING, 3},
    {"CRAWL_TURN_LEFT", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_TURN_LEFT, 44.55f, MA_CRAWL_TURN_LEFT, MA_CRAWL_TURN_LEFT, MCLASS_LYING, 0},
    {"CRAWL_TURN_RIGHT", kNone, 0, END_LOOP, 0, 0, 0.0f, 0.0f, 0.0f, MOVE_TURN_RIGHT, 44.55f, MA_CRAWL_TURN_RIGHT, MA_CRAWL_TURN_RIGHT, MCLASS_LYING, 0},
    {"CRAWL_LEFT", kNone, 0, END_LOOP, 0, 0, 40.0f, 60.0f, 0.0f, MOVE_LEFT, 44.55f, MA_CRAWL_TURN_LEFT, MA_CRAWL_TURN_LEFT, MCLASS_LYING, 0},
    {"CRAWL_RIGHT", kNone, 0, END_LOOP, 0, 0, 40.0f, 60.0f, 0.0f, MOVE_RIGHT, 44.55f, MA_CRAWL_TURN_RIGHT, MA_CRAWL_TURN_RIGHT, MCLASS_LYING, 0},
    {"PRONE_USE_COMMS", ANIM_CRAWLING_USE_COMMS, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"PRONE_USE_BINOCULARS", ANIM_CRAWLING_USE_BINOCULARS, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"GOING_PRONE", ANIM_PRONE_TRANSITION, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"GETTING_UP", ANIM_PRONE_TRANSITION, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"FLINCH", ANIM_STANDING_FLINCH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"USE_ITEM_ON", ANIM_USE_WIRECUTTERS, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SCRIPTED_SIGNAL", ANIM_THANKYOU_1, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"UNLOCK_WITH_ITEM", ANIM_UNLOCK_DOOR, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"SLEEPING", ANIM_STANDING_SLEEPING, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"UNCONSCIOUS", ANIM_SCRIPTED_UNCONSCIOUS, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"HANDS_UP", ANIM_COWER, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"THANK_YOU", ANIM_THANKYOU_2, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"LOOK_AROUND", ANIM_IDLE_LOOK_AROUND_WITH_GUN, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"DISCARD_LAW", ANIM_KNEELING_DISCARD_LAW, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"PRONE_DISCARD_LAW", ANIM_CRAWLING_DISCARD_LAW, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"PRONE_USE_DETONATOR", ANIM_PRONE_USE_DETONATOR, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"PRONE_PLANT_CHARGE", ANIM_PRONE_PLANT_EXPLOSIVES, 0, END_LOOP, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"DEAD", kNone, 0, END_FREEZE, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"DEATH_BACK", ANIM_MG_DEATH_BACK, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"DEATH_FORWARD", ANIM_MG_DEATH_FORWARD, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"DEATH_LEFT", ANIM_MG_DEATH_LEFT, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"DEATH_RIGHT", ANIM_MG_DEATH_RIGHT, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"RECOVER_FORWARD", ANIM_RECOVER_FROM_FORWARDS_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"RECOVER_BACK", ANIM_RECOVER_FROM_BACKWARDS_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"RECOVER_LEFT", ANIM_RECOVER_FROM_LEFT_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"RECOVER_RIGHT", ANIM_RECOVER_FROM_RIGHT_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LYING, 0},
    {"DYING_IN_VEHICLE", ANIM_TANK_COMMANDER_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"PRONE_DEATH", ANIM_PRONE_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_LOW, 0},
    {"HEADSHOT_DEATH", ANIM_HEADSHOT_DEATH, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
    {"FALL_FROM_HEIGHT", ANIM_FALL_FROM_TOWER_FORWARD, 0, END_HOLD, 0, 1, 0.0f, 0.0f, 0.0f, MOVE_NONE, 0.0f, kNoSetAnimation, kNoSetAnimation, MCLASS_STANDING, 0},
};

// Three patterns hold through all the rows and are worth keeping in a new one. No row gives both a
// weapon animation and a slot, so there is never a choice between them. Only LOWERED and
// LOWERED_PRONE leave the arms free. Each END_ONCE row forbids use, while the looping and frozen
// rows allow it: an item can be used in AIMING, BINOCULARS or RADIO, but not during RAISING or
// RELOAD, which have to run out first. RELOAD and RELOAD_PRONE differ only in the weapon
// animation, 2 against 5.
const UpperBodyStateRow kUpperBodyStates[UPPER_BODY_STATE_COUNT] = {
    // name, arms busy, weapon animation (0 aim, 1 use, 2 reload, 3 prone aim, 4 prone use, 5 prone reload),
    // slot, end mode, use allowed
    {"LOWERED", 0, -1, kNone, END_LOOP, 1},
    {"LOWERED_PRONE", 0, -1, kNone, END_LOOP, 1},
    {"AIMING", 1, 0, kNone, END_LOOP, 1},
    {"RAISING", 1, 0, kNone, END_ONCE, 0},
    {"AIMING_PRONE", 1, 3, kNone, END_LOOP, 1},
    {"LOWERING", 1, -1, kNone, END_ONCE, 0},
    {"GRENADE_PREPARE", 1, 1, kNone, END_ONCE, 0},
    {"GRENADE_THROW", 1, 1, kNone, END_ONCE, 0},
    {"RELOAD", 1, 2, kNone, END_ONCE, 0},
    {"RELOAD_PRONE", 1, 5, kNone, END_ONCE, 0},
    {"KNIFE_STAB", 1, 1, kNone, END_ONCE, 0},
    {"BINOCULARS_RAISE", 1, -1, ANIM_USE_BINOCULARS, END_ONCE, 0},
    {"BINOCULARS", 1, -1, ANIM_USE_BINOCULARS, END_FREEZE, 1},
    {"BINOCULARS_LOWER", 1, -1, kNone, END_ONCE, 0},
    {"RADIO", 1, -1, ANIM_USE_COMMS, END_LOOP, 1},
    {"RADIO_END", 1, -1, kNone, END_ONCE, 0},
    {"ANTI_TANK_FIRE", 1, 1, kNone, END_ONCE, 0},
    {"DETONATOR", 1, -1, ANIM_USE_DETONATOR, END_ONCE, 0},
    {"DETONATOR_PRONE", 1, -1, ANIM_PRONE_USE_DETONATOR, END_ONCE, 0},
    {"GOGGLES_ON", 1, -1, kNone, END_ONCE, 0},
    {"GOGGLES_OFF", 1, -1, kNone, END_ONCE, 0},
    {"HAND_SIGNAL", 1, -1, ANIM_STANDING_GIVE_FOLLOW_ME_SIGNAL, END_ONCE, 0},
    {"ITEM_USE", 1, 1, kNone, END_ONCE, 0},
    {"ANTI_TANK_DISCARD", 1, -1, ANIM_KNEELING_DISCARD_LAW, END_ONCE, 0},
    {"ANTI_TANK_DISCARD_PRONE", 1, -1, ANIM_CRAWLING_DISCARD_LAW, END_ONCE, 0},
    {"GRENADE_PRONE", 1, 4, kNone, END_ONCE, 0},
};


// The pistol set's slots 0 to 28 in order are: patrol stance, stance, walk,
// run, limping run, turn left and right, walk backwards, six standing
// strafes, four kneeling strafes, kneeling stance, kneeling turns, kneeling
// walk and walk backwards, crawling stance, turns, forwards and backwards,
// guard patrol; the rifle's and the anti-tank weapon's follow at 29 and 58.
#define SET_ROW(first, jog, standIdle, kneelIdle)                                                          \
  {                                                                                                        \
    (first) + 1, (first) + 0, (first) + 28, (first) + 3, (first) + 4, (first) + 5, (first) + 6, (first) + 7, \
        (first) + 8, (first) + 9, (first) + 10, (first) + 11, (first) + 12, (first) + 13, (first) + 14,       \
        (first) + 15, (first) + 16, (first) + 17, (first) + 19, (first) + 18, (first) + 20, (first) + 21,     \
        (first) + 22, (first) + 23, (first) + 24, (first) + 25, (first) + 26, (first) + 27, (jog),            \
        (first) + 2, (standIdle), (standIdle) + 1, (standIdle) + 2, (standIdle) + 3, (kneelIdle),            \
        (kneelIdle) + 1, (kneelIdle) + 2, (kneelIdle) + 3                                                  \
  }

// Columns do not follow slot order. Column 0 is the stance (first + 1), column 1 the patrol stance
// (first + 0), column 18 the left kneeling turn (first + 19) and column 19 the kneeling stance
// (first + 18); the walk (first + 2) comes only at column 29, after the jog. For the rifle, whose
// first slot is 29, these give 30, 29, 48, 47 and 31. The jog and the idles lie outside the block
// and are passed separately, and each idle argument stands for four slots in a row. Rows must
// follow the order of the animation set numbers.
const std::uint16_t kAnimationSets[ANIMSET_COUNT][MOVE_ANIM_COUNT] = {
    SET_ROW(ANIM_STANDING_PATROL_STANCE_WITH_PISTOL, ANIM_STANDING_JOG_BACKWARDS_WITH_PISTOL,
            ANIM_STANDING_UPRIGHT_PISTOL_IDLE_0, ANIM_KNEELING_PISTOL_IDLE_0),
    SET_ROW(ANIM_STANDING_PATROL_STANCE_WITH_RIFLE, ANIM_STANDING_JOG_BACKWARDS_WITH_RIFLE,
            ANIM_STANDING_UPRIGHT_RIFLE_IDLE_0, ANIM_KNEELING_RIFLE_IDLE_0),
    SET_ROW(ANIM_STANDING_PATROL_STANCE_WITH_LAW, ANIM_STANDING_JOG_BACKWARDS_WITH_LAW,
            ANIM_STANDING_UPRIGHT_LAW_IDLE_0, ANIM_KNEELING_LAW_IDLE_0),
};
#undef SET_ROW

// Gives the row for a movement state, with the number itself as the index, so moving a row changes
// what every stored or written-out number means. UpdateWeaponHandling, for one, tests
// movementState against 67, 68 and 74, which are VEHICLE_GUNNER, VEHICLE_GUNNER_STANDING and
// VEHICLE_TANK_GUNNER here. A row put in above them would make that test pick out other states,
// and those gunners would no longer count as holding the trigger. The reference points into the
// constant table, so it stays good for the whole run and needs no freeing.
const MovementStateRow& MovementStateRowOf(int state) {
  // The range test is made before the table is touched, and the upper bound is exclusive, since
  // the last row is at MOVEMENT_STATE_COUNT - 1. A number outside the range reads row 0: for -1
  // the caller gets STAND_IDLE, with speed 0, a turn rate of 135 and a weapon allowed. 59 passes
  // the test and gives LADDER_CLIMB_DOWN, with speed 100 and yaw offset 180. The result does not
  // show that the number was out of range, so a caller to whom that matters has to test it first.
  return kMovementStates[state >= 0 && state < MOVEMENT_STATE_COUNT ? state : 0];
}

// The counterpart for the upper body, which must be given upperBodyState and not movementState:
// both are plain ints, and most small numbers are valid in either table. With 15, for instance,
// this returns RADIO_END, though as a movement state 15 is KNEEL. The row tells only what a state
// is like, not whether it may be entered now; that is decided by the rule tables when an event is
// requested.
const UpperBodyStateRow& UpperBodyStateRowOf(int state) {
  // Falls back to row 0 in the same way, but the effect is different: a number outside the table
  // reads as LOWERED, with the arms free, no animation and use allowed. A wrong state therefore
  // looks like a soldier at rest and blocks nothing. Row 0 has to remain a harmless resting state
  // for this to hold; if RAISING stood there, a wrong number would report busy arms and forbid
  // use.
  return kUpperBodyStates[state >= 0 && state < UPPER_BODY_STATE_COUNT ? state : 0];
}
