// The player movement step: how much a local player's turn control turns
// the soldier in one frame (keys, a pad's stick by its square, the mouse as
// it moved), when it does not turn him at all, and the turn into a wall
// that an aiming soldier does not make.  A virtual pad's stick, read through
// the game window, the input object and the demo bindings, turns him by its
// square or linearly as the player's response word says.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "control/bindings/control_mapper.h"
#include "control/input/input_window_fixture.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "platform/dinput8/virtual_controller.h"
#include "foundation/maths/angles.h"
#include "menus/screens/screen_manager.h"
#include "units/soldier/grunt.h"
#include "units/soldier/soldier_state_tables.h"
#include "units/units_test_world.h"

namespace {

constexpr float kFrame = 0.1f;

class GruntPlayerMoveTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    savedScreen_ = ScreenId;
    ScreenId = 14;
    CTimer::State s;
    clock_.SaveState(&s);
    s.frameTime = kFrame;
    clock_.RestoreState(s);
  }
  void TearDown() override {
    ScreenId = savedScreen_;
    g_LocalPlayers.RemoveAll();
    UnitsTestWorld::TearDown();
  }
  // The record is reused from case to case: no word of the last one stays.
  static void Clear(CLocalPlayer* p) {
    p->TurnAxis = 0.0f;
    p->keyUsed = p->mouseMoved = p->RadioWord = 0;
    p->mouseSquaredResponse = 1;
    p->InventoryPopup = p->GiveTakePopup = p->VehiclePopup = p->OrderPopup = 0;
    p->ControlMode = CONTROL_STEER;
  }
  int savedScreen_ = 0;
};

// One frame of the step from heading 100 in a state, with the player's
// control set by the case: the heading it ends at.
TEST_F(GruntPlayerMoveTest, TheTurnIsTheStatesRateTimesTheFrameTimesTheControl) {
  struct Case {
    const char* what;
    int state;
    std::function<void(CLocalPlayer*)> control;
    float turned;  // degrees, signed
  };
  const auto keys = [](float x) {
    return [x](CLocalPlayer* p) {
      p->TurnAxis = x;
      p->keyUsed = 1;
    };
  };
  const auto stick = [](float x, int squared) {
    return [x, squared](CLocalPlayer* p) {
      p->TurnAxis = x;
      p->mouseSquaredResponse = squared;
    };
  };
  const auto mouse = [](float x) {
    return [x](CLocalPlayer* p) {
      p->TurnAxis = x;
      p->mouseMoved = 1;
    };
  };
  const Case cases[] = {
      {"right key, standing", MS_STAND_PLAYER, keys(1.0f), 13.5f},
      {"left key, standing", MS_STAND_PLAYER, keys(-1.0f), -13.5f},
      {"left key while walking", MS_WALK, keys(-1.0f), -13.5f},
      {"right key, lying: the crawl's rate", MS_PRONE, keys(1.0f), 4.455f},
      {"half a stick: its square", MS_STAND_PLAYER, stick(0.5f, 1), 3.375f},
      {"half a stick left: the square keeps the sign", MS_STAND_PLAYER, stick(-0.5f, 1), -3.375f},
      {"half a stick, squared response off", MS_STAND_PLAYER, stick(0.5f, 0), 6.75f},
      {"the mouse: as it moved", MS_STAND_PLAYER, mouse(0.5f), 6.75f},
      {"turning left on the spot, right asked: no turn", MS_STAND_TURN_LEFT, keys(1.0f), 0.0f},
      {"turning left on the spot, left asked", MS_STAND_TURN_LEFT, keys(-1.0f), -13.5f},
      {"kneeling, turning right, left asked: no turn", MS_KNEEL_TURN_RIGHT, keys(-1.0f), 0.0f},
      {"a whole-body state has no turn rate", MS_PRESS_SWITCH, keys(1.0f), 0.0f},
      {"no control", MS_STAND_PLAYER, keys(0.0f), 0.0f},
      {"pointer mode: the mouse turns", MS_STAND_PLAYER,
       [](CLocalPlayer* p) {
         p->TurnAxis = -0.5f;
         p->mouseMoved = 1;
         p->RadioWord = 1;
       },
       -6.75f},
      {"pointer mode: keys do not", MS_STAND_PLAYER,
       [](CLocalPlayer* p) {
         p->TurnAxis = 1.0f;
         p->keyUsed = 1;
         p->RadioWord = 1;
       },
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = MakePlayerSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    s->movementState = c.state;
    Clear(s->player);
    c.control(s->player);
    CVector3 rotation{0.0f, 100.0f, 0.0f};
    s->PlayerMovementStep(&rotation);
    EXPECT_NEAR(AngleDifference(100.0f, rotation.y), c.turned, 1e-3f);
    EXPECT_GE(rotation.y, 0.0f);
    EXPECT_LT(rotation.y, 360.0f);
    g_LocalPlayers.RemoveAll();
    s->player = nullptr;
  }
}

// Off the game screen, with a pop-up open, or left to the AI, the control
// turns nothing; a turn through north comes out within 0 to 360.
TEST_F(GruntPlayerMoveTest, NoTurnOffTheGameScreenOrWithAPopUpOpen) {
  struct Case {
    const char* what;
    int screen;
    std::function<void(CLocalPlayer*)> set;
    float from, turned;
  };
  const Case cases[] = {
      {"on the game screen, through north", 14, [](CLocalPlayer*) {}, 5.0f, -13.5f},
      {"another screen", 5, [](CLocalPlayer*) {}, 100.0f, 0.0f},
      {"the inventory pop-up", 14, [](CLocalPlayer* p) { p->InventoryPopup = 1; }, 100.0f, 0.0f},
      {"the order pop-up", 14, [](CLocalPlayer* p) { p->OrderPopup = 1; }, 100.0f, 0.0f},
      {"left to the AI", 14, [](CLocalPlayer* p) { p->ControlMode = CONTROL_AI; }, 100.0f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = MakePlayerSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    s->movementState = MS_STAND_PLAYER;
    Clear(s->player);
    s->player->TurnAxis = -1.0f;
    s->player->keyUsed = 1;
    c.set(s->player);
    ScreenId = c.screen;
    CVector3 rotation{0.0f, c.from, 0.0f};
    s->PlayerMovementStep(&rotation);
    EXPECT_NEAR(AngleDifference(c.from, rotation.y), c.turned, 1e-3f);
    EXPECT_GE(rotation.y, 0.0f);
    EXPECT_LT(rotation.y, 360.0f);
    ScreenId = 14;
    g_LocalPlayers.RemoveAll();
    s->player = nullptr;
  }
}

// The view probe found a wall 10 units from the head, due north (heading 0)
// of a soldier facing 30: aiming, he does not turn towards it, but away from
// it he does; not aiming, or with the wall 20 away, he turns either way.
TEST_F(GruntPlayerMoveTest, AnAimingSoldierDoesNotTurnIntoAWallAtHisHead) {
  struct Case {
    const char* what;
    bool aiming;
    float wallDistance;
    float control;
    float turned;
  };
  const Case cases[] = {
      {"aiming, towards the wall", true, 10.0f, -1.0f, 0.0f},
      {"aiming, away from the wall", true, 10.0f, 1.0f, 13.5f},
      {"not aiming, towards the wall", false, 10.0f, -1.0f, -13.5f},
      {"aiming, the wall 20 away", true, 20.0f, -1.0f, -13.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = MakePlayerSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    s->movementState = MS_STAND_PLAYER;
    s->upperBodyState = c.aiming ? UB_AIMING : UB_LOWERED;
    s->lookAtLimit = c.wallDistance;
    s->viewProbe.pushOut = CVector3{0.0f, 0.0f, -1.0f};  // from the wall back to the head
    Clear(s->player);
    s->player->TurnAxis = c.control;
    s->player->keyUsed = 1;
    CVector3 rotation{0.0f, 30.0f, 0.0f};
    s->PlayerMovementStep(&rotation);
    EXPECT_NEAR(AngleDifference(30.0f, rotation.y), c.turned, 1e-3f);
    g_LocalPlayers.RemoveAll();
    s->player = nullptr;
  }
}

// The same soldier steered with a virtual pad's left stick, read through the
// game window, the input object and the bindings the build installs for the
// program (the stick's halves are the turn left and right actions), one
// frame each case.
class GruntPadTurnTest : public UnitsTestWorld, protected InputWindow {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    Open();
    if (HasFatalFailure()) return;
    g_ControlMapper = new CControlMapper();
    g_ControlMapper->Init(kBindingRows, kBindingSlots, kInputActionCount);
    const std::string bindings = std::string(UNITS_DATA_DIR) + "default.key";
    for (int row = 0; row < kBindingRows; ++row) ASSERT_TRUE(g_ControlMapper->LoadBindings(bindings.c_str(), row));
    savedScreen_ = ScreenId;
    ScreenId = 14;
    CTimer::State s;
    clock_.SaveState(&s);
    s.frameTime = kFrame;
    clock_.RestoreState(s);
    g_LocalPlayers.RemoveAll();
    pad_ = AttachVirtualController();
    ASSERT_GT(pad_, 0);
    PadFrame();
  }
  void TearDown() override {
    g_LocalPlayers.RemoveAll();
    delete g_ControlMapper;
    g_ControlMapper = nullptr;
    ScreenId = savedScreen_;
    Close();
    UnitsTestWorld::TearDown();
  }
  // One frame of input as the game runs it: the window's messages and the
  // pads polled, the players' sampling, the end of the frame.
  void PadFrame() {
    BeginFrame();
    g_LocalPlayers.UpdateAll();
    EndFrame();
  }
  // The pad's raw position that reads as `whole` past its dead zone.
  static float PadStickFor(float whole) {
    const float magnitude = 0.4f + 0.6f * std::fabs(whole);
    return whole < 0 ? -magnitude : magnitude;
  }
  int savedScreen_ = 0;
  int pad_ = 0;
};

TEST_F(GruntPadTurnTest, HalfTheStickTurnsAtAQuarterOfTheRateSquaredAndAtHalfLinear) {
  struct Case {
    const char* what;
    float stick;   // the stick's deflection past its dead zone (right positive)
    int squared;   // the player's square-response word
    float share;   // of the state's turn rate
  };
  const Case cases[] = {
      {"the whole stick right, squared", 1.0f, 1, 1.0f},
      {"the whole stick left, linear", -1.0f, 0, -1.0f},
      {"half right, squared: a quarter", 0.5f, 1, 0.25f},
      {"half left, squared: a quarter, the sign kept", -0.5f, 1, -0.25f},
      {"half right, linear: a half", 0.5f, 0, 0.5f},
      {"half left, linear: a half", -0.5f, 0, -0.5f},
      {"under the stick's turn threshold: none", 0.25f, 1, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = MakePlayerSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(g_LocalPlayers.Count(), 1);
    s->movementState = MS_STAND_PLAYER;
    s->player->mouseSquaredResponse = c.squared;
    ASSERT_TRUE(SetVirtualControllerAxis(pad_, VirtualAxis::X, PadStickFor(c.stick)));
    PadFrame();
    ASSERT_NE(s->player->controllerFlags & CONTROLLER_JOYSTICK, 0u) << "the only player has the pad";
    EXPECT_EQ(s->player->keyUsed, 0);
    EXPECT_EQ(s->player->mouseMoved, 0);
    CVector3 rotation{0.0f, 100.0f, 0.0f};
    s->PlayerMovementStep(&rotation);
    EXPECT_NEAR(AngleDifference(100.0f, rotation.y), 135.0f * kFrame * c.share, 1e-3f);
    ASSERT_TRUE(SetVirtualControllerAxis(pad_, VirtualAxis::X, 0.0f));
    PadFrame();
    g_LocalPlayers.RemoveAll();
    s->player = nullptr;
  }
}

}  // namespace
