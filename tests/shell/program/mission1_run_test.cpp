// The program started on the first mission ("-d Mission1.dll" on the built-in
// command line): the mission's plug-in is bound from beside the program, its
// level loads from the mission's catalog and the frames run.  The only
// message boxes on the way are the ones of data other parts of the game
// still owe (animation files and stats rows' models that no tool makes yet,
// the four level templates); none names a file of the mission's own.  In
// play, the view shows the level's ground beyond the edge of the landscape
// tile the camera stands on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "render/geometry/camera.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/main_window.h"
#include "shell/program/mission1_play_fixture.h"
#include "shell/program/startup_trace.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"

namespace {

using Mission1Run = GameStart;

bool OwedByOthers(const std::string& text) {
  const std::filesystem::path data = std::filesystem::path(HALBERD_GAME_DATA_DIR).parent_path();
  // Animations ("Couldn't open X.prs", then "bad anim: X.prs") that no tool
  // makes yet; one the tools do make (the soldier's, the goat's) must be in
  // the mission's catalog.
  bool animation = false;
  if (text.size() > 4 && text.compare(text.size() - 4, 4, ".prs") == 0) {
    const std::size_t space = text.find_last_of(" \\/");
    const std::string file = space == std::string::npos ? text : text.substr(space + 1);
    animation = !std::filesystem::exists(data / file);
  }
  // The level templates every level's catalog is to carry.
  bool levelTemplate = false;
  for (const char* name : {"WoodCrateFragment", "BipedStandDynBox", "BipedKneelDynBox", "BipedProneDynBox"})
    levelTemplate = levelTemplate || text.find(name) != std::string::npos;
  // The models that stats rows name which no tool makes yet (the objects of
  // those rows come with later work): the soldiers' asset binding looks each
  // up when an object of its row is made.  A model the tools do make must be
  // in the mission's catalog.
  std::string model;
  const std::string missing = "Unable to find model ", evo = "EVO file for \"";
  if (text.rfind(missing, 0) == 0) {
    model = text.substr(missing.size());
  } else if (const std::size_t at = text.find(evo); at != std::string::npos) {
    model = text.substr(at + evo.size());
    model = model.substr(0, model.find(".pi2"));
  }
  const std::filesystem::path made = data / (model + ".evo");
  const bool rowModel = !model.empty() && !std::filesystem::exists(made);
  return animation || levelTemplate || rowModel;
}

TEST_F(Mission1Run, TheMissionsLevelLoadsAndRunsWithItsPlugin) {
  ClearTracedSteps();
  // 60 frames of 33 ms: the same two seconds of the mission on any machine.
  EXPECT_EQ(RunProgram({.commandLine = "-d Mission1.dll", .frames = 60, .pluginFolder = HALBERD_PROGRAM_DIR}), 60);
  // The level's steps: its catalog, the plug-in bound (its set-up loaded the
  // environment), the stored octree found, the level done.
  const std::vector<std::string>& steps = TracedSteps();
  for (const char* step : {"level 4 catalog Mission1.dat", "level 12 plug-in bound", "level 17 octree", "level 32 done"})
    EXPECT_EQ(Count(steps, step), 1) << step;
  EXPECT_EQ(Count(steps, "level failed"), 0);
  int owed = 0;
  for (const CapturedBox& box : boxes_) {
    if (OwedByOthers(box.text)) {
      ++owed;
      continue;
    }
    ADD_FAILURE() << "message box: " << box.caption << ": " << box.text;
  }
  std::printf("%d message boxes for data other parts still owe\n", owed);
}

// The leader put near the far edge of his start tile, looking across it,
// and the view read back once the camera has followed him there.
struct TileEdgeView {
  int inPlayFrames = 0;
  bool placed = false;
  bool read = false;
  std::vector<std::uint8_t> rgb;
  int width = 0, height = 0;
};
TileEdgeView g_edgeView;

// The squad's start tile (50 m square) and how far short of its edge the
// leader is put.
constexpr float kStartTileX = -14500.0f, kStartTileZ = 51500.0f, kTileHalf = 2500.0f;
constexpr float kShortOfEdge = 150.0f;

void WatchTheTileEdge(int) {
  TileEdgeView& v = g_edgeView;
  if (v.read || !InPlay()) return;
  ++v.inPlayFrames;
  if (v.inPlayFrames == 10 && g_MainCamera != nullptr) {
    // Along the camera's own look, so the view beyond the edge is in front
    // of it whichever way the leader faces.
    const CVector3& f = g_MainCamera->GetForward();
    const float length = std::sqrt(f.x * f.x + f.z * f.z);
    CHLOGrunt* leader = Steered();
    if (length < 0.5f || leader == nullptr) return;
    const float dx = f.x / length, dz = f.z / length;
    const float toEdge = std::min(std::fabs(dx) > 1e-3f ? kTileHalf / std::fabs(dx) : 1e9f,
                                  std::fabs(dz) > 1e-3f ? kTileHalf / std::fabs(dz) : 1e9f);
    CVector3 rotation{};
    leader->GetRotation(rotation);
    const float t = toEdge - kShortOfEdge;
    PutSoldier(kLeader, CVector3{kStartTileX + dx * t, 1000.0f, kStartTileZ + dz * t}, 0.0f, rotation.y);
    v.placed = true;
  }
  if (v.placed && v.inPlayFrames == 70) {
    v.read = ReadBackBuffer(&v.rgb, &v.width, &v.height);
    QuitGame();
  }
}

}  // namespace

TEST_F(Mission1Run, TheViewShowsTheGroundBeyondTheEdgeOfTheTileTheCameraStandsOn) {
  // The intro skipped, the briefing left, the opening skipped: play.
  std::string script;
  for (const auto& [frame, key] : {std::pair<int, const char*>{60, "space"}, {150, "Return"}, {250, "space"}})
    script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
  g_edgeView = TileEdgeView{};
  SetEveryFrameHook(&WatchTheTileEdge);
  // (The boxes of data other parts still owe are the first test's to judge.)
  RunProgram({.commandLine = "-d Mission1.dll", .script = script, .frames = 600, .pluginFolder = HALBERD_PROGRAM_DIR});
  SetEveryFrameHook(nullptr);
  ASSERT_TRUE(g_edgeView.placed) << "play came, " << g_edgeView.inPlayFrames << " frames";
  ASSERT_TRUE(g_edgeView.read);
  ASSERT_EQ(g_edgeView.rgb.size(), static_cast<std::size_t>(g_edgeView.width) * g_edgeView.height * 3);
  // Below the horizon, between the squad's cards and the ammunition count:
  // the grass (green over blue), and the leader standing on it; where
  // nothing is drawn the night's dark blue clear colour shows (blue over
  // green).
  const TileEdgeView& v = g_edgeView;
  int bare = 0, count = 0;
  for (int y = v.height * 9 / 20; y < v.height * 17 / 20; y += 3)
    for (int x = v.width / 4; x < v.width * 3 / 4; x += 3) {
      const std::uint8_t* p = &v.rgb[(static_cast<std::size_t>(y) * v.width + x) * 3];
      ++count;
      if (p[1] <= p[2]) ++bare;
    }
  ASSERT_GT(count, 1000);
  EXPECT_LT(bare, count / 20) << bare << " of " << count << " pixels below the horizon are not the ground";
}
