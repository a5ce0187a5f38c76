// The context action of a local player: each frame the soldier's
// surroundings decide what the ACTION key would do now (get out, climb,
// give or take, treat the wounded ...); the code goes into the player's
// `contextAction` word, whose prompt the HUD shows, and ACTION pressed
// performs it.  Main thread only.
#pragma once

class CHLO;
class CHLOGrunt;
class CInventoryItem;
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
// ladder end (6), an item lying in reach that the mission lets the soldier
// take (17), a door or vehicle the lock table holds (14 with its key
// carried, else 15) or a boardable vehicle (7, or 12 for a fixed gun's seat)
// in reach; 0 when none.  The object found is the player's `contextTarget`.
int DetectWorldContext(CLocalPlayer* player);
// Performs one of those codes (4, 5, 6, 7, 12, 13, 14, 17); false when it could not.
bool PerformWorldContext(CLocalPlayer* player, int code);
// Code 14 on the player's `contextTarget`: the key in hand, the mission told
// (event 74); at a door the soldier stands before it and turns the key (the
// door unlocks when the movement ends); anything else is freed from the lock
// table at once.  False when the soldier lacks the key or cannot move so.
bool PerformUnlock(CLocalPlayer* player);
// The key or wire cutters the soldier carries (the one in hand first) that
// the lock table pairs with the object, or null.
CInventoryItem* CarriedKeyFor(CHLOGrunt* soldier, const CHLO* object);
// The first-person item action: in the first-person view, with a mission
// bound, a radio in hand that has not called yet offers itself on what the
// view aims at when the mission allows it (event 78 with the aimed object,
// 0x7FFFFFFF for none; its answer 0 says no); ACTION pressed then calls
// there (event 14: the soldier, the aim point and whether the aim line hit
// something), marks the radio used (its last use time) and plays its sound.
// A laser designator not yet used offers itself on an aimed object that
// has moved off its place (one standing still restarts a 5000 ms wait)
// when the mission allows it (event 79); ACTION asks for the designation
// (event 15), and granted, the soldier is credited with the target and the
// designator is used.  1 when the item offered itself (the context action
// is then 24), else 0.
int FirstPersonItemAction(CLocalPlayer* player);
// The soldier is setting the charge in his hand (the unit flag of a weapon
// being set up): no first-person view and no squad orders meanwhile, and
// the action key puts it away (context code 3).
bool HoldsDeployedWeapon(const CHLOGrunt* soldier);
// The weapon in hand can be set up (context code 8): a charge, neither being
// set nor armed, in the hand of a soldier on foot.  Setting it up is the use
// button's start of the setting (the mission may refuse it, event 39).
bool HeldWeaponCanBeSetUp(CHLOGrunt* soldier);
// The armed charge within reach of a soldier on foot holding a defusing
// kit, or null.
CHLO* ChargeToDefuse(CHLOGrunt* soldier);
