// Steps of driving a vehicle that depend on nothing but their inputs: how
// an AI-steered tank drives its tracks, how a helicopter takes its course,
// how a convoy's follower keeps its distance, and how high a car's running
// engine loop sounds at its speed.
#pragma once

#include <cstdint>

// The drive of a tank's two tracks as its AI steers it towards a point
// `errorDegrees` off its heading (side +1 right, -1 left).  `mode` is the
// tank's steering mode: 0 turns on the spot until within 3 degrees (then 1,
// the tracks stopped for that step); 1 drives, turning as it goes, with the
// drive scaled down from full at 10 degrees to none at 80, and goes back to
// 0 (stopped) beyond 80.
struct TankTracks {
  float left = 0.0f;
  float right = 0.0f;
};
TankTracks TankTrackStep(std::int32_t* mode, float errorDegrees, int side, float drive);

// A helicopter's course to its destination: `height` is the destination's
// height above the ground (its height word), `distance` the flat distance
// to it, `errorDegrees` and `side` (+1 right, -1 left) how far off the
// heading it lies.  With a height of 20 or more (either way) it climbs first
// when the height exceeds the distance; lower, the earlier choice stands.
// It yaws towards the destination (full from 90 degrees off) while more than
// 200 away, or while it has height to make and does not climb first.  Its
// drive mode: 2 (arriving level) below a height of 20, else 3 (arriving by
// height) when climbing first, else 1 (flying).
// Its drives (`forward` and `vertical`, inputs of -1 .. 1): flying with
// height to make and not climbing first, or while `busy` (its action word is
// not 0), the forward and climb values times the throttle; otherwise
// (climbing first, or arriving level) half the forward value and the climb
// value, whatever the throttle.
struct HelicopterCourse {
  bool climbFirst = false;
  float yaw = 0.0f;
  int mode = 1;
  float forward = 0.0f;
  float vertical = 0.0f;
};
// What the helicopter brings to its drives: whether its action word is not
// 0, its forward and climb values (-1 .. 1) and its throttle.
struct HelicopterDrive {
  bool busy = false;
  float forward = 0.0f;
  float climb = 0.0f;
  float throttle = 0.0f;
};
HelicopterCourse HelicopterCourseStep(float height, float distance, float errorDegrees, int side,
                                      bool climbingFirst, const HelicopterDrive& drive);

// A helicopter's target timer (seconds) after a frame of `dt`: it runs down
// and, once below -4 with a target present and the drive not arriving level
// (mode 2), starts again at 4.  With a target and full traverse it hovers
// facing the target while the timer is above 0.
struct HelicopterHover {
  float timer = 0.0f;
  bool hover = false;
};
HelicopterHover HelicopterHoverStep(float timer, float dt, bool hasTarget, bool fullTraverse, int driveMode);

// A convoy follower's throttle for this frame, from its flat distance to
// its leader (`gap`; a car keeps 400 more than the convoy distance).  At or
// beyond the distance it speeds up from `oldThrottle` by 0.1 a frame (a
// car) or 0.02 (a tank), up to `maxThrottle`.  Closer, behind a leader still
// following waypoints, it eases off to the gap's share of the distance (a
// tank a quarter of that; a car that has closed to within 400 backs off),
// and with a convoy distance of 0 it holds still; behind a leader that has
// stopped following it stops (`stop`: throttle and drive 0) and, when the
// leader is idle (a car's leader's action word 0; for a tank the leader
// not following is enough), stops following its own waypoints (`leave`).
struct ConvoyThrottle {
  float throttle = 0.0f;
  bool stop = false;
  bool leave = false;
};
ConvoyThrottle ConvoyThrottleStep(bool car, float gap, float convoyDistance, float oldThrottle, float maxThrottle,
                                  bool leaderFollows, bool leaderIdle);

// The pitch a car's running loop is raised by at an averaged speed (0 to 1,
// the loop plays at 1 + this): backwards by the speed over 700, forwards by
// the speed's place in its gear band (0-600, 600-1300, 1300-2000).
float WheelEnginePitch(float averagedSpeed);
// The pitch of a braking car's skid loop, or 0 when its wheels do not skid:
// moving forwards with the throttle below 0, the speed less the
// damage-scaled throttle over 2000 beyond one half skids, at 1 + twice the
// excess.
float WheelSkidPitch(float averagedSpeed, float throttle, float damageFactor);
