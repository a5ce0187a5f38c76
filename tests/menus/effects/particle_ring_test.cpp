// The dust motes about a view's camera, stepped as the frame steps them:
// placed in the box about the camera, kept inside it however far the camera
// goes, and fading while the active movie camera carries its mark.
#include "menus/effects/particle_ring.h"

#include <gtest/gtest.h>

#include <cmath>

#include "menus/screen_2d.h"
#include "render/geometry/camera.h"
#include "world/cameras/movie_camera.h"

namespace particle_ring_steps {

float g_seconds = 0.0f;

class ParticleRingSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    savedCameras_ = g_MovieCamera;
    g_MovieCamera = &cameras_;
    marked_ = cameras_.CreateCamera("player");
    cameras_.MarkCamera(marked_);
    cutScene_ = cameras_.CreateCamera("cut");
    ASSERT_GE(marked_, 0);
    ASSERT_GE(cutScene_, 0);
    cameras_.SetActiveCamera(cutScene_);
    camera_.SetViewport(&viewport_);
    camera_.SetView({0, 0, 0}, {0, 0, 0});
    CCamera::SetCurrentCamera(&camera_);
    view_.SetFrameTimeSource([] { return g_seconds; });
    view_.Reset();
  }
  void TearDown() override {
    CCamera::SetCurrentCamera(nullptr);
    g_MovieCamera = savedCameras_;
  }
  void Step(float seconds) {
    g_seconds = seconds;
    view_.UpdateParticles();
  }
  void ExpectInsideTheBoxAbout(const CVector3& eye) {
    const CParticleRing& ring = view_.Particles;
    for (int i = 0; i < CParticleRing::kParticles; ++i) {
      const CParticleRing::Particle& p = ring.Get(i);
      EXPECT_LE(std::fabs(p.x - eye.x), CParticleRing::kHalfWidth) << i;
      EXPECT_LE(std::fabs(p.z - eye.z), CParticleRing::kHalfWidth) << i;
      EXPECT_LE(std::fabs(p.height - eye.y), CParticleRing::kHalfHeight) << i;
    }
  }

  CMovieCamera cameras_{nullptr};
  CMovieCamera* savedCameras_ = nullptr;
  int marked_ = -1, cutScene_ = -1;
  CCamera camera_;
  const CameraViewport viewport_{0, 0, 800, 600};
  CScreen2D view_;
};

TEST_F(ParticleRingSteps, TheFirstStepPlacesTheMotesInTheBoxAboutTheCamera) {
  const CVector3 eye{1000.0f, 250.0f, -4000.0f};
  camera_.SetView(eye, {0, 0, 0});
  EXPECT_FALSE(view_.Particles.Placed());
  Step(0.0f);
  ASSERT_TRUE(view_.Particles.Placed());
  ExpectInsideTheBoxAbout(eye);
  // Mote i hangs at i / 15 of the box's height from its floor.
  for (int i = 0; i < CParticleRing::kParticles; ++i)
    EXPECT_NEAR(view_.Particles.Get(i).height, eye.y + i * 600.0f / 15.0f - 300.0f, 1e-3f) << i;
  // A level load places them afresh about wherever the camera is then.
  view_.Reset();
  const CVector3 elsewhere{-7000.0f, 0.0f, 9000.0f};
  camera_.SetView(elsewhere, {0, 0, 0});
  Step(0.0f);
  ExpectInsideTheBoxAbout(elsewhere);
}

TEST_F(ParticleRingSteps, TheMotesStayAboutTheCameraWhereverItGoes) {
  Step(0.05f);
  CVector3 eye{0, 0, 0};
  for (int k = 0; k < 40; ++k) {
    eye = {eye.x + 173.0f, eye.y - 41.0f, eye.z + 257.0f};
    camera_.SetView(eye, {0, 0, 0});
    Step(0.05f);
    ExpectInsideTheBoxAbout(eye);
  }
}

TEST_F(ParticleRingSteps, TheyFadeByTheFrameTimeWhileTheActiveCameraIsMarked) {
  EXPECT_FLOAT_EQ(view_.Particles.Intensity(), 1.0f);
  struct Case {
    int camera;
    float seconds, intensity;
  };
  const Case cases[] = {{marked_, 0.25f, 0.75f},  {marked_, 0.5f, 0.25f},    {marked_, 0.5f, 0.0f},
                        {marked_, 0.1f, 0.0f},    {cutScene_, 0.3f, 0.3f},   {cutScene_, 0.5f, 0.8f},
                        {cutScene_, 0.5f, 1.0f},  {-1, 0.1f, 1.0f}};
  for (const Case& c : cases) {
    cameras_.SetActiveCamera(c.camera);
    Step(c.seconds);
    EXPECT_NEAR(view_.Particles.Intensity(), c.intensity, 1e-5f) << c.camera << " " << c.seconds;
  }
}

TEST_F(ParticleRingSteps, MotesAheadOfTheCameraAreSeenOnTheScreenAndThoseBehindAreNot) {
  // A projection of w = z: every point ahead (z > 0) is in the depth range,
  // at (400 + x / z x 400, 300 - y / z x 300).
  CMatrix& p = *camera_.GetProjectionMatrix();
  p.SetIdentity();
  p.m[2][3] = 1.0f;
  p.m[3][3] = 0.0f;
  Step(0.0f);
  int ahead = 0, behind = 0;
  for (int i = 0; i < CParticleRing::kParticles; ++i) {
    const CParticleRing::Particle& mote = view_.Particles.Get(i);
    float x = 0, y = 0;
    int diameter = 0;
    const bool visible = view_.Particles.ScreenPoint(i, &x, &y, &diameter);
    ASSERT_NE(mote.z, 0.0f);
    if (mote.z > 0.0f) {
      ++ahead;
      ASSERT_TRUE(visible) << i;
      EXPECT_NEAR(x, 400.0f + mote.x / mote.z * 400.0f, 0.5f) << i;
      EXPECT_NEAR(y, 300.0f - mote.height / mote.z * 300.0f, 0.5f) << i;
      EXPECT_GE(diameter, 1) << i;
    } else {
      ++behind;
      EXPECT_FALSE(visible) << i;
    }
  }
  EXPECT_EQ(ahead + behind, CParticleRing::kParticles);
}

}  // namespace particle_ring_steps
