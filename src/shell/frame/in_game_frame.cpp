// The frame dispatch and the in-game frame in its fixed order.
#include <cstdio>
#include <string>

#include "control/hud/hud_script_words.h"
#include "control/input/input.h"
#include "units/corpse/corpse_manager.h"
#include "units/damage/body_hits.h"
#include "control/keymap/key_map.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/files/catalog.h"
#include "foundation/system/command_switches.h"
#include "foundation/system/not_built_yet.h"
#include "foundation/time/frame_rate_meter.h"
#include "foundation/time/timer.h"
#include "menus/overlays/radar.h"
#include "menus/screen_2d.h"
#include "menus/screens/menu_driver.h"
#include "menus/screens/screen_manager.h"
#include "net/mp/mp_queues.h"
#include "shell/multiplayer/session_run_options.h"
#include "net/mp_layer.h"
#include "platform/win32/window.h"
#include "shell/cheats/cheat_registry.h"
#include "shell/devkeys/developer_display_actions.h"
#include "render/2d/debug_text.h"
#include "render/geometry/matrix.h"
#include "scene/mesh/mesh_draw.h"
#include "shell/frame/debug_counters.h"
#include "shell/frame/frame_trace.h"
#include "shell/frame/mission_queries.h"
#include "shell/frame/run_frame.h"
#include "shell/script/script_cutscene.h"
#include "shell/script/script_game_words.h"
#include "shell/script/script_screen_text.h"
#include "shell/level/level_cycle.h"
#include "shell/level/loading_screens.h"
#include "shell/level/mission_plugin.h"
#include "shell/script/spawn_points.h"
#include "shell/mission/mission.h"
#include "shell/program/command_line.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "sound/sound_manager.h"
#include "world/cameras/movie_camera.h"
#include "world/cameras/movie_camera_record.h"
#include "world/dynamics/dynamics_world.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_world.h"
#include "world/effects/explosions.h"
#include "world/effects/sphere_events.h"
#include "world/effects/tracer_batteries.h"
#include "world/effects/trails.h"
#include "render/geometry/camera.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "world/glass/glazier.h"
#include "world/routes/route_marker.h"
#include "world/objects/chlo_manager.h"
#include "world/shrubbery/shrub_variants.h"
#include "world/sky/sky.h"
#include "world/switches/switch_table.h"
#include "world/text/terminal.h"
#include "world/text/world_text.h"
#include "world/timing/timed_callback_list.h"
#include "units/base/hlo_scheduler.h"
#include "units/soldier/grunt.h"
#include "world/animation/anim_object.h"
#include "render/volumes/sphere.h"

int RenderingOn = 1;
float ReflectionAngle = 0.0f;
float FrameFogDistance = 0.0f;

namespace {

constexpr int kPlayScreen = 14;
constexpr int kAltF4Screen = 24;
constexpr int kAltKey = 56;
constexpr int kF4Key = 62;
constexpr std::uint32_t kEventEndMission = 17;
constexpr std::uint32_t kAutoEndAfterMs = 5000;
constexpr int kFromMissionNumberScreen = 20;
constexpr int kTopLevelMenuScreen = 16;

int g_lastScreen = -1;
CFrameRateMeter g_frameRate;
// The environment-map transform of a menu level (step 1).
CMatrix g_menuReflection;

void Step(const char* step) { FrameStep(step); }

// 2. A change of screen: the sound follows the game clock only in play.
void ScreenChangeStep() {
  if (ScreenId == g_lastScreen) return;
  if (g_SoundManager != nullptr) {
    if (ScreenId == kPlayScreen && g_SoundManager->GetFollowsGameTime() == 0) g_SoundManager->SetFollowsGameTime(1);
    if (g_lastScreen == kPlayScreen && ScreenId != kPlayScreen && g_SoundManager->GetFollowsGameTime() == 1)
      g_SoundManager->SetFollowsGameTime(0);
  }
  // Back in play from another screen: a stance key still held from the menu
  // acts only once it has been let go.
  if (ScreenId == kPlayScreen) g_LocalPlayers.SuppressStanceUntilRelease();
  g_lastScreen = ScreenId;
}

// The radius of the scheduler's count of enemies near the player's soldier,
// and the music-intensity kinds that count raises (one enemy or more; more
// than three).
constexpr float kEnemiesNearRadius = 7000.0f;
constexpr int kEnemyNearIntensity = 8;
constexpr int kEnemiesCloseIntensity = 9;

// 12.5: a round of another side that passed close by a local player's
// head this frame: its crack where it passed, and the music grows tense.
constexpr float kNearMissRadius = 100.0f;
constexpr int kNearMissSound = 3418;
constexpr float kNearMissSoundRange = 1000.0f;
constexpr int kNearMissIntensity = 3;

// At most one near miss a frame, for the first player it passes.  The step
// runs only while the game clock runs (the first bit of its words).
void NearMissStep() {
  if (g_EffectPool == nullptr || g_GameClock == nullptr || !g_GameClock->IsRunning()) return;
  for (int p = 0; p < g_LocalPlayers.Count(); ++p) {
    CLocalPlayer* player = g_LocalPlayers.Get(p);
    CHLOGrunt* soldier = player != nullptr ? player->Soldier : nullptr;
    if (soldier == nullptr || soldier->Kind != HLO_GRUNT) continue;
    CVector3 head{};
    if (soldier->GetJointPoint(JOINT_HEAD, &head) == 0) continue;
    CSphere around;
    around.Set(head, kNearMissRadius);
    const CEffectInstance* round = g_EffectPool->TestHitsFromOtherSide(around, soldier);
    if (round == nullptr) continue;
    if (g_SoundManager != nullptr) {
      g_SoundManager->PlayEvent(InterfaceSoundBank(), kNearMissSound, &round->Position, kNearMissSoundRange, 0);
      g_SoundManager->MusicIntensity().AddEvent(kNearMissIntensity);
    }
    return;
  }
}

// 18, result 3: the level change and the screen it starts on.
void LevelChangeRequested() {
  FlushInput();
  FrameMode = FRAME_LEVEL_CHANGE;
  CloseCatalog();
  OpenCatalog(0, nullptr, 0, 0);
  if (ReturnToFrontEnd != 0) {
    SetScreen(1);
    ReturnToFrontEnd = 0;
  } else if (ScreenId != kTopLevelMenuScreen) {
    // A valid mission number (not all ones) of the campaign, or any in a
    // session, starts on the briefing.
    const std::int32_t id = CurrentMissionId();
    const bool briefing = id != -1 && (MPIsSessionRunning() || id <= 14);
    SetScreen(briefing ? kFromMissionNumberScreen : kPlayScreen);
  }
}

}  // namespace

// 12. The world, only while the game clock runs.
void InGameWorldSteps() {
  const float frameTime = g_GameClock->GetFrameTime();
  if (g_Switches != nullptr) g_Switches->Update();
  Step("12.1 switches");
  if (g_Glazier != nullptr) g_Glazier->Update(frameTime);
  Step("12.2 glass");
  // The effect pool's hits see soldiers and vehicles only during this step;
  // there are none until the units exist.
  SetProjectileBodyHits(true);
  if (g_EffectPool != nullptr) g_EffectPool->Update();
  SetProjectileBodyHits(false);
  Step("12.3 projectile hits");
  if (g_CorpseManager != nullptr) g_CorpseManager->Update();
  Step("12.4 corpses");
  NearMissStep();
  Step("12.5 near misses");
  if (MPIsNetworkGame() && MPGetSessionState() == MPS_PLAYING) {
    MPUpdateInterfaceQueues();
    Step("12.6 interface queues");
  }
  if (g_DynamicsWorld != nullptr) g_DynamicsWorld->Step();
  Step("12.7 physics");
  // The route markers' frame: their weights decay and the units' marker
  // searches get this frame's allowance of line tests.
  if (g_RouteMarkerList != nullptr) g_RouteMarkerList->Update();
  if (g_HLOManager != nullptr) g_HLOManager->UpdatePass();
  if (g_WorldText != nullptr) g_WorldText->WorldTextUpdate();
  if (g_SphereEvents != nullptr) g_SphereEvents->Update();
  if (g_Trails != nullptr) g_Trails->Update();
  if (g_Explosions != nullptr) g_Explosions->Update();
  if (g_HLOScheduler != nullptr) g_HLOScheduler->Update();
  if (g_EffectPool != nullptr) g_EffectPool->RunCallbacks();
  ShrubberyUpdateSway(frameTime);
  if (g_Environment != nullptr) g_Environment->UpdateAnimated();
  Step("12.8 objects, effects, shrubbery and animated objects");
}

void RunFrame() {
  ApplyOffscreenFrameLimit();
  SessionRunOptionsStep();
  switch (FrameMode) {
    case FRAME_IN_GAME:
      InGameFrame();
      break;
    case FRAME_LEVEL_CHANGE:
      saveLoadUpdate();
      break;
    case FRAME_SPLASH:
      RunSplashStep();
      // The splash presents its own pictures; a run limited to a number of
      // frames (an offscreen one, which no key may ever end) ends in it too.
      CountSelfPresentedFrame();
      break;
    default:
      break;
  }
}

float FrameRateFigure() { return g_frameRate.GetRate(); }

void InGameFrame() {
  const bool render = InGameFrameUpdate();
  // 22. The render.
  if (render) {
    RenderFrame(RenderingOn);
    Step("22 render");
  }
  // 23. The frame rate.
  g_frameRate.Update();
  Step("23 frame rate");
}

namespace {
// Each local view's camera is a listener of the sound manager, in view
// order: where the view's movie camera stands and where it faces, as the
// view is drawn from it.  Without a view camera (no movie camera yet), the
// main camera as the one listener.
void SetSoundListeners() {
  const int players = g_LocalPlayers.Count() > 0 ? g_LocalPlayers.Count() : 1;
  const int views = SplitDrawingAllowed() ? players : 1;
  int count = 0;
  for (int v = 0; v < views && count < kMaxSoundListeners && g_MovieCamera != nullptr; ++v) {
    const int n = g_MovieCamera->GetViewportCamera(v);
    const MovieCameraRecord* record = n >= 0 ? g_MovieCamera->GetCameraRecord(n) : nullptr;
    if (record == nullptr) break;
    CVector3 position;
    g_MovieCamera->GetPosition(n, &position);
    CCamera view;
    view.SetView(position, record->Angles);
    g_SoundManager->SetListenerFromCamera(count++, view);
  }
  if (count == 0 && g_MainCamera != nullptr) g_SoundManager->SetListenerFromCamera(count++, *g_MainCamera);
  if (count > 0) g_SoundManager->SetListenerCount(count);
}
}  // namespace

bool InGameFrameUpdate() {
  // 1. The reflection transform of menu levels.
  // A playing level's environment maps follow the view; a menu level's
  // turn slowly about all three axes.
  const bool menuLevel = MissionQueryMode() != 0;
  if (menuLevel) {
    g_menuReflection.SetIdentity();
    g_menuReflection.RotateX(ReflectionAngle);
    g_menuReflection.RotateY(ReflectionAngle);
    g_menuReflection.RotateZ(ReflectionAngle);
    g_MeshReflectionMatrices[0] = g_MeshReflectionMatrices[1] = &g_menuReflection;
    if (g_GameClock != nullptr) ReflectionAngle += 5.0f * g_GameClock->GetFrameTime();
  } else {
    g_MeshReflectionMatrices[0] = g_MeshReflectionMatrices[1] = nullptr;
  }
  Step("1 reflection transform");
  // 2. The screen change.
  ScreenChangeStep();
  Step("2 screen change");
  // 3. The clocks.
  g_GameClock->Update();
  g_RealClock->Update();
  Step("3 clocks");
  // 4. The fog distance.
  if (g_Environment != nullptr && g_Environment->Sky != nullptr) {
    const CSky* sky = g_Environment->Sky;
    FrameFogDistance = sky->GetFogStop() - 500.0f - (sky->IsFogAtDefault() && sky->GetFogStop() <= 0.0f ? 1000.0f : 0.0f);
  }
  Step("4 fog distance");
  // 5. The statistics; the frame's debug text starts afresh with two empty
  // lines.
  DebugStatisticsStep();
  DebugTextClear();
  DebugPrintf("\n\n");
  Step("5 debug statistics");
  // 6. Input and the cheat watcher.
  UpdateInput();
  WatchUnlockSequences();
  Step("6 input");
  // 7. The network.
  MPUpdate();
  Step("7 network update");
  // 8. The mission's per-frame update.
  // A cut-scene stops the game clock without pausing the world: the mission
  // still runs each frame then (it watches for the skip and steps its
  // sequences); the menus' pause leaves it out.
  const bool worldRuns = g_GameClock->IsRunning();
  if (MissionPluginBound() && g_MissionEndFlag == 0 && !IsGamePaused()) {
    const bool call = !MPIsSessionRunning() || (!menuLevel && MPGetSessionState() == MPS_PLAYING);
    if (call) {
      MissionPerFrameUpdate();
      Step("8 mission update");
    }
  }
  // The spawn-point chooser (it tells the mission of reinforcements).
  if (!IsGamePaused()) RunSpawnChooser();
  // 9. The HUD.
  // The radar marks of the last frame go; whoever sees a unit this frame
  // marks it again.
  ClearRadarMarks();
  // The script's HUD scroll (screen heights a second), on the game clock.
  g_ScriptGameWords.hudScrollSpeed = StepHudScroll(g_ScriptGameWords.hudScrollSpeed, g_GameClock->GetFrameTime());
  Step("9 HUD");
  // 10. Controls: the local players and the key map.
  // While cheat words are typed the keys go to the cheat registry alone.
  if (g_CheatRegistry != nullptr && g_CheatRegistry->IsTyping()) {
    g_CheatRegistry->KeyStep();
  } else {
    // While a cut-scene runs the players' controls rest: their action states
    // stay as the scene found them and nothing they press takes a soldier
    // back from the script.
    if (!ScriptCutsceneRunning()) g_LocalPlayers.UpdateAll();
    ProcessKeyMap(0);
  }
  Step("10 controls");
  // 11. The timed callbacks.
  if (g_TimedCallbacks != nullptr) g_TimedCallbacks->Update();
  Step("11 timed callbacks");
  // 12. The world.
  if (worldRuns) InGameWorldSteps();
  // Frame stepping stops the world again after each frame it ran.
  FrameSteppingAfterWorld(worldRuns);
  // 13. The network's post-frame step.
  MPPostFrame();
  Step("13 network post-frame");
  // 14. Terminals and overlays.
  if (g_MainTerminal != nullptr) g_MainTerminal->TerminalUpdate();
  if (g_Screen2D != nullptr) g_Screen2D->Update();
  for (CScreen2D* overlay : g_ViewScreens2D)
    if (overlay != nullptr) overlay->Update();
  UpdateScriptMovieText();
  Step("14 terminals and overlays");
  // 15. Alt+F4 in play.
  if (IsKeyDown(kAltKey) && WasKeyPressed(kF4Key) && ScreenId == kPlayScreen) SetScreen(kAltF4Screen);
  Step("15 Alt+F4");
  // 16. Letter U ends the mission after five seconds of play.
  if (IsCommandSwitchSet('u') == 1 && g_GameClock->GetGameTime() > kAutoEndAfterMs &&
      CurrentMissionResult() == MISSION_RUNNING) {
    RaiseMissionEvent(kEventEndMission, nullptr, 0);
    Step("16 end mission raised");
  }
  // 17. The mission's end check.
  if (g_Mission != nullptr) g_Mission->EndTest();
  Step("17 mission end check");
  // 18. The menu driver.
  const int menu = UpdateCurrentScreen();
  Step("18 menu driver");
  if (menu == SCREEN_RESULT_CLOSE) {
    if (menuLevel) ShowPromoPicture();
    QuitGame();
  } else if (menu == SCREEN_RESULT_SPLASH) {
    FrameMode = FRAME_SPLASH;
  } else if (menu == SCREEN_RESULT_LEVEL_CHANGE) {
    LevelChangeRequested();
  }
  // 19. Sound: the enemies near the player's soldier raise the music's
  // intensity; each local viewport's camera is a listener.
  if (g_HLOScheduler != nullptr) {
    g_HLOScheduler->nearRadius = kEnemiesNearRadius;
    if (g_SoundManager != nullptr && g_HLOScheduler->enemiesNearPlayer >= 1) {
      g_SoundManager->MusicIntensity().AddEvent(kEnemyNearIntensity);
      if (g_HLOScheduler->enemiesNearPlayer > 3) g_SoundManager->MusicIntensity().AddEvent(kEnemiesCloseIntensity);
    }
  }
  if (g_SoundManager != nullptr) {
    SetSoundListeners();
    g_SoundManager->Update();
    g_SoundManager->UpdateMusic();
  }
  Step("19 sound");
  // 20. The viewport cameras: each local view's player camera.
  for (int i = 0; i < kPlayerCameraSlots && i < g_LocalPlayers.Count(); ++i)
    if (g_PlayerCameras[i] != nullptr) g_PlayerCameras[i]->Update();
  Step("20 viewport cameras");
  // 21. Movie cameras, environment, sky.
  if (g_MovieCamera != nullptr) g_MovieCamera->Update();
  if (g_Environment != nullptr && g_Environment->Sky != nullptr) g_Environment->Sky->Step();
  Step("21 movie camera, environment and sky");
  return menu != SCREEN_RESULT_CLOSE;
}
