// The context action's cases of the world about the soldier: leaving the
// vehicle it sits in, operating a switch, climbing a ladder, taking an item
// that lies in reach, a locked door or vehicle (turning its key in it),
// boarding a vehicle.
#include "control/commands/context_actions.h"

#include <cmath>
#include <cstdint>

#include "control/control_services.h"
#include "control/keymap/lock_table.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_record.h"
#include "sound/sound_manager.h"
#include "units/door/door.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/routes/repulsion.h"
#include "world/switches/switch_table.h"

namespace {

constexpr int kMoveSwitchUse = 43;
// A vehicle of this propulsion is a fixed gun: its seats are manned, never
// driven, and its leave and enter prompts are their own.
constexpr int kFixedGunPropulsion = 11;

// Turning a key: the soldier's movement request by the key's kind (a key
// turns in the lock, wire cutters cut), the mission's event and the sound's
// volume.
constexpr int kMoveTurnKey = ME_UNLOCK_WITH_ITEM;
constexpr int kMoveCutLock = ME_USE_ITEM;
constexpr std::uint32_t kEventKeyUsed = 74;
constexpr float kKeySoundVolume = 1000.0f;

// A door the lock table names that its key has not yet unlocked.
bool IsLockedDoor(const CHLODoor& door) {
  return (door.Flags & kDoorUnlockedFlag) == 0 && g_LockTable.IsLocked(door.Id);
}

bool IsKeyItem(const CInventoryItem* item) {
  return item != nullptr && (item->ItemType() == STATS_KEY || item->ItemType() == STATS_WIRECUTTERS);
}

}  // namespace

CInventoryItem* CarriedKeyFor(CHLOGrunt* soldier, const CHLO* object) {
  if (soldier == nullptr || object == nullptr) return nullptr;
  auto fits = [&](CInventoryItem* item) { return IsKeyItem(item) && g_LockTable.IsKeyFor(item->Id, object->Id); };
  // The one in hand first.
  if (fits(soldier->itemInHand)) return soldier->itemInHand;
  for (int i = 0; soldier->inventory != nullptr && i < kStatsItemSlots; ++i)
    if (fits(soldier->inventory[i])) return soldier->inventory[i];
  return nullptr;
}

int DetectWorldContext(CLocalPlayer* player) {
  CHLOGrunt* s = player->Soldier;
  player->contextSwitch = nullptr;
  player->contextLadder[0] = -1;
  player->contextSeat = -1;
  player->contextRole = CREW_NOT_ABOARD;
  if (s == nullptr) return CONTEXT_NONE;
  // (c) Aboard: leave the vehicle.
  if (s->vehicle != nullptr)
    return s->vehicle->Propulsion() == kFixedGunPropulsion ? CONTEXT_LEAVE_SEAT : CONTEXT_LEAVE_VEHICLE;
  // (f) A switch in reach.
  if (CSwitch* sw = s->FindUsableSwitch()) {
    player->contextSwitch = sw;
    return CONTEXT_OPERATE_SWITCH;
  }
  // (g) A ladder end in reach.
  LadderEnd end;
  if (s->CanClimbLadder(&end, false)) {
    player->contextLadder[0] = end.Ladder;
    player->contextLadder[1] = end.End;
    return CONTEXT_CLIMB_LADDER;
  }
  // (h) An item lying in reach that the soldier may take.
  if (CInventoryItem* item = s->FindNearestPickup()) {
    player->contextTarget = item;
    return CONTEXT_EXCHANGE;
  }
  // (i) A locked door in front: its key carried unlocks it, else it says
  // it is locked.
  if (CHLODoor* door = s->FindDoorInFront(&IsLockedDoor)) {
    player->contextTarget = door;
    return CarriedKeyFor(s, door) != nullptr ? CONTEXT_UNLOCK : CONTEXT_LOCKED;
  }
  // A vehicle to board, with the seat it offers, unless the lock table
  // holds it.
  int role = CREW_NOT_ABOARD, seat = -1;
  if (CHLOVehicle* v = s->FindVehicleToBoard(&role, &seat)) {
    player->contextTarget = v;
    if (g_LockTable.IsLocked(v->Id)) return CarriedKeyFor(s, v) != nullptr ? CONTEXT_UNLOCK : CONTEXT_LOCKED;
    player->contextRole = role;
    player->contextSeat = seat;
    return v->Propulsion() == kFixedGunPropulsion ? CONTEXT_TAKE_SEAT : CONTEXT_ENTER_VEHICLE;
  }
  return CONTEXT_NONE;
}

bool PerformWorldContext(CLocalPlayer* player, int code) {
  CHLOGrunt* s = player->Soldier;
  if (s == nullptr) return false;
  switch (code) {
    case CONTEXT_LEAVE_VEHICLE:
    case CONTEXT_LEAVE_SEAT:
      // Out of the vehicle; the camera goes back to the soldier on foot.
      player->ResetCamera();
      if (s->ExitVehicle(true, false) <= 0) return false;
      if (player->camera != nullptr) player->camera->SetTarget(s);
      return true;
    case CONTEXT_OPERATE_SWITCH: {
      auto* sw = static_cast<CSwitch*>(player->contextSwitch);
      if (sw == nullptr) return false;
      CVector3 at, rotation;
      sw->GetPosition(&at);
      sw->GetRotation(&rotation);
      if (s->RequestStateAt(kMoveSwitchUse, at, rotation) == 0) return false;
      // A switch that names a movie camera starts it in the player's view.
      if (sw->LinkValue != -1 && g_MovieCamera != nullptr && sw->LinkValue < kMaxMovieCameras &&
          g_MovieCamera->IsUsed(sw->LinkValue))
        g_MovieCamera->StartCamera(player->hudSlot, sw->LinkValue);
      return true;
    }
    case CONTEXT_CLIMB_LADDER: {
      LadderEnd end;
      end.Ladder = player->contextLadder[0];
      end.End = player->contextLadder[1];
      if (end.Ladder < 0 || s->ClimbLadder(end) == 0) return false;
      // In a network game the climb is told on: a client's to the host
      // (which runs his soldier), the host's to the clients.
      if (MPIsNetworkGame()) {
        const auto ladder = static_cast<std::uint32_t>(end.Ladder), at = static_cast<std::uint32_t>(end.End);
        if (MPIsClient())
          s->SendEventToHost(GE_CLIMB_LADDER, nullptr, ladder, at);
        else
          s->SendEventToClients(GE_CLIMB_LADDER, nullptr, ladder, at);
      }
      return true;
    }
    case CONTEXT_ENTER_VEHICLE:
    case CONTEXT_TAKE_SEAT: {
      // In at the seat found; the camera follows the soldier into its vehicle.
      CHLOVehicle* v = AsVehicle(player->contextTarget);
      if (v == nullptr || s->EnterVehicle(v, player->contextRole, player->contextSeat, false) <= 0) return false;
      if (player->camera != nullptr) player->camera->SetTarget(s);
      return true;
    }
    case CONTEXT_EXCHANGE: {
      // The item found is taken; in a network game the host takes it and
      // tells the clients, a client asks the host.
      CInventoryItem* item = AsItem(player->contextTarget);
      if (item == nullptr || item->holder != nullptr) return false;
      if (MPIsNetworkGame() && MPIsClient()) return s->SendEventToHost(GE_PICK_UP_ITEM, item, 0, 0);
      if (MPIsNetworkGame()) s->SendEventToClients(GE_PICK_UP_ITEM, item, 0, 0);
      s->PickUpItem(item);
      return item->holder == s;
    }
    case CONTEXT_UNLOCK: return PerformUnlock(player);
    default: return false;
  }
}

bool PerformUnlock(CLocalPlayer* player) {
  CHLOGrunt* s = player->Soldier;
  CHLO* target = player->contextTarget;
  CInventoryItem* key = CarriedKeyFor(s, target);
  if (key == nullptr) return false;
  if (s->itemInHand != key) s->SelectItem(key, false);
  if (ControlCalls().MissionBound()) {
    std::int32_t block[2] = {s->Id, key->Id};
    ControlCalls().MissionEvent(kEventKeyUsed, block, 2);
  }
  CHLODoor* door = AsDoor(target);
  if (door == nullptr) {
    // Anything else the lock table holds (a vehicle) is simply freed.
    g_LockTable.Remove(key->Id, target->Id);
    return true;
  }
  // At the door, facing it: the key turns through the soldier's movement,
  // whose end unlocks the door.
  CVector3 at = door->GetPosition(), rotation{};
  door->GetRotation(rotation);
  rotation.y = std::fmod(rotation.y + 180.0f, 360.0f);
  const int request = key->ItemType() == STATS_WIRECUTTERS ? kMoveCutLock : kMoveTurnKey;
  if (s->RequestStateAt(request, at, rotation) == 0) return false;
  s->useTarget = door;
  if (g_SoundManager != nullptr && key->soundBank != nullptr) {
    const CVector3 where = s->GetPosition();
    g_SoundManager->PlayEvent(key->soundBank, 0, &where, kKeySoundVolume, 0);
  }
  return true;
}
