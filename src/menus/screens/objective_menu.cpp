/*
 * Runs the in-game objectives screen, which has a list mode and a detail mode told apart by
 * ObjectiveDetailActive. Populate lays out the panel and turns the mission's listed objectives
 * into menu items, each carrying its objective's number + 1, through which drawing, paging and
 * marker stepping find the objective again. The menu calls back into DrawRow for its rows; list
 * mode draws them all, detail mode only the selected one with its text. Drawing also carries
 * state: list rows set RecentrePending, and the first detail row drawn uses it to centre the map.
 */
#include "menus/screens/objective_menu.h"

#include <algorithm>

#include "control/input/input.h"
#include "control/keymap/key_map.h"
#include "foundation/system/not_built_yet.h"
#include "render/2d/draw_quad_2d.h"
#include "menus/screens/briefing_menu.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_size.h"
#include "net/mp_layer.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/mission/mission.h"
#include "shell/program/game_objects.h"
#include "sound/sound_manager.h"
#include "world/effects/explosions.h"

namespace {

// Drops the fraction, then narrows to 16 bits: 453.2 becomes 453. Values above 32767 would not
// survive.
int Int16(float v) { return static_cast<std::int16_t>(static_cast<int>(v)); }
bool DetailMode() { return ObjectiveDetailActive() != 0; }
// The exact origin stands for no marker, so a real marker placed there would be treated as
// missing.
bool Empty(const CVector3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

}  // namespace

CMenuScreen* MakeObjectiveMenu() { return new CObjectiveMenu; }

bool CObjectiveMenu::Create() {
  ResetMapView();
  Menu = new CScreenMenu(g_MainFont, g_InterfaceSprites, 1);
  if (!Menu->AllocateItems(kObjectiveRows)) {
    FreeMenu();
    return false;
  }
  for (int i = 0; i < kObjectiveRows; ++i) Menu->AddItem(new CMenuItem);
  // The six items stay in the menu's item array after this; Populate fills them again by index
  // instead of allocating.
  Menu->Clear();
  return true;
}

// The offset of one keeps 0 free to mean no objective, so objective number 0 is stored as 1.
MissionObjective* CObjectiveMenu::ObjectiveOfValue(std::uint32_t value) {
  if (value == 0 || g_Mission == nullptr) return nullptr;
  return g_Mission->FindObjective(static_cast<std::int32_t>(value - 1));
}

MissionObjective* CObjectiveMenu::SelectedObjective() const {
  if (Menu == nullptr) return nullptr;
  const CMenuItem* item = Menu->SelectedItem();
  return item != nullptr ? ObjectiveOfValue(item->Value) : nullptr;
}

void CObjectiveMenu::Populate() {
  if (Menu == nullptr) return;
  const float sx = InterfaceScaleX(), sy = InterfaceScaleY();
  const float w = static_cast<float>(ScreenWidth()), h = static_cast<float>(ScreenHeight());
  Menu->Reset();
  Menu->SetLayout(1, 1);
  Menu->SetRect(0, 0, ScreenWidth(), ScreenHeight());
  Menu->SetState(MENU_STATE_ACTIVE);
  Menu->SetKeepActive(1);
  Menu->SetInputHandlers(nullptr, UpPressed, DownPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
  Menu->SoundBank = InterfaceSoundBank();
  Menu->MoveSound = kPageTurnSound;
  Menu->SetItemHeight(GetMenuItemHeight());
  // The menu hands this back to the static DrawObjectiveRow, which needs it to reach the screen.
  Menu->Owner = this;

  const float mh = std::max(static_cast<float>(Int16(340.0f * sy)), ObjectiveMapView.mapWidth);
  const float pw = static_cast<float>(Int16(static_cast<float>(static_cast<int>(620.0f * sx + 0.5f))));
  PanelLeft = (w - pw) * 0.5f;
  PanelRight = pw + PanelLeft;
  const float header =
      g_LargeFont != nullptr ? static_cast<float>(g_LargeFont->GetMaxGlyphBottom() + g_LargeFont->GetBaselineOffset()) * sy
                             : 0.0f;
  // Header, a gap of 10 scaled units and the body are centred as one block: with a height of 480,
  // scale 1, header 20 and body 340, the top is (480 - 370) / 2 = 55 and the bottom 425.
  PanelTop = (h - (header + 10.0f * sy + mh)) * 0.5f;
  PanelBottom = header + 10.0f * sy + PanelTop + mh;
  LayoutPanel(true);

  Menu->SetItemWidth(static_cast<int>(2.0f * (20.0f * sx) + (TextRight - TextLeft)));
  Menu->SetRect(static_cast<int>(TextLeft - 20.0f * sx), static_cast<int>(TextTop - 30.0f * sy),
                static_cast<int>(TextRight - TextLeft + 40.0f * sx), static_cast<int>(TextBottom - TextTop + 60.0f * sy));
  // Moved only after the menu rectangle has been built from the old value. The description then
  // starts below the menu's first row, where detail mode puts the title.
  TextTop += 10.0f * sy + static_cast<float>(Menu->ItemHeight);

  if (g_Mission == nullptr) return;
  int rows = 0, firstOpen = -1;
  // Unlisted objectives take no row, so a row's index can differ from its objective's place in the
  // mission's list.
  for (MissionObjective* o = g_Mission->FirstObjective(); o != nullptr && rows < kObjectiveRows; o = o->Next) {
    if (!o->IsListed()) continue;
    const bool done = o->IsFinished();
    CMenuItem* item = Menu->Items[rows];
    const std::uint16_t flags = done ? (MENU_ITEM_NO_BOX | MENU_ITEM_CENTRED | MENU_ITEM_DISABLED)
                                     : (MENU_ITEM_NO_BOX | MENU_ITEM_CENTRED);
    // Target 0 is the title's text id; the description's paragraphs follow from target 1.
    item->Set(static_cast<std::uint16_t>(kObjectiveRowFirstId + rows), static_cast<std::uint32_t>(o->GetTarget(0)),
              flags, 0, static_cast<std::uint32_t>(o->Number()) + 1, DrawObjectiveRow, ObjectiveRowHitCheck);
    Menu->OnItemAdded(item);
    if (!done && firstOpen < 0) firstOpen = rows;
    ++rows;
  }
  // The first open row is the selection; with every row completed it is
  // the first row, its id included (detail mode draws only the row of the
  // selected id).
  if (rows > 0) {
    const int selected = firstOpen >= 0 ? firstOpen : 0;
    // Index and id must name the same row: the row drawing and the hit check compare the id.
    Menu->SelectedId = static_cast<std::uint16_t>(kObjectiveRowFirstId + selected);
    Menu->Selection = static_cast<std::int16_t>(selected);
  }
}

void CObjectiveMenu::OnEnter() {
  // A network game keeps running while the screen is open. OnLeave makes the same test, so that
  // the pause is lifted just where it was set.
  if (!MPIsNetworkGame()) SetGamePaused(1, 6);
  // Comes before Populate, which reads the map view's width for the panel height.
  ComputeMapScale();
  Populate();
  ObjectiveTextPage = 0;
  SetObjectiveDetail(0);
  EnableKeyMap(0);
}

void CObjectiveMenu::OnLeave(int /*nextId*/) {
  if (!MPIsNetworkGame()) SetGamePaused(0, 0);
  EnableKeyMap(1);
}

int CObjectiveMenu::Update() {
  // In detail mode the menu takes no input, so the selection cannot move away from the objective
  // being read.
  if (!DetailMode() && Menu != nullptr) Menu->Process();
  UpdateMarkerCycling();
  return SCREEN_RESULT_STAY;
}

std::uint32_t CObjectiveMenu::GetLeftHintTextId() { return DetailMode() ? 0 : kTextObjectivesLeftHint; }

std::uint32_t CObjectiveMenu::GetRightHintTextId() {
  return DetailMode() ? g_MenuScreenDefaults.rightHint : kTextObjectivesRightHint;
}

bool CObjectiveMenu::PreviousTextPage() {
  if (ObjectiveTextPage == 0) return false;
  --ObjectiveTextPage;
  if (g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(InterfaceSoundBank(), kPageTurnSound);
  return true;
}

bool CObjectiveMenu::NextTextPage() {
  // The same call as in DrawRow but with false as its last argument. Its answer, which there
  // decides the forward arrow, tells whether another page follows, so the page number cannot run
  // past the end.
  if (!DrawTextPages(static_cast<int>(TextLeft), static_cast<int>(TextTop), static_cast<int>(TextRight),
                     static_cast<int>(TextBottom), ObjectiveTextPage, false))
    return false;
  ++ObjectiveTextPage;
  if (g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(InterfaceSoundBank(), kPageTurnSound);
  return true;
}

const char* CObjectiveMenu::GetParagraphText(int n) {
  const MissionObjective* o = SelectedObjective();
  // Paragraph n is target n + 1, because target 0 is the title: paragraph 0 reads target 1. The
  // test keeps n + 1 inside the target array, and a target of -1 gives no text.
  if (o == nullptr || n < 0 || n + 1 >= kObjectiveTargets) return nullptr;
  const std::int32_t id = o->GetTarget(n + 1);
  return id == -1 ? nullptr : CMenu::TextOf(static_cast<std::uint32_t>(id));
}

bool CObjectiveMenu::StepSelectedObjectiveMarker(bool next, CVector3* marker) {
  MissionObjective* o = SelectedObjective();
  if (o == nullptr) return false;
  // When the step answers 0 the caller's marker is left unwritten and the answer is false.
  if ((next ? o->NextMarker() : o->PreviousMarker()) == 0) return false;
  o->GetCurrentMarker(marker);
  return true;
}

// Falls back in steps: the objective's marker, then the player's soldier, then the world origin
// when no soldier's position can be read.
void CObjectiveMenu::CentreOnSelectedObjective() const {
  CVector3 p{};
  const MissionObjective* o = SelectedObjective();
  if (o != nullptr) o->GetCurrentMarker(&p);
  if (Empty(p)) {
    p = CVector3{};
    // An objective without a marker: the soldier local player 0 controls.
    const PlayerSoldierPositionReader playerSoldier = GetMenusServices().PlayerSoldierPosition;
    if (playerSoldier == nullptr)
      NotBuiltYet("objectives screen: the position of the player's soldier");
    else if (!playerSoldier(&p))
      p = CVector3{};
  }
  CentreMapOn(p);
}

void CObjectiveMenu::DrawObjectiveRow(std::uint16_t id, int x, int y, int /*menuWidth*/, int /*menuHeight*/,
                                      std::uint16_t /*flags*/, void* owner) {
  if (owner != nullptr) static_cast<CObjectiveMenu*>(owner)->DrawRow(id, x, y);
}

void CObjectiveMenu::DrawRow(std::uint16_t id, int x, int y) {
  CMenuItem* item = Menu != nullptr ? Menu->FindItem(id) : nullptr;
  if (item == nullptr) return;
  const MissionObjective* o = ObjectiveOfValue(item->Value);
  if (o == nullptr || !o->IsListed()) return;
  const bool done = o->IsFinished();
  const float itemWidth = static_cast<float>(Menu->ItemWidth);
  const float tickWidth = g_InterfaceSprites != nullptr ? g_InterfaceSprites->GetScaledWidth(kObjectiveTick) : 0.0f;
  if (DetailMode()) {
    // Stands ahead of the selected-row test, so the first row to get this far does the centring,
    // whichever it is. Clearing the flag first lets the player's later marker steps stand instead
    // of being recentred on each frame.
    if (RecentrePending) {
      RecentrePending = false;
      CentreOnSelectedObjective();
    }
    if (id != Menu->SelectedId) return;
    // The objective read in detail, its title and its description pages,
    // stands in the menu's highlight colour: steady, and for a completed
    // objective too.
    CSpriteRender* glyphs = g_MainFont != nullptr ? g_MainFont->Sprites : nullptr;
    // The main font's sprites are shared, so both colour words are saved here and put back at the
    // end of this branch. A return added in between would leave later text in the highlight
    // colour.
    const std::uint32_t savedColour = glyphs != nullptr ? glyphs->Colour : 0;
    const std::uint32_t savedDraw = glyphs != nullptr ? glyphs->DrawColour : 0;
    if (glyphs != nullptr) g_MainFont->SetColour(Menu->HighlightColour);
    // The selected row is drawn at the top of the menu instead of at its list position y;
    // ObjectiveRowHitCheck follows the same rule.
    const float top = static_cast<float>(Menu->Y);
    DrawItemBackground(static_cast<float>(x), top, itemWidth, 1, 0);
    if (o->GetTarget(0) != -1)
      DrawItemTextInColour(item, ScreenRect{static_cast<float>(x), top, x + itemWidth, top + Menu->ItemHeight},
                           Menu->Font, Menu->HighlightColour);
    if (done && g_InterfaceSprites != nullptr)
      g_InterfaceSprites->Draw(kObjectiveTick, static_cast<int>(x + itemWidth - tickWidth), static_cast<int>(top));
    DrawTextFrame();
    const bool more = DrawTextPages(static_cast<int>(TextLeft), static_cast<int>(TextTop), static_cast<int>(TextRight),
                                    static_cast<int>(TextBottom), ObjectiveTextPage, true);
    DrawPageArrows(ObjectiveTextPage > 0, more);
    if (glyphs != nullptr) {
      glyphs->Colour = savedColour;
      glyphs->DrawColour = savedDraw;
    }
    return;
  }
  // Set again on each list-mode drawing, so that every return to detail mode centres the map
  // afresh.
  RecentrePending = true;
  const int highlighted = id == Menu->SelectedId ? 1 : 0;
  DrawItemBackground(static_cast<float>(x), static_cast<float>(y), itemWidth, highlighted, 0);
  if (o->GetTarget(0) != -1)
    DrawItemText(item, ScreenRect{static_cast<float>(x), static_cast<float>(y), x + itemWidth,
                                  static_cast<float>(y + Menu->ItemHeight)},
                 Menu->Font, highlighted);
  if (done && g_InterfaceSprites != nullptr)
    g_InterfaceSprites->Draw(kObjectiveTick, static_cast<int>(x + itemWidth - tickWidth), y);
}

int CObjectiveMenu::ObjectiveRowHitCheck(CMenu* menu, std::uint16_t id) {
  if (menu == nullptr || g_Input == nullptr) return 0;
  const int mx = g_Input->GetCursorX(), my = g_Input->GetCursorY();
  int top = menu->Y;
  if (DetailMode()) {
    if (id != menu->SelectedId) return 0;
  } else {
    // Row 2 has id 1083, so its top is the menu's Y plus 2 * PitchY.
    top += (id - kObjectiveRowFirstId) * menu->PitchY;
  }
  // Both edges count as inside, so rows whose pitch equals their height share one line of pixels.
  return mx >= menu->X && mx <= menu->X + menu->ItemWidth && my >= top && my <= top + menu->ItemHeight ? 1 : 0;
}

void CObjectiveMenu::DrawObjectiveMarker() const {
  const MissionObjective* o = SelectedObjective();
  if (o == nullptr) return;
  CVector3 p{};
  o->GetCurrentMarker(&p);
  if (Empty(p)) return;
  CVector3 m{};
  // A marker outside the visible part of the map is left out, not moved to its edge.
  if (WorldToMap(p, false, &m) && IsOnVisibleMap(m)) DrawMapSprite(kMarkerObjective, m.x, m.z, 1.0f, 0.0f);
}

// The order matters: the full-screen quad goes first to lie behind everything, the menu comes
// before the map because its rows may recentre it, and the markers follow the map so that they lie
// on top.
void CObjectiveMenu::Draw() {
  DrawQuad2D(0, 0, ScreenWidth(), ScreenHeight(), 0, 0, 0, 127, 1, 0);
  DrawPanelFrame(6, 0);
  if (Menu != nullptr) Menu->Draw();
  DrawMap();
  DrawObjectiveMarker();
  DrawUnitMarkers();
  DrawTitle(kTextObjectivesTitle, 1);
}
