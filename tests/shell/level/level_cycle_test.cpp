// The level's life: the level change, level initialise and level shut-down
// in their orders, the level chooser's answer, and the failures that close
// the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "control/hud/player_hud.h"
#include "control/keymap/lock_table.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/viewport_config.h"
#include "foundation/byte_reader.h"
#include "foundation/files/catalog.h"
#include "foundation/system/command_switches.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/debug_output.h"
#include "platform/win32/library.h"
#include "platform/win32/window.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/level/level_root_fixture.h"
#include "shell/level/load_environment.h"
#include "shell/program/game_objects.h"
#include "shell/program/shell_state.h"
#include "shell/program/startup_trace.h"
#include "shell/script/script_function_table.h"
#include "units/base/anim_slot_ids.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/engine.h"
#include "world/effects/particle_emitters.h"
#include "world/animation/anim_object.h"
#include "world/environment/environment.h"
#include "world/environment/env_object.h"
#include "world/routes/quad_tree.h"
#include "world/routes/repulsion.h"
#include "world/routes/route_marker.h"
#include "world/routes/router.h"
#include "world/sky/sky.h"
#include "render/geometry/camera.h"
#include "shell/frame/level_view.h"
#include "world/text/message_list.h"
#include "world/text/screen_text.h"
#include "world/timing/timed_callback_list.h"

namespace {

std::vector<std::string> g_debug;

void CaptureDebug(const char* text, void*) { g_debug.push_back(text); }

class LevelCycle : public LevelStart {
 protected:
  void SetUp() override {
    LevelStart::SetUp();
    g_debug.clear();
    SetDebugOutputHook(CaptureDebug, nullptr);
  }
  void TearDown() override {
    SetDebugOutputHook(nullptr, nullptr);
    LevelStart::TearDown();
  }
  // The level steps traced since start (prefix "level ").
  static std::vector<std::string> LevelSteps() {
    std::vector<std::string> out;
    for (const std::string& s : TracedSteps())
      if (s.rfind("level ", 0) == 0) out.push_back(s);
    return out;
  }
  static bool Debugged(const std::string& line) {
    for (const std::string& s : g_debug)
      if (s == line) return true;
    return false;
  }
  static bool QuitPosted() {
    MSG msg;
    return PeekMessageA(&msg, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) && msg.message == WM_CLOSE;
  }
};

// Level initialise's steps for a load list, in their order.
const std::vector<std::string> kLevelSteps = {
    "level saveLoadUpdate",
    "level engine reset into the level pool",
    "level local players: 1",
    "level 1 HUD shown",
    "level 2 splash 0",
    "level 4 catalog Demo.dat",
    "level 5 script state",
    "level 6 decals, surfaces and templates",
    "level 9 sounds Demo.sch DemoMusic.sbk",
    "level 12 load list bound",
    "level 13 mission 20 started",
    "level 15 update scheduler",
    "level 17 octree",
    "level 18 stats level steps",
    "level 18 routes, lights and objects",
    "level 19 render effects",
    "level 20 textures",
    "level 28 level pools",
    "level 32 done",
};

TEST_F(LevelCycle, ALoadListLevelLoadsInItsOrderAndShutsDownInItsOwn) {
  // A key a mission gave before: the new level's lock table starts empty.
  ASSERT_TRUE(g_LockTable.Add(70, 37, 38));
  ASSERT_TRUE(StartLevel("Demo.loa"));
  EXPECT_EQ(LevelSteps(), kLevelSteps);
  EXPECT_EQ(g_LockTable.Count(), 0);
  EXPECT_FALSE(g_LockTable.IsLocked(37));
  EXPECT_STREQ(LevelName, "");
  EXPECT_EQ(LevelLoaded, 1u);
  EXPECT_EQ(NoMission, 1u);
  EXPECT_STREQ(LevelEnvironmentName(), "DEMO.env");
  EXPECT_NE(g_Environment->InstanceList, nullptr);
  // The new environment took the default render-effects name and the level's start.
  EXPECT_EQ(g_Environment->RenderEffectsName, "RenderEffects.rfx");
  EXPECT_EQ(g_Environment->LevelStarted, 1u);
  EXPECT_FALSE(PlayerHudHidden());
  for (const char* line : {"START : levelInitialise\n", "Start : LoadEnvironment\n", "DONE :LoadEnvironment\n",
                           "DONE : levelInitialise\n"})
    EXPECT_TRUE(Debugged(line)) << line;
  ClearTracedSteps();
  LevelShutdown();
  EXPECT_FALSE(LevelRunning());
  EXPECT_EQ(LevelLoaded, 0u);
  EXPECT_STREQ(LevelEnvironmentName(), "");
  EXPECT_TRUE(Debugged("You can't stop the music\n"));
  EXPECT_TRUE(Debugged("nobody can stop the music\n"));
  EXPECT_EQ(TracedSteps(), (std::vector<std::string>{"level shut-down", "level shut-down done"}));
  // A second shut-down has nothing left to do.
  LevelShutdown();
  EXPECT_EQ(TracedSteps().size(), 2u);
}

// The level's emitters come with its file, which is read before its pools
// are made: making the pools leaves them as the file gave them, so that one
// running at the level's start runs and a saved game records it.  The
// level's shut-down clears them.
TEST_F(LevelCycle, TheLevelsEmittersRunFromItsStartAndGoIntoItsSavedGames) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  ASSERT_NE(g_ParticleEmitters, nullptr);
  const std::uint32_t started = PEF_FROM_LEVEL | PEF_RUNNING_AT_START | PEF_RUNNING;
  EXPECT_EQ(g_ParticleEmitters->Get(0)->Flags & started, started);
  ByteWriter out;
  g_ParticleEmitters->SaveStates(out, CParticleEmitterList::kDefaultCount);
  ByteReader in(out.Data().data(), out.Size());
  EXPECT_EQ(in.I32(), 0) << "the first saved record is emitter 0's";
  LevelShutdown();
  EXPECT_EQ(g_ParticleEmitters->Get(0)->Flags, 0u);
}

void NeverCalledAfterShutDown(TimedCallbackEntry*) { ADD_FAILURE() << "a level's timed callback ran after it ended"; }

// Entries a level posted (a plug-in's hold addresses in its library) are
// gone once the level has shut down.
TEST_F(LevelCycle, LevelShutDownEmptiesTheTimedCallbackList) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  ASSERT_NE(g_TimedCallbacks, nullptr);
  TimedCallbackRequest request;
  request.callback = NeverCalledAfterShutDown;
  request.flags = TCF_ONE_SHOT | TCF_REAL_CLOCK;
  for (int i = 0; i < 3; ++i) ASSERT_NE(g_TimedCallbacks->Post(request), nullptr);
  LevelShutdown();
  for (int i = 0; i < g_TimedCallbacks->GetCapacity(); ++i)
    EXPECT_EQ(g_TimedCallbacks->GetEntry(i)->state, TIMED_CALLBACK_FREE) << i;
  g_TimedCallbacks->Update();
}

// Texts a level queued for a draw it never reached go with the level: a list
// left full would refuse every text of the next level.
TEST_F(LevelCycle, LevelShutDownEmptiesTheScreenTextLists) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  for (CScreenText* list : {static_cast<CScreenText*>(g_ScreenText), static_cast<CScreenText*>(g_MessageList)}) {
    ASSERT_NE(list, nullptr);
    while (list->ScreenTextAdd("left over", 0.5f, 0.5f, 0, 100.0f, 0xFFFFFFFF, 0, 0)) {
    }
    ASSERT_EQ(list->GetCount(), list->GetCapacity());
  }
  LevelShutdown();
  for (CScreenText* list : {static_cast<CScreenText*>(g_ScreenText), static_cast<CScreenText*>(g_MessageList)}) {
    EXPECT_EQ(list->GetCount(), 0);
    EXPECT_TRUE(list->ScreenTextAdd("next level", 0.5f, 0.5f, 0, 100.0f, 0xFFFFFFFF, 0, 0));
    list->ScreenTextReset();
  }
}

// The two level-wide tables of the ladders and the repulsion spheres start
// every level empty: the spheres a level made are inactive once it ends and
// the next level's first sphere takes the first entry.
TEST_F(LevelCycle, LevelShutDownEmptiesTheLadderTableAndTheRepulsionPool) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  ASSERT_NE(g_RepulsionPool, nullptr);
  ASSERT_NE(g_LadderTable, nullptr);
  for (std::uint32_t i = 0; i < g_RepulsionPool->Capacity; ++i)
    g_RepulsionPool->Add(CVector3{10.0f * static_cast<float>(i), 0.0f, 0.0f}, 20.0f);
  ASSERT_EQ(g_RepulsionPool->Count, g_RepulsionPool->Capacity);
  ASSERT_EQ(g_LadderTable->Add(LadderEntry{}), 1);
  LevelShutdown();
  EXPECT_EQ(g_LadderTable->Count, 0u);
  EXPECT_EQ(g_RepulsionPool->Count, 0u);
  for (std::uint32_t i = 0; i < g_RepulsionPool->Capacity; ++i)
    EXPECT_FALSE(g_RepulsionPool->Entries[i].IsActive()) << i;
  EXPECT_EQ(g_RepulsionPool->Add(CVector3{1.0f, 2.0f, 3.0f}, 4.0f), 1u);
  EXPECT_FLOAT_EQ(g_RepulsionPool->Entries[0].Radius, 6.0f);
  g_RepulsionPool->Reset();
}

// The route quadtree, the marker list and the router are the level's: the
// shut-down frees them, so that nothing between levels (the plug-in's marker
// slots, the frame's marker step) reaches the markers of a level that is gone.
TEST_F(LevelCycle, LevelShutDownFreesTheRouteData) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  ASSERT_NE(g_QuadTree, nullptr);
  ASSERT_NE(g_RouteMarkerList, nullptr);
  ASSERT_NE(g_Router, nullptr);
  ASSERT_GT(g_RouteMarkerList->Count, 0u);
  ASSERT_NE(g_ScriptFunctionTable.RouteMarkerGet(0), nullptr);
  LevelShutdown();
  EXPECT_EQ(g_QuadTree, nullptr);
  EXPECT_EQ(g_RouteMarkerList, nullptr);
  EXPECT_EQ(g_Router, nullptr);
  EXPECT_EQ(g_ScriptFunctionTable.RouteMarkerGet(0), nullptr);
}

// The draws of the level change's first two frames (one for each buffer).
int DrawsOfFirstTwoFrames(IDirect3DDevice8* device) {
  int presents = 0, draws = 0;
  for (const D3D8Call& call : D3D8TestCalls(device)) {
    if (call.method == "Present" && ++presents == 2) break;
    if (call.method.rfind("Draw", 0) == 0) ++draws;
  }
  return presents == 2 ? draws : -1;
}

TEST_F(LevelCycle, TheFirstLoadDrawsTwoBlackFramesAndLaterOnesTheLoadingScreen) {
  for (std::uint32_t first : {1u, 0u}) {
    SCOPED_TRACE(first);
    ASSERT_EQ(Start("Demo.loa"), 1);
    IDirect3DDevice8* device = g_Render->GetDevice();
    D3D8TestRecordCalls(device, true);
    FirstLoad = first;
    RunFrame();
    ASSERT_TRUE(LevelRunning());
    const int draws = DrawsOfFirstTwoFrames(device);
    D3D8TestRecordCalls(device, false);
    // The black frames draw nothing, the loading picture its tiles.
    if (first == 1)
      EXPECT_EQ(draws, 0);
    else
      EXPECT_GT(draws, 0);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
    Stop();
  }
}

// The level change lets the device go of every stream, the index buffer and
// the first four texture stages before anything of the next level is made or
// drawn, so that nothing of the old level stays held by the device.
TEST_F(LevelCycle, TheLevelChangeUnbindsTheDeviceBeforeTheNextLevelIsMade) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  RunFrame();
  IDirect3DDevice8* device = g_Render->GetDevice();
  D3D8TestRecordCalls(device, true);
  std::strcpy(LevelName, "Demo.loa");
  FrameMode = FRAME_LEVEL_CHANGE;
  RunFrame();
  ASSERT_TRUE(LevelRunning());
  const std::vector<D3D8Call> calls = D3D8TestCalls(device);
  D3D8TestRecordCalls(device, false);
  // Everything up to the first draw or creation of the change.
  std::size_t end = 0;
  while (end < calls.size() && calls[end].method.rfind("Draw", 0) != 0 && calls[end].method.rfind("Create", 0) != 0)
    ++end;
  ASSERT_LT(end, calls.size()) << "the level change neither drew nor made anything";
  auto unboundBefore = [&](const char* method, std::uint64_t slot) {
    for (std::size_t i = 0; i < end; ++i) {
      const D3D8Call& c = calls[i];
      if (c.method != method) continue;
      if (std::string(method) == "SetIndices" ? c.args[0] == 0 : c.args[0] == slot && c.args[1] == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(unboundBefore("SetIndices", 0));
  for (std::uint64_t slot = 0; slot < 4; ++slot) {
    EXPECT_TRUE(unboundBefore("SetStreamSource", slot)) << "stream " << slot;
    EXPECT_TRUE(unboundBefore("SetTexture", slot)) << "stage " << slot;
  }
}

TEST_F(LevelCycle, ACancelledChooserKeepsARunningLevelAndClosesTheProgramWithoutOne) {
  // No level running: the program closes rather than run a frame with nothing loaded.
  ASSERT_EQ(Start(""), 1);
  LevelName[0] = '\0';
  RunFrame();
  EXPECT_FALSE(LevelRunning());
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(Count(TracedSteps(), "level no level chosen"), 1);
  Stop();
  // A running level goes on.
  ASSERT_TRUE(StartLevel("Demo.loa"));
  LevelName[0] = '\0';
  FrameMode = FRAME_LEVEL_CHANGE;
  RunFrame();
  EXPECT_TRUE(LevelRunning());
  EXPECT_EQ(FrameMode, FRAME_IN_GAME);
  EXPECT_FALSE(QuitPosted());
}

TEST_F(LevelCycle, WithLetterDAndNoOctreeFileTheLevelFailsWithItsMessageAndTheProgramCloses) {
  std::filesystem::rename(LevelTestRoot() / "DEMO.OCT", LevelTestRoot() / "DEMO.OCT.away");
  // Letter D as the octree step reads it (the catalogs stay off: this root is loose).
  ASSERT_EQ(Start("Demo.loa"), 1);
  SetCommandSwitch('d');
  RunFrame();
  std::filesystem::rename(LevelTestRoot() / "DEMO.OCT.away", LevelTestRoot() / "DEMO.OCT");
  EXPECT_FALSE(LevelRunning());
  EXPECT_TRUE(QuitPosted());
  bool shown = false;
  for (const CapturedBox& b : boxes_)
    shown = shown || b.text == "Cannot find level OCTREE data DEMO.env - Ensure Level has been run at least once in DEBUG";
  EXPECT_TRUE(shown);
}

TEST_F(LevelCycle, SplitScreenIsSwitchedOffForTheFrontEndAndOutroLevels) {
  const struct {
    const char* name;
    int split;
    int players;
  } cases[] = {{"FrontEnd.dll", 0, 1}, {"FRONTEND.DLL", 0, 1}, {"outro2.loa", 0, 1}, {"Demo.loa", 1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(Start("-p"), 1);
    std::strcpy(LevelName, c.name);
    RunFrame();
    EXPECT_EQ(g_ViewportConfig.SplitScreen, c.split);
    EXPECT_EQ(Count(TracedSteps(), "level local players: " + std::to_string(c.players)), 1);
    Stop();
    g_ViewportConfig = CViewportConfig{};
  }
}

TEST_F(LevelCycle, ATrainingLevelIsPlayedAsTheUSSide) {
  ASSERT_EQ(Start(""), 1);
  EXPECT_EQ(PlayerNation, 0u);
  std::strcpy(LevelName, "Training1.dll");
  RunFrame();
  EXPECT_EQ(PlayerNation, 1u);
  // The training plug-in is not shipped: the level fails and the program closes.
  EXPECT_TRUE(QuitPosted());
}

TEST_F(LevelCycle, TheFrontEndsNamesDeriveItsCatalogCacheAndMusicWithoutCase) {
  for (const char* name : {"FrontEnd.dll", "FRONTEND.DLL"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(Start(""), 1);
    std::strcpy(LevelName, name);
    FirstLoad = 1;
    RunFrame();
    const std::string base = std::string(name).substr(0, 8);
    EXPECT_EQ(Count(TracedSteps(), "level 2 splash 1"), 1);
    EXPECT_EQ(Count(TracedSteps(), "level 4 catalog " + base + ".dat"), 1);
    EXPECT_EQ(Count(TracedSteps(), "level 9 sounds " + base + ".sch " + base + "Music.sbk"), 1);
    Stop();
  }
}

// Pixels of the level's own view pass that differ from the other picture's.
int DifferingPixels(const std::vector<D3DCOLOR>& a, const std::vector<D3DCOLOR>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu) ? 1 : 0;
  return n;
}

// The joint map the units ask joints by is the level's own: a map left by the
// level before (another skeleton's bone numbers, here numbers no skeleton
// has) goes with the environment, and an animated template of the new level
// builds it again.
TEST_F(LevelCycle, TheJointMapOfTheLevelBeforeGivesWayToTheNewLevelsSkeleton) {
  AnimJointMap.Built = true;
  for (std::int32_t& ordinal : AnimJointMap.Ordinals) ordinal = 999;
  ASSERT_TRUE(StartLevel("Demo.loa"));
  ASSERT_TRUE(AnimJointMap.Built);
  const AnimJointMapTable built = AnimJointMap;
  // The animated objects whose skeleton gives exactly that map.
  std::vector<CAnimObject*> matching;
  for (std::uint32_t k = 0; k < g_Environment->AnimatedCount; ++k) {
    CEnvInstance* i = g_Environment->AnimatedArray[k];
    if (i->Template == nullptr || i->Template->TemplateKind != OTYPE_TRANSFORMANIM) continue;
    CAnimObject::BuildJointMap(i->Template);
    if (std::equal(std::begin(built.Ordinals), std::end(built.Ordinals), std::begin(AnimJointMap.Ordinals)))
      matching.push_back(static_cast<CAnimObject*>(i));
  }
  AnimJointMap = built;
  ASSERT_FALSE(matching.empty());
}

// The level start gives the environment its four view slots and the placed
// animated objects their first pose, and the sky its sprites: none by day,
// the effects sheet's moon by night, which the level's view then shows
// where the sky's light 0 puts it.
TEST_F(LevelCycle, TheLevelStartPosesTheAnimatedObjectsAndTheNightSkyShowsTheMoon) {
  ASSERT_TRUE(StartLevel("Demo.loa"));
  EXPECT_EQ(g_Environment->ViewCount, 4u);
  int animated = 0;
  for (std::uint32_t k = 0; k < g_Environment->AnimatedCount; ++k) {
    CEnvInstance* i = g_Environment->AnimatedArray[k];
    if (i->Template == nullptr || i->Template->TemplateKind != OTYPE_TRANSFORMANIM) continue;
    ++animated;
    EXPECT_TRUE(static_cast<CAnimObject*>(i)->IsPoseValid()) << k;
  }
  EXPECT_GT(animated, 0);

  CSky* sky = g_Environment->Sky;
  ASSERT_NE(sky, nullptr);
  ASSERT_NE(g_MainCamera, nullptr);
  EXPECT_EQ(sky->SpriteSheet, g_EffectsSprites);
  sky->SetTimeOfDayRate(0.0f);
  // No lens flares (their fade moves on at every view), so that the same
  // view drawn twice gives the same picture.
  g_Environment->SetFlareMaterial(nullptr);
  const CVector3 eye = g_MainCamera->GetPosition();
  // The view at the hour, turned to face the sky's sprite (10000 units
  // against light 0's direction), drawn by the level's own view pass.
  auto draw = [&](float hours) {
    sky->SetTimeOfDay(hours);
    sky->UpdateLighting();
    const CVector3 l = sky->Lighting().LightDirection;
    const float len = std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z);
    EXPECT_GT(len, 0.0f);
    const CVector3 toSprite{-l.x / len, -l.y / len, -l.z / len};
    CVector3 best{0, 0, 0};
    float bestDot = -2.0f;
    for (int x = -90; x <= 90; x += 5)
      for (int y = 0; y < 360; y += 10) {
        const CVector3 angles{static_cast<float>(x), static_cast<float>(y), 0.0f};
        g_MainCamera->SetView(eye, angles);
        const CVector3& f = g_MainCamera->GetForward();
        const float dot = f.x * toSprite.x + f.y * toSprite.y + f.z * toSprite.z;
        if (dot > bestDot) {
          bestDot = dot;
          best = angles;
        }
      }
    EXPECT_GT(bestDot, 0.95f);
    // The second of two frames (the first after a turn settles the view's
    // state), its draws recorded.
    for (int frame = 0; frame < 2; ++frame) {
      D3D8TestRecordCalls(g_Render->GetDevice(), frame == 1);
      g_MainCamera->SetView(eye, best);
      g_MainCamera->UpdateFrustum();
      DrawLevelFrame();
      g_Render->EndScene();
    }
    D3D8TestRecordCalls(g_Render->GetDevice(), false);
    return D3D8TestReadPixels(g_Render->GetDevice(), 0, 0, static_cast<int>(g_Render->GetModeWidth()),
                              static_cast<int>(g_Render->GetModeHeight()));
  };
  // The two-triangle fans (billboards) the recorded frame drew.
  auto billboards = [] {
    int n = 0;
    for (const D3D8Call& c : D3D8TestCallsNamed(g_Render->GetDevice(), "DrawPrimitiveUP"))
      n += c.args.size() >= 2 && c.args[0] == D3DPT_TRIANGLEFAN && c.args[1] == 2 ? 1 : 0;
    return n;
  };
  // Midnight: the moon is up, one billboard more than without the sprites
  // (the demo level's upper cloud layer, drawn over it, may cover it).
  draw(0.0f);
  const int withMoon = billboards();
  sky->SetSunSprites(false, -1, -1);
  draw(0.0f);
  EXPECT_EQ(withMoon, billboards() + 1);
  // Noon: no sun sprite; the same picture and draws as without the sprites.
  sky->SetSunSprites(true, -1, kSkyDefaultNightSprite);
  const std::vector<D3DCOLOR> day = draw(12.0f);
  const int dayBillboards = billboards();
  sky->SetSunSprites(false, -1, -1);
  EXPECT_EQ(DifferingPixels(day, draw(12.0f)), 0);
  EXPECT_EQ(dayBillboards, billboards());
}

// A catalog build (letter C) writes the level's catalog into the folder it
// runs in: these tests run in a copy of the level root of their own.
class CatalogBuildLevel : public GameStart {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("halberd_catalog_build_" + std::to_string(std::random_device{}()));
    std::filesystem::remove_all(root_);
    std::filesystem::copy(LevelTestRoot(), root_, std::filesystem::copy_options::recursive);
    SetDataRoot(root_);
    GameStart::SetUp();
    // The front end's plug-in is built beside the program.
    Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
  }
  void TearDown() override {
    GameStart::TearDown();
    Win32AddLibraryFolder(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::filesystem::path root_;
};

// The front end's first load shows three splash pictures; a catalog build
// looks up the fourth as well, so that every one of them enters its catalog.
TEST_F(CatalogBuildLevel, EverySplashPictureEntersTheFrontEndsCatalog) {
  std::filesystem::copy_file(root_ / "SplashMarlow.bmp", root_ / "Quillon.bmp");
  ASSERT_EQ(Start("-f -c"), 1);
  RunFrame();
  ASSERT_TRUE(LevelRunning());
  ASSERT_EQ(GetCurrentCatalogId(), 1);
  for (const char* picture : {"Quillon.bmp", "SplashMarlow.bmp", "SplashBrindle.bmp", "PCSplashLegal.bmp"})
    EXPECT_EQ(IsFileInCatalog(picture), 1) << picture;
}

// Whether catalog id's directory holds an entry for the name.
bool CatalogHolds(int id, const char* name) {
  const CCatalog* catalog = GetCatalog(id);
  if (catalog == nullptr) return false;
  const std::uint32_t hash = CatalogNameHash(name);
  for (std::uint32_t i = 0; i < catalog->entryCount && i < kCatalogEntryCount; ++i)
    if (catalog->directory[i].hash == hash) return true;
  return false;
}

// The loading screen's default picture comes from the game's catalog; a
// catalog build reads the second default as well, so that both enter it.
TEST_F(CatalogBuildLevel, BothDefaultLoadingPicturesEnterTheGamesCatalog) {
  ASSERT_EQ(Start("-f -c"), 1);
  RunFrame();
  ASSERT_TRUE(LevelRunning());
  for (const char* picture : {"DefLoad.bmp", "DefLoad_US.bmp"}) EXPECT_TRUE(CatalogHolds(0, picture)) << picture;
}

// The units level in the game's own data, its squad led by local player 0.
using LevelStartCamera = GameStart;

// As the level starts, the camera of player 0's view is placed 500 units
// straight above his soldier, before any frame of play has moved it.
TEST_F(LevelStartCamera, PlayerZerosViewStartsFiveHundredUnitsAboveHisSoldier) {
  ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 1));  // through the level change
  ASSERT_GT(g_LocalPlayers.Count(), 0);
  const CHLOGrunt* soldier = g_LocalPlayers.Get(0)->Soldier;
  ASSERT_NE(soldier, nullptr) << "player 0 leads the squad";
  ASSERT_NE(g_MovieCamera, nullptr);
  const int camera = g_MovieCamera->GetViewportCamera(0);
  ASSERT_GE(camera, 0);
  CVector3 eye{};
  g_MovieCamera->GetPosition(camera, &eye);
  const CVector3 at = soldier->GetPosition();
  EXPECT_FLOAT_EQ(eye.x, at.x);
  EXPECT_FLOAT_EQ(eye.y, at.y + 500.0f);
  EXPECT_FLOAT_EQ(eye.z, at.z);
}

}  // namespace
