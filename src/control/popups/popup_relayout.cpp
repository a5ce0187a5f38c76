// The pop-ups' re-layout after a mode change.
#include "control/popups/popup_relayout.h"

#include <algorithm>

#include "control/control_services.h"
#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "control/popups/popup_scale.h"
#include "control/popups/vehicle_popup.h"
#include "control/viewport_config.h"
#include "menus/widgets/screen_menu.h"
#include "render/2d/sprite_render.h"
#include "render/device/screen_size.h"

namespace {

// Reference lengths of an 800-wide screen, scaled to this one (at least 800 wide).
int Reference(int wide, int length) { return wide * length / 800; }

// The width of the row sprite, so that menus and rows match; 100 stands in while there is no
// interface sprite set.
int RowWidth() { return ControlCalls().InterfaceSprites() != nullptr ? ControlCalls().InterfaceSprites()->GetWidth(kPopupRowCell) : 100; }

}  // namespace

// The index picks the upper or lower place when the views are stacked. On false the four outputs
// are left untouched, so the caller must not use them.
bool RelaidItemMenuRect(int index, int* x, int* y, int* width, int* height) {
  if (index < 0 || index >= kLocalPlayerCount) return false;
  const int screenW = ScreenWidth(), screenH = ScreenHeight();
  // Screens narrower than 800 are treated as 800 wide, which keeps the reference lengths from
  // shrinking.
  const int wide = std::max(screenW, 800);
  const float sx = PopupScaleX(), sy = PopupScaleY();
  const int row = RowWidth();
  const bool split = g_ViewportConfig.SplitScreen != 0;
  const bool stacked = split && !g_ViewportConfig.HasFullHeightViewports();
  // At 800 x 600 and scale 1 an unstacked menu starts at y 188, which is 600 - 412. Stacked menus
  // start at 27 for index 0 and at 327 for the others, half a screen lower.
  if (!stacked) {
    *x = screenW - row - static_cast<int>(Reference(wide, 40) * sx);
    *y = screenH - static_cast<int>(Reference(wide, 412) * sy);
  } else {
    *x = screenW - row - static_cast<int>(Reference(wide, 200) * sx);
    *y = static_cast<int>(Reference(wide, index == 0 ? 27 : 327) * sy);
  }
  *width = row;
  *height = static_cast<int>(Reference(wide, 245) * sy);
  // Halving drops the odd pixel: 245 becomes 122. In a stacked split the menu of index 0 keeps its
  // full height unless there are four or more players.
  if (split && ((stacked && index != 0) || g_ViewportConfig.PlayerCount >= 4)) *height /= 2;
  return true;
}

void RelayoutPlayerPopupMenus() {
  const int wide = std::max(ScreenWidth(), 800);
  const bool stacked = g_ViewportConfig.SplitScreen != 0 && !g_ViewportConfig.HasFullHeightViewports();
  for (int i = 0; i < g_LocalPlayers.Count(); ++i) {
    CLocalPlayer* p = g_LocalPlayers.Get(i);
    if (p == nullptr) continue;
    int x = 0, y = 0, w = 0, h = 0;
    // The item menu is placed by the player's index in the table, while the vehicle menu below
    // goes by his hudSlot.
    if (CScreenMenu* items = PlayerItemMenu(p); items != nullptr && RelaidItemMenuRect(i, &x, &y, &w, &h))
      items->SetRect(x, y, w, h);
    if (CScreenMenu* seats = PlayerVehicleMenu(p)) {
      float vx = 0.0f, vy = 0.0f;
      GetHudPosition(p->hudSlot, HUD_VEHICLE_POPUP, &vx, &vy);
      // The same height as ShowVehiclePopup works out, including the halving for stacked views.
      // The two must be changed together, or the menu would change size between opening and
      // re-layout.
      int height = static_cast<int>(Reference(wide, 250) * PopupScaleY());
      if (stacked) height /= 2;
      seats->SetRect(static_cast<int>(vx), static_cast<int>(vy), RowWidth(), height);
    }
    // The give/take partner is forgotten; an open give/take pop-up closes with it.
    if (p->GiveTakePopup != 0) ShowGiveTakePopup(p, 0);
    // Cleared after the closing call, so ShowGiveTakePopup still finds the partner in place while
    // it runs.
    p->giveTakePartner = nullptr;
    p->giveTakePartnerId = -1;
  }
}
