// The aiming step of a local player, the last of each control frame: the
// head view key and the zoom, the switch between the chase view and the
// first-person view through the soldier's eyes, the first-person turn and
// pitch, the third-person aim of the torso, and the aim line.  While the
// player's view is drawn in first person his own soldier is left out of
// the picture.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "control/aim/first_person.h"
#include "control/bindings/input_action.h"
#include "control/commands/context_actions.h"
#include "control/control_services.h"
#include "control/current_screen.h"
#include "control/hud/player_hud.h"
#include "control/input/input.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "foundation/maths/angles.h"
#include "foundation/time/timer.h"
#include "net/mp_layer.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/items/inventory_item.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/explosions.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"
#include "world/views/hud_toggle.h"

namespace {

constexpr std::uint32_t kEventZoomChanged = 65;
constexpr float kHeldFieldOfView = 50.0f;
constexpr float kThirdPersonPitch = 50.0f;
constexpr float kThirdPersonYaw = 40.0f;
constexpr float kForgetTargetsDeflection = 0.66f;
constexpr float kMousePitchFromFirstPerson = 0.02f;
constexpr float kMouseFirstPersonScale = 3.0f;
constexpr float kFirstPersonPitchLimit = 85.0f;
constexpr int kCapabilityTorso = 18;
// The soldier aims the weapon in his hands (upper body aiming).
constexpr int kCapabilityAiming = 17;
// The sight's loop: its event in the interface bank and its volume.
constexpr int kScopeLoopEvent = 68;
constexpr float kScopeLoopVolume = 400.0f;

bool NetworkScreenStopsAim(int screen) {
  switch (screen) {
    case 4: case 15: case 24: case 25: case 31: case 32: case 33: case 42: case 45: case 52: case 55: case 56: case 57:
      return true;
    default:
      return false;
  }
}

std::uint32_t GameNow() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }
float FrameSeconds() { return g_GameClock != nullptr ? g_GameClock->GetFrameTime() : 0.0f; }

// A soldier planting, interacting, lying dead or without health cannot look
// through his own eyes.
bool SoldierDown(const CHLOGrunt* s) {
  if (s->health <= 0.0f) return true;
  switch (s->movementState) {
    case MS_PLANT_CHARGE:
    case MS_INTERACT:
    case MS_PRONE_PLANT_CHARGE:
    case MS_DEAD:
      return true;
    default:
      return false;
  }
}

// The movement states in which a scoped sight sways even unaimed: walking
// backwards or sideways, and the hand signals.
bool SwaysInState(int state) {
  return state == MS_WALK_BACKWARDS || state == MS_STRAFE_LEFT || state == MS_SIGNAL_STOP || state == MS_SIGNAL_ATTACK;
}

float Wrap180(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

// The view through the soldier's own eyes as it starts: his head's
// rotation, its yaw brought within -180..180.
CVector3 OwnViewAngles(const CHLOGrunt* s) {
  CVector3 angles = s->headRotation;
  angles.y = Wrap180(angles.y);
  angles.z = 0.0f;
  return angles;
}

// The view from a seat: a gunner's along his gun as its mount points now,
// any other rider's along his seat; world angles (a positive pitch looks
// down).
CVector3 SeatViewAngles(CHLOGrunt* s) {
  CVector3 angles{0.0f, s->SeatHeading(), 0.0f};
  CVector3 from{}, direction{};
  if (s->SeatWeaponAim(&from, &direction)) DirectionToAngles(direction, &angles);
  angles.x = Wrap180(angles.x);
  angles.y = Wrap180(angles.y);
  angles.z = 0.0f;
  return angles;
}

CMovieCamera* Manager(const CLocalPlayer* p) { return p->camera != nullptr ? p->camera->GetManager() : nullptr; }

float CurrentFieldOfView(const CLocalPlayer* p) {
  CMovieCamera* m = Manager(p);
  return m != nullptr && p->camera->GetCamera() >= 0 ? m->GetFieldOfView(p->camera->GetCamera()) : kDefaultFieldOfView;
}

void SetFieldOfView(const CLocalPlayer* p, float degrees) {
  if (CMovieCamera* m = Manager(p); m != nullptr && p->camera->GetCamera() >= 0)
    m->SetFieldOfView(p->camera->GetCamera(), degrees);
}

// A sniper rifle in hand: the rifle whose sight the first-person view
// looks through.
bool HoldsScopedRifle(const CHLOGrunt* s) {
  const CInventoryItem* item = s != nullptr ? s->itemInHand : nullptr;
  const WeaponStats* w = item != nullptr ? item->WeaponRecord() : nullptr;
  return w != nullptr && w->WeaponClass == WEAPON_SNIPER_RIFLE;
}

// An optic in hand whose record sets its scope word (binoculars, goggles,
// the radio, the designator) is looked through whenever it is held, unless
// the soldier is down.
bool ItemWantsFirstPerson(CHLOGrunt* s) {
  const CInventoryItem* item = s->GetCurrentItem();
  const InventoryStats* record = item != nullptr ? item->ItemRecord() : nullptr;
  if (record == nullptr || record->Flag12 == 0 || SoldierDown(s)) return false;
  switch (record->Kind) {
    case STATS_BINOCULARS:
    case STATS_NIGHT_VISION_GOGGLES:
    case STATS_RADIO:
    case STATS_LASER_DESIGNATOR:
      return true;
    default:
      return false;
  }
}

CSky* LevelSky() { return g_Environment != nullptr ? g_Environment->Sky : nullptr; }

// The squad's order target point, where the player last sent it (none: the origin).
bool OrderTargetSet(const CLocalPlayer* p) {
  return p->orderTargetPoint.x != 0.0f || p->orderTargetPoint.y != 0.0f || p->orderTargetPoint.z != 0.0f;
}

int PlayerIndex(const CLocalPlayer* p) {
  for (int i = 0; i < g_LocalPlayers.Count(); ++i)
    if (g_LocalPlayers.Get(i) == p) return i;
  return -1;
}

}  // namespace

bool ItemZoomRange(const CInventoryItem* item, ZoomRange* range) {
  if (item == nullptr) return false;
  // Binoculars and the designator keep their narrowest and widest field of
  // view in their record.
  if (const InventoryStats* i = item->ItemRecord();
      i != nullptr && (i->Kind == STATS_BINOCULARS || i->Kind == STATS_LASER_DESIGNATOR)) {
    if (i->damage == 0 && i->roundsPerPack == 0) return false;
    range->Min = static_cast<float>(i->damage);
    range->Max = static_cast<float>(i->roundsPerPack);
    range->TwoLevel = false;
    return true;
  }
  const WeaponStats* w = item->WeaponRecord();
  // A weapon zooms through its sight when its record names a field of view:
  // from that field of view down to its narrowest.
  if (w == nullptr || w->fieldOfView == 0) return false;
  range->Max = static_cast<float>(w->fieldOfView);
  range->Min = w->minFOV != 0 ? static_cast<float>(w->minFOV) : range->Max;
  range->TwoLevel = false;
  return true;
}

void CLocalPlayer::Aim() {
  if (Soldier == nullptr) return;
  // 1. A soldier left to its AI only casts the aim line.
  if (ControlMode == CONTROL_AI && !IsGamePaused()) {
    UpdateAimLine();
    return;
  }
  // 2.
  if (MPIsNetworkGame() && NetworkScreenStopsAim(ScreenId)) return;
  // 3.
  HeadViewToggle();
  if (ZoomStep() && ControlCalls().MissionBound()) {
    std::int32_t block[1] = {Soldier->Id};
    ControlCalls().MissionEvent(kEventZoomChanged, block, 1);
  }
  // 4.
  const bool wanted = (headView != 0 || ItemWantsFirstPerson(Soldier)) && !HoldsDeployedWeapon(Soldier);
  // 5. Goggles in hand: the view's night vision is on exactly while the view
  // is wanted through them (switched, with its sound, only when it changes).
  if (const CInventoryItem* item = Soldier->GetCurrentItem();
      item != nullptr && item->ItemType() == STATS_NIGHT_VISION_GOGGLES && hudSlot >= 0 && hudSlot < kLocalViews) {
    CHudToggle& nightVision = g_HudToggles[hudSlot];
    if ((nightVision.GetOn() != 0) != wanted)
      nightVision.Set(wanted ? 1 : 0, ControlCalls().InterfaceSounds(), kGogglesOnSound, kGogglesOffSound);
  }
  // 6.
  if (camera != nullptr && camera->GetMode() == 1 && wanted) EnterFirstPerson();
  if (camera == nullptr || camera->GetMode() != 2) {
    if (!IsGamePaused()) ThirdPersonAim();
  } else if (wanted) {
    FirstPersonAim();
  } else {
    LeaveFirstPerson(true);
  }
  // 7.
  UpdateAimLine();
  // 8. A hard turn or pitch drops the automatic targets.
  if (std::fabs(TurnAxis) > kForgetTargetsDeflection || std::fabs(AimPitchAxis) > kForgetTargetsDeflection)
    Soldier->ForgetTargets();
}

void CLocalPlayer::ThirdPersonAim() {
  if (Soldier == nullptr) return;
  const CVector3 angles{AimPitchAxis * kThirdPersonPitch, AimYawAxis * kThirdPersonYaw, 0.0f};
  if (Soldier->Can(kCapabilityTorso) != 0) {
    Soldier->SetDesiredTorsoRotation(angles);
    Soldier->SetLookRotation(CVector3{});
  } else {
    Soldier->SetLookRotation(angles);
  }
}

void CLocalPlayer::FollowScopeLoop() {
  const bool wanted = camera != nullptr && camera->GetMode() == 2 && cameraHold == 0 && HoldsScopedRifle(Soldier);
  if (g_SoundManager == nullptr) {
    scopeLoopSound = 0;
    return;
  }
  if (!wanted) {
    if (scopeLoopSound != 0) g_SoundManager->StopLoop(&scopeLoopSound);
    return;
  }
  if (scopeLoopSound == 0 && ControlCalls().InterfaceSounds() != nullptr)
    scopeLoopSound = g_SoundManager->PlayLoopEvent(ControlCalls().InterfaceSounds(), kScopeLoopEvent, nullptr, kScopeLoopVolume);
}

void CLocalPlayer::EnterFirstPerson() {
  if (Soldier == nullptr || camera == nullptr) return;
  camera->SetMode(2);
  FollowScopeLoop();
  firstPersonStartTime = GameNow();
  if (!IsGamePaused()) ControlMode = CONTROL_FIRST_PERSON;
  // The soldier's own body would stand in the way of the view and its line.
  if (Soldier->Instance != nullptr) savedCollisionState = Soldier->Instance->SetCollidable(false, true) ? 1 : 0;
  // Aboard, the view starts along the seat's gun; on foot along his head, or
  // at the squad's order target point when one is set and he is not walking
  // a route.
  const bool seated = Soldier->vehicle != nullptr;
  firstPersonAngles = seated ? SeatViewAngles(Soldier) : OwnViewAngles(Soldier);
  if (!seated && OrderTargetSet(this) && Soldier->action != ACTION_FOLLOW_ROUTE) {
    CVector3 eye{}, towards{}, rotation{};
    if (!camera->SmoothedTargetPoint(&eye, false)) eye = Soldier->GetPosition();
    AnglesBetweenPoints(orderTargetPoint, eye, &towards);
    Soldier->GetRotation(rotation);
    firstPersonAngles = CVector3{std::clamp(Wrap180(towards.x - rotation.x), -kFirstPersonPitchLimit, kFirstPersonPitchLimit),
                                 Wrap180(towards.y - rotation.y), 0.0f};
  }
  firstPersonInSeat = seated ? 1 : 0;
  lookTargetId = -1;
  lookTargetTime = GameNow();
  ZoomRange range;
  if (cameraHold != 0) {
    SetFieldOfView(this, kHeldFieldOfView);
  } else if (ItemZoomRange(Soldier->GetCurrentItem(), &range)) {
    SetFieldOfView(this, range.Max);
  } else {
    cameraHeadingOffset = 0.0f;
  }
}

void CLocalPlayer::LeaveFirstPerson(bool retarget) {
  if (camera == nullptr || camera->GetMode() != 2) return;
  const bool fogPushed = zoomFogOffsets[0] != 0.0f || zoomFogOffsets[1] != 0.0f;
  zoomFogOffsets[0] = zoomFogOffsets[1] = 0.0f;
  const int previous = camera->GetPreviousMode();
  camera->SetMode(previous != 0 && previous != 2 ? previous : 1);
  FollowScopeLoop();
  if (!IsGamePaused()) ControlMode = CONTROL_STEER;
  // The HUD's aim point goes back to the order target point when one is
  // set; the aim line of this frame places it otherwise.
  if (const int index = PlayerIndex(this); index >= 0 && OrderTargetSet(this)) SetHudAimPoint(index, orderTargetPoint);
  if (Soldier != nullptr) {
    if (Soldier->Instance != nullptr) Soldier->Instance->SetCollidable(savedCollisionState != 0, true);
    if (retarget) camera->SetTarget(Soldier);
    if (Soldier->vehicle == nullptr) Soldier->SetLookRotation(CVector3{});
  }
  SetFieldOfView(this, kDefaultFieldOfView);
  if (CSky* sky = LevelSky(); sky != nullptr && fogPushed) sky->ResetFogRange();
  mousePitch = firstPersonAngles.x * kMousePitchFromFirstPerson;
  firstPersonAngles = CVector3{};
  weaponSway = CVector3{};
  firstPersonInSeat = 0;
  cameraHeadingOffset = 0.0f;
}

void CLocalPlayer::FirstPersonAim() {
  if (Soldier == nullptr || camera == nullptr) return;
  // 1. The sight's loop follows the item in hand.
  const float fieldOfView = CurrentFieldOfView(this);
  FollowScopeLoop();
  // 2.
  if (MPIsNetworkGame() && (ScreenId == 15 || ScreenId == 55)) return;
  // 3.
  float yaw = OrderPopup != 0 ? GetAxisValue(ORDER_ADVANCE_YAW_AXIS, kNoAction) : GetAxisValue(HEAD_YAW_AXIS, kNoAction);
  float pitch =
      OrderPopup != 0 ? GetAxisValue(ORDER_ADVANCE_PITCH_AXIS, kNoAction) : GetAxisValue(HEAD_PITCH_AXIS, kNoAction);
  bool mouse = false;
  if (yaw == 0.0f && pitch == 0.0f && g_Input != nullptr && (controllerFlags & CONTROLLER_KEYBOARD_MOUSE)) {
    float dx = 0.0f, dy = 0.0f;
    g_Input->GetSmoothedMouse(&dx, &dy);
    yaw = kMouseFirstPersonScale * dx / mouseXDivisor;
    pitch = kMouseFirstPersonScale * dy / mouseYDivisor;
    // Invert mouse turns the view's up and down round, never its left and right.
    if (invertMouse) pitch = -pitch;
    mouse = yaw != 0.0f || pitch != 0.0f;
  }
  if (!mouse && invertJoystickPitch) pitch = -pitch;
  if (yaw != 0.0f) TurnAxis = yaw;
  // 4.-5.
  const float response = AimResponse(pitch, mouse, mouseSquaredResponse != 0);
  const float yawResponse = AimResponse(yaw, mouse, mouseSquaredResponse != 0);
  const float magnitude = std::min(1.0f, std::max(std::fabs(response), std::fabs(yawResponse)));
  const float seconds = FrameSeconds();
  yawRate = FirstPersonYawRate(yaw, fieldOfView, seconds);
  weaponSway = CVector3{};
  if (Soldier->vehicle != nullptr) {
    // 6.-7. In a seat the view looks along the seat's gun.  The soldier's
    // own step turns and raises the gun by these controls (the turn axis
    // above, the pitch of the mouse or stick): here it only follows the gun.
    const CVector3 seat = SeatViewAngles(Soldier);
    if (!IsGamePaused()) {
      firstPersonAngles = seat;
      firstPersonInSeat = 1;
    }
    if (CMovieCamera* m = Manager(this); m != nullptr && camera->GetCamera() >= 0)
      m->SetAngles(camera->GetCamera(), seat);
    return;
  }
  // Out of the seat with the view still up: it starts again from his own eyes.
  if (firstPersonInSeat != 0) {
    firstPersonAngles = OwnViewAngles(Soldier);
    firstPersonInSeat = 0;
  }
  CVector3 angles = firstPersonAngles;
  angles.x += FirstPersonPitchStep(response, fieldOfView, seconds);
  if (angles.x > kFirstPersonPitchLimit) angles.x = kFirstPersonPitchLimit;
  if (angles.x < -kFirstPersonPitchLimit) angles.x = -kFirstPersonPitchLimit;
  // 5. A scoped rifle's sight sways while the soldier aims it or walks with
  // it (back, sideways) or signals.
  if (HoldsScopedRifle(Soldier) && (Soldier->Can(kCapabilityAiming) != 0 || SwaysInState(Soldier->movementState))) {
    const WeaponSwayAngles sway = WeaponSway(GameNow(), magnitude);
    weaponSway = CVector3{sway.Pitch, sway.Yaw, 0.0f};
  }
  // 6. The view's own angles are kept; the soldier and the camera take them
  // with the sway.
  if (!IsGamePaused()) {
    firstPersonAngles = angles;
    const CVector3 handed{angles.x + weaponSway.x, angles.y + weaponSway.y, angles.z + weaponSway.z};
    if (Soldier->Can(kCapabilityTorso) != 0) Soldier->SetDesiredTorsoRotation(handed);
    else Soldier->SetLookRotation(handed);
  }
  // 7. The camera looks along the soldier's heading and the view's angles.
  if (CMovieCamera* m = Manager(this); m != nullptr && camera->GetCamera() >= 0) {
    CVector3 rotation{};
    Soldier->GetRotation(rotation);
    m->SetAngles(camera->GetCamera(), CVector3{rotation.x + firstPersonAngles.x + weaponSway.x,
                                               rotation.y + firstPersonAngles.y + weaponSway.y, 0.0f});
  }
}

bool CLocalPlayer::ZoomStep() {
  if (Soldier == nullptr || camera == nullptr || camera->GetMode() != 2 || cameraHold != 0) return false;
  ZoomRange range;
  if (!ItemZoomRange(Soldier->GetCurrentItem(), &range)) return false;
  const int wheel = g_Input != nullptr ? g_Input->GetMouseWheel() : 0;
  ZoomInput input = ZOOM_NONE;
  if (actionStates[HEAD_ZOON_NEXT] & ACTION_STATE_PRESSED) input = ZOOM_NEXT;
  else if ((actionStates[HEAD_ZOOM_IN] & ACTION_STATE_PRESSED) || wheel > 0) input = ZOOM_IN;
  else if (((actionStates[HEAD_ZOOM_OUT] & ACTION_STATE_PRESSED) || wheel < 0) && ScreenId == kScreenInGame)
    input = ZOOM_OUT;
  if (input == ZOOM_NONE) return false;
  const ZoomStepResult step = StepZoom(range, CurrentFieldOfView(this), input);
  if (!step.Changed) return false;
  zoomStepTime = GameNow();
  zoomFogOffsets[0] = zoomFogOffsets[1] = step.FogOffset;
  if (g_SoundManager != nullptr && ControlCalls().InterfaceSounds() != nullptr)
    g_SoundManager->PlayEventSingle(ControlCalls().InterfaceSounds(), step.SoundEvent);
  SetFieldOfView(this, step.FieldOfView);
  return true;
}

void CLocalPlayer::HeadViewToggle() {
  if (Soldier == nullptr) return;
  if (MPIsNetworkGame() && (ScreenId == 15 || ScreenId == 55)) return;
  if (OrderPopup == 0 && inputEnabled != 0 && cameraHold == 0 && (actionStates[HEAD_TOGGLE] & ACTION_STATE_PRESSED))
    headView = headView != 0 ? 0 : 1;
  if (SoldierDown(Soldier)) headView = 0;
  if (Soldier->vehicle != nullptr && !Soldier->IsVehicleGunner()) headView = 0;
}

void CLocalPlayer::UpdateAdvanceHeading() {
  const float x = GetAxisValue(ORDER_ADVANCE_DIRVEC_X_AXIS, kNoAction);
  const float y = -GetAxisValue(ORDER_ADVANCE_DIRVEC_Y_AXIS, kNoAction);
  cameraHeadingOffset = AdvanceHeading(cameraHeadingOffset, x, y, (actionStates[ORDER_ADVANCE_ROTATE_LEFT] & ACTION_STATE_DOWN) != 0,
                                       (actionStates[ORDER_ADVANCE_ROTATE_RIGHT] & ACTION_STATE_DOWN) != 0, FrameSeconds());
}

void CLocalPlayer::ForceHeadView() {
  if (ControlMode == CONTROL_AI && ControlCalls().WorldRunning()) return;
  headView = 1;
}

void CLocalPlayer::PeekCommand() {
  if (camera == nullptr || camera->GetMode() == 2) return;
  int state = 0;
  if (actionStates[PEEK_LEFT] & ACTION_STATE_DOWN) state = 1;
  else if (actionStates[PEEK_RIGHT] & ACTION_STATE_DOWN) state = 2;
  if (state == peekState) return;
  peekState = state;
  camera->SideView(state);
}

void CLocalPlayer::ResetCamera() {
  if (cameraHold != 0 && !IsGamePaused()) return;
  headView = 0;
  LeaveFirstPerson(true);
}

void CLocalPlayer::SetCameraHold(int on) {
  on = on != 0 ? 1 : 0;
  if (on == cameraHold) return;
  cameraHold = on;
  if (on) {
    savedHeadView = headView;
    headView = 1;
    return;
  }
  headView = savedHeadView;
  if (headView == 0) LeaveFirstPerson(true);
}

void CLocalPlayer::HideOwnBody() {
  ownBodyHidden = 0;
  if (Soldier == nullptr || camera == nullptr || camera->GetMode() != 2) return;
  // Only what is shown now is hidden, and shown again after the view.
  CEnvInstance* body = Soldier->Instance;
  CEnvInstance* vehicle = Soldier->vehicle != nullptr ? Soldier->vehicle->Instance : nullptr;
  if (body != nullptr && (body->Flags & INSTF_DISABLED) == 0) {
    body->Disable();
    ownBodyHidden |= 1;
  }
  if (vehicle != nullptr && (vehicle->Flags & INSTF_DISABLED) == 0) {
    vehicle->Disable();
    ownBodyHidden |= 2;
  }
  // A two-level sight at its narrowest sees farther through the fog.
  if (CSky* sky = LevelSky(); sky != nullptr && (zoomFogOffsets[0] != 0.0f || zoomFogOffsets[1] != 0.0f)) {
    sky->SetFogRange(sky->GetFogStart() + zoomFogOffsets[0], sky->GetFogStop() + zoomFogOffsets[1]);
    ownBodyHidden |= 4;
  }
}

void CLocalPlayer::ShowOwnBody() {
  const int hidden = ownBodyHidden;
  ownBodyHidden = 0;
  // The fog comes back even when the soldier went during the view.
  if (CSky* sky = LevelSky(); sky != nullptr && (hidden & 4)) sky->ResetFogRange();
  if (hidden == 0 || Soldier == nullptr) return;
  if ((hidden & 1) && Soldier->Instance != nullptr) Soldier->Instance->Enable();
  if ((hidden & 2) && Soldier->vehicle != nullptr && Soldier->vehicle->Instance != nullptr)
    Soldier->vehicle->Instance->Enable();
}
