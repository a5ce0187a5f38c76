// The sun's lens flare of a view looks for the sun past what light passes
// through: a window pane between the camera and the sun leaves the sun seen
// (the flare brightens), the world itself hides it.
#include "menus/effects/lens_flare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include "foundation/time/timer.h"
#include "menus/screen_2d.h"
#include "render/geometry/camera.h"
#include "world/engine.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/glass/glass_fixture.h"
#include "world/glass/glazier.h"
#include "world/sky/sky.h"

namespace lens_flare_sight {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegrees = 180.0f / kPi;

CVector3 Scaled(const CVector3& v, float k) { return {v.x * k, v.y * k, v.z * k}; }
CVector3 Sum(const CVector3& a, const CVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
float Dot(const CVector3& a, const CVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CVector3 Cross(const CVector3& a, const CVector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
CVector3 Unit(const CVector3& v) { return Scaled(v, 1.0f / std::sqrt(Dot(v, v))); }

class LensFlareSight : public ::testing::Test {
 protected:
  void SetUp() override {
    savedEnvironment_ = g_Environment;
    env_ = std::make_unique<CEnvironment>(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &clock_, nullptr);
    g_Environment = env_.get();
    CSky* sky = CSky::Current();
    ASSERT_NE(sky, nullptr);
    // Eight in the morning: the sun stands low and bright.
    sky->SetTimeOfDay(8.0f);
    sky->UpdateLighting();
    ASSERT_TRUE(sky->Lighting().Day);
    ASSERT_GT(sky->Lighting().FlareBrightness, 0.0f);
    toSun_ = Unit(Scaled(sky->Lighting().LightDirection, -1.0f));

    // The camera at the eye looks straight at the sun.
    camera_.SetViewport(&viewport_);
    const CVector3 angles{-std::asin(toSun_.y) * kDegrees, std::atan2(toSun_.x, toSun_.z) * kDegrees, 0.0f};
    camera_.SetView(eye_, angles);
    if (Dot(Unit(camera_.GetForward()), toSun_) < 0.999f)
      camera_.SetView(eye_, {-angles.x, angles.y, 0.0f});
    ASSERT_GT(Dot(Unit(camera_.GetForward()), toSun_), 0.999f) << "the camera faces the sun";
    CMatrix& p = *camera_.GetProjectionMatrix();
    p.SetIdentity();
    p.m[2][3] = 1.0f;
    p.m[3][3] = 0.0f;
    camera_.UpdateFrustum();
    CCamera::SetCurrentCamera(&camera_);

    view_.SetFrameTimeSource([] { return 0.05f; });
    view_.Flare.SetEnabled(1);
  }
  void TearDown() override {
    CCamera::SetCurrentCamera(nullptr);
    env_.reset();
    g_Environment = savedEnvironment_;
  }

  // A square pane of 100 across, 200 along the line to the sun, facing it.
  void PutPaneBeforeTheSun() {
    const CVector3 side = Unit(Cross(toSun_, std::fabs(toSun_.y) < 0.9f ? CVector3{0, 1, 0} : CVector3{1, 0, 0}));
    const CVector3 up = Unit(Cross(side, toSun_));
    const CVector3 centre = Sum(eye_, Scaled(toSun_, 200.0f));
    glass_fixture::PaneShape pane;
    for (const auto& [s, u] : {std::pair{-50.0f, -50.0f}, {50.0f, -50.0f}, {50.0f, 50.0f}, {-50.0f, 50.0f}})
      pane.points.push_back(Sum(centre, Sum(Scaled(side, s), Scaled(up, u))));
    env_->CreateGlass(20);
    ASSERT_NE(env_->Glass, nullptr);
    ASSERT_TRUE(env_->Glass->MakeShards());
    const std::string text = glass_fixture::SectionText({pane});
    EnvTextCursor cursor(text.c_str());
    ASSERT_EQ(env_->Glass->ReadText(cursor, kGlassVersionCurrent, GlassModules{}), 1);
    // The pane does stand in the way of a plain line test.
    ASSERT_EQ(env_->LineOfSight(nullptr, eye_, Sum(eye_, Scaled(toSun_, 1000.0f)), nullptr, nullptr, 0, nullptr), 0);
  }

  CTimer clock_;
  std::unique_ptr<CEnvironment> env_;
  CEnvironment* savedEnvironment_ = nullptr;
  CCamera camera_;
  const CameraViewport viewport_{0, 0, 800, 600};
  const CVector3 eye_{0.0f, 100.0f, 0.0f};
  CVector3 toSun_{};
  CScreen2D view_;
};

TEST_F(LensFlareSight, TheSunInViewWithNothingBeforeItBrightensTheFlare) {
  view_.UpdateFlare();
  EXPECT_TRUE(view_.Flare.SunSeen());
  EXPECT_NEAR(view_.Flare.SunX(), 400.0f, 1.0f) << "straight ahead";
  EXPECT_NEAR(view_.Flare.SunY(), 300.0f, 1.0f);
  EXPECT_GT(view_.Flare.Brightness(), 0.0f);
}

TEST_F(LensFlareSight, AWindowPaneBetweenTheCameraAndTheSunLetsTheFlareShine) {
  PutPaneBeforeTheSun();
  view_.UpdateFlare();
  EXPECT_TRUE(view_.Flare.SunSeen()) << "the sun shines through the glass";
  EXPECT_NEAR(view_.Flare.Brightness(), 2.0f * 0.05f * CLensFlare::kRate, 1e-5f);
}

}  // namespace lens_flare_sight
