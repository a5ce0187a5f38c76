// The whole program headless on the units level, driven by a recorded input
// script: the inventory key opens the inventory pop-up at the player's HUD
// element 2 with the item in hand selected, the down key moves to the next
// row, and accepting puts that item in hand and closes the pop-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <sstream>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "make_sprites/sheet_recipes.h"
#include "menus/widgets/screen_menu.h"
#include "shell/stats/item_stats.h"
#include "shell/stats/weapon_stats.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/program/input_script_run.h"
#include "shell/program/program_entry.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"

namespace {

// What each drawn row of the pop-up shows, read back from the frame: the
// pixels of its item's icon (the icon cell's colour) inside the row, and
// the brightness of a stretch of the row where nothing but the row and its
// highlight lie.
struct InventoryRowSeen {
  int icon = 0;
  int back = 0;
  bool selected = false;
};

struct InventorySeen {
  std::vector<InventoryRowSeen> rowsSeen;
  bool seen = false;
  bool open = false;
  int rows = 0;
  bool inHandSelected = false;
  std::int32_t inHand = -1;
  std::int32_t secondRow = -1;
  int rowPixels = 0;  // pixels of the row sprite's border colour at element 2
};
InventorySeen g_inventorySeen;

void Look() {
  g_inventorySeen.seen = true;
  CLocalPlayer* p = g_LocalPlayers.Get(0);
  if (p == nullptr || p->Soldier == nullptr) return;
  g_inventorySeen.open = p->InventoryPopup != 0;
  g_inventorySeen.inHand = p->Soldier->itemInHand != nullptr ? p->Soldier->itemInHand->Id : -1;
  CScreenMenu* menu = PlayerItemMenu(p);
  if (menu == nullptr) return;
  g_inventorySeen.rows = menu->Count;
  CMenuItem* selected = menu->SelectedItem();
  if (selected != nullptr) {
    CInventoryItem* item = InventoryRowItem(p, selected->Id);
    g_inventorySeen.inHandSelected = item != nullptr && item == p->Soldier->itemInHand;
  }
  // The row below the selection (wrapping).
  if (menu->Count > 1) {
    CInventoryItem* next = InventoryRowItem(p, menu->Items[(menu->Selection + 1) % menu->Count]->Id);
    g_inventorySeen.secondRow = next != nullptr ? next->Id : -1;
  }
  float x = 0.0f, y = 0.0f;
  GetHudPosition(p->hudSlot, HUD_INVENTORY_POPUP, &x, &y);
  // The bottom row of the pop-up's rectangle, where the selection lies.
  const int bottomRow = static_cast<int>(y) + menu->Height - menu->PitchY;
  g_inventorySeen.rowPixels = CountPixelsNear(static_cast<int>(x), bottomRow, 100, 40, 0x8090B0, 10);
  if (!g_inventorySeen.open || g_Render == nullptr) return;
  std::ifstream in(SHEET_RECIPES);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string recipes = text.str();
  const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
  const std::vector<D3DCOLOR> screen = D3D8TestReadPixels(g_Render->GetDevice(), 0, 0, w, h);
  auto at = [&](int px, int py) {
    return px >= 0 && py >= 0 && px < w && py < h
               ? screen[static_cast<std::size_t>(py) * static_cast<std::size_t>(w) + static_cast<std::size_t>(px)]
               : 0u;
  };
  // The list grows upwards from the bottom of the menu's rectangle: the
  // selection in the bottom row, each next item (wrapping) one pitch above.
  const int shown = std::min<int>(menu->Count, menu->VisibleRows);
  for (int r = 0; r < shown; ++r) {
    const int index = (menu->Selection + r) % menu->Count;
    const CInventoryItem* item = InventoryRowItem(p, menu->Items[index]->Id);
    InventoryRowSeen row;
    row.selected = index == menu->Selection;
    int cell = -1;
    if (item != nullptr && item->WeaponRecord() != nullptr) cell = item->WeaponRecord()->InterfaceId;
    else if (item != nullptr && item->ItemRecord() != nullptr) cell = item->ItemRecord()->InterfaceId;
    std::uint32_t colour = 0;
    const bool known = RecipeCellColour(recipes, "GWInt.img", cell, &colour);
    const int top = menu->Y + menu->Height - (r + 1) * menu->PitchY;
    for (int py = top; py < top + menu->ItemHeight; ++py)
      for (int px = menu->X; px < menu->X + menu->ItemWidth; ++px) {
        const D3DCOLOR c = at(px, py);
        bool same = known;
        for (int shift : {16, 8, 0})
          same = same && std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((colour >> shift) & 0xFF)) <= 6;
        row.icon += same ? 1 : 0;
      }
    for (int py = top + menu->ItemHeight - 10; py < top + menu->ItemHeight - 2; ++py)
      for (int px = menu->X + menu->ItemWidth - 40; px < menu->X + menu->ItemWidth - 4; ++px) {
        const D3DCOLOR c = at(px, py);
        row.back += static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
      }
    g_inventorySeen.rowsSeen.push_back(row);
  }
}

class InventoryPopupRun : public UnitsLevelRun {
 protected:
  void Run(const std::string& script, int frames) {
    g_inventorySeen = InventorySeen{};
    RunUnitsLevel(script, frames, nullptr, &Look);
    ASSERT_TRUE(g_inventorySeen.seen);
  }
};

TEST_F(InventoryPopupRun, TheInventoryKeyListsTheItemsWithTheOneInHandSelected) {
  Run("10 keydown I\n12 keyup I\n", 20);
  EXPECT_TRUE(g_inventorySeen.open);
  EXPECT_GE(g_inventorySeen.rows, 2);
  // The item in hand is the selection.
  EXPECT_TRUE(g_inventorySeen.inHandSelected);
  EXPECT_GT(g_inventorySeen.rowPixels, 20);
}

// Each shown row holds its item's icon, and the selected row stands out
// by the highlight behind it.
TEST_F(InventoryPopupRun, EachRowShowsItsItemsIconAndTheSelectionIsHighlighted) {
  Run("10 keydown I\n12 keyup I\n", 20);
  ASSERT_TRUE(g_inventorySeen.open);
  ASSERT_GE(g_inventorySeen.rowsSeen.size(), 2u);
  int selectedBack = -1, otherBack = 0, others = 0;
  for (std::size_t r = 0; r < g_inventorySeen.rowsSeen.size(); ++r) {
    SCOPED_TRACE(r);
    const InventoryRowSeen& row = g_inventorySeen.rowsSeen[r];
    EXPECT_GT(row.icon, 400) << "the item's icon inside its row";
    if (row.selected) {
      selectedBack = row.back;
    } else {
      otherBack += row.back;
      ++others;
    }
  }
  ASSERT_GE(selectedBack, 0);
  ASSERT_GT(others, 0);
  // 8 x 36 points of three channels: brighter by more than 20 levels a channel.
  EXPECT_GT(selectedBack - otherBack / others, 20 * 3 * 8 * 36) << "the highlight shows behind the selected row";
}

// The item in hand, the selection, is drawn in the bottom row of the
// pop-up's rectangle, and the items after it stack upwards.
TEST_F(InventoryPopupRun, TheSelectionIsTheBottomRowAndTheNextItemsStackAboveIt) {
  Run("10 keydown I\n12 keyup I\n", 20);
  ASSERT_TRUE(g_inventorySeen.open);
  ASSERT_GE(g_inventorySeen.rowsSeen.size(), 2u);
  EXPECT_TRUE(g_inventorySeen.rowsSeen[0].selected);
  EXPECT_GT(g_inventorySeen.rowsSeen[0].icon, 400) << "the item in hand's icon in the bottom row";
  EXPECT_GT(g_inventorySeen.rowsSeen[1].icon, 400) << "the next item's icon one row above";
  EXPECT_GT(g_inventorySeen.rowsSeen[0].back - g_inventorySeen.rowsSeen[1].back, 20 * 3 * 8 * 36)
      << "the highlight behind the bottom row";
}

TEST_F(InventoryPopupRun, ChoosingTheNextRowPutsThatItemInHand) {
  Run("10 keydown I\n12 keyup I\n", 20);
  const std::int32_t second = g_inventorySeen.secondRow;
  ASSERT_NE(second, -1);
  Run("10 keydown I\n12 keyup I\n20 keydown Down\n22 keyup Down\n30 keydown Return\n32 keyup Return\n", 40);
  EXPECT_FALSE(g_inventorySeen.open);
  EXPECT_EQ(g_inventorySeen.inHand, second);
  EXPECT_EQ(g_inventorySeen.rowPixels, 0);
}

}  // namespace
