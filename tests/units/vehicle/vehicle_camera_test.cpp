// The player camera on the units level's vehicles, read through the camera
// reader the game installs: a soldier who boards the jeep is chased on the
// jeep with the jeep's camera record and on foot again once he leaves; the
// fixed gun's gunner is followed from his gun's mount, turned as his gun
// points; a vehicle chased on its own takes its record.  On foot the camera
// stands behind the soldier along his aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "control/control_services.h"
#include "control/player_camera.h"
#include "control/players/soldier_camera_reader.h"
#include "render/geometry/geometry_ops.h"
#include "shell/stats/stats_names.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_level_fixture.h"
#include "units/vehicle/units_level_vehicle_ids.h"
#include "units/vehicle/vehicle.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/environment/env_instance.h"

namespace vehicle_camera_test {

using namespace geom;

using vehicle_tests::kGunId;
using vehicle_tests::kGunnerId;
// SetUp looks the jeep up by this id but does not wake it; only the gunner and his gun are woken.
constexpr int kParkedJeepId = 131;

// Each axis is checked on its own, to a thousandth of a unit, so a failure shows which one is off;
// the checks are non-fatal and the test runs on.
void ExpectVector(const CVector3& v, const CVector3& want, const char* what) {
  EXPECT_NEAR(v.x, want.x, 1e-3f) << what;
  EXPECT_NEAR(v.y, want.y, 1e-3f) << what;
  EXPECT_NEAR(v.z, want.z, 1e-3f) << what;
}

// The fixture keeps its own camera system apart from the level's objects. Tests read what the
// controller wrote through Record(), and call Pose() only when they need the resulting world
// positions.
class VehicleCameraTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    // Both must be awake before the frame below runs: in that frame the gunner takes his seat,
    // which the last assertion on him requires.
    Wake({kGunnerId, kGunId});
    RunFrames(1);
    jeep_ = AsVehicle(Object(kParkedJeepId));
    gun_ = AsVehicle(Object(kGunId));
    gunner_ = Soldier(kGunnerId);
    ASSERT_NE(jeep_, nullptr);
    ASSERT_NE(gun_, nullptr);
    ASSERT_NE(gunner_, nullptr);
    ASSERT_EQ(gunner_->vehicle, gun_);
    cameras_.CreateCamera("SHARED");
    camera_ = cameras_.CreateCamera("PLAYER0");
    // The whole set is saved, then a copy with only the camera reader replaced is installed, so
    // the other services keep working as before. TearDown puts the saved set back before the level
    // goes.
    saved_ = GetControlServices();
    ControlServices services = saved_;
    services.CameraTarget = ReadSoldierCameraTarget;
    InstallControlServices(services);
  }
  void TearDown() override {
    InstallControlServices(saved_);
    UnitsLevelTest::TearDown();
  }
  // Looked up by index at each call, so a test sees the record as the latest update left it. It
  // needs the camera SetUp creates.
  MovieCameraRecord& Record() { return *cameras_.GetCameraRecord(camera_); }
  // The controller's offsets posed by the movie camera, without the wall
  // constraint (its own tests cover it): the record's desired position and
  // target point.
  void Pose(CPlayerCamera& player) {
    player.SetMode(1);
    for (int frame = 0; frame < 3; ++frame) {
      player.Update();
      // Cleared in every round, after the controller's update and before the cameras', so no
      // callback is in place when the position is computed. No level frame runs here, so soldier
      // and gun stay as the test placed them.
      cameras_.SetPostCallback(camera_, nullptr, nullptr);
      cameras_.Update();
    }
  }

  ControlServices saved_;
  CMovieCamera cameras_{nullptr};
  int camera_ = -1;
  // The level's objects, looked up in SetUp and not owned by the fixture.
  CHLOVehicle* jeep_ = nullptr;
  CHLOVehicle* gun_ = nullptr;
  CHLOGrunt* gunner_ = nullptr;
};

TEST_F(VehicleCameraTest, ASoldierBoardingTheJeepIsChasedOnItAndOnFootAgainWhenHeLeaves) {
  CHLOGrunt* s = Soldiers(0).at(0);
  ASSERT_EQ(s->vehicle, nullptr);
  CPlayerCamera player(&cameras_, 0, camera_);
  player.SetTarget(s);
  player.SetMode(1);
  // Choosing the target and the mode is enough to fill the record; no Update has run yet.
  ASSERT_EQ(Record().Object, s->Instance);
  // On foot: the soldier's preset (its height lifted by the settling rise).
  EXPECT_EQ(Record().ChaseOffset.x, player.Preset(1).Chase.x);
  EXPECT_EQ(Record().ChaseOffset.z, player.Preset(1).Chase.z);

  const CVector3 at = jeep_->VehiclePosition();
  s->Instance->SetPosition(CVector3{at.x, at.y, at.z - 250.0f}, true);
  // FindAnySeat fills both, and EnterVehicle needs them, so the search must come first.
  int role = -1, seat = -1;
  ASSERT_TRUE(jeep_->FindAnySeat(s, &role, &seat));
  ASSERT_EQ(s->EnterVehicle(jeep_, role, seat, false), 1);
  ASSERT_EQ(s->vehicle, jeep_);

  // The reader is checked by itself before the controller runs, which tells a wrong reading from a
  // wrong use of it.
  PlayerCameraTargetState state;
  ASSERT_TRUE(ReadSoldierCameraTarget(s, 0, &state));
  EXPECT_EQ(state.VehicleOf, jeep_);
  EXPECT_TRUE(state.InSeat);
  EXPECT_TRUE(state.InLandVehicle);
  EXPECT_FALSE(state.OnFoot);

  // The target is still the soldier: SetTarget is not called again, so the change to the jeep must
  // come through the reader during this one update.
  player.Update();
  EXPECT_EQ(Record().Object, jeep_->Instance) << "aboard, the camera chases the jeep";
  // The jeep's record: 3 m up and 6 m behind, looking 1 m over its origin.
  ExpectVector(Record().ChaseOffset, jeep_->cameraOffset, "the jeep's chase offset");
  ExpectVector(Record().TargetOffset, jeep_->cameraLookAt, "the jeep's look-at");
  EXPECT_LT(jeep_->cameraOffset.z, 0.0f) << "the data puts the camera behind the jeep";
  EXPECT_EQ(Record().FollowMode, 0u);

  ASSERT_EQ(s->ExitVehicle(false, true), 1);
  ASSERT_EQ(s->vehicle, nullptr);
  player.Update();
  EXPECT_EQ(Record().Object, s->Instance) << "on foot again";
  EXPECT_EQ(Record().ChaseOffset.x, player.Preset(1).Chase.x) << "the soldier's preset again";
  EXPECT_EQ(Record().ChaseOffset.z, player.Preset(1).Chase.z);
}

TEST_F(VehicleCameraTest, TheFixedGunsGunnerIsFollowedFromHisGunsMount) {
  PlayerCameraTargetState state;
  ASSERT_TRUE(ReadSoldierCameraTarget(gunner_, 0, &state));
  ASSERT_TRUE(state.Gunner);
  EXPECT_EQ(state.SeatKind, PROPULSION_NONE);
  int seat = -1;
  ASSERT_EQ(gun_->GetCrewRole(gunner_, &seat), CREW_GUNNER);
  // Mounts are numbered by weapon, not by seat, so the seat found above is converted first.
  const CVector3 mount = gun_->MountPosition(gun_->SeatToWeaponIndex(seat));
  ExpectVector(state.SeatPosition, mount, "the seat is the gun's mount");
  // The seat's height is measured from the vehicle's origin: a mount at y 170 on a gun standing at
  // y 20 gives 150.
  EXPECT_NEAR(state.SeatHeight, mount.y - gun_->VehiclePosition().y, 1e-3f);

  CPlayerCamera player(&cameras_, 0, camera_);
  player.SetTarget(gunner_);
  player.SetMode(1);
  EXPECT_EQ(Record().Object, gun_->Instance);
  // A fixed gun's seat takes the gun's own record, raised by the seat.
  const CVector3 raise{0.0f, state.SeatHeight, 0.0f};
  // Only y is raised: with a seat height of 150, a record offset of (0, 200, -400) is expected as
  // (0, 350, -400).
  ExpectVector(Record().ChaseOffset, gun_->cameraOffset + raise, "the gun's chase offset");
  ExpectVector(Record().TargetOffset, gun_->cameraLookAt + raise, "the gun's look-at");
  CVector3 point{};
  ASSERT_TRUE(player.SmoothedTargetPoint(&point));
  ExpectVector(point, mount + CVector3{0.0f, 20.0f, 0.0f}, "the gunner's point: his seat, raised");
}

TEST_F(VehicleCameraTest, ASoldierOnFootIsChasedFromBehindAlongHisAim) {
  CHLOGrunt* s = Soldiers(0).at(0);
  ASSERT_EQ(s->vehicle, nullptr);
  ASSERT_EQ(s->GetMovementClass(), MCLASS_STANDING);
  CPlayerCamera player(&cameras_, 0, camera_);
  player.SetTarget(s);
  // Both tests that use Pose() start the camera first; those that only read the offsets do not.
  cameras_.StartCamera(0, camera_);
  const float chaseZ = player.Preset(1).Chase.z;
  // Body heading and head turn are varied separately because the aim is their sum: 30 and 40 look
  // along 70, 200 and -60 along 140. The four sums differ, so the trace identifies the case.
  struct Case {
    float yaw, aimYaw;
  } cases[] = {{0.0f, 0.0f}, {90.0f, 0.0f}, {30.0f, 40.0f}, {200.0f, -60.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.yaw + c.aimYaw);
    s->SetRotation(CVector3{0.0f, c.yaw, 0.0f});
    s->headRotationOffset = CVector3{0.0f, c.aimYaw, 0.0f};
    Pose(player);
    PlayerCameraTargetState state;
    ASSERT_TRUE(ReadSoldierCameraTarget(s, 0, &state));
    const CVector3 base{state.AnchorJoint.x, s->GetPosition().y, state.AnchorJoint.z};
    const float look = (c.yaw + c.aimYaw) * 3.14159265f / 180.0f;
    // Yaw 0 looks along +z and yaw 90 along +x. With y at zero, the dot products below ignore
    // height, so the base's y does not affect them.
    const CVector3 ahead{std::sin(look), 0.0f, std::cos(look)};
    EXPECT_NEAR(Dot(Record().TargetPoint - base, ahead), 100.0f, 0.05f) << "he looks along his aim";
    // A Chase.z of 400 would put the camera at -400 along his aim. The jeep's record has the
    // opposite sign: there a negative z is behind.
    EXPECT_NEAR(Dot(Record().Desired - base, ahead), -chaseZ, 0.05f) << "the camera stands behind him";
  }
}

TEST_F(VehicleCameraTest, TheGunnersCameraTurnsWithHisGun) {
  int seat = -1;
  ASSERT_EQ(gun_->GetCrewRole(gunner_, &seat), CREW_GUNNER);
  const int weapon = gun_->SeatToWeaponIndex(seat);
  const CVector3 offset = gun_->cameraOffset;
  // An offset on the gun's own vertical axis would look the same at every heading, and the turn
  // could not be seen.
  ASSERT_GT(std::fabs(offset.x) + std::fabs(offset.z), 1.0f) << "a record that places the camera off the gun";
  CVector3 at{};
  gun_->Instance->GetPosition(&at);
  CPlayerCamera player(&cameras_, 0, camera_);
  player.SetTarget(gunner_);
  cameras_.StartCamera(0, camera_);
  float lowest = 1e9f, highest = -1e9f;
  for (float aim : {-30.0f, 0.0f, 30.0f}) {
    SCOPED_TRACE(aim);
    gun_->SetAimAngles(weapon, CVector3{0.0f, aim, 0.0f}, true);
    PlayerCameraTargetState state;
    ASSERT_TRUE(ReadSoldierCameraTarget(gunner_, 0, &state));
    // The expected heading is the one the reader reports, not the angle requested, so the checks
    // below only prove that camera and reading agree.
    const float heading = state.SeatWeaponYaw;
    lowest = std::min(lowest, heading);
    highest = std::max(highest, heading);
    Pose(player);
    // Turned as the gun points: its right and its front at the heading.
    const float h = heading * 3.14159265f / 180.0f;
    const CVector3 right{std::cos(h), 0.0f, -std::sin(h)}, front{std::sin(h), 0.0f, std::cos(h)};
    const CVector3 d = Record().Desired - at;
    // The offset is measured in the gun's turned axes: at heading 90 the front is +x, so an offset
    // z of -400 must appear as -400 along world x.
    EXPECT_NEAR(Dot(d, front), offset.z, 0.05f);
    EXPECT_NEAR(Dot(d, right), offset.x, 0.05f);
    EXPECT_NEAR(d.y, offset.y + state.SeatHeight, 0.05f);
  }
  // Without this, a heading that never changed would pass all three cases. The aims span 60
  // degrees, and more than half of that must show.
  EXPECT_GT(highest - lowest, 30.0f) << "the gun turned between the cases";
}

TEST_F(VehicleCameraTest, AVehicleChasedOnItsOwnTakesItsRecord) {
  PlayerCameraTargetState state;
  ASSERT_TRUE(ReadSoldierCameraTarget(jeep_, 0, &state));
  EXPECT_TRUE(state.Vehicle);
  EXPECT_FALSE(state.Soldier);
  ExpectVector(state.CameraPreset.Chase, jeep_->cameraOffset, "chase");
  ExpectVector(state.CameraPreset.Target, jeep_->cameraLookAt, "target");

  CPlayerCamera player(&cameras_, 0, camera_);
  player.SetTarget(jeep_);
  player.SetMode(1);
  EXPECT_EQ(Record().Object, jeep_->Instance);
  // With no seat involved, the offset is the plain record, without the height added for the
  // gunner.
  ExpectVector(Record().ChaseOffset, jeep_->cameraOffset, "the jeep's chase offset");
}

}  // namespace vehicle_camera_test
