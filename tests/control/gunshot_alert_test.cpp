#include "control/gunshot_alert.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "control/control_services.h"
#include "foundation/system/not_built_yet.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

std::vector<CHLO*> gHeard;

// A world of objects placed by side and kind, and the soldiers told of a
// noise recorded in order.
class GunshotAlert : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_.SetDeleteCallback([](CHLO* o) { delete o; });
    gHeard.clear();
  }
  void TearDown() override { Hear(nullptr); }
  // The soldiers' hearing, put in through the control services.
  static void Hear(HearNoiseOperation hear) {
    ControlServices services = GetControlServices();
    services.HearNoise = hear;
    InstallControlServices(services);
  }
  // An object of a kind and side at a point (no visual when `placed` is false).
  CHLO* Place(int side, int kind, CVector3 at, bool placed = true) {
    HLOSpawnRecord r;
    r.id = static_cast<int>(visuals_.size()) + 1;
    r.kind = kind;
    r.side = static_cast<std::uint8_t>(side);
    r.objectFlags = HLOF_ACTIVE;
    CHLO* o = new CHLO(r, nullptr);
    visuals_.push_back(std::make_unique<CEnvInstance>());
    visuals_.back()->SetPosition(at, false);
    if (placed) o->Instance = visuals_.back().get();
    manager_.InsertObject(o);
    return o;
  }
  CHLOManager manager_{4, 10};
  std::vector<std::unique_ptr<CEnvInstance>> visuals_;
};

TEST_F(GunshotAlert, EverySideHearsStrictlyWithinEarshot) {
  const CVector3 shot{100.0f, 50.0f, -20.0f};
  CHLO* near0 = Place(0, HLO_GRUNT, {100.0f + 799.9f, 50.0f, -20.0f});
  CHLO* edge1 = Place(1, HLO_GRUNT, {100.0f + 480.0f, 50.0f + 640.0f, -20.0f});  // exactly 800
  CHLO* near2 = Place(2, HLO_GRUNT, {100.0f, 50.0f, -20.0f - 799.9f});
  CHLO* self3 = Place(3, HLO_GRUNT, shot);  // the shooter hears its own shot
  CHLO* far3 = Place(3, HLO_GRUNT, {100.0f, 50.0f + 800.5f, -20.0f});
  Place(0, HLO_VEHICLE, shot);             // not a soldier
  Place(1, HLO_GRUNT, shot, false);        // no visual: skipped
  (void)edge1;
  (void)far3;
  Hear([](CHLO* s, const CVector3& p) {
    gHeard.push_back(s);
    EXPECT_EQ(p.x, 100.0f);
    EXPECT_EQ(p.z, -20.0f);
  });
  AlertSoldiersToGunshot(&shot);
  Hear(nullptr);
  EXPECT_EQ(gHeard, (std::vector<CHLO*>{near0, near2, self3}));
  EXPECT_EQ(GunshotNoisePoint.y, 50.0f);
  // Without the units' operation the soldiers in earshot are reported.
  ClearNotBuiltYet();
  AlertSoldiersToGunshot(&shot);
  EXPECT_TRUE(WasReportedNotBuiltYet("soldier hearing a noise"));
  AlertSoldiersToGunshot(nullptr);
}

// Each side's soldier at 799.9 hears the shot and its soldier at exactly
// 800.0 does not, whichever way from the shot they stand; the sides are
// told in order 0 to 3.
TEST_F(GunshotAlert, OnEachSideTheSoldierAt799Point9HearsAndTheOneAt800DoesNot) {
  const CVector3 shot{-300.0f, 20.0f, 150.0f};
  // Offsets of length 799.9 and exactly 800 (480-640-0 and 0-480-640 are
  // exact in floats).
  const struct {
    CVector3 near, edge;
  } ways[] = {
      {{799.9f, 0.0f, 0.0f}, {480.0f, 640.0f, 0.0f}},
      {{0.0f, -799.9f, 0.0f}, {0.0f, -480.0f, 640.0f}},
      {{0.0f, 0.0f, 799.9f}, {-640.0f, 0.0f, -480.0f}},
      {{-799.9f, 0.0f, 0.0f}, {0.0f, 640.0f, -480.0f}},
  };
  std::vector<CHLO*> expected;
  for (int side = 3; side >= 0; --side) {
    const auto& w = ways[side];
    Place(side, HLO_GRUNT, {shot.x + w.edge.x, shot.y + w.edge.y, shot.z + w.edge.z});
    CHLO* hearer = Place(side, HLO_GRUNT, {shot.x + w.near.x, shot.y + w.near.y, shot.z + w.near.z});
    expected.insert(expected.begin(), hearer);
  }
  Hear([](CHLO* s, const CVector3&) { gHeard.push_back(s); });
  AlertSoldiersToGunshot(&shot);
  EXPECT_EQ(gHeard, expected);
  EXPECT_EQ(GunshotNoisePoint.x, -300.0f);
  EXPECT_EQ(GunshotNoisePoint.z, 150.0f);
}

}  // namespace
