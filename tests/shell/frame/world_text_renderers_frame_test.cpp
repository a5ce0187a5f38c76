// The world-text renderers on the units level, read back from the offscreen
// device: the level start gives the screen text they type into the main
// font, so a line given to one is typed out over the picture while the
// game clock runs; the level's end empties it.  The message list's lines
// show at the foot of the picture, fading in and out on the game clock; the
// world text ages, rises and goes on the game clock as well.
#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "world/text/message_list.h"
#include "world/text/text_box.h"
#include "world/text/world_text.h"
#include "world/text/world_text_renderers.h"

namespace {

class WorldTextRenderersFrame : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
    ASSERT_NE(g_Render, nullptr);
  }
  // Pure magenta pixels in the band where the first renderer's line stands
  // (from a fifth of the screen down to two fifths).
  static int MagentaInTheBand() {
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    const std::vector<D3DCOLOR> band = D3D8TestReadPixels(g_Render->GetDevice(), 0, h / 5, w, h / 5);
    int n = 0;
    for (D3DCOLOR c : band) {
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      n += r > 200 && g < 60 && b > 200 ? 1 : 0;
    }
    return n;
  }
  // White pixels in the band at the foot of the picture where the message
  // list's newest line rests (around nine tenths of the screen down).
  static int WhiteAtTheFoot() {
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    const std::vector<D3DCOLOR> band = D3D8TestReadPixels(g_Render->GetDevice(), 0, h * 8 / 10, w, h / 5);
    int n = 0;
    for (D3DCOLOR c : band) n += ((c >> 16) & 0xFF) > 230 && ((c >> 8) & 0xFF) > 230 && (c & 0xFF) > 230 ? 1 : 0;
    return n;
  }
};

}  // namespace

TEST_F(WorldTextRenderersFrame, ALineGivenToARendererIsTypedOverThePicture) {
  CTextBox* renderer = g_WorldTextRenderers[0];
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(MagentaInTheBand(), 0);
  renderer->SetColour(1.0f, 0.0f, 1.0f);
  renderer->SetPosition(0.1f, 0.3f);
  renderer->SetLineScale(2.0f);
  renderer->TextBoxSetText("MMMMMMMMMMMM");
  for (int i = 0; i < 20; ++i) RunFrame();  // typed at a character every 33 ms
  EXPECT_GT(MagentaInTheBand(), 200);
  EXPECT_EQ(renderer->GetShownLines(), 1);
  // The level's end empties it.
  LevelShutdown();
  EXPECT_EQ(renderer->GetShownLines(), 0);
  EXPECT_EQ(renderer->GetQueuedLines(), 0);
}

TEST_F(WorldTextRenderersFrame, AMessageListLineShowsAtTheFootOfThePictureAndFadesAwayOnTheGameClock) {
  ASSERT_NE(g_MessageList, nullptr);
  const int before = WhiteAtTheFoot();
  g_MessageList->MessageAdd("MMMMMMMMMMMMMMMMMMMM", 2000);
  // Faded in after 1500 ms of play, full white over its dark box.
  for (unsigned i = 0; i < 1600 / kTestFrameMs; ++i) RunFrame();
  const int shown = WhiteAtTheFoot();
  EXPECT_GT(shown, before + 100) << "before the message " << before;
  // Faded out and dropped a few seconds on.
  for (unsigned i = 0; i < 4000 / kTestFrameMs; ++i) RunFrame();
  EXPECT_EQ(g_MessageList->GetMessageCount(), 0);
  EXPECT_LE(WhiteAtTheFoot(), before + 10) << "shown " << shown;
}

TEST_F(WorldTextRenderersFrame, AWorldTextRisesOnTheGameClockAndGoesWhenItsLifeIsOver) {
  ASSERT_NE(g_WorldText, nullptr);
  g_WorldText->WorldTextAdd("LABEL", {0.0f, 100.0f, 0.0f}, 1000, WORLDTEXT_RISING, nullptr);
  int slot = -1;
  for (int i = 0; i < g_WorldText->GetCapacity(); ++i)
    if (g_WorldText->GetEntry(i).Active) slot = i;
  ASSERT_GE(slot, 0);
  // Half its life on: it has risen at 50 units a second.
  for (unsigned i = 0; i < 500 / kTestFrameMs; ++i) RunFrame();
  EXPECT_TRUE(g_WorldText->GetEntry(slot).Active);
  EXPECT_GT(g_WorldText->GetEntry(slot).Position.y, 110.0f);
  // Past its life: gone.
  for (unsigned i = 0; i < 700 / kTestFrameMs; ++i) RunFrame();
  EXPECT_FALSE(g_WorldText->GetEntry(slot).Active);
  EXPECT_FALSE(g_WorldText->AnyActive());
}
