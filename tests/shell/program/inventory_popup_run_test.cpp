// The whole program headless on the units level, driven by a recorded input
// script: the inventory key opens the inventory pop-up at the player's HUD
// element 2 with the item in hand selected, the down key moves to the next
// row, and accepting puts that item in hand and closes the pop-up.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "control/layout/hud_layout.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "menus/widgets/screen_menu.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/program/input_script_run.h"
#include "shell/program/program_entry.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"

namespace {

struct InventorySeen {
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
  g_inventorySeen.rowPixels = CountPixelsNear(static_cast<int>(x), static_cast<int>(y), 100, 40, 0x8090B0, 10);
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
