// The whole program headless on the units level, driven by a recorded input
// script: the head key (the right mouse button) takes the player's view
// into his soldier's eyes and out again.  In the first-person view the
// camera is in mode 2, the soldier is not collidable and is not drawn; out
// of it the chase camera, collision and the 70-degree view come back.  The
// sniper's sight zooms with the wheel and wraps with the middle button.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/bindings/input_action.h"
#include "control/hud/player_hud.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/input/input.h"
#include "foundation/maths/angles.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/window.h"
#include "render/geometry/geometry_ops.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_event_observer.h"
#include "shell/program/carried_items_fixture.h"
#include "shell/stats/stats_kind.h"
#include "shell/program/shell_state.h"
#include "shell/program/units_level_keys_fixture.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_turret_steering.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/sky.h"
#include "world/views/hud_toggle.h"

namespace {

using namespace geom;

struct FirstPersonViewSeen {
  int mode = -1;
  int controlMode = -1;
  bool collidable = true;
  std::uint32_t framesSinceDrawn = 0;
  float fieldOfView = 0.0f;
  std::uint32_t scopeLoop = 0;
  float yaw = 0.0f;    // the soldier's heading
  float pitch = 0.0f;  // the first-person view's pitch
  bool nightVision = false;  // the night vision of the player's view
  // How well the camera looks at the squad's order target point (the cosine
  // between its view and the line to the point; 0 without a point).
  float towardsOrderTarget = 0.0f;
};

struct FirstPersonRun {
  FirstPersonViewSeen at[8];
  int marks[8] = {};
  int markCount = 0;
  int scopeLoopRequests = 0;
  bool seen = false;
  bool invertMouse = false;  // the player's invert mouse option, set on the first frame
  void (*start)() = nullptr;  // called on the second frame (a soldier in play)
};
FirstPersonRun g_fp;

FirstPersonViewSeen FirstPersonLook() {
  FirstPersonViewSeen v;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr || p->camera == nullptr) return v;
  v.mode = p->camera->GetMode();
  v.controlMode = p->ControlMode;
  if (CEnvInstance* body = p->Soldier->Instance) {
    v.collidable = (body->Flags & INSTF_NOT_COLLIDABLE) == 0;
    v.framesSinceDrawn = body->FramesSinceDrawn();
  }
  if (CMovieCamera* m = p->camera->GetManager()) v.fieldOfView = m->GetFieldOfView(p->camera->GetCamera());
  v.scopeLoop = p->scopeLoopSound;
  CVector3 rotation{};
  p->Soldier->GetRotation(rotation);
  v.yaw = rotation.y;
  v.pitch = p->firstPersonAngles.x;
  v.nightVision = p->hudSlot >= 0 && p->hudSlot < kLocalViews && g_HudToggles[p->hudSlot].GetOn() != 0;
  const CVector3 target = p->orderTargetPoint;
  CMovieCamera* m = p->camera->GetManager();
  if (m != nullptr && m->GetCameraRecord(p->camera->GetCamera()) != nullptr &&
      (target.x != 0.0f || target.y != 0.0f || target.z != 0.0f)) {
    CVector3 at{}, view{};
    m->GetPosition(p->camera->GetCamera(), &at);
    AddDirection(&view, m->GetCameraRecord(p->camera->GetCamera())->Angles.x,
                       m->GetCameraRecord(p->camera->GetCamera())->Angles.y, 1.0f);
    const CVector3 line = target - at;
    if (geom::Length(line) > 0.0f) v.towardsOrderTarget = geom::Dot(view, geom::Unit(line));
  }
  return v;
}

// The sight's loop asked of the interface bank since the log was started.
int ScopeLoopRequests() {
  int n = 0;
  if (g_SoundManager == nullptr) return n;
  for (const SoundPlayRecord& r : g_SoundManager->PlayLog())
    n += r.kind == SPK_LOOP && r.event == 68 && r.bank == InterfaceSoundBank() && r.answer > 0 ? 1 : 0;
  return n;
}

void WatchTheView(int frame) {
  if (frame == 1 && g_SoundManager != nullptr) g_SoundManager->SetPlayLog(true);
  if (frame == 1)
    if (CLocalPlayer* p = g_LocalPlayers.Get(0)) p->invertMouse = g_fp.invertMouse ? 1 : 0;
  if (frame == 2 && g_fp.start != nullptr) g_fp.start();
  for (int i = 0; i < g_fp.markCount; ++i)
    if (g_fp.marks[i] == frame) g_fp.at[i] = FirstPersonLook();
}

void FirstPersonLastFrame() {
  g_fp.seen = true;
  g_fp.scopeLoopRequests = ScopeLoopRequests();
  if (g_SoundManager != nullptr) g_SoundManager->SetPlayLog(false);
}

class FirstPersonRunTest : public UnitsLevelRun {
 protected:
  void Run(const std::string& script, int frames, std::initializer_list<int> marks, bool invertMouse = false,
           void (*start)() = nullptr) {
    g_fp = FirstPersonRun{};
    g_fp.invertMouse = invertMouse;
    g_fp.start = start;
    for (int m : marks) g_fp.marks[g_fp.markCount++] = m;
    RunUnitsLevel(script, frames, WatchTheView, &FirstPersonLastFrame);
    ASSERT_TRUE(g_fp.seen);
  }
};

TEST_F(FirstPersonRunTest, TheHeadKeyGoesIntoTheSoldiersEyesAndBackOut) {
  Run("10 mousedown 1\n12 mouseup 1\n40 mousedown 1\n42 mouseup 1\n", 60, {8, 30, 55});
  const FirstPersonViewSeen& before = g_fp.at[0];
  const FirstPersonViewSeen& inside = g_fp.at[1];
  const FirstPersonViewSeen& after = g_fp.at[2];
  EXPECT_EQ(before.mode, 1);
  EXPECT_EQ(before.framesSinceDrawn, 0u) << "the chase view draws the soldier";
  EXPECT_EQ(inside.mode, 2);
  EXPECT_EQ(inside.controlMode, CONTROL_FIRST_PERSON);
  EXPECT_FALSE(inside.collidable);
  EXPECT_GT(inside.framesSinceDrawn, 10u) << "the first-person view leaves the soldier out of the picture";
  EXPECT_EQ(after.mode, 1);
  EXPECT_EQ(after.controlMode, CONTROL_STEER);
  EXPECT_EQ(after.collidable, before.collidable) << "the collision state comes back as it was";
  EXPECT_EQ(after.framesSinceDrawn, 0u);
  EXPECT_FLOAT_EQ(after.fieldOfView, 70.0f);
  // A rifle without a sight: no sight's loop.
  EXPECT_EQ(inside.scopeLoop, 0u);
  EXPECT_EQ(g_fp.scopeLoopRequests, 0);
}

// In the soldier's eyes the mouse turns him and pitches the view; the
// invert mouse option turns the pitch round and leaves the turn as it is.
TEST_F(FirstPersonRunTest, InvertMouseTurnsThePitchRoundButNotTheTurn) {
  std::string script = "10 mousedown 1\n12 mouseup 1\n";
  for (int f = 20; f < 28; ++f) script += std::to_string(f) + " mousemove 400 300 24 0\n";
  for (int f = 30; f < 38; ++f) script += std::to_string(f) + " mousemove 400 300 0 24\n";
  struct Seen {
    float turn, pitch;
  } seen[2] = {};
  for (const bool invert : {false, true}) {
    SCOPED_TRACE(invert ? "inverted" : "as it is");
    Run(script, 50, {18, 29, 46}, invert);
    ASSERT_EQ(g_fp.at[0].mode, 2);
    ASSERT_EQ(g_fp.at[2].mode, 2);
    seen[invert ? 1 : 0] = {AngleDifference(g_fp.at[0].yaw, g_fp.at[1].yaw), g_fp.at[2].pitch - g_fp.at[1].pitch};
  }
  ASSERT_GT(std::fabs(seen[0].turn), 2.0f) << "the mouse turned the soldier";
  ASSERT_GT(std::fabs(seen[0].pitch), 2.0f) << "and pitched the view";
  EXPECT_GT(seen[0].turn * seen[1].turn, 0.0f) << "the same way round with invert mouse";
  EXPECT_NEAR(seen[1].turn, seen[0].turn, std::fabs(seen[0].turn) * 0.05f);
  EXPECT_LT(seen[0].pitch * seen[1].pitch, 0.0f) << "the pitch the other way round";
  EXPECT_NEAR(seen[1].pitch, -seen[0].pitch, std::fabs(seen[0].pitch) * 0.05f);
}

// The order pop-up's advance sends a mate to the point the player looks at;
// turned away from it afterwards, he goes into his soldier's eyes looking at
// that point.
TEST_F(FirstPersonRunTest, TheViewGoesUpLookingAtTheSquadsOrderTargetPoint) {
  Run("8 keydown R\n10 keydown V\n11 keyup V\n12 keyup R\n16 keydown Right\n30 keyup Right\n36 mousedown 1\n"
      "38 mouseup 1\n",
      44, {14, 34, 40});
  ASSERT_GT(g_fp.at[0].towardsOrderTarget, 0.0f) << "the advance order set the order target point";
  ASSERT_GT(std::fabs(AngleDifference(g_fp.at[0].yaw, g_fp.at[1].yaw)), 30.0f) << "the soldier turned away";
  ASSERT_LT(g_fp.at[1].towardsOrderTarget, 0.9f);
  ASSERT_EQ(g_fp.at[2].mode, 2);
  EXPECT_GT(g_fp.at[2].towardsOrderTarget, 0.998f) << "the view looks at the order target point";
}

// Goggles in hand: the aim key (the head view) switches his view's night
// vision on, and off again with the view.
TEST_F(FirstPersonRunTest, WithGogglesInHandTheAimKeyGivesNightVision) {
  auto gogglesInHand = [] {
    CHLOGrunt* s = g_LocalPlayers.Get(0)->Soldier;
    const std::int32_t goggles = GiveNewItem(s, "NightGoggles", STATS_NIGHT_VISION_GOGGLES);
    if (goggles >= 0) PutInHand(s, goggles);
  };
  Run("10 mousedown 1\n12 mouseup 1\n30 mousedown 1\n32 mouseup 1\n", 44, {8, 20, 40}, false, gogglesInHand);
  EXPECT_EQ(g_fp.at[0].mode, 1);
  EXPECT_FALSE(g_fp.at[0].nightVision);
  EXPECT_EQ(g_fp.at[1].mode, 2);
  EXPECT_TRUE(g_fp.at[1].nightVision) << "night vision with the view through the goggles";
  EXPECT_EQ(g_fp.at[2].mode, 1);
  EXPECT_FALSE(g_fp.at[2].nightVision);
}

TEST_F(FirstPersonRunTest, TheSnipersSightLoopsItsSoundOnlyWhileTheViewLooksThroughIt) {
  // Squad member 2 is the sniper; the head button in at 20, out at 40.
  Run("6 keydown 2\n8 keyup 2\n20 mousedown 1\n22 mouseup 1\n40 mousedown 1\n42 mouseup 1\n", 60, {18, 30, 55});
  EXPECT_EQ(g_fp.at[0].scopeLoop, 0u);
  EXPECT_EQ(g_fp.at[1].mode, 2);
  EXPECT_NE(g_fp.at[1].scopeLoop, 0u) << "the sight's loop plays in the first-person view";
  EXPECT_EQ(g_fp.at[2].mode, 1);
  EXPECT_EQ(g_fp.at[2].scopeLoop, 0u) << "and stops with it";
  EXPECT_EQ(g_fp.scopeLoopRequests, 1) << "started once, on the interface bank";
}

TEST_F(FirstPersonRunTest, TheSnipersSightZoomsWithTheWheelAndWrapsWithTheMiddleButton) {
  // Squad member 2 is the sniper (sight 20 degrees, narrowest 5).
  Run("6 keydown 2\n8 keyup 2\n20 mousedown 1\n22 mouseup 1\n"
      "30 wheel 1\n36 wheel 1\n42 wheel 1\n50 mousedown 2\n52 mouseup 2\n",
      60, {28, 34, 40, 48, 58});
  EXPECT_EQ(g_fp.at[0].mode, 2);
  EXPECT_FLOAT_EQ(g_fp.at[0].fieldOfView, 20.0f) << "the sight's own field of view";
  EXPECT_FLOAT_EQ(g_fp.at[1].fieldOfView, 10.0f);
  EXPECT_FLOAT_EQ(g_fp.at[2].fieldOfView, 5.0f);
  EXPECT_FLOAT_EQ(g_fp.at[3].fieldOfView, 5.0f) << "no narrower than the narrowest";
  EXPECT_FLOAT_EQ(g_fp.at[4].fieldOfView, 20.0f) << "the next step wraps to the widest";
}

}  // namespace

namespace {

using namespace geom;

// The fog offsets a two-level sight sets at its narrowest: the world of the
// first-person view is drawn with the fog pushed out by them, and put back
// after the view.  A zoom step tells the mission (event 65).
using FirstPersonFog = UnitsLevelKeys;

std::vector<std::int32_t> g_zoomEvents;
void NoteZoomEvent(std::uint32_t code, const std::int32_t* block, int words) {
  if (code == 65 && words >= 1) g_zoomEvents.push_back(block[0]);
}

TEST_F(FirstPersonFog, EachZoomStepOfTheSightIsToldToTheMissionWithEventSixtyFive) {
  ASSERT_NE(BindTestPlugin(), nullptr);
  CHLOGrunt* s = player_->Soldier;
  const std::int32_t sniper = GiveNewItem(s, "Sniper", STATS_WEAPON);
  ASSERT_GE(sniper, 0);
  ASSERT_TRUE(PutInHand(s, sniper));
  player_->headView = 1;
  player_->EnterFirstPerson();
  ASSERT_EQ(player_->camera->GetMode(), 2);
  g_zoomEvents.clear();
  SetMissionEventObserver(&NoteZoomEvent);
  auto aimWith = [&](int action) {
    player_->ResetActionStates();
    if (action >= 0) player_->actionStates[action] = ACTION_STATE_PRESSED | ACTION_STATE_DOWN;
    player_->Aim();
    player_->ResetActionStates();
  };
  aimWith(-1);
  EXPECT_TRUE(g_zoomEvents.empty()) << "no step, no event";
  aimWith(HEAD_ZOOM_IN);
  aimWith(HEAD_ZOOM_IN);
  SetMissionEventObserver(nullptr);
  EXPECT_EQ(g_zoomEvents, (std::vector<std::int32_t>{s->Id, s->Id}));
}

TEST_F(FirstPersonFog, TheSightsFogOffsetsPushTheFogOutWhileTheViewIsDrawn) {
  ASSERT_NE(g_Environment, nullptr);
  CSky* sky = g_Environment->Sky;
  ASSERT_NE(sky, nullptr);
  const float start = sky->GetFogStart(), stop = sky->GetFogStop();
  player_->EnterFirstPerson();
  ASSERT_EQ(player_->camera->GetMode(), 2);
  // Without offsets the view's fog is the level's.
  player_->HideOwnBody();
  EXPECT_FLOAT_EQ(sky->GetFogStart(), start);
  player_->ShowOwnBody();
  player_->zoomFogOffsets[0] = player_->zoomFogOffsets[1] = 1000.0f;
  player_->HideOwnBody();
  EXPECT_FLOAT_EQ(sky->GetFogStart(), start + 1000.0f);
  EXPECT_FLOAT_EQ(sky->GetFogStop(), stop + 1000.0f);
  player_->ShowOwnBody();
  EXPECT_FLOAT_EQ(sky->GetFogStart(), start);
  EXPECT_FLOAT_EQ(sky->GetFogStop(), stop);
  // Leaving the view clears the offsets: the next view draws the level's fog.
  player_->LeaveFirstPerson(true);
  EXPECT_FLOAT_EQ(player_->zoomFogOffsets[0], 0.0f);
  player_->HideOwnBody();
  player_->ShowOwnBody();
  EXPECT_FLOAT_EQ(sky->GetFogStart(), start);
  // The soldier gone while the view was drawn: the fog still comes back.
  player_->EnterFirstPerson();
  player_->zoomFogOffsets[0] = player_->zoomFogOffsets[1] = 1000.0f;
  player_->HideOwnBody();
  CHLOGrunt* soldier = player_->Soldier;
  player_->Soldier = nullptr;
  player_->ShowOwnBody();
  player_->Soldier = soldier;
  soldier->Instance->Enable();
  EXPECT_FLOAT_EQ(sky->GetFogStart(), start);
  EXPECT_FLOAT_EQ(sky->GetFogStop(), stop);
}

// Leaving the first-person view puts the HUD's aim point on the squad's
// order target point when one is set; without one the aim point stays for
// the next aim line to place.
using FirstPersonAimPoint = UnitsLevelKeys;

TEST_F(FirstPersonAimPoint, LeavingTheViewPutsTheAimPointOnTheOrderTargetWhenOneIsSet) {
  ASSERT_EQ(g_LocalPlayers.Get(0), player_);
  HudTracker& tracker = g_HudTrackers[0];
  const CVector3 stale{1.0f, 2.0f, 3.0f};
  CVector3 target = player_->Soldier->GetPosition();
  target.x += 500.0f;
  target.z += 700.0f;
  const struct {
    const char* what;
    bool targetSet;
  } cases[] = {{"an order target set", true}, {"no order target", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    player_->orderTargetPoint = c.targetSet ? target : CVector3{};
    player_->EnterFirstPerson();
    ASSERT_EQ(player_->camera->GetMode(), 2);
    tracker.aimPoint = stale;
    player_->LeaveFirstPerson(true);
    EXPECT_EQ(player_->camera->GetMode(), 1);
    const CVector3 expected = c.targetSet ? target : stale;
    EXPECT_EQ(tracker.aimPoint.x, expected.x);
    EXPECT_EQ(tracker.aimPoint.y, expected.y);
    EXPECT_EQ(tracker.aimPoint.z, expected.z);
  }
  // The next aim step puts it where the aim line meets the world.
  player_->headView = 0;
  player_->ResetActionStates();
  player_->Aim();
  EXPECT_EQ(tracker.aimPoint.x, player_->aimHitPoint.x);
  EXPECT_EQ(tracker.aimPoint.z, player_->aimHitPoint.z);
  EXPECT_NE(tracker.aimPoint.x, stale.x);
}

// In the chase view the aim line runs from the camera along its view: the
// point aimed at lies on the line through the middle of the player's view.
TEST_F(FirstPersonAimPoint, InTheChaseViewTheAimLineRunsFromTheCameraAlongItsView) {
  MakePeace();
  ASSERT_EQ(player_->camera->GetMode(), 1);
  // The scene at rest: the camera where it settles, the same before and
  // after each frame's aim.
  for (int i = 0; i < 40; ++i) RunFrame();
  CMovieCamera* cameras = player_->camera->GetManager();
  ASSERT_NE(cameras, nullptr);
  const int camera = player_->camera->GetCamera();
  ASSERT_NE(cameras->GetCameraRecord(camera), nullptr);
  CVector3 from{}, view{};
  cameras->GetPosition(camera, &from);
  const CVector3 angles = cameras->GetCameraRecord(camera)->Angles;
  AddDirection(&view, angles.x, angles.y, 1.0f);
  RunFrame();
  CVector3 still{};
  cameras->GetPosition(camera, &still);
  ASSERT_LT(geom::Length(still - from), 0.5f) << "the camera at rest";
  const CVector3 line = player_->aimHitPoint - from;
  ASSERT_GT(geom::Length(line), 100.0f);
  EXPECT_GT(geom::Dot(geom::Unit(line), view), 0.99995f) << "the aim point on the camera's line of view";
}

// While the order pop-up is open the advance order's heading offset turns
// with the rotate keys, 150 degrees a second, and wraps into 0..360.
TEST_F(FirstPersonAimPoint, TheOrderPopUpsRotateKeysTurnTheAdvanceHeading) {
  ASSERT_NE(player_->FindOtherLivingSquadMember(), nullptr);
  auto orderFrame = [&](int rotate) {
    player_->ResetActionStates();
    player_->actionStates[ORDER] = ACTION_STATE_DOWN;
    if (rotate >= 0) player_->actionStates[rotate] = ACTION_STATE_DOWN;
    player_->OrderCommands();
  };
  orderFrame(-1);
  ASSERT_EQ(player_->OrderPopup, 1);
  player_->cameraHeadingOffset = 0.0f;
  const float seconds = g_GameClock->GetFrameTime();
  ASSERT_GT(seconds, 0.0f);
  orderFrame(ORDER_ADVANCE_ROTATE_RIGHT);
  EXPECT_NEAR(player_->cameraHeadingOffset, 150.0f * seconds, 1e-3f);
  orderFrame(ORDER_ADVANCE_ROTATE_LEFT);
  orderFrame(ORDER_ADVANCE_ROTATE_LEFT);
  EXPECT_NEAR(player_->cameraHeadingOffset, 360.0f - 150.0f * seconds, 1e-3f) << "wrapped below 0";
  orderFrame(-1);
  EXPECT_NEAR(player_->cameraHeadingOffset, 360.0f - 150.0f * seconds, 1e-3f) << "still without a key";
  player_->ResetActionStates();
  player_->OrderCommands();
  EXPECT_EQ(player_->OrderPopup, 0);
}

}  // namespace

namespace first_person_seat_test {

// A soldier manning the gun of the squad's parked jeep: the first-person
// view starts along the gun, not along the soldier; it follows the gun as
// his turn key turns it, and the gun turns once (at the steering's rate,
// not twice that); his aim line runs from the gun's muzzle along it.  Put
// out of the seat with the view up, he looks through his own eyes again.
using FirstPersonSeat = UnitsLevelKeys;
using namespace geom;

constexpr std::int32_t kParkedJeepId = 131;

CVector3 Along(const CVector3& angles) {
  CVector3 d{0.0f, 0.0f, 0.0f};
  AddDirection(&d, angles.x, angles.y, 1.0f);
  return d;
}

float Turned(float from, float to) { return AngleDifference(from, to); }

TEST_F(FirstPersonSeat, TheViewFromTheJeepsGunFollowsTheGunAndHisOwnComesBackOnFoot) {
  // Nobody's target draws the gun.
  MakePeace();
  CHLOGrunt* s = player_->Soldier;
  CHLOVehicle* jeep = AsVehicle(g_HLOManager->FindByIdSlow(kParkedJeepId));
  ASSERT_NE(jeep, nullptr);
  const CVector3 at = jeep->VehiclePosition();
  s->Instance->SetPosition(CVector3{at.x, at.y, at.z - 250.0f}, true);
  int seat = -1;
  ASSERT_TRUE(jeep->FindFreeSeat(s, CREW_GUNNER, &seat));
  ASSERT_EQ(s->EnterVehicle(jeep, CREW_GUNNER, seat, false), 1);
  RunFrame();
  RunFrame();
  ASSERT_EQ(s->vehicle, jeep);
  ASSERT_TRUE(s->IsVehicleGunner());
  const int weapon = s->SeatWeaponIndex();
  ASSERT_GE(weapon, 0);
  CMovieCamera* cameras = player_->camera->GetManager();
  ASSERT_NE(cameras, nullptr);
  const int camera = player_->camera->GetCamera();
  ASSERT_NE(cameras->GetCameraRecord(camera), nullptr);
  // The gun turned off the jeep's heading before the view goes up.
  jeep->SetAimAngles(weapon, CVector3{0.0f, 40.0f, 0.0f}, true);
  for (int f = 0; f < 90 && std::fabs(jeep->GetCurrentAim(weapon).y - 40.0f) > 0.01f; ++f) RunFrame();
  ASSERT_NEAR(jeep->GetCurrentAim(weapon).y, 40.0f, 0.01f);
  ASSERT_EQ(player_->camera->GetMode(), 1);

  // The view, the camera and the aim line all along the gun as it points.
  auto expectAlongTheGun = [&](const char* when) {
    SCOPED_TRACE(when);
    CVector3 muzzle{}, gun{};
    ASSERT_TRUE(s->SeatWeaponAim(&muzzle, &gun));
    EXPECT_GT(Dot(Along(player_->firstPersonAngles), gun), 0.99995f) << "the view's angles";
    EXPECT_GT(Dot(Along(cameras->GetCameraRecord(camera)->Angles), gun), 0.99995f) << "the camera's";
    CVector3 position{};
    cameras->GetPosition(camera, &position);
    const CVector3 mount = jeep->MountPosition(weapon) + CVector3{0.0f, 20.0f, 0.0f};
    EXPECT_LT(Length(position - mount), 1.0f) << "the camera stands on the gun's mount";
    const CVector3 line = player_->aimHitPoint - muzzle;
    const float length = Length(line);
    ASSERT_GT(length, 1.0f);
    EXPECT_GT(Dot(line, gun) / length, 0.99995f) << "the aim line from the muzzle";
    EXPECT_NE(player_->aimedObjectId, jeep->Id) << "his own jeep is out of his line";
  };
  player_->headView = 1;
  RunFrame();
  ASSERT_EQ(player_->camera->GetMode(), 2);
  EXPECT_EQ(player_->firstPersonInSeat, 1);
  expectAlongTheGun("the view just up");
  EXPECT_NEAR(Turned(jeep->Heading() + 40.0f, player_->firstPersonAngles.y), 0.0f, 0.5f)
      << "the gun's bearing, not the soldier's";

  // The turn key held for eight frames: the gun turns at the steering's rate.
  const float viewBefore = player_->firstPersonAngles.y;
  const float wantedBefore = jeep->GetWantedAim(weapon).y;
  float steered = 0.0f;  // seconds x turn control
  // A frame as the program's loop runs it: the window's messages (the
  // key's) handed to the game, the frame, the keys' states stepped on.
  auto keyFrame = [&]() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
    RunFrame();
    AdvanceKeyStates();
    steered += UnitFrameTime() * player_->TurnAxis;
  };
  ASSERT_TRUE(Win32InjectKey(MainWindow, "Right", true));
  for (int f = 0; f < 8; ++f) keyFrame();
  ASSERT_TRUE(Win32InjectKey(MainWindow, "Right", false));
  // On until the key's turn has been off for two frames: the gun at rest,
  // and the view read from it.
  for (int off = 0, f = 0; off < 2 && f < 10; ++f) {
    keyFrame();
    off = player_->TurnAxis == 0.0f ? off + 1 : 0;
  }
  ASSERT_EQ(player_->TurnAxis, 0.0f);
  ASSERT_GT(steered, 0.1f) << "the key turned";
  const float turn = PlayerGunnerTurnRate(s) * steered;
  ASSERT_GT(turn, 10.0f);
  EXPECT_NEAR(Turned(wantedBefore, jeep->GetWantedAim(weapon).y), turn, 0.05f) << "the gun turned once";
  EXPECT_NEAR(Turned(viewBefore, player_->firstPersonAngles.y), turn, 0.1f) << "the view turned with it";
  expectAlongTheGun("the gun turned");

  // A forced exit with the view still up: his own eyes, from his head's
  // rotation, and the camera along his own facing.
  ASSERT_EQ(s->ExitVehicle(false, true), 1);
  ASSERT_EQ(s->vehicle, nullptr);
  const CVector3 head = s->headRotation;
  ASSERT_GT(std::fabs(Turned(head.y, player_->firstPersonAngles.y)), 10.0f) << "the gun looked elsewhere";
  RunFrame();
  ASSERT_EQ(player_->camera->GetMode(), 2) << "the head view stays up on foot";
  EXPECT_EQ(player_->firstPersonInSeat, 0);
  EXPECT_NEAR(Turned(head.y, player_->firstPersonAngles.y), 0.0f, 1e-3f);
  EXPECT_NEAR(player_->firstPersonAngles.x, head.x, 1e-3f);
  CVector3 rotation{};
  s->GetRotation(rotation);
  const CVector3 view = cameras->GetCameraRecord(camera)->Angles;
  EXPECT_NEAR(Turned(rotation.y + player_->firstPersonAngles.y, view.y), 0.0f, 1e-2f);
  // And out of the view: the chase camera.
  player_->headView = 0;
  RunFrame();
  EXPECT_EQ(player_->camera->GetMode(), 1);
  EXPECT_EQ(player_->firstPersonInSeat, 0);
}

}  // namespace first_person_seat_test
