// The whole program headless, driven by recorded input scripts: from the
// front screen through the options and controls screens to the key bindings,
// where FORWARD is captured as Q and leaving writes "current.key"; the next
// run on the units level reads the file back: Q walks the player's soldier
// and W no longer does.  With cheat mode the screen also takes a game
// controller's stick for FORWARD (its pair, BACKWARD, takes the other half),
// a controller button and the middle mouse button for STANCE; the next run
// plays with them.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "control/bindings/control_mapper.h"
#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_manager.h"
#include "platform/win32/library.h"
#include "menus/screens/key_bind_actions.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/game_start_fixture.h"
#include "units/soldier/grunt.h"

namespace {

// What the last frame showed.
struct BindingRunSeen {
  bool seen = false;
  int screen = -1;
  InputBindingCode forward = kNoBinding;
  CVector3 soldier{};
  bool hasSoldier = false;
};
BindingRunSeen g_bindingRunSeen;

void LookAtTheBindingRun() {
  BindingRunSeen& s = g_bindingRunSeen;
  s.seen = true;
  s.screen = ScreenId;
  if (g_ControlMapper != nullptr) s.forward = g_ControlMapper->GetBinding(0, 0, FORWARD);
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p != nullptr && p->Soldier != nullptr) {
    s.hasSoldier = true;
    s.soldier = p->Soldier->GetPosition();
  }
}

// Where the player's soldier stands when the level starts.
constexpr float kBindRunSoldierX = -300.0f, kBindRunSoldierZ = -1000.0f;
float DistanceFromStart(const CVector3& p) { return std::hypot(p.x - kBindRunSoldierX, p.z - kBindRunSoldierZ); }

class KeyBindingsRun : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    std::filesystem::remove("current.key");
    // Nothing here reads a drawn picture: only the last frame is drawn.
    SkipUnseenFrames(true);
  }
  void TearDown() override {
    // The data folder is shared by the program's tests: the defaults again.
    std::filesystem::remove("current.key");
    GameStart::TearDown();
  }
  // The clocks run by the script's frames, 33 ms each (see
  // SetInputScriptFrameTime): the screens' zooms, the loading show and the
  // soldier's walk take the same frames on any machine, however fast or slow
  // it draws, and no real time.
  void Run(const char* commandLine, const std::string& script, int frames) {
    g_bindingRunSeen = BindingRunSeen{};
    RunScripted(commandLine, script, frames, kTestFrameMs, &LookAtTheBindingRun);
    ASSERT_TRUE(g_bindingRunSeen.seen);
  }
};

constexpr InputBindingCode kBindRunKeyQ = MakeBinding(BINDING_KEY, 16);

// "current.key" as the key-binding screen leaves it after FORWARD was given Q
// (the screen's own rule for a captured key, and the mapper's save).
void WriteCurrentKeyWithForwardOnQ() {
  CControlMapper mapper;
  ASSERT_TRUE(mapper.Init(1, kBindingSlots, kInputActionCount));
  ASSERT_TRUE(mapper.LoadBindings("default.key", 0));
  ApplyCapturedCode(mapper, 0, 0, kBindRunKeyQ);
  ASSERT_EQ(mapper.GetBinding(0, 0, FORWARD), kBindRunKeyQ);
  ASSERT_TRUE(mapper.SaveBindings("current.key", 0));
}

TEST_F(KeyBindingsRun, TheNextRunReadsCurrentKeyAndQWalksTheSoldier) {
  ASSERT_NO_FATAL_FAILURE(WriteCurrentKeyWithForwardOnQ());
  Run("-d Units.loa", "5 keydown Q\n", 60);
  EXPECT_EQ(g_bindingRunSeen.forward, kBindRunKeyQ);
  ASSERT_TRUE(g_bindingRunSeen.hasSoldier);
  EXPECT_GT(DistanceFromStart(g_bindingRunSeen.soldier), 50.0f);
}

TEST_F(KeyBindingsRun, TheNextRunReadsCurrentKeyAndWNoLongerWalksTheSoldier) {
  ASSERT_NO_FATAL_FAILURE(WriteCurrentKeyWithForwardOnQ());
  Run("-d Units.loa", "5 keydown W\n", 60);
  EXPECT_EQ(g_bindingRunSeen.forward, kBindRunKeyQ);
  ASSERT_TRUE(g_bindingRunSeen.hasSoldier);
  EXPECT_LT(DistanceFromStart(g_bindingRunSeen.soldier), 1.0f);
}

// The front end's keys, one every 80 frames of 33 ms (each screen change has
// played out by then): Down, Down to the options (past multiplayer, offered
// since the multiplayer level lies beside the program), Enter; Down,
// Down to the controls, Enter; Enter on the key bindings; Enter captures for
// FORWARD, Q; Escape goes back, writing the file.
std::string FrontEndToKeyBindingsScript() {
  std::string script;
  int frame = 10;
  for (const char* key : {"Down", "Down", "Return", "Down", "Down", "Return", "Return", "Return", "Q", "Escape"}) {
    script += std::to_string(frame) + " keydown " + key + "\n" + std::to_string(frame + 2) + " keyup " + key + "\n";
    frame += 80;
  }
  return script;
}

TEST_F(KeyBindingsRun, TheScreenReachedFromTheFrontEndWritesQForForwardAndTheNextRunWalksWithIt) {
  Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
  Run("-f -d", FrontEndToKeyBindingsScript(), 820);
  Win32AddLibraryFolder(nullptr);
  EXPECT_EQ(g_bindingRunSeen.screen, 31);
  EXPECT_EQ(g_bindingRunSeen.forward, kBindRunKeyQ);
  std::ifstream file("current.key", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("FORWARD,0=KEY_Q\r\n"), std::string::npos);
  Run("-d Units.loa", "5 keydown Q\n", 60);
  EXPECT_EQ(g_bindingRunSeen.forward, kBindRunKeyQ);
  ASSERT_TRUE(g_bindingRunSeen.hasSoldier);
  EXPECT_GT(DistanceFromStart(g_bindingRunSeen.soldier), 50.0f);
}

// What each frame of a run showed of the player's soldier.
struct BoundFrame {
  bool hasSoldier = false;
  float x = 0.0f, z = 0.0f;
  int stance = -1;
  std::uint32_t controllerFlags = 0;
};
std::vector<BoundFrame> g_boundFrames;

void WatchTheBoundSoldier(int frame) {
  if (frame < 0) return;
  if (g_boundFrames.size() <= static_cast<std::size_t>(frame)) g_boundFrames.resize(static_cast<std::size_t>(frame) + 1);
  BoundFrame& f = g_boundFrames[static_cast<std::size_t>(frame)];
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr) return;
  f.controllerFlags = p->controllerFlags;
  if (p->Soldier == nullptr) return;
  f.hasSoldier = true;
  const CVector3 at = p->Soldier->GetPosition();
  f.x = at.x;
  f.z = at.z;
  f.stance = p->Soldier->stance;
}

float Moved(int from, int to) {
  const BoundFrame& a = g_boundFrames[static_cast<std::size_t>(from)];
  const BoundFrame& b = g_boundFrames[static_cast<std::size_t>(to)];
  return std::hypot(b.x - a.x, b.z - a.z);
}

// The front end with cheat mode (the key-binding screen lists and captures
// the game controller's inputs) to the key bindings: the stick pushed right
// for FORWARD's controller row, controller button 14 for STANCE's, the
// middle mouse button on STANCE's key row; Escape writes the file.
std::string CapturesOfEveryDeviceScript() {
  std::string script = "5 padattach 0\n";
  int frame = 10;
  auto key = [&](const char* name, int after) {
    script += std::to_string(frame) + " keydown " + name + "\n" + std::to_string(frame + 2) + " keyup " + name + "\n";
    frame += after;
  };
  auto line = [&](const std::string& what, int after) {
    script += std::to_string(frame) + " " + what + "\n";
    frame += after;
  };
  // Front screen: past multiplayer to the options; past the cheat row, the
  // two volumes to the controls; the key bindings.
  for (const char* k : {"Down", "Down"}) key(k, 20);
  key("Return", 80);
  for (const char* k : {"Down", "Down", "Down"}) key(k, 20);
  key("Return", 80);
  key("Return", 80);
  // Page 0's rows: FORWARD's key and controller rows, then BACKWARD's, the
  // turns', the side steps', WALK's key and STANCE's two.
  key("Down", 20);  // FORWARD's controller row
  key("Return", 20);
  line("padaxis 0 X 1", 2);
  line("padaxis 0 X 0", 40);
  for (int i = 0; i < 13; ++i) key("Down", 20);  // STANCE's controller row
  key("Return", 20);
  line("padbutton 0 14 1", 2);
  line("padbutton 0 14 0", 40);
  key("Up", 20);  // STANCE's key row
  key("Return", 20);
  line("mousedown 2", 2);
  line("mouseup 2", 40);
  key("Escape", 80);
  return script;
}

TEST_F(KeyBindingsRun, AStickWithItsPairAControllerButtonAndAMouseButtonAreCapturedAndTheNextRunPlaysWithThem) {
  Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
  const std::string captures = CapturesOfEveryDeviceScript();
  Run("-f -d -x", captures, 1100);
  Win32AddLibraryFolder(nullptr);
  EXPECT_EQ(g_bindingRunSeen.screen, 31);
  // The file the screen wrote, read as the next run reads it.
  CControlMapper mapper;
  ASSERT_TRUE(mapper.Init(1, kBindingSlots, kInputActionCount));
  ASSERT_TRUE(mapper.LoadBindings("default.key", 0));
  ASSERT_TRUE(mapper.LoadBindings("current.key", 0));
  EXPECT_EQ(mapper.GetBinding(0, 1, FORWARD), 0x10003) << "the stick's left half";
  EXPECT_EQ(mapper.GetBinding(0, 1, BACKWARD), 0x10004) << "its pair takes the right half";
  EXPECT_EQ(mapper.GetBinding(0, 1, STANCE), MakeBinding(BINDING_JOY_BUTTON, 14));
  EXPECT_EQ(mapper.GetBinding(0, 2, STANCE), MakeBinding(BINDING_MOUSE_BUTTON, 2));
  EXPECT_EQ(mapper.GetBinding(0, 0, FORWARD), MakeBinding(BINDING_KEY, 17)) << "W stays";

  // The next run: the controller is there when the level starts.
  g_boundFrames.clear();
  SetEveryFrameHook(&WatchTheBoundSoldier);
  Run("-d Units.loa",
      "0 padattach 0\n"
      "10 padaxis 0 X -1\n40 padaxis 0 X 0\n"       // the new stick half: forward
      "60 padaxis 0 Y -1\n90 padaxis 0 Y 0\n"       // the old one: nothing
      "110 padbutton 0 14 1\n112 padbutton 0 14 0\n"  // the button: the stance
      "160 mousedown 2\n162 mouseup 2\n",             // the middle button: back again
      200);
  SetEveryFrameHook(nullptr);
  ASSERT_GE(g_boundFrames.size(), 199u);
  ASSERT_TRUE(g_boundFrames[9].hasSoldier);
  EXPECT_NE(g_boundFrames[9].controllerFlags & CONTROLLER_JOYSTICK, 0u) << "the controller plays";
  EXPECT_GT(Moved(9, 55), 50.0f) << "the stick's new half walks him";
  EXPECT_LT(Moved(55, 105), 1.0f) << "the old half does nothing";
  EXPECT_NE(g_boundFrames[150].stance, g_boundFrames[105].stance) << "the controller's button changes his stance";
  EXPECT_NE(g_boundFrames[195].stance, g_boundFrames[150].stance) << "the middle button changes it back";
  EXPECT_EQ(g_boundFrames[195].stance, g_boundFrames[105].stance);
}

}  // namespace
