/*
 * Runs the review after a mission: a bar with the soldier's name and rank badge, arrows to step
 * through the squad, and the statistics under it. Draw and Update are linked by the two arrow
 * boxes: DrawNameBar writes them each time it draws, and Update tests mouse clicks against them on
 * a later frame. The soldier shown is the one the player is attached to, so stepping means
 * attaching the player to another squad member. Back leaves for the next level or for screen 19,
 * depending on the mission.
 */
#include "menus/screens/mission_menu.h"

#include <algorithm>
#include <cstdio>

#include "control/input/input.h"
#include "control/player_camera.h"
#include "foundation/system/command_switches.h"
#include "menus/records/review_soldier.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/screen_menu.h"
#include "shell/script/script_screen_text.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/program/game_objects.h"
#include "sound/sound_manager.h"

namespace {

constexpr int kStepSound = 20;
// The mission whose review starts the next level at once.
constexpr std::int32_t kDirectNextMission = 14;

int Int16(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }
// The layout numbers are written for a width of 800 and scaled by this value, which never drops
// below 800.
float Reference() { return static_cast<float>(std::max(ScreenWidth(), 800)); }

// The box is left, right, top, bottom. The bounds are strict, so a box of four zeros contains no
// point and cannot be clicked.
bool Inside(const float box[4], float x, float y) { return box[0] < x && x < box[1] && box[2] < y && y < box[3]; }

bool ClickedIn(const float box[4]) {
  if (g_Input == nullptr || !g_Input->WasMouseButtonPressed(0)) return false;
  return Inside(box, static_cast<float>(g_Input->GetCursorX()), static_cast<float>(g_Input->GetCursorY()));
}

// The soldier's name as the bar shows it.
char g_nameText[128];

}  // namespace

bool CMissionMenu::Create() {
  Menu = new CScreenMenu(g_LargeFont, g_InterfaceSprites, 1);
  return Menu != nullptr;
}

void CMissionMenu::Populate() {
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const float m = Reference();
  Menu->Reset();
  Menu->SetLayout(0, 1);
  Menu->SetItemSprites(-1, -1);
  // At a reference width of 800 the left edge is 435 x sx; at 1600 it is 870 x sx. The inner cast
  // drops the fraction before the interface scale is applied.
  Menu->SetRect(static_cast<int>(static_cast<int>(m * 435.0f / 800.0f) * sx),
                static_cast<int>(static_cast<int>(m * 500.0f / 800.0f) * sy), static_cast<int>(sx * 600.0f),
                static_cast<int>(sy * 44.0f));
  Menu->SetState(1);
  Menu->SetKeepActive(1);
  Menu->SetInputHandlers(AcceptPressed, LeftPressed, RightPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
  Menu->SetItemWidth(static_cast<int>(sx * 160.0f));
  Menu->SetItemHeight(GetMenuItemHeight());
  Menu->SoundBank = InterfaceSoundBank();
  Menu->MoveSound = kStepSound;
  Menu->Owner = this;
}

void CMissionMenu::OnEnter() {
  for (CPlayerCamera* camera : g_PlayerCameras)
    if (camera != nullptr) camera->SetOptionWord(0);
  Menu->SetState(Menu->KeepActive);
  Populate();
}

// With no soldier attached, either direction picks the first active one. If there is none, nothing
// changes.
void CMissionMenu::StepSoldier(bool backwards) {
  CReviewSoldierAccess& squad = ReviewSoldiers();
  CHLOGrunt* before = squad.PlayerSoldier();
  CHLOGrunt* next = nullptr;
  if (before != nullptr) {
    // The same soldier when no other member lives.
    next = squad.StepSquad(before, backwards);
    if (next == nullptr) next = before;
  } else {
    next = squad.FirstActiveSoldier();
  }
  if (next == nullptr) return;
  squad.AttachPlayer(next);
  // Stepping that lands on the same soldier still attaches the player but stays silent.
  if (next != before && g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(InterfaceSoundBank(), kStepSound);
}

int CMissionMenu::Update() {
  // With this switch set the review is skipped: the first update already starts the next level.
  // The level name is read from the mission record before the record is reset, and that order must
  // stay.
  if (IsCommandSwitchSet('u') != 0) {
    SetScreen(14);
    SetPendingLevelName(MissionRecordNextLevel());
    MissionRecordReset();
    return SCREEN_RESULT_LEVEL_CHANGE;
  }
  // Key and click are joined in one test, so using both in the same frame steps once. Right and
  // left are tested separately, so both at once step forward and then back.
  if (RightPressed(0) != 0 || ClickedIn(rightArrow_)) StepSoldier(false);
  if (LeftPressed(0) != 0 || ClickedIn(leftArrow_)) StepSoldier(true);
  statistics_.Update();
  if (BackPressed(0) != 0) {
    // The mission's message lines end with the review.
    ClearScriptMovieText();
    // This mission goes straight on to the next level, in the same order as above: read the name,
    // then reset the record. Any other mission returns 0 and only changes the screen.
    if (MissionRecordId() == kDirectNextMission) {
      SetScreen(14);
      SetPendingLevelName(MissionRecordNextLevel());
      MissionRecordReset();
      return SCREEN_RESULT_LEVEL_CHANGE;
    }
    SetScreen(19);
    return 0;
  }
  return 0;
}

// The bar is drawn over the statistics and the menu last. The bar's position is scaled like the
// menu's: at a reference width of 800 it is 58 x sx, 44 x sy.
void CMissionMenu::Draw() {
  statistics_.Draw();
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const float m = Reference();
  DrawNameBar(static_cast<int>(static_cast<int>(m * 58.0f / 800.0f) * sx),
              static_cast<int>(static_cast<int>(m * 44.0f / 800.0f) * sy));
  Menu->Draw();
}

void CMissionMenu::DrawNameBar(int x, int y) {
  const float sx = InterfaceScaleX();
  const float m = Reference();
  const int bw = Int16(static_cast<float>(static_cast<int>(m * 686.0f / 800.0f)) * sx);
  const int h = Int16(static_cast<float>(GetMenuItemHeight()));
  DrawItemBackground(static_cast<float>(x), static_cast<float>(y), static_cast<float>(bw), 1, 0);
  // Clearing comes before the early returns below, so an arrow that is not drawn this time leaves
  // no clickable area from an earlier frame.
  for (float* box : {leftArrow_, rightArrow_}) box[0] = box[1] = box[2] = box[3] = 0.0f;
  CReviewSoldierAccess& squad = ReviewSoldiers();
  CHLOGrunt* soldier = squad.PlayerSoldier();
  if (soldier == nullptr) return;
  const char *first = "", *second = "";
  squad.GetNames(soldier, &first, &second);
  // Names longer than the buffer are cut at 127 characters, and the text is still terminated.
  std::snprintf(g_nameText, sizeof g_nameText, "%s %s", first, second);
  const float centreX = static_cast<float>(x) + static_cast<float>(bw) / 2.0f;
  const float centreY = static_cast<float>(y) + static_cast<float>(h) / 2.0f;
  if (CFont* font = g_LargeFont) {
    int width = 0, height = 0;
    font->MeasureStringExtent(g_nameText, &width, &height);
    font->SetColour(0xFFFFFFFF);
    // A text 100 wide on a centre of 400 starts at 350 and ends at 450.
    const int textX = static_cast<int>(centreX) - width / 2;
    font->DrawString(g_nameText, textX, static_cast<int>(centreY) - height / 2, 0);
    // A negative cell means no badge; the name is then drawn alone.
    const int badge = squad.GetRankBadgeCell(soldier);
    if (CSpriteRender* badges = g_RankBadgeSprites; badge >= 0 && badges != nullptr) {
      // The badge on both sides of the name, half the gap away from it,
      // centred on the bar's height.
      const int gap = static_cast<int>(25.0f * sx) / 2;
      const int bwCell = static_cast<int>(badges->GetScaledWidth(badge));
      const int bhCell = static_cast<int>(badges->GetScaledHeight(badge));
      badges->Draw(badge, textX - gap - bwCell, static_cast<int>(centreY) - bhCell / 2);
      badges->Draw(badge, textX + width + gap, static_cast<int>(centreY) - bhCell / 2);
    }
  }
  // The arrows are the panel sheet's arrow cell (cell 0): their boxes take
  // its size.
  if (g_PanelSprites == nullptr) return;
  // The cell's height sets the box's extent in x and its width the extent in y, as for a cell
  // turned by a quarter.
  const float halfH = g_PanelSprites->GetScaledHeight(0) * 0.5f, halfW = g_PanelSprites->GetScaledWidth(0) * 0.5f;
  const auto place = [&](float* box, float ax, int code) {
    box[0] = ax - halfH;
    box[1] = ax + halfH;
    box[2] = centreY - halfW;
    box[3] = centreY + halfW;
    DrawArrow(ax, centreY, code);
  };
  // An arrow appears only when StepSquad finds another member in that direction, so a lone soldier
  // gets none. Each arrow's centre lies 325 x sx from the bar's centre.
  if (squad.StepSquad(soldier, true) != nullptr) place(leftArrow_, centreX - static_cast<float>(static_cast<int>(325.0f * sx)), 3);
  if (squad.StepSquad(soldier, false) != nullptr) place(rightArrow_, centreX + static_cast<float>(static_cast<int>(325.0f * sx)), 1);
}
