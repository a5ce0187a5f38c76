// Two local players on a split screen, side by side and stacked, in the
// demo level on the offscreen device: each view is drawn inside its layout
// rectangle from its own camera, so moving one view's camera changes pixels
// of that view only.
#include <gtest/gtest.h>

#include <vector>

#include "control/layout/hud_layout.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/byte_reader.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/dsound8/dsound8_test_hooks.h"
#include "render/device/render.h"
#include "scene/decals/decal_projector.h"
#include "scene/decals/decals.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_root_fixture.h"
#include "sound/sound_bank.h"
#include "sound/sound_cache.h"
#include "sound/sound_manager.h"
#include "sound/wave_source_psf.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/engine.h"
#include "world/environment/environment.h"

namespace {

class SplitScreen : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    ASSERT_TRUE(StartLevel("Demo.loa"));
    SetScreen(14);
    g_GameClock->SetRunning(0);
  }
  // Every pixel of the back buffer, row by row.
  static std::vector<D3DCOLOR> Picture() {
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    std::vector<D3DCOLOR> p;
    p.reserve(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) / 4);
    for (int y = 0; y < h; y += 2)
      for (int x = 0; x < w; x += 2) p.push_back(D3D8TestReadPixel(g_Render->GetDevice(), x, y) & 0xFFFFFF);
    return p;
  }
};

TEST_F(SplitScreen, EachViewIsDrawnInItsRectangleFromItsOwnCamera) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation == 0 ? "side by side" : "stacked");
    ApplySplitOption(orientation);
    while (g_LocalPlayers.Count() < 2) ASSERT_NE(g_LocalPlayers.Add(), nullptr);
    // View 1 shows its own camera, placed where view 0's camera is.
    const int view0 = g_MovieCamera->GetViewportCamera(0);
    ASSERT_GE(view0, 0);
    const int view1 = g_MovieCamera->GetViewCamera(1);
    ASSERT_GE(view1, 0);
    ASSERT_NE(view1, view0);
    const MovieCameraRecord* first = g_MovieCamera->GetCameraRecord(view0);
    // Both look down at the ground before them (nothing there moves).
    CVector3 down = first->Angles;
    down.x = 60.0f;
    g_MovieCamera->SetAngles(view0, down);
    g_MovieCamera->SetPosition(view1, first->Position);
    g_MovieCamera->SetAngles(view1, down);
    g_MovieCamera->StartCamera(1, view1);
    ASSERT_EQ(g_MovieCamera->GetViewportCamera(1), view1);

    RenderFrame(1);
    RenderFrame(1);
    ASSERT_EQ(LastFrameViews(), 2);
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    // The device's per-view records are the layout's rectangles.
    const D3DVIEWPORT8* r1 = g_Render->GetViewportRecord(1);
    EXPECT_EQ(r1->X, orientation == 0 ? static_cast<DWORD>(w / 2) : 0u);
    EXPECT_EQ(r1->Y, orientation == 0 ? 0u : static_cast<DWORD>(h / 2));
    const std::vector<D3DCOLOR> before = Picture();
    RenderFrame(1);
    ASSERT_TRUE(Picture() == before) << "the same cameras draw the same picture";

    // View 1's camera turns round: only pixels of view 1 change.
    CVector3 turned = first->Angles;
    turned.y += 180.0f;
    g_MovieCamera->SetAngles(view1, turned);
    RenderFrame(1);
    const std::vector<D3DCOLOR> after = Picture();
    int changedInView1 = 0, changedElsewhere = 0;
    const int cols = (w + 1) / 2;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      const int x = static_cast<int>(i % static_cast<std::size_t>(cols)) * 2;
      const int y = static_cast<int>(i / static_cast<std::size_t>(cols)) * 2;
      const bool inView1 = orientation == 0 ? x >= w / 2 : y >= h / 2;
      (inView1 ? changedInView1 : changedElsewhere) += 1;
    }
    EXPECT_GT(changedInView1, static_cast<int>(after.size()) / 20);
    EXPECT_EQ(changedElsewhere, 0);
    // The HUD anchors follow the layout: player 1's inventory pop-up.
    float x = 0, y = 0;
    ASSERT_TRUE(GetHudPosition(1, HUD_INVENTORY_POPUP, &x, &y));
    if (orientation == 0) {
      EXPECT_FLOAT_EQ(x, w / 2 + 0.5f * (w / 2));
      EXPECT_FLOAT_EQ(y, 0.31f * h);
    } else {
      EXPECT_FLOAT_EQ(x, 0.67f * w);
      EXPECT_FLOAT_EQ(y, h / 2 + 0.07f * (h / 2));
    }
  }
}

TEST_F(SplitScreen, OnePlayerIsDrawnFullScreen) {
  ApplySplitOption(0);
  g_ViewportConfig.SplitScreen = 0;
  g_ViewportConfig.SetCounts(1);
  RenderFrame(1);
  EXPECT_EQ(LastFrameViews(), 1);
  const D3DVIEWPORT8* r0 = g_Render->GetViewportRecord(0);
  EXPECT_EQ(r0->Width, g_Render->GetModeWidth());
  EXPECT_EQ(r0->Height, g_Render->GetModeHeight());
}

// A spreading decal (a blood pool) grows by one step of the frame's time in a
// frame, however many views draw it.
TEST_F(SplitScreen, ASpreadingDecalSpreadsOneStepAFrameHoweverManyViewsDrawIt) {
  ASSERT_NE(g_Decals, nullptr);
  g_Decals->SetDecalsOn(true);
  // A square on the ground under a projector looking down at it: the decal
  // is drawn at 20 and starts from 10, so its scale starts at 40.
  const RenderVertex square[4] = {{-30, 0, -30, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                                  {-30, 0, 30, 0, 1, 0, 0xFFFFFFFF, 0, 1},
                                  {30, 0, 30, 0, 1, 0, 0xFFFFFFFF, 1, 1},
                                  {30, 0, -30, 0, 1, 0, 0xFFFFFFFF, 1, 0}};
  const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  DecalProjector projector;
  projector.Set({0, 0, 0}, {0, -1, 0}, 20, 10, 0);
  CMatrix world;
  world.SetIdentity();
  const float colour[4] = {1, 1, 1, 1};
  for (int views : {1, 2}) {
    SCOPED_TRACE(views);
    ApplySplitOption(0);
    while (g_LocalPlayers.Count() < views) ASSERT_NE(g_LocalPlayers.Add(), nullptr);
    g_ViewportConfig.SplitScreen = views > 1 ? 1 : 0;
    g_ViewportConfig.SetCounts(views);
    g_Decals->Begin(projector, 20, 10, 0.5f);
    ASSERT_TRUE(g_Decals->AddPart({square, 4, indices, 6}, world, nullptr, nullptr, nullptr, colour, false));
    Decal* decal = g_Decals->Finish();
    ASSERT_NE(decal, nullptr);
    ASSERT_FLOAT_EQ(decal->Scale, 40.0f);
    const float u = decal->Parts->Vertices[0].u;
    // A frame of 100 ms of the game clock.
    g_GameClock->SetFixedFrameTime(100);
    g_GameClock->SetRunning(1);
    g_GameClock->Update();
    const float dt = g_GameClock->GetFrameTime();
    ASSERT_GT(dt, 0.0f);
    RenderFrame(1);
    ASSERT_EQ(LastFrameViews(), views);
    const float step = 1.0f - (1.0f - 0.5f) * dt;
    EXPECT_FLOAT_EQ(decal->Scale, 40.0f * step);
    EXPECT_NEAR(decal->Parts->Vertices[0].u, (u - 0.5f) * step + 0.5f, 1e-5f);
    g_GameClock->SetRunning(0);
  }
}

// The backdrop level's coloured blocks: a red one at x -500 and a blue one at
// x 500, both before the player view at z -900.
class SplitScreenColours : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    ASSERT_TRUE(StartLevel("Backdrop.loa"));
    SetScreen(14);
    g_GameClock->SetRunning(0);
  }
  static bool RedDominant(D3DCOLOR c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 90 && r > 2 * g && r > 2 * b;
  }
  static bool BlueDominant(D3DCOLOR c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return b > 90 && b > r + 40 && b > g + 20;
  }
  // The colour at the centre of view v's record.
  static D3DCOLOR ViewCentre(int v) {
    const D3DVIEWPORT8* r = g_Render->GetViewportRecord(static_cast<DWORD>(v));
    return D3D8TestReadPixel(g_Render->GetDevice(), static_cast<int>(r->X + r->Width / 2),
                             static_cast<int>(r->Y + r->Height / 2));
  }
  // Camera n stands 300 before the block at x, looking at it.
  static void Facing(int n, float x, float y) {
    g_MovieCamera->MakeFree(n);
    g_MovieCamera->SetPosition(n, {x, y, 250.0f});
    g_MovieCamera->SetAngles(n, {0.0f, 0.0f, 0.0f});
  }
};

TEST_F(SplitScreenColours, EachViewsCentreShowsTheBlockBeforeItsCamera) {
  for (int orientation : {0, 1}) {
    SCOPED_TRACE(orientation == 0 ? "side by side" : "stacked");
    ApplySplitOption(orientation);
    while (g_LocalPlayers.Count() < 2) ASSERT_NE(g_LocalPlayers.Add(), nullptr);
    const int view0 = g_MovieCamera->GetViewportCamera(0);
    const int view1 = g_MovieCamera->GetViewCamera(1);
    ASSERT_GE(view0, 0);
    ASSERT_GE(view1, 0);
    g_MovieCamera->StartCamera(1, view1);
    Facing(view0, -500.0f, 100.0f);
    Facing(view1, 500.0f, 300.0f);
    RenderFrame(1);
    ASSERT_EQ(LastFrameViews(), 2);
    EXPECT_TRUE(RedDominant(ViewCentre(0))) << std::hex << ViewCentre(0);
    EXPECT_TRUE(BlueDominant(ViewCentre(1))) << std::hex << ViewCentre(1);
    // View 1's camera turns to the red block: view 1 is red now, view 0 stays.
    Facing(view1, -500.0f, 100.0f);
    RenderFrame(1);
    EXPECT_TRUE(RedDominant(ViewCentre(1))) << std::hex << ViewCentre(1);
    EXPECT_TRUE(RedDominant(ViewCentre(0))) << std::hex << ViewCentre(0);
    // And view 0's to the blue one.
    Facing(view0, 500.0f, 300.0f);
    RenderFrame(1);
    EXPECT_TRUE(BlueDominant(ViewCentre(0))) << std::hex << ViewCentre(0);
    EXPECT_TRUE(RedDominant(ViewCentre(1))) << std::hex << ViewCentre(1);
  }
}

// The environment keeps a copy of each view's camera in the slot of that
// view (what the particle emitters' view test and IsPointInVolumes read), and
// the lens flares' window moves on once a frame, however many views.
TEST_F(SplitScreenColours, EachViewsCameraIsKeptInItsOwnSlotAndTheFlareWindowMovesOnceAFrame) {
  ApplySplitOption(0);
  while (g_LocalPlayers.Count() < 2) ASSERT_NE(g_LocalPlayers.Add(), nullptr);
  const int cameras[2] = {g_MovieCamera->GetViewportCamera(0), g_MovieCamera->GetViewCamera(1)};
  ASSERT_GE(cameras[0], 0);
  ASSERT_GE(cameras[1], 0);
  g_MovieCamera->StartCamera(1, cameras[1]);
  Facing(cameras[0], -500.0f, 100.0f);
  Facing(cameras[1], 500.0f, 300.0f);
  RenderFrame(1);
  ASSERT_EQ(LastFrameViews(), 2);
  const std::uint32_t parity = g_Environment->FlareWindow[2];
  const std::uint32_t first = g_Environment->FlareWindow[0];
  RenderFrame(1);
  ASSERT_EQ(LastFrameViews(), 2);
  EXPECT_NE(g_Environment->FlareWindow[2], parity) << "the parity toggles once a frame";
  EXPECT_TRUE(g_Environment->FlareWindow[0] == first + kFlareWindowLights || g_Environment->FlareWindow[0] == 0u)
      << g_Environment->FlareWindow[0];
  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE(v);
    const CCamera* slot = g_Environment->ViewSlots[v];
    ASSERT_NE(slot, nullptr);
    const CVector3& want = g_MovieCamera->GetCameraRecord(cameras[v])->Position;
    const CVector3& at = slot->GetPosition();
    EXPECT_NEAR(at.x, want.x, 1.0f);
    EXPECT_NEAR(at.y, want.y, 1.0f);
    EXPECT_NEAR(at.z, want.z, 1.0f);
    // A point 300 before this view's camera, 1000 to the side of the other's:
    // only this view sees it, and the environment knows it is seen.
    const CVector3& f = slot->GetForward();
    const CVector3 before{at.x + f.x * 300.0f, at.y + f.y * 300.0f, at.z + f.z * 300.0f};
    EXPECT_TRUE(slot->IsPointVisible(before));
    EXPECT_FALSE(g_Environment->ViewSlots[1 - v] != nullptr && g_Environment->ViewSlots[1 - v]->IsPointVisible(before));
    EXPECT_TRUE(g_Environment->IsPointInVolumes(before));
  }
}

// The game's sound manager on the loopback device, with a bank of the test's
// own: event 1, half a second of a square wave.
class SplitScreenSound : public SplitScreenColours {
 protected:
  void SetUp() override {
    DSound8TestUseLoopback(true);
    SplitScreenColours::SetUp();
  }
  void TearDown() override {
    SplitScreenColours::TearDown();
    DSound8TestRecordCalls(false);
    DSound8TestUseLoopback(false);
  }
  static const CSoundBank* TestBank() {
    PsfMemorySample square;
    square.name = "SplitBeep";
    square.rate = 22050;
    for (int b = 0; b < 368; ++b) {
      square.blocks.push_back(0x00);
      const std::uint8_t nibble = (b & 1) ? 0x9 : 0x7;
      for (int i = 0; i < 15; ++i) square.blocks.push_back(static_cast<std::uint8_t>(nibble | (nibble << 4)));
    }
    SoundBankSource bank;
    bank.name = "SplitTest.sbk";
    bank.events.push_back({1, {{"SplitBeep", 1.0f, 0.0f, 1.0f}}});
    ByteWriter w;
    WriteSoundCacheHeader(w);
    WritePsfMemoryChunk(w, kAllSampleSets, square);
    WriteSoundBankChunk(w, bank);
    PatchSoundCacheLength(w);
    if (!g_SoundManager->Cache().LoadFromMemory(w.Data().data(), w.Size(), "split.sch")) return nullptr;
    return g_SoundManager->LoadBank("SplitTest.sbk", 1);
  }
};

// Each local view's camera is a listener: with the two views' cameras 300 m
// apart, a sound 5 m before either camera is placed 5 m before listener 0
// (the DirectSound listener, view 0's camera) and is heard; neither is out
// of reach.
TEST_F(SplitScreenSound, EachViewsCameraIsAListener) {
  ASSERT_NE(g_SoundManager, nullptr);
  ASSERT_TRUE(g_SoundManager->IsActive());
  const CSoundBank* bank = TestBank();
  ASSERT_NE(bank, nullptr);
  ApplySplitOption(0);
  while (g_LocalPlayers.Count() < 2) ASSERT_NE(g_LocalPlayers.Add(), nullptr);
  const int view0 = g_MovieCamera->GetViewportCamera(0);
  const int view1 = g_MovieCamera->GetViewCamera(1);
  ASSERT_GE(view0, 0);
  ASSERT_GE(view1, 0);
  g_MovieCamera->StartCamera(1, view1);
  Facing(view0, -500.0f, 100.0f);
  Facing(view1, 29500.0f, 300.0f);
  RunFrame();
  ASSERT_EQ(LastFrameViews(), 2);
  const CVector3 beforeView0{-500.0f, 100.0f, 750.0f};
  const CVector3 beforeView1{29500.0f, 300.0f, 750.0f};
  const int near0 = g_SoundManager->PlayEvent(bank, 1, &beforeView0, 1000.0f, 0);
  const int near1 = g_SoundManager->PlayEvent(bank, 1, &beforeView1, 1000.0f, 0);
  ASSERT_GE(near0, kFirstOrdinaryChannel);
  ASSERT_GE(near1, kFirstOrdinaryChannel);
  DSound8TestRecordCalls(true);
  RunFrame();
  RunFrame();
  const std::vector<DSound8Call> listener = DSound8TestCallsNamed("SetPositionListener");
  ASSERT_FALSE(listener.empty());
  EXPECT_NEAR(listener.back().args[0], -5.0, 1e-3);
  EXPECT_NEAR(listener.back().args[1], 1.0, 1e-3);
  EXPECT_NEAR(listener.back().args[2], 2.5, 1e-3);
  for (int c : {near0, near1}) {
    SCOPED_TRACE(c == near0 ? "before view 0" : "before view 1");
    DSound8BufferState state;
    ASSERT_TRUE(DSound8TestBufferState(g_SoundManager->GetChannel(c).buffer, &state));
    EXPECT_TRUE(state.playing);
    EXPECT_FALSE(state.mutedByDistance);
    EXPECT_NEAR(state.position[0], -5.0f, 1e-3f);
    EXPECT_NEAR(state.position[1], 1.0f, 1e-3f);
    EXPECT_NEAR(state.position[2], 7.5f, 1e-3f);
  }
}

}  // namespace
