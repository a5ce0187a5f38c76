// The soldier's side of vehicles: boarding (asking the mission plug-in
// first), leaving at a free exit point, and boarding a vehicle nearby.
#include <cmath>

#include "shell/stats/stats_names.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_services.h"
#include "units/vehicle/vehicle.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

// Mission events of boarding.
constexpr std::uint32_t kEventMayBoard = 26;
constexpr std::uint32_t kEventBoarded = 27;
constexpr std::uint32_t kEventLeft = 28;
// Movement events.
constexpr int kMoveEnterVehicle = 65;
constexpr int kMoveGunner = 66;
constexpr int kMoveTankGunner = 67;
constexpr int kMoveDriver = 68;
constexpr int kMovePassenger = 70;
constexpr int kMoveLeaveVehicle = 75;
constexpr int kStandingState = 2;
constexpr std::uint32_t kInstanceShadowFlag = 0x2;
// How far in front of the soldier a vehicle to board is looked for.
constexpr float kBoardingReach = 150.0f;
constexpr float kBoardingRadius = 400.0f;

// The movement event that takes a soldier just aboard into the pose of
// his role and seat.
int RoleMovementEvent(const CHLOVehicle& v, int role, int seat) {
  if (role == CREW_DRIVER) return kMoveDriver;
  if (role == CREW_GUNNER) return v.Propulsion() == PROPULSION_TRACKS && seat == 1 ? kMoveTankGunner : kMoveGunner;
  return kMovePassenger;
}

}  // namespace

int CHLOGrunt::EnterVehicle(CHLOVehicle* target, int role, int seat, bool forced) {
  if (target == nullptr) return 0;
  // 1. The mission may refuse, forced or not.
  std::uint32_t ask[3] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(target->Id), 1u};
  RaiseUnitEvent(kEventMayBoard, ask, 3);
  if (ask[2] == 0) return 0;
  // 2. In a network game the host decides: a client asks it (event 10,
  // which names nothing: the host's boarding search finds the vehicle and
  // the seat) and boards when the host's word comes back (a forced call);
  // the host boards and tells the clients (4.5).
  if (UnitNetworkGame() && !forced && !UnitIsHost()) {
    SendEventToHost(GE_ENTER_VEHICLE, nullptr, 0, 0);
    return 1;
  }
  // 3. The movement rules must allow boarding.
  if (!IsMovementEventAllowed(kMoveEnterVehicle)) return 0;
  // 4. A seat of the vehicle.
  int chosenSeat = seat;
  if (chosenSeat < 0 && !target->FindFreeSeat(this, role, &chosenSeat)) return 0;
  // The role is the seat's: one who asks for the wheel while it is taken
  // gets another seat (the driver's search goes on as a passenger's), and
  // rides in that seat's role.
  const int chosenRole = target->RoleOfSeat(chosenSeat);
  vehicle = target;
  if (target->AddCrewMember(this, chosenRole, chosenSeat) == 0 || RequestState(kMoveEnterVehicle) == 0) {
    target->DropCrewMember(this);
    vehicle = nullptr;
    vehicleRole = CREW_NOT_ABOARD;
    vehicleSeat = -1;
    return 0;
  }
  // 4.1 The movement event of the role.
  RequestState(RoleMovementEvent(*target, chosenRole, chosenSeat));
  // 4.2 Outside a fixed gun the soldier's shadow goes and its scale is plain.
  if (target->Propulsion() != PROPULSION_NONE) {
    if (Instance != nullptr) Instance->Flags &= ~kInstanceShadowFlag;
    SetBodyScale(1.0f, 1.0f, 0);
  }
  // 4.3 Targets forgotten, active.
  ForgetTargets();
  if ((Flags & HLOF_ACTIVE) == 0) SetActive(1);
  // 4.4 The model of the item in hand comes off its connector.
  HideWeaponModel();
  // 4.5 The mission hears of it.
  std::uint32_t boarded[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(target->Id)};
  RaiseUnitEvent(kEventBoarded, boarded, 2);
  if (UnitIsHost())
    SendEventToClients(GE_ENTER_VEHICLE, target, static_cast<std::uint32_t>(vehicleSeat),
                       static_cast<std::uint32_t>(vehicleRole));
  // 4.6 No route any more; a follower turns to his leader's facing.
  routeArrived = 1;
  if (order == FOLLOW_LEADER) SetAction(ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION);
  return 1;
}

int CHLOGrunt::ChangeSeat(int seat, bool forced) {
  CHLOVehicle* v = vehicle;
  if (v == nullptr || seat < 0 || seat >= v->CrewCount() || v->GetSeat(seat) != nullptr) return 0;
  if (!forced && health <= 0.0f) return 0;
  const int role = v->RoleOfSeat(seat);
  // A client asks the host and moves when the host's word comes back (a
  // forced call).  The request is event 10 in the layout the host's word
  // has (the vehicle, the seat, its role): the event message to the host
  // carries nothing with event 10, and a client's event message of the
  // clients' layout goes to its host.
  if (UnitNetworkGame() && !forced && !UnitIsHost())
    return SendEventToClients(GE_ENTER_VEHICLE, v, static_cast<std::uint32_t>(seat), static_cast<std::uint32_t>(role))
               ? 1
               : 0;
  if (v->MoveCrewMember(this, seat) == 0) return 0;
  // The pose of the new seat, taken as by one who has just come aboard.
  SetMovementState(MS_IN_VEHICLE);
  RequestState(RoleMovementEvent(*v, role, seat));
  if (UnitIsHost())
    SendEventToClients(GE_ENTER_VEHICLE, v, static_cast<std::uint32_t>(seat), static_cast<std::uint32_t>(role));
  // The player's camera is re-placed behind the vehicle.
  if (player != nullptr) {
    UnitsCalls().ResetPlayerView(player);
    UnitsCalls().PlayerViewFollows(player, v);
  }
  return 1;
}

int CHLOGrunt::ExitVehicle(bool check, bool forced) {
  if (vehicle == nullptr) return 0;
  // A client asks the host (event 11) and leaves when the host's word
  // comes back; the host leaves and tells the clients.
  if (UnitNetworkGame() && !forced && !UnitIsHost()) {
    SendEventToHost(GE_EXIT_VEHICLE, nullptr, 0, 0);
    return 0;
  }
  (void)check;
  CHLOVehicle* left = vehicle;
  const int result = left->RemoveCrewMember(this);
  if (result <= 0) return result;
  if (UnitIsHost()) SendEventToClients(GE_EXIT_VEHICLE, nullptr, 0, 0);
  TakeLeavingPose();
  std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(left->Id)};
  RaiseUnitEvent(kEventLeft, block, 2);
  AfterVehicleExit();
  return result;
}

void CHLOGrunt::TakeLeavingPose() {
  if (RequestState(kMoveLeaveVehicle) == 0) SetMovementState(kStandingState);
}

void CHLOGrunt::AfterVehicleExit() {
  const bool fixedGun = vehicle != nullptr && vehicle->Propulsion() == PROPULSION_NONE;
  if (!fixedGun) RestoreBodyScale();
  vehicle = nullptr;
  vehicleRole = CREW_NOT_ABOARD;
  vehicleSeat = -1;
  if (Instance != nullptr) {
    Instance->Flags |= kInstanceShadowFlag;
    Instance->Enable();
  }
  // The item in hand is taken up again: the hand's animation set and weapon
  // record follow it once more (an item taken in hand aboard, as a saved
  // game's or a script's selection does, left them at the empty hand's),
  // the body's animation takes the set, and its model goes back on its
  // connector.
  const int setBefore = animSet;
  SetHandAnimationSet();
  if (animSet != setBefore && playedState >= 0) PlayMovementAnim(movementState, 0);
  ShowWeaponModel();
  stanceChanged = 1;
  ForgetTargets();
}

CHLOVehicle* CHLOGrunt::FindVehicleToBoard(int* role, int* seat) {
  if (vehicle != nullptr || !IsMovementEventAllowed(kMoveEnterVehicle) || g_HLOManager == nullptr) return nullptr;
  CVector3 rotation;
  GetRotation(rotation);
  const CVector3 at = GetPosition();
  const float yaw = rotation.y * 0.017453292f;
  const CVector3 front{at.x + std::sin(yaw) * kBoardingReach, at.y, at.z + std::cos(yaw) * kBoardingReach};
  for (int side = 0; side < g_HLOManager->Sides(); ++side) {
    for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr; o = o->Next) {
      CHLOVehicle* v = AsVehicle(o);
      if (v == nullptr || (v->unitFlags & UNITF_BOARDABLE) == 0) continue;
      const CVector3 p = v->VehiclePosition();
      const float dx = p.x - front.x, dz = p.z - front.z;
      if (dx * dx + dz * dz > kBoardingRadius * kBoardingRadius) continue;
      int r = 0, s = -1;
      if (!v->FindAnySeat(this, &r, &s)) continue;
      if (role != nullptr) *role = r;
      if (seat != nullptr) *seat = s;
      return v;
    }
  }
  return nullptr;
}

int CHLOGrunt::EmbarkNearbyVehicle() {
  int role = 0, seat = -1;
  CHLOVehicle* v = FindVehicleToBoard(&role, &seat);
  return v != nullptr ? EnterVehicle(v, role, seat, false) : 0;
}
