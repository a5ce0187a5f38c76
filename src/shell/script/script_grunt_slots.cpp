// Slots 329-331, 339-341, 364-372, 403-405, 412, 430, 481, 491, 505, 506,
// 529 and 556: a soldier's scripted animations, its items by name and by
// id, its medical kit, boarding and leaving vehicles, health set by the
// script, the kills of a cut-scene, wound marks and an item's owner.  The
// soldier is looked up by id on every call; an id that no soldier bears,
// an item the soldier does not carry and an animation set the game did not
// hand out change nothing.
#include <cstdio>
#include <cstring>

#include "foundation/files/file_locator.h"
#include "foundation/files/path_helpers.h"
#include "foundation/system/message_box.h"
#include "shell/level/anim_slots.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_state.h"
#include "shell/script/script_unit_items.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/unit.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "world/animation/anim_object.h"
#include "world/animation/anim_set.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

constexpr std::size_t kLongestName = 255;
// Script-animation modes: played once (slot 331), looped or held (405).
constexpr std::int32_t kScriptAnimOnce = 3, kScriptAnimLoop = 4, kScriptAnimHold = 6;
constexpr float kScriptAnimBlend = 3.0f;
// A death dated this far back counts as out of play at once (slot 506).
constexpr std::uint32_t kExpiredDeathMs = 180001;

bool UsableName(const char* name) {
  return name != nullptr && name[0] != '\0' && std::strlen(name) <= kLongestName;
}

// The set when the animation manager holds it (a plug-in hands back only
// what slot 329 gave it), else null.
AnimSet* KnownSet(ScriptAnimSet* handle) {
  if (handle == nullptr) return nullptr;
  for (AnimSet* s = g_AnimSetManager.First; s != nullptr; s = s->Next)
    if (s == reinterpret_cast<AnimSet*>(handle)) return s;
  return nullptr;
}

// The set a release asks about, for the object walk below.
const AnimSet* g_setToRelease = nullptr;

std::uint32_t PlaysSetToRelease(CHLO* object) {
  const auto* body = object != nullptr ? dynamic_cast<const CAnimObject*>(object->Instance) : nullptr;
  return body != nullptr && (body->GetChannelSet(0) == g_setToRelease || body->GetChannelSet(1) == g_setToRelease)
             ? 1u
             : 0u;
}

// Whether a level slot or a world object's body (a soldier's script
// animation, a vehicle's door) still uses the set.
bool SetInUse(const AnimSet* set) {
  for (int i = 0; i < ANIM_SLOT_NONE; ++i)
    if (GetAnimSlot(i) == set) return true;
  if (g_HLOManager == nullptr) return false;
  g_setToRelease = set;
  const bool playing = g_HLOManager->ForEachObject(-1, PlaysSetToRelease, 1) != 0;
  g_setToRelease = nullptr;
  return playing;
}

// The state the movement rules give a scripted animation's end (slot 412
// may have changed it), or the stand when they give none.
int ScriptedEndState() {
  const std::int32_t* rule = ScriptedEndRule();
  const std::int32_t s = rule != nullptr ? *rule : -1;
  return s >= 0 && s < MOVEMENT_STATE_COUNT ? s : MS_STAND;
}

// With a set: the soldier enters the scripted state and plays it on its
// body channel (once, looped or held); without: back to `endState`.
void PlayScripted(int32_t id, ScriptAnimSet* handle, std::int32_t mode, int endState) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || s->health <= 0.0f) return;
  if (handle == nullptr) {
    s->scriptAnimSet = 0;
    s->scriptAnimIndex = 0;
    s->SetMovementState(endState);
    return;
  }
  AnimSet* set = KnownSet(handle);
  if (set == nullptr) return;
  s->SetScriptAnim(0, mode);
  s->SetMovementState(MS_SCRIPTED);
  if (CAnimObject* anim = s->GetAnimObject()) {
    const std::int32_t repeat = mode == kScriptAnimLoop ? kAnimRepeatLoop : mode == kScriptAnimHold ? kAnimRepeatFreeze : 0;
    anim->StartAnim(0, set, repeat, 1, kScriptAnimBlend);
  }
}

}  // namespace

namespace script_slot {

// The animation set of that file name (folders ignored): one already loaded,
// else read from the level's files (an animation no slot plays, such as a
// vehicle's door); null, quietly, when the level has no such file or cache
// (the script does not check the answer).
ScriptAnimSet* AnimationFind(const char* name) {
  if (!UsableName(name)) return nullptr;
  const std::uint32_t hash = AnimSetNameHash(name);
  for (AnimSet* s = g_AnimSetManager.First; s != nullptr; s = s->Next)
    if (s->NameHash == hash) return reinterpret_cast<ScriptAnimSet*>(s);
  char cache[kLongestName + 8];
  std::snprintf(cache, sizeof cache, "%s", name);
  ChangePathExtension(cache, sizeof cache, ".prb");
  if (FileExists(name) == 0 && FileExists(cache) == 0) return nullptr;
  return reinterpret_cast<ScriptAnimSet*>(g_AnimSetManager.GetAnimSet(name));
}

// Frees a set slot 329 handed out, unless a level slot or a world object's
// body still plays it.
void AnimationRelease(ScriptAnimSet* anim) {
  AnimSet* set = KnownSet(anim);
  if (set == nullptr || SetInUse(set)) return;
  g_AnimSetManager.Remove(set);
}

void GruntPlayScriptedAnim(int32_t id, ScriptAnimSet* anim) {
  PlayScripted(id, anim, kScriptAnimOnce, ScriptedEndState());
}

// Without a set the soldier goes back to standing as a player's soldier
// stands (state 3), whatever slot 412 made the end of a scripted animation.
void GruntPlayScriptedAnimMode(int32_t id, ScriptAnimSet* anim, int32_t loop) {
  PlayScripted(id, anim, loop != 0 ? kScriptAnimLoop : kScriptAnimHold, MS_STAND_PLAYER);
}

// The state a soldier's scripted animation ends in, once it has played
// out, for the rest of the level; a state outside the movement table is
// refused (0).
int32_t MovementRuleSetScripted(int32_t state) {
  if (state < 0 || state >= MOVEMENT_STATE_COUNT || !SetScriptedEndRule(state)) return 0;
  return state;
}

void GruntSelectWeapon(int32_t id, const char* itemName) {
  if (!UsableName(itemName)) return;
  SelectItemNamed(ScriptFindSoldier(id), itemName);
}

void GruntTakeItem(int32_t id, const char* name) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || !UsableName(name)) return;
  if (!SelectItemNamed(s, name)) InfoBox("GruntTakeItem : Grunt hasn't got item %s", name);
}

void GruntDropItem(int32_t id, const char* name) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || !UsableName(name)) return;
  if (!DropItemNamed(s, name)) InfoBox("GruntDropItem : Grunt hasn't got item %s", name);
}

void GruntAddItem(int32_t id, int32_t itemId) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  CHLO* item = ScriptFindObject(itemId);
  if (s == nullptr || item == nullptr) return;
  GiveItemObject(s, item);
}

void GruntRemoveItem(int32_t id, int32_t itemId) { TakeItemObject(ScriptFindSoldier(id), itemId, false); }
void GruntRemoveItemDrop(int32_t id, int32_t itemId) { TakeItemObject(ScriptFindSoldier(id), itemId, true); }
void GruntEmptyMediKit(int32_t id) { EmptyMediKit(ScriptFindSoldier(id)); }
int32_t GruntCarriesItemId(int32_t id, int32_t itemId) { return CarriesItemId(ScriptFindSoldier(id), itemId) ? 1 : 0; }
int32_t GruntGetMediKitQuantity(int32_t id) { return MediKitQuantity(ScriptFindSoldier(id)); }

int32_t GruntIsCurrentItem(int32_t id, int32_t itemId) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  return s != nullptr && itemId >= 0 && HandItemId(s) == itemId ? 1 : 0;
}

int32_t GruntSelectWeaponById(int32_t id, int32_t itemId) {
  return SelectItemById(ScriptFindSoldier(id), itemId) ? 1 : 0;
}

int32_t GruntSelectMediKit(int32_t id) { return SelectMediKit(ScriptFindSoldier(id)) ? 1 : 0; }

// The soldier boards the vehicle (the nearest one it may board when the
// vehicle id names none); 1 when aboard.
int32_t GruntBoardVehicle(int32_t id, int32_t vehicleId) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || s->health <= 0.0f || s->vehicle != nullptr) return 0;
  CHLO* vehicle = ScriptFindObject(vehicleId);
  if (vehicle != nullptr && vehicle->Kind == HLO_VEHICLE) return BoardVehicle(s, vehicle);
  if (vehicleId != -1) return 0;
  return s->EmbarkNearbyVehicle() != 0 && s->vehicle != nullptr ? 1 : 0;
}

void GruntExitVehicle(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s != nullptr && s->vehicle != nullptr) s->ExitVehicle(false, true);
}

// A unit's health, at most its maximum; negative values and values that
// are not finite are ignored.
void UnitSetHealthValue(int32_t id, float value) {
  CUnit* u = ScriptFindUnit(id);
  if (u == nullptr || !ScriptFinite(value) || value < 0.0f) return;
  const float most = u->GetMaxHealth();
  u->health = value > most ? most : value;
}

int32_t GruntPickUpAmmo(int32_t id, int32_t word1, int32_t word2) {
  return PickUpAmmoInHand(ScriptFindSoldier(id), word1, word2) ? 1 : 0;
}

void GruntDropItemById(int32_t id, int32_t itemId) { DropItemById(ScriptFindSoldier(id), itemId); }

// Damage of twice the soldier's health, then the movement event that picks
// his death animation (17 falls backwards), asked of the movement rules as
// every request is; an event outside the table, or one the rules refuse in
// his state, leaves the death the damage brings.
void ObjectKillWithState(int32_t id, int32_t state) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || s->health <= 0.0f) return;
  s->TakeDamage(s->health * 2.0f, nullptr);
  s = ScriptFindSoldier(id);  // looked up again: a death may hand the soldier over
  if (s != nullptr && state >= 0 && state < MOVEMENT_EVENT_COUNT) s->RequestState(state);
}

// Dead at once and already out of play (its death dated 180001 ms back).
// The final hit is a lethal blow at the soldier's own health, so that his
// death runs as any kill's does (the mission hears of it, a guard leaves
// play); a blow he refuses still leaves him at health 0.
void UnitKillExpired(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr) return;
  if (s->health > 0.0f) {
    s->LethalHit(s->health, 0, nullptr);
    s = ScriptFindSoldier(id);  // looked up again: a death may hand the soldier over
    if (s == nullptr) return;
  }
  s->health = 0.0f;
  s->deathTime = UnitGameTime() - kExpiredDeathMs;
}

int32_t ObjectAddWoundMark(int32_t id) {
  CHLOGrunt* s = ScriptFindSoldier(id);
  if (s == nullptr || s->GetAnimObject() == nullptr) return 0;
  s->AddRandomWoundMark();
  return 1;
}

ScriptObject* ObjectGetOwner(int32_t id) { return ScriptHandle(ItemHolder(ScriptFindObject(id))); }

}  // namespace script_slot
