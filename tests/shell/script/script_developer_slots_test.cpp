// Slots 453 and 454 run the developer keys' field-of-view actions on the
// first player camera: a step narrower or wider within the limits; 454
// answers the field of view after its step, 0 without a camera.
#include <gtest/gtest.h>

#include "control/player_camera.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/script/script_function_table.h"
#include "world/cameras/movie_camera.h"

namespace {

TEST(ScriptDeveloperSlots, FieldOfViewStepsWithinTheLimitsAndAnswersTheValue) {
  const ScriptFunctionTable& t = g_ScriptFunctionTable;
  CPlayerCamera* previous = g_PlayerCameras[0];
  g_PlayerCameras[0] = nullptr;
  EXPECT_EQ(t.CameraFieldOfViewWiden(), 0) << "no camera";
  t.CameraFieldOfViewNarrow();
  CMovieCamera cameras(nullptr);
  const int n = cameras.CreateCamera("PLAYERVIEW");
  ASSERT_GE(n, 0);
  cameras.SetFieldOfView(n, 70.0f);
  CPlayerCamera camera(&cameras, 0, n);
  g_PlayerCameras[0] = &camera;
  EXPECT_EQ(t.CameraFieldOfViewWiden(), 75);
  t.CameraFieldOfViewNarrow();
  t.CameraFieldOfViewNarrow();
  EXPECT_FLOAT_EQ(cameras.GetFieldOfView(n), 70.0f - kFieldOfViewStep);
  for (int i = 0; i < 40; ++i) t.CameraFieldOfViewWiden();
  EXPECT_EQ(t.CameraFieldOfViewWiden(), static_cast<int>(kWidestFieldOfView));
  for (int i = 0; i < 40; ++i) t.CameraFieldOfViewNarrow();
  EXPECT_FLOAT_EQ(cameras.GetFieldOfView(n), kNarrowestFieldOfView);
  g_PlayerCameras[0] = previous;
}

}  // namespace
