// Beside choosing in the inventory pop-up, on the units level: the mission
// cancels a choice by answering event 51 with 0; goggles
// chosen from the list switch the view's night vision (sounds 1214 and
// 3046, the view washed green) and put every squad soldier's goggles on or
// off, once per opening; the drop key's drop takes the selected item out
// of the list; the terminal line names the selection ("name - mode").
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/inventory_popup.h"
#include "foundation/time/timer.h"
#include "world/views/hud_toggle.h"
#include "menus/widgets/screen_menu.h"
#include "net/mp_layer.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "platform/win32/library.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/game_start_fixture.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "sound/sound_manager.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

class InventoryActions : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    RunFrame();
    g_GameClock->SetRunning(0);
    player_ = g_LocalPlayers.Get(0);
    ASSERT_NE(player_, nullptr);
    me_ = player_->Soldier;
    ASSERT_NE(me_, nullptr);
    for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr && mate_ == nullptr; o = o->Next)
      if (o != me_) mate_ = static_cast<CHLOGrunt*>(o);
    ASSERT_NE(mate_, nullptr);
  }
  void TearDown() override {
    FreeMissionPlugin();
    MPSetTestRole(0);
    if (g_SoundManager != nullptr) g_SoundManager->SetPlayLog(false);
    for (CHudToggle& t : g_HudToggles) t.On = 0;
    GameStart::TearDown();
  }
  CInventoryItem* Give(CHLOGrunt* s, const char* name, std::uint32_t kind) {
    const void* record = FindStats(name, kind);
    return record != nullptr ? s->CreateInventoryItem(record, 1) : nullptr;
  }
  // Opens the inventory pop-up and chooses the row of `item`.
  void Choose(CInventoryItem* item) {
    ShowInventoryPopup(player_, 1);
    ASSERT_EQ(player_->InventoryPopup, 1);
    CScreenMenu* menu = PlayerItemMenu(player_);
    for (int i = 0; i < menu->Count; ++i)
      if (InventoryRowItem(player_, menu->Items[i]->Id) == item) {
        InventoryChoice(player_, menu->Items[i]->Id);
        return;
      }
    FAIL() << "the item has no row";
  }
  bool Played(int event) const {
    for (const SoundPlayRecord& r : g_SoundManager->PlayLog())
      if (r.event == event) return true;
    return false;
  }
  // Green over red summed across the middle of the player's view.
  long GreenOverRed() const {
    long sum = 0;
    const int w = static_cast<int>(g_Render->GetModeWidth()), h = static_cast<int>(g_Render->GetModeHeight());
    for (int y = h / 4; y < h * 3 / 4; y += 8)
      for (int x = w / 4; x < w * 3 / 4; x += 8) {
        const D3DCOLOR c = D3D8TestReadPixel(g_Render->GetDevice(), x, y);
        sum += static_cast<long>((c >> 8) & 0xFF) - static_cast<long>((c >> 16) & 0xFF);
      }
    return sum;
  }
  CLocalPlayer* player_ = nullptr;
  CHLOGrunt* me_ = nullptr;
  CHLOGrunt* mate_ = nullptr;
};

// The mission is asked about each choice with the soldier, the item in hand
// and the item chosen; an answer of 0 closes the pop-up leaving the hand as
// it was, 1 lets the chosen item into the hand.
TEST_F(InventoryActions, TheMissionCancelsAChoiceByAnsweringEventFiftyOneWithZero) {
  CInventoryItem* hand = me_->itemInHand;
  ASSERT_NE(hand, nullptr);
  CInventoryItem* other = nullptr;
  for (int i = 0; i < 25 && other == nullptr; ++i)
    if (me_->inventory[i] != nullptr && me_->inventory[i] != hand && me_->inventory[i]->WeaponClassOf() == WEAPON_PISTOL)
      other = me_->inventory[i];
  ASSERT_NE(other, nullptr) << "a pistol beside the gun in hand";
  ASSERT_EQ(LoadMissionPlugin("TestMission.dll"), 1);
  using AnswerAt = void (*)(std::uint32_t code, std::int32_t index, std::int32_t value);
  auto setAnswerAt = reinterpret_cast<AnswerAt>(GetProcAddress(MissionLibrary, "TestPluginSetAnswerAt"));
  using Value = std::int32_t (*)(std::int32_t which);
  auto value = reinterpret_cast<Value>(GetProcAddress(MissionLibrary, "TestPluginValue"));
  ASSERT_NE(setAnswerAt, nullptr);
  ASSERT_NE(value, nullptr);
  setAnswerAt(51, 3, 0);
  Choose(other);
  EXPECT_EQ(value(4), 51) << "the last event the mission saw";
  // The question's block: soldier, item in hand, item chosen.
  EXPECT_EQ(value(10), me_->Id);
  EXPECT_EQ(value(11), hand->Id);
  EXPECT_EQ(value(12), other->Id);
  EXPECT_EQ(me_->itemInHand, hand);
  EXPECT_EQ(player_->InventoryPopup, 0);
  setAnswerAt(51, 3, 1);
  Choose(other);
  EXPECT_EQ(me_->itemInHand, other);
  EXPECT_EQ(player_->InventoryPopup, 0);
}

TEST_F(InventoryActions, GogglesFromTheListSwitchNightVisionForTheSquadOncePerOpening) {
  CInventoryItem* mine = Give(me_, "NightGoggles", STATS_NIGHT_VISION_GOGGLES);
  CInventoryItem* theirs = Give(mate_, "NightGoggles", STATS_NIGHT_VISION_GOGGLES);
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(theirs, nullptr);
  CInventoryItem* hand = me_->itemInHand;
  ASSERT_NE(g_SoundManager, nullptr);
  g_SoundManager->SetPlayLog(true);
  RenderFrame(1);
  const long before = GreenOverRed();
  Choose(mine);
  EXPECT_EQ(g_HudToggles[player_->hudSlot].GetOn(), 1u);
  EXPECT_TRUE(Played(1214));
  CHLO* face = nullptr;
  EXPECT_TRUE(me_->GetFaceItem(&face));
  EXPECT_EQ(face, mine);
  EXPECT_TRUE(mate_->GetFaceItem(&face));
  EXPECT_EQ(face, theirs);
  // Worn, not held: the hand keeps its item; the pop-up closed.
  EXPECT_EQ(me_->itemInHand, hand);
  EXPECT_EQ(player_->InventoryPopup, 0);
  RenderFrame(1);
  EXPECT_GT(GreenOverRed(), before);
  // A second choice in one opening does nothing more.
  ShowInventoryPopup(player_, 1);
  player_->goggleToggled = 1;
  CScreenMenu* menu = PlayerItemMenu(player_);
  for (int i = 0; i < menu->Count; ++i)
    if (InventoryRowItem(player_, menu->Items[i]->Id) == mine) InventoryChoice(player_, menu->Items[i]->Id);
  EXPECT_EQ(g_HudToggles[player_->hudSlot].GetOn(), 1u);
  // The next opening switches them off for everyone.
  Choose(mine);
  EXPECT_EQ(g_HudToggles[player_->hudSlot].GetOn(), 0u);
  EXPECT_TRUE(Played(3046));
  EXPECT_FALSE(me_->GetFaceItem(&face));
  EXPECT_FALSE(mate_->GetFaceItem(&face));
}

TEST_F(InventoryActions, InANetworkGameOnlyThePlayersSoldierPutsHisOn) {
  CInventoryItem* mine = Give(me_, "NightGoggles", STATS_NIGHT_VISION_GOGGLES);
  ASSERT_NE(Give(mate_, "NightGoggles", STATS_NIGHT_VISION_GOGGLES), nullptr);
  ASSERT_NE(mine, nullptr);
  MPSetTestRole(1);
  ToggleGoggles(player_, mine);
  CHLO* face = nullptr;
  EXPECT_TRUE(me_->GetFaceItem(&face));
  EXPECT_FALSE(mate_->GetFaceItem(&face));
}

TEST_F(InventoryActions, TheDropTakesTheSelectedItemOutOfTheList) {
  CInventoryItem* pistol = nullptr;
  for (int i = 0; i < 25 && pistol == nullptr; ++i)
    if (me_->inventory[i] != nullptr && me_->inventory[i]->WeaponClassOf() == WEAPON_PISTOL) pistol = me_->inventory[i];
  ASSERT_NE(pistol, nullptr);
  ShowInventoryPopup(player_, 1);
  CScreenMenu* menu = PlayerItemMenu(player_);
  const int rows = menu->Count;
  for (int i = 0; i < menu->Count; ++i)
    if (InventoryRowItem(player_, menu->Items[i]->Id) == pistol) menu->SelectIndex(i);
  ASSERT_EQ(InventoryRowItem(player_, menu->SelectedItem()->Id), pistol);
  // The item flies out as the world runs.
  g_GameClock->SetRunning(1);
  ASSERT_TRUE(DropSelectedItem(player_));
  EXPECT_EQ(me_->FindItemById(pistol->Id), nullptr);
  EXPECT_EQ(pistol->holder, nullptr);
  EXPECT_EQ(player_->InventoryPopup, 1);
  EXPECT_EQ(menu->Count, rows - 1);
  // Without the pop-up nothing is dropped.
  ShowInventoryPopup(player_, 0);
  EXPECT_FALSE(DropSelectedItem(player_));
}

TEST_F(InventoryActions, TheTerminalLineNamesTheSelection) {
  CInventoryItem* gun = me_->itemInHand;
  ASSERT_NE(gun, nullptr);
  ASSERT_TRUE(gun->IsWeapon());
  ShowInventoryPopup(player_, 1);
  char line[160];
  ASSERT_TRUE(PopupReadoutLine(player_, line, sizeof line));
  const std::string name = gun->WeaponRecord()->Name;
  EXPECT_EQ(std::string(line).rfind(name, 0), 0u) << line;
  const char* mode = CMenu::TextOf(FireModeTextId(gun->fireMode));
  if (FireModeTextId(gun->fireMode) != 0) {
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(std::string(line), name + " - " + mode);
    g_WeaponNameDisplay = 0;
    ASSERT_TRUE(PopupReadoutLine(player_, line, sizeof line));
    EXPECT_EQ(std::string(line), mode);
    g_WeaponNameDisplay = 1;
  }
  // An item that is not a weapon reads its name.
  CInventoryItem* kit = me_->GetMediKit();
  ASSERT_NE(kit, nullptr);
  CScreenMenu* menu = PlayerItemMenu(player_);
  for (int i = 0; i < menu->Count; ++i)
    if (InventoryRowItem(player_, menu->Items[i]->Id) == kit) menu->SelectIndex(i);
  ASSERT_TRUE(PopupReadoutLine(player_, line, sizeof line));
  EXPECT_STREQ(line, "Medikit");
  ShowInventoryPopup(player_, 0);
  EXPECT_FALSE(PopupReadoutLine(player_, line, sizeof line));
}

}  // namespace
