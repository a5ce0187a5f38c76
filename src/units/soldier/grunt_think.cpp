// The soldier's think and move step: the two state steps, the flee check,
// control by the network, a local player or the AI, the movement, and the
// publishing of the result to the instance, the statistics, the lights, the
// switch plates and the sounds that follow the soldier.
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "foundation/system/debug_output.h"
#include "net/mp_layer.h"
#include "shell/stats/stats_names.h"
#include "sound/sound_manager.h"
#include "units/damage/combat_statistics.h"
#include "units/items/inventory_item.h"
#include "units/base/unit_world.h"
#include "units/multiplayer/mp_slot_soldiers.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_frame_links.h"
#include "units/soldier/grunt_turret_steering.h"
#include "units/soldier/soldier_controls.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/effects/explosions.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/space/world_queries.h"
#include "world/switches/switch_table.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265358979f / 180.0f;
constexpr float kSlowSurfaceSpeed = 300.0f;
constexpr int kCapabilityPlayer = 1;
constexpr int kThinkEventStop = 29;
// The game statistics' sums of the distance walked: by a player's soldier,
// another friendly soldier, and any other.
constexpr int kStatPlayerDistance = 17;
constexpr int kStatFriendDistance = 18;
constexpr int kStatOtherDistance = 19;

float Reduce(float heading) {
  float r = std::fmod(heading, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r;
}

bool GunnerState(int state) { return state == 67 || state == 68 || state == 74; }

// What the ground-lights trace last wrote for a local player: his soldier,
// the soldier's ground and its light count.  Each player of a split screen
// has his own record, so that two players standing still are not told
// again every frame by turns.
struct GroundLightsTraced {
  const CLocalPlayer* player = nullptr;
  std::int32_t soldier = -1;
  const CEnvInstance* ground = nullptr;
  int lights = -1;
};
constexpr int kTracedPlayers = 4;
std::array<GroundLightsTraced, kTracedPlayers> g_groundLightsTraced;
int g_nextTracedPlayer = 0;

// The record of `player`, or the oldest one taken for him.
GroundLightsTraced& GroundLightsTracedOf(const CLocalPlayer* player) {
  for (GroundLightsTraced& record : g_groundLightsTraced)
    if (record.player == player) return record;
  GroundLightsTraced& taken = g_groundLightsTraced[g_nextTracedPlayer];
  g_nextTracedPlayer = (g_nextTracedPlayer + 1) % kTracedPlayers;
  taken = GroundLightsTraced{player};
  return taken;
}

}  // namespace

void ResetGroundLightsTrace() {
  g_groundLightsTraced.fill(GroundLightsTraced{});
  g_nextTracedPlayer = 0;
}

void CHLOGrunt::RequestFlee(const CVector3& danger) {
  if (Can(kCapabilityPlayer) != 0 || order == LEGGING_IT) return;
  fleeRequest = 1;
  dangerPoint = danger;
}

void CHLOGrunt::HeadStraightTo(const CVector3& point) {
  routePath.Reset();
  routePath.Begin(point);
  routeDestination = point;
  SetDestination(point);
  destinationMode = 2;
  routeArrived = 0;
  action = ACTION_FOLLOW_ROUTE;
  actionTime = UnitGameTime();
}

void CHLOGrunt::CheckFlee() {
  if (order == LEGGING_IT || Can(kCapabilityPlayer) != 0 || fleeRequest == 0) return;
  fleeRequest = 0;
  if (health <= 0.0f) return;
  // Only a fixed gun's crew may run from it: a hull keeps its riders.
  if (vehicle != nullptr && vehicle->Propulsion() != PROPULSION_NONE) return;
  if (vehicle == nullptr && (Flags & 16) && !IsFriendly()) return;
  const bool localSide = Side == g_HLOLocalSide;
  bool mayFlee = false;
  if (!localSide && (order == HUNT_ENEMY || order == HUNT_ENEMY_PERSISTENTLY) && action == ACTION_TURN_ON_SPOT_TO_FACE_TARGET)
    mayFlee = true;
  if (IsFriendly() && ((order == HOLD_POSITION_AND_LOOK_FOR_TARGETS && action == ACTION_TURN_ON_SPOT_TO_FACE_TARGET) ||
                       (order == FOLLOW_LEADER && action == ACTION_TURN_ON_SPOT_TO_LEADERS_ORIENTATION) ||
                       (order == HOLD_POSITION && action == ACTION_HOLD_POSITION)))
    mayFlee = true;
  if (!mayFlee) return;
  if (vehicle != nullptr) {
    ExitVehicle(false, false);
    Flags &= ~16u;
  }
  // Without an escape-point search (or when it gives no point at all) the
  // soldier does not flee: heading for an unwritten point would send it
  // anywhere.
  CVector3 point{};
  bool havePoint = false;
  int found = 0;
  if (GruntLinks().FindEscapePoint != nullptr) {
    found = GruntLinks().FindEscapePoint(this, dangerPoint, &point, &havePoint);
  } else {
    fleePoint = dangerPoint;
    found = FindEscapePoint(&point, &havePoint);
  }
  if (!havePoint) return;
  if (!found) {
    HeadStraightTo(point);
    // Taken as an order, so that the flight's end brings back the one held
    // now (and a scripted soldier keeps the script's).
    SetOrder(LEGGING_IT);
    return;
  }
  if (RouteTo(point, 0) != 1) return;
  SetOrder(LEGGING_IT);
  ForgetTargets();
}

void GruntThink(CHLOGrunt* s) {
  const bool player = s->Can(kCapabilityPlayer) != 0;
  const float dt = UnitFrameTime();
  // 1.
  GruntTraceStep("read position");
  const CVector3 start = s->GetPosition();
  CVector3 startRotation{};
  s->GetRotation(startRotation);
  // A seated soldier faces where its seat (a gunner: its gun) points.
  if (s->vehicle != nullptr) startRotation.y = s->SeatHeading();
  startRotation.y = Reduce(startRotation.y);
  CVector3 position = start;
  CVector3 rotation = startRotation;
  // 2.-4.
  GruntTraceStep("StepMovementState");
  s->StepMovementState(&position, &rotation);
  GruntTraceStep("StepUpperBodyState");
  s->StepUpperBodyState();
  GruntTraceStep("PlayUpperBodyAnim");
  s->PlayUpperBodyAnim();
  GruntTraceStep("UpdateMoveSpeed");
  s->UpdateMoveSpeed(MovementStateRowOf(s->movementState).SecondSpeed);
  // 5.
  GruntTraceStep("CheckFlee");
  s->CheckFlee();
  // 6. Control.
  CVector3 aimPoint{}, wantedAngles{};
  // In play, a soldier the network drives (the host's word on a client, a
  // remote player's input at the host) turns to the heading it was sent.
  if (UnitNetworkGame() && MPGetSessionState() == MPS_PLAYING && !player &&
      (!UnitIsHost() || s->DrivenByRemoteInput())) {
    GruntTraceStep("NetworkDriveStep");
    s->NetworkDriveStep(&rotation);
  } else if (player) {
    if (s->vehicle == nullptr) {
      GruntTraceStep("player movement step");
      s->PlayerMovementStep(&rotation);
    } else if (GunnerState(s->movementState) && s->IsVehicleGunner() && s->Controls()->RadioWord != 1) {
      // A gunner steers his seat's gun (in the pointer mode the pointer
      // takes the controls).
      GruntTraceStep("SteerTurretByPlayer");
      SteerTurretByPlayer(s, &wantedAngles);
    }
  } else if (s->vehicle == nullptr) {
    // A player's soldier of a network game is never the AI's: until its
    // player takes it (the lobby, before the round), it stands as it entered.
    if (!UnitNetworkGame() || MPSlotOfSoldier(s) < 0) {
      GruntTraceStep("GruntActionStep");
      GruntActionStep(s, &position, &rotation, &aimPoint, &wantedAngles);
    }
  } else {
    GruntTraceStep("GunnerScanStep");
    s->GunnerScanStep(position, rotation, &aimPoint, &wantedAngles);
  }
  // 7.
  if (!player) {
    GruntTraceStep("ResetAnimSpeed");
    s->ResetAnimSpeed();
  }
  if (s->vehicle != nullptr && GunnerState(s->movementState)) {
    GruntTraceStep("UpdateGunnerPose");
    s->UpdateGunnerPose();
  }
  CVector3 direction{};
  if (s->vehicle != nullptr) {
    // 8. Riding: the vehicle carries the soldier on its seat (the seat
    // links it under the vehicle's instance); its rotation follows the
    // vehicle (step 22).
  } else {
    // 9. The movement direction and the movement.
    GruntTraceStep("movement direction");
    float speed = s->speed;
    const MovementStateRow& row = MovementStateRowOf(s->movementState);
    if (s->IsOnLadder()) {
      direction = CVector3{0.0f, row.YawOffset == 180.0f ? -1.0f : 1.0f, 0.0f};
    } else if (speed != 0.0f) {
      const float heading = Reduce(rotation.y + row.YawOffset) * kDegreesToRadians;
      direction = CVector3{std::sin(heading), 0.0f, std::cos(heading)};
    }
    if (s->specialSurface && speed > kSlowSurfaceSpeed) speed = kSlowSurfaceSpeed;
    // A climber goes straight along its ladder, going up no higher than its
    // top, where he steps off (step 20); a walker by the collision move of
    // step 14.
    if (speed != 0.0f && s->IsOnLadder()) {
      position.x += direction.x * speed * dt;
      position.y += direction.y * speed * dt;
      position.z += direction.z * speed * dt;
      if (direction.y > 0.0f) s->ClampToLadderTop(&position);
    }
    // 10. A shut door between the two door markers of an AI soldier's
    // route leg opens before him.
    if (!player && s->action == ACTION_FOLLOW_ROUTE) {
      GruntTraceStep("route doors");
      s->OpenDoorOnRoute();
    }
    // 11. The collision shape and the velocity.
    GruntTraceStep("UpdateCollisionShape");
    s->UpdateCollisionShape();
    s->velocityDirection = direction;
    s->moveController.SetVelocity(CVector3{direction.x * speed, direction.y * speed, direction.z * speed});
    // 12. The body's ground fit.
    if (row.Class == 0 || s->health <= 0.0f) {
      GruntTraceStep("FitBodyToGround");
      // The marker the fit laid flat under the body joins the collision
      // list of the soldier's root, solid: it is left there, under the last
      // body that found ground under its head and both feet.
      if (s->FitBodyToGround() == 1 && s->Instance != nullptr) s->PutMarkerInTheWay(s->Instance->GetRoot());
      if (VectorsDiffer(position, start)) s->movedThisFrame = 1;
    } else {
      s->bodyTilt[0] = s->bodyTilt[1] = 0.0f;
    }
    // 13. The controller's mask and state.
    GruntTraceStep("controller mask");
    s->collisionMask = !s->IsFriendly() ? 0x400u : (player ? 0x1800u : 0x800u);
    s->moveController.SetState(s->IsOnLadder() ? 0u : 1u);
  }
  // 14. The collision move (not on a client in play, where the client step
  // pulls the soldier).
  if (!(UnitIsClient() && MPGetSessionState() == MPS_PLAYING)) {
    GruntTraceStep("ground step");
    if (s->vehicle == nullptr && !s->IsOnLadder()) s->GroundStep(&position);
  }
  // 15.
  GruntTraceStep("surface");
  s->LookUpSurface();
  GruntTraceStep("UpdateBreathing");
  s->UpdateBreathing(UnitFrameTime());
  // 16. Step-over.
  if (s->vehicle == nullptr) {
    const MovementStateRow& row = MovementStateRowOf(s->movementState);
    if (row.Class == 2 && s->stance == STANCE_WALK && s->speed > 0.0f) {
      GruntTraceStep("TryStepOver");
      s->TryStepOver(direction);
    } else if (s->moveController.IsOnGroundIdle()) {
      s->stepOverPending = 0;
    }
  }
  // 17. The distance moved this frame goes to the statistics.
  if (!UnitNetworkGame()) {
    GruntTraceStep("statistics");
    const float moved = PointDistance(start, position);
    const int sum = player ? kStatPlayerDistance : (s->IsFriendly() ? kStatFriendDistance : kStatOtherDistance);
    if (moved > 0.0f) AddGameStatisticSum(sum, moved);
  }
  // 18. The lights of the ground under the new position light the soldier.
  GruntTraceStep("light grid");
  s->TakeLightsOfGround(player);
  // 19. Fall height and the unit flag 0x2.
  GruntTraceStep("fall word");
  if (s->fallHeight >= 100.0f) s->unitFlags &= ~UNITF_RESET_MARK;
  else s->unitFlags |= UNITF_RESET_MARK;
  // 20. Switch plates; a climber on a ladder asks the ladder-top check
  // each frame, so one who has climbed up to its top steps off there (the
  // host does the same for a soldier its client climbs).
  GruntTraceStep("switch plate");
  s->WorkSwitchPlate();
  if (s->IsOnLadder() != 0 && s->ladderIndex >= 0) {
    GruntTraceStep("ladder top");
    s->ResumeState();
  }
  // 21. The instance moves.
  GruntTraceStep("move instance");
  if (s->Instance != nullptr && VectorsDiffer(position, start)) s->Instance->SetPosition(position, true);
  GruntTraceStep("UpdateStuckMeter");
  {
    // Blocked: an AI walker asked to move that came no nearer its way.  The
    // meter weighs a frame by the share of its way the walker made: one who
    // made none of it (a runner against a wall as much as a walker) fills
    // it fastest.
    const float wanted = s->speed * dt;
    const float moved = std::sqrt((position.x - start.x) * (position.x - start.x) + (position.z - start.z) * (position.z - start.z));
    const int result = (!player && wanted > 0.0f && moved < 0.1f * wanted) ? 2 : 1;
    const float fraction = wanted > 0.0f ? std::fmin(moved / wanted, 1.0f) : 0.0f;
    s->UpdateStuckMeter(result, fraction);
  }
  // A stuck walker gives up its way and holds where it stands, unless a
  // route waits to be started anew (that one may lead it out).
  if (!UnitNetworkGame() && s->IsStuck() && !IsGamePaused() && !s->HasPendingRoute()) {
    GruntTraceStep("free stuck soldier");
    s->SetOrder(HOLD_POSITION);
    s->SetAction(ACTION_TURN_ON_SPOT_TO_FACE_TARGET);
    s->AskMovementEvent(kThinkEventStop);
  }
  // 22. The rotation and the pose.
  GruntTraceStep("SetRotation");
  CVector3 applied = rotation;
  applied.x = s->bodyTilt[0];
  applied.z = s->bodyTilt[1];
  if (s->vehicle != nullptr) {
    // A seated soldier's rotation follows the vehicle: its seat turns it.
    s->rotationChanged = 0;
  } else if (applied.x != startRotation.x || applied.y != startRotation.y || applied.z != startRotation.z) {
    s->SetRotation(applied);
    s->rotationChanged = 1;
  } else {
    s->rotationChanged = 0;
  }
  if (CAnimObject* anim = s->GetAnimObject()) anim->EvaluatePose();
  // 23. The sounds of the soldier and of the item in his hand follow them.
  GruntTraceStep("listeners");
  if (g_SoundManager != nullptr) {
    g_SoundManager->MoveTagged(s->SoundEmitterId, s->GetPosition());
    if (s->itemInHand != nullptr) g_SoundManager->MoveTagged(s->itemInHand->SoundEmitterId, s->itemInHand->GetPosition());
  }
  if (!player && !(UnitNetworkGame() && UnitIsHost())) {
    s->lookAtLimit = FLT_MAX;
    return;
  }
  // 24. The view probe: the nearest wall facing the head, within 30 of it.
  s->lookAtLimit = FLT_MAX;
  s->viewProbe.lookAtLimit = FLT_MAX;
  GruntTraceStep("view probe");
  if (g_Environment != nullptr && s->Instance != nullptr) {
    const CVector3 at = s->GetPosition();
    s->viewProbe.origin = CVector3{at.x, at.y + 100.0f, at.z};
    CVector3 head{at.x, at.y + 160.0f, at.z};
    s->GetJointPoint(JOINT_HEAD, &head);
    CSphere sphere;
    sphere.Set(head, 30.000002f);
    PolygonQuery query;
    query.Callback = &CHLOGrunt::ViewProbeCallback;
    query.Context = &s->viewProbe;
    g_Environment->ForEachPolygonInSphere(s->GroundRoot, sphere, &query);
    s->lookAtLimit = s->viewProbe.lookAtLimit;
  }
}

void CHLOGrunt::TakeLightsOfGround(bool byPlayer) {
  // The ground the soldier stands on carries the lights that reach it: he
  // takes them as his own when it has any.
  const CEnvInstance* ground = surfaceProbe.IsBound() ? surfaceProbe.Surface.Instance : nullptr;
  if (ground == nullptr || Instance == nullptr || ground->GetActiveLightCount() == 0) return;
  Instance->CopyActiveLights(*ground);
  if (!byPlayer) return;
  // The debug output lists the lights the player's soldier takes.  The
  // trace is written when they change (another soldier, other ground, another
  // count), not again on every frame he stands on the same ground: a line
  // a frame told nothing more and buried every other line of the output.
  const GroundLightsTraced now{player, Id, ground, ground->GetActiveLightCount()};
  GroundLightsTraced& last = GroundLightsTracedOf(player);
  if (now.soldier == last.soldier && now.ground == last.ground && now.lights == last.lights) return;
  last = now;
  DebugTrace("Player on %s, %d lights (\n", ground->GetIdString(), now.lights);
}

int CHLOGrunt::SwitchPlateIndex() const {
  // A switch plate is a switch whose visual is the ground under the feet.
  const CEnvInstance* ground = surfaceProbe.IsBound() ? surfaceProbe.Surface.Instance : nullptr;
  if (ground == nullptr || g_Switches == nullptr) return -1;
  for (int i = 0; i < g_Switches->GetCount(); ++i) {
    const CSwitch* sw = g_Switches->GetSwitch(i);
    if (sw != nullptr && (sw->FirstInstance == ground || sw->SecondInstance == ground)) return i;
  }
  return -1;
}

void CHLOGrunt::WorkSwitchPlate() {
  const int index = SwitchPlateIndex();
  if (index == -1) return;
  CSwitch* plate = g_Switches->GetSwitch(index);
  if (plate->IsMoving()) {
    ResumeState();
    return;
  }
  // The switch step: a plate at rest is thrown, by this soldier.
  if (plate->IsAtRest() && plate->SetState(0)) plate->Activator = static_cast<std::uint32_t>(Id);
}
