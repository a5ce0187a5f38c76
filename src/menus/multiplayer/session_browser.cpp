/*
 * Lists the sessions found on the network and joins the chosen one. Rows are rebuilt when the host
 * count changes, while their texts are read from the host records at each draw. Host data comes
 * through BrowserSource(), which also starts the join and reports when it is connected. Joining
 * blocks the frame in a loop that keeps the window and the network running until the connection
 * stands or the time is up; success leads to screen 48, failure to a notice screen.
 */
#include "menus/multiplayer/session_browser.h"

#include <cstdio>
#include <cstring>

#include "foundation/time/timer.h"
#include "menus/drawing/text_boxes.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/multiplayer/mp_text_ids.h"
#include "menus/screens/menu_input_checks.h"
#include "menus/screens/menu_metrics.h"
#include "menus/screens/panel_drawing.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_manager_state.h"
#include "menus/screens/screen_size.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp/mp_records.h"
#include "net/mp_layer.h"
#include "platform/win32/window.h"
#include "render/2d/font.h"
#include "shell/program/game_objects.h"
#include "world/engine.h"

namespace {

constexpr std::uint16_t kFirstSessionRow = 3301;
// Column positions as fractions of the list's width, used for headings and rows alike: 0.55 of 620
// pixels is 341.
constexpr float kColumns[4] = {0.02f, 0.55f, 0.77f, 0.92f};

// The list's rectangle: 700 scaled units wide less 40 on each side, from
// the top margin down to above the hint lines.
struct ListPlace {
  int x, y, w, h;
};
// At 800 by 600 with a scale of 1 and an item height of 30, the margin is 20 and the list is 620
// wide at x 90, y 110, with a height of 350.
ListPlace Place() {
  const int width = ScreenWidth() < 800 ? 800 : ScreenWidth();
  const int margin = width * 20 / 800;
  const int w = static_cast<int>(700.0f * InterfaceScaleX()) - 2 * static_cast<int>(40.0f * InterfaceScaleX());
  const int x = (ScreenWidth() - w) / 2;
  const int y = margin + 3 * GetMenuItemHeight();
  return {x, y, w, ScreenHeight() - y - 4 * margin - 2 * GetMenuItemHeight()};
}

// Handles the window's events while the join wait blocks the frame, so that
// the window stays alive (the quit message is left for the frame loop).
void PumpWindow() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, WM_QUIT - 1, PM_REMOVE)) DispatchMessageA(&msg);
  while (PeekMessageA(&msg, nullptr, WM_QUIT + 1, 0xFFFFFFFFu, PM_REMOVE)) DispatchMessageA(&msg);
}

// The clock is updated by hand because the join loop holds up the frame. Without that the time
// could stand still and the wait would never run out.
std::uint32_t WaitNow() {
  if (g_RealClock == nullptr) return CTimer::ReadMilliseconds();
  g_RealClock->Update();
  return g_RealClock->GetGameTime();
}

}  // namespace

void LayoutSessionList() {
  CScreenMenu* menu = MPMenus().sessionList;
  if (menu == nullptr) return;
  const ListPlace p = Place();
  menu->Reset();
  menu->SetLayout(MENU_VERTICAL, 1);
  menu->SetItemSprites(-1, -1);
  menu->SetRect(p.x, p.y, p.w, p.h);
  menu->SetState(MENU_STATE_ACTIVE);
  menu->SetKeepActive(1);
  menu->SetInputHandlers(AcceptPressed, UpPressed, DownPressed, nullptr, nullptr, 0, 0, 0, 0, 0);
  menu->SetItemWidth(p.w);
  menu->SetItemHeight(static_cast<int>(24.0f * InterfaceScaleY() + 0.5f));
  menu->SoundBank = InterfaceSoundBank();
  menu->MoveSound = kMenuMoveSound;
}

void RefreshSessionList() {
  CScreenMenu* menu = MPMenus().sessionList;
  if (menu == nullptr) return;
  // The item objects are used again after this call, so the menu must have been allocated with at
  // least kMPSessionListRows items.
  menu->Clear();
  const int count = BrowserSource().hostCount();
  // Stores the raw count, not the clamped one. UpdateSessionBrowser compares it with the raw host
  // count, so a clamped value would rebuild the list at each update, and block joining, whenever
  // there are more hosts than rows.
  MPMenus().sessionListCount = count;
  const int rows = count < 0 ? 0 : (count > kMPSessionListRows ? kMPSessionListRows : count);
  for (int i = 0; i < rows; ++i) {
    CMenuItem* item = menu->Items[i];
    item->Set(static_cast<std::uint16_t>(kFirstSessionRow + i), kMenuNoText, 0, 0, static_cast<std::uint32_t>(i),
              DrawSessionRow, nullptr);
    menu->OnItemAdded(item);
  }
  menu->SelectFirstEnabled();
}

// A row number equals its host index; the work here is checking that the host still exists.
// Returns -1 for a row out of range, past the current count or without a record.
int MPGetHostIndex(int row) {
  if (row < 0 || row >= kMPSessionListRows) return -1;
  const int count = BrowserSource().hostCount();
  if (row >= count || BrowserSource().hostRecord(row) == nullptr) return -1;
  return row;
}

bool SessionRowTextsOf(int row, SessionRowTexts* out) {
  const int index = MPGetHostIndex(row);
  if (index < 0) return false;
  // Not null, because MPGetHostIndex has just checked the record of this row.
  const MPSettings* r = BrowserSource().hostRecord(index);
  // The name came from the network: clipped and terminated here whatever
  // the record holds.
  CopyClipped(out->name, sizeof out->name, r->sessionName);
  switch (r->requestedState) {
    case 2: case 8: out->stateText = mptext::kStateOpen; break;
    case 4: case 5: case 7: out->stateText = mptext::kStatePlaying; break;
    case 11: out->stateText = mptext::kStateClosing; break;
    // Zero means there is no state text, and the row leaves that column empty.
    default: out->stateText = 0; break;
  }
  int ping = BrowserSource().hostLatency(index);
  // A negative latency is shown as 0mS.
  if (ping < 0) ping = 0;
  std::snprintf(out->ping, sizeof out->ping, "%dmS", ping);
  std::snprintf(out->players, sizeof out->players, "%d/%d", r->playerCount, r->maxPlayers);
  return true;
}

void UpdateSessionBrowser(std::uint16_t itemId) {
  // A host came or went: the list is rebuilt and this frame's choice dropped.
  if (BrowserSource().hostCount() != MPMenus().sessionListCount) {
    RefreshSessionList();
    return;
  }
  if (itemId >= kFirstSessionRow && itemId < kFirstSessionRow + kMPSessionListRows) {
    const int index = MPGetHostIndex(itemId - kFirstSessionRow);
    // The host went away between the listing and the choice, so the join is treated as failed.
    if (index < 0) {
      SetScreen(35);
      return;
    }
    const int result = BrowserSource().join(index);
    // This result has its own notice, screen 36; other negative results share screen 35 with the
    // timeout.
    if (result == -2) {
      SetScreen(36);
      return;
    }
    if (result < 0) {
      SetScreen(35);
      return;
    }
    const std::uint32_t start = WaitNow();
    bool connected = false;
    for (;;) {
      // Taken before the network pass and compared after the connection test, so a connection made
      // in the last pass still counts.
      const std::uint32_t now = WaitNow();
      PumpWindow();
      MPUpdate();
      BrowserSource().waitPass();
      if (BrowserSource().connected()) {
        connected = true;
        break;
      }
      // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
      // ms.
      if (now - start >= kMPJoinWaitMs) break;
    }
    if (!connected) {
      SetScreen(35);
      // Gives up the unfinished join, so that it does not go on behind the notice.
      MPLeave();
      return;
    }
    LoadMultiplayerRegistry(MPIsHost() ? 1 : 0);
    MPCurrent()->SendPlayerRecord();
    SetScreen(48);
    return;
  }
  if (BackPressed(0) != 0) SetScreen(46);
}

void DrawSessionBrowser() {
  CScreenMenu* menu = MPMenus().sessionList;
  if (menu == nullptr) return;
  const int top = menu->Y - 2 * GetMenuItemHeight();
  // The framed box fills behind the list, so that its rows read over any
  // backdrop; the panel's frame goes over it.
  const int frameW = menu->Width + 20, frameH = menu->Height + 2 * GetMenuItemHeight() + 10;
  DrawFramedBox(menu->X - 10, top, frameW, frameH, 1, 6);
  DrawFramedPanel(menu->X - 10, top, frameW, frameH, 1);
  CFont* font = g_MainFont;
  if (font == nullptr) return;
  // Visible for half of each second, whether or not hosts have been found.
  if (RealNowMs() % 1000 >= 500) {
    const char* searching = CMenu::TextOf(mptext::kSearching);
    if (searching != nullptr)
      font->DrawString(searching, menu->X + (menu->Width - font->GetStringWidth(searching)) / 2,
                       top + static_cast<int>(24.0f * InterfaceScaleY()), 0);
  }
  const std::uint32_t heads[4] = {mptext::kHeadSession, mptext::kHeadState, mptext::kHeadPing, mptext::kPlayers};
  const int headY = menu->Y - GetMenuItemHeight() + static_cast<int>(18.0f * InterfaceScaleY() + 0.5f);
  for (int i = 0; i < 4; ++i) {
    const char* text = CMenu::TextOf(heads[i]);
    if (text == nullptr) continue;
    int x = menu->X + static_cast<int>(kColumns[i] * static_cast<float>(menu->Width));
    // The ping and player headings are centred on their column position; the first two start at
    // it.
    if (i >= 2) x -= font->GetStringWidth(text) / 2;
    font->DrawString(text, x, headY, 0);
  }
}

void DrawSessionRow(std::uint16_t itemId, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                    void* owner) {
  (void)menuHeight;
  (void)flags;
  (void)owner;
  CScreenMenu* menu = MPMenus().sessionList;
  SessionRowTexts texts{};
  // A host that has vanished since the last rebuild gives no texts, so its row stays blank until
  // the list is refreshed.
  if (menu == nullptr || !SessionRowTextsOf(itemId - kFirstSessionRow, &texts)) return;
  if (menu->SelectedId == itemId) DrawItemBackground(static_cast<float>(x), static_cast<float>(y),
                                                     static_cast<float>(menuWidth), 1, 0);
  CFont* font = menu->Font != nullptr ? menu->Font : g_MainFont;
  if (font == nullptr) return;
  const int base = y + static_cast<int>(18.0f * InterfaceScaleY() + 0.5f);
  // Id 0 must not be looked up, as it marks a state without a text; the null then skips the
  // column.
  const char* state = texts.stateText != 0 ? CMenu::TextOf(texts.stateText) : nullptr;
  const char* columns[4] = {texts.name, state, texts.ping, texts.players};
  for (int i = 0; i < 4; ++i)
    if (columns[i] != nullptr)
      font->DrawString(columns[i], x + static_cast<int>(kColumns[i] * static_cast<float>(menuWidth)), base, 0);
}
