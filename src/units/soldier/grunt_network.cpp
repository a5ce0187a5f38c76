// The soldier's side of a network game: the state sender (driven by change,
// with a full refresh every 500 ms), the event senders, the receivers of the
// state, the events (host and client tables), the pair and item messages,
// a remote player's input and the network drive step.
#include <algorithm>
#include <cmath>

#include "foundation/system/debug_output.h"
#include "net/mp_layer.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/items/weapon.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "shell/stats/stats_names.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/repulsion.h"

namespace {

// A received fall (the fall, its landing, its injured landing) puts the
// state's clip at this point of its playback (ms into it).
constexpr float kFallPlaybackMs[3] = {200.0f, 1500.0f, 800.0f};

constexpr std::uint32_t kFullSendInterval = 500;
constexpr int kCapabilityPlayer = 1;
constexpr std::uint32_t kStatsKindNightVision = 17;
constexpr std::uint32_t kKeyWalk = 0x40;
constexpr std::uint32_t kKeyFire = 0x200;
constexpr std::uint32_t kTurnKeys = 0x10 | 0x20;
constexpr int kEventStateMark = 56;
constexpr int kUpperBodyAimEvent = 4;
constexpr std::uint32_t kInteractionFlag = 0x8000000;
constexpr int kMovementEventInteraction = 45;
constexpr float kReachSquared = 25600.0f;  // the pick-up reach, 160 units

bool NetworkPlaying() { return MPIsNetworkGame() && MPGetRequestedState() == MPS_PLAYING; }

// The replication list an object travels in (by its kind), -1 none.
int ListOfKind(const CHLO* o) {
  if (o == nullptr) return -1;
  switch (o->Kind) {
    case HLO_VEHICLE: return kVehicleReplicationList;
    case HLO_GRUNT: return kSoldierReplicationList;
    case HLO_ITEM: return kItemReplicationList;
    case HLO_WEAPON: return kWeaponReplicationList;
    default: return o->Kind;
  }
}

int IndexOf(const CHLO* o) {
  const int list = ListOfKind(o);
  return list < 0 ? -1 : MPGetObjectIndex(o, list);
}

CInventoryItem* ItemAt(std::int32_t index) {
  return AsItem(static_cast<CHLO*>(MPGetObjectByIndex(index, kItemReplicationList)));
}

CHLOVehicle* VehicleAt(std::int32_t index) {
  return AsVehicle(static_cast<CHLO*>(MPGetObjectByIndex(index, kVehicleReplicationList)));
}

CHLOGrunt* SoldierAt(std::int32_t index) {
  CHLO* o = static_cast<CHLO*>(MPGetObjectByIndex(index, kSoldierReplicationList));
  return o != nullptr && o->Kind == HLO_GRUNT ? static_cast<CHLOGrunt*>(o) : nullptr;
}

float RoundToTenths(float v) { return std::round(v * 10.0f) / 10.0f; }

bool SameFloat(float a, float b) { return a == b; }

// A client's request (event 10 in the clients' layout) to move its soldier
// to another seat: only within his own vehicle, to a free seat whose role
// is the one asked (the move checks the rest and tells the clients).
void TakeSeatRequest(CHLOGrunt* s, const GruntEventFields& e) {
  CHLOVehicle* named = VehicleAt(e.objects[0]);
  if (named == nullptr || s->vehicle != named || e.values[0] >= static_cast<std::uint32_t>(named->CrewCount()) ||
      e.values[1] != static_cast<std::uint32_t>(named->RoleOfSeat(static_cast<int>(e.values[0]))))
    return;
  s->ChangeSeat(static_cast<int>(e.values[0]), false);
}

float ReduceHeading(float h) {
  float r = std::fmod(h, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

// The signed difference b - a of two headings, within -180..180.
float HeadingDifference(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

bool ValidStance(std::uint32_t s) { return s <= STANCE_RUN || s == STANCE_KNEEL_RUN; }

bool InItemReach(CHLOGrunt* soldier, CHLO* item) {
  return PointDistanceSquared(soldier->GetPosition(), item->GetPosition()) < kReachSquared;
}

bool IsC4(const CInventoryItem* item) {
  return item != nullptr && item->IsWeapon() && item->WeaponClassOf() == WEAPON_C4_CHARGE;
}

// The trigger's sound of the weapon (3003 of its bank, the click its
// holder's machine played), not the shot: no round leaves with it.
void PlayFiringSound(CHLOGrunt* soldier, CInventoryItem* item, float range) {
  if (g_SoundManager == nullptr || item == nullptr || item->soundBank == nullptr) return;
  const CVector3 at = soldier->GetPosition();
  g_SoundManager->PlayEvent(item->soundBank, WEAPON_EVENT_DRY_CLICK, &at, range, 0);
}

// The item is added when not held and put in hand (a duplicate weapon
// joins the one carried, which is then the one in hand).  The item held.
CInventoryItem* TakeIntoHand(CHLOGrunt* soldier, CInventoryItem* item) {
  CInventoryItem* held = item->holder == soldier ? item : soldier->AddItem(item, 0, 1);
  if (held != nullptr && held->holder == soldier && soldier->itemInHand != held) soldier->SelectItem(held, true);
  return held != nullptr && held->holder == soldier ? held : nullptr;
}

// Sends an event in a direction; the object becomes its index (and, for
// code 3 to the host, `second` the index of the item used).
bool SendEvent(CHLOGrunt* s, bool toHost, int code, CHLO* object, std::uint32_t v1, std::uint32_t v2,
               CHLO* second = nullptr) {
  if (!NetworkPlaying()) return false;
  const int sender = MPGetObjectIndex(s, kSoldierReplicationList);
  if (sender < 0) return false;
  GruntEventMsg m(toHost);
  m.f.sender = static_cast<std::uint32_t>(sender);
  m.f.code = static_cast<std::uint32_t>(code);
  if (code == GE_CLIMB_LADDER) {
    m.f.values[0] = v1;
    m.f.values[1] = v2;
  } else {
    const int fields = GruntEventFieldCount(m.f.code, toHost);
    bool needsObject = false;
    for (int n = 0; n < fields; ++n) needsObject = needsObject || GruntEventFieldBits(m.f.code, toHost, n) == 12;
    if (object != nullptr) {
      m.f.objects[0] = IndexOf(object);
      if (m.f.objects[0] < 0) return false;
    } else if (needsObject) {
      return false;
    }
    m.f.values[0] = v1;
    m.f.values[1] = v2;
    // Code 1 to the clients carries the item's fire mode (not a grenade's).
    if (!toHost && code == GE_FIRE_ITEM) {
      CInventoryItem* item = AsItem(object);
      m.f.values[0] = item != nullptr && !item->IsGrenade() ? item->fireMode : 0;
    }
    // Code 3 to the host names the soldier (8 bits) and then the item.
    if (toHost && code == GE_DETONATE) {
      if (object == nullptr || object->Kind != HLO_GRUNT || m.f.objects[0] > 0xFF) return false;
      m.f.objects[1] = IndexOf(second);
      if (m.f.objects[1] < 0) return false;
    }
  }
  const bool guaranteed = !(code == GE_FIRE_ITEM || code == GE_EXPLODE || code == GE_USE_LADDER || code == GE_WEAPON_OBJECT);
  return SendUnitMessage(m, guaranteed);
}

}  // namespace

// --- Sender ---------------------------------------------------------------------------------

CVector3 CHLOGrunt::PredictPosition(std::uint32_t ms) {
  const CVector3 p = GetPosition();
  const float t = static_cast<float>(ms) / 1000.0f;
  return CVector3{p.x + velocityDirection.x * speed * t, p.y + velocityDirection.y * speed * t,
                  p.z + velocityDirection.z * speed * t};
}

bool CHLOGrunt::SendState(int killed) {
  // 1.
  if (!NetworkPlaying() || vehicle != nullptr) return false;
  const int index = MPGetObjectIndex(this, kSoldierReplicationList);
  if (index < 0 || index >= kMostReplicatedSoldiers) return false;
  // 2. The values as they are now.
  GruntStateMsg now;
  now.index = static_cast<std::uint32_t>(index);
  now.animMode = movementAnimMode;
  now.stance = static_cast<std::uint32_t>(stance);
  now.movementState = static_cast<std::uint32_t>(movementState);
  now.upperBodyState = static_cast<std::uint32_t>(upperBodyState);
  now.health = health;
  std::uint32_t block[11] = {static_cast<std::uint32_t>(Id), 0, 0, 0, 0, now.movementState, now.upperBodyState,
                             now.stance, now.animMode, static_cast<std::uint32_t>(std::max(0.0f, health)),
                             static_cast<std::uint32_t>(killed)};
  RaiseUnitEvent(kEventStateMark, block, 11);
  now.mark = block[1];
  CHLO* face = nullptr;
  now.faceItem = GetFaceItem(&face) ? 1 : 0;
  now.killed = killed != 0 ? 1 : 0;
  now.damageBlock = networkDamageBlockUntil > 0 ? 1 : 0;
  const int latency = MPGetLatency();
  const CVector3 p = PredictPosition(latency > 0 ? 2u * static_cast<std::uint32_t>(latency) : 0u);
  now.position[0] = p.x;
  now.position[1] = p.y;
  now.position[2] = p.z;
  CVector3 body{};
  GetBodyRotation(&body);
  now.rotation[0] = RoundToTenths(body.x);
  now.rotation[1] = RoundToTenths(body.y);
  now.rotation[2] = RoundToTenths(body.z);
  CVector3 r{};
  GetRotation(r);
  now.heading = r.y;
  // 3.-4. What changed since the last send.
  const GruntStateMsg& last = stateMessage;
  std::uint32_t flags = 0;
  if (now.animMode != last.animMode) flags |= GSF_ANIM_MODE;
  if (now.stance != last.stance) flags |= GSF_STANCE;
  if (now.movementState != last.movementState) flags |= GSF_MOVEMENT_STATE;
  if (now.upperBodyState != last.upperBodyState) flags |= GSF_UPPER_BODY_STATE;
  for (int i = 0; i < 3; ++i)
    if (!SameFloat(now.position[i], last.position[i])) flags |= GSF_POSITION;
  if (!SameFloat(now.heading, last.heading)) flags |= GSF_HEADING;
  for (int i = 0; i < 3; ++i)
    if (!SameFloat(now.rotation[i], last.rotation[i])) flags |= GSF_ROTATION;
  if (!SameFloat(now.health, last.health)) flags |= GSF_HEALTH;
  // 5. The full refresh; a change of the booleans alone waits for it.
  const std::uint32_t clock = UnitSecondClockTime();
  if (static_cast<std::int32_t>(clock - nextFullSendTime) >= 0) {
    flags = GSF_ALL;
    nextFullSendTime = clock + kFullSendInterval;
  } else if (flags == 0) {
    return false;
  }
  // 6.
  now.sequence = last.sequence + 1;
  now.flags = flags;
  stateMessage = now;
  return SendUnitMessage(stateMessage, false);
}

bool CHLOGrunt::SendEventToHost(int code, CHLO* object, std::uint32_t value1, std::uint32_t value2) {
  return SendEvent(this, true, code, object, value1, value2);
}

bool CHLOGrunt::SendEventToClients(int code, CHLO* object, std::uint32_t value1, std::uint32_t value2) {
  return SendEvent(this, false, code, object, value1, value2);
}

bool CHLOGrunt::SendItemUseToHost(CHLO* target, CHLO* item) {
  return SendEvent(this, true, GE_DETONATE, target, 0, 0, item);
}

bool CHLOGrunt::SendPair(CHLO* item, std::uint32_t value) {
  if (!NetworkPlaying() || !MPIsHost()) return false;
  const int first = MPGetObjectIndex(this, kSoldierReplicationList), second = IndexOf(item);
  if (first < 0 || second < 0) return false;
  GruntPairMsg m;
  m.first = static_cast<std::uint32_t>(first);
  m.second = static_cast<std::uint32_t>(second);
  m.flagB = 1;
  m.value = value;
  return SendUnitMessage(m, true);
}

bool CHLOGrunt::SendPairFlags(CHLO* item, std::uint32_t flagC, std::uint32_t flagD) {
  if (!NetworkPlaying() || !MPIsHost()) return false;
  const int first = MPGetObjectIndex(this, kSoldierReplicationList), second = IndexOf(item);
  if (first < 0 || second < 0) return false;
  GruntPairMsg m;
  m.first = static_cast<std::uint32_t>(first);
  m.second = static_cast<std::uint32_t>(second);
  m.flagC = flagC;
  m.flagD = flagD;
  return SendUnitMessage(m, true);
}

bool CHLOGrunt::SendItem(CHLO* item, const CVector3& position, const CVector3& rotation) {
  if (!NetworkPlaying()) return false;
  const int index = IndexOf(item);
  if (index < 0) return false;
  GruntItemMsg m;
  m.item = static_cast<std::uint32_t>(index);
  m.position[0] = position.x;
  m.position[1] = position.y;
  m.position[2] = position.z;
  m.rotation[0] = rotation.x;
  m.rotation[1] = rotation.y;
  m.rotation[2] = rotation.z;
  return SendUnitMessage(m, true);
}

// --- Receivers ------------------------------------------------------------------------------

bool CHLOGrunt::IsLocallyDriven() { return Can(kCapabilityPlayer) != 0; }

bool CHLOGrunt::DrivenByRemoteInput() {
  return remoteDriven && UnitNetworkGame() && UnitIsHost() && Can(kCapabilityPlayer) == 0;
}

void CHLOGrunt::ApplyState(const GruntStateMsg& m) {
  stateMessage.sequence = m.sequence;
  stateMessage.index = m.index;
  stateMessage.flags = m.flags;
  stateMessage.mark = m.mark;
  stateMessage.faceItem = m.faceItem;
  stateMessage.killed = m.killed;
  stateMessage.damageBlock = m.damageBlock;
  const bool local = IsLocallyDriven();
  // 1. A kill is applied once, to a soldier whose death has not run here:
  // the booleans travel on every refresh, and neither a second death nor a
  // second burst of the same body may happen.  (A copy at no health whose
  // death never ran still dies.)
  if (m.killed != 0 && killedFlag == 0) {
    if (health <= 0.0f) health = 1.0f;
    LethalHit(health + 1.0f, 0, nullptr);
  }
  // 2.
  networkDamageBlockUntil = m.damageBlock != 0 ? 999u : 0u;
  // 3. The face item.
  CHLO* face = nullptr;
  const bool faceOn = GetFaceItem(&face);
  if (m.faceItem == 0 && faceOn) {
    SetFaceItem(nullptr);
  } else if (m.faceItem != 0 && !faceOn && inventory != nullptr) {
    for (int i = 0; i < 25; ++i)
      if (inventory[i] != nullptr && inventory[i]->ItemType() == kStatsKindNightVision) {
        SetFaceItem(inventory[i]);
        break;
      }
  }
  // 4. Health, with the damage reserve taking a loss first.
  if (m.flags & GSF_HEALTH) {
    stateMessage.health = m.health;
    const float most = GetMaxHealth();
    float next = most > 0.0f ? std::min(m.health, most) : m.health;
    const float before = health;
    if (next < before && damageReserve > 0.0f) {
      const float taken = std::min(before - next, damageReserve);
      damageReserve -= taken;
      next += taken;
    }
    if (next < before && Can(kCapabilityPlayer) != 0) PlayDamageFeedback(before - next, nullptr);
    health = next;
    if (most > 0.0f && health >= most) damageReserve = 0.0f;
  }
  // 5. The movement state (a state this game does not have is ignored).
  if ((m.flags & GSF_MOVEMENT_STATE) && m.movementState < static_cast<std::uint32_t>(MOVEMENT_STATE_COUNT)) {
    stateMessage.movementState = m.movementState;
    SetMovementState(static_cast<int>(m.movementState));
    if (m.movementState >= MS_FALL && m.movementState <= MS_FALL_LAND_INJURED)
      PlaceFullBodyClip(kFallPlaybackMs[m.movementState - MS_FALL]);
    if (m.movementState == 36) {
      unitFlags |= kInteractionFlag;
      AskMovementEvent(kMovementEventInteraction);
    }
    if (m.movementState == MS_LADDER_MOUNT_TOP || m.movementState == MS_LADDER_DISMOUNT_TOP) ShowItemInHand();
  }
  // 6. The position the soldier is pulled towards.
  if (m.flags & GSF_POSITION) {
    for (int i = 0; i < 3; ++i) stateMessage.position[i] = m.position[i];
    referencePosition = CVector3{m.position[0], m.position[1], m.position[2]};
  }
  // 7. The upper-body state (not for a locally driven soldier, nor while
  // the movement state takes the whole body).
  if ((m.flags & GSF_UPPER_BODY_STATE) && !local &&
      m.upperBodyState < static_cast<std::uint32_t>(UPPER_BODY_STATE_COUNT) &&
      MovementStateRowOf(movementState).NoWeapon == 0) {
    stateMessage.upperBodyState = m.upperBodyState;
    SetUpperBodyState(static_cast<int>(m.upperBodyState));
  }
  // 8.
  if (m.flags & GSF_HEADING) {
    stateMessage.heading = m.heading;
    targetHeading = m.heading;
  }
  // 9.
  if (m.flags & GSF_ROTATION) {
    for (int i = 0; i < 3; ++i) stateMessage.rotation[i] = m.rotation[i];
    SetBodyRotation(CVector3{m.rotation[0], m.rotation[1], m.rotation[2]});
  }
  // 10.
  if (m.flags & GSF_ANIM_MODE) {
    stateMessage.animMode = m.animMode;
    movementAnimMode = m.animMode;
  }
  // 11.
  if ((m.flags & GSF_STANCE) && !local && ValidStance(m.stance)) {
    stateMessage.stance = m.stance;
    ApplyStance(static_cast<int>(m.stance), 0);
  }
}

void CHLOGrunt::ApplyEventOnHost(const GruntEventFields& e) {
  CInventoryItem* item = ItemAt(e.objects[0]);
  switch (e.code) {
    case GE_FIRE_ITEM:
      if (item != nullptr) SendEventToClients(GE_ITEM_IN_HAND, item, 0, 0);
      return;
    case GE_ITEM_IN_HAND: {
      // Only an item that lies free within reach, or one already held.
      if (item == nullptr) return;
      if (item->holder != this && (item->holder != nullptr || !InItemReach(this, item))) return;
      // The clients fire it in the mode the client's soldier fired it in:
      // the host's copy takes that mode before the word goes out.
      item->fireMode = e.values[0];
      SendEventToClients(GE_FIRE_ITEM, item, e.values[0], e.values[1]);
      CInventoryItem* held = TakeIntoHand(this, item);
      if (held == nullptr) return;
      held->fireMode = e.values[0];
      CWeapon* weapon = AsWeapon(held);
      if (weapon == nullptr) return;
      if (held->IsGrenade()) {
        Speak(2005, 3955, 0, 1, 1, 0);
        weapon->Throw(this);
      } else {
        weapon->Fire(this, nullptr);
      }
      return;
    }
    case GE_DETONATE: {
      CHLOGrunt* target = SoldierAt(e.objects[0]);
      CInventoryItem* charge = ItemAt(e.objects[1]);
      if (target == nullptr || charge == nullptr || charge->holder != this) return;
      if (target != this && PointDistanceSquared(GetPosition(), target->GetPosition()) >= kMediKitReach * kMediKitReach)
        return;
      SelectItem(charge, true);
      charge->UseItem(this, target, 0, 1);
      return;
    }
    case GE_DROP_ITEM:
      if (item != nullptr) SendEventToClients(static_cast<int>(e.code), item, 0, 0);
      return;
    case GE_PICK_UP_ITEM:
      // The host runs the client's soldier: he takes the item here too (else
      // it would still lie free on the host for anyone to take again, and
      // the soldier could not use what he picked up).  Only an item that lies
      // free in play within reach (not one used up by an earlier take, such
      // as ammunition emptied into a weapon); one he holds already is told
      // again.
      if (item == nullptr) return;
      if (item->holder != this &&
          (item->holder != nullptr || (item->Flags & HLOF_ACTIVE) == 0 || !InItemReach(this, item)))
        return;
      SendEventToClients(GE_PICK_UP_ITEM, item, 0, 0);
      if (item->holder != this) PickUpItem(item);
      return;
    case GE_PLANT_CHARGE: {
      // The client's soldier has knelt long enough there: the host arms
      // the charge in his hand here and, when it is armed, tells every
      // client (the planter's machine too) to arm theirs.
      CWeapon* charge = HandWeapon();
      if (charge == nullptr || !IsC4(charge) || charge->fired != 0) return;
      PlantCharge(1);
      return;
    }
    case GE_ENTER_VEHICLE: {
      // The request names nothing: on foot, the soldier boards what his
      // boarding search finds from where he stands here (the host runs it),
      // in the seat it finds, and the host's boarding tells the clients.
      // Already aboard, the clients are told again where he sits.
      if (vehicle != nullptr) {
        SendEventToClients(GE_ENTER_VEHICLE, vehicle, static_cast<std::uint32_t>(vehicleSeat),
                           static_cast<std::uint32_t>(vehicleRole));
        return;
      }
      int role = CREW_NOT_ABOARD, seat = -1;
      if (CHLOVehicle* found = FindVehicleToBoard(&role, &seat)) EnterVehicle(found, role, seat, false);
      return;
    }
    case GE_EXIT_VEHICLE:
      // Aboard here, the soldier leaves first and its leaving tells the
      // clients (a refused leaving tells them nothing); else they are told.
      if (vehicle != nullptr) {
        ExitVehicle(true, false);
        return;
      }
      SendEventToClients(GE_EXIT_VEHICLE, nullptr, 0, 0);
      return;
    case GE_REGROUP_CALL:
    case GE_HOLD_CALL: SendEventToClients(static_cast<int>(e.code), nullptr, 0, 0); return;
    case GE_CLIMB_LADDER: {
      // The host runs the client's soldier: he climbs here too (else the
      // host's state messages would take him off the ladder again), and the
      // clients are told.
      LadderEnd end;
      end.Ladder = static_cast<std::int32_t>(e.values[0]);
      end.End = static_cast<std::int32_t>(e.values[1]);
      ClimbLadder(end);
      SendEventToClients(GE_CLIMB_LADDER, nullptr, e.values[0], e.values[1]);
      return;
    }
    case GE_USE_LADDER:
      if (IsOnLadder() != 0 && ladderIndex >= 0) ResumeState();
      return;
    case GE_INTERACTION_START:
    case GE_INTERACTION_STOP: {
      // The client's request names no charge: a beginning takes the armed
      // charge the host's own search finds beside the soldier (the search
      // his player's control made there), an ending the charge he works at.
      CInventoryItem* partner =
          e.code == GE_INTERACTION_START ? FindNearestArmedCharge() : AsItem(interactionPartner);
      if (IsC4(partner)) {
        SetInteraction(partner, e.code == GE_INTERACTION_START ? 21 : 22, 0);
        SendEventToClients(static_cast<int>(e.code), partner, UnitGameTime(), 0);
      }
      return;
    }
    case GE_KNIFE_STAB:
      if (itemInHand != nullptr && itemInHand->WeaponClassOf() == WEAPON_COMBAT_KNIFE) MeleeStrike();
      return;
    case GE_WEAPON_OBJECT: {
      CWeapon* weapon = AsWeapon(item);
      if (weapon == nullptr) return;
      if (item->holder != this && (item->holder != nullptr || !InItemReach(this, item))) return;
      SendEventToClients(GE_WEAPON_OBJECT, item, 0, 0);
      TakeIntoHand(this, item);
      PlayFiringSound(this, item, 1000.0f);
      return;
    }
    default: return;
  }
}

void CHLOGrunt::ApplyEventOnClient(const GruntEventFields& e) {
  CInventoryItem* item = ItemAt(e.objects[0]);
  const bool controlled = Can(kCapabilityPlayer) != 0;
  switch (e.code) {
    case GE_FIRE_ITEM: {
      if (controlled || item == nullptr) return;
      CInventoryItem* held = TakeIntoHand(this, item);
      // The shot was fired aimed on the host: the arms take the aim with
      // their clip at its end, not raising the weapon from the start.
      if (RequestUpperBodyState(kUpperBodyAimEvent) != 0) PlaceUpperBodyClipAtEnd();
      CWeapon* weapon = AsWeapon(held);
      if (weapon == nullptr) return;
      if (held->IsGrenade() || held->WeaponClassOf() == WEAPON_GRENADE_LAUNCHER) Speak(2005, 3955, 0, 1, 1, 0);
      if (held->IsGrenade()) {
        if (held->GetQuantity() < 1) held->SetQuantity(1);
        weapon->Throw(this);
      } else {
        weapon->SetFireMode(e.values[0], false);
        weapon->Fire(this, nullptr);
      }
      return;
    }
    case GE_ITEM_IN_HAND:
      if (item == nullptr) return;
      if (CInventoryItem* held = TakeIntoHand(this, item); held != nullptr && controlled && held->IsGrenade()) {
        // A player's own grenades: no more than the kit of its team allows.
        const int allowed = MPKitAllowance(held);
        if (allowed > 0 && held->GetQuantity() > allowed) held->SetQuantity(allowed);
      }
      return;
    case GE_EXPLODE: {
      // A charge that went off here already is not set off a second time.
      CWeapon* weapon = AsWeapon(item);
      if (weapon != nullptr && IsC4(item) && (weapon->Flags & HLOF_ACTIVE) != 0) weapon->Explode(this, true);
      return;
    }
    case GE_DROP_ITEM:
      if (item != nullptr && item->holder == this) DropItem(item, IsC4(item) ? item->fired : 0);
      return;
    case GE_PICK_UP_ITEM:
      if (item == nullptr) return;
      // The pick-up shows its HUD notice and, for a soldier a player here
      // controls, plays the HUD bank's pick-up sound.
      PickUpItem(item);
      return;
    case GE_PLANT_CHARGE:
      DebugTrace("RX NTF2_PLANTC4\n");
      PlantCharge(1);
      return;
    case GE_ENTER_VEHICLE: {
      // On foot he boards; aboard that vehicle he moves to the seat named.
      CHLOVehicle* target = VehicleAt(e.objects[0]);
      if (target == nullptr) return;
      if (vehicle == nullptr)
        EnterVehicle(target, static_cast<int>(e.values[1]), static_cast<int>(e.values[0]), true);
      else if (vehicle == target && static_cast<int>(e.values[0]) != vehicleSeat)
        ChangeSeat(static_cast<int>(e.values[0]), true);
      return;
    }
    case GE_EXIT_VEHICLE:
      if (vehicle != nullptr) ExitVehicle(false, true);
      return;
    case GE_CLIMB_LADDER: {
      LadderEnd end;
      end.Ladder = static_cast<std::int32_t>(e.values[0]);
      end.End = static_cast<std::int32_t>(e.values[1]);
      ClimbLadder(end);
      return;
    }
    case GE_REGROUP_CALL: PlayRegroupCall(); return;
    case GE_HOLD_CALL: PlayHoldCall(); return;
    case GE_INTERACTION_START:
    case GE_INTERACTION_STOP:
      if (!IsC4(item)) return;
      SetInteraction(item, e.code == GE_INTERACTION_START ? 21 : 22, 0);
      // The host's defusal: this machine's copy of the charge is defused
      // too (once: a copy its own defusing ended first is idle already).
      if (e.code == GE_INTERACTION_STOP && e.values[0] == kChargeDefusedWord && item->fired != 0)
        if (CWeapon* charge = AsWeapon(item)) charge->Defuse(this, false);
      return;
    case GE_WEAPON_OBJECT:
      if (controlled || item == nullptr) return;
      if (CInventoryItem* held = TakeIntoHand(this, item)) {
        PlayFiringSound(this, held, 1000.0f);
        held->fired = 1;
      }
      return;
    default: return;
  }
}

void CHLOGrunt::ApplyPairTake(CInventoryItem* item, std::uint32_t flagB) {
  if (item == nullptr || item->holder != this) return;
  RemoveItem(item, flagB != 0, false);
}

void CHLOGrunt::ApplyPairGive(CInventoryItem* item, std::uint32_t flagC, std::uint32_t flagD) {
  if (item == nullptr || item->holder == this) return;
  if (flagD == 1) PickUpItem(item);
  else AddItem(item, static_cast<int>(flagC), 0);
}

// --- Remote input and the drive step ----------------------------------------------------------

void CHLOGrunt::ApplyRemoteInput(std::uint32_t keyBits, float heading, const CVector3& aim, int stanceValue,
                                 int upperBody, int faceItemOn) {
  remoteInputTime = UnitGameTime();
  inputBits = keyBits;
  targetHeading = heading;
  // His machine's aim is his aim here: the rounds this machine fires for him
  // leave where he aimed.  (Not the body offset, which turns the body's own
  // rotation: the drive step would turn him back from it.)
  SetAim(aim);
  int s = stanceValue;
  if (keyBits & kKeyWalk) {
    if (s == STANCE_RUN) s = STANCE_WALK;
    else if (s == STANCE_KNEEL_RUN) s = STANCE_KNEEL;
  } else if (s == STANCE_WALK) {
    s = STANCE_RUN;
  }
  if (ValidStance(static_cast<std::uint32_t>(s))) ApplyStance(s, 0);
  if (upperBody >= 0 && upperBody < UPPER_BODY_STATE_COUNT && upperBody != upperBodyState) SetUpperBodyState(upperBody);
  if ((keyBits & kKeyFire) && itemInHand != nullptr && itemInHand->IsWeapon())
    PlayFiringSound(this, itemInHand, 200.0f);
  CHLO* face = nullptr;
  const bool on = GetFaceItem(&face);
  if (faceItemOn != 0 && !on && inventory != nullptr) {
    for (int i = 0; i < 25; ++i)
      if (inventory[i] != nullptr && inventory[i]->ItemType() == kStatsKindNightVision) {
        SetFaceItem(inventory[i]);
        break;
      }
  } else if (faceItemOn == 0 && on) {
    SetFaceItem(nullptr);
  }
}

void CHLOGrunt::ResetRemoteInput() {
  inputBits = 0;
  remoteAiming = false;
  ApplyStance(STANCE_RUN, 0);
}

void CHLOGrunt::NetworkDriveStep(CVector3* rotation) {
  const float current = ReduceHeading(rotation->y);
  const float wanted = ReduceHeading(targetHeading);
  const float d = HeadingDifference(current, wanted);
  // A state that does not turn (the dying, the lying dead) takes the heading
  // at once: turning by nothing would leave the body facing away for good.
  const float rate = GetTurnRate();
  if (std::fabs(d) > 1.0f && rate > 0.0f) {
    const float most = rate * 2.5f * UnitFrameTime();
    const float step = std::clamp(d, -most, most);
    rotation->y = ReduceHeading(current + step);
  } else if ((inputBits & kTurnKeys) == 0 || rate <= 0.0f) {
    rotation->y = wanted;
  }
}

// --- The messages as they arrive ---------------------------------------------------------------

bool ReceiveGruntMessage(std::uint32_t type, int slot, CBitStream& stream) {
  switch (type) {
    case GMT_GRUNT_STATE: {
      GruntStateMsg m;
      if (!m.Read(stream)) return false;
      // The host runs every soldier itself; a client takes the host's word.
      if (!MPIsClient()) return true;
      CHLOGrunt* s = SoldierAt(static_cast<std::int32_t>(m.index));
      if (s == nullptr) return true;
      // Another player's soldier this machine has not seen yet joins the round.
      if ((s->Flags & HLOF_ACTIVE) == 0) {
        const int slot = MPSlotOfSoldier(s);
        const MPPlayerRecord* r = slot >= 0 ? MPGetPlayerRecord(slot) : nullptr;
        if (r != nullptr && r->team != MPPlayerRecord::kNoTeam && slot != MPGetLocalPlayerSlot())
          MPEnterSlotSoldier(slot, static_cast<int>(r->team), static_cast<int>(r->character), false);
      }
      s->ApplyState(m);
      return true;
    }
    case GMT_GRUNT_EVENT: {
      GruntEventMsg m(false);
      if (!m.Read(stream)) return false;
      if (m.f.code < GE_FIRST || m.f.code > GE_LAST) return true;
      CHLOGrunt* s = SoldierAt(static_cast<std::int32_t>(m.f.sender));
      if (s == nullptr) return true;
      if (MPIsClient()) {
        s->ApplyEventOnClient(m.f);
      } else if (MPIsHost() && m.f.code == GE_ENTER_VEHICLE && UnitMessageSenderOwns(slot, s)) {
        // The host hears this layout from a client only as the request of a
        // seat for the client's own soldier.
        TakeSeatRequest(s, m.f);
      }
      return true;
    }
    case GMT_GRUNT_EVENT_TO_HOST: {
      GruntEventToHostMsg m;
      if (!m.Read(stream)) return false;
      if (!MPIsHost()) return true;
      if (m.f.code < GE_FIRST || m.f.code > GE_LAST) return true;
      CHLOGrunt* s = SoldierAt(static_cast<std::int32_t>(m.f.sender));
      if (s == nullptr) return true;
      // A client speaks only for the soldier of its own slot.
      if (!UnitMessageSenderOwns(slot, s)) return true;
      s->ApplyEventOnHost(m.f);
      return true;
    }
    case GMT_GRUNT_PAIR: {
      GruntPairMsg m;
      if (!m.Read(stream)) return false;
      if (!MPIsClient()) return true;
      CHLOGrunt* s = SoldierAt(static_cast<std::int32_t>(m.first));
      CInventoryItem* item = ItemAt(static_cast<std::int32_t>(m.second));
      if (s == nullptr || item == nullptr) return true;
      if (m.flagB != 0) s->ApplyPairTake(item, m.flagB);
      else s->ApplyPairGive(item, m.flagC, m.flagD);
      return true;
    }
    case GMT_GRUNT_ITEM: {
      GruntItemMsg m;
      if (!m.Read(stream)) return false;
      if (!MPIsClient() || MPGetSessionState() != MPS_PLAYING || !UnitLocalPlayerInGame()) return true;
      CInventoryItem* item = ItemAt(static_cast<std::int32_t>(m.item));
      if (item == nullptr || item->holder != nullptr) return true;
      if (item->Instance != nullptr) item->Instance->SetPosition(CVector3{m.position[0], m.position[1], m.position[2]}, true);
      item->SetRotation(CVector3{m.rotation[0], m.rotation[1], m.rotation[2]});
      return true;
    }
    default: return false;
  }
}
