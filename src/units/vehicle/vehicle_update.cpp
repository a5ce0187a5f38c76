// The vehicle's per-frame step: the state rules, waypoints, steering with
// and without physics, the player's driving, the throttle and the engine
// sounds, the dying phase; and the step of a vehicle on a network client.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/maths/random_tables.h"
#include "foundation/system/debug_output.h"
#include "net/messages/net_message.h"
#include "net/mp/multiplayer.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/base/unit_events.h"
#include "units/base/unit_network.h"
#include "units/base/unit_world.h"
#include "units/damage/damage.h"
#include "units/items/weapon.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_drive.h"
#include "units/vehicle/vehicle_states.h"
#include "world/dynamics/car_dynamics.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/effects/explosions.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/hlo_world.h"

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
constexpr float kArrivalRadius = 200.0f;
constexpr std::uint32_t kEventWaypointReached = 8;
constexpr std::uint32_t kEventStoppedFollowing = 9;
constexpr float kOnCourseDegrees = 3.0f;
// The blasts a dying vehicle sets off until its final explosion.
constexpr std::uint32_t kSmallBlast = 66;
// A helicopter's course: the height at which it flies rather than arrives,
// the distance beyond which it always yaws, the least height it keeps above
// the ground at its waypoints, and the line probed for that ground.
constexpr float kHelicopterLevelHeight = 20.0f;
constexpr float kHelicopterYawDistance = 200.0f;
constexpr float kHelicopterWaypointHeight = 300.0f;
constexpr float kHelicopterGroundProbe = 50.0f;
constexpr float kHelicopterNoGround = 10000.0f;
// How long a helicopter with a target hovers facing it, and flies on
// between hovers (seconds).
constexpr float kHelicopterTargetTime = 4.0f;
// The loop a braking car's tyres skid with, and how far it is heard; it
// takes the vehicle's fourth loop.
constexpr int kSkidSound = 3;
// The main cannon's loading loop takes the same (fourth) loop: only a
// tracked vehicle has a main cannon, and only a car skids.
constexpr int kCannonSound = 3;
// The loading loop plays while at least this much of the cannon's fire
// interval (ms) is left.
constexpr std::uint32_t kCannonLoadingAudible = 500;
constexpr float kSkidRange = 400.0f;
// How much faster than it flies an aeroplane's or a rocket's engine loops
// are heard to move.
constexpr float kJetLoopVelocityScale = 5.0f;

VehicleMessageSink g_Sink = nullptr;

CVector3 Forward(float headingDegrees) {
  const float r = headingDegrees * kDegToRad;
  return CVector3{std::sin(r), 0.0f, std::cos(r)};
}

float Normalise360(float a) {
  a = std::fmod(a, 360.0f);
  return a < 0.0f ? a + 360.0f : a;
}

// The flattened angle (degrees) between the heading and the direction to a
// point, and the side of the point: +1 to the right of the heading, -1 left.
float CourseError(const CVector3& from, float heading, const CVector3& to, int* side) {
  const CVector3 f = Forward(heading);
  float dx = to.x - from.x, dz = to.z - from.z;
  const float len = std::sqrt(dx * dx + dz * dz);
  if (len <= 0.0f) {
    *side = 1;
    return 0.0f;
  }
  dx /= len;
  dz /= len;
  const float dot = std::clamp(f.x * dx + f.z * dz, -1.0f, 1.0f);
  // Right of the heading is the side a positive turn of the yaw goes to.
  *side = (f.z * dx - f.x * dz) >= 0.0f ? 1 : -1;
  return std::acos(dot) * kRadToDeg;
}

}  // namespace

void SetVehicleMessageSink(VehicleMessageSink sink) { g_Sink = sink; }

float WheelEnginePitch(float averagedSpeed) {
  if (averagedSpeed <= 0.0f) return std::min(1.0f, -averagedSpeed / (2000.0f * 0.35f));
  static const float kBands[4] = {0.0f, 600.0f, 1300.0f, 2000.0f};
  int band = 0;
  while (band < 2 && kBands[band + 1] <= averagedSpeed) ++band;
  return std::min(1.0f, (averagedSpeed - kBands[band]) / (kBands[band + 1] - kBands[band]));
}

float WheelSkidPitch(float averagedSpeed, float throttle, float damageFactor) {
  if (averagedSpeed <= 0.0f || throttle >= 0.0f) return 0.0f;
  const float x = (averagedSpeed - throttle * damageFactor) / 2000.0f;
  return x > 0.5f ? 1.0f + 2.0f * (x - 0.5f) : 0.0f;
}

TankTracks TankTrackStep(std::int32_t* mode, float errorDegrees, int side, float drive) {
  const float e = errorDegrees * kDegToRad;
  const float turn = e >= 1.5707964f ? 1.0f : std::sin(e);
  const float s = static_cast<float>(side);
  if (*mode == 0) {
    // Turning on the spot until within 3 degrees; then stopped for a frame.
    if (e >= 0.05235988f) return TankTracks{s * turn, -s * turn};
    *mode = 1;
    return TankTracks{};
  }
  if (e <= 1.3962635f) {
    // Driving: full drive up to 10 degrees off, none at 80.
    const float d = e > 0.17453294f ? drive * (1.0f - (e - 0.17453294f) * 0.8185111f) : drive;
    return TankTracks{d + s * turn, d - s * turn};
  }
  // More than 80 degrees off: back to turning on the spot.
  *mode = 0;
  return TankTracks{};
}

HelicopterCourse HelicopterCourseStep(float height, float distance, float errorDegrees, int side,
                                      bool climbingFirst, const HelicopterDrive& drive) {
  HelicopterCourse out;
  const bool high = std::fabs(height) >= kHelicopterLevelHeight;
  out.climbFirst = high ? height > distance : climbingFirst;
  if (distance > kHelicopterYawDistance || (high && !out.climbFirst))
    out.yaw = static_cast<float>(side) * std::min(errorDegrees / 90.0f, 1.0f);
  out.mode = !high ? CDriveDynamics::kModeArriveHorizontal
                   : (out.climbFirst ? CDriveDynamics::kModeArriveHeight : CDriveDynamics::kModeFly);
  if ((high && !out.climbFirst) || drive.busy) {
    out.forward = drive.forward * drive.throttle;
    out.vertical = drive.climb * drive.throttle;
  } else {
    out.forward = 0.5f * drive.forward;
    out.vertical = drive.climb;
  }
  return out;
}

HelicopterHover HelicopterHoverStep(float timer, float dt, bool hasTarget, bool fullTraverse, int driveMode) {
  HelicopterHover out;
  out.timer = timer - dt;
  if (out.timer < -kHelicopterTargetTime && hasTarget && driveMode != CDriveDynamics::kModeArriveHorizontal)
    out.timer = kHelicopterTargetTime;
  out.hover = hasTarget && fullTraverse && out.timer > 0.0f;
  return out;
}

ConvoyThrottle ConvoyThrottleStep(bool car, float gap, float convoyDistance, float oldThrottle, float maxThrottle,
                                  bool leaderFollows, bool leaderIdle) {
  ConvoyThrottle out;
  if (car) gap -= 400.0f;
  if (gap >= convoyDistance) {
    out.throttle = std::min(oldThrottle + (car ? 0.1f : 0.02f), maxThrottle);
  } else if (leaderFollows) {
    // No share of a zero distance: the follower holds where it is.
    out.throttle = convoyDistance > 0.0f ? gap / convoyDistance * (car ? 1.0f : 0.25f) : 0.0f;
  } else {
    out.stop = true;
    out.leave = car ? leaderIdle : true;
  }
  return out;
}

void SendVehicleMessage(CNetMessage& message, bool guaranteed) {
  if (g_Sink != nullptr) {
    g_Sink(message);
    return;
  }
  SendUnitMessage(message, guaranteed);
}
void SendVehicleMessage(CNetMessage&& message, bool guaranteed) { SendVehicleMessage(message, guaranteed); }

void CHLOVehicle::SetThrottle(float value, bool withSound) {
  if (value == throttle) return;
  const float old = throttle;
  throttle = std::min(value, maxThrottle);
  if (withSound && (Flags & HLOF_ACTIVE) != 0) ThrottleSound(old, throttle);
}

void CHLOVehicle::SetMaxThrottle(float value) {
  maxThrottle = value;
  if (throttle > maxThrottle) throttle = maxThrottle;
}

void CHLOVehicle::SetDynamicsThrottle(float value, float scale) {
  if (car != nullptr) car->SetThrottle(value * scale);
  if (tank != nullptr) tank->SetTrackDrive(value * scale, value * scale);
  // A helicopter also stops turning: a yaw left from its last course would
  // spin it in place.
  if (drive != nullptr) {
    drive->SetPrimaryDrive(value * scale);
    drive->SetSecondaryDrive(value * scale);
    drive->SetScaledDrive(0.0f);
  }
}

void CHLOVehicle::StopFollowingWaypoints(bool announce) {
  SetThrottle(0.0f, false);
  if (announce && destinationMode == 1) RaiseUnitEvent(kEventStoppedFollowing, Id);
  followingWaypoints = 0;
  destinationMode = 0;
  legWaypoint = -1;
  RequestState(VE_HOLD);
}

bool CHLOVehicle::HasReachedDestination(float radius) const {
  const CVector3 p = VehiclePosition();
  const float dx = destination.x - p.x, dz = destination.z - p.z;
  if (drive != nullptr) {
    // A helicopter arriving level at its height is there over the point;
    // any other near it, or past it: further from the waypoint it left than
    // the leg was long.  (One climbing or sinking to its waypoint first is
    // not there at its height alone: with no ground under the waypoint every
    // waypoint within 10000 is climbed to first, and a helicopter level
    // with it would be there at once, however far off.)
    const float dy = destination.y - p.y;
    if (drive->Mode == CDriveDynamics::kModeArriveHorizontal) return dx * dx + dz * dz < radius * radius;
    if (dx * dx + dy * dy + dz * dz < radius * radius) return true;
    if (legLength <= 0.0f || previousWaypoint < 0 || g_EnvWaypoints == nullptr) return false;
    const CVector3 from = g_EnvWaypoints->GetWaypointPosition(previousWaypoint);
    const float fx = p.x - from.x, fy = p.y - from.y, fz = p.z - from.z;
    return fx * fx + fy * fy + fz * fz > legLength * legLength;
  }
  if (flying) {
    const float dy = destination.y - p.y;
    return dx * dx + dy * dy + dz * dz < radius * radius;
  }
  return dx * dx + dz * dz < radius * radius;
}

void CHLOVehicle::LinkConvoy(CHLOVehicle* leader, CHLOVehicle* follower, float distance) {
  convoyLeader = leader;
  convoyFollower = follower;
  convoyDistance = distance;
  if (leader != nullptr) leader->convoyFollower = this;
  if (follower != nullptr) follower->convoyLeader = this;
}

bool CHLOVehicle::IsAsleep() const {
  if (IsDying() || Stats == nullptr) return false;
  if (crew != nullptr && HasCrew() && HasFriendlyCrew()) return false;
  if (UnitGameTime() - ActivationTime < 1000) return false;
  return activity == 1;
}

void CHLOVehicle::WaypointStep() {
  const std::uint32_t now = UnitGameTime();
  if (followingWaypoints != 0 && waypoint >= 0 && HasReachedDestination(kArrivalRadius) && destinationMode == 1) {
    const int tag = g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetTag(waypoint) : 0;
    holdUntil = now + static_cast<std::uint32_t>(std::max(tag, 0));
    std::uint32_t block[2] = {static_cast<std::uint32_t>(Id), static_cast<std::uint32_t>(waypoint)};
    RaiseUnitEvent(kEventWaypointReached, block, 2);
    previousWaypoint = waypoint;
    waypoint = g_EnvWaypoints != nullptr ? g_EnvWaypoints->GetNext(waypoint) : -1;
    legWaypoint = -1;  // the next leg starts here, even back to the same waypoint
  }
  if (followingWaypoints == 0) return;
  if (waypoint >= 0 && g_EnvWaypoints != nullptr) {
    destination = g_EnvWaypoints->GetWaypointPosition(waypoint);
    if (drive != nullptr && waypoint != legWaypoint) {
      legWaypoint = waypoint;
      legLength = PointDistance(VehiclePosition(), destination);
    }
    destinationMode = 1;
    if (propulsion == PROPULSION_TRACKS) RequestState(VE_HOLD);
    return;
  }
  StopFollowingWaypoints(true);
}

void CHLOVehicle::GunnerEngagementCheck() {
  if (propulsion != PROPULSION_WHEELS && propulsion != PROPULSION_TRACKS) return;
  // Neither a vehicle that ignores distractions nor any while soldiers are
  // told to ignore cues stops for its gunners.
  if ((unitFlags & UNITF_IGNORE_DISTRACTIONS) != 0 || IgnoreCuesSwitch() != 0) return;
  const bool engaged = HasEngagedGunner();
  if (engaged && followingWaypoints == 1) {
    followingWaypoints = 2;
    RequestState(VE_HOLD);
  } else if (!engaged && followingWaypoints == 2) {
    followingWaypoints = 1;
  }
}

void CHLOVehicle::SteerWithoutPhysics(float dt, CVector3* position, float* heading) {
  // An aeroplane or a rocket on its waypoints is on its way whatever its
  // heading: it sets off from rest (where it cannot turn) before it steers.
  if (followingWaypoints != 0 && (propulsion == PROPULSION_AIRPLANE || propulsion == PROPULSION_SCUD))
    RequestState(VE_ON_COURSE);
  int side = 1;
  const float error = CourseError(*position, *heading, destination, &side);
  if (error < kOnCourseDegrees) {
    RequestState(VE_ON_COURSE);
  } else {
    RequestState(VE_OFF_COURSE);
    const float step = std::min(turnSpeed * dt, error);
    *heading = Normalise360(*heading + static_cast<float>(side) * step);
  }
  if (followingWaypoints != 0) {
    const VehicleStateRow* row = VehicleStateTable(state);
    const float direction = Normalise360(*heading + (row != nullptr ? row->Direction : 0.0f));
    const CVector3 f = Forward(direction);
    position->x += f.x * speed * dt;
    position->z += f.z * speed * dt;
    if (flying) {
      const float dy = destination.y - position->y;
      position->y += std::clamp(dy, -speed * dt, speed * dt);
    }
  }
}

void CHLOVehicle::SteerWithPhysics(float dt) {
  if (followingWaypoints == 0) {
    SetDynamicsThrottle(0.0f, 1.0f);
    SetThrottle(0.0f, false);
    return;
  }
  const float old = throttle;
  const std::uint32_t now = UnitGameTime();
  throttle = holdUntil > now ? 0.0f : std::min(1.0f, maxThrottle);
  // The convoy (cars and tanks): keep the distance to the leader.
  if (convoyLeader != nullptr && (car != nullptr || tank != nullptr)) {
    const CVector3 a = VehiclePosition(), b = convoyLeader->VehiclePosition();
    const float gap = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
    const ConvoyThrottle step = ConvoyThrottleStep(car != nullptr, gap, convoyDistance, old, maxThrottle,
                                                   convoyLeader->followingWaypoints != 0, convoyLeader->action == 0);
    throttle = step.throttle;
    if (step.stop) SetDynamicsThrottle(0.0f, 1.0f);
    if (step.leave) StopFollowingWaypoints(false);
  }
  if (throttle != old) ThrottleSound(old, throttle);
  int side = 1;
  const float error = CourseError(VehiclePosition(), Heading(), destination, &side);
  if (car != nullptr) {
    const float most = car->MaxSteerAngle > 0.0f ? car->MaxSteerAngle : 0.7853982f;
    const float angle = error * kDegToRad;
    float steer = angle < most ? std::sin(angle / most * 1.5707964f) : 1.0f;
    car->SetSteering(static_cast<float>(side) * steer);
    car->SetThrottle(throttle * DamageFactor());
  } else if (tank != nullptr) {
    const TankTracks tracks = TankTrackStep(&tankSteeringMode, error, side, throttle * DamageFactor());
    tank->SetTrackDrive(tracks.left, tracks.right);
  } else if (drive != nullptr) {
    CHLO* target = currentTarget;
    if (target != nullptr)
      DebugTrace("Helecopter has target %s\n", target->Instance != nullptr ? target->Instance->GetIdString() : "");
    const HelicopterHover hover = HelicopterHoverStep(helicopterTargetTimer, dt, target != nullptr,
                                                      (vehicleFlags & VEHF_FULL_TRAVERSE) != 0, drive->Mode);
    helicopterTargetTimer = hover.timer;
    // Hovering at its target: no forward or vertical drive, turning to face
    // the target.
    if (hover.hover) {
      if (throttle != 0.0f) {
        const float before = throttle;
        throttle = 0.0f;
        ThrottleSound(before, throttle);
      }
      int targetSide = 1;
      const float off = CourseError(VehiclePosition(), Heading(), target->GetPosition(), &targetSide);
      drive->SetPrimaryDrive(0.0f);
      drive->SetSecondaryDrive(0.0f);
      drive->SetScaledDrive(static_cast<float>(targetSide) * std::min(off / 90.0f, 1.0f));
      return;
    }
    // Held at a waypoint: it stays where it is, not turning, rising or
    // sinking, until the hold is over.
    if (holdUntil > now) {
      drive->SetPrimaryDrive(0.0f);
      drive->SetSecondaryDrive(0.0f);
      drive->SetScaledDrive(0.0f);
      return;
    }
    // A new waypoint: the ground at it, if any (none: its height counts as
    // very high); one following waypoints keeps 300 above that ground.
    if (waypoint != helicopterWaypoint) {
      helicopterWaypoint = waypoint;
      HLOGroundHit hit;
      const CVector3 top{destination.x, destination.y + kHelicopterGroundProbe, destination.z};
      helicopterHasGround = FindGroundBelow(top, 2.0f * kHelicopterGroundProbe, &hit);
      helicopterGround = hit.point.y;
    }
    if (!helicopterHasGround) {
      helicopterHeight = kHelicopterNoGround;
    } else {
      if (followingWaypoints != 0 && !CutsceneRunning() &&
          destination.y - helicopterGround < kHelicopterWaypointHeight)
        destination.y = helicopterGround + kHelicopterWaypointHeight;
      helicopterHeight = destination.y - helicopterGround;
    }
    const CVector3 at = VehiclePosition();
    const float flat = std::sqrt((destination.x - at.x) * (destination.x - at.x) +
                                 (destination.z - at.z) * (destination.z - at.z));
    // The forward value is the damage-scaled full drive; the climb closes
    // the height difference, full from 200 off.
    HelicopterDrive values;
    values.busy = action != 0;
    values.forward = DamageFactor();
    values.climb = std::clamp((destination.y - at.y) / 200.0f, -1.0f, 1.0f);
    values.throttle = throttle;
    const HelicopterCourse course = HelicopterCourseStep(helicopterHeight, flat, error, side,
                                                         (vehicleFlags & VEHF_CLIMB_FIRST) != 0, values);
    if (course.climbFirst) vehicleFlags |= VEHF_CLIMB_FIRST;
    else vehicleFlags &= ~VEHF_CLIMB_FIRST;
    drive->SetScaledDrive(course.yaw);
    drive->SetMode(course.mode);
    drive->SetPrimaryDrive(course.forward);
    drive->SetSecondaryDrive(course.vertical);
  }
  RequestState(error < kOnCourseDegrees ? VE_ON_COURSE : VE_OFF_COURSE);
}

void CHLOVehicle::DriveByPlayer(float dt) {
  float forwardAxis = 0.0f, turnAxis = 0.0f;
  if (!DriverAxes(&forwardAxis, &turnAxis)) return;
  const float factor = DamageFactor();
  if (car != nullptr) {
    const float steering = std::clamp(turnAxis * 4.0f, -1.0f, 1.0f);
    float drive = -forwardAxis * factor;
    // The drive may not fall faster than 0.4 a second below the throttle
    // (unless it reverses).
    if (drive >= 0.0f && drive < throttle - 0.4f * dt) drive = throttle - 0.4f * dt;
    if (averagedSpeed < 0.0f && drive < 0.0f) drive *= 0.35f;
    car->SetSteering(steering);
    SetThrottle(drive, true);
    car->SetThrottle(throttle);
  } else if (tank != nullptr) {
    const float left = std::clamp((turnAxis - forwardAxis) * factor, -1.0f, 1.0f);
    const float right = std::clamp((-forwardAxis - turnAxis) * factor, -1.0f, 1.0f);
    tank->SetTrackDrive(left, right);
    SetThrottle(std::max(std::fabs(left), std::fabs(right)), true);
  }
}

void CHLOVehicle::ThrottleSound(float oldValue, float newValue) {
  if (engineVolume == 0.0f || g_SoundManager == nullptr) return;
  const CVector3 at = VehiclePosition();
  if (propulsion == PROPULSION_WHEELS || propulsion == PROPULSION_TRACKS) {
    if (oldValue == 0.0f && newValue != 0.0f) {
      g_SoundManager->PlayEvent(soundBankOf(), VSND_START_UP, &at, engineVolume, SoundEmitterId);
      g_SoundManager->StopLoop(&sounds[0]);
      g_SoundManager->StopLoop(&sounds[1]);
      sounds[0] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_RUNNING_LOOP, &at, engineVolume);
      DebugTrace("veh  startup [%x] throttle = %f\n", static_cast<unsigned>(Id), static_cast<double>(newValue));
    } else if (oldValue != 0.0f && newValue == 0.0f) {
      g_SoundManager->PlayEvent(soundBankOf(), VSND_STOP, &at, engineVolume, SoundEmitterId);
      g_SoundManager->StopLoop(&sounds[0]);
      g_SoundManager->StopLoop(&sounds[1]);
      sounds[1] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_IDLE_LOOP, &at, IdleEngineVolume());
      DebugTrace("veh  stop [%x] throttle = %f\n", static_cast<unsigned>(Id), static_cast<double>(newValue));
    }
  } else if (propulsion == PROPULSION_SCUD && oldValue == 0.0f && newValue != 0.0f) {
    g_SoundManager->StopLoop(&sounds[0]);
    g_SoundManager->StopLoop(&sounds[1]);
    sounds[0] = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_ROCKET_LOOP, &at, engineVolume);
  }
}

void CHLOVehicle::FollowWithLoops() {
  if (g_SoundManager == nullptr) return;
  const CVector3 at = VehiclePosition();
  // An aeroplane's or a rocket's loops also move with it, so that its engine
  // rises in pitch as it closes on a listener and falls as it passes: the
  // velocity is its direction of travel (the heading turned by the state's
  // direction offset, as it flies) times its speed, times 5 to make the
  // shift heard at the distances it passes at (world units a second).
  const bool jet = propulsion == PROPULSION_AIRPLANE || propulsion == PROPULSION_SCUD;
  CVector3 velocity{};
  if (jet) {
    const VehicleStateRow* row = VehicleStateTable(state);
    const CVector3 f = Forward(Heading() + (row != nullptr ? row->Direction : 0.0f));
    velocity = CVector3{f.x * speed * kJetLoopVelocityScale, 0.0f, f.z * speed * kJetLoopVelocityScale};
  }
  for (std::uint32_t sound : sounds) {
    if (sound == 0) continue;
    g_SoundManager->SetLoopPosition(sound, &at);
    if (jet) g_SoundManager->SetLoopVelocity(sound, velocity);
  }
}

void CHLOVehicle::EngineSound() {
  FollowWithLoops();
  if (g_SoundManager == nullptr) return;
  // Without its running engine a car skids no more.
  if (sounds[0] == 0) {
    if (propulsion == PROPULSION_WHEELS && sounds[kSkidSound] != 0) g_SoundManager->StopLoop(&sounds[kSkidSound]);
    return;
  }
  if (propulsion == PROPULSION_WHEELS) {
    g_SoundManager->SetLoopPitch(sounds[0], WheelEnginePitch(averagedSpeed) + 1.0f);
    // The tyres skid while the car brakes hard.
    const float skid = WheelSkidPitch(averagedSpeed, throttle, DamageFactor());
    std::uint32_t& loop = sounds[kSkidSound];
    if (skid > 0.0f) {
      if (loop == 0) {
        const CVector3 at = VehiclePosition();
        loop = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_SKID_LOOP, &at, kSkidRange);
      }
      g_SoundManager->SetLoopPitch(loop, skid);
    } else if (loop != 0) {
      g_SoundManager->StopLoop(&loop);
    }
  } else if (propulsion == PROPULSION_TRACKS) {
    g_SoundManager->SetLoopPitch(sounds[0], throttle + 1.0f);
  }
}

void CHLOVehicle::CannonSound() {
  if (mainCannon == nullptr || soundBankOf() == nullptr || g_SoundManager == nullptr) return;
  std::uint32_t& loop = sounds[kCannonSound];
  const std::uint32_t left = mainCannon->GetTimeUntilReady(this);
  const CVector3 at = VehiclePosition();
  // Both heard at half the engine's volume.
  const float volume = 0.5f * engineVolume;
  if (left >= kCannonLoadingAudible) {
    if (loop == 0) loop = g_SoundManager->PlayLoopEvent(soundBankOf(), VSND_TURRET_LOOP, &at, volume);
    DebugTrace("waiting for cannon to stop this=%p sound=%p ticksleft=%d\n", static_cast<void*>(this),
               reinterpret_cast<void*>(static_cast<std::uintptr_t>(loop)), static_cast<int>(left));
  } else if (loop != 0) {
    g_SoundManager->StopLoop(&loop);
    g_SoundManager->PlayEvent(soundBankOf(), VSND_TURRET_STOP, &at, volume, SoundEmitterId);
  }
}

void CHLOVehicle::Update() {
  // 1.-2. The base step; a client runs its own.
  CUnit::Update();
  if (dynamicsPending) MakeDynamics();
  if (UnitIsClient()) {
    ClientUpdate();
    return;
  }
  LocalStep();
  // In a network game the host tells the clients where the vehicle is.
  SendState();
}

void CHLOVehicle::LocalStep() {
  // The placement's crew made after the vehicle.
  if (!pendingCrew.empty()) BoardPlacementCrew(false);
  // 3. Asleep.
  if (IsAsleep()) return;
  const float dt = UnitFrameTime();
  CVector3 position = VehiclePosition();
  float heading = Heading();
  if (Stats != nullptr) {
    // 4. The rules.
    UpdateStateRules();
    // 5. Overturned: destroyed at once with no attacker.
    if (health > 0.0f && Instance != nullptr && !IsGoat()) {
      const CMatrix& m = Instance->GetWorldMatrix();
      if (m.m[1][1] < 0.0f) {
        const bool protectedBefore = (unitFlags & UNITF_INVULNERABLE_2) != 0;
        unitFlags &= ~UNITF_INVULNERABLE_2;
        ApplyDamage(health + 1.0f, nullptr, true, 1.0f, false);
        if (protectedBefore) unitFlags |= UNITF_INVULNERABLE_2;
      }
    }
    // 6. The weapon mounts turn.
    if (weaponCount > 0) UpdateWeaponAim(dt);
    // 7. Waypoints (not for a fixed gun or a player's vehicle).
    const bool playerDriven = IsPlayerDriven();
    if (propulsion != PROPULSION_NONE) {
      if (!playerDriven) {
        WaypointStep();
        if (HasCrew() && !CutsceneRunning()) GunnerEngagementCheck();
      }
      // 8. Speed.
      if ((Flags & HLOF_ACTIVE) != 0 && health > 0.0f) {
        UpdateSpeed();
        // 9. Movement.
        if (playerDriven) {
          driverMarks = 1;
          if (PlayerInputLive()) {
            if ((vehicleFlags & VEHF_PHYSICS) != 0)
              DriveByPlayer(dt);
            else
              ApplyPlayerTurn(&heading);
          }
          if ((vehicleFlags & VEHF_PHYSICS) == 0 && speed != 0.0f) {
            const VehicleStateRow* row = VehicleStateTable(state);
            const CVector3 f = Forward(heading + (row != nullptr ? row->Direction : 0.0f));
            position.x += f.x * speed * dt;
            position.z += f.z * speed * dt;
          }
        } else if ((vehicleFlags & VEHF_PHYSICS) != 0) {
          SteerWithPhysics(dt);
        } else {
          SteerWithoutPhysics(dt, &position, &heading);
        }
        // 10. Without physics the vehicle places itself.
        if ((vehicleFlags & VEHF_PHYSICS) == 0) SetPlacement(position, heading);
      }
    }
    // 11. With physics the body is where the dynamics put it.
    if ((vehicleFlags & VEHF_PHYSICS) != 0) {
      ownPosition = VehiclePosition();
      ownHeading = Heading();
    }
    // 12. The averaged speed and the engine.
    if (health > 0.0f) {
      const CVector3 now = VehiclePosition();
      const float moved = dt > 0.0f ? ((now.x - lastPosition.x) * Forward(Heading()).x +
                                       (now.z - lastPosition.z) * Forward(Heading()).z) / dt
                                    : 0.0f;
      // A sample follows the last one only when that was taken in the frame
      // before; after a gap (asleep, out of play) it stands for them all.
      const std::uint32_t frame = UnitFrameNumber();
      if (speedSampled && frame == lastFrame + 1) {
        speedRing[speedRingIndex] = moved;
        speedRingIndex = (speedRingIndex + 1) % 8;
      } else {
        for (float& s : speedRing) s = moved;
      }
      lastFrame = frame;
      speedSampled = true;
      float sum = 0.0f;
      for (float s : speedRing) sum += s;
      averagedSpeed = sum / 8.0f;
      lastPosition = now;
      EngineSound();
      CannonSound();
      if (flying) FlyingWeaponStep();
    }
  }
  // 13. The effects.
  UpdateEffects();
  // 14. The dying phase.
  if (IsDying()) {
    if (UnitGameTime() >= explosionTime) {
      Flags &= ~kDyingObjectFlag;
      FinalStage(true, 1.0f, false);
      return;
    }
    smallBlastTimer -= dt;
    if (smallBlastTimer <= 0.0f) {
      if (g_Explosions != nullptr && Instance != nullptr) {
        const CSphere& s = Instance->GetWorldSphere();
        g_Explosions->Create(s.Centre, GroundRoot, s.Radius, 0.0f, this, 0, kSmallBlast, this);
      }
      ++blastCount;
      smallBlastTimer = RandomFloatRange(0.1f, 0.3f);
    }
    BailOutStep();
  }
}

void CHLOVehicle::ClientUpdate() {
  const float dt = UnitFrameTime();
  CVector3 position = VehiclePosition();
  float heading = Heading();
  // The mounts turn towards their wanted angles here as at the host.
  if (Stats != nullptr && weaponCount > 0) UpdateWeaponAim(dt);
  // Once the host's state has placed it, the vehicle is where the host says
  // and in its state: it steers no more itself.
  if (Stats != nullptr && !placedByHost) {
    UpdateStateRules();
    if (propulsion != PROPULSION_NONE && !IsPlayerDriven()) WaypointStep();
    if ((Flags & HLOF_ACTIVE) != 0) {
      UpdateSpeed();
      if ((vehicleFlags & VEHF_PHYSICS) == 0 && propulsion != PROPULSION_NONE) {
        SteerWithoutPhysics(dt, &position, &heading);
        SetPlacement(position, heading);
      }
    }
  }
  FollowWithLoops();
  UpdateEffects();
  if (IsDying() && UnitGameTime() >= explosionTime) {
    Flags &= ~kDyingObjectFlag;
    FinalStage(true, 1.0f, false);
  }
}
