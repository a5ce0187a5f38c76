// World objects' world over a loaded level: templates, visuals, ground and
// bounds answered by the real environment and its queries.
#include "world/objects/environment_hlo_world.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/file_test_fixture.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"
#include "world/environment/env_file.h"
#include "world/environment/env_file_fixture.h"
#include "world/environment/env_file_writer.h"
#include "world/environment/env_object.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/objects/hlo_spawn_record.h"
#include "hlo_test_world_fixture.h"

namespace {

// Builds a small level as text and loads it through the real level reader, then installs the world
// that answers from that environment. The texture manager and material list are members, so they
// outlive the environment that was given pointers to them.
class EnvironmentHLOWorldTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Start();
    ASSERT_TRUE(env_file_fixture::WriteTemplates());
    env_ = new CEnvironment(nullptr, &textures_, &materials_, nullptr, nullptr, nullptr, nullptr, nullptr);
    // A landscape tile (a 20 x 20 floor) 50 up, and a block on it.
    EnvFileSource level;
    EnvFileInstanceSource ground;
    ground.name = "Ground";
    ground.object = "Tile";
    ground.position = {0, 50, 0};
    EnvFileInstanceSource block;
    block.name = "Block1";
    block.object = "Block";
    block.parent = "Ground";
    // The position is relative to the parent, so the block lies 100 along x from the tile's
    // origin, away from the spots near the origin that the ground tests probe.
    block.position = {100, 0, 0};
    level.instances = {ground, block};
    text_ = EnvFileWrite(level);
    EnvTextCursor cursor(text_.c_str());
    ASSERT_EQ(EnvFileLoadEnvironment(env_, cursor, nullptr, nullptr), 1);
    InstallEnvironmentHLOWorld(env_);
  }
  void TearDown() override {
    // The installed world answers from env_, so it is removed before the environment is deleted.
    SetHLOWorld(nullptr);
    delete env_;
    FileTest::TearDown();
  }
  CTextureManager textures_;
  CMaterialList materials_;
  CEnvironment* env_ = nullptr;
  std::string text_;
};

TEST_F(EnvironmentHLOWorldTest, GroundComesFromTheWorldQueries) {
  HLOWorld* world = GetHLOWorld();
  ASSERT_NE(world, nullptr);
  CEnvInstance* ground = env_->FindInstanceByName("Ground");
  HLOGroundHit hit;
  ASSERT_TRUE(world->ProbeDown(2, 3, &hit));
  EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
  EXPECT_EQ(hit.instance, ground);
  EXPECT_FALSE(world->ProbeDown(500, 500, &hit)) << "nothing stands there";

  ASSERT_TRUE(world->FindGround({1, 60, 1}, &hit));
  EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
  EXPECT_EQ(hit.instance, ground);

  // The length counts from the given point: 80 - 50 = 30, which fits within 40 but not within 20.
  EXPECT_TRUE(world->FindGroundBelow({0, 80, 0}, 40, &hit));
  EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
  EXPECT_FALSE(world->FindGroundBelow({0, 80, 0}, 20, &hit)) << "the floor lies 30 below";
  EXPECT_EQ(world->FirstLandscapeInstance(), ground);
}

// The crawl marker laid flat 2 above the ground, as under a lying body: the
// environment's own ground query meets it, an object's ground never is it,
// and each query leaves its flags as they were.
TEST_F(EnvironmentHLOWorldTest, AnObjectsGroundIsNeverTheCrawlMarker) {
  HLOWorld* world = GetHLOWorld();
  CEnvInstance* ground = env_->FindInstanceByName("Ground");
  CEnvInstance* marker = env_->CrawlBlocker;
  ASSERT_NE(marker, nullptr);
  // Between the floor at 50 and the query point at 53, so a downward search that did not skip the
  // marker would stop at 52.
  marker->SetPosition({0, 52, 0}, true);
  CVector3 met{};
  // Confirms the setup first: unless the plain query meets the marker, the checks below would pass
  // without proving anything.
  ASSERT_EQ(env_->FindGround({1, 53, 1}, &met), marker) << "the plate is in the way";
  // The second pass also disables the marker. A query that hid it and then simply enabled it again
  // would pass the first round but change its flags in the second.
  for (const bool disabled : {false, true}) {
    SCOPED_TRACE(disabled ? "marker disabled" : "marker hidden, not collidable");
    if (disabled) marker->Disable();
    // Read after Disable, so the comparison at the end of the pass covers only what the three
    // queries did.
    const std::uint32_t flags = marker->Flags;
    HLOGroundHit hit;
    ASSERT_TRUE(world->FindGround({1, 53, 1}, &hit));
    EXPECT_EQ(hit.instance, ground);
    EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
    ASSERT_TRUE(world->ProbeDown(2, 3, &hit));
    EXPECT_EQ(hit.instance, ground);
    EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
    ASSERT_TRUE(world->FindGroundBelow({0, 60, 0}, 20, &hit));
    EXPECT_EQ(hit.instance, ground);
    EXPECT_NEAR(hit.point.y, 50.0f, 1e-3f);
    EXPECT_EQ(marker->Flags, flags);
  }
}

// An object dropped or placed onto a part of the level that hangs under
// another instance stands on that part: it is its ground instance (the
// root is its ground root) and the object takes that part's lights.
TEST_F(EnvironmentHLOWorldTest, AnObjectDroppedOrPlacedOnAPartStandsOnThatPart) {
  CEnvInstance* ground = env_->FindInstanceByName("Ground");
  CEnvInstance* part = env_->FindInstanceByName("Block1");
  ASSERT_NE(part, nullptr);
  ASSERT_EQ(part->GetRoot(), ground);
  // Different lights on root and part tell the two apart: the object must end with light 5 alone,
  // not the root's 2.
  ground->AddActiveLight(2);
  part->AddActiveLight(5);
  CVector3 top{};
  GetInstancePosition(part, &top);
  // The environment's own query names the root for this spot, while the object's ground must be
  // the part, so the two answers differ on purpose.
  ASSERT_EQ(env_->FindGround({top.x, top.y + 5, top.z}, nullptr), ground) << "the level's query answers the top";

  // The objects start on a stand of their own, far off.
  CEnvInstance* stand =
      GetHLOWorld()->CreateInstance("Stand", env_->FindObjectByName("Block"), false, {}, {900, 0, 900}, {1, 1, 1}, 0);
  ASSERT_NE(stand, nullptr);
  HLOSpawnRecord r = TestRecord(HLO_ITEM, 0, 0, 1, true, 0.0f);
  std::strcpy(r.templateName, "Block");
  r.groundInstance = stand;
  r.takesGroundLights = 1;
  struct Case {
    const char* how;
    bool drop;
  };
  for (const Case& c : {Case{"placed", false}, Case{"dropped", true}}) {
    SCOPED_TRACE(c.how);
    TestObject object(r);
    ASSERT_NE(object.Instance, nullptr);
    ASSERT_EQ(object.GroundRoot, stand);
    if (c.drop) {
      object.Instance->SetPosition({top.x, top.y + 5, top.z}, false);
      // The limit of 0 does not hold the object back here; the new ground has another root than
      // the stand, so the drop goes through.
      ASSERT_TRUE(object.DropToGround(0.0f));
    } else {
      // Placing takes the ground at the given point directly, without the object being moved there
      // first.
      object.PlaceAt({top.x, top.y + 5, top.z}, 0, 0, 0, 0);
    }
    EXPECT_EQ(object.GroundInstance, part);
    EXPECT_EQ(object.GroundRoot, ground);
    EXPECT_EQ(object.Instance->GetActiveLightCount(), 1);
    EXPECT_EQ(object.Instance->GetActiveLight(0), 5);
  }
}

TEST_F(EnvironmentHLOWorldTest, TemplatesInstancesAndSettings) {
  HLOWorld* world = GetHLOWorld();
  CEnvObject* block = world->LoadObject(-1, "Block");
  EXPECT_EQ(block, env_->FindObjectByName("Block")) << "a loaded template is found, not loaded again";
  // No instance in the level uses this template, so it shows that a name not yet in use can be
  // loaded too. The kind -1 leaves the type to the template, which is then read back.
  CEnvObject* wave = world->LoadObject(-1, "Wave");
  ASSERT_NE(wave, nullptr);
  EXPECT_EQ(world->TemplateType(wave), OTYPE_VERTEXANIM);
  EXPECT_EQ(world->LoadObject(OTYPE_ENV, "Rig"), nullptr);

  CEnvInstance* visual = world->CreateInstance("Visual", block, false, {0, 90, 0}, {5, 6, 7}, {1, 1, 1}, INSTF_HIDDEN);
  ASSERT_NE(visual, nullptr);
  EXPECT_EQ(env_->FindInstanceByName("Visual"), visual);
  // The visual is created without a parent, so its local position equals the position passed in.
  EXPECT_EQ(visual->GetLocalPosition().z, 7.0f);
  EXPECT_NE(visual->Flags & INSTF_HIDDEN, 0u);

  EXPECT_EQ(world->GetTexture(""), 0u);
  const std::uint32_t skin = world->GetTexture("skin.png");
  ASSERT_NE(textures_.FindByName("skin.png"), nullptr);
  // The world hands out the texture manager's own id, so the texture can be looked up there by
  // name and compared.
  EXPECT_EQ(skin, textures_.FindByName("skin.png")->Id);

  CVector3 min{}, max{};
  world->GetWorldBounds(&min, &max);
  EXPECT_EQ(min.x, env_->WorldBounds[0]);
  // The six bounds are stored as the minimum's x, y, z and then the maximum's, so the maximum's y
  // is at index 3 + 1 = 4.
  EXPECT_EQ(max.y, env_->WorldBounds[4]);
  // The setter returns the previous value, which lets a caller switch the setting for one query
  // and then restore it. The value lives in the environment's UseZones.
  const std::uint32_t was = world->SetInstanceLineQuery(1);
  EXPECT_EQ(world->GetInstanceLineQuery(), 1u);
  EXPECT_EQ(env_->UseZones, 1u);
  world->SetInstanceLineQuery(was);
  EXPECT_EQ(world->GameTime(), 0u) << "no game clock";
}

}  // namespace
