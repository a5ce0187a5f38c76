/*
 * Checks a camera's projection, culling, screen mapping and matrices against numbers worked out by
 * hand for an 800 by 600 viewport. Most of the geometry tests set the camera up through one
 * helper, which fixes the projection, far distance and pose and then rebuilds the frustum that the
 * visibility queries read. The near and far distances last given are shared between cameras, so
 * the order of projection calls matters across objects. The last test takes the global render
 * object and device away to show what still works without them.
 */
#include "render/geometry/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "render/device/render.h"
#include "render/volumes/sphere.h"
#include "render/render_fixture.h"

namespace {

class CameraTest : public RenderDeviceTest {
 protected:
  void SetUp() override {
    RenderDeviceTest::SetUp();
    D3DVIEWPORT8* viewport = g_Render->GetViewport();
    ASSERT_NE(viewport, nullptr);
    // The 4:3 shape is built into the numbers of the tests below, such as 4/3 for the half width
    // and 0.75 for the horizontal scale, so another size stops the test here.
    ASSERT_EQ(viewport->Width, 800u);
    ASSERT_EQ(viewport->Height, 600u);
  }

  // A camera at position with angles, field of view 90, near 1, far 100:
  // one unit ahead the view spans 1 up and down and 4/3 to the sides.
  static void Place(CCamera* camera, CVector3 position, CVector3 angles) {
    // A far distance of 101 with near 1 gives the matrix the round depth factor 101 / 100 = 1.01.
    // The far clip is then set to 100 for culling, while the matrix keeps 1.01. A failed ASSERT
    // leaves only this helper, not the test that called it.
    ASSERT_EQ(camera->SetProjection(90.0f, 1.0f, 101.0f), 1);
    camera->SetFarClip(100.0f);
    camera->SetView(position, angles);
    // The rebuild comes last, so that the planes and corners take in the projection, far clip and
    // view set above.
    camera->UpdateFrustum();
  }
};

TEST_F(CameraTest, NewCameraHasDefaultsAndProjectionFromViewport) {
  CCamera camera;
  EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 70.0f);
  EXPECT_FLOAT_EQ(camera.GetDefaultFieldOfView(), 70.0f);
  EXPECT_FLOAT_EQ(camera.GetNearClip(), 8.0f);
  EXPECT_FLOAT_EQ(camera.GetFarClip(), 10000.0f);
  EXPECT_FLOAT_EQ(camera.GetFarClipSquared(), 1.0e8f);
  EXPECT_NEAR(camera.GetFieldOfViewRadians(), 1.2217305f, 1e-6f);
  EXPECT_NEAR(camera.GetHalfFieldOfViewRadians(), 0.6108652f, 1e-6f);
  const CMatrix& p = *camera.GetProjectionMatrix();
  const float cot35 = 1.0f / std::tan(35.0f * 3.14159265f / 180.0f);
  // The horizontal scale is the vertical one times height / width, 600 / 800 = 0.75.
  EXPECT_NEAR(p.m[0][0], cot35 * 0.75f, 1e-5f);
  EXPECT_NEAR(p.m[1][1], cot35, 1e-5f);
  EXPECT_NEAR(p.m[2][2], 10000.0f / 9992.0f, 1e-6f);
  EXPECT_FLOAT_EQ(p.m[2][3], 1.0f);
  // Together with the factor f / (f - n) above, this maps depth 8 to 0 and depth 10000 to 1 after
  // the divide by w, which the 1 in m[2][3] fills with the view depth.
  EXPECT_NEAR(p.m[3][2], -8.0f * 10000.0f / 9992.0f, 1e-4f);
  EXPECT_FLOAT_EQ(p.m[3][3], 0.0f);
  EXPECT_FLOAT_EQ(camera.GetForward().z, 1.0f);
}

TEST_F(CameraTest, RefusedProjectionKeepsMatrixButStoresSettings) {
  CCamera camera;
  const CMatrix before = *camera.GetProjectionMatrix();
  // A depth range of only 0.005 is refused, yet the near distance is stored. Matrix and settings
  // can therefore disagree after a return of 0.
  EXPECT_EQ(camera.SetProjection(70.0f, 5.0f, 5.005f), 0);
  EXPECT_EQ(std::memcmp(&before.m, &camera.GetProjectionMatrix()->m, sizeof before.m), 0);
  EXPECT_FLOAT_EQ(camera.GetNearClip(), 5.0f);
  EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 70.0f);
  // A half angle whose sine is below 0.01 is refused too.
  EXPECT_EQ(camera.SetProjection(1.0f, 1.0f, 100.0f), 0);
  // Half of 1 degree has a sine of about 0.0087. The default was 70, so reading 1 back proves the
  // refused angle was stored.
  EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 1.0f);
}

TEST_F(CameraTest, NegativeDistancesReuseThoseLastGivenToAnyCamera) {
  CCamera first, second;
  ASSERT_EQ(first.SetProjection(90.0f, 2.0f, 202.0f), 1);
  // The negative distances stand for the 2 and 202 just given to the other camera, while the field
  // of view stays this camera's own. The depth factor is then 202 / (202 - 2) = 1.01.
  ASSERT_EQ(second.SetProjection(60.0f, -1.0f, -1.0f), 1);
  const CMatrix& p = *second.GetProjectionMatrix();
  EXPECT_NEAR(p.m[2][2], 202.0f / 200.0f, 1e-6f);
  EXPECT_NEAR(p.m[3][2], -2.0f * 202.0f / 200.0f, 1e-6f);
  EXPECT_NEAR(p.m[1][1], std::sqrt(3.0f), 1e-5f);  // cot 30
}

TEST_F(CameraTest, PointVisibility) {
  CCamera ahead, turned;
  Place(&ahead, {0, 0, 0}, {0, 0, 0});
  Place(&turned, {10, 0, 0}, {0, 90, 0});  // yaw 90 looks along +x
  // At 50 units ahead the view reaches 50 up and down and 50 x 4/3 = 66.7 to the sides, so 49 and
  // 66 are in, 51 and 67 out. The turned camera stands at x = 10, which puts x = 60 at that same
  // depth, with z as its sideways axis.
  struct Case {
    CCamera* camera;
    CVector3 point;
    bool visible;
  } cases[] = {
      {&ahead, {0, 0, 50}, true},    {&ahead, {0, 49, 50}, true},   {&ahead, {0, 51, 50}, false},
      {&ahead, {0, -51, 50}, false}, {&ahead, {66, 0, 50}, true},   {&ahead, {67, 0, 50}, false},
      {&ahead, {0, 0, -1}, false},   {&ahead, {0, 0, 99}, true},    {&ahead, {0, 0, 101}, false},
      {&turned, {60, 0, 0}, true},   {&turned, {-40, 0, 0}, false}, {&turned, {60, 0, 40}, true},
      {&turned, {60, 0, 80}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.camera->IsPointVisible(c.point), c.visible) << c.point.x << " " << c.point.y << " " << c.point.z;
  EXPECT_NEAR(turned.GetForward().x, 1.0f, 1e-6f);
  EXPECT_NEAR(turned.GetRight().z, -1.0f, 1e-6f);
}

TEST_F(CameraTest, FrustumCornersSpanTheViewOneUnitAheadAndAtTheFarDistance) {
  CCamera camera;
  Place(&camera, {0, 0, 0}, {0, 0, 0});
  const CFrustum& f = *camera.GetFrustum();
  // The loop below reads corners 0 to 7, so a shorter list must stop the test.
  ASSERT_EQ(f.CornerCount, 8);
  EXPECT_EQ(f.PlaneCount, 6);
  EXPECT_EQ(f.NearPlane, 4);
  EXPECT_EQ(f.FarPlane, 5);
  // Near quad one unit ahead (not at the near distance), counter-clockwise
  // from bottom left; the far quad on the same rays at the far distance.
  const float hw = 4.0f / 3.0f;
  const CVector3 nearQuad[4] = {{-hw, -1, 1}, {hw, -1, 1}, {hw, 1, 1}, {-hw, 1, 1}};
  for (int k = 0; k < 4; ++k) {
    EXPECT_NEAR(f.Corners[k].x, nearQuad[k].x, 1e-4f) << k;
    EXPECT_NEAR(f.Corners[k].y, nearQuad[k].y, 1e-4f) << k;
    EXPECT_NEAR(f.Corners[k].z, nearQuad[k].z, 1e-4f) << k;
    // Far corners are the near ones times 100, so an error grows with them; the tolerance is wider
    // by the same factor.
    EXPECT_NEAR(f.Corners[k + 4].x, 100.0f * nearQuad[k].x, 1e-2f) << k;
    EXPECT_NEAR(f.Corners[k + 4].y, 100.0f * nearQuad[k].y, 1e-2f) << k;
    EXPECT_NEAR(f.Corners[k + 4].z, 100.0f, 1e-2f) << k;
  }
  // The corners bound the volume the planes describe: a plane behind the eye
  // has them all in front, one across the view splits them.
  CPlane behind, across;
  // This is the plane z = -1: near corners lie 2 in front of it and far ones 101, all on one side,
  // which gives 1. Corners on both sides give 0.
  behind.n = {0, 0, 1};
  behind.d = 1;
  across.n = {1, 0, 0};
  across.d = 0;
  EXPECT_EQ(f.ClassifyPlane(behind), 1);
  EXPECT_EQ(f.ClassifyPlane(across), 0);
}

TEST_F(CameraTest, SphereVisibilityAndStraddle) {
  CCamera camera;
  Place(&camera, {0, 0, 0}, {0, 0, 0});
  // The second sphere reaches only to z = 0.5 and still counts as visible, so the near culling
  // plane lies closer to the eye than the near distance of 1. The last one is 3 above the edge at
  // that depth, about 2.1 from the slanted plane, less than its radius of 5.
  struct Case {
    CVector3 centre;
    float radius;
    bool visible, straddles;
  } cases[] = {
      {{0, 0, 50}, 1.0f, true, false},     // wholly inside
      {{0, 0, -0.5f}, 1.0f, true, true},   // behind the near plane by less than the radius
      {{0, 0, -2}, 1.0f, false, false},    // behind it by more
      {{0, 0, 100.5f}, 1.0f, true, true},  // across the far plane
      {{0, 53, 50}, 5.0f, true, true},     // across the top plane
  };
  for (const Case& c : cases) {
    CSphere sphere;
    sphere.Set(c.centre, c.radius);
    // The flag starts at the opposite of what is expected, so a call that forgets to write it
    // fails. For a rejected sphere its value is not checked.
    bool straddles = !c.straddles;
    EXPECT_EQ(camera.IsSphereVisible(sphere, &straddles), c.visible) << c.centre.z;
    if (c.visible) {
      EXPECT_EQ(straddles, c.straddles) << c.centre.z;
    }
    EXPECT_EQ(camera.IsSphereVisible(sphere, nullptr), c.visible);
  }
}

TEST_F(CameraTest, ProjectToScreenAndPerspectiveScale) {
  CCamera camera;
  Place(&camera, {0, 0, 0}, {0, 0, 0});
  const CVector3 in[4] = {{0, 0, 50}, {0, 25, 50}, {20, 0, 50}, {0, 0, -10}};
  CVector3 out[4];
  // The return value counts the points in front of the eye; the fourth, at z = -10, is left out.
  EXPECT_EQ(camera.ProjectToScreen(in, out, 4), 3);
  EXPECT_NEAR(out[0].x, 400.0f, 1e-3f);
  EXPECT_NEAR(out[0].y, 300.0f, 1e-3f);
  EXPECT_NEAR(out[0].z, 1.01f * 49.0f / 50.0f, 1e-5f);
  // Screen y grows downwards: 25 / 50 is half the half height, so 300 - 150 = 150.
  EXPECT_NEAR(out[1].y, 150.0f, 1e-3f);  // half way up
  EXPECT_NEAR(out[2].x, 520.0f, 1e-3f);  // 20 x 0.75 / 50 = 0.3 of the half width
  EXPECT_FLOAT_EQ(out[3].z, -1.0f);      // behind the eye: flagged, not mirrored
  // The scale is one over the depth along the view; the sideways 3 and 4 do not lengthen it.
  EXPECT_NEAR(camera.GetPerspectiveScale({3, 4, 50}), 1.0f / 50.0f, 1e-7f);

  const CameraViewport small{10, 20, 200, 100};
  camera.SetViewport(&small);
  ASSERT_EQ(camera.ProjectToScreen(in, out, 1), 1);
  // The centre moves with the viewport's corner: 10 + 200 / 2 = 110 and 20 + 100 / 2 = 70.
  EXPECT_NEAR(out[0].x, 110.0f, 1e-3f);
  EXPECT_NEAR(out[0].y, 70.0f, 1e-3f);

  // Each record is 7 floats apart, and the fifth float of each, at 4 and 4 + 7 = 11, belongs to
  // the caller and must survive.
  float records[2 * 7];
  records[4] = records[11] = 123.0f;
  camera.ProjectToUnitScreen(in + 1, records, 2);
  // Unit coordinates put the centre at 1 whatever the viewport, with y downwards: 1 - 25 / 50 =
  // 0.5 here, and 1 + 0.3 = 1.3 for the second point's x.
  EXPECT_NEAR(records[0], 1.0f, 1e-6f);
  EXPECT_NEAR(records[1], 0.5f, 1e-6f);
  EXPECT_NEAR(records[3], 1.0f / 50.0f, 1e-7f);
  EXPECT_NEAR(records[7], 1.3f, 1e-6f);
  EXPECT_FLOAT_EQ(records[4], 123.0f);
  EXPECT_FLOAT_EQ(records[11], 123.0f);
}

TEST_F(CameraTest, ScreenToRay) {
  CCamera camera;
  Place(&camera, {5, 6, 7}, {0, 90, 0});
  float ray[6];
  // The first three floats are the eye and the last three the direction, so the middle pixel gives
  // the forward axis.
  camera.ScreenToRay(400, 300, 800, 600, ray);
  EXPECT_NEAR(ray[0], 5.0f, 1e-4f);
  EXPECT_NEAR(ray[1], 6.0f, 1e-4f);
  EXPECT_NEAR(ray[2], 7.0f, 1e-4f);
  EXPECT_NEAR(ray[3], 1.0f, 1e-5f);
  EXPECT_NEAR(ray[4], 0.0f, 1e-5f);
  EXPECT_NEAR(ray[5], 0.0f, 1e-5f);
  // The right edge of the screen: 4/3 to the right (-z for this camera) per unit ahead.
  camera.ScreenToRay(800, 0, 800, 600, ray);
  // The direction is not normalised: it stays one unit along the view, and the top right corner
  // adds 1 up and 4/3 to the right.
  EXPECT_NEAR(ray[3], 1.0f, 1e-5f);
  EXPECT_NEAR(ray[4], 1.0f, 1e-5f);
  EXPECT_NEAR(ray[5], -4.0f / 3.0f, 1e-5f);
}

TEST_F(CameraTest, FacingMatrixUndoesTheViewRotation) {
  CCamera camera;
  camera.SetView({1, 2, 3}, {20, 30, 40});
  camera.SetFacingMatrix({7, 8, 9});
  const CMatrix& f = *camera.GetFacingMatrix();
  const CMatrix& v = *camera.GetViewMatrix();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      float sum = 0;
      for (int k = 0; k < 3; ++k) sum += f.m[r][k] * v.m[k][c];
      // The facing rotation times the view rotation gives the identity, so an object drawn with it
      // keeps its axes in line with the screen. Its position sits in the fourth row.
      EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f);
    }
  EXPECT_FLOAT_EQ(f.m[3][0], 7.0f);
  EXPECT_FLOAT_EQ(f.m[3][2], 9.0f);

  camera.SetWorldMatrixFromPose({1, 2, 3}, {0, 90, 0});
  CVector3 moved;
  camera.GetWorldMatrix()->TransformPoint({1, 0, 0}, &moved);
  EXPECT_NEAR(moved.x, 1.0f, 1e-5f);
  // A yaw of 90 carries local +x to +z here, 3 + 1 = 4, whereas the camera's own right axis at
  // that yaw points along -z.
  EXPECT_NEAR(moved.z, 4.0f, 1e-5f);
}

TEST_F(CameraTest, ApplyAllTransformsSendsProjectionViewWorld) {
  CCamera camera;
  camera.SetWorldMatrixFromPosition({1, 2, 3});
  Record();
  camera.ApplyAllTransforms();
  const auto calls = Calls("SetTransform");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].args[0], static_cast<std::uint64_t>(D3DTS_PROJECTION));
  EXPECT_EQ(calls[1].args[0], static_cast<std::uint64_t>(D3DTS_VIEW));
  EXPECT_EQ(calls[2].args[0], static_cast<std::uint64_t>(D3DTS_WORLD));
  ASSERT_EQ(calls[2].data.size(), 64u);
  float world[16];
  std::memcpy(world, calls[2].data.data(), 64);
  // Element 13 is row 3, column 1, the y of the position, so the matrix is sent with its
  // translation in the last row.
  EXPECT_FLOAT_EQ(world[13], 2.0f);
}

TEST(CameraWithoutDevice, RefusesProjectionButStaysUsable) {
  // Both globals are put back at the end. Only EXPECT is used in between, because a failed ASSERT
  // would return early and leave them null for later tests.
  CRender* savedRender = g_Render;
  IDirect3DDevice8* savedDevice = g_Device;
  g_Render = nullptr;
  g_Device = nullptr;
  {
    CCamera camera;
    EXPECT_EQ(camera.SetProjection(60.0f, 1.0f, 100.0f), 0);  // no viewport to read
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(camera.GetNearClip(), 1.0f);
    camera.UpdateFrustum();
    // The frustum is built from the stored angle and distances, so culling works even though the
    // projection was refused.
    EXPECT_TRUE(camera.IsPointVisible({0, 0, 50}));
    EXPECT_FALSE(camera.IsPointVisible({0, 0, -50}));
    const CVector3 in{0, 0, 50};
    CVector3 out{7, 7, 7};
    // Without a viewport nothing is projected, and the output keeps the 7 it was filled with.
    EXPECT_EQ(camera.ProjectToScreen(&in, &out, 1), 0);
    EXPECT_EQ(out.x, 7.0f);
    camera.ApplyAllTransforms();  // nothing to send to
  }
  g_Render = savedRender;
  g_Device = savedDevice;
}

}  // namespace
