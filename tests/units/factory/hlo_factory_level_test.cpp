// The factory in the units level: a soldier whose level record carries a
// negative number hangs the gear its record lists (objects the level load
// has loaded) on the named connectors of his model and is drawn with them;
// with any other number he hangs none.
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/text/hash.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_tables.h"
#include "shell/stats/weapon_stats.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

constexpr const char* kFaceConnector = "BIP01 FACE CONNECTOR";
constexpr std::uint32_t kDrawAttachments = 0x800;

class FactoryLevelTest : public UnitsLevelTest {
 protected:
  // A soldier record as the level's game-object list gives one, with the
  // number and one item of gear to hang on the face connector.
  static HLOSpawnRecord SoldierWithGear(std::int8_t number, const char* gear) {
    const HumanStats& kind = HumanStatsTable().Records[0];
    HLOSpawnRecord r;
    r.Init();
    r.position = CVector3{300.0f, 0.0f, -1300.0f};
    r.id = -1;
    r.side = 1;
    r.objectFlags |= 0x42;
    std::snprintf(r.statsName, sizeof r.statsName, "%s", kind.Name);
    std::snprintf(r.objectName, sizeof r.objectName, "%s", kind.ModelName);
    std::snprintf(r.templateName, sizeof r.templateName, "%s", kind.ModelName);
    r.templateKind = -1;
    r.statsTable = STATS_HUMAN;
    r.kind = HLO_GRUNT;
    r.takesGroundLights = 1;
    r.orderKey = number;
    HLOAttachment a{};
    std::snprintf(a.connector, sizeof a.connector, "%s", kFaceConnector);
    std::snprintf(a.objectName, sizeof a.objectName, "%s", gear);
    r.attachments.push_back(a);
    return r;
  }
};

TEST_F(FactoryLevelTest, ASoldierWithANegativeNumberHangsTheLoadedGearOnHisConnectors) {
  ASSERT_TRUE(loaded_);
  // Gear the level has loaded: the first weapon's model.
  const WeaponStats* weapon = nullptr;
  for (const WeaponStats& w : WeaponStatsTable())
    if (w.Model != nullptr) {
      weapon = &w;
      break;
    }
  ASSERT_NE(weapon, nullptr);
  CEnvObject* gear = g_Environment->FindObjectByName(weapon->ModelName);
  ASSERT_NE(gear, nullptr) << weapon->ModelName;

  const struct {
    std::int8_t number;
    bool hung;
  } cases[] = {{-1, true}, {-100, true}, {0, false}, {5, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.number});
    HLOSpawnRecord r = SoldierWithGear(c.number, weapon->ModelName);
    CHLO* made = g_HLOManager->CreateObject(r);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->Kind, HLO_GRUNT);
    CAnimObject* anim = static_cast<CHLOGrunt*>(made)->GetAnimObject();
    ASSERT_NE(anim, nullptr);
    const int connector = anim->FindConnector(HashString(kFaceConnector));
    ASSERT_GE(connector, 0);
    EXPECT_EQ(anim->GetConnectorAttachment(connector) == gear, c.hung);
    // (The weapon in hand marks the model too: the mark only counts where
    // the gear hangs.)
    if (c.hung) {
      EXPECT_NE(anim->GetDrawFlags() & kDrawAttachments, 0u);
    }
    g_HLOManager->DeleteObject(made);
  }
}

}  // namespace
