// The vehicle in a network game: its network id (its index in the vehicles'
// replication list, the same on every machine), the host's state message
// (where the vehicle is, its heading, throttle, state and speed: sent when
// any of them changes as it travels, and every 500 ms in any case), and a
// client taking it.  The damage messages' ids and attacker slots are the
// damage code's (vehicle_damage.cpp).
#include <cmath>

#include "net/mp_layer.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt_messages.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_states.h"
#include "world/dynamics/dynamics_object.h"
#include "world/engine.h"

namespace {

constexpr std::uint32_t kFullStateInterval = 500;

float Normalise360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

}  // namespace

int CHLOVehicle::NetworkId() const {
  const int index = MPGetObjectIndex(this, kVehicleReplicationList);
  return index >= 0 && index < kMostReplicatedVehicles ? index : -1;
}

CHLOVehicle* VehicleOfNetworkId(std::uint32_t id) {
  if (id >= static_cast<std::uint32_t>(kMostReplicatedVehicles)) return nullptr;
  return AsVehicle(static_cast<CHLO*>(MPGetObjectByIndex(static_cast<int>(id), kVehicleReplicationList)));
}

VehicleStateMsg CHLOVehicle::CurrentStateMessage() const {
  VehicleStateMsg m;
  m.kind = kVehicleStateKind;
  const int id = NetworkId();
  m.vehicle = id >= 0 ? static_cast<std::uint32_t>(id) : 0;
  const CVector3 at = VehiclePosition();
  m.position[0] = at.x;
  m.position[1] = at.y;
  m.position[2] = at.z;
  m.values[kVehicleStateHeading] = Normalise360(Heading());
  m.values[kVehicleStateThrottle] = throttle;
  m.values[kVehicleStateState] = static_cast<float>(state);
  m.values[kVehicleStateSpeed] = speed / kVehicleStateSpeedUnit;
  return m.AsReceived();
}

bool CHLOVehicle::SendState() {
  if (!UnitNetworkGame() || !UnitIsHost() || MPGetRequestedState() != MPS_PLAYING) return false;
  if (NetworkId() < 0) return false;
  // What the message would carry now, as a receiver would read it: a
  // change smaller than the fields' steps is no change.
  const VehicleStateMsg now = CurrentStateMessage();
  const std::uint32_t clock = UnitSecondClockTime();
  const bool refresh = static_cast<std::int32_t>(clock - nextFullStateTime) >= 0;
  if (!refresh && now.SameAs(stateMessage)) return false;
  if (refresh) nextFullStateTime = clock + kFullStateInterval;
  stateMessage = now;
  // Not guaranteed: a lost one is made good by the next.
  SendVehicleMessage(VehicleStateMsg(now), false);
  return true;
}

void CHLOVehicle::PrepareForNetworkPlay() {
  if (!UnitNetworkGame() || !UnitIsClient()) return;
  placedByHost = true;
  if (dynamicsInWorld != nullptr) dynamicsInWorld->SetEnabled(0);
}

void CHLOVehicle::ApplyState(const VehicleStateMsg& m) {
  if (m.kind != kVehicleStateKind) return;
  stateMessage = m;
  placedByHost = true;
  // A physics body would move itself away from the host's word.
  if (dynamicsInWorld != nullptr) dynamicsInWorld->SetEnabled(0);
  const float heading = m.values[kVehicleStateHeading];
  SetPlacement(CVector3{m.position[0], m.position[1], m.position[2]}, heading);
  // A body the dynamics move is turned by its matrix, as the host's
  // dynamics turn it: the environment re-applies an attached animated
  // body's angles every frame in the direct sense (a yaw of 180 less the
  // angle), which would turn the body to the mirrored heading.
  if ((vehicleFlags & VEHF_PHYSICS) != 0 && Instance != nullptr) {
    CVector3 r{};
    GetRotation(r);
    Instance->SetMatrixAngles(CVector3{r.x, heading, r.z});
  }
  const float received = m.values[kVehicleStateState];
  const int next = static_cast<int>(std::lround(received));
  if (next != state && next >= 0 && VehicleStateTable(next) != nullptr) {
    DriverFollowsStateChange(state, next);
    EnterState(next);
  }
  SetThrottle(m.values[kVehicleStateThrottle], true);
  speed = m.values[kVehicleStateSpeed] * kVehicleStateSpeedUnit;
}
