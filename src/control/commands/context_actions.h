// The context action of a local player: each frame the soldier's
// surroundings decide what the ACTION key would do now (get out, climb,
// give or take, treat the wounded ...); the code goes into the player's
// `contextAction` word, whose prompt the HUD shows, and ACTION pressed
// performs it.  Main thread only.
#pragma once

class CHLO;
class CLocalPlayer;

enum ContextActionCode : int {
  CONTEXT_NONE = 0,
  CONTEXT_SPECIAL_STATE = 2,
  CONTEXT_PUT_WEAPON_AWAY = 3,
  CONTEXT_LEAVE_VEHICLE = 4,
  CONTEXT_OPERATE_SWITCH = 5,
  CONTEXT_CLIMB_LADDER = 6,
  CONTEXT_ENTER_VEHICLE = 7,
  CONTEXT_SET_UP_WEAPON = 8,
  CONTEXT_TAKE_FROM_PARTNER = 9,
  CONTEXT_GIVE_TO_PARTNER = 10,
  CONTEXT_TAKE_SEAT = 12,
  CONTEXT_LEAVE_SEAT = 13,
  CONTEXT_UNLOCK = 14,
  CONTEXT_LOCKED = 15,
  CONTEXT_EXCHANGE = 17,
  CONTEXT_OBJECT_ACTION = 19,
  CONTEXT_RADIO = 20,
  CONTEXT_START_INTERACTION = 21,
  CONTEXT_STOP_INTERACTION = 22,
  CONTEXT_TREAT_WOUNDED = 23,
  CONTEXT_FIRST_PERSON_ITEM = 24,
};

// The cases of the world about the soldier (world_context.cpp): in a
// vehicle, leaving it (4, or 13 for a fixed gun); on foot, a switch (5), a
// ladder end (6) or a boardable vehicle (7, or 12 for a fixed gun's seat)
// in reach; 0 when none.
int DetectWorldContext(CLocalPlayer* player);
// Performs one of those codes (4, 5, 6, 7, 12, 13); false when it could not.
bool PerformWorldContext(CLocalPlayer* player, int code);

// The lock table's cases (lock_context.cpp): `object` (a door or vehicle in
// reach) in the lock table gives 14 when the soldier carries its key (kept
// in the player's contextKeyId) and 15 when not; 0 when it is not locked.
int DetectLockContext(CLocalPlayer* player, CHLO* object);
// ACTION on 14: the key in hand, event 74, then at a door the key's use at
// the door (the unlock follows when it ends), at a vehicle the lock table
// entry removed.  False when nothing was done.
bool PerformUnlock(CLocalPlayer* player);
// Each frame: a door whose key's use is over is unlocked.
void FinishUnlock(CLocalPlayer* player);
