// The whole program headless on the units level with the screen split
// between two local players (side by side, then stacked, as `--split` sets
// it): player 0 plays with the keyboard, player 1 with a pad.  Side by side
// there is one game controller, which serves player 1; stacked there are
// two, and player 1 plays with the second while the first serves nobody.
// The forward key walks player 0's soldier and not player 1's, and player
// 1's stick walks his soldier and not player 0's; each view follows its own
// soldier, so the walking player's view changes while the other view keeps
// most of its picture.  Each player leads a squad of his own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <cstdint>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "platform/win32/debug_output.h"
#include "render/device/render.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"

namespace {

// The frames of the scripts below: the pads come at 2; the chase cameras
// settle over the first second; W is held from 40 to 70, then player 1's
// stick is pushed forward from 80 to 125 (the soldier gathers speed from a
// stand, so the pad's walk is longer than the key's).
constexpr int kMarks[] = {39, 70, 79, 125};
constexpr int kMarkCount = 4;
constexpr const char* kOnePadScript =
    "2 padattach 0\n"
    "40 keydown W\n"
    "70 keyup W\n"
    "80 padaxis 0 Y -1\n"
    "125 padaxis 0 Y 0\n";
// Two pads: the second is player 1's; the first, whose stick is pushed to
// turn at the same time, is nobody's (had player 1 been given it, he would
// turn on the spot instead of walking).
constexpr const char* kTwoPadScript =
    "2 padattach 0\n"
    "2 padattach 1\n"
    "40 keydown W\n"
    "70 keyup W\n"
    "80 padaxis 1 Y -1\n"
    "80 padaxis 0 X 1\n"
    "125 padaxis 1 Y 0\n"
    "125 padaxis 0 X 0\n";

struct Look {
  CVector3 soldier[2]{};
  // The ids of the squad mates that follow each player's soldier.
  std::vector<int> followers[2];
  CVector3 camera[2]{};
  bool bothSteered = false;
  std::vector<std::uint8_t> picture;
  int width = 0, height = 0;
  int viewX[2] = {}, viewY[2] = {}, viewW[2] = {}, viewH[2] = {};
};

struct SplitRun {
  Look at[kMarkCount];
  int players = 0;
  int views = 0;
  bool seen = false;
};
SplitRun g_split;

// Player 1's soldier is taken 800 units east of where the level puts him
// (beside player 0's), out of the other player's view: walking
// forward, he would otherwise pass close before player 0's camera.
constexpr float kPlayerOneEast = 800.0f;

void WatchBothPlayers(int frame) {
  if (frame == 0) {
    CLocalPlayer* p = g_LocalPlayers.Get(1);
    if (p != nullptr && p->Soldier != nullptr && p->Soldier->Instance != nullptr) {
      CVector3 at = p->Soldier->GetPosition();
      at.x += kPlayerOneEast;
      p->Soldier->Instance->SetPosition(at, true);
    }
  }
  for (int m = 0; m < kMarkCount; ++m) {
    if (kMarks[m] != frame) continue;
    Look& look = g_split.at[m];
    look.bothSteered = true;
    for (int i = 0; i < 2; ++i) {
      CLocalPlayer* p = g_LocalPlayers.Get(i);
      if (p == nullptr || p->Soldier == nullptr) {
        look.bothSteered = false;
        continue;
      }
      look.soldier[i] = p->Soldier->GetPosition();
      if (const int c = g_MovieCamera->GetViewportCamera(i); c >= 0) look.camera[i] = g_MovieCamera->GetCameraRecord(c)->Position;
      const D3DVIEWPORT8* r = g_Render->GetViewportRecord(static_cast<DWORD>(i));
      look.viewX[i] = static_cast<int>(r->X);
      look.viewY[i] = static_cast<int>(r->Y);
      look.viewW[i] = static_cast<int>(r->Width);
      look.viewH[i] = static_cast<int>(r->Height);
    }
    look.bothSteered = look.bothSteered && g_LocalPlayers.Get(0)->Soldier != g_LocalPlayers.Get(1)->Soldier;
    for (int i = 0; i < 2 && look.bothSteered; ++i)
      for (CHLOGrunt* s : SquadSoldiers())
        if (s->leader == g_LocalPlayers.Get(i)->Soldier) look.followers[i].push_back(s->Id);
    ReadBackBuffer(&look.picture, &look.width, &look.height);
  }
}

void SplitLastFrame() {
  g_split.seen = true;
  g_split.players = g_LocalPlayers.Count();
  g_split.views = LastFrameViews();
}

float Walked(const Look& from, const Look& to, int player) {
  return std::hypot(to.soldier[player].x - from.soldier[player].x, to.soldier[player].z - from.soldier[player].z);
}

float CameraMoved(const Look& from, const Look& to, int view) {
  const CVector3 &a = from.camera[view], &b = to.camera[view];
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// The share of the pixels of view v (its rectangle at `to`) that changed
// visibly from one look to the other.
float ChangedShare(const Look& from, const Look& to, int v) {
  if (from.picture.size() != to.picture.size() || to.picture.empty()) return -1.0f;
  long changed = 0, all = 0;
  for (int y = to.viewY[v]; y < to.viewY[v] + to.viewH[v] && y < to.height; y += 2)
    for (int x = to.viewX[v]; x < to.viewX[v] + to.viewW[v] && x < to.width; x += 2) {
      const std::size_t i = (static_cast<std::size_t>(y) * to.width + x) * 3;
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(static_cast<int>(to.picture[i + c]) - from.picture[i + c]);
      ++all;
      if (d > 24) ++changed;
    }
  return all > 0 ? static_cast<float>(changed) / static_cast<float>(all) : -1.0f;
}

class SplitScreenRun : public UnitsLevelRun {
 protected:
  void SetUp() override {
    UnitsLevelRun::SetUp();
    saved_ = g_ViewportConfig;
  }
  void TearDown() override {
    g_ViewportConfig = saved_;
    UnitsLevelRun::TearDown();
  }
  void Run(int orientation) {
    g_split = SplitRun{};
    ApplySplitOption(orientation);
    // At peace: the fight's soldiers would run across the views.
    atPeace_ = true;
    RunUnitsLevel(orientation == 0 ? kOnePadScript : kTwoPadScript, 135, WatchBothPlayers, &SplitLastFrame);
    ASSERT_TRUE(g_split.seen);
  }
  CViewportConfig saved_;
};

TEST_F(SplitScreenRun, TheKeyboardWalksPlayerZerosSoldierAndThePadPlayerOnesInBothOrientations) {
  // Side by side with one pad, stacked with two.
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation == 0 ? "side by side" : "stacked");
    Run(orientation);
    ASSERT_EQ(g_split.players, 2);
    EXPECT_EQ(g_split.views, 2);
    for (const Look& look : g_split.at) ASSERT_TRUE(look.bothSteered) << "each player steers a soldier of his own";
    // Each player leads a squad of his own: of two players, the rifleman's
    // (player 0's) takes the heavy-weapons soldier, the sniper's (player
    // 1's) the combat engineer.
    EXPECT_EQ(g_split.at[0].followers[0], std::vector<int>{102});
    EXPECT_EQ(g_split.at[0].followers[1], std::vector<int>{103});
    const Look &beforeKeys = g_split.at[0], &afterKeys = g_split.at[1];
    const Look &beforePad = g_split.at[2], &afterPad = g_split.at[3];
    // The views tile the screen as the orientation says.
    EXPECT_EQ(afterKeys.viewX[1], orientation == 0 ? afterKeys.width / 2 : 0);
    EXPECT_EQ(afterKeys.viewY[1], orientation == 0 ? 0 : afterKeys.height / 2);
    // The keyboard is player 0's: his soldier walks, player 1's stays.
    EXPECT_GT(Walked(beforeKeys, afterKeys, 0), 50.0f);
    EXPECT_LT(Walked(beforeKeys, afterKeys, 1), 5.0f);
    // The one pad there is serves player 1; of two, the second does, and the
    // first moves nobody.
    EXPECT_GT(Walked(beforePad, afterPad, 1), 50.0f);
    EXPECT_LT(Walked(beforePad, afterPad, 0), 5.0f);
    // Each view's camera follows its own soldier, and the other view's
    // stays where it was.
    EXPECT_GT(CameraMoved(beforeKeys, afterKeys, 0), 50.0f);
    EXPECT_LT(CameraMoved(beforeKeys, afterKeys, 1), 2.0f);
    EXPECT_GT(CameraMoved(beforePad, afterPad, 1), 50.0f);
    EXPECT_LT(CameraMoved(beforePad, afterPad, 0), 2.0f);
    // So the walker's view changes far more than the other one, which keeps
    // most of its picture (the walker may cross it).
    const float keys0 = ChangedShare(beforeKeys, afterKeys, 0), keys1 = ChangedShare(beforeKeys, afterKeys, 1);
    const float pad0 = ChangedShare(beforePad, afterPad, 0), pad1 = ChangedShare(beforePad, afterPad, 1);
    EXPECT_GT(keys0, 0.03f);
    EXPECT_LT(keys1, 0.5f * keys0) << keys1 << " " << keys0;
    EXPECT_GT(pad1, 0.03f);
    EXPECT_LT(pad0, 0.5f * pad1) << pad0 << " " << pad1;
  }
}

// Lines of the debug output that tell a player's soldier's ground lights.
int g_groundLightLines = 0;
void CountGroundLightLines(const char* text, void*) {
  if (std::strncmp(text, "Player on ", 10) == 0) ++g_groundLightLines;
}

// Each player's soldier's ground lights are told when they change, as with
// one player: two players standing still are told once each, not again at
// every frame by turns.
TEST_F(SplitScreenRun, EachPlayersGroundLightsAreToldOnceWhileHeStandsStill) {
  ApplySplitOption(0);
  atPeace_ = true;
  g_groundLightLines = 0;
  SetDebugOutputHook(&CountGroundLightLines, nullptr);
  RunUnitsLevel("", 90, nullptr, nullptr);
  SetDebugOutputHook(nullptr, nullptr);
  EXPECT_EQ(g_groundLightLines, 2) << "of 90 frames";
}

// Tab takes player 0 through his own squad only: the soldiers the split gave
// player 1 (the sniper he steers and the engineer who follows him) are never
// taken, and player 1 keeps his soldier.  Squad 0 is the rifleman and the
// heavy, so each press goes from one to the other.
struct OwnSquadTabs {
  int soldier[2][4] = {};
  std::uint32_t squad[4] = {};
  int playerOneSoldier[4] = {};
};
OwnSquadTabs g_ownTabs;

void WatchTheTabsOfPlayerZero(int frame) {
  if (frame % 20 != 5 || frame / 20 >= 4) return;
  CLocalPlayer* p0 = g_LocalPlayers.Get(0);
  CLocalPlayer* p1 = g_LocalPlayers.Get(1);
  if (p0 == nullptr || p1 == nullptr || p0->Soldier == nullptr || p1->Soldier == nullptr) return;
  const int i = frame / 20;
  g_ownTabs.soldier[0][i] = p0->Soldier->Id;
  g_ownTabs.squad[i] = p0->Soldier->squadId;
  g_ownTabs.playerOneSoldier[i] = p1->Soldier->Id;
}

TEST_F(SplitScreenRun, TabTakesPlayerZeroThroughHisOwnSquadOnly) {
  g_ownTabs = OwnSquadTabs{};
  ApplySplitOption(0);
  atPeace_ = true;
  RunUnitsLevel("2 padattach 0\n10 keydown Tab\n11 keyup Tab\n30 keydown Tab\n31 keyup Tab\n50 keydown Tab\n"
                "51 keyup Tab\n",
                70, WatchTheTabsOfPlayerZero, nullptr);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NE(g_ownTabs.soldier[0][i], 0);
    EXPECT_EQ(g_ownTabs.squad[i], 0u) << "player 0 steers soldier " << g_ownTabs.soldier[0][i];
    EXPECT_EQ(g_ownTabs.playerOneSoldier[i], g_ownTabs.playerOneSoldier[0]);
    if (i > 0) {
      EXPECT_NE(g_ownTabs.soldier[0][i], g_ownTabs.soldier[0][i - 1]) << "each press switches";
    }
  }
}

}  // namespace
