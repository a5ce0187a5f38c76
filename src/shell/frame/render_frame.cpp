// The render frame: each local viewport's world, then the 2D layers.
#include <cstdio>
#include <string>

#include "control/commands/context_prompt.h"
#include "units/base/unit_awareness.h"
#include "units/vehicle/vehicle.h"
#include "control/hud/player_hud.h"
#include "control/input/input.h"
#include "control/keymap/key_map.h"
#include "control/layout/hud_layout.h"
#include "control/viewport_config.h"
#include "foundation/system/command_switches.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "menus/overlays/radar.h"
#include "menus/screen_2d.h"
#include "menus/screens/menu_driver.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "shell/frame/network_name_tags.h"
#include "render/2d/debug_text.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "scene/lights/light_table.h"
#include "scene/mesh/light_colour_override.h"
#include "shell/script/script_game_words.h"
#include "shell/script/script_screen_text.h"
#include "shell/frame/level_view.h"
#include "shell/frame/engine_life_cycle.h"
#include "shell/devkeys/developer_display_actions.h"
#include "shell/devkeys/developer_key_actions.h"
#include "shell/devkeys/developer_overlays.h"
#include "shell/frame/debug_counters.h"
#include "shell/frame/frame_trace.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_objects.h"
#include "shell/program/main_window.h"
#include "shell/program/shell_state.h"
#include "platform/d3d8/back_buffer_unseen.h"
#include "platform/win32/window.h"
#include "world/cameras/movie_camera.h"
#include "world/effects/effects_world.h"
#include "world/engine.h"
#include "world/environment/environment.h"
#include "units/soldier/grunt_debug_dump.h"
#include "world/sky/sky.h"
#include "world/text/message_list.h"
#include "world/text/screen_text.h"
#include "world/text/terminal.h"
#include "world/text/world_text.h"
#include "world/text/world_text_renderers.h"

namespace {

constexpr int kCursorSprite = 82;
// A run given letter J flips player damage with K.
constexpr char kPlayerDamageLetter = 'j';
constexpr int kPlayerDamageKey = 37;
// The controller pattern a player feels when the sun comes into his view.
constexpr int kSunGlareRumble = 17;
constexpr float kFieldOfView = 70.0f;
constexpr float kNear = 8.0f;
constexpr float kFar = 6400.0f;

int g_frameLimit = 0;
void (*g_lastFrameHook)() = nullptr;
void (*g_everyFrameHook)(int presented) = nullptr;
std::string g_screenshot;
bool g_saveNextFrame = false;
int g_presented = 0;
int g_lastViews = 0;
bool g_limitChecked = false;
bool g_skipUnseen = false;
bool (*g_drawnWhile)() = nullptr;
bool g_frameDrawn = true;
// Frames an offscreen run presents when no count was asked for: nobody can
// close its window.
constexpr int kOffscreenFrames = 300;


// The view records of the split-screen layout in use, written into the
// render device's per-view records once a frame (the HUD anchors read them
// until the next frame).  One view: the whole screen.
const ViewportLayout& WriteViewRecords(int n) {
  const DWORD width = g_Render->GetModeWidth(), height = g_Render->GetModeHeight();
  // The record for the views drawn, whatever count was stored last.
  if (n > 1) g_ViewportConfig.SelectLayout(n);
  const ViewportLayout& layout = n <= 1 ? kOneViewLayout : g_ViewportConfig.Layout();
  for (int i = 0; i < kMovieViewports; ++i) {
    D3DVIEWPORT8* record = g_Render->GetViewportRecord(static_cast<DWORD>(i));
    if (record != nullptr && !ViewportPixels(layout, i, width, height, record))
      MakeViewport(record, 0, 0, 0, 0, 0.0f, 1.0f);
  }
  return layout;
}

// View v made current; false for a view the layout does not use.
bool SelectView(const ViewportLayout& layout, int v) {
  D3DVIEWPORT8* record = g_Render->GetViewportRecord(static_cast<DWORD>(v));
  if (record == nullptr || layout.View[v].Flag != 1) return false;
  g_Render->SetViewport(record);
  return true;
}

// The whole screen, for the 2D layers.
D3DVIEWPORT8 g_fullScreen;
void SelectFullScreen() {
  MakeViewport(&g_fullScreen, 0, 0, g_Render->GetModeWidth(), g_Render->GetModeHeight(), 0.0f, 1.0f);
  g_Render->SetViewport(&g_fullScreen);
}

// Over each view: its screen effects, the night-vision look, the player's
// HUD and radar; then the bands between split views and the whole screen's
// effects.
void DrawViewOverlays(int views) {
  for (int v = 0; v < views && v < kScreen2DViews; ++v) {
    const D3DVIEWPORT8* record = g_Render->GetViewportRecord(static_cast<DWORD>(v));
    if (record == nullptr || record->Width == 0 || record->Height == 0) continue;
    ScreenViewRect rect;
    rect.x = static_cast<int>(record->X);
    rect.y = static_cast<int>(record->Y);
    rect.width = static_cast<int>(record->Width);
    rect.height = static_cast<int>(record->Height);
    if (CScreen2D* overlay = g_ViewScreens2D[v]) {
      overlay->DrawNightVision(rect, false);
      overlay->Draw(&rect);
    }
    if (VehicleDebugDisplay()) DrawVehiclesDebugInfo(g_MainFont);
    DrawNetworkNameTags(v);
    if (CLocalPlayer* player = g_LocalPlayers.Get(v)) {
      DrawPlayerHud(player);
      DrawPlayerContextPrompt(player);
    }
  }
  ClearHudTracking();
  g_LocalPlayers.DrawAll();
  if (views > 1)
    DrawSplitSeparator(g_ViewportConfig.IsSideBySide() ? 0 : 1, static_cast<int>(g_Render->GetModeWidth()),
                       static_cast<int>(g_Render->GetModeHeight()));
  if (g_Screen2D != nullptr) {
    // The mission script's screen tint is the whole screen's tint wash.
    g_Screen2D->SetTint(g_ScriptGameWords.tintOn != 0 ? 1 : 0);
    g_Screen2D->Draw();
  }
  DrawScriptMessageText();
  DrawScriptSubtitle();
}

void DrawOverlayText() {
  if (g_WorldText != nullptr) g_WorldText->WorldTextDraw();
  if (g_MainTerminal != nullptr) g_MainTerminal->TerminalDraw();
  if (g_ScreenText != nullptr) g_ScreenText->ScreenTextDraw();
  // The message list fills its own text list, drawn at once.
  if (g_MessageList != nullptr) {
    g_MessageList->MessageDraw();
    g_MessageList->ScreenTextDraw();
  }
}

// Where the frame's debug text stands (its first two lines are empty).
constexpr int kDebugTextX = 16, kDebugTextY = 16;

// The frame's figures, added to the frame's debug text.
void PrintFrameFigures() {
  DebugPrintf("      Frame Rate : %.0f\n", static_cast<double>(FrameRateFigure()));
  DWORD colour = 0;
  float nearFog = 0.0f, farFog = 0.0f, density = 0.0f;
  if (g_Render != nullptr) g_Render->GetFog(&colour, &nearFog, &farFog, &density);
  DebugPrintf("      Fog near %.2f, far %.2f\n", static_cast<double>(nearFog), static_cast<double>(farFog));
  DebugPrintf("      AI View range mod %.2f\n", static_cast<double>(GlobalViewFactor()));
}

void DrawDebugOverlay() {
  if (g_MainFont == nullptr) return;
  // The soldier read-out and the overlays, when the developer keys switched them on.
  DrawGruntDebugPages(g_MainFont);
  DrawDeveloperScreenOverlays();
  // The frame's debug text (what the frame's steps printed, and its
  // figures), shown while the developers' debug messages are on.
  PrintFrameFigures();
  if (GetDebugMappings() != 0) g_MainFont->DrawString(GetDebugText(), kDebugTextX, kDebugTextY, 0);
  if (g_ShowStatistics == 0) return;
  GatherEngineCounters();
  int y = 40;
  for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i, y += 14) {
    char line[96];
    std::snprintf(line, sizeof line, "%s %u (%u)", DebugCounterLabel(static_cast<DebugCounter>(i)),
                  g_DebugCounters.value[i], g_DebugCounters.maximum[i]);
    g_MainFont->DrawString(line, 16, y, 0);
  }
}

// The frame saved to the screenshot file: written beside it (keeping its
// extension, which picks the format) and renamed over it, so that a reader
// finds a whole picture.
void SaveScreenshot() {
  const std::size_t dot = g_screenshot.rfind('.');
  const std::size_t slash = g_screenshot.rfind('/');
  const bool extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string part = extension ? g_screenshot.substr(0, dot) + ".part" + g_screenshot.substr(dot)
                                     : g_screenshot + ".part";
  if (SaveBackBuffer(part.c_str()) && std::rename(part.c_str(), g_screenshot.c_str()) == 0) {
    std::printf("halberd: frame saved to %s\n", g_screenshot.c_str());
    std::fflush(stdout);
  } else {
    std::remove(part.c_str());
    std::fprintf(stderr, "halberd: the frame could not be saved to %s\n", g_screenshot.c_str());
  }
}

// Whether the frame about to be made is drawn, told to the device: in a run
// that skips unseen frames while nobody can see the window, only the last
// frame of the limit (saved when a screenshot is named) and one
// SaveNextFrame asked for.  A program in a network session draws every
// frame: undrawn frames come many times faster than a peer's drawn ones,
// and a joining program reached through the menus then found its round
// over as it entered it.
void DecideFrameDrawn() {
  const bool kept = g_saveNextFrame || (g_frameLimit > 0 && g_presented + 1 >= g_frameLimit) ||
                    (g_drawnWhile != nullptr && g_drawnWhile());
  const bool inSession = MPIsSessionRunning() || MPIsNetworkGame();
  g_frameDrawn = !g_skipUnseen || kept || inSession || !Win32WindowsAreOffscreen();
  if (g_Device != nullptr) D3D8SetBackBufferUnseen(g_Device, !g_frameDrawn);
}

// The hooks and the screenshot of a frame about to be presented (or, for a
// step that presents its own frames, just presented).
void BeforeFrameCounted() {
  const bool last = g_frameLimit > 0 && g_presented + 1 == g_frameLimit;
  if (g_everyFrameHook != nullptr) g_everyFrameHook(g_presented);
  if (last && g_lastFrameHook != nullptr) g_lastFrameHook();
  // The last frame, and a frame asked for by SaveNextFrame (a frame that was
  // not drawn leaves the request to the next).
  if (!g_frameDrawn) return;
  if ((last || g_saveNextFrame) && !g_screenshot.empty()) SaveScreenshot();
  g_saveNextFrame = false;
}

void AfterFrameCounted() {
  ++g_presented;
  if (g_frameLimit > 0 && g_presented >= g_frameLimit) QuitGame();
  // The next frame, whichever step draws it.
  if (g_skipUnseen) DecideFrameDrawn();
}

void Present() {
  g_Render->EndScene();
  BeforeFrameCounted();
  g_Render->Present();
  AfterFrameCounted();
}

}  // namespace

bool SplitDrawingAllowed() {
  if (SplitDrawing == 0) return false;
  for (int screen : kFullScreenOnlyScreens)
    if (ScreenId == screen) return false;
  return true;
}

void CountSelfPresentedFrame() {
  BeforeFrameCounted();
  AfterFrameCounted();
}

void SetFrameLimit(int frames, const char* screenshot) {
  g_frameLimit = frames > 0 ? frames : 0;
  g_screenshot = screenshot != nullptr ? screenshot : "";
  g_presented = 0;
  g_limitChecked = false;
  if (g_skipUnseen) DecideFrameDrawn();
}

void SkipUnseenFrames(bool skip) {
  g_skipUnseen = skip;
  DecideFrameDrawn();
}

void DrawFramesWhile(bool (*drawn)()) {
  g_drawnWhile = drawn;
  if (g_skipUnseen) DecideFrameDrawn();
}

bool FrameIsDrawn() { return g_frameDrawn; }

void ApplyOffscreenFrameLimit() {
  if (g_limitChecked) return;
  g_limitChecked = true;
  if (g_frameLimit == 0 && Win32WindowsAreOffscreen()) {
    g_frameLimit = kOffscreenFrames;
    std::printf("halberd: no display to close the window, presenting %d frames\n", g_frameLimit);
  }
}

int FramesPresented() { return g_presented; }

void SaveNextFrame() {
  g_saveNextFrame = true;
  if (g_skipUnseen) DecideFrameDrawn();
}

void SetLastFrameHook(void (*hook)()) { g_lastFrameHook = hook; }
void SetEveryFrameHook(void (*hook)(int presented)) { g_everyFrameHook = hook; }

int LastFrameViews() { return g_lastViews; }

void DrawViewport(int viewport) {
  EngineApplyView(viewport);
  // The developers' wire-frame view of the world.
  const bool wire = WireFrameOn() && g_Render != nullptr;
  if (wire) g_Render->SetSolidFill(0);
  DrawWorldView();
  if (wire) g_Render->SetSolidFill(1);
  DrawDeveloperWorldOverlays();
  FrameStep("draw viewport");
}

void RenderFrame(int renderOn) {
  if (FrameMode == FRAME_LEVEL_CHANGE || g_Render == nullptr) return;
  // (The device made since the last frame was counted is told too.)
  if (g_skipUnseen) DecideFrameDrawn();
  const int players = g_LocalPlayers.Count() > 0 ? g_LocalPlayers.Count() : 1;
  const int views = SplitDrawingAllowed() ? players : 1;
  g_Render->SetClearColour(LevelClearColour());
  g_Render->Clear(1);
  g_Render->BeginScene();
  g_lastViews = 0;
  const ViewportLayout& layout = WriteViewRecords(views);
  ForgetNetworkNameTags();
  if (renderOn) {
    for (int v = 0; v < views; ++v) {
      if (!SelectView(layout, v)) continue;
      if (g_MainCamera != nullptr) g_MainCamera->SetProjection(kFieldOfView, kNear, kFar);
      if (views > 1) g_Render->Clear(1);
      // Night vision tints the view's world green through the light colour.
      g_CurrentView = v;
      const bool nightVision = g_HudToggles[v].On != 0;
      if (nightVision) SetMeshLightColourOverride(0.0f, 0.5f, 0.0f, 1.0f);
      // and its own light from behind the eye lights what the goggles see.
      SetViewNightVision(nightVision);
      // A player looking through his soldier's eyes does not see that soldier.
      CLocalPlayer* player = g_LocalPlayers.Get(v);
      if (player != nullptr) player->HideOwnBody();
      DrawViewport(v);
      // The other players' names over their soldiers, placed while the
      // view's camera is current.
      PlaceNetworkNameTags(v);
      if (player != nullptr) player->ShowOwnBody();
      if (nightVision) ResetMeshLightColourOverride();
      SetViewNightVision(false);
      if (player != nullptr) PrepareHudView(player);
      // The view's lens flare looks for the sun from this view's camera,
      // and its dust motes are placed on the screen from it; the overlay's
      // other effects took their step in the frame already.
      // Looking into the sun (it was not seen the frame before) shakes the
      // view's player's controller.
      if (CScreen2D* overlay = g_ViewScreens2D[v]) {
        const bool sunSeenBefore = overlay->Flare.SunSeen();
        overlay->UpdateFlare();
        overlay->UpdateParticles();
        if (!sunSeenBefore && overlay->Flare.SunSeen() && player != nullptr)
          player->StartRumble(kSunGlareRumble, 1.0f);
      }
      ++g_lastViews;
    }
    g_CurrentView = 0;
    EndWorldViews();
  } else if (g_GameClock != nullptr && g_GameClock->GetGameTime() % 1000 < 500) {
    // Rendering off: only the clear, and a word for the first half of every second.
    DebugPrintf("Rendering OFF...\n");
  }
  // The lights, the effects after the views, the 2D layers over the full screen.
  CLightTable::ClearActive();
  // The effects after the views, and the world-text renderers' lines into
  // the screen text, only while the game clock runs.
  if (g_GameClock != nullptr && g_GameClock->IsRunning()) {
    AdvanceEffectsAfterViews();
    DrawWorldTextRenderers();
  }
  SelectFullScreen();
  if (g_MainCamera != nullptr) g_MainCamera->SetProjection(kFieldOfView, kNear, kFar);
  g_Render->SetZEnable(0);
  g_Render->SetLighting(0);
  g_Render->SetFogEnable(0);
  g_Render->SetRenderStateCached(D3DRS_ALPHABLENDENABLE, 1);
  const int blend = g_FontSprites != nullptr ? g_FontSprites->SetBlendMode(3) : 0;
  if (g_MainFont != nullptr) g_MainFont->SetColour(0xFFFFFFFF);
  if (renderOn) DrawViewOverlays(views);
  // The menus only in play and once a level has shown them: the frame whose
  // menu driver started the splash draws none.
  if (FrameMode == FRAME_IN_GAME && IsMenuLayerVisible() != 0) {
    DrawMenus();
    FrameStep("menus");
  }
  // The radar over the cards, for each player without a pop-up open.
  if (renderOn && FrameMode == FRAME_IN_GAME && IsScreenLocked() == 0)
    for (int v = 0; v < views; ++v)
      if (const CLocalPlayer* p = g_LocalPlayers.Get(v);
          p != nullptr && !p->InventoryPopup && !p->GiveTakePopup && !p->VehiclePopup && !p->OrderPopup)
        DrawRadar(v);
  DrawOverlayText();
  DrawDebugOverlay();
  if (IsCommandSwitchSet(kPlayerDamageLetter) != 0 && WasKeyPressed(kPlayerDamageKey)) TogglePlayerDamage();
  if (CursorShown != 0 && g_EffectsSprites != nullptr) {
    g_Render->SetBilinearFilter(1);
    g_EffectsSprites->Draw(kCursorSprite, g_Input != nullptr ? g_Input->GetCursorX() : 0,
                           g_Input != nullptr ? g_Input->GetCursorY() : 0);
  }
  if (g_FontSprites != nullptr) g_FontSprites->SetBlendMode(blend);
  g_Render->SetZEnable(1);
  FrameStep("render");
  Present();
}
