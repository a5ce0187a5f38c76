// The program started on the first mission ("-d Mission1.dll" on the built-in
// command line): the mission's plug-in is bound from beside the program, its
// level loads from the mission's catalog and the frames run.  The only
// message boxes on the way are the ones of data other parts of the game
// still owe (animation files and stats rows' models that no tool makes yet,
// the four level templates); none names a file of the mission's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/program/game_start_fixture.h"
#include "shell/program/startup_trace.h"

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

}  // namespace
