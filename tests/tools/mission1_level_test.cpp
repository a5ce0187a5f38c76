// The first mission's level, made by the level tool from the repository's
// description and loaded back through the game's section readers: the ids,
// sides and stats the mission script names, its numbered waypoints, regions,
// lights, emitters and cameras where the mission's triggers expect them
// (region 9 round the dump where the charge is allowed, the boat's chain
// ending at the pier inside region 2, the prisoner's walk ending beside it),
// and the objective map picture drawn from it.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_test_fixture.h"
#include "foundation/files/catalog.h"
#include "make_anims/anim_aliases.h"
#include "make_level/level_description.h"
#include "make_level/level_maker.h"
#include "make_level/level_map.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"
#include "render/volumes/sphere.h"
#include "scene/lights/light_table.h"
#include "scene/skin/object_mesh_hooks.h"
#include "world/animation/anim_set.h"
#include "world/cameras/movie_camera.h"
#include "world/dynamics/dynamic_data.h"
#include "world/effects/particle_emitters.h"
#include "world/environment/env_file.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/env_waypoints.h"
#include "world/environment/environment.h"
#include "world/environment/hlo_record_create.h"
#include "world/level_section_readers.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/regions/region.h"
#include "world/regions/region_list.h"

namespace {

struct PlacedObject {
  std::string stats;
  int table = 0;
  int side = 0;
  CVector3 position{};
  bool active = true;
};
std::map<int, PlacedObject>* g_Placed = nullptr;

CHLO* RecordPlaced(HLOSpawnRecord& record) {
  if (g_Placed != nullptr)
    (*g_Placed)[record.id] = {record.statsName, record.statsTable, record.side, record.position,
                              (record.objectFlags & 1u) != 0};
  return nullptr;
}

float Distance2D(const CVector3& a, const CVector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

class Mission1Level : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    std::string error;
    ASSERT_TRUE(ReadLevelDescription(MISSION1_LEVEL_DESCRIPTION, &level_, &error)) << error;
    // The soldiers' animations the level carries come from the built data folder.
    ASSERT_TRUE(MakeLevel(level_, "out", &report_, &error, HALBERD_DEMO_DATA_DIR)) << error;
    std::filesystem::current_path("out");
    SetWorkDirectory();
    Start();
    InstallObjectMeshHooks();
    // The game's readers, filling this test's modules.
    g_EnvWaypoints = &waypoints_;
    g_Regions = &regions_;
    g_Lights = &lights_;
    g_ParticleEmitters = &emitters_;
    g_MovieCamera = &cameras_;
    g_Placed = &placed_;
    InstallLevelSectionReaders();
    env_ = std::make_unique<CEnvironment>(nullptr, &textures_, &materials_, nullptr, nullptr, &lights_, nullptr,
                                          nullptr);
    text_ = Read("Mission1.env");
    EnvTextCursor cursor(text_.c_str());
    EnvFileLoadReport report;
    ASSERT_EQ(EnvFileLoadEnvironment(env_.get(), cursor, RecordPlaced, nullptr, &report), 1);
    EXPECT_EQ(report.failedSections, 0u);
    // The movie cameras follow, read as the level's load reads them.
    EnvSectionContext context;
    context.environment = env_.get();
    context.version = kEnvFileVersion;
    ASSERT_TRUE(GetEnvSectionReader(ENVSECTION_MOVIE_CAMERAS)(cursor, context));
  }
  void TearDown() override {
    RemoveLevelSectionReaders();
    env_.reset();
    g_EnvWaypoints = nullptr;
    g_Regions = nullptr;
    g_Lights = nullptr;
    g_ParticleEmitters = nullptr;
    g_MovieCamera = nullptr;
    g_Placed = nullptr;
    FileTest::TearDown();
  }

  const CRegion* Region(int n) const { return regions_.GetRegion(n); }
  CVector3 Waypoint(int n) const { return waypoints_.GetWaypointPosition(n); }

  LevelDescription level_;
  LevelMakeReport report_;
  CTextureManager textures_;
  CMaterialList materials_;
  EnvWaypointList waypoints_;
  CRegionList regions_;
  CLightTable lights_;
  CParticleEmitterList emitters_;
  CMovieCamera cameras_{nullptr};
  std::map<int, PlacedObject> placed_;
  std::string text_;
  std::unique_ptr<CEnvironment> env_;
};

TEST_F(Mission1Level, TheObjectsTheMissionNamesStandWithTheirStatsAndSides) {
  struct Expected {
    int id;
    const char* stats;
    int table, side;
    bool active;
  };
  const Expected expected[] = {
      {0, "SquadRifleman", 1, 0, true},  {1, "SquadSniper", 1, 0, true},  {5, "SquadHeavy", 1, 0, true},
      {7, "SquadEngineer", 1, 0, true},  {31, "Prisoner", 1, 2, true},    {14, "EnemyGuard", 1, 1, true},
      {37, "CellDoor", 15, 3, true},     {70, "CellKey", 20, 3, true},    {71, "IntelFolder", 22, 3, true},
      {72, "IntelFolder", 22, 3, true},  {47, "AmmoDump", 3, 1, true},    {76, "DemoBoat", 2, 3, false},
      {33, "Pistol", 5, 3, true},        {52, "SupplyPack", 22, 3, true}, {245, "SupplyPack", 22, 3, true},
      // The doors, the key and the items lie on no side of the fight, as the
      // boat (above) waits for its launch; the guards the triggers send
      // about; 3, 23 and 24 wait to be woken.
      {12, "EnemyGuard", 1, 1, true},    {110, "EnemyGuard", 1, 1, true}, {6, "EnemyGuard", 1, 1, true},
      {2, "EnemyGuard", 1, 1, true},     {3, "EnemyGuard", 1, 1, false},  {23, "EnemyGuard", 1, 1, false},
      {24, "EnemyGuard", 1, 1, false},   {4, "EnemyGuard", 1, 1, true},   {113, "DemoJeep", 2, 1, true},
      {36, "Gate", 15, 3, true},         {38, "CellDoor", 15, 3, true},   {46, "Gate", 15, 3, true},
      {65, "Gate", 15, 3, true},
      // The rest of the ids the mission names, waiting for its calls: the
      // barracks' doors, the spawn anchors, the guards the triggers name,
      // the parked convoy, the crate of the tower's yard, the intro's actors
      // (two of them and their jeep on the prisoner's side) and a goat.
      {45, "Gate", 15, 3, true}, {44, "Gate", 15, 3, true}, {25, "EnemyGuard", 1, 1, false},
      {86, "EnemyGuard", 1, 1, false}, {26, "EnemyGuard", 1, 1, false}, {165, "EnemyGuard", 1, 1, false},
      {87, "EnemyGuard", 1, 1, false}, {109, "EnemyGuard", 1, 1, false}, {82, "EnemyGuard", 1, 1, false},
      {99, "EnemyGuard", 1, 1, false}, {111, "EnemyGuard", 1, 1, false}, {68, "EnemyGuard", 1, 1, false},
      {267, "EnemyGuard", 1, 1, false}, {272, "EnemyGuard", 1, 1, false}, {277, "EnemyGuard", 1, 1, false},
      {291, "EnemyGuard", 1, 1, false}, {164, "EnemyGuard", 1, 1, false}, {141, "DemoJeep", 2, 1, false},
      {112, "DemoJeep", 2, 1, false}, {238, "DemoJeep", 2, 1, false}, {239, "DemoJeep", 2, 1, false},
      {273, "DemoJeep", 2, 1, false}, {249, "DemoJeep", 2, 1, false}, {255, "DemoJeep", 2, 1, false},
      {265, "DemoJeep", 2, 1, false}, {271, "DemoJeep", 2, 1, false}, {292, "DemoJeep", 2, 1, false},
      {301, "DemoJeep", 2, 1, false}, {302, "DemoJeep", 2, 1, false}, {309, "DemoJeep", 2, 1, false},
      {69, "Crate", 4, 1, false}, {115, "EnemyGuard", 1, 2, false}, {116, "EnemyGuard", 1, 2, false},
      {117, "EnemyGuard", 1, 1, false}, {118, "EnemyGuard", 1, 1, false}, {119, "EnemyGuard", 1, 1, false},
      {120, "EnemyGuard", 1, 1, false}, {121, "EnemyGuard", 1, 1, false}, {122, "EnemyGuard", 1, 1, false},
      {123, "EnemyGuard", 1, 1, false}, {127, "EnemyGuard", 1, 2, false}, {126, "DemoJeep", 2, 2, false},
      {400, "UnitsGoat", 2, 3, true},
  };
  EXPECT_EQ(placed_.size(), std::size(expected)) << "nothing else";
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.id);
    ASSERT_EQ(placed_.count(e.id), 1u);
    const PlacedObject& o = placed_[e.id];
    EXPECT_EQ(o.stats, e.stats);
    EXPECT_EQ(o.table, e.table);
    EXPECT_EQ(o.side, e.side);
    EXPECT_EQ(o.active, e.active);
  }
  // The objectives' markers (prison, tower, dock) lie at the sites.
  EXPECT_LT(Distance2D(placed_[31].position, {-6584, 0, 59190}), 1000.0f) << "the prisoner in the prison";
  EXPECT_LT(Distance2D(placed_[71].position, {-22783, 0, 53614}), 500.0f) << "the intelligence in the tower";
  EXPECT_LT(Distance2D(placed_[33].position, {-22590, 0, 48816}), 1000.0f) << "the pistol on the pier";
  // Guard 3 waits where region 32 wakes him.
  EXPECT_TRUE(Region(32)->ContainsPoint({placed_[3].position.x, 1100, placed_[3].position.z}));
  // The key is not locked in with the prisoner: it lies outside the prison.
  EXPECT_FALSE(Region(18)->ContainsPoint({placed_[70].position.x, 1100, placed_[70].position.z}));
}

TEST_F(Mission1Level, TablesHoldEveryNumberTheMissionUses) {
  EXPECT_EQ(waypoints_.Count(), 358);
  EXPECT_EQ(regions_.GetCount(), 33);
  EXPECT_EQ(lights_.HighestUsed, 21);
  for (int i = 0; i < 9; ++i) EXPECT_NE(emitters_.Get(i)->Flags, 0u) << "emitter " << i;
  EXPECT_EQ(emitters_.Get(9)->Flags, 0u) << "nine emitters";
  // Cameras 0 to 39 from the file, then the three viewport cameras.
  for (int i = 0; i < 40; ++i) EXPECT_TRUE(cameras_.IsUsed(i)) << "camera " << i;
  EXPECT_STREQ(cameras_.GetName(0), "PLAYERVIEW");
  EXPECT_STREQ(cameras_.GetName(40), "VIEWPORTVIEW");
  EXPECT_FALSE(cameras_.IsUsed(43));
}

TEST_F(Mission1Level, ThePlacesTheTriggersTestAreWhereThePlayLineNeedsThem) {
  const CVector3 dump = placed_.at(47).position;
  const auto inside = [](const CRegion* r, const CVector3& p) { return r->ContainsPoint({p.x, p.y + 100, p.z}); };
  // The charge may be used only in region 9: round the dump, not at the
  // squad's start, the prison or the pier.
  EXPECT_TRUE(inside(Region(9), dump));
  for (const CVector3& p : {CVector3{dump.x + 600, dump.y, dump.z}, CVector3{dump.x, dump.y, dump.z - 600}})
    EXPECT_TRUE(inside(Region(9), p)) << "beside the dump";
  for (int id : {0, 31, 76}) EXPECT_FALSE(inside(Region(9), placed_.at(id).position)) << id;
  EXPECT_TRUE(inside(Region(20), dump));
  // Waypoint 20 is the dump; the escape kills within 1200 of it, which the
  // prisoner's walk (37 -> 40 -> 38 -> 39: out of the cell, the prison's
  // gate, the road, the boat) never comes near.
  EXPECT_LT(Distance2D(Waypoint(20), dump), 100.0f);
  for (int w : {37, 40, 38, 39}) EXPECT_GT(Distance2D(Waypoint(w), Waypoint(20)), 1200.0f) << w;
  EXPECT_EQ(waypoints_.GetNext(37), 40);
  EXPECT_EQ(waypoints_.GetNext(40), 38);
  EXPECT_EQ(waypoints_.GetNext(38), 39);
  // The boat sails 53 -> 54 -> 55 to the pier, in region 2, with the
  // prisoner's walk ending within 1000 of it; it starts at 53.
  EXPECT_EQ(waypoints_.GetNext(53), 54);
  EXPECT_EQ(waypoints_.GetNext(54), 55);
  EXPECT_LT(Distance2D(placed_.at(76).position, Waypoint(53)), 100.0f);
  EXPECT_TRUE(inside(Region(2), Waypoint(55)));
  EXPECT_LT(Distance2D(Waypoint(39), Waypoint(55)), 1000.0f);
  // The squad starts in region 0, outside the prison's regions.
  EXPECT_TRUE(inside(Region(0), placed_.at(0).position));
  EXPECT_FALSE(inside(Region(27), placed_.at(0).position));
  // The triggers that wait for the squad ask whether anything of its side
  // stands in their region: at the start nothing of side 0 but the squad
  // stands in any of them, and the squad only in its own start region (a
  // key or a gate of side 0 in the prison yard raised the alarm at once).
  const int squadRegions[] = {0, 2, 3, 4, 6, 10, 12, 13, 14, 16, 17, 22, 24, 25, 27, 31, 32};
  for (const auto& [id, o] : placed_) {
    if (o.side != 0 || !o.active) continue;
    const bool squad = id == 0 || id == 1 || id == 5 || id == 7;
    for (int r : squadRegions)
      EXPECT_EQ(inside(Region(r), o.position), squad && r == 0)
          << "object " << id << " (" << o.stats << ") region " << r;
  }
  // The cue timeline's thirty waypoints run in one chain.
  for (int w = 320; w < 349; ++w) EXPECT_EQ(waypoints_.GetNext(w), w + 1) << w;
}

// Soldiers walk from waypoint to waypoint in straight lines and the walls
// stop them: the freed prisoner's walk out of his cell and the prison (from
// his place to 37, 40 and on to the road, 38) and the torturer's walk (from
// his place to the cell door, 50, and his desk, 52) meet no wall of the
// cell, the prison or anything else on the way.  A soldier's body is a
// sphere of 35 round a point 55 above his feet: the lines along its middle
// and its two sides, reaching 35 past each waypoint, are clear.
TEST_F(Mission1Level, ThePrisonersAndTheTorturersWalksAreClearOfTheWalls) {
  constexpr float kBodyHeight = 55.0f, kBodyRadius = 35.0f;
  auto clear = [&](const CVector3& a, const CVector3& b, CVector3* point) {
    return env_->LineOfSight(nullptr, a, b, point, nullptr, 0, nullptr) != 0;
  };
  // The lines see the walls: from the prisoner's place south, the cell's
  // south wall (200 south of the cell's middle) is in the way.
  const CVector3 cell = placed_.at(31).position;
  CVector3 point{};
  ASSERT_FALSE(clear({cell.x, cell.y + kBodyHeight, cell.z}, {cell.x, cell.y + kBodyHeight, cell.z - 500.0f}, &point));
  EXPECT_GT(point.z, cell.z - 250.0f) << "the cell's south wall";
  struct Walk {
    const char* who;
    int id;
    std::vector<int> waypoints;
  } walks[] = {{"the prisoner", 31, {37, 40, 38}}, {"the torturer", 14, {50, 52}}};
  for (const Walk& walk : walks) {
    CVector3 from = placed_.at(walk.id).position;
    for (int w : walk.waypoints) {
      const CVector3 to = Waypoint(w);
      const float length = Distance2D(from, to);
      ASSERT_GT(length, 0.0f) << walk.who << " " << w;
      const float dx = (to.x - from.x) / length, dz = (to.z - from.z) / length;
      for (float side : {-kBodyRadius, 0.0f, kBodyRadius}) {
        const CVector3 a{from.x + dz * side, from.y + kBodyHeight, from.z - dx * side};
        const CVector3 b{to.x + dx * kBodyRadius + dz * side, to.y + kBodyHeight, to.z + dz * kBodyRadius - dx * side};
        EXPECT_TRUE(clear(a, b, &point)) << walk.who << " on the way to waypoint " << w << " meets a wall at "
                                         << point.x << " " << point.z << " (side " << side << ")";
      }
      from = to;
    }
  }
}

// The outdoor ground is one zone: every landscape tile hangs from the first,
// so that what a soldier meets (his own zone and the outer world) holds the
// walls of a building that hangs under another tile than his.  The key lies
// in the yard on tile 24 and the prison, north of it, hangs under tile 34: a
// body walking north from the yard is stopped by the prison's south wall
// (on ground made of one zone per tile it walked through).
TEST_F(Mission1Level, TheGroundIsOneZoneWhoseWallsHoldAcrossItsTiles) {
  CEnvInstance* const first = env_->FindInstanceByName("M1_Ground_00");
  ASSERT_NE(first, nullptr);
  int tiles = 0;
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column) {
      const std::string name = "M1_Ground_" + std::to_string(row) + std::to_string(column);
      CEnvInstance* tile = env_->FindInstanceByName(name.c_str());
      ASSERT_NE(tile, nullptr) << name;
      EXPECT_EQ(tile->GetRoot(), first) << name;
      ++tiles;
    }
  EXPECT_EQ(tiles, 20);
  ASSERT_TRUE(env_->BuildOctrees("Mission1", false));
  env_->UseZones = 1;
  constexpr float kBodyHeight = 55.0f, kBodyRadius = 35.0f;
  const CVector3 key = placed_.at(70).position;
  // East of the gate, where the wall is whole.
  const CVector3 from{key.x + 400.0f, key.y + kBodyHeight, key.z};
  const CVector3 to{from.x, from.y, from.z + 1500.0f};
  CEnvInstance* const yard = env_->FindInstanceByName("M1_Ground_24");
  ASSERT_NE(yard, nullptr);
  CVector3 wall{};
  ASSERT_EQ(env_->LineOfSight(yard, from, to, &wall, nullptr, 0, nullptr), 0) << "the wall stands in the way";
  EXPECT_LT(wall.z, 59000.0f) << "on tile 24's side of the border";
  CSphere body;
  body.Set(from, kBodyRadius);
  env_->MoveSpheres(yard->GetRoot(), &body, 1, {0.0f, 0.0f, to.z - from.z}, 0, nullptr);
  EXPECT_LE(body.Centre.z, wall.z - kBodyRadius + 1.0f) << "the body stops short of the wall";
}

// The files the mission's load asks for by name though the level places
// nothing of them: the goat's four clips (its set-up registers them) and its
// model, and the boat row's model and wreck.  The catalog's copy is the loose file, and the
// goat's clips are on the goat's own skeleton, not the soldier's.
TEST_F(Mission1Level, TheCatalogCarriesTheGoatsClipsAndTheBoatsModels) {
  Start("d");
  ASSERT_EQ(OpenCatalog(1, "Mission1.dat", 0, 0), 1);
  for (const char* name : {"goat_stand.prb", "goat_grazing.prb", "goat_walk.prb", "goat_death.prb", "Goat01.evo",
                           "Boat01.evo", "Boat01_Wreck.evo"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsFileInCatalog(name));
    BufferedFile* h = FileOpen(name, "rb");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(ReadAll(h), Read(name));
    FileClose(h);
  }
  AnimSet soldier, goat;
  ASSERT_TRUE(soldier.LoadCache("standing_walk_with_pistol.prb"));
  ASSERT_TRUE(goat.LoadCache("goat_walk.prb"));
  // Thirteen bones and the skinned mesh's node of the goat's model.
  EXPECT_EQ(goat.TrackCount, 14);
  EXPECT_NE(goat.TrackCount, soldier.TrackCount);
  EXPECT_EQ(goat.KeyCount, 16);
  CloseCatalog();
}

// The jeeps run under car physics: the catalog carries the car record their
// template name "M1_Jeep" looks up, and the model of each wheel it makes.
TEST_F(Mission1Level, TheCatalogCarriesTheJeepsCarRecordAndItsWheels) {
  Start("d");
  ASSERT_EQ(OpenCatalog(1, "Mission1.dat", 0, 0), 1);
  EXPECT_TRUE(IsFileInCatalog("M1_Jeep.dyn"));
  CDynamicData data;
  const DynCarData* car = data.GetCar("M1_Jeep");
  ASSERT_NE(car, nullptr);
  ASSERT_EQ(car->wheelCount, 4);
  int steered = 0;
  for (int i = 0; i < car->wheelCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(IsFileInCatalog((car->wheels[i].name + ".evo").c_str())) << car->wheels[i].name;
    EXPECT_GT(car->wheels[i].radius, 0.0f);
    if (car->wheels[i].steeringFactor != 0.0f && car->wheels[i].attachment.z > 0) ++steered;
  }
  EXPECT_EQ(steered, 2);
  CloseCatalog();
}

// The soldiers' clips under the names the mission's set-up registers them
// by, each loadable as the set-up names it: a name with a blank, one without
// an extension, one file shared by several slots.
TEST_F(Mission1Level, TheCatalogCarriesTheSoldiersClipsUnderTheMissionsNames) {
  std::ifstream in(MISSION1_ANIM_TABLE, std::ios::binary);
  const std::string table{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<AnimAlias> aliases;
  std::string error;
  ASSERT_TRUE(ReadAnimAliases(table, &aliases, &error)) << error;
  ASSERT_GT(aliases.size(), 200u);
  Start("d");
  ASSERT_EQ(OpenCatalog(1, "Mission1.dat", 0, 0), 1);
  AnimSet reference;
  ASSERT_TRUE(reference.LoadCache("standing_walk_with_pistol.prb"));
  int odd = 0;
  for (const AnimAlias& alias : aliases) {
    SCOPED_TRACE(alias.File);
    EXPECT_TRUE(IsFileInCatalog((AnimAliasBase(alias) + ".prb").c_str()));
    AnimSet set;
    ASSERT_EQ(set.Load(alias.File.c_str()), 1);
    EXPECT_EQ(set.TrackCount, reference.TrackCount) << "the soldier's skeleton";
    odd += alias.File == "death_by_mg_loop" || alias.File == "Into_and _outof_prone.prs";
  }
  EXPECT_EQ(odd, 2);
  CloseCatalog();
}

TEST_F(Mission1Level, TheObjectiveMapShowsTheSitesWhereTheMapScreenLooks) {
  std::vector<LevelMapShape> shapes;
  std::string error;
  std::filesystem::current_path("..");
  ASSERT_TRUE(GatherLevelShapes("out", "Mission1", &shapes, &error)) << error;
  const LevelMapBox box{8482.3f, 70181.8f, -45802.4f, 15471.6f};
  const LevelMapPicture p = DrawLevelMap(shapes, box, 256, 256);
  const auto at = [&](float x, float z) {
    return p.At(static_cast<int>(LevelMapColumn(box, 256, x)), static_cast<int>(LevelMapRow(box, 256, z)));
  };
  const std::uint32_t background = kMapBackground, ground = kMapGround;
  EXPECT_NE(at(-6584, 59190), ground) << "the prison";
  EXPECT_NE(at(-6584, 59190), background);
  EXPECT_NE(at(-3500, 56000), ground) << "the dump";
  EXPECT_NE(at(-22783, 53614), ground) << "the tower";
  EXPECT_EQ(at(-15000, 60000), ground) << "open ground";
  EXPECT_EQ(at(-40000, 20000), background) << "beyond the level";
}

}  // namespace
