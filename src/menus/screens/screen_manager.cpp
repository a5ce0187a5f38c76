/*
 * Owns the menu screens and moves the game from one to another. CreateScreens fills a table
 * indexed by screen id, in which several ids may share one object; an id without an object is
 * handled by switches in the enter, leave, update and draw steps. SetScreen changes ScreenId at
 * once, but when the old screen zooms out, the leave and enter steps wait for the transition.
 * UpdateCurrentScreen does nothing while a transition runs, and DrawMenus moves that transition
 * on. All of this shares g_state, whose lock stops screen changes, updates and drawing alike.
 */
#include "menus/screens/screen_manager.h"
#include "menus/screens/soldier_menu.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/popup_relayout.h"

#include <cstring>

#include "control/input/input.h"
#include "menus/screens/award_ceremony.h"
#include "control/keymap/key_map.h"
#include "foundation/system/command_switches.h"
#include "foundation/time/timer.h"
#include "menus/drawing/menu_backdrop.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/screens/briefing_menu.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/cheat_menu.h"
#include "menus/screens/controller_menu.h"
#include "menus/screens/key_bind_menu.h"
#include "menus/screens/mouse_menu.h"
#include "menus/screens/options_menu.h"
#include "menus/screens/menu_text_ids.h"
#include "menus/screens/difficulty_menu.h"
#include "menus/screens/failed_menu.h"
#include "menus/screens/front_end_menu.h"
#include "menus/screens/load_failed_menu.h"
#include "menus/screens/load_game_menu.h"
#include "menus/screens/mission_list_menu.h"
#include "menus/screens/mission_menu.h"
#include "menus/screens/save_game_menu.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/objective_menu.h"
#include "menus/screens/pause_menu.h"
#include "menus/screens/single_player_menu.h"
#include "menus/screens/success_menu.h"
#include "menus/screens/training_menu.h"
#include "menus/screens/uniform_menu.h"
#include "menus/screens/yes_no_menu.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "render/textures/texture.h"
#include "render/textures/texture_manager.h"
#include "shell/frame/mission_queries.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/cursor_control.h"
#include "shell/program/shell_state.h"
#include "shell/program/sound_mode.h"
#include "world/engine.h"

int PreviousScreenId = 0;

namespace {

ScreenManagerState g_state;

// Mission events the manager raises.
constexpr std::uint32_t kEventBriefingEnded = 59;
// The session state a quit asks for.
constexpr int kSessionQuit = 11;

// Gives each class a plain function whose address can stand in the table below.
template <class T>
CMenuScreen* Make() {
  return new T;
}

// The screen classes in the order CreateScreens makes them, with the ids
// each serves.
struct ScreenClass {
  const char* name;
  int ids[7];
  // How many entries of `ids` are in use. The rest are zero, and 0 is itself a valid index, so a
  // count set too high would register the screen under id 0.
  int idCount;
  CMenuScreen* (*make)();
};
const ScreenClass kScreenClasses[] = {
    {"CFrontEndMenu", {1}, 1, Make<CFrontEndMenu>},      {"CSinglePlayerMenu", {2}, 1, Make<CSinglePlayerMenu>},
    {"COptionsMenu", {4}, 1, Make<COptionsMenu>},        {"CDifficultyMenu", {5}, 1, Make<CDifficultyMenu>},
    {"CUniformMenu", {6}, 1, Make<CUniformMenu>},        {"CCheatMenu", {7}, 1, Make<CCheatMenu>},
    {"CControllerMenu", {31}, 1, Make<CControllerMenu>}, {"CKeyBindMenu", {33}, 1, Make<CKeyBindMenu>},
    {"CMouseMenu", {32}, 1, Make<CMouseMenu>},           {"CMissionListMenu", {8}, 1, Make<CMissionListMenu>},
    {"CLoadGameMenu", {9}, 1, Make<CLoadGameMenu>},      {"CSaveGameMenu", {10}, 1, Make<CSaveGameMenu>},
    {"CYesNoMenu", {21, 22, 23, 24, 25, 26, 27}, 7, Make<CYesNoMenu>},
    {"CSoldierMenu", {14}, 1, Make<CSoldierMenu>},      {"CPauseMenu", {15}, 1, Make<CPauseMenu>},
    {"CMissionMenu", {16}, 1, Make<CMissionMenu>},      {"CFailedMenu", {17}, 1, Make<CFailedMenu>},
    {"CSuccessMenu", {18, 19}, 2, Make<CSuccessMenu>},  {"CTrainingMenu", {62}, 1, Make<CTrainingMenu>},
    {"CObjectiveMenu", {13}, 1, MakeObjectiveMenu}, {"CBriefingMenu", {20}, 1, MakeBriefingMenu},
};
// Kept out of the table because CreateScreens makes it last, after the squad-name menus.
const ScreenClass kLoadFailedClass = {"CLoadFailedMenu", {60}, 1, Make<CLoadFailedMenu>};

// False, which stops CreateScreens, comes back just when no object was made. A failed Create still
// answers true: the object is deleted and its ids stay empty.
bool MakeClass(const ScreenClass& c) {
  CMenuScreen* screen = c.make();
  if (screen == nullptr) return false;
  if (!screen->Create()) {
    // A screen without its menu is treated as a pseudo id.
    delete screen;
    return true;
  }
  for (int i = 0; i < c.idCount; ++i) {
    g_state.objects[c.ids[i]] = screen;
    g_state.owned[c.ids[i]] = true;
  }
  return true;
}

// Guards the per-id arrays of g_state against ids passed in by callers.
bool InRange(int id) { return id >= 0 && id < kScreenIdCount; }

// Zoom answers of pseudo ids.
bool PseudoZoomsOut(int leaving, int next) {
  // Ids 11 and 12 are two columns of one editor, so a move between them does not zoom, while
  // leaving 11 for another id such as 10 does.
  switch (leaving) {
    case 0: case 14: case 28: case 29: case 59: case 61: return false;
    case 11: return next != 12;
    case 12: return next != 11;
    default: return true;
  }
}

bool PseudoZoomsIn(int entered, int previous) {
  switch (entered) {
    case 0: case 28: case 29: case 59: case 61: return false;
    case 11: return previous != 12;
    case 12: return previous != 11;
    default: return true;
  }
}

void ResetMissionRecord() { MissionRecordReset(); }

// Pseudo 28: the level the game record names starts.
int StartRecordedLevel() {
  const char* name = MissionRecordNextLevel();
  if (name != nullptr) {
    std::strncpy(LevelName, name, kLevelNameSize - 1);
    LevelName[kLevelNameSize - 1] = '\0';
  }
  // Comes after the copy, since `name` may point into the record being reset. With no name
  // recorded, LevelName keeps its old value and the level change is still asked for.
  ResetMissionRecord();
  return SCREEN_RESULT_LEVEL_CHANGE;
}

// Draws a screen object, or the pseudo screen of an id without one.
void DrawScreenOrPseudo(int id);

// The backdrop set ("Backdrop.img") and the empty script set that slot 19
// fills; both live with the screens.
void MakeMenuSpriteSets() {
  if (CSpriteRender::s_Render == nullptr) return;
  if (g_BackdropSprites == nullptr) {
    g_BackdropSprites = new CSpriteRender(CSpriteRender::s_Render, CSpriteRender::s_Camera, CSpriteRender::s_Textures);
    // The UVs are recomputed once the textures are loaded. If the image fails to load, the set is
    // kept without it, and a later call does not try again because the pointer is no longer null.
    if (g_BackdropSprites->Load("Backdrop.img", TEXF_32BIT | TEXF_ALPHA, 0, 0, 0) != 0 &&
        CSpriteRender::s_Textures != nullptr) {
      CSpriteRender::s_Textures->LoadTextures(nullptr);
      g_BackdropSprites->RecomputeUVs();
    }
  }
  if (g_ScriptSprites == nullptr)
    g_ScriptSprites = new CSpriteRender(CSpriteRender::s_Render, CSpriteRender::s_Camera, CSpriteRender::s_Textures);
}

void FreeMenuSpriteSets() {
  delete g_BackdropSprites;
  delete g_ScriptSprites;
  // Cleared so that the next CreateScreens builds the sets anew.
  g_BackdropSprites = g_ScriptSprites = nullptr;
  ResetMenuBackdrop();
}

}  // namespace

ScreenManagerState& Screens() { return g_state; }

std::uint32_t RealNowMs() { return g_RealClock != nullptr ? g_RealClock->GetGameTime() : 0; }
std::uint32_t GameNowMs() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

// Stops at the first failure with 0 and leaves the screens made so far in place; DestroyScreens
// frees them too, as it goes by ownership and not by `made`.
int CreateScreens() {
  g_MenuScreenDefaults = MenuScreenDefaults{184, kTextHintSelect, 0, 0, 182, kTextHintBack};
  MakeMenuSpriteSets();
  for (const ScreenClass& c : kScreenClasses)
    if (!MakeClass(c)) return 0;
  if (!MakeSquadNameMenus()) return 0;
  if (!MakeClass(kLoadFailedClass)) return 0;
  g_state.made = true;
  return 1;
}

void DestroyScreens() {
  // Objects put aside by SetScreenObject are freed with the others.
  for (int id = 0; id < kScreenIdCount; ++id) {
    if (g_state.displaced[id] == nullptr) continue;
    // Overwrites the installed object without deleting it, because it belongs to whoever installed
    // it. This has to come before the freeing loop, which looks at `objects` alone and would
    // otherwise miss the screen put aside.
    g_state.objects[id] = g_state.displaced[id];
    g_state.owned[id] = true;
    g_state.displaced[id] = nullptr;
  }
  for (int id = 0; id < kScreenIdCount; ++id) {
    if (!g_state.owned[id] || g_state.objects[id] == nullptr) continue;
    CMenuScreen* screen = g_state.objects[id];
    // Ids sharing the object let go of it together.
    for (int other = id; other < kScreenIdCount; ++other)
      if (g_state.objects[other] == screen) {
        // Without this, an object serving several ids, such as 21 to 27, would be deleted again
        // when the loop reached its next id.
        g_state.objects[other] = nullptr;
        g_state.owned[other] = false;
      }
    screen->Destroy();
    delete screen;
  }
  FreeSquadNameMenus();
  FreePlayerPopupMenus();
  FreeMenuSpriteSets();
  g_state.made = false;
}

bool ScreensMade() { return g_state.made; }

CMenuScreen* ScreenFromId(int id) { return InRange(id) ? g_state.objects[id] : nullptr; }

// Installs a screen the caller goes on owning, or with null removes it. A second install over the
// first leaves the object put aside untouched, since the id is no longer marked as owned. Null for
// an id that still has its own screen changes nothing: the screen is put aside and brought
// straight back.
void SetScreenObject(int id, CMenuScreen* screen) {
  if (!InRange(id)) return;
  // The object CreateScreens made for the id is kept aside, not lost, and
  // comes back when the installed one is removed.
  if (g_state.owned[id] && g_state.objects[id] != nullptr && g_state.displaced[id] == nullptr)
    g_state.displaced[id] = g_state.objects[id];
  if (screen == nullptr && g_state.displaced[id] != nullptr) {
    g_state.objects[id] = g_state.displaced[id];
    g_state.owned[id] = true;
    g_state.displaced[id] = nullptr;
    return;
  }
  g_state.objects[id] = screen;
  g_state.owned[id] = false;
}

const CSoundBank* InterfaceSoundBank() { return g_state.interfaceBank; }

void ScreenLeaveStep(int leaving, int next) {
  if (CMenuScreen* screen = ScreenFromId(leaving)) {
    screen->OnLeave(next);
    return;
  }
  // Undoes the EnableKeyMap(0) of the enter step. Between 11 and 12 the map goes on here and off
  // again on entry.
  if (leaving == 11 || leaving == 12) EnableKeyMap(1);
}

void ScreenEnterStep(int entered) {
  // Menu mode is the starting point for each entry; the ids below that lead into play switch it
  // off again.
  SetMenuMode(1);
  if (CMenuScreen* screen = ScreenFromId(entered)) {
    screen->OnEnter();
    return;
  }
  switch (entered) {
    case 14:
      // What the in-game screen's own entry does (its class comes later).
      SetMenuMode(0);
      break;
    case 11:
    case 12:
      // Drops text typed earlier, so that it does not land in the name being edited.
      if (g_Input != nullptr) g_Input->FlushTextInput();
      EnableKeyMap(0);
      break;
    case 28:
    case 29:
    case 61: SetMenuMode(0); break;
    case 54:
    case 55: EnterMultiplayerMenu(entered, PreviousScreenId); break;
    case 59: StartAwardCeremony(); break;
    default: break;
  }
}

void SetScreen(int id) {
  // Recorded before the lock is looked at, so a request made while locked still leaves its time.
  if (id == SCREEN_IN_GAME) g_state.inGameRequested = GameNowMs();
  // A change asked for while locked is dropped, not kept for later.
  if (g_state.lock != 0) return;
  // Must be set before the enter step, which passes it on for ids 54 and 55.
  PreviousScreenId = ScreenId;
  const int leaving = ScreenId;
  if (CMenuScreen* screen = ScreenFromId(leaving)) {
    g_state.zoomingOut = screen->ZoomsOut(id);
    g_state.dimGreen = screen->DimsGreenOnLeave(id);
    g_state.dimRed = screen->DimsRedOnLeave(id);
  } else {
    g_state.zoomingOut = PseudoZoomsOut(leaving, id);
    g_state.dimGreen = g_state.dimRed = false;
  }
  // Remembered in a local because switch u clears zoomingOut further down and still has to know
  // whether the steps were held back.
  const bool deferred = g_state.zoomingOut;
  if (!deferred) ScreenLeaveStep(leaving, id);
  // Changes even when the steps are deferred, so during a zoom-out ScreenId already names the new
  // screen although the old one has not had its OnLeave.
  ScreenId = id;
  if (!deferred) ScreenEnterStep(id);
  if (PreviousScreenId == SCREEN_IN_GAME) g_state.forward = true;
  CMenuScreen* entered = ScreenFromId(id);
  g_state.zoomingIn = entered != nullptr ? entered->ZoomsIn(id) : PseudoZoomsIn(id, PreviousScreenId);
  g_state.transitionStart = RealNowMs();
  // Switch u: no transitions.  The steps that waited for the zoom-out run
  // now; those already run are not run again.
  if (IsCommandSwitchSet('u') != 0) {
    g_state.zoomingOut = g_state.zoomingIn = false;
    if (deferred) {
      ScreenLeaveStep(leaving, id);
      ScreenEnterStep(id);
    }
  }
}

bool IsScreenChangePending() { return g_state.zoomingOut || g_state.zoomingIn; }

int UpdateCurrentScreen() {
  // No input reaches a screen while it zooms, so a row cannot be accepted twice during the change.
  if (g_state.lock != 0 || g_state.zoomingOut || g_state.zoomingIn) return SCREEN_RESULT_STAY;
  if (CMenuScreen* screen = ScreenFromId(ScreenId)) return screen->Update();
  switch (ScreenId) {
    case 11:
    case 12: return UpdateSquadNameEditor(ScreenId);
    case 28: return StartRecordedLevel();
    case 37: case 47: case 50: case 52: case 53: case 54: case 55: case 58:
      return UpdateMultiplayerMenu(ScreenId);
    case 59: return UpdateAwardCeremony();
    case 61: {
      // The event needs a bound plug-in, but the move to the in-game screen happens either way. Id
      // 61 does not zoom out, so its leave and enter steps run inside this SetScreen call.
      if (MissionPluginBound()) RaiseMissionEvent(kEventBriefingEnded, nullptr, 0);
      SetScreen(SCREEN_IN_GAME);
      return SCREEN_RESULT_STAY;
    }
    default: break;
  }
  // Ids without a screen object (a screen whose object could not be made
  // among them) are pseudo ids: nothing to update.
  return SCREEN_RESULT_STAY;
}

void DrawMenus() {
  if (g_state.lock != 0 || g_Render == nullptr) return;
  g_Render->SetBlendMode(3);
  DrawMenuBackdrop();
  g_Render->SetLighting(0);
  g_Render->SetBilinearFilter(1);
  // Comes after the backdrop, which is therefore drawn before this frame's transition step. The id
  // to draw is taken from here and not from ScreenId, which already names the new screen while the
  // old one zooms out.
  const int id = UpdateScreenTransition();
  DrawScreenOrPseudo(id);
  // The transition's scales apply to the menus only.
  g_Render->Set2DScale(1.0f);
  g_Render->Set2DRedScale(1.0f);
  g_Render->Set2DGreenScale(1.0f);
  g_Render->Set2DBlueScale(1.0f);
  g_Render->Set2DAlphaScale(1.0f);
}

namespace {

void DrawScreenOrPseudo(int id) {
  const bool zooming = g_state.zoomingOut || g_state.zoomingIn;
  if (CMenuScreen* screen = ScreenFromId(id)) {
    screen->Draw();
    // Hints wait until the zoom is over.
    if (!zooming) DrawHintLines(screen->GetLeftHintTextId(), screen->GetRightHintTextId());
    return;
  }
  // Pseudo ids: the shared hints where a menu is up, then the pseudo screen.
  const bool noHints = id == 0 || id == 14 || id == 28 || id == 29 || id == 59 || id == 61;
  if (!zooming && !noHints) DrawHintLines(g_MenuScreenDefaults.leftHint, g_MenuScreenDefaults.rightHint);
  switch (id) {
    case 11:
    case 12: DrawSquadNameEditor(); break;
    case 37: case 47: case 50: case 52: case 53: case 54: case 55: case 58: DrawMultiplayerMenu(id); break;
    case 59: DrawAwardCeremony(); break;
    default: break;
  }
}

}  // namespace

void SetScreenLock(int state) {
  // Any state other than 0 counts as locked, so 5 with the lock at 1 compares equal and does
  // nothing; repeated calls do not flip the lock.
  if ((state != 0 ? 1 : 0) != g_state.lock) ToggleScreenLock();
}

int IsScreenLocked() { return g_state.lock == 1 ? 1 : 0; }

void ToggleScreenLock() {
  if (g_state.lock == 0) {
    g_state.lock = 1;
    // Locking leaves menu mode. Unlocking does not bring it back; the next screen entry sets it.
    SetMenuMode(0);
  } else {
    g_state.lock = 0;
  }
}

// In a network game the host sends the quit state and a client sets its own, and both stay on the
// current screen. Otherwise the front end is named as the next level, and the caller gets the
// level-change result to act on.
int QuitToFrontEnd() {
  if (MPIsNetworkGame()) {
    if (MPIsHost()) {
      MPSendSessionState(kSessionQuit);
      return SCREEN_RESULT_STAY;
    }
    if (MPIsClient()) {
      MPSetSessionState(kSessionQuit);
      return SCREEN_RESULT_STAY;
    }
    SetScreen(SCREEN_IN_GAME);
  }
  SetSoundMode(0);
  std::strncpy(LevelName, "FrontEnd.dll", kLevelNameSize - 1);
  LevelName[kLevelNameSize - 1] = '\0';
  ReturnToFrontEnd = 1;
  ResetMissionRecord();
  // Outside a network game no leave step runs on this path, so a key map switched off for text
  // entry has to be turned on here.
  EnableKeyMap(1);
  return SCREEN_RESULT_LEVEL_CHANGE;
}

void RefreshSoldierMenu() {
  // Rebuilds the in-game screen's rows without entering it, so neither menu mode nor the
  // transition state is touched here.
  if (CMenuScreen* screen = ScreenFromId(SCREEN_IN_GAME)) screen->Populate();
}

void RefreshInventoryMenus() {
  RelayoutPlayerPopupMenus();
  RefreshSoldierMenu();
}

CScreenMenu* SquadNameMenu(int column) { return column == 0 || column == 1 ? g_state.nameMenus[column] : nullptr; }
