// The vehicle seat pop-up on the units level with the game's jeep and gun
// emplacement records: one row per seat at the player's HUD element 3
// (the driver's first unless the vehicle has none), the soldier's own seat
// selected and drawn bright, the others at half brightness; a seat that is
// taken is not given away; nothing opens on foot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "control/layout/hud_layout.h"
#include "control/bindings/input_action.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "control/popups/vehicle_popup.h"
#include "menus/widgets/screen_menu.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_objects.h"
#include "shell/program/units_level_keys_fixture.h"
#include "foundation/time/timer.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

class VehiclePopup : public UnitsLevelKeys {
 protected:
  void TearDown() override {
    // The soldier leaves the seat it was put in by hand.
    if (vehicle_ != nullptr && seat_ >= 0) vehicle_->crew[seat_] = nullptr;
    if (player_ != nullptr && player_->Soldier != nullptr) {
      player_->Soldier->vehicle = nullptr;
      player_->Soldier->vehicleRole = CREW_NOT_ABOARD;
      player_->Soldier->vehicleSeat = -1;
    }
    UnitsLevelKeys::TearDown();
  }
  CHLOVehicle* Make(const char* kind) {
    HLOSpawnRecord r;
    r.Init();
    std::snprintf(r.statsName, sizeof r.statsName, "%s", kind);
    std::snprintf(r.objectName, sizeof r.objectName, "%s", kind);
    r.statsTable = 2;
    r.position = player_->Soldier->GetPosition();
    r.objectFlags = HLOF_ACTIVE;
    r.id = g_HLOManager->NextFreeId();
    return AsVehicle(g_HLOManager->CreateObject(r));
  }
  // The player's soldier sits in the seat (put there by hand: the vehicles
  // of these records have no body to seat him on in this level).
  void SitIn(CHLOVehicle* v, int seat) {
    vehicle_ = v;
    seat_ = seat;
    v->crew[seat] = player_->Soldier;
    player_->Soldier->vehicle = v;
    player_->Soldier->vehicleSeat = seat;
    player_->Soldier->vehicleRole = v->RoleOfSeat(seat);
  }
  // Pixels of the row sprite's border colour at full (1) or half (2) brightness
  // in a drawn row: the list grows upwards from the bottom of the menu's
  // rectangle, row 0 the selection, each next row one pitch above.
  int RowPixels(int row, int brightness) {
    float x = 0.0f, y = 0.0f;
    GetHudPosition(player_->hudSlot, HUD_VEHICLE_POPUP, &x, &y);
    const int h = g_InterfaceSprites->GetHeight(93), w = g_InterfaceSprites->GetWidth(93);
    const int pitch = PlayerVehicleMenu(player_)->PitchY;
    const int top = static_cast<int>(y) + PlayerVehicleMenu(player_)->Height - (row + 1) * pitch;
    int n = 0;
    for (int dy = 0; dy < h; ++dy)
      for (int dx = 0; dx < w; ++dx) {
        // Only the sprite's one-pixel border: its see-through fill takes the
        // colours of the world behind it.
        if (dy != 0 && dy != h - 1 && dx != 0 && dx != w - 1) continue;
        const D3DCOLOR c =
            D3D8TestReadPixel(g_Render->GetDevice(), static_cast<int>(x) + dx, top + dy);
        const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        if (std::abs(r - 0x80 / brightness) < 8 && std::abs(g - 0x90 / brightness) < 8 &&
            std::abs(b - 0xB0 / brightness) < 8)
          ++n;
      }
    return n;
  }
  CHLOVehicle* vehicle_ = nullptr;
  int seat_ = -1;
};

TEST_F(VehiclePopup, TheSeatsAreListedWithTheSoldiersOwnSelectedAndBright) {
  CHLOVehicle* jeep = Make("UnitsJeep");
  ASSERT_NE(jeep, nullptr);
  ASSERT_GE(jeep->CrewCount(), 3);
  SitIn(jeep, 1);
  ShowVehiclePopup(player_, 1);
  ASSERT_EQ(player_->VehiclePopup, 1);
  CScreenMenu* menu = PlayerVehicleMenu(player_);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Count, jeep->CrewCount());
  ASSERT_NE(menu->SelectedItem(), nullptr);
  EXPECT_EQ(menu->SelectedItem()->Id, kVehicleFirstCode + 1);
  EXPECT_EQ(VehicleSeatCell(jeep, 0), kDriverSeatCell);
  EXPECT_EQ(VehicleSeatCell(jeep, jeep->CrewCount() - 1), kPassengerSeatCell);
  g_GameClock->SetRunning(0);
  RenderFrame(1);
  // His seat, the selection, bright in the bottom row; the next seat above
  // it at half.
  ASSERT_GE(menu->RowsShown(), 2);
  EXPECT_GT(RowPixels(0, 1), 20);
  EXPECT_EQ(RowPixels(0, 2), 0);
  EXPECT_GT(RowPixels(1, 2), 20);
  EXPECT_EQ(RowPixels(1, 1), 0);
}

// The inventory key aboard opens the seat pop-up; with a mission bound only
// when it answers event 42 with 1 (any other answer, 7 too, keeps it shut).
TEST_F(VehiclePopup, TheInventoryKeyAboardOpensTheSeatsOnlyWhenTheMissionAnswersOne) {
  CHLOVehicle* jeep = Make("UnitsJeep");
  ASSERT_NE(jeep, nullptr);
  SitIn(jeep, 1);
  Press(INVENTORY);
  player_->InventoryKey();
  EXPECT_EQ(player_->VehiclePopup, 1) << "no mission: no question";
  ShowVehiclePopup(player_, 0);
  const AnswerSetter setAnswerAt = BindTestPlugin();
  ASSERT_NE(setAnswerAt, nullptr);
  for (const std::int32_t answer : {0, 7, 1}) {
    SCOPED_TRACE(answer);
    setAnswerAt(42, 2, answer);
    Press(INVENTORY);
    player_->InventoryKey();
    EXPECT_EQ(player_->VehiclePopup, answer == 1 ? 1 : 0);
    EXPECT_EQ(player_->InventoryPopup, 0);
    ShowVehiclePopup(player_, 0);
  }
}

TEST_F(VehiclePopup, AGunEmplacementHasNoDriversRow) {
  CHLOVehicle* gun = Make("UnitsGun");
  ASSERT_NE(gun, nullptr);
  ASSERT_FALSE(gun->HasDriverSeat());
  SitIn(gun, 0);
  ShowVehiclePopup(player_, 1);
  ASSERT_EQ(player_->VehiclePopup, 1);
  EXPECT_NE(VehicleSeatCell(gun, 0), kDriverSeatCell);
  EXPECT_EQ(PlayerVehicleMenu(player_)->SelectedItem()->Id, kVehicleFirstCode);
}

TEST_F(VehiclePopup, ATakenSeatStaysItsHoldersAndThePopUpCloses) {
  CHLOVehicle* jeep = Make("UnitsJeep");
  ASSERT_NE(jeep, nullptr);
  SitIn(jeep, 1);
  CHLOGrunt* driver = nullptr;
  for (CHLO* o = g_HLOManager->FirstActive(0, HLO_GRUNT); o != nullptr && driver == nullptr; o = o->Next)
    if (o != player_->Soldier) driver = static_cast<CHLOGrunt*>(o);
  ASSERT_NE(driver, nullptr);
  jeep->crew[0] = driver;
  ShowVehiclePopup(player_, 1);
  VehicleChoice(player_, kVehicleFirstCode);
  EXPECT_EQ(jeep->crew[0], driver);
  EXPECT_EQ(player_->Soldier->vehicleSeat, 1);
  EXPECT_EQ(player_->VehiclePopup, 0);
  jeep->crew[0] = nullptr;
  // A code beyond the rows changes nothing and keeps the pop-up.
  ShowVehiclePopup(player_, 1);
  VehicleChoice(player_, kVehicleFirstCode + 20);
  EXPECT_EQ(player_->VehiclePopup, 1);
}

TEST_F(VehiclePopup, NothingOpensOnFoot) {
  ShowVehiclePopup(player_, 1);
  EXPECT_EQ(player_->VehiclePopup, 0);
}

}  // namespace
