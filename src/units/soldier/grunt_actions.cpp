// The action runner: each frame a soldier on foot that no local player
// controls carries out its current action by asking movement events,
// steering along its route and turning on the spot.
#include <cmath>

#include "foundation/maths/angles.h"
#include "foundation/system/not_built_yet.h"
#include "units/base/state_rule_tables.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "world/animation/rule_table.h"
#include "world/engine_routines.h"
#include "world/routes/quad_tree.h"

namespace {

constexpr int kEventStop = 29;
constexpr int kEventTurnLeft = 32;
constexpr int kEventTurnRight = 33;
constexpr int kEventWalkingStop = 49;
constexpr int kEventClimbUp = 60;
constexpr int kEventClimbDown = 61;
// A turn counts as finished within this many degrees of the wanted heading, and the heading isn't
// snapped, so up to two degrees can remain.
constexpr float kTurnDone = 2.0f;
constexpr std::uint32_t kLeaderTurnWait = 500;
constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;

// Brought into [0, 360): a negative heading becomes 360 less the remainder.
float Reduce(float heading) {
  // fmod keeps the sign of its first argument, so -450 leaves -90 and becomes 270, while 725
  // leaves 5.
  float r = std::fmod(heading, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

// Whether the state the soldier is in turns it in the event's direction.
bool TurningThatWay(int state, int event) {
  if (event == kEventTurnLeft) return state == MS_STAND_TURN_LEFT || state == MS_KNEEL_TURN_LEFT || state == MS_CRAWL_TURN_LEFT;
  return state == MS_STAND_TURN_RIGHT || state == MS_KNEEL_TURN_RIGHT || state == MS_CRAWL_TURN_RIGHT;
}

// The three headings a soldier holding its ground turns to, in order: its
// leader's facing, its current target, its base rotation.
CVector3 HoldHeading(CHLOGrunt* s, bool leaderFirst) {
  // The leader's heading wins even when there is a target. Only yaw is copied, as TurnTowards
  // reads nothing but y.
  if (leaderFirst && s->leader != nullptr) {
    CVector3 r{};
    s->leader->GetRotation(r);
    return CVector3{0.0f, r.y, 0.0f};
  }
  if (s->currentTarget != nullptr) {
    CVector3 angles{};
    AnglesBetweenPoints(s->currentTarget->GetPosition(), s->GetPosition(), &angles);
    return CVector3{0.0f, angles.y, 0.0f};
  }
  return s->baseRotation;
}

}  // namespace

bool CHLOGrunt::IsMovementEventAllowed(int event) const {
  // With no rule table loaded every event is refused; a negative next state means the current
  // state has no transition for the event.
  return g_MovementRules != nullptr && g_MovementRules->NextState(event, movementState) >= 0;
}

// Returns 1 only once the heading is within tolerance; 0 means still turning, or unable to turn
// because the rate is not positive. Callers repeat it each frame, since one call turns by a single
// frame's share.
int CHLOGrunt::TurnTowards(CVector3* rotation, const CVector3& wanted) {
  const float rate = 3.0f * GetTurnRate();
  if (rate <= 0.0f) return 0;
  const float d = AngleDifference(rotation->y, wanted.y);
  const float size = std::fabs(d);
  if (size <= kTurnDone) {
    AskMovementEvent(kEventStop);
    return 1;
  }
  const int event = d >= 0.0f ? kEventTurnRight : kEventTurnLeft;
  AskMovementEvent(event);
  // The heading holds still until the movement state is a turn in the asked direction, so the body
  // doesn't rotate under another animation.
  if (!TurningThatWay(movementState, event)) return 0;
  float r = rate;
  if (currentTarget == nullptr && (sphereEvent != nullptr || recentFlag != 0) && stance != STANCE_CRAWL) r *= 2.0f;
  // The rate eases off with the sine of half the remaining angle: with r at 90, 180 degrees left
  // gives 90, and 60 left gives 45. Below about 38.5 degrees the floor of 0.33 r takes over, so
  // the turn doesn't crawl to a halt near its end.
  float step = r * std::sin(size / 180.0f * 90.0f * kDegreesToRadians);
  if (step < 0.33f * r) step = 0.33f * r;
  // Animation speed follows the eased share of r, from 0.33 to 1, so doubling r above leaves this
  // scale unchanged.
  SetAnimSpeedScale(std::fmin(step / r, 1.0f));
  rotation->y = TurnAngleTowards(rotation->y, wanted.y, step * UnitFrameTime(), 0.0f, true);
  return 0;
}

// Turns nothing itself: it tests whether the target lies in the view cone and forgets the targets
// if not.
int CHLOGrunt::FaceCurrentTarget() {
  if (currentTarget == nullptr) return 0;
  CVector3 rotation{};
  GetRotation(rotation);
  const int ahead = PointInViewCone(GetPosition(), rotation.y, currentTarget->GetPosition(), 180.0f) ? 1 : 0;
  if (ahead) return ahead;
  ForgetTargets();
  return 0;
}

void GruntActionStep(CHLOGrunt* s, CVector3* position, CVector3* rotation, CVector3* aimPoint, CVector3* wantedAngles) {
  (void)position;
  (void)aimPoint;
  (void)wantedAngles;
  // Cleared first so that steering from an earlier route step doesn't carry over into another
  // action.
  s->steerValue = 0.0f;
  const bool friendlyCalm = s->IsFriendly() && !CutsceneRunning();
  switch (s->action) {
    case ACTION_FOLLOW_WAYPOINTS:
    case ACTION_FOLLOW_ROUTE:
      if (s->routeArrived == 0) {
        const float v = s->FollowRoutePath(*position, rotation);
        s->steerValue = 0.25f * v;
      } else {
        s->AskMovementEvent(kEventStop);
        if (s->stance == STANCE_WALK) s->AskMovementEvent(kEventWalkingStop);
      }
      if (friendlyCalm && s->currentTarget != nullptr) s->FaceCurrentTarget();
      return;
    case ACTION_HOLD_POSITION:
      if (s->speed > 0.0f) s->AskMovementEvent(kEventStop);
      if (friendlyCalm && !s->TurnToFaceTarget(rotation)) s->TurnTowards(rotation, HoldHeading(s, true));
      [[fallthrough]];
    case ACTION_TURN_ON_SPOT_TO_FACE_TARGET:
      if (s->speed > 0.0f) s->AskMovementEvent(kEventStop);
      if (!s->TurnToFaceTarget(rotation)) s->TurnTowards(rotation, HoldHeading(s, true));
      return;
    case ACTION_ROUTE_SCANNING:
      s->AskMovementEvent(kEventStop);
      s->RouteScanStep();
      return;
    case ACTION_WAITING_FOR_ROUTER:
      // The request is made again once the router takes one this frame.
      s->AskMovementEvent(kEventStop);
      s->RetryRouteRequest();
      return;
    case ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION:
      if (!s->HasMovedOutOfRange()) s->AskMovementEvent(kEventStop);
      // Facing a target comes first; the leader's heading is taken up only after the wait has
      // passed.
      if (!s->TurnToFaceTarget(rotation) && s->GetTimeSinceAction() > kLeaderTurnWait) {
        // The sum can leave the circle: 350 plus 30 is 380, reduced to 20.
        const CVector3 wanted{0.0f, Reduce(s->leaderFacing + s->lookAroundOffset), 0.0f};
        s->TurnTowards(rotation, wanted);
      }
      return;
    case ACTION_TURN_ON_SPOT_TO_BASE_ROTATION:
      if (!s->HasMovedOutOfRange()) s->AskMovementEvent(kEventStop);
      // The turn runs whatever the flag says; with the look pattern set, the action stays here
      // instead of passing to holding position.
      if (s->TurnTowards(rotation, s->baseRotation) && (s->unitFlags & UNITF_LOOK_PATTERN) == 0) {
        s->action = ACTION_HOLD_POSITION;
        s->actionTime = UnitGameTime();
      }
      return;
    case ACTION_CLIMB_UP_LADDER:
      s->AskMovementEvent(kEventClimbUp);
      return;
    case ACTION_CLIMB_DOWN_LADDER:
      s->AskMovementEvent(kEventClimbDown);
      return;
    case ACTION_DO_NOTHING:
    case ACTION_FIRE_GUN_INTO_AIR:
    default:
      return;
  }
}
