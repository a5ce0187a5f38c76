// The vehicle's states: the constant table, the rule lookups, the per-frame
// event check, the speed ramp and the player's turning.
#include "units/vehicle/vehicle_states.h"

#include <cmath>

#include "foundation/maths/random_tables.h"
#include "sound/sound_manager.h"
#include "units/base/anim_slot_ids.h"
#include "units/base/state_rule_tables.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/player_input_bits.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/animation/rule_table.h"
#include "units/units_services.h"

namespace {

constexpr std::int32_t kNoAnim = ANIM_SLOT_NONE;
constexpr int kInGameSoldierScreen = 14;
constexpr float kTicksPerSecond = 1000.0f;
constexpr float kBlendSpeed = 3.0f;
// Soldier states the driver is asked for as the player pushes and lets go.
constexpr int kDriverSteerState = 69;
constexpr int kDriverDriveState = 68;

// The index is the state number, so the rows must stay in the order of VEHICLE_STATES. Slowing
// states carry a negative acceleration, which UpdateSpeed applies from the speed at entry. In rows
// with an animation the top and turning speeds are amounts per animation cycle, which EnterState
// converts to amounts per second.
const VehicleStateRow kRows[kVehicleStateRows] = {
    {kNoAnim, 1, 0, 0.0f, 0.0f, 0.0f, 3, 0.0f},                          // 0
    {kNoAnim, 1, 0, 2000.0f, 1500.0f, 0.0f, 3, 0.0f},                    // 1
    {kNoAnim, 1, 0, 2000.0f, -1500.0f, 0.0f, 3, 0.0f},                   // 2
    {kNoAnim, 1, 0, 500.0f, 1500.0f, 0.0f, 3, 0.0f},                     // 3
    {kNoAnim, 1, 0, 500.0f, -1500.0f, 0.0f, 3, 0.0f},                    // 4
    {kNoAnim, 1, 0, 0.0f, 0.0f, 0.0f, 3, 0.0f},                          // 5 goat dead
    {ANIM_GOAT_STANDING, 6, 1, 0.0f, 0.0f, 0.0f, 3, 0.0f},               // 6 goat blending to standing
    {ANIM_GOAT_STANDING, 6, 0, 0.0f, 0.0f, 0.0f, 3, 0.0f},               // 7 goat standing
    {ANIM_GOAT_WALK, 3, 1, 82.5f, 123.75f, 0.0f, 0, 60.0f},              // 8 goat walking
    {ANIM_GOAT_WALK, 3, 0, 82.5f, -123.75f, 0.0f, 0, 60.0f},             // 9 goat walking, stopping
    {ANIM_GOAT_GRAZING, 3, 1, 0.0f, 0.0f, 0.0f, 3, 0.0f},                // 10 goat grazing
    {ANIM_GOAT_DEATH, 6, 1, 0.0f, 0.0f, 0.0f, 3, 0.0f},                  // 11 goat dying
    {kNoAnim, 1, 0, 0.0f, 0.0f, 0.0f, 3, 0.0f},                          // 12
    {kNoAnim, 1, 0, 0.0f, 0.0f, 0.0f, 0, 60.0f},                         // 13
    {kNoAnim, 1, 0, 0.0f, 0.0f, 0.0f, 0, 60.0f},                         // 14
    {kNoAnim, 1, 0, 0.0f, 0.0f, 0.0f, 0, 60.0f},                         // 15
    {kNoAnim, 1, 0, 1000.0f, 1500.0f, 0.0f, 0, 60.0f},                   // 16
    {kNoAnim, 1, 0, 1000.0f, -1500.0f, 0.0f, 0, 60.0f},                  // 17
    {kNoAnim, 1, 0, 1000.0f, 1500.0f, 180.0f, 0, 60.0f},                 // 18
    {kNoAnim, 1, 0, 1000.0f, -1500.0f, 180.0f, 0, 60.0f},                // 19
};

// The driver's movement event that goes with a player's driving event of
// the vehicle: the steering pose while the throttle is pushed, the resting
// pose once it is let go; -1 for every other event.
int DriverEventOf(int vehicleEvent) {
  switch (vehicleEvent) {
    case VE_PLAYER_FORWARD:
    case VE_PLAYER_BACK: return kDriverSteerState;
    case VE_PLAYER_FORWARD_RELEASED:
    case VE_PLAYER_BACK_RELEASED: return kDriverDriveState;
    default: return -1;
  }
}

// The cycle time (s) of the animation playing on channel 0; 0 when none.
float CycleSeconds(const CAnimObject* anim) {
  if (anim == nullptr || anim->GetChannelSet(0) == nullptr) return 0.0f;
  const float rate = anim->GetChannelFrameRate(0);
  const float frames = static_cast<float>(anim->GetChannelKeyCount(0));
  // 30 keys at 15 a second give 2 s; EnterState takes 0 as an unknown length.
  return rate > 0.0f && frames > 0.0f ? frames / rate : 0.0f;
}

}  // namespace

// Only the sign of the axis counts, so a slight push turns by the full step. Mode 0 turns both
// ways, 1 only left, 2 only right, and any other, such as the table's 3, not at all.
float PlayerTurnChange(std::int32_t turnMode, float turnAxis, float step) {
  if (turnAxis < 0.0f && (turnMode == 0 || turnMode == 1)) return -step;
  if (turnAxis > 0.0f && (turnMode == 0 || turnMode == 2)) return step;
  return 0.0f;
}

const VehicleStateRow* VehicleStateTable(int state) {
  return state >= 0 && state < kVehicleStateRows ? &kRows[state] : nullptr;
}

int CHLOVehicle::LookUpRule(int event, int current) {
  if (g_VehicleRules == nullptr || event < 0 || event >= kVehicleCheckedEvents) return -1;
  const int next = g_VehicleRules->NextState(event, current);
  // The rule check at load keeps every cell inside the table; a state
  // outside it is refused all the same.
  return next >= 0 && next < kVehicleStateRows ? next : -1;
}

// Returns 1 when the rules give a next state, even the current one again, and 0 when nothing
// changes.
int CHLOVehicle::RequestState(int event) {
  const int next = LookUpRule(event, state);
  if (next < 0) return 0;
  EnterState(next);
  return 1;
}

// EnterState scales the top speed by this: at level 2, state 16's 1000 becomes 500.
float CHLOVehicle::DamageFactor() const {
  switch (damageLevels[0]) {
    case 0: return 1.0f;
    case 1: return 0.75f;
    case 2: return 0.5f;
    case 3: return 0.25f;
    default: return 0.0f;  // level 4: the running gear is destroyed, the vehicle immobile
  }
}

// Sets the state together with the limits and starting point that UpdateSpeed and ApplyPlayerTurn
// work from. An unknown number changes nothing. A body that is missing or not animated still
// changes state, without an animation. Entering the current state again restarts the speed ramp.
void CHLOVehicle::EnterState(int next) {
  const VehicleStateRow* row = VehicleStateTable(next);
  if (row == nullptr) return;
  CAnimObject* anim = dynamic_cast<CAnimObject*>(Instance);
  if (anim != nullptr) {
    AnimSet* set = row->AnimSlot != kNoAnim ? GetAnimSlot(row->AnimSlot) : nullptr;
    switch (row->PlayMode) {
      case 0: anim->StartAnim(0, nullptr, 0, row->Blend, kBlendSpeed); break;
      case 3:
        // A loop already playing is left alone, so going from walking (8) to stopping (9), which
        // share one animation, does not restart the stride.
        if (set != nullptr && !(anim->GetChannelSet(0) == set && anim->GetChannel(0).RepeatCount == kAnimRepeatLoop))
          anim->StartAnim(0, set, kAnimRepeatLoop, row->Blend, kBlendSpeed);
        break;
      case 4:
      case 5:
      case 6:
        if (set != nullptr) anim->StartAnim(0, set, 1, row->Blend, kBlendSpeed);
        break;
      default: break;
    }
  }
  state = next;
  const bool animated = row->AnimSlot != kNoAnim;
  const float cycle = CycleSeconds(anim);
  float top = row->TopSpeed;
  float turn = row->TurnSpeed;
  if (animated) {
    // The goat's 82.5 a cycle over 2 s is 41.25 a second. With no known length a cycle of 1/15 s
    // is assumed, giving 1237.5.
    top = cycle > 0.0f ? top / cycle : top * 15.0f;
    turn = cycle > 0.0f ? turn / cycle : turn * 15.0f;
  }
  top *= DamageFactor();
  // The limit comes after the damage factor: 1000 at factor 0.5 under a limit of 600 gives 500,
  // not 300. Zero or less means no limit.
  if (statsTopSpeed > 0.0f && top > statsTopSpeed) top = statsTopSpeed;
  topSpeed = top;
  turnSpeed = turn;
  entrySpeed = speed;
  stateEntryTime = UnitGameTime();
}

// Worked out from the moment of entry rather than added up frame by frame, so the frame rate does
// not affect the ramp. State 17 entered at 900 is down to 300 after 0.4 s and at 0 after 0.6 s.
void CHLOVehicle::UpdateSpeed() {
  const VehicleStateRow* row = VehicleStateTable(state);
  if (row == nullptr) return;
  const float elapsed = static_cast<float>(UnitGameTime() - stateEntryTime) / kTicksPerSecond;
  float v = entrySpeed + elapsed * row->Acceleration;
  // Landing on exactly 0 matters: VE_SPEED_ZERO tests for equality.
  if (v < 0.0f) v = 0.0f;
  if (v > topSpeed) v = topSpeed;
  speed = v;
}

// The heading stays as it is without live player input or a turning speed above zero. The sum is
// not wrapped to 0..360.
void CHLOVehicle::ApplyPlayerTurn(float* heading) {
  const VehicleStateRow* row = VehicleStateTable(state);
  float forward = 0.0f, axis = 0.0f;
  if (row == nullptr || heading == nullptr || !DriverAxes(&forward, &axis) || !(turnSpeed > 0.0f)) return;
  *heading += PlayerTurnChange(row->TurnMode, axis, UnitFrameTime() * turnSpeed);
}

bool CHLOVehicle::IsPlayerDriven() const {
  CHLOGrunt* driver = GetDriver();
  return driver != nullptr && propulsion != 11 && (driver->Can(1) == 1 || driver->DrivenByRemoteInput());
}

bool CHLOVehicle::PlayerInputLive() const {
  // Passing this test also means there is a driver, which the dereferences below and in DriverAxes
  // rely on.
  if (!IsPlayerDriven()) return false;
  CHLOGrunt* driver = GetDriver();
  // A remote player's screens are its own machine's.
  if (driver->Can(1) != 1) return true;
  if (UnitsCalls().CurrentScreen() != kInGameSoldierScreen) return false;
  const SoldierControls* p = driver->Controls();
  return p != nullptr && p->VehiclePopup == 0 && p->ControlMode != CONTROL_AI;
}

// Both axes are zeroed first, so a caller sees a driver pushing nothing when the result is false.
// Forward and left are negative; opposite keys cancel out.
bool CHLOVehicle::DriverAxes(float* forward, float* turn) const {
  *forward = *turn = 0.0f;
  if (!PlayerInputLive()) return false;
  const CHLOGrunt* driver = GetDriver();
  if (const SoldierControls* p = driver->Controls()) {
    *forward = p->ForwardAxis;
    *turn = p->TurnAxis;
    return true;
  }
  // The keys of the remote player's input message, as full axes.
  const std::uint32_t keys = driver->inputBits;
  if (keys & INPUT_FORWARD) *forward -= 1.0f;
  if (keys & INPUT_BACKWARD) *forward += 1.0f;
  if (keys & INPUT_TURN_LEFT) *turn -= 1.0f;
  if (keys & INPUT_TURN_RIGHT) *turn += 1.0f;
  return true;
}

// Tries the checked events in number order, each against the state of that moment, so an early
// transition decides which rules the later events meet and one pass can make several. The axes and
// the time are sampled once, before the loop.
void CHLOVehicle::UpdateStateRules() {
  float forward = 0.0f, turn = 0.0f;
  const bool live = DriverAxes(&forward, &turn);
  const CAnimObject* anim = dynamic_cast<const CAnimObject*>(Instance);
  const std::uint32_t now = UnitGameTime();
  for (int event = 0; event < kVehicleCheckedEvents; ++event) {
    const int next = LookUpRule(event, state);
    // Skipping here, ahead of the tests, keeps a state with no rule for restlessness from drawing
    // a random time or bleating.
    if (next < 0) continue;
    bool holds = false;
    const int driverState = DriverEventOf(event);
    switch (event) {
      case VE_ANIM_FINISHED:
        holds = anim == nullptr || anim->GetChannelSet(0) == nullptr || anim->GetChannelActive(0) == 0;
        break;
      case VE_SPEED_ZERO: holds = speed == 0.0f; break;
      case VE_ALIVE: holds = health > 0.0f; break;
      case VE_DEAD: holds = health <= 0.0f; break;
      case VE_HOLD:
        if (!IsPlayerDriven()) {
          // Holds while the timer runs or no waypoints are followed; otherwise the spent timer is
          // cleared.
          if (holdUntil > now || followingWaypoints == 0)
            holds = true;
          else
            holdUntil = 0;
        }
        break;
      case VE_GOAT_RESTLESS:
        // A new limit is drawn at each check, so this cannot hold before 5 s in the state and is
        // certain after 10 s.
        holds = static_cast<float>(now - stateEntryTime) > RandomFloatRange(5000.0f, 10000.0f);
        if (holds && g_SoundManager != nullptr) {
          const CVector3 at = VehiclePosition();
          g_SoundManager->PlayEvent(soundBankOf(), VSND_GOAT_BLEAT, &at, 300.0f, SoundEmitterId);
        }
        break;
      case VE_PLAYER_FORWARD: holds = live && forward < 0.0f; break;
      // The released events test where the axis is, not a key going up: pushing back also counts
      // as forward released. While input is not live, neither pushing nor releasing holds.
      case VE_PLAYER_FORWARD_RELEASED: holds = live && forward >= 0.0f; break;
      case VE_PLAYER_TURN_LEFT: holds = live && turn < 0.0f; break;
      case VE_PLAYER_TURN_LEFT_RELEASED: holds = live && turn >= 0.0f; break;
      case VE_PLAYER_TURN_RIGHT: holds = live && turn > 0.0f; break;
      case VE_PLAYER_TURN_RIGHT_RELEASED: holds = live && turn <= 0.0f; break;
      case VE_PLAYER_BACK: holds = live && forward > 0.0f; break;
      case VE_PLAYER_BACK_RELEASED: holds = live && forward <= 0.0f; break;
      default: break;  // 5 and 6 are raised by the steering
    }
    if (!holds) continue;
    if (driverState >= 0 && GetDriver() != nullptr) GetDriver()->RequestState(driverState);
    EnterState(next);
  }
}

// ApplyState knows only the two state numbers, so the event is found by asking the rules which
// push or release leads from one to the other. The first that fits decides what the driver is
// asked for; with none, the driver is left alone.
void CHLOVehicle::DriverFollowsStateChange(int from, int to) {
  CHLOGrunt* driver = GetDriver();
  if (driver == nullptr || from == to) return;
  for (int event : {VE_PLAYER_FORWARD, VE_PLAYER_FORWARD_RELEASED, VE_PLAYER_BACK, VE_PLAYER_BACK_RELEASED})
    if (LookUpRule(event, from) == to) {
      driver->RequestState(DriverEventOf(event));
      return;
    }
}
