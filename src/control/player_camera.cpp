/*
 * Steers one view's camera through the movie camera manager. SetMode chooses chasing, a free
 * camera aimed at a smoothed point, or an attached view; in mode 1 Update reads the target's state
 * and picks the soldier, vehicle or plain object chase. Each chase hands over its offsets through
 * Hand and then registers Constrain through Finish. Constrain later corrects the position the
 * manager worked out, keeping it off the ground and in front of walls. The target's state comes
 * from an installed reader; without one the target is chased as a plain object.
 */
#include "control/player_camera.h"

#include <cmath>
#include <numbers>

#include "world/space/left_out_of_line_checks.h"
#include "control/control_services.h"
#include "control/viewport_config.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/timer.h"
#include "render/geometry/geometry_ops.h"
#include "render/geometry/matrix.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/space/world_hit.h"

using namespace geom;

ZoomViewRecord g_ZoomView;
// When not 0, Constrain tests the way to its sideways start offset and scales the offset if
// something is hit.
int g_CameraLineCheck = 0;
CPlayerCamera* g_PlayerCameras[kPlayerCameraSlots] = {};

// Null is refused first, since it would otherwise match every camera that has no target.
void ResetBlendOfViewsFollowing(const CHLO* target) {
  if (target == nullptr) return;
  for (CPlayerCamera* camera : g_PlayerCameras)
    if (camera != nullptr && camera->GetTarget() == target && camera->GetManager() != nullptr)
      camera->GetManager()->ResetViewportBlend(camera->GetViewIndex());
}

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// How much farther ahead the target offset reaches while the soldier lies.
constexpr float kLyingTargetReach = -400.0f;
constexpr float kHeadRaise = 20.0f;
constexpr float kHeadReach = 20.0f;
constexpr float kGroundClearance = 50.0f;
constexpr float kLookDown = 100000.0f;
// The camera of a living soldier lying down: his point raised by 50, the
// camera 400 behind it, stopped 10 off a wall it meets.
constexpr float kSoldierPointRaise = 50.0f;
constexpr float kSoldierCameraReach = 400.0f;
constexpr float kWallStandOff = 10.0f;

CVector3 Turned(const CEnvInstance* instance, const CVector3& v) {
  CVector3 out = v;
  if (instance != nullptr) instance->GetWorldMatrix().RotateVector(v, &out);
  return out;
}

CVector3 PositionOf(const CEnvInstance* instance) {
  CVector3 p{0, 0, 0};
  if (instance != nullptr) instance->GetPosition(&p);
  return p;
}

// The first surface on the segment: the point, and the world normal there.
bool FirstHit(CEnvInstance* zone, const CVector3& from, const CVector3& to, CVector3* point, CVector3* normal) {
  // A false answer leaves point and normal unwritten, so callers use them only after true.
  if (g_Environment == nullptr) return false;
  CVector3 at{};
  WorldHit* hit = nullptr;
  // LineOfSight answers 0 when the segment is blocked; anything else counts as a clear view.
  if (g_Environment->LineOfSight(zone, from, to, &at, &hit, 0, nullptr) != 0) return false;
  *point = at;
  // Starts with the direction back towards `from`, so there is a usable normal even when the hit
  // has no instance or its plane normal has no length.
  if (normal != nullptr) {
    *normal = Unit(from - to);
    if (hit != nullptr && hit->Instance != nullptr) {
      // The plane is in the instance's own frame and has to be turned into the world.
      const CVector3 n = Turned(hit->Instance, CVector3{hit->Plane[0], hit->Plane[1], hit->Plane[2]});
      if (LengthSq(n) > 0.0f) *normal = Unit(n);
    }
  }
  return true;
}

// The manager gives back the `this` that Finish registered, so the cast must name the same class.
void ConstrainThunk(int, CVector3* position, CVector3* target, void* controller) {
  static_cast<CPlayerCamera*>(controller)->Constrain(position, target);
}

void SmoothedPointThunk(void* controller, CVector3* out) {
  static_cast<CPlayerCamera*>(controller)->SmoothedTargetPoint(out, true);
}

CVector3 Lerp(const CVector3& a, const CVector3& b, float t) { return a + (b - a) * t; }

// The kneeling turns: the camera takes the whole aim while the soldier turns.
constexpr int kKneelTurnLeft = 17, kKneelTurnRight = 18;

// The frame the camera measures a soldier's offsets in: its -z axis points
// along (pitch, yaw), so that the chase offsets' +z lies behind him.
CMatrix LookFrame(float pitch, float yaw) {
  CMatrix m;
  m.SetRotationZXY(0.0f, pitch, 180.0f - yaw);
  return m;
}

}  // namespace

// Each preset is a follow mode, a chase offset and a target offset. Only preset 1 depends on the
// split screen; numbers other than 0, 1 and 2 get the last one.
PlayerCameraPreset DefaultPlayerCameraPreset(int preset, bool splitScreen) {
  switch (preset) {
    case 0:
      return {1, {-20.0f, 100.0f, -200.0f}, {-20.0f, 50.0f, 1000.0f}};
    case 1:
      return {1, {-20.0f, 100.0f, splitScreen ? kChaseDistanceSplit : kChaseDistanceFull}, {0.0f, 70.0f, -100.0f}};
    case 2:
      return {1, {0.0f, 60.000004f, -800.0f}, {0.0f, 0.0f, 0.0f}};
    default:
      return {0, {170.0f, 100.0f, 170.0f}, {0.0f, 70.0f, 0.0f}};
  }
}

CPlayerCamera::CPlayerCamera(CMovieCamera* manager, int view, int camera)
    : manager_(manager), view_(view), camera_(camera) {
  // The split-screen state is read once, when the camera is made, and fixes the chase distance of
  // preset 1.
  const bool split = g_ViewportConfig.SplitScreen != 0;
  for (int i = 0; i < kPlayerCameraPresets; ++i) presets_[i] = DefaultPlayerCameraPreset(i, split);
  SideView(0);
}

// The state is reset before any test, so a false answer leaves defaults and not an earlier
// target's values.
bool CPlayerCamera::ReadTarget(PlayerCameraTargetState* state) const {
  *state = PlayerCameraTargetState{};
  if (target_ == nullptr) return false;
  if (target_->Kind != HLO_GRUNT && target_->Kind != HLO_VEHICLE) return false;
  const PlayerCameraTargetReader reader = GetControlServices().CameraTarget;
  if (reader == nullptr) {
    NotBuiltYet("player camera: soldier and vehicle state");
    return false;
  }
  return reader(target_, anchorJoint_, state);
}

// The mode is stored even without a manager or camera record; only the camera set-up is skipped
// then. The Update at the end places a chase camera at once.
void CPlayerCamera::SetMode(int mode) {
  previous_ = mode_;
  mode_ = mode;
  if (manager_ != nullptr) manager_->ClearViewportCamera(view_);
  if (manager_ != nullptr && manager_->GetCameraRecord(camera_) != nullptr) {
    switch (mode) {
      case 1:
        // Without a target there is nothing to chase: the camera stays as it is.
        if (target_ != nullptr && target_->Instance != nullptr) manager_->SetChaseObject(camera_, target_->Instance);
        manager_->ResetViewportBlend(view_);
        manager_->ClearSources(camera_);
        attachedView_ = false;
        break;
      case 2:
        // The free camera aims at the mean of recent points, so points left from an earlier use
        // would pull the first frames aside.
        ClearSmoothing();
        manager_->MakeFree(camera_);
        manager_->ResetViewportBlend(view_);
        manager_->ClearSources(camera_);
        manager_->AddSource(camera_, SmoothedPointThunk, 1.0f, this);
        manager_->SetViewportCamera(view_, camera_);
        attachedView_ = false;
        break;
      case 3:
      case 4:
        manager_->MakeFree(camera_);
        manager_->ResetViewportBlend(view_);
        manager_->ClearSources(camera_);
        attachedView_ = true;
        break;
      default:
        break;
    }
  }
  Update();
}

void CPlayerCamera::SetTarget(CHLO* target) {
  if (target != target_) {
    // What was gathered for the old target must not shape the new one's view: a kept ring would
    // average points of both.
    probe_.Clear();
    if (mode_ == 2) ClearSmoothing();
  }
  target_ = target;
  // Outside mode 1 the target is only stored; SetMode(1) attaches it later.
  if (mode_ == 1 && target != nullptr && target->Instance != nullptr && manager_ != nullptr &&
      manager_->GetCameraRecord(camera_) != nullptr) {
    manager_->SetChaseObject(camera_, target->Instance);
    manager_->ResetViewportBlend(view_);
    PlayerCameraTargetState s;
    if (ReadTarget(&s) && s.AnimationKind == 4 && target->Instance != nullptr) {
      // Lifted, settling over a second.
      rise_ = kPlayerCameraRise;
      CVector3 p = PositionOf(target->Instance);
      p.y += kPlayerCameraRise;
      // Set after the chase object. ChaseSoldier adds the same rise to its offset and lets it run
      // down, so the camera sinks from here instead of dropping.
      manager_->SetPosition(camera_, p);
      manager_->SetJump();
    }
  }
  Update();
}

void CPlayerCamera::Update() {
  if (mode_ == 1) ChaseUpdate();
}

void CPlayerCamera::SideView(int n) {
  if (manager_ == nullptr) return;
  switch (n) {
    case 0:
      // Side view 0 undoes the other two: the viewport's camera and the pivot offset are cleared
      // before the view's own camera is restored.
      manager_->ClearViewportCamera(view_);
      manager_->SetPivotOffset({0.0f, 0.0f, 0.0f});
      // A view that a side view left on the shared camera goes back to its
      // own (the shared one is view 0's).
      if (camera_ >= 0 && manager_->GetViewportCamera(view_) >= 0 && manager_->GetViewportCamera(view_) != camera_)
        manager_->SetViewportCamera(view_, camera_);
      break;
    case 1:
    case 2: {
      // The shared camera: the level's "PLAYERVIEW", entry 0 of the views' table.
      const int shared = manager_->GetViewCamera(0);
      if (shared >= 0) manager_->SetViewportCamera(view_, shared);
      // Side views 1 and 2 differ only in the sign of the sideways pivot, 150 to either side.
      manager_->SetPivotOffset({n == 1 ? -150.0f : 150.0f, 0.0f, -250.0f});
      break;
    }
    default:
      break;
  }
}

// With `record` the current point joins the ring before the mean is taken; without it the ring is
// only read. False comes back only when there is no target. Anything but a soldier answers its
// plain position.
bool CPlayerCamera::SmoothedTargetPoint(CVector3* out, bool record) {
  if (target_ == nullptr) return false;
  PlayerCameraTargetState s;
  if (!ReadTarget(&s) || !s.Soldier) {
    *out = PositionOf(target_->Instance);
    return true;
  }
  if (s.Gunner) {
    *out = s.SeatPosition;
    out->y += kHeadRaise;
    return true;
  }
  CVector3 point = s.Joint19;
  // A head offset shorter than 20 pushes the point along it by the missing length: 5 long adds 15.
  // A length of 0 has no direction and is left out.
  const float reach = Length(s.HeadOffset);
  if (reach < kHeadReach && reach > 0.0f) point = point + Unit(s.HeadOffset) * (kHeadReach - reach);
  if (record) {
    // The index moves on before the write, so the newest point sits at ringNext_ and, once the
    // ring is full, replaces the oldest.
    ringNext_ = (ringNext_ + 1) % kPlayerCameraSmoothing;
    ring_[ringNext_] = point;
    if (ringCount_ < kPlayerCameraSmoothing) ++ringCount_;
  }
  // Joint 19 itself stands in while the ring is empty.
  CVector3 mean = s.Joint19;
  if (ringCount_ > 0) {
    // The ring's first `count` entries: slots 1.. are written first.
    CVector3 sum{0, 0, 0};
    for (int i = 0; i < ringCount_; ++i) sum = sum + ring_[(i + 1) % kPlayerCameraSmoothing];
    mean = sum * (1.0f / static_cast<float>(ringCount_));
  }
  if (s.MovementClass == 0) mean.y += kHeadRaise;
  *out = mean;
  return true;
}

// The offsets are remembered even when there is no manager to take them.
void CPlayerCamera::Hand(const CVector3& chase, const CVector3& target) {
  chase_ = chase;
  targetOffset_ = target;
  if (manager_ == nullptr) return;
  manager_->SetChaseOffset(camera_, chase);
  manager_->SetTargetOffset(camera_, target);
}

void CPlayerCamera::Finish(const PlayerCameraPreset& preset) {
  if (manager_ == nullptr) return;
  manager_->SetPostCallback(camera_, ConstrainThunk, this);
  manager_->SetFollowMode(camera_, static_cast<std::uint32_t>(preset.Enabled));
}

// The chase methods use the manager, the camera record and the target unchecked, so this test has
// to come first.
void CPlayerCamera::ChaseUpdate() {
  if (manager_ == nullptr || manager_->GetCameraRecord(camera_) == nullptr || target_ == nullptr) return;
  PlayerCameraTargetState s;
  if (ReadTarget(&s)) {
    if (s.Soldier) {
      // A soldier in a seat is followed by his vehicle's camera; in a land vehicle without a seat
      // that holds only while option_ is 0.
      if (s.VehicleOf != nullptr && (s.InSeat || (s.InLandVehicle && option_ == 0)))
        ChaseVehicle(s.VehicleOf, &s);
      else
        ChaseSoldier(s);
      return;
    }
    if (s.Vehicle) {
      ChaseVehicle(target_, nullptr);
      return;
    }
  }
  ChaseObject(target_->Instance);
}

void CPlayerCamera::ChaseObject(CEnvInstance* instance) {
  MovieCameraRecord* r = manager_->GetCameraRecord(camera_);
  // Attaching resets the blend and makes the camera jump, so it is done only when the object
  // changes, not on every update.
  if (instance != nullptr && r->Object != instance) {
    manager_->SetChaseObject(camera_, instance);
    manager_->ResetViewportBlend(view_);
    manager_->SetJump();
  }
  manager_->ClearFollowFrame(camera_);
  Hand(presets_[0].Chase, presets_[0].Target);
  Finish(presets_[0]);
}

void CPlayerCamera::ChaseSoldier(const PlayerCameraTargetState& s) {
  MovieCameraRecord* r = manager_->GetCameraRecord(camera_);
  CEnvInstance* instance = target_->Instance;
  if (r->Object != instance) {
    manager_->SetChaseObject(camera_, instance);
    manager_->ResetViewportBlend(view_);
    manager_->SetJump();
  }
  // State 54 takes preset 3, whose default follow mode is 0; other states take preset 1.
  const PlayerCameraPreset& preset = presets_[s.StateWord == 54 ? 3 : 1];
  CVector3 chase, target;
  // Any follow preset but 1 measures preset 1's offsets from the anchor joint and leaves out the
  // rise, zoom, circling and lean below.
  if (followPreset_ != 1) {
    chase = s.AnchorJoint + presets_[1].Chase;
    target = s.AnchorJoint + presets_[1].Target;
    if (s.MovementClass == 0) target.z += kLyingTargetReach;
  } else {
    chase = preset.Chase;
    if (rise_ > 0.0f) {
      chase.y += rise_;
      const float seconds = g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f;
      // Taken off in proportion to the frame time: a frame of 0.02 seconds removes a fiftieth of
      // the full rise.
      rise_ -= kPlayerCameraRise * seconds;
    }
    target = preset.Target;
    if (s.MovementClass == 0) target.z += kLyingTargetReach;
    if (g_ZoomView.Kind != 99) {
      // Camera 0 takes the zoom view: linear between the two ends.
      const float zoom = 1.0f - g_ZoomView.ZoomLevel;
      // Zoom level 1 gives t = 0 and the first offsets, level 0 gives t = 1 and the second; 0.5
      // puts the chase offset at 50, 50, -275. The clamp keeps levels outside 0..1 at the ends.
      const float t = zoom <= 0.0f ? 0.0f : zoom >= 1.0f ? 1.0f : zoom;
      manager_->SetChaseOffset(0, Lerp({100.0f, 100.0f, -300.0f}, {0.0f, 0.0f, -250.0f}, t));
      manager_->SetTargetOffset(0, Lerp({0.0f, 100.0f, 100.0f}, {-120.00001f, 0.0f, 0.0f}, t));
    } else if (s.SideStep == 2 && s.Health <= 0.0f && option_ != 0) {
      // Circles a dead soldier once every 8 seconds. At 2000 ms t is a quarter turn, which puts
      // the chase offset at 300, 350, -75 and the target offset at -100, 20, -75. The remainder is
      // taken on the integer, so a long game time loses no precision in the float.
      const std::uint32_t now = g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0u;
      const float t = static_cast<float>(now % 8000u) * 0.000125f * 2.0f * kPi;
      chase = {300.0f * std::sin(t), 350.0f, 300.0f * std::cos(t) - 75.0f};
      target = {-100.0f * std::sin(t), 20.0f, -100.0f * std::cos(t) - 75.0f};
    } else if (s.SideStep != 2) {
      const float side = s.SideStep != 0 ? 1.0f : -1.0f;
      // The shift follows a sine of the lean: 100 moves the camera about 14.1 sideways and 200 the
      // full 20.
      chase.x += side * std::sin(std::fabs(s.Lean) * 0.005f * kPi / 2.0f) * 20.0f;
    }
  }
  Hand(chase, target);
  FollowAim(s);
  Finish(preset);
}

void CPlayerCamera::FollowAim(const PlayerCameraTargetState& s) {
  float aimPitch = s.AimPitch, aimYaw = s.AimYaw;
  const bool turning = s.MovementState == kKneelTurnLeft || s.MovementState == kKneelTurnRight;
  // A crouched soldier on foot passes on half his aim, so an aim yaw of 30 turns the camera by 15;
  // during the kneeling turns it takes all of it.
  if (s.OnFoot && s.Crouched && !turning) {
    aimPitch *= 0.5f;
    aimYaw *= 0.5f;
  }
  CMatrix frame = LookFrame(s.Pitch + aimPitch, s.Yaw + aimYaw);
  // Over the anchor joint, at the height of his feet.
  frame.SetTranslation({s.AnchorJoint.x, PositionOf(target_->Instance).y, s.AnchorJoint.z});
  manager_->SetFollowFrame(camera_, frame);
}

// `soldier` is the state of the rider being followed, or null when the target is the vehicle
// itself.
void CPlayerCamera::ChaseVehicle(CHLO* vehicle, const PlayerCameraTargetState* soldier) {
  MovieCameraRecord* r = manager_->GetCameraRecord(camera_);
  CEnvInstance* instance = vehicle != nullptr ? vehicle->Instance : nullptr;
  if (instance != nullptr && r->Object != instance) {
    manager_->SetChaseObject(camera_, instance);
    manager_->ResetViewportBlend(view_);
    manager_->SetJump();
  }
  PlayerCameraTargetState v;
  // ReadTarget reads only target_, so a rider's vehicle is asked for through the reader directly.
  // Without a reader v keeps its default preset and height.
  if (vehicle == target_) {
    ReadTarget(&v);
  } else if (GetControlServices().CameraTarget != nullptr) {
    GetControlServices().CameraTarget(vehicle, anchorJoint_, &v);
  }
  PlayerCameraPreset preset = v.CameraPreset;
  if (soldier != nullptr && soldier->Gunner) {
    // Fixed to the gunner seat: turned as his weapon points, over the
    // vehicle; the seat's own preset for kind 11, else preset 2.
    CMatrix frame;
    frame.SetIdentity();
    frame.RotateY(-soldier->SeatWeaponYaw);
    frame.SetTranslation(PositionOf(instance));
    manager_->SetFollowFrame(camera_, frame);
    if (soldier->SeatKind != 11) preset = presets_[2];
    // Added to both offsets, so the seat's height lifts the view without tilting it.
    const CVector3 raise{0.0f, soldier->SeatHeight, 0.0f};
    Hand(preset.Chase + raise, preset.Target + raise);
    Finish(preset);
    return;
  }
  manager_->ClearFollowFrame(camera_);
  const CVector3 height{0.0f, v.CameraHeight, 0.0f};
  Hand(height + preset.Chase, height + preset.Target);
  Finish(preset);
  // Has to come after Finish, which sets the follow mode from the preset; a vehicle chase without
  // a gunner runs with mode 0 whatever the preset says.
  manager_->SetFollowMode(camera_, 0);
}

// Works on the manager's position and target in place. The order matters: the start point is
// chosen first, the ground or lying rule then moves the camera, and the wall test comes last so
// that it checks the final line.
void CPlayerCamera::Constrain(CVector3* position, CVector3* target) {
  if (target_ == nullptr || target_->Instance == nullptr) return;
  CEnvInstance* instance = target_->Instance;
  PlayerCameraTargetState s;
  const bool known = ReadTarget(&s);
  const bool soldier = known && s.Soldier;
  // 1. Where the view starts from.
  CVector3 start = PositionOf(instance);
  // On foot the start lies under joint 19 but at the height of the instance's position.
  if (soldier && s.VehicleOf == nullptr) start = {s.Joint19.x, start.y, s.Joint19.z};
  if (soldier && s.MovementClass != 0) {
    CVector3 offset = Turned(instance, {25.0f, 40.0f, 0.0f});
    if (g_CameraLineCheck != 0 && g_Environment != nullptr) {
      WorldHit* record = nullptr;
      CVector3 at{};
      if (g_Environment->LineOfSight(instance, s.Joint19, s.Joint19 + offset * 2.0f, &at, &record, 0, nullptr) == 0 &&
          record != nullptr)
        offset = offset * (0.5f * record->Distance);
    }
    start = start + offset;
  }
  // 2. The target (and its vehicle) out of the line checks meanwhile.
  CEnvInstance* vehicle = soldier && s.VehicleOf != nullptr ? s.VehicleOf->Instance : nullptr;
  // These two last to the end of the function, so the ground and wall checks below both run
  // without the target and its vehicle, which could otherwise be the first surface met.
  const LeftOutOfLineChecks targetLeftOut(instance);
  const LeftOutOfLineChecks vehicleLeftOut(vehicle);
  // Checks from the target start in its zone; the ground under the camera is
  // looked for in the camera's (the target's while it has none).
  CEnvInstance* cameraZone = manager_ != nullptr ? manager_->GetZone(camera_) : nullptr;
  if (cameraZone == nullptr) cameraZone = instance;
  // A dead soldier keeps to the ground rule even when lying.
  if (!soldier || s.MovementClass != 0 || s.Health <= 0.0f) {
    // 3. Not below the ground under the camera.
    float ground = 0.0f;
    // The probe is asked first; the long line straight down is only for when it is unbound or
    // finds nothing. If neither finds ground, the height stays as it is.
    bool haveGround = probe_.IsBound() && probe_.GetHeightBelow(*position, &ground) == 1;
    if (!haveGround) {
      CVector3 at{};
      if (FirstHit(cameraZone, *position, *position - CVector3{0.0f, kLookDown, 0.0f}, &at, nullptr)) {
        ground = at.y;
        haveGround = true;
      }
    }
    // Ground at 10 and a camera at 30 lift the camera to 60; a camera already higher is not pulled
    // down.
    if (haveGround && position->y < ground + kGroundClearance) position->y = ground + kGroundClearance;
  } else {
    // 4. A living soldier lying down: 400 behind his raised point (in the
    // frame his chase is measured in), short of a wall.
    const CMatrix frame = LookFrame(s.Pitch, s.Yaw);
    CVector3 raise{}, back{};
    frame.RotateVector({0.0f, kSoldierPointRaise, 0.0f}, &raise);
    frame.RotateVector({0.0f, 0.0f, kSoldierCameraReach}, &back);
    const CVector3 point = PositionOf(instance) + raise;
    CVector3 camera = point + back;
    CVector3 at{}, normal{};
    if (FirstHit(instance, point, camera, &at, &normal)) camera = at + normal * kWallStandOff;
    *target = point;
    *position = camera;
    // The wall test must start from the raised point the camera was placed from, not from the
    // body's own position.
    start = point;
  }
  // 5. Stopped at the first surface between the view's start and the camera.
  CVector3 at{}, normal{};
  if (FirstHit(instance, start, *position, &at, &normal)) {
    const CVector3 along = *position - start;
    const float length = Length(along);
    // Stops 10 short of the surface: a hit 150 along a line of 400 leaves the camera 140 from the
    // start. A hit nearer than 10 puts it on the start itself, never behind it, and a line of no
    // length skips the division.
    const float reach = Length(at - start) - kWallStandOff;
    *position = length > 0.0f ? start + along * ((reach > 0.0f ? reach : 0.0f) / length) : start;
  }
}
