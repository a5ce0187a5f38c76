// The context prompt of play in the program's own frame on the units level:
// with a squad mate beside him the player is offered the exchange, drawn in
// white at his view's action hint; over the pause screen it is not drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/units_level_keys_fixture.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

using ContextPromptScreens = UnitsLevelKeys;

// White pixels left of and below the player's action hint anchor (the
// prompt is right-aligned there).
int WhiteAtTheActionHint(const CLocalPlayer* player) {
  float x = 0.0f, y = 0.0f;
  if (!GetHudPosition(player->hudSlot, HUD_ACTION_HINT, &x, &y)) return -1;
  int white = 0;
  const std::vector<D3DCOLOR> box = D3D8TestReadPixels(g_Render->GetDevice(), static_cast<int>(x) - 240,
                                                        static_cast<int>(y) - 4, 244, 44);
  for (D3DCOLOR c : box) white += (c & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
  return white;
}

// The game clock stepped on (running for one step of 100 ms, then held) to
// the half of the prompt's 500 ms blink in which it shows.
void ToShownHalf() {
  const std::uint32_t fixed = g_GameClock->GetFixedFrameTime();
  g_GameClock->SetFixedFrameTime(100);
  for (int i = 0; i < 10 && g_GameClock->GetGameTime() % 500 < 300; ++i) {
    g_GameClock->SetRunning(1);
    g_GameClock->Update();
    g_GameClock->SetRunning(0);
  }
  g_GameClock->SetFixedFrameTime(fixed);
}

CHLOGrunt* g_mate = nullptr;
void FirstMate(CHLO* o) {
  auto* s = static_cast<CHLOGrunt*>(o);
  if (g_mate == nullptr && s->player == nullptr && s->Side == 0 && s->health > 0.0f) g_mate = s;
}

TEST_F(ContextPromptScreens, ThePromptOfPlayIsNotDrawnOverThePauseScreen) {
  MakePeace();
  CHLOGrunt* soldier = player_->Soldier;
  g_mate = nullptr;
  g_HLOManager->ForEachActive(HLO_GRUNT, FirstMate);
  ASSERT_NE(g_mate, nullptr);
  // The mate a step beside him: the exchange is offered.
  CVector3 rotation{};
  soldier->GetRotation(rotation);
  const float a = (rotation.y + 90.0f) * 3.14159265f / 180.0f;
  CVector3 at = soldier->GetPosition();
  at.x += std::sin(a) * 60.0f;
  at.z += std::cos(a) * 60.0f;
  g_mate->PlaceAt(at, 0.0f, rotation, 1, 1);
  for (int i = 0; i < 4; ++i) RunFrame();
  ASSERT_GE(player_->contextAction, 2);
  ASSERT_LE(player_->contextAction, 24) << "a prompt is due";
  g_GameClock->SetRunning(0);
  const struct {
    int screen;
    bool shown;
  } cases[] = {{14, true}, {15, false}, {14, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    SetScreen(c.screen);
    for (int i = 0; i < 3 && ScreenId != c.screen; ++i) RunFrame();
    ASSERT_EQ(ScreenId, c.screen);
    g_GameClock->SetRunning(0);
    ToShownHalf();
    RenderFrame(1);
    if (c.shown)
      EXPECT_GT(WhiteAtTheActionHint(player_), 40) << "the prompt";
    else
      EXPECT_EQ(WhiteAtTheActionHint(player_), 0) << "no prompt";
  }
}

}  // namespace
