// The stuck meter's debug bar over a soldier (standing at the world's origin:
// this world gives him no visual), through a plain camera on the z axis
// looking along +z onto an 800 x 600 viewport: where the bar stands, how full
// it is, and where it is not drawn.
#include <gtest/gtest.h>

#include "render/geometry/camera.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"

namespace {

class GruntStuckMeterTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    camera_.SetViewport(&viewport_);
    LookFrom(-500.0f);
    CCamera::SetCurrentCamera(&camera_);
  }
  // The camera at (0, 0, z) looking along +z with a plain perspective: x and
  // y divided by the distance ahead, every point in front inside the depth range.
  void LookFrom(float z) {
    camera_.SetView({0, 0, z}, {0, 0, 0});
    CMatrix& p = *camera_.GetProjectionMatrix();
    p.SetIdentity();
    p.m[2][3] = 1.0f;
    p.m[3][3] = 0.0f;
    camera_.UpdateFrustum();
  }
  void TearDown() override {
    CCamera::SetCurrentCamera(nullptr);
    UnitsTestWorld::TearDown();
  }
  CCamera camera_;
  const CameraViewport viewport_{0, 0, 800, 600};
};

TEST_F(GruntStuckMeterTest, TheBarHangsOverTheSoldierAndFillsToTwiceFiftyOfTheMeter) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->GetPosition().z, 0.0f);
  const struct {
    float meter, fill;
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.25f}, {1.0f, 0.5f}, {2.0f, 1.0f}, {4.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.meter);
    s->stuckMeter = c.meter;
    const StuckMeterBar bar = s->GetStuckMeterBar();
    ASSERT_TRUE(bar.drawn);
    EXPECT_FLOAT_EQ(bar.fill, c.fill);
    // The point 100 above him, 500 ahead, falls at (400, 240): the bar starts 32 to its left.
    EXPECT_NEAR(bar.x, 368.0f, 0.01f);
    EXPECT_NEAR(bar.y, 240.0f, 0.01f);
    EXPECT_EQ(bar.width, 30.0f);
    EXPECT_EQ(bar.height, 7.0f);
  }
}

TEST_F(GruntStuckMeterTest, NoBarFromSevenThousandFiveHundredUnitsOnBehindTheCameraOrWithoutOne) {
  CHLOGrunt* s = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(s, nullptr);
  s->stuckMeter = 1.0f;
  const struct {
    float cameraZ;
    bool drawn;
  } cases[] = {{-500.0f, true}, {-7499.0f, true}, {-7500.0f, false}, {-9000.0f, false}, {500.0f, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cameraZ);
    LookFrom(c.cameraZ);
    EXPECT_EQ(s->GetStuckMeterBar().drawn, c.drawn);
  }
  LookFrom(-500.0f);
  CCamera::SetCurrentCamera(nullptr);
  EXPECT_FALSE(s->GetStuckMeterBar().drawn);
}

}  // namespace
