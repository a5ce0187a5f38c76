// The whole program headless on the units level, driven by recorded input
// scripts through the pause screen to the options, controls and mouse
// screens and back into play: the same mouse motion turns the player's
// soldier twice as far once the sideways speed is at its quickest, and the
// same way in the first-person view once the mouse is inverted (inverting
// turns the view's up and down round, not its left and right); the
// controls screen's device row hands the soldier to a game controller (the
// keyboard no longer walks him, the stick does, and the controller's buttons
// lead back out of the menus), and when the controller goes the keyboard
// walks him again.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "menus/screens/screen_manager.h"
#include "shell/frame/unseen_frames.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/soldier/grunt.h"
#include "world/objects/chlo_manager.h"

namespace {

// What one frame showed.
struct ControlsFrame {
  int screen = -1;
  bool hasSoldier = false;
  float x = 0.0f, z = 0.0f, heading = 0.0f;
  std::uint32_t controllerFlags = 0;
  float xDivisor = 0.0f;
  int inverted = -1;
};
std::vector<ControlsFrame> g_controlsFrames;

void WatchTheControls(int frame) {
  if (frame < 0) return;
  if (g_controlsFrames.size() <= static_cast<std::size_t>(frame))
    g_controlsFrames.resize(static_cast<std::size_t>(frame) + 1);
  ControlsFrame& f = g_controlsFrames[static_cast<std::size_t>(frame)];
  f.screen = ScreenId;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr) return;
  f.controllerFlags = p->controllerFlags & (CONTROLLER_KEYBOARD_MOUSE | CONTROLLER_JOYSTICK);
  f.xDivisor = p->mouseXDivisor;
  f.inverted = p->invertMouse;
  if (p->Soldier == nullptr) return;
  f.hasSoldier = true;
  const CVector3 at = p->Soldier->GetPosition();
  f.x = at.x;
  f.z = at.z;
  CVector3 rotation{};
  p->Soldier->GetRotation(rotation);
  f.heading = rotation.y;
}

// An input script written in steps: a key pressed for two frames, then a
// pause long enough for any screen change it starts to play out.
class ScriptSteps {
 public:
  explicit ScriptSteps(int first) : frame_(first) {}
  int Frame() const { return frame_; }
  // A frame to look at what the steps so far led to: a few before the next
  // step (the watch's count of frames runs a frame or so behind the script's).
  int Settled() const { return frame_ - 5; }
  void Line(const std::string& what) { text_ += std::to_string(frame_) + " " + what + "\n"; }
  void Skip(int frames) { frame_ += frames; }
  void Key(const char* key, int after = kScreenChange) {
    Line(std::string("keydown ") + key);
    text_ += std::to_string(frame_ + 2) + " keyup " + key + "\n";
    frame_ += after;
  }
  void PadButton(int button, int after = kScreenChange) {
    Line("padbutton 0 " + std::to_string(button) + " 1");
    text_ += std::to_string(frame_ + 2) + " padbutton 0 " + std::to_string(button) + " 0\n";
    frame_ += after;
  }
  // The same sideways mouse motion every frame for 12 frames, then 12
  // frames to come to rest; answers the frames before and after.
  std::pair<int, int> MouseRight(int dx) {
    const int before = frame_ - 1;
    for (int i = 0; i < 12; ++i) {
      Line("mousemove 400 300 " + std::to_string(dx) + " 0");
      ++frame_;
    }
    frame_ += 12;
    return {before, frame_ - 1};
  }
  // A key or the stick held for 30 frames, then 10 to stop.
  std::pair<int, int> Hold(const std::string& down, const std::string& up) {
    const int before = frame_ - 1;
    Line(down);
    frame_ += 30;
    Line(up);
    frame_ += 10;
    return {before, frame_ - 1};
  }
  const std::string& Text() const { return text_; }

  static constexpr int kScreenChange = 50;
  static constexpr int kRowMove = 10;

 private:
  int frame_;
  std::string text_;
};

class ControlsSettingsRun : public UnitsLevelRun {
 protected:
  // At peace: a mate's fire at a guard would cross the walks below.
  void Run(const ScriptSteps& steps) {
    g_controlsFrames.clear();
    atPeace_ = true;
    // The runs read no drawn picture: only the last frame is drawn.
    SkipUnseenFrames(true);
    RunUnitsLevel(steps.Text(), steps.Frame() + 5, WatchTheControls, nullptr);
    ASSERT_GE(g_controlsFrames.size(), static_cast<std::size_t>(steps.Frame()));
  }
  static const ControlsFrame& At(int frame) { return g_controlsFrames[static_cast<std::size_t>(frame)]; }
  // How far the soldier turned (degrees, signed) and walked between two frames.
  static float Turned(std::pair<int, int> span) {
    return std::remainder(At(span.second).heading - At(span.first).heading, 360.0f);
  }
  static float Walked(std::pair<int, int> span) {
    return std::hypot(At(span.second).x - At(span.first).x, At(span.second).z - At(span.first).z);
  }
};

// From play through the pause screen to the mouse screen.  The cursor goes
// to the window's corner first (no motion), where it points at no menu row.
// The controls screen keeps its selection between visits (it is laid out
// once): the second time it is on the mouse row already.
void ToTheMouseScreen(ScriptSteps& s, bool again = false) {
  s.Line("mousemove 1 1 0 0");
  s.Skip(2);
  s.Key("Escape");  // pause
  s.Key("Return");  // options
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Return");  // controls
  if (!again) s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Return");  // mouse
}

// Back from the mouse screen into play.
void BackToPlay(ScriptSteps& s) {
  s.Key("Escape");  // controls
  s.Key("Escape");  // options
  s.Key("Escape");  // pause
  s.Key("Escape");  // play
}

TEST_F(ControlsSettingsRun, TheMouseSpeedAndInversionChangeTheSoldiersTurnForTheSameMotion) {
  ScriptSteps s(20);
  const auto plain = s.MouseRight(15);
  // The sideways speed to its quickest (divisor 100): the arrow held.
  ToTheMouseScreen(s);
  const int onMouseScreen = s.Settled();
  s.Line("keydown Right");
  s.Skip(300);
  s.Line("keyup Right");
  s.Skip(ScriptSteps::kRowMove);
  BackToPlay(s);
  const int quick = s.Settled();
  const auto quicker = s.MouseRight(15);
  // Into the soldier's eyes (the right button); the same motion there.
  s.Line("mousedown 1");
  s.Skip(2);
  s.Line("mouseup 1");
  s.Skip(20);
  const auto eyes = s.MouseRight(5);
  // The mouse inverted (two rows down from the sideways speed, where the
  // mouse screen was left, one step right), back into play.
  ToTheMouseScreen(s, true);
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Right", ScriptSteps::kRowMove);
  BackToPlay(s);
  const int invertedAt = s.Settled();
  const auto eyesInverted = s.MouseRight(5);
  ASSERT_NO_FATAL_FAILURE(Run(s));

  EXPECT_EQ(At(onMouseScreen).screen, 32) << "the script reached the mouse screen";
  EXPECT_EQ(At(quick).screen, 14) << "and came back into play";
  EXPECT_FLOAT_EQ(At(quick).xDivisor, 100.0f);
  EXPECT_EQ(At(invertedAt).inverted, 1);
  EXPECT_EQ(At(invertedAt).screen, 14);
  ASSERT_TRUE(At(plain.first).hasSoldier);
  const float plainTurn = Turned(plain), quickTurn = Turned(quicker);
  const float eyesTurn = Turned(eyes), invertedTurn = Turned(eyesInverted);
  SCOPED_TRACE(::testing::Message() << "turns " << plainTurn << " " << quickTurn << " " << eyesTurn << " "
                                    << invertedTurn);
  EXPECT_GT(std::fabs(plainTurn), 5.0f) << "the motion turns the soldier";
  // Half the divisor: twice the turn for the same motion, the same way.
  EXPECT_NEAR(quickTurn / plainTurn, 2.0f, 0.3f);
  // Inverted, the first-person view still turns him the same way.
  EXPECT_GT(std::fabs(eyesTurn), 2.0f);
  EXPECT_GT(eyesTurn * invertedTurn, 0.0f);
  EXPECT_NEAR(std::fabs(invertedTurn), std::fabs(eyesTurn), 0.35f * std::fabs(eyesTurn));
}

TEST_F(ControlsSettingsRun, TheDeviceRowHandsTheSoldierToAGameControllerAndTheKeyboardComesBackWhenItGoes) {
  ScriptSteps s(10);
  s.Line("padattach 0");
  s.Skip(10);
  const auto keyboardWalk = s.Hold("keydown W", "keyup W");
  s.Key("Escape");  // pause
  s.Key("Return");  // options
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Return");  // controls
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Down", ScriptSteps::kRowMove);
  s.Key("Right", ScriptSteps::kRowMove);  // the game controller
  const int switched = s.Settled();
  // The keyboard's back key does nothing now; the controller's back button
  // leads out and its start button ends the pause.
  s.Key("Escape");
  const int afterEscape = s.Settled();
  s.PadButton(1);  // options
  s.PadButton(1);  // pause
  s.PadButton(7);  // play
  const int inPlay = s.Settled();
  const auto keyboardStill = s.Hold("keydown W", "keyup W");
  const auto stickWalk = s.Hold("padaxis 0 Y -1", "padaxis 0 Y 0");
  // The controller goes: the keyboard walks him again.
  s.Line("paddetach 0");
  s.Skip(10);
  const int detached = s.Settled();
  const auto keyboardAgain = s.Hold("keydown W", "keyup W");
  ASSERT_NO_FATAL_FAILURE(Run(s));

  ASSERT_TRUE(At(keyboardWalk.first).hasSoldier);
  EXPECT_GT(Walked(keyboardWalk), 50.0f) << "W walks him at first";
  EXPECT_EQ(At(switched).screen, 31);
  EXPECT_EQ(At(switched).controllerFlags, CONTROLLER_JOYSTICK);
  EXPECT_EQ(At(afterEscape).screen, 31) << "the keyboard no longer reaches the menus";
  EXPECT_EQ(At(inPlay).screen, 14) << "the controller's buttons led back into play";
  EXPECT_LT(Walked(keyboardStill), 1.0f) << "W no longer walks him";
  EXPECT_GT(Walked(stickWalk), 50.0f) << "the stick does";
  EXPECT_EQ(At(detached).controllerFlags, CONTROLLER_KEYBOARD_MOUSE);
  EXPECT_GT(Walked(keyboardAgain), 50.0f) << "W walks him again once the controller has gone";
}

// The options of a mission end with the squad names row: it opens the
// squad-name editor (pseudo screen 11) with a row for each squad soldier,
// filled with his names; a name typed over the first row's and accepted is
// that soldier's from then on, and the editor returns to the options.
std::vector<std::string> g_namesAtEnd;
void NamesAtTheEnd() {
  g_namesAtEnd.clear();
  for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr; o = o->Next)
    g_namesAtEnd.emplace_back(static_cast<CHLOGrunt*>(o)->GetName());
}

TEST_F(ControlsSettingsRun, TheSquadNamesRowOpensTheEditorAndATypedNameIsTheSoldiers) {
  ScriptSteps s(20);
  s.Line("mousemove 1 1 0 0");
  s.Skip(2);
  s.Key("Escape");  // pause
  s.Key("Return");  // options
  for (int i = 0; i < 3; ++i) s.Key("Down", ScriptSteps::kRowMove);
  const int onTheRow = s.Settled();
  s.Key("Return");  // the editor
  const int inTheEditor = s.Settled();
  for (int i = 0; i < 16; ++i) s.Key("Backspace", 3);
  s.Line("text Zed");
  s.Skip(5);
  s.Key("Return");  // accepted: back to the options
  const int backInOptions = s.Settled();
  g_controlsFrames.clear();
  atPeace_ = true;
  RunUnitsLevel(s.Text(), s.Frame() + 5, WatchTheControls, &NamesAtTheEnd);
  ASSERT_GE(g_controlsFrames.size(), static_cast<std::size_t>(s.Frame()));
  EXPECT_EQ(At(onTheRow).screen, 4);
  EXPECT_EQ(At(inTheEditor).screen, 11);
  EXPECT_EQ(At(backInOptions).screen, 4);
  int renamed = 0;
  // The units level's soldiers go by one name (their second is empty), so
  // the first row's soldier is now called Zed alone, the others as before.
  for (const std::string& name : g_namesAtEnd) renamed += name == "Zed" ? 1 : 0;
  EXPECT_EQ(renamed, 1) << "one soldier is called Zed";
  EXPECT_EQ(g_namesAtEnd.size(), 4u);
}

}  // namespace

