// The soldiers' marks in the program's own frames on the units level, read
// back from the offscreen device: boot prints on the mud bank darken the
// ground ahead of the player's soldier, the breath of the squad in the
// cold hours (from the animations' breath window, through the level's event
// callback), and the soldier read-out's page drawn in white at (50, 50);
// the lights the player's soldier takes from his ground, told on the debug
// output when they change; and the strike the run option calls at level
// start falling in the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "render/2d/world_to_screen.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/debug_output.h"
#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "shell/program/game_objects.h"
#include "world/objects/chlo_manager.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/level_run_options.h"
#include "shell/script/script_function_table.h"
#include "units/soldier/grunt.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "units/items/strike_list.h"
#include "units/items/inventory_item.h"
#include "world/effects/effect_pool.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_debug_dump.h"
#include "world/animation/anim_set.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/sky/sky.h"

namespace soldier_marks_frame {

struct Rgb {
  int r, g, b;
};

Rgb Pixel(int x, int y) {
  const D3DCOLOR c = D3D8TestReadPixel(g_Render->GetDevice(), x, y);
  return {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
}

std::vector<Rgb> Box(int x0, int y0, int x1, int y1) {
  std::vector<Rgb> out;
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(w, x1); ++x) out.push_back(Pixel(x, y));
  return out;
}

int White(const std::vector<Rgb>& pixels) {
  int n = 0;
  for (const Rgb& p : pixels) n += p.r >= 240 && p.g >= 240 && p.b >= 240;
  return n;
}

}  // namespace soldier_marks_frame

namespace {

namespace marks = soldier_marks_frame;

class SoldierMarksFrame : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    for (int i = 0; i < 4; ++i) RunFrame();
    ASSERT_GT(g_LocalPlayers.Count(), 0);
    soldier_ = g_LocalPlayers.Get(0)->Soldier;
    ASSERT_NE(soldier_, nullptr);
  }
  void TearDown() override {
    g_GruntDebugShown = 0;
    g_GruntDebugPage = 0;
    GameStart::TearDown();
  }
  CHLOGrunt* soldier_ = nullptr;
};

TEST_F(SoldierMarksFrame, TheReadOutDrawsThePageInWhiteAtFiftyFiftyAndPageEightNothing) {
  // At night the sky behind the text is dark.
  ASSERT_NE(g_Environment->Sky, nullptr);
  g_Environment->Sky->SetTimeOfDay(23.0f);
  g_GruntDebugShown = 1;
  // The followed soldier's page starts at (50, 50), a line every 10 pixels
  // (each line's letters stand above its y); other soldiers' pages stand at
  // their own points, right of x = 280 here.
  auto band = [](int line) { return marks::White(marks::Box(165, 36 + 10 * line, 280, 52 + 10 * line)); };
  g_GruntDebugPage = 8;
  RunFrame();
  const int empty = marks::White(marks::Box(50, 30, 280, 250));
  for (std::uint32_t page : {0u, 3u}) {
    SCOPED_TRACE(page);
    g_GruntDebugPage = page;
    RunFrame();
    const int lines = static_cast<int>(GruntDebugPageLines(soldier_, static_cast<int>(page)).size());
    ASSERT_GT(lines, 8);
    EXPECT_GT(band(0), empty + 20) << "the first line";
    EXPECT_GT(band(lines - 1), empty + 10) << "the last line, 10 pixels a line further down";
    EXPECT_LE(marks::White(marks::Box(165, 60 + 10 * lines, 280, 70 + 10 * lines)), empty + 2) << "nothing below it";
  }
  EXPECT_LE(empty, 2) << "page 8 draws nothing";
  // Switched off: nothing either.
  g_GruntDebugShown = 0;
  g_GruntDebugPage = 0;
  RunFrame();
  EXPECT_LE(marks::White(marks::Box(50, 30, 280, 250)), empty + 2);
}

TEST_F(SoldierMarksFrame, PagesNameWhatTheyCanAndNumberTheRestAndFarSoldiersShowNothing) {
  // Values outside the name tables print as numbers; a stance of no name is weird.
  struct Case {
    int page;
    std::function<void()> set;
    const char* line;
  } cases[] = {
      {0, [this] { soldier_->order = 14; }, "Order : 14"},
      {0, [this] { soldier_->order = HUNT_ENEMY; }, "Order : HUNT_ENEMY"},
      {0, [this] { soldier_->action = 12; }, "Action : 12"},
      {0, [this] { soldier_->alertness = 9; }, "Alertness: WEIRD VALUE!"},
      {2, [this] { soldier_->targetJoint = 20; }, "Target Joint : 20"},
      {2, [this] { soldier_->searchJoint = JOINT_HEAD; }, "Search Joint : JOINT_HEAD"},
      {1, [this] { soldier_->experienceLevel = EXPERIENCE_ELITE; }, "Experience level : Elite"},
      {1, [this] { soldier_->experienceLevel = EXPERIENCE_ROOKIE; }, "Experience level : Rookie"},
      {1, [this] { soldier_->experienceLevel = 15; }, "Experience level : 15"},
      {3, [this] { soldier_->stance = 4; }, "Movement mode is weird!"},
      {3, [this] { soldier_->stance = 6; }, "Movement mode is weird!"},
      {3, [this] { soldier_->stance = STANCE_KNEEL_RUN; }, "Movement mode kneel run"},
      {7, [] {}, "* MULTIPLAY STATS *"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    c.set();
    const std::vector<std::string> lines = GruntDebugPageLines(soldier_, c.page);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
  }
  EXPECT_TRUE(GruntDebugPageLines(soldier_, 8).empty());
  soldier_->stance = STANCE_WALK;
  soldier_->order = HOLD_POSITION;
  soldier_->action = ACTION_HOLD_POSITION;
  soldier_->alertness = ALERT;
  soldier_->targetJoint = soldier_->searchJoint = JOINT_R_HAND;
  // Through the view's camera: a near soldier in view draws its page, one
  // 1000 units or more away nothing.
  RunFrame();
  g_GruntDebugPage = 0;
  const CVector3 eye = CCamera::GetCurrentCamera()->GetPosition();
  int near = 0, far = 0;
  for (CHLO* o = g_HLOManager->FirstActive(1, HLO_GRUNT); o != nullptr; o = o->Next) {
    auto* s = static_cast<CHLOGrunt*>(o);
    const CVector3 p = s->GetPosition();
    const float d = std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) + (p.z - eye.z) * (p.z - eye.z));
    const int drawn = GruntDebugDump(s, g_MainFont);
    if (d >= 1000.0f) {
      ++far;
      EXPECT_EQ(drawn, 0) << s->Id << " at " << d;
    } else if (WorldToScreen({p.x, p.y + 200.0f, p.z}, nullptr, nullptr) != 0) {
      ++near;
      EXPECT_GT(drawn, 8) << s->Id << " at " << d;
    }
  }
  EXPECT_GT(far, 0);
  EXPECT_GT(near, 0);
}

// The identity page says the soldier is frozen exactly while the mission's
// freeze holds him.
TEST_F(SoldierMarksFrame, TheIdentityPageSaysFrozenWhileTheMissionFreezesTheSoldier) {
  const struct {
    const char* what;
    int frozen;
  } cases[] = {{"frozen", 1}, {"let go", 0}, {"frozen again", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_ScriptFunctionTable.UnitSetFrozen(soldier_->Id, c.frozen);
    RunFrame();
    const std::vector<std::string> lines = GruntDebugPageLines(soldier_, 1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("*** FROZEN ***")), c.frozen);
  }
  g_ScriptFunctionTable.UnitSetFrozen(soldier_->Id, 0);
}

TEST_F(SoldierMarksFrame, BootPrintsOnTheMudDarkenTheGroundAheadOfTheSoldier) {
  // The soldier stands at the south edge of the mud bank, facing it; the prints are
  // made on the bank ahead (the soldier stepped there and back), and the
  // frame before and the frame after are compared where they fall.
  const CVector3 back{-700.0f, 0.0f, -1510.0f};
  // Just ahead of the soldier's feet and to its left, where the low camera
  // behind it sees the ground from above rather than along it.
  const CVector3 bank{-800.0f, 4.0f, -1460.0f};
  soldier_->PlaceAt(back, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 0);
  for (int i = 0; i < 4; ++i) RunFrame();
  const CVector3 at = soldier_->GetPosition();
  float sx = 0.0f, sy = 0.0f;
  ASSERT_EQ(WorldToScreen(bank, &sx, &sy), 1) << "the bank is in view";
  const int cx = static_cast<int>(sx), cy = static_cast<int>(sy);
  const std::vector<marks::Rgb> before = marks::Box(cx - 40, cy - 30, cx + 40, cy + 30);

  int prints = 0;
  for (float x : {-830.0f, -800.0f, -770.0f}) {
    soldier_->PlaceAt({x, 0.0f, bank.z}, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 0);
    RunFrame();  // the pose follows the body
    ASSERT_EQ(soldier_->LookUpSurface(), 1) << "the bank's surface";
    AnimEvent left, right;
    left.Type = right.Type = 1;
    left.Position = {-1.0f, 0.0f, 0.0f};
    right.Position = {1.0f, 0.0f, 0.0f};
    prints += soldier_->LeaveFootprint(left) != nullptr;
    prints += soldier_->LeaveFootprint(right) != nullptr;
  }
  EXPECT_EQ(prints, 6);
  soldier_->PlaceAt(at, 0.0f, {0.0f, 0.0f, 0.0f}, 0, 0);
  RunFrame();
  const std::vector<marks::Rgb> after = marks::Box(cx - 40, cy - 30, cx + 40, cy + 30);
  ASSERT_EQ(after.size(), before.size());
  int darker = 0, lighter = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const int b = before[i].r + before[i].g + before[i].b, a = after[i].r + after[i].g + after[i].b;
    darker += a < b - 30;
    lighter += a > b + 30;
  }
  EXPECT_GT(darker, 30) << "the prints' dark soles";
  EXPECT_LT(lighter, darker / 4);
}

TEST_F(SoldierMarksFrame, TheSquadBreathesInTheEveningAndNotAtNoon) {
  CSky* sky = g_Environment->Sky;
  ASSERT_NE(sky, nullptr);
  auto puffs = [] {
    int n = 0;
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      const CParticle* p = g_ParticlePool->GetParticle(i);
      n += p->State != PARTICLE_FREE && p->Type == 9 && (p->Colour & 0x00FFFFFFu) == 0x7F7F7Fu;
    }
    return n;
  };
  struct Case {
    float hour;
    bool breathes;
  } cases[] = {{12.0f, false}, {20.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hour);
    sky->SetTimeOfDay(c.hour);
    int most = 0;
    for (int f = 0; f < 90; ++f) {
      RunFrame();
      most = std::max(most, puffs());
    }
    if (c.breathes)
      EXPECT_GT(most, 0);
    else
      EXPECT_EQ(most, 0);
  }
}

// Lines of the debug output that tell the player's soldier's ground lights.
int g_groundLightLines = 0;
void CountGroundLightLines(const char* text, void*) {
  if (std::strncmp(text, "Player on ", 10) == 0) ++g_groundLightLines;
}

TEST_F(SoldierMarksFrame, TheLightsThePlayersSoldierTakesFromHisGroundAreToldWhenTheyChangeNotEveryFrame) {
  ASSERT_TRUE(soldier_->surfaceProbe.IsBound());
  CEnvInstance* ground = soldier_->surfaceProbe.Surface.Instance;
  ASSERT_NE(ground, nullptr);
  ASSERT_NE(soldier_->Instance, nullptr);
  ground->AddActiveLight(3);
  g_groundLightLines = 0;
  SetDebugOutputHook(&CountGroundLightLines, nullptr);
  for (int i = 0; i < 30; ++i) RunFrame();
  const int oneLight = g_groundLightLines;
  // A second light on the same ground is told once more.
  ground->AddActiveLight(4);
  for (int i = 0; i < 10; ++i) RunFrame();
  const int twoLights = g_groundLightLines;
  // A level start forgets the last line: the same soldier on ground at the
  // same address (a new level's may land at the old one's) is told again.
  ResetGruntGlobals();
  for (int i = 0; i < 10; ++i) RunFrame();
  SetDebugOutputHook(nullptr, nullptr);
  EXPECT_EQ(oneLight, 1) << "30 frames on the same lit ground";
  EXPECT_EQ(twoLights, 2);
  EXPECT_EQ(g_groundLightLines, 3) << "the first frame after a level start's reset";
  // He takes the lights every frame all the same.
  EXPECT_EQ(soldier_->Instance->GetActiveLightCount(), ground->GetActiveLightCount());
}

// The run option's strike: called at the level's start with the strike
// weapon, its eight shells fall in the program's frames, walking north.
class StrikeRunOption : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    std::string error;
    ASSERT_TRUE(SetLevelRunOptions("20", "1300,-300", &error)) << error;
    ASSERT_EQ(Start("-d Units.loa"), 1);
  }
  void TearDown() override {
    ClearLevelRunOptions();
    GameStart::TearDown();
  }
};

TEST_F(StrikeRunOption, TheStrikeCalledAtLevelStartFallsInTheFrames) {
  RunFrame();  // the level loads
  ASSERT_NE(g_StrikeList, nullptr);
  ASSERT_TRUE(g_StrikeList->AnyActive());
  const std::int32_t id = g_StrikeList->Record(0).weapon;
  CInventoryItem* mortar = AsItem(g_HLOManager->GetObjectById(id));
  ASSERT_NE(mortar, nullptr);
  ASSERT_NE(mortar->WeaponRecord(), nullptr);
  EXPECT_STREQ(mortar->WeaponRecord()->Name, "Mortar");
  EXPECT_FLOAT_EQ(g_Environment->Sky->GetTimeOfDay(), 20.0f);
  std::vector<float> shells;  // each new shell's aim in z
  for (int f = 0; f < 3000 && g_StrikeList->AnyActive(); ++f) {
    RunFrame();
    for (int i = 0; i < g_EffectPool->GetCapacity(); ++i) {
      const CEffectInstance* e = g_EffectPool->Get(i);
      if (e->State == EFFECT_FREE || e->User != static_cast<std::uint32_t>(id)) continue;
      if (std::find(shells.begin(), shells.end(), e->Target.z) == shells.end()) shells.push_back(e->Target.z);
    }
  }
  EXPECT_FALSE(g_StrikeList->AnyActive());
  ASSERT_EQ(shells.size(), 8u);
  for (std::size_t i = 1; i < shells.size(); ++i) EXPECT_NEAR(shells[i] - shells[i - 1], 300.0f, 0.01f);
}

}  // namespace
