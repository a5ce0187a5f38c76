// The objective screens' map over the units level's real soldiers and
// vehicles: what the units tell the map of each (kind, propulsion, health,
// whether local player 0 controls it and its heading, whether a soldier of
// the local side knows it), the position of player 0's soldier, and the
// markers drawn on the objectives screen (13) from those facts.
#include <gtest/gtest.h>

#include <vector>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/command_switches.h"
#include "foundation/time/timer.h"
#include "menus/drawing/menu_backdrop.h"
#include "menus/menus_services.h"
#include "menus/screens/menu_screen.h"
#include "menus/screens/objective_view_screen.h"
#include "menus/screens/screen_manager.h"
#include "platform/d3d8/d3d8_test_hooks.h"
#include "render/2d/sprite_render.h"
#include "render/device/render.h"
#include "shell/frame/run_frame.h"
#include "shell/program/game_objects.h"
#include "shell/program/game_services.h"
#include "shell/program/game_start_fixture.h"
#include "menus/screens/objective_map_readers.h"
#include "units/soldier/grunt.h"
#include "units/vehicle/vehicle.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"

namespace {

class ObjectiveMapUnits : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    ASSERT_EQ(Start("-d Units.loa"), 1);
    RunFrame();
    g_GameClock->SetRunning(0);
    CLocalPlayer* player = g_LocalPlayers.Get(0);
    ASSERT_NE(player, nullptr);
    me_ = player->Soldier;
    ASSERT_NE(me_, nullptr);
    for (int side = 0; side < 4; ++side)
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_GRUNT); o != nullptr; o = o->Next) {
        auto* s = dynamic_cast<CHLOGrunt*>(o);
        if (s == nullptr || s == me_) continue;
        if (side == g_HLOLocalSide && mate_ == nullptr) mate_ = s;
        if (side != g_HLOLocalSide && other_ == nullptr) other_ = s;
      }
    for (int side = 0; side < 4 && vehicle_ == nullptr; ++side)
      for (CHLO* o = g_HLOManager->FirstActive(side, HLO_VEHICLE); o != nullptr && vehicle_ == nullptr; o = o->Next)
        vehicle_ = dynamic_cast<CHLOVehicle*>(o);
    ASSERT_NE(mate_, nullptr);
    ASSERT_NE(other_, nullptr);
    ASSERT_NE(vehicle_, nullptr);
  }
  void TearDown() override {
    if (scriptSprites_ != nullptr) g_ScriptSprites = scriptSprites_;
    ClearCommandSwitch('u');
    GameStart::TearDown();
  }
  CHLOGrunt* me_ = nullptr;
  CHLOGrunt* mate_ = nullptr;
  CHLOGrunt* other_ = nullptr;
  CHLOVehicle* vehicle_ = nullptr;
  CSpriteRender* scriptSprites_ = nullptr;  // the script's sheet while another is lent
};

TEST_F(ObjectiveMapUnits, EachUnitTellsTheMapWhatItIsAndWhoKnowsIt) {
  me_->SetRotation(CVector3{0.0f, 37.0f, 0.0f});
  CVector3 rotation{};
  me_->GetRotation(rotation);
  const float heading = rotation.y;
  ASSERT_NE(heading, 0.0f);
  vehicle_->health = 7.5f;
  struct Case {
    const char* what;
    CHLO* unit;
    bool soldier, vehicle, controlled;
  } cases[] = {
      {"player 0's soldier", me_, true, false, true},
      {"a squad mate", mate_, true, false, false},
      {"a soldier of another side", other_, true, false, false},
      {"a vehicle", vehicle_, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MapUnitFacts f;
    f.headingY = 99.0f;
    ASSERT_TRUE(ReadObjectiveMapUnitFacts(c.unit, &f));
    EXPECT_EQ(f.soldier, c.soldier);
    EXPECT_EQ(f.vehicle, c.vehicle);
    EXPECT_EQ(f.controlledByPlayer0, c.controlled);
    EXPECT_FLOAT_EQ(f.headingY, c.controlled ? heading : 0.0f);
    EXPECT_FLOAT_EQ(f.health, static_cast<CUnit*>(c.unit)->health);
    EXPECT_EQ(f.propulsion, c.vehicle ? vehicle_->Propulsion() : 0);
  }
  // The other side's soldier is known once a soldier of the local side
  // holds him in its awareness, and only then.
  for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, HLO_GRUNT); o != nullptr; o = o->Next)
    if (auto* s = dynamic_cast<CHLOGrunt*>(o)) s->ForgetObject(other_);
  MapUnitFacts f;
  ASSERT_TRUE(ReadObjectiveMapUnitFacts(other_, &f));
  EXPECT_FALSE(f.knownToLocalSide);
  mate_->awareness[0] = UnitAwareness{};
  mate_->awareness[0].Target = other_;
  ASSERT_TRUE(ReadObjectiveMapUnitFacts(other_, &f));
  EXPECT_TRUE(f.knownToLocalSide);
  EXPECT_FALSE(ReadObjectiveMapUnitFacts(nullptr, &f));
}

TEST_F(ObjectiveMapUnits, TheMapCentresOnWherePlayerZerosSoldierStands) {
  CVector3 at{};
  ASSERT_TRUE(ReadPlayerSoldierMapPosition(&at));
  CVector3 expected{};
  ASSERT_NE(me_->Instance, nullptr);
  me_->Instance->GetPosition(&expected);
  EXPECT_FLOAT_EQ(at.x, expected.x);
  EXPECT_FLOAT_EQ(at.y, expected.y);
  EXPECT_FLOAT_EQ(at.z, expected.z);
  g_LocalPlayers.Get(0)->Soldier = nullptr;
  EXPECT_FALSE(ReadPlayerSoldierMapPosition(&at));
  g_LocalPlayers.Get(0)->Soldier = me_;
}

// The objectives screen over the level: with the units' facts its map
// shows the markers of the level's units; with no facts nothing is marked.
TEST_F(ObjectiveMapUnits, TheObjectivesScreenMarksTheLevelsUnits) {
  CVector3 at{};
  ASSERT_TRUE(ReadPlayerSoldierMapPosition(&at));
  // A picture for the map (a cell of the interface sheet, lent as the
  // script's sheet), its world box centred on the player's soldier.
  ASSERT_NE(g_InterfaceSprites, nullptr);
  ASSERT_GT(g_InterfaceSprites->GetSpriteCount(), 61);
  scriptSprites_ = g_ScriptSprites;
  g_ScriptSprites = g_InterfaceSprites;
  CObjectiveViewScreen::SetMapPicture(61);
  CObjectiveViewScreen::SetMapWorldBox(CVector3{at.x + 3000.0f, at.y + 500.0f, at.z + 3000.0f},
                                       CVector3{at.x - 3000.0f, at.y - 500.0f, at.z - 3000.0f});
  SetCommandSwitch('u');
  SetScreen(13);
  ASSERT_EQ(ScreenId, 13);
  auto* screen = dynamic_cast<CObjectiveViewScreen*>(ScreenFromId(13));
  ASSERT_NE(screen, nullptr);
  // Only the screen is looked at: the world behind it (its lights fading
  // and flickering, its particles moving) is not drawn.
  RenderingOn = 0;
  auto look = [&] {
    RunFrame();
    const int cx = static_cast<int>(screen->MapCentreX), cy = static_cast<int>(screen->MapCentreY);
    return D3D8TestReadPixels(g_Render->GetDevice(), cx - 24, cy - 24, 48, 48);
  };
  const std::vector<D3DCOLOR> marked = look();
  const std::vector<D3DCOLOR> markedAgain = look();
  {
    MenusServices services = GetMenusServices();
    services.ReadMapUnitFacts = nullptr;
    InstallMenusServices(services);
  }
  const std::vector<D3DCOLOR> bare = look();
  RenderingOn = 1;
  InstallGameServices();
  ASSERT_EQ(marked.size(), bare.size());
  int changed = 0, unsteady = 0;
  for (std::size_t i = 0; i < marked.size(); ++i) {
    changed += (marked[i] & 0xFFFFFF) != (bare[i] & 0xFFFFFF) ? 1 : 0;
    unsteady += (marked[i] & 0xFFFFFF) != (markedAgain[i] & 0xFFFFFF) ? 1 : 0;
  }
  EXPECT_EQ(unsteady, 0) << "the map around its centre is steady between frames";
  EXPECT_GT(changed, 20) << "the units' markers at the map's centre";
}

}  // namespace
