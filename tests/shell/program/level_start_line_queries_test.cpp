// The game's level start on the units level, through the program's own
// start-up and frame: once the level is loaded the world's line tests go
// through the zones and portals, the objects made active in play are
// created shown and enabled, and the
// houses' walls still stop a line through them.  A level change inside the
// running program starts the next level the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/program/shell_state.h"
#include "shell/program/units_level_keys_fixture.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/units_level_houses.h"
#include "world/environment/env_instance.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/objects/hlo_world.h"

namespace {

constexpr std::uint32_t kCreatedHidden = INSTF_DISABLED | INSTF_HIDDEN;

class LevelStartLineQueries : public UnitsLevelKeys {
 protected:
  // Lines that name no looking object, from the view's zone: the houses'
  // walls stop them, open ground does not.
  static void CheckLinesThroughTheHouses() {
    ASSERT_NE(g_Environment->ViewInstance, nullptr);
    struct Line {
      const char* where;
      CVector3 from, to;
      bool blocked;
    };
    const float y = kWestHouse.y + 150.0f;
    const Line lines[] = {
        {"through the west house's side walls", {-1350, y, 300}, {-450, y, 300}, true},
        {"into the west house through its north wall", {-900, y, 800}, {-900, y, 350}, true},
        {"through the east house's back wall", {900, y, 800}, {900, y, 300}, true},
        {"between the two houses", {-450, y, 150}, {450, y, 450}, false},
        {"along the west house's south face", {-1350, y, -100}, {-450, y, -100}, false},
    };
    for (const Line& l : lines) {
      SCOPED_TRACE(l.where);
      // 0 answers blocked: once asking for the hit, once only whether
      // anything is in the way.
      CVector3 at{};
      WorldHit* hit = nullptr;
      EXPECT_EQ(g_Environment->LineOfSight(nullptr, l.from, l.to, &at, &hit, 0, nullptr) == 0, l.blocked);
      EXPECT_EQ(g_Environment->LineOfSight(nullptr, l.from, l.to, nullptr, nullptr, 0, nullptr) == 0, l.blocked);
    }
  }

  // What a level start must leave, checked through play on the level.
  void CheckThePlayingLevel() {
    ASSERT_NE(GetHLOWorld(), nullptr);
    ASSERT_NE(g_Environment, nullptr);
    EXPECT_EQ(GetHLOWorld()->GetInstanceLineQuery(), 1u);
    EXPECT_EQ(g_Environment->UseZones, 1u);

    // Lines through the zones (from the zone of the view the frame draws):
    // the houses' walls stop them, open ground does not.
    RunFrame();
    RunFrame();
    CheckLinesThroughTheHouses();

    // Objects made in play that start active keep the flags their visual
    // was created with: a soldier shows and collides, an item (hidden by
    // its own making until it is placed) is enabled.
    struct Made {
      const char* what;
      std::int32_t statsTable;
      const char* modelName;
      std::uint32_t mustLack;
    };
    const StatsTable<HumanStats>& humans = HumanStatsTable();
    ASSERT_GT(humans.Count, 0);
    const auto* c4 = static_cast<const WeaponStats*>(FindStats("C4", STATS_WEAPON));
    ASSERT_NE(c4, nullptr);
    const Made made[] = {
        {"a soldier", STATS_HUMAN, humans.Records[0].ModelName, kCreatedHidden},
        {"a charge", STATS_WEAPON, c4->ModelName, INSTF_DISABLED},
    };
    for (const Made& m : made) {
      SCOPED_TRACE(m.what);
      HLOSpawnRecord record;
      record.Init();
      record.id = -1;
      record.position = {600.0f, 2.0f, -1100.0f};
      record.objectFlags = HLOF_ACTIVE;
      record.templateKind = -1;
      record.statsTable = m.statsTable;
      std::snprintf(record.templateName, sizeof record.templateName, "%s", m.modelName);
      std::snprintf(record.objectName, sizeof record.objectName, "%s", m.modelName);
      if (m.statsTable == STATS_HUMAN) {
        record.kind = HLO_GRUNT;
        record.character = &humans.Records[0];
        std::snprintf(record.statsName, sizeof record.statsName, "%s", humans.Records[0].Name);
      } else {
        std::snprintf(record.statsName, sizeof record.statsName, "%s", c4->Name);
      }
      CHLO* o = g_HLOManager->CreateObject(record);
      ASSERT_NE(o, nullptr);
      ASSERT_NE(o->Instance, nullptr);
      EXPECT_EQ(o->Instance->Flags & m.mustLack, 0u);
    }
  }
};

TEST_F(LevelStartLineQueries, AfterTheLevelStartLinesGoThroughZonesAndPlayMakesObjectsShown) {
  CheckThePlayingLevel();
}

TEST_F(LevelStartLineQueries, ALevelChangeInTheRunningProgramStartsTheNextLevelTheSameWay) {
  std::strncpy(LevelName, "Units.loa", kLevelNameSize - 1);
  FrameMode = FRAME_LEVEL_CHANGE;
  RunFrame();
  ASSERT_EQ(LevelLoaded, 1u);
  player_ = g_LocalPlayers.Get(0);
  ASSERT_NE(player_, nullptr);
  ASSERT_NE(player_->Soldier, nullptr);
  CheckThePlayingLevel();
}

// The level change's frame starts the level and draws no view: the first
// frame of play runs its world step (the soldiers' and the effects' line
// tests) before it draws one, so the level start leaves the view's zone
// where the first view's camera stands.
TEST_F(LevelStartLineQueries, TheFirstFramesLinesSeeTheZonesBeforeAnyViewIsDrawn) {
  std::strncpy(LevelName, "Units.loa", kLevelNameSize - 1);
  FrameMode = FRAME_LEVEL_CHANGE;
  RunFrame();
  ASSERT_EQ(LevelLoaded, 1u);
  ASSERT_NE(g_Environment, nullptr);
  EXPECT_EQ(g_Environment->ViewSlots[0], nullptr) << "no view drawn yet";
  CheckLinesThroughTheHouses();
}

}  // namespace
