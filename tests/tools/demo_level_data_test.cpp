// The demo level's data beyond its scenery, made by the level tool from the
// repository's description and loaded back as the game would: the ".dyn"
// files of its vehicles and crates (and the dynamics built from them on the
// level), its route data (routes as short as a reference search, a walker
// going round the buildings), and its region, switch, emitter, tracer and
// breakable sections read by the modules' own readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "foundation/file_test_fixture.h"
#include "foundation/files/catalog.h"
#include "foundation/time/timer.h"
#include "make_dynamics/dynamics_description.h"
#include "make_level/level_description.h"
#include "make_level/level_maker.h"
#include "physics/dynamics/mdt_body.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"
#include "world/dynamics/car_dynamics.h"
#include "world/dynamics/drive_dynamics.h"
#include "world/dynamics/dynamic_data.h"
#include "world/dynamics/dynamics_world.h"
#include "world/dynamics/simple_dynamics.h"
#include "world/dynamics/tank_dynamics.h"
#include "world/effects/breakable_instance.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/tracer_batteries.h"
#include "world/environment/env_file.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/env_waypoints.h"
#include "world/environment/environment.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region_list.h"
#include "world/routes/move_controller.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_clock.h"
#include "world/routes/route_marker.h"
#include "world/routes/route_path.h"
#include "world/routes/route_reference.h"
#include "world/routes/router.h"
#include "world/space/world_hit.h"
#include "world/switches/switch_stats.h"
#include "world/switches/switch_table.h"

namespace {

// Sets the clock to an absolute time in milliseconds and a frame length in seconds. It goes
// through the timer's saved state, so the fields not named here keep their values.
void SetGameTime(CTimer* timer, std::uint32_t ms, float frameTime) {
  CTimer::State s;
  timer->SaveState(&s);
  s.gameTime = ms;
  s.frameTime = frameTime;
  timer->RestoreState(s);
}

// The demo level made into "out" and entered; Load() reads it as the game does.
class DemoLevelData : public FileTest {
 protected:
  // The order matters: "out" is a relative path, so the level is made while the base fixture's
  // folder is still current, and only then does the test move into it and start the file system
  // there. A failed ASSERT in SetUp makes gtest skip the test's body, but TearDown still runs.
  void SetUp() override {
    FileTest::SetUp();
    std::string error;
    ASSERT_TRUE(ReadLevelDescription(MAKE_LEVEL_DESCRIPTION, &level_, &error)) << error;
    ASSERT_TRUE(MakeLevel(level_, "out", &report_, &error)) << error;
    std::filesystem::current_path("out");
    SetWorkDirectory();
    Start();
  }
  // The environment goes first, while the textures, materials and waypoint list it was loaded with
  // still exist. The global pointer is cleared next, so that it does not outlive the waypoints_
  // member it points to.
  void TearDown() override {
    env_.reset();
    g_EnvWaypoints = nullptr;
    FileTest::TearDown();
  }

  // Reads DEMO.env into a new environment, then gets the octrees from their file or builds them,
  // and last makes the static list. `spawn` receives the file's game objects; what it makes of
  // them decides whether the stored octrees fit.
  void Load(HLOSpawnCallback spawn = nullptr) {
    // Set before the file is read, so that code reaching the waypoints through the global finds
    // this test's list.
    g_EnvWaypoints = &waypoints_;
    env_ = std::make_unique<CEnvironment>(nullptr, &textures_, &materials_, nullptr, nullptr, nullptr, nullptr,
                                          nullptr);
    // The cursor walks the characters of text_ itself, so the string must not change while the
    // file is being read.
    text_ = Read("DEMO.env");
    EnvTextCursor cursor(text_.c_str());
    EnvFileLoadReport loaded;
    {
      // Unless the test reads the switches itself, they make their models'
      // instances as the game's reader does.
      std::optional<GameSwitchSection> switches;
      // A test that installed its own switch reader, as SectionsLoadThroughTheModulesReaders does,
      // gets no GameSwitchSection. Otherwise the section lives just for the load: the optional
      // ends with this block.
      if (GetEnvSectionReader(ENVSECTION_SWITCHES) == GetDefaultEnvSectionReader(ENVSECTION_SWITCHES))
        switches.emplace();
      ASSERT_EQ(EnvFileLoadEnvironment(env_.get(), cursor, spawn, nullptr, &loaded), 1);
    }
    ASSERT_EQ(loaded.failedSections, 0u);
    // The tool builds the octree file over the instances of the game's load
    // (the file's, a visual per game object and the switches' models); a
    // load that makes other objects, or none, has another instance list, and
    // builds its trees over it as the program does.
    OctreeLoadReport octrees;
    // A refused file and a reported fault are treated alike, but the only fault accepted is a
    // different instance list. Any other one means that the tool wrote a file the program cannot
    // use, and fails the test.
    if (!env_->LoadOctrees("DEMO.env", &octrees) || octrees.Fault != OctreeLoadFault::None) {
      ASSERT_EQ(octrees.Fault, OctreeLoadFault::OtherInstanceList) << octrees.Text;
      ASSERT_TRUE(env_->BuildOctrees("DEMO.env", false));
    }
    env_->BuildStaticList();
  }

  LevelDescription level_;
  LevelMakeReport report_;
  CTextureManager textures_;
  CMaterialList materials_;
  EnvWaypointList waypoints_;
  std::string text_;
  // Declared last, so it is also destroyed first, before the lists above, should TearDown not have
  // reset it.
  std::unique_ptr<CEnvironment> env_;
};

// --- dynamics ---------------------------------------------------------------------------------

DynamicsDescription DescribedDynamics(const LevelDescription& level) {
  DynamicsDescription all;
  // Joins the records of all the level's dynamics files in the order the level lists them. A file
  // that cannot be read marks the test as failed, but the remaining files are still added.
  for (const std::string& path : level.DynamicsFiles) {
    DynamicsDescription one;
    std::string error;
    EXPECT_TRUE(ReadDynamicsDescriptionFile(path, &one, &error)) << error;
    all.Records.insert(all.Records.end(), one.Records.begin(), one.Records.end());
  }
  return all;
}

TEST_F(DemoLevelData, DynamicsFilesReadBackThroughTheCacheAsDescribed) {
  const DynamicsDescription described = DescribedDynamics(level_);
  // The tool writes one file per record, so the two counts have to agree.
  ASSERT_EQ(report_.dynamicsFiles, static_cast<int>(described.Records.size()));
  // Every vehicle and loose crate of the level has its record, of its kind.
  const std::map<std::string, DynamicsSource::Kind> kinds = {{"car", DynamicsSource::CAR},
                                                             {"tank", DynamicsSource::TANK},
                                                             {"hover", DynamicsSource::DRIVE},
                                                             {"smallcrate", DynamicsSource::SIMPLE}};
  int vehicles = 0;
  for (const EnvFileObjectSource& o : level_.Env.objects) {
    const auto kind = kinds.find(o.name);
    if (kind == kinds.end()) continue;
    ++vehicles;
    // The name is stored with one delimiting character at each end. With DemoCar between them that
    // makes 9 characters, and substr(1, 7) leaves the 7 of the type name the records use.
    const DynamicsSource* s = described.Find(o.statsName.substr(1, o.statsName.size() - 2));
    ASSERT_NE(s, nullptr) << o.statsName;
    EXPECT_EQ(s->kind, kind->second) << o.statsName;
  }
  // One car, one tank, one hovering drive and three crates. The fixed number keeps the loop above
  // from passing because it matched no object at all.
  EXPECT_EQ(vehicles, 6);

  CDynamicData cache;
  // Each record is fetched through the cache and both sides are saved again in the record's own
  // version. Comparing the saved forms leaves out fields which that version does not store and
  // which therefore cannot survive the file.
  for (const DynamicsSource& s : described.Records) {
    SCOPED_TRACE(s.typeName);
    switch (s.kind) {
      case DynamicsSource::CAR: {
        const DynCarData* r = cache.GetCar(s.typeName.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->save(s.version), s.car.save(s.version));
        // The second request has to return the same pointer: the cache hands out its stored record
        // instead of reading the file again.
        EXPECT_EQ(r, cache.GetCar(s.typeName.c_str())) << "read once";
        break;
      }
      case DynamicsSource::TANK: {
        const DynTankData* r = cache.GetTank(s.typeName.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->save(s.version), s.tank.save(s.version));
        break;
      }
      case DynamicsSource::DRIVE: {
        const DynDriveData* r = cache.GetDrive(s.typeName.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->save(s.version), s.drive.save(s.version));
        break;
      }
      case DynamicsSource::DRIVE_PART: {
        const DynDrivePartData* r = cache.GetDrivePart(s.typeName.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->save(s.version), s.drivePart.save(s.version));
        break;
      }
      case DynamicsSource::SIMPLE: {
        const DynSimpleData* r = cache.GetSimple(s.typeName.c_str());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->save(s.version), s.simple.save(s.version));
        break;
      }
    }
  }
  // The text's words became the right fields.
  const DynCarData* car = cache.GetCar("DemoCar");
  ASSERT_NE(car, nullptr);
  EXPECT_FLOAT_EQ(car->maxSteerAngle, 0.8f);
  EXPECT_FLOAT_EQ(car->highDriveForce, 10.0f);
  ASSERT_EQ(car->wheelCount, 4);
  EXPECT_EQ(car->wheels[0].name, "car_wheel");
  EXPECT_EQ(car->wheels[0].flags, DYNWHEEL_STEERED | DYNWHEEL_FRONT_TYRE);
  // Compared for equality, so the rear wheel must be driven and carry no other flag, such as
  // steering.
  EXPECT_EQ(car->wheels[3].flags, DYNWHEEL_DRIVEN);
  EXPECT_FLOAT_EQ(car->wheels[3].attachment.z, -130.0f);
  // The wheels and tracks name templates the level loads by name: the cars
  // and tanks get their wheel and track instances.
  auto needed = [&](const std::string& name) {
    return std::find(level_.NeededObjects.begin(), level_.NeededObjects.end(), name) != level_.NeededObjects.end();
  };
  for (const DynamicsSource& s : described.Records) {
    // Drives and simple records add no names, so for them the list stays empty and nothing is
    // checked.
    std::vector<std::string> wheels;
    if (s.kind == DynamicsSource::CAR)
      for (int w = 0; w < s.car.wheelCount; ++w) wheels.push_back(s.car.wheels[w].name);
    if (s.kind == DynamicsSource::TANK) {
      for (int w = 0; w < s.tank.wheelCount; ++w) wheels.push_back(s.tank.wheels[w].name);
      for (const std::string& track : s.tank.trackNames) wheels.push_back(track);
    }
    for (const std::string& wheel : wheels) EXPECT_TRUE(needed(wheel)) << s.typeName << ": " << wheel;
  }
  const DynTankData* tank = cache.GetTank("DemoTank");
  ASSERT_NE(tank, nullptr);
  // Index 0 is the left track and index 1 the right one.
  EXPECT_EQ(tank->trackNames[0], "tank_track_left");
  EXPECT_EQ(tank->trackNames[1], "tank_track_right");
  ASSERT_EQ(tank->wheelCount, 6);
  EXPECT_EQ(tank->wheels[4].flags, DYNWHEEL_COLLIDER | DYNWHEEL_RIGHT_TRACK);
  const DynDriveData* drive = cache.GetDrive("DemoHover");
  ASSERT_NE(drive, nullptr);
  EXPECT_EQ(drive->joints[1].name, "TAILROTOR");
  // The axes count x, y, z from 0, so 1 is y; the "joint z" record in a later test reads back as
  // 2.
  EXPECT_EQ(drive->joints[1].axis, 1);
  EXPECT_FLOAT_EQ(drive->speedLimits[0], 600.0f);
  EXPECT_FLOAT_EQ(drive->rateLimits[1], 20.0f);
  const DynSimpleData* crate = cache.GetSimple("DemoCrate");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->colliderKind, DYNCOLLIDER_BOX);
  EXPECT_EQ(crate->effects, DYNEFFECT_DUST_BURST);
  EXPECT_FLOAT_EQ(crate->tiltLimit, -1.0f);
}

// Copies of the records the load hands out, for the test to build dynamics from afterwards.
// KeepRecord answers null, so the load itself gets no game objects.
std::vector<HLOSpawnRecord> g_Spawned;
CHLO* KeepRecord(HLOSpawnRecord& record) {
  g_Spawned.push_back(record);
  return nullptr;
}

// The level's vehicles and crates built from their records where the level
// places them; after four seconds of physics they stand on the level's ground,
// neither sunk into it nor floating, and have come to rest.
TEST_F(DemoLevelData, VehiclesAndCratesBuildTheirDynamicsFromTheirFilesAndSettleOnTheLevel) {
  // The list is a global and would otherwise still hold the records of an earlier run of this test
  // in the same process.
  g_Spawned.clear();
  Load(KeepRecord);
  CEnvInstance* ground = env_->FindInstanceByName("Ground");
  ASSERT_NE(ground, nullptr);
  // Moved instances take a template without polygons, so that probes meet the level only.
  auto* marker = new CEnvObject;
  marker->TemplateKind = OTYPE_ENV;
  env_->AddObject(marker);
  auto instance = [&](const CVector3& at) {
    // Every body, wheel and track gets an instance of its own, made from the polygon-free template
    // and hung under the ground instance.
    CEnvInstance* i = env_->CreateInstance(nullptr, marker, at, {0, 0, 0}, nullptr, 0, 0);
    ground->AttachChild(i);
    return i;
  };
  auto groundBelow = [&](float x, float z) {
    // Zeroed first, so a probe that misses records a failure and yields height 0 instead of an
    // undefined value.
    WorldHit hit{};
    EXPECT_EQ(env_->ProbeVertical({x, 0, z}, 1000.0f, &hit, false), 1);
    return hit.Point.y;
  };

  const DynamicsDescription described = DescribedDynamics(level_);
  CDynamicData cache;
  CDynamicsWorld physics(100);
  std::vector<std::unique_ptr<CCarDynamics>> cars;
  std::vector<std::unique_ptr<CTankDynamics>> tanks;
  std::vector<std::unique_ptr<CSimpleDynamics>> crates;
  std::vector<std::unique_ptr<CDriveDynamics>> drives;
  std::vector<DynCarData> carRecords;
  // Init is given references into this vector. Reserving room keeps later push_backs from moving
  // the records; a level with more than eight cars would need a larger number here, and the same
  // goes for the tanks below.
  carRecords.reserve(8);
  std::vector<DynTankData> tankRecords;
  tankRecords.reserve(8);
  std::vector<CVector3> driveStarts;
  for (const HLOSpawnRecord& r : g_Spawned) {
    // Reads the position as an array of three floats, which relies on x, y and z lying one after
    // another in CVector3.
    const float* at = &r.position.x;
    const float angles[3] = {r.rotation.x, r.rotation.y, r.rotation.z};
    // The game's object code knows the kind of each type; here the description tells it.
    const DynamicsSource* s = described.Find(r.statsName);
    // The load also spawns objects that have no dynamics record; they take no part in the
    // simulation.
    if (s == nullptr) continue;
    if (s->kind == DynamicsSource::CAR) {
      DynCarData* record = cache.GetCar(r.statsName);
      ASSERT_NE(record, nullptr);
      // The vehicle code gives each wheel its instance.
      carRecords.push_back(*record);
      DynCarData& own = carRecords.back();
      for (int w = 0; w < own.wheelCount; ++w) own.wheels[w].instance = instance(r.position);
      // Starts the car 80 units above the ground below it, so that it drops and has to settle on
      // its wheels. The tank further down starts 60 above.
      const float lifted[3] = {at[0], groundBelow(at[0], at[2]) + 80.0f, at[2]};
      auto car = std::make_unique<CCarDynamics>();
      ASSERT_TRUE(car->Init(lifted, angles, instance(r.position), own)) << r.statsName;
      ASSERT_TRUE(physics.AddObject(car.get()));
      cars.push_back(std::move(car));
    } else if (s->kind == DynamicsSource::TANK) {
      DynTankData* record = cache.GetTank(r.statsName);
      ASSERT_NE(record, nullptr);
      // The vehicle code gives the road wheels and the tracks their instances.
      tankRecords.push_back(*record);
      DynTankData& own = tankRecords.back();
      for (int w = 0; w < own.wheelCount; ++w) own.wheels[w].instance = instance(r.position);
      for (CEnvInstance*& track : own.trackInstances) track = instance(r.position);
      const float lifted[3] = {at[0], groundBelow(at[0], at[2]) + 60.0f, at[2]};
      auto tank = std::make_unique<CTankDynamics>();
      ASSERT_TRUE(tank->Init(lifted, angles, instance(r.position), own)) << r.statsName;
      ASSERT_TRUE(physics.AddObject(tank.get()));
      tanks.push_back(std::move(tank));
    } else if (s->kind == DynamicsSource::DRIVE) {
      DynDriveData* record = cache.GetDrive(r.statsName);
      ASSERT_NE(record, nullptr);
      auto drive = std::make_unique<CDriveDynamics>();
      // Unlike the cars and tanks, the drive gets the cached record itself and is not lifted,
      // because its height is later compared with this starting position.
      drive->Init(r.position, r.rotation, instance(r.position), record, -1, -1);
      EXPECT_FLOAT_EQ(drive->MaxForwardSpeed, record->speedLimits[0]);
      ASSERT_TRUE(physics.AddObject(drive.get()));
      driveStarts.push_back(r.position);
      drives.push_back(std::move(drive));
    } else if (s->kind == DynamicsSource::SIMPLE) {
      DynSimpleData* record = cache.GetSimple(r.statsName);
      ASSERT_NE(record, nullptr);
      auto crate = std::make_unique<CSimpleDynamics>();
      // Crates start exactly where the level puts them, so that stacked ones keep their places
      // relative to each other.
      ASSERT_TRUE(crate->Init(at, angles, instance(r.position), *record)) << r.statsName;
      ASSERT_TRUE(physics.AddObject(crate.get()));
      crates.push_back(std::move(crate));
    }
  }
  // These counts also guard the code below, which uses element 0 of the car, tank and drive lists
  // without looking.
  ASSERT_EQ(cars.size(), 1u);
  ASSERT_EQ(tanks.size(), 1u);
  ASSERT_EQ(drives.size(), 1u);
  ASSERT_EQ(crates.size(), 3u);

  std::uint32_t now = 1000;
  // StepAt takes an absolute time: 200 steps of 20 ms carry the clock from 1000 to 5000, which
  // makes the four seconds.
  for (int step = 0; step < 200; ++step) physics.StepAt(now += 20);

  auto speed = [](MdtBodyID body) {
    float v[3];
    MdtBodyGetLinearVelocity(body, v);
    // Left in the physics scale, where one unit is 100 level units, so the limit of 0.05 used
    // below means 5 level units per second.
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  };
  auto position = [](MdtBodyID body) {
    float p[3];
    MdtBodyGetPosition(body, p);
    // Bodies are simulated at a hundredth of the level's scale; multiplying by 100 makes positions
    // comparable with probe results and record sizes.
    return CVector3{p[0] * 100.0f, p[1] * 100.0f, p[2] * 100.0f};
  };
  // Heights from the records: what touches the ground must stand on it
  // (within 2 units), neither sunk into it nor floating.
  {
    const DynCarData& r = carRecords[0];
    for (int w = 0; w < r.wheelCount; ++w) {
      const CVector3 p = position(cars[0]->Wheels[w].Body);
      // The lowest point of a wheel is its centre less its radius: a centre at 130 with radius 30
      // touches ground at 100. Each wheel is probed at its own place, so sloping ground does not
      // matter.
      EXPECT_NEAR(p.y - r.wheels[w].radius, groundBelow(p.x, p.z), 2.0f) << "car wheel " << w;
    }
    EXPECT_LT(speed(cars[0]->Chassis), 0.05f);
  }
  {
    // The road wheels' spheres below the hull's origin; the hull stands on
    // the hillside east of the rooms, tilted with it (so the wide margin),
    // where the idle tank creeps downhill: it is not asked to have come to rest.
    const DynTankData& r = tankRecords[0];
    const CVector3 p = position(tanks[0]->Hull);
    // The offset from the body's position to the bottom of the first road wheel. The body sits at
    // the centre of mass, so the mass offset is taken off the attachment height: attachment -40,
    // offset 10 and radius 20 give -70.
    const float reach = r.wheels[0].attachment.y - r.massOffset.y - r.wheels[0].sphereRadius;
    EXPECT_NEAR(p.y + reach, groundBelow(p.x, p.z), 15.0f) << "the tank's wheels are not on the ground";
  }
  const DynSimpleData& crateRecord = *cache.GetSimple("DemoCrate");
  for (const auto& crate : crates) {
    const CVector3 p = position(crate->Body);
    const float bottom = p.y + crateRecord.boxOffset.y - crateRecord.boxSize.y / 2;
    // The probe meets only the level, since the crates' instances have no polygons. So this is
    // near 0 for a crate on the ground and near one box height for a crate on top of another; a
    // third layer would fail.
    const float above = bottom - groundBelow(p.x, p.z);
    // On the ground, or come to rest on another crate.
    EXPECT_TRUE(std::fabs(above) < 2.0f || std::fabs(above - crateRecord.boxSize.y) < 2.0f) << above;
    EXPECT_LT(speed(crate->Body), 0.05f);
  }
  // The hovering drive holds its height with no input.
  EXPECT_FLOAT_EQ(drives[0]->Position.y, driveStarts[0].y);

  // The world was given plain pointers, and the vectors, declared after it, are destroyed before
  // it. The objects are therefore taken out while they still exist.
  for (auto& o : cars) physics.RemoveObject(o.get());
  for (auto& o : tanks) physics.RemoveObject(o.get());
  for (auto& o : drives) physics.RemoveObject(o.get());
  for (auto& o : crates) physics.RemoveObject(o.get());
}

// --- routes -------------------------------------------------------------------------------------

class DemoLevelRoutes : public DemoLevelData {
 protected:
  // The route code gets pointers to the clock_ member, which already holds a valid time when it is
  // handed over.
  void SetUp() override {
    DemoLevelData::SetUp();
    SetGameTime(&clock_, now_, 1.0f / 30);
    SetRouteClocks(&clock_, &clock_);
  }
  void TearDown() override {
    // Undone in reverse: the route data goes before the clocks it was given, and both go before
    // the base class destroys the environment the routes were made from.
    FreeRouteData();
    SetRouteClocks(nullptr, nullptr);
    DemoLevelData::TearDown();
  }
  void NextFrame() {
    // Called before each search in these tests, so that no two searches run at the same game time.
    now_ += 33;
    SetGameTime(&clock_, now_, 1.0f / 30);
  }
  CTimer clock_;
  std::uint32_t now_ = 1000;
};

TEST_F(DemoLevelRoutes, StoredRoutesAreAsShortAsAReferenceSearch) {
  Load();
  // The answer 1 stands for stored data being used, so the routes tested are those the level tool
  // wrote and not ones computed on the spot.
  ASSERT_EQ(StartRouteData(*env_, "DEMO", nullptr), 1) << "the level's stored route data is used";
  ASSERT_NE(g_Router, nullptr);
  CRouteMarkerList& list = *g_RouteMarkerList;
  EXPECT_EQ(static_cast<int>(list.Count), report_.routeMarkers);
  ASSERT_GT(list.Count, 50u);
  EXPECT_TRUE(QuadTreeIsOpen({-450, 0, -600}));

  // A fixed seed, so that a failing pair of markers comes up again on the next run.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> pick(0, list.Count - 1);
  std::uniform_real_distribution<float> weight(1.0f, 3.0f);
  int found = 0;
  for (int k = 0; k < 80; ++k) {
    // Every weight is written anew each round, since those of the round before would stay: even
    // rounds use 1 throughout, odd rounds random values from 1 to 3. The goal is put back to 1 in
    // either case.
    for (std::uint32_t i = 0; i < list.Count; ++i) list.GetMarker(i)->Weight = k % 2 ? weight(rng) : 1.0f;
    const std::uint32_t start = pick(rng), goal = pick(rng);
    if (start == goal) continue;  // found at once, whatever the mode
    list.GetMarker(goal)->Weight = 1.0f;
    // Every third round uses mode 0. Together with the alternating weights this covers all four
    // combinations: rounds 0 to 3 are plain with mode 0, random with mode 1, plain with mode 1 and
    // random with mode 0.
    const std::uint32_t mode = k % 3 == 0 ? 0 : 1;
    NextFrame();
    const RouteResult r = g_Router->FindRoute(start, goal, mode);
    const double best = route_reference::ShortestCost(start, goal, mode);
    if (r != ROUTE_FOUND) {
      // The reference search answers a negative cost when there is no way, so a failed search is
      // accepted only if the reference found none either.
      EXPECT_LT(best, 0) << "the router missed a way " << start << "->" << goal;
      continue;
    }
    ++found;
    ASSERT_GE(best, 0) << start << "->" << goal;
    // The margin grows with the cost to allow for rounding over long routes: a cost of 5000 may
    // differ by 0.501, and a cost near 0 by 0.001. Costs are compared, not paths, because two
    // routes may be equally short.
    EXPECT_NEAR(g_Router->GetNode(goal)->G, best, 1e-4 * best + 1e-3) << start << "->" << goal << " mode " << mode;
  }
  // Pairs without a way are skipped above, so this makes sure that most of the 80 rounds did
  // compare a route.
  EXPECT_GT(found, 60);
}

// A walker follows routes across the open ground in front of the rooms,
// about the crates, the pillar and the ramp there: it reaches each goal, its
// sphere never enters a room's walls and keeps clear of the ground it walks
// over (the routes may climb the foot of the hills south of the flat middle).
TEST_F(DemoLevelRoutes, AWalkerFollowsRoutesInFrontOfTheBuildingsWithoutEnteringGeometry) {
  Load();
  ASSERT_EQ(StartRouteData(*env_, "DEMO", nullptr), 1);
  CEnvInstance* ground = env_->FindInstanceByName("Ground");
  ASSERT_NE(ground, nullptr);
  // The rooms' outer walls seen from above (600 x 500, centred on x -450
  // and 450, z 50 to 550).
  struct Box {
    float x0, z0, x1, z1;
  };
  const Box rooms[2] = {{-750, 50, -150, 550}, {150, 50, 750, 550}};
  // Each trip starts where the one before ended, so the three legs form one walk across the front
  // of the rooms and back.
  const struct {
    CVector3 start, goal;
  } trips[] = {{{450, 40, -300}, {-700, 40, -150}},
               {{-700, 40, -150}, {850, 40, -700}},
               {{850, 40, -700}, {-450, 40, -850}}};
  for (const auto& trip : trips) {
    SCOPED_TRACE(trip.start.x);
    const CQuadTreeNode* a = g_QuadTree->FindLeaf(trip.start);
    const CQuadTreeNode* b = g_QuadTree->FindLeaf(trip.goal);

    // Both ends have to lie in open leaves, because the search runs between the markers of those
    // leaves. The path is then built with the exact start and goal positions.
    ASSERT_TRUE(a && b && a->IsOpen() && b->IsOpen());
    NextFrame();
    ASSERT_EQ(g_Router->FindRoute(a->MarkerIndex, b->MarkerIndex, 1), ROUTE_FOUND);
    CRoutePath path;
    path.BuildFromRoute(trip.start, trip.goal, RPF_START_POINT | RPF_NO_COST);
    CMoveController c;
    c.Position = trip.start;
    c.CollisionObject = ground;
    // Both start at the far end of their range, so that the first measurement replaces them.
    float deepest = -1e9f, lowest = 1e9f;
    int steps = 0;
    // Passing a path point also counts as a step, since `continue` still runs the increment. The
    // limit ends a walk that makes no headway, and the check after the loop then reports it.
    for (; path.State == 1 && steps < 4000; ++steps) {
      const CVector3* next = path.GetNextPoint();
      if (!next) break;
      // Height is left out of the steering; MoveSphere decides where the sphere ends up.
      const CVector3 to{next->x - c.Position.x, 0, next->z - c.Position.z};
      const float d = std::hypot(to.x, to.z);
      // A point counts as reached within 10 units. This also keeps the division by d further down
      // away from zero.
      if (d < 10) {
        path.Advance(false);
        continue;
      }
      // At most 20 units a step and never past the point: a distance of 50 gives a step of 20, a
      // distance of 15 a step of 15.
      const float step = std::min(d, 20.0f);
      CSphere moved;
      c.MoveSphere(nullptr, 0, {to.x / d * step, 0, to.z / d * step}, &moved);
      const float progress = std::hypot(moved.Centre.x - c.Position.x, moved.Centre.z - c.Position.z);
      c.Position = moved.Centre;
      // A sphere that hardly moved is held up by something, so the walker turns to the next point
      // instead of pushing on the same way.
      if (progress < 0.5f) path.Advance(false);
      // How far the sphere (radius 30) reaches into a room's walls.
      for (const Box& r : rooms) {
        // Clamping gives the point of the room's rectangle nearest to the walker. At x -100, z 300
        // that is (-150, 300) for the first room: the gap is 50 and the depth 30 - 50 = -20, so
        // clear. A centre inside the rectangle has gap 0 and is given a huge depth instead, which
        // is sure to fail.
        const float nx = std::clamp(c.Position.x, r.x0, r.x1), nz = std::clamp(c.Position.z, r.z0, r.z1);
        const bool inside = nx == c.Position.x && nz == c.Position.z;
        const float gap = std::hypot(c.Position.x - nx, c.Position.z - nz);
        deepest = std::max(deepest, inside ? 1e9f : 30.0f - gap);
      }
      // The ground below: the walker goes over the level's hills, never into them.
      WorldHit hit{};
      // Probed after every move, so that the lowest clearance of the whole walk is known and not
      // only that at the goal.
      ASSERT_EQ(env_->ProbeVertical(c.Position, 400.0f, &hit, true), 1);
      lowest = std::min(lowest, c.Position.y - hit.Point.y);
    }
    // Wider than the 10 units at which the walk accepts a point, so a last point reached in the
    // ordinary way passes.
    EXPECT_LT(std::hypot(c.Position.x - trip.goal.x, c.Position.z - trip.goal.z), 15.0f);
    EXPECT_LT(deepest, 0.5f);
    EXPECT_GT(lowest, 29.5f) << "the sphere (radius 30) reached into the ground";
    EXPECT_LT(steps, 4000);
  }
}

// --- regions, switches, emitters, tracer batteries, breakables ---------------------------------

// The module records the installed readers fill.
struct SectionModules {
  // Comes before the switch table, which is constructed with its address.
  CTimer clock;
  CRegionList regions;
  CSwitchTable switches{&clock};
  CParticleEmitterList emitters;
  TracerBatteries tracers;
  CHLOManager objects{4, 10};
};
// The section readers are plain functions without a context of their own, so they reach the test's
// modules through this pointer. It has to be set before the load and is cleared at the end of the
// test.
SectionModules* g_Modules = nullptr;

bool ReadRegions(EnvTextCursor& text, const EnvSectionContext& c) { return g_Modules->regions.ReadText(text, c.version); }
bool ReadSwitches(EnvTextCursor& text, const EnvSectionContext& c) {
  // Region names and linked object ids are looked up in the two modules passed here, which is how
  // a switch comes by its Region and its FirstLinked object.
  return g_Modules->switches.ReadText(text, c.version, c.environment, &g_Modules->regions, &g_Modules->objects);
}
bool ReadEmitters(EnvTextCursor& text, const EnvSectionContext& c) {
  return g_Modules->emitters.ReadSection(text, c.version, c.environment);
}
bool ReadTracers(EnvTextCursor& text, const EnvSectionContext& c) { return g_Modules->tracers.Read(text, c.version); }

// The manager takes the new object over; the delete callback set by the test frees it.
CHLO* SpawnObject(HLOSpawnRecord& record) {
  auto* object = new CHLO(record, nullptr);
  g_Modules->objects.InsertObject(object);
  return object;
}

// Turns the damage block of the environment file into the record kept for the instance. The
// block's field names are general, so the meaning comes from this mapping: `kind` is the number of
// debris pieces, and value1 and value2 are the explosion's strength and size.
void MakeBreakable(CEnvInstance* instance, const EnvDamageBlock& block) {
  InstanceDamage d;
  d.Health = block.strength;
  d.DebrisCount = block.kind;
  d.Debris = block.debris;
  d.ExplosionStrength = block.value1;
  d.ExplosionSize = block.value2;
  d.Light = block.byteValue;
  d.SoundOff = block.int1;
  d.SoundOn = block.int2;
  SetInstanceDamage(instance, d);
}

// The door calls in the order they were made, each with the object and the state it was told to
// take.
std::vector<std::pair<CHLO*, float>> g_DoorCalls;
void DoorFollows(CHLO* object, float state) { g_DoorCalls.push_back({object, state}); }

TEST_F(DemoLevelData, SectionsLoadThroughTheModulesReaders) {
  // "Switches.txt" is read at game start, before any level.
  const std::string stats = Read("Switches.txt");
  ASSERT_EQ(SwitchStatsRead(stats.data(), stats.size(), 19), 1);
  ASSERT_EQ(SwitchStatsCount(), static_cast<int>(level_.SwitchTypes.size()));

  SectionModules modules;
  modules.objects.SetDeleteCallback([](CHLO* o) { delete o; });
  g_Modules = &modules;
  const std::pair<EnvSectionId, EnvSectionReader> readers[] = {{ENVSECTION_REGIONS, ReadRegions},
                                                               {ENVSECTION_SWITCHES, ReadSwitches},
                                                               {ENVSECTION_EMITTERS, ReadEmitters},
                                                               {ENVSECTION_TRACER_BATTERIES, ReadTracers}};
  // Installed before Load, which looks at the switch reader to decide whether to set up the game's
  // own switch section.
  for (const auto& [id, reader] : readers) SetEnvSectionReader(id, reader);
  SetEnvDamageBlockHandler(MakeBreakable);
  Load(SpawnObject);
  // A null reader puts the default one back. The table of readers is shared by the whole program,
  // so the loop below checks that later tests find it as it was.
  for (const auto& [id, reader] : readers) SetEnvSectionReader(id, nullptr);
  SetEnvDamageBlockHandler(nullptr);
  for (const auto& [id, reader] : readers) EXPECT_EQ(GetEnvSectionReader(id), GetDefaultEnvSectionReader(id));

  // Regions, in order, by name and shape.
  ASSERT_EQ(modules.regions.GetCount(), static_cast<int>(level_.Regions.size()));
  ASSERT_GE(level_.Regions.size(), 3u);
  for (std::size_t i = 0; i < level_.Regions.size(); ++i) {
    const LevelRegionSource& s = level_.Regions[i];
    SCOPED_TRACE(s.Name);
    const CRegion* r = modules.regions.GetRegion(static_cast<int>(i));
    ASSERT_NE(r, nullptr);
    // Finding the same region by name and by index also shows that no earlier region has that
    // name.
    EXPECT_EQ(r, modules.regions.FindByName(s.Name.c_str()));
    EXPECT_EQ(r->Type, static_cast<std::uint32_t>(s.Type));
    // Type 0 is a box whose corners are relative to its position, so the middle is the position
    // plus the mean of the corners. For a sphere the position is the middle already.
    const CVector3 middle = s.Type == 0 ? CVector3{s.Position.x + (s.Min.x + s.Max.x) / 2,
                                                   s.Position.y + (s.Min.y + s.Max.y) / 2,
                                                   s.Position.z + (s.Min.z + s.Max.z) / 2}
                                        : s.Position;
    const float reach = s.Type == 0 ? s.Max.x - s.Min.x : 2 * s.Radius;
    EXPECT_TRUE(r->ContainsPoint(middle));
    // `reach` is the full width, so 0.51 of it lies just outside: a box 100 wide is tested 51
    // units from its middle, one unit past the side.
    EXPECT_FALSE(r->ContainsPoint({middle.x + reach * 0.51f, middle.y, middle.z}));
  }

  // The switches in order; the lever that works a door: its type, its
  // visual, its region, and the door.
  ASSERT_EQ(modules.switches.GetCount(), static_cast<int>(level_.Switches.size()));
  int doorLever = -1;
  for (std::size_t i = 0; i < level_.Switches.size(); ++i) {
    const CSwitch* w = modules.switches.GetSwitch(static_cast<int>(i));
    ASSERT_NE(w->Type, nullptr);
    EXPECT_STREQ(w->Type->Name, level_.Switches[i].Type.c_str());
    // Picks the last switch that has a linked object; -1 remains when there is none.
    if (level_.Switches[i].Links[0] != 0) doorLever = static_cast<int>(i);
  }
  ASSERT_GE(doorLever, 0) << "a switch is linked to a door";
  const LevelSwitchSource& lever = level_.Switches[static_cast<std::size_t>(doorLever)];
  CSwitch* s = modules.switches.GetSwitch(doorLever);
  const LevelSwitchTypeSource* type = nullptr;
  for (const LevelSwitchTypeSource& t : level_.SwitchTypes)
    if (t.Name == lever.Type) type = &t;
  ASSERT_NE(type, nullptr);
  // The description gives seconds and the switch keeps whole milliseconds: 0.25 becomes 250.
  EXPECT_EQ(s->TravelTime, static_cast<std::uint32_t>(type->TravelTime * 1000.0f));
  EXPECT_EQ(s->Region, modules.regions.FindByName(lever.Region.c_str()));
  ASSERT_NE(s->FirstInstance, nullptr) << "the lever's visual is made from its object file";
  EXPECT_EQ(s->FirstInstance->Template, env_->FindObjectByName("lever"));
  EXPECT_EQ(s->SecondInstance, nullptr);
  EXPECT_EQ(s->LinkValue, lever.LinkValue);
  CHLO* door = modules.objects.FindByIdSlow(lever.Links[0]);
  ASSERT_NE(door, nullptr);
  EXPECT_EQ(s->FirstLinked, door);
  // The thrown pose is the rest pose plus the offset of the switch's type, so one type can serve
  // switches that are placed at different angles.
  EXPECT_EQ(s->ThrownRotation.z, s->RestRotation.z + type->RotationOffset.z);
  // Thrown from its region, it takes the door with it when its move ends.
  g_DoorCalls.clear();
  CSwitchTable::SetSwitchObjectCallback(DoorFollows);
  SetGameTime(&modules.clock, 1000, 1.0f / 30);
  const CRegion* leverRegion = modules.regions.FindByName(lever.Region.c_str());
  CVector3 standing = leverRegion->Box.Centre;
  standing.y -= 100.0f;  // the point is raised by 100 before the test
  ASSERT_TRUE(modules.switches.UseAt(standing, 7));
  // 100 ms past the end of the travel, so that one Update has to finish the move and report the
  // door.
  SetGameTime(&modules.clock, 1000 + s->TravelTime + 100, 1.0f / 30);
  modules.switches.Update();
  CSwitchTable::SetSwitchObjectCallback(nullptr);
  ASSERT_EQ(g_DoorCalls.size(), 1u);
  EXPECT_EQ(g_DoorCalls[0].first, door);
  EXPECT_EQ(g_DoorCalls[0].second, 1.0f);

  // Emitters, running from the level, where and what the description says.
  EXPECT_EQ(modules.emitters.GetSkippedRecords(), 0);
  ASSERT_GE(level_.Emitters.size(), 2u);
  for (std::size_t i = 0; i < level_.Emitters.size(); ++i) {
    const ParticleEmitter& want = level_.Emitters[i];
    const ParticleEmitter* e = modules.emitters.Get(static_cast<int>(i));
    SCOPED_TRACE(i);
    EXPECT_EQ(e->Type, want.Type);
    // The loader adds two flags to the described ones, marking the emitter as coming from the
    // level and as running from the start.
    EXPECT_EQ(e->Flags, want.Flags | PEF_FROM_LEVEL | PEF_RUNNING_AT_START);
    EXPECT_FLOAT_EQ(e->Position.y, want.Position.y);
    EXPECT_FLOAT_EQ(e->MaxVelocity.y, want.MaxVelocity.y);
    EXPECT_FLOAT_EQ(e->MinDelay, want.MinDelay);
    EXPECT_FLOAT_EQ(e->MaxLifetime, want.MaxLifetime);
    EXPECT_FLOAT_EQ(e->Colour[2], want.Colour[2]);
  }
  // The entry after the last described emitter has no flags, which shows that the section produced
  // no extra record.
  EXPECT_EQ(modules.emitters.Get(static_cast<int>(level_.Emitters.size()))->Flags, 0u) << "no more";

  // Tracer batteries.
  ASSERT_EQ(modules.tracers.GetCount(), static_cast<int>(level_.Tracers.size()));
  ASSERT_GE(level_.Tracers.size(), 1u);
  EXPECT_FLOAT_EQ(modules.tracers.Get(0)->Position.x, level_.Tracers[0].x);

  // The crate stack: breakable with its damage record; plain crates not.
  int breakable = 0;
  for (const EnvFileInstanceSource& i : level_.Env.instances) {
    CEnvInstance* instance = env_->FindInstanceByName(i.name.c_str());
    ASSERT_NE(instance, nullptr);
    const InstanceDamage* d = GetInstanceDamage(instance);
    // The instances whose flags have this bit are the ones expected to carry a damage record. The
    // others must have none, so both directions are checked.
    if ((i.flags & 0x400000) == 0) {
      EXPECT_EQ(d, nullptr) << i.name;
      continue;
    }
    ++breakable;
    ASSERT_NE(d, nullptr) << i.name;
    EXPECT_EQ(d->Health, i.damageStrength);
    EXPECT_EQ(d->DebrisCount, i.damageKind);
    EXPECT_EQ(d->Debris, nullptr) << "pieces of its own kind";
  }
  EXPECT_GE(breakable, 3);
  // Damage records and switch types are held outside the fixture and would be left for the next
  // test. g_Modules points to a local variable, so it is cleared before that goes out of scope.
  FreeInstanceDamageRecords();
  SwitchStatsFree();
  g_Modules = nullptr;
}

// --- the descriptions' own readers ---------------------------------------------------------------

TEST(LevelDescription, RecordsBecomeSectionsThroughTheirWriters) {
  // One small level with a record of each sort: both region shapes, a switch type and a switch
  // using it, an emitter and a tracer. The values differ enough to show a field that landed in the
  // wrong place.
  const std::string text =
      "level T\n"
      "region Pad box at 10 0 20 rotate 0 90 0 from -50 0 -50 to 50 100 50\n"
      "region Pool sphere at 0 0 0 radius 75\n"
      "switchtype Lever lever NONE move 0 5 0 turn 0 0 -60 time 0.25\n"
      "switch L parent Ground at 1 2 3 type Lever region Pad links 101 0 value 4\n"
      "emitter type 6 at 1 2 3 velocity 0 10 0 to 0 20 0 delay 0.5 1 colour 1 0 0 1\n"
      "tracer at 5 6 7\n";
  LevelDescription level;
  std::string error;
  ASSERT_TRUE(ReadLevelDescriptionText(text, "t.txt", ".", &level, &error)) << error;
  const std::string env = EnvFileWrite(level.Env);

  // Each section read back by its module's reader from where the file has it.
  CRegionList regions;
  EnvTextCursor r(level.Env.sections[ENVSECTION_REGIONS].c_str());
  ASSERT_TRUE(regions.ReadText(r, 72));
  ASSERT_EQ(regions.GetCount(), 2);
  // Pad reaches 50 units to each side of x 10, so x 55 is inside. The quarter turn about y changes
  // nothing here, because the box is square seen from above.
  EXPECT_TRUE(regions.FindByName("Pad")->ContainsPoint({10 + 45, 50, 20}));
  // A point exactly on the sphere, at distance 75 with radius 75, counts as outside.
  EXPECT_FALSE(regions.FindByName("Pool")->ContainsPoint({0, 0, 75}));
  // The section read above has to stand word for word in the complete file, which ties the
  // readers' result to what is really written.
  ASSERT_NE(env.find(level.Env.sections[ENVSECTION_REGIONS]), std::string::npos);

  // Switch types do not go into the environment file but into a file of their own, the only extra
  // one this level makes.
  ASSERT_EQ(level.Files.size(), 1u);
  EXPECT_EQ(level.Files[0].Name, "Switches.txt");
  ASSERT_EQ(SwitchStatsRead(level.Files[0].Text.data(), level.Files[0].Text.size(), 19), 1);
  const SwitchStats* type = SwitchStatsFind("Lever");
  ASSERT_NE(type, nullptr);
  EXPECT_STREQ(type->FirstModel, "lever");
  EXPECT_STREQ(type->SecondModel, "NONE");
  EXPECT_EQ(type->PositionOffset.y, 5.0f);
  EXPECT_EQ(type->TravelTime, 250u);
  CTimer clock;
  CSwitchTable switches(&clock);
  EnvTextCursor w(level.Env.sections[ENVSECTION_SWITCHES].c_str());
  // There is no environment and no object manager here, so neither visuals nor linked objects are
  // checked; the region and the record's own numbers are.
  ASSERT_TRUE(switches.ReadText(w, 72, nullptr, &regions, nullptr));
  ASSERT_EQ(switches.GetCount(), 1);
  EXPECT_EQ(switches.GetSwitch(0)->Region, regions.FindByName("Pad"));
  EXPECT_EQ(switches.GetSwitch(0)->LinkValue, 4);
  // The rest height 2 plus the type's move of 5.
  EXPECT_EQ(switches.GetSwitch(0)->ThrownPosition.y, 7.0f);
  SwitchStatsFree();

  CParticleEmitterList emitters;
  EnvTextCursor e(level.Env.sections[ENVSECTION_EMITTERS].c_str());
  ASSERT_TRUE(emitters.ReadSection(e, 72, nullptr));
  EXPECT_EQ(emitters.Get(0)->Type, 6);
  // The last two flags are the ones the loader adds, as in the level test above; the equality
  // rules out others.
  EXPECT_EQ(emitters.Get(0)->Flags, PEF_RUNNING | PEF_COLOURED | PEF_RUNNING_AT_START | PEF_FROM_LEVEL);
  EXPECT_EQ(emitters.Get(0)->MaxDelay, 1.0f);
  EXPECT_EQ(emitters.Get(1)->Flags, 0u);

  TracerBatteries tracers;
  EnvTextCursor t(level.Env.sections[ENVSECTION_TRACER_BATTERIES].c_str());
  ASSERT_TRUE(tracers.Read(t, 72));
  ASSERT_EQ(tracers.GetCount(), 1);
  EXPECT_EQ(tracers.Get(0)->Position.z, 7.0f);
}

TEST(LevelDescription, SectionRecordsThatCannotBeWrittenAreRefused) {
  // Messages that start with the file and line come from a mistake seen in that line. Those that
  // start with the level's name come from checks across records, such as a switch whose type or
  // region is not described.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"level T\nregion R cone at 0 0 0\n", "t.txt:2: a region is a box or a sphere"},
      {"level T\nregion R box at 0 0 0 from 0 0 0\n", "t.txt:2: a box region needs \"from\" and \"to\""},
      {"level T\nregion R sphere at 0 0 0 from 1 1 1\n", "t.txt:2: unknown region option \"from\""},
      {"level T\nswitchtype L lever NONE turn 0 0 1\n", "t.txt:2: a switch type needs its travel time"},
      {"level T\nswitch S parent G at 0 0 0 type L\n", "t.txt:2: a switch needs its parent, type and region"},
      {"level T\nemitter type 19 at 0 0 0 delay 1 1\n", "t.txt:2: no particle type 19"},
      {"level T\nemitter type 6 at 0 0 0 delay 0.1 1\n",
       "t.txt:2: an emitter's delays are at least 0.2 s, the second not below the first"},
      {"level T\ntracer 1 2 3\n", "t.txt:2: a tracer is \"tracer at x y z\""},
      {"level T\nregion R box at 0 0 0 from 0 0 0 to 1 1 1\nswitchtype L lever NONE time 1\n"
       "switch S parent G at 0 0 0 type M region R\n",
       "T: switch \"S\": no switch type \"M\" is described"},
      {"level T\nregion R sphere at 0 0 0 radius 1\nswitchtype L lever NONE time 1\n"
       "switch S parent G at 0 0 0 type L region R\n",
       "T: switch \"S\": no box region \"R\" is described"},
      {"level T\ntracer at 1 2 3\nsection tracers\nTRACERBATTERIES 0\nendsection\n",
       "T: the tracers section is given both as text and by records"},
      {"level T\nswitchtype L,x lever NONE time 1\n", "T: switch type \"L,x\": the name does not fit"},
  };
  for (const Case& c : cases) {
    LevelDescription level;
    std::string error;
    // The whole message is compared, so a case cannot pass by being refused for another reason.
    EXPECT_FALSE(ReadLevelDescriptionText(c.text, "t.txt", "", &level, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

// Writes its files into a scratch folder.
class DynamicsDescriptionFiles : public FileTest {};

TEST_F(DynamicsDescriptionFiles, RecordsAreWrittenThroughTheirWritersAndReadBack) {
  // Covers the forms the syntax allows: a comment after a value, flags joined by a comma, a joint
  // with its axis, and three different versions.
  const std::string text =
      "car C version 1\n"
      "  driveForce 4  # high force comes from the version\n"
      "  mass 3\n"
      "  wheel a flags driven,steered radius 30 at 1 2 3\n"
      "  wheel b flags follows follows 0 radius 30\n"
      "end\n"
      "drive D version 0\n"
      "  speedLimits 1 2\n"
      "  joint z rotor\n"
      "end\n"
      "simple S version 2\n"
      "  collider sphere\n"
      "  sphereRadius 12\n"
      "  effects dust\n"
      "end\n";
  DynamicsDescription d;
  std::string error;
  ASSERT_TRUE(ReadDynamicsDescription(text, "d.txt", &d, &error)) << error;
  ASSERT_EQ(d.Records.size(), 3u);
  std::vector<std::string> written;
  ASSERT_TRUE(WriteDynamicsFiles(d, ".", &written, &error)) << error;
  // The files are named after the record types and listed in the order of the description.
  EXPECT_EQ(written, (std::vector<std::string>{"C.dyn", "D.dyn", "S.dyn"}));

  DynCarData car;
  ASSERT_TRUE(ParseDynamicFile(d.Records[0].FileText().c_str(), "C.dyn", car, error)) << error;
  // The text gives only driveForce 4. A version 1 file has no high force of its own, so the reader
  // derives 1.5 * 4 = 6.
  EXPECT_EQ(car.highDriveForce, 6.0f) << "version 1: 1.5 x the drive force";
  ASSERT_EQ(car.wheelCount, 2);
  // In the text the first "follows" is the flag and the second is the field that names wheel 0, so
  // both the flag and the index are checked.
  EXPECT_EQ(car.wheels[1].flags, DYNWHEEL_FOLLOWS_SPIN);
  EXPECT_EQ(car.wheels[1].followWheel, 0);
  EXPECT_EQ(car.wheels[0].attachment.z, 3.0f);
  DynDriveData drive;
  ASSERT_TRUE(ParseDynamicFile(d.Records[1].FileText().c_str(), "D.dyn", drive, error)) << error;
  EXPECT_EQ(drive.joints[0].axis, 2);
  EXPECT_EQ(drive.joints[0].name, "rotor");
  DynSimpleData simple;
  ASSERT_TRUE(ParseDynamicFile(d.Records[2].FileText().c_str(), "S.dyn", simple, error)) << error;
  EXPECT_EQ(simple.colliderKind, DYNCOLLIDER_SPHERE);
  // The description does ask for dust, but the version decides what is stored, so the value is
  // lost on the way through the file.
  EXPECT_EQ(simple.effects, 0) << "version 2 files hold no effect flags";
  EXPECT_EQ(simple.tiltLimit, -1.0f) << "a field not given keeps its blank value";
}

TEST_F(DynamicsDescriptionFiles, MistakesAreReportedWithTheLine) {
  // The line reported is where the mistake is noticed: a missing "end" at the last line, a second
  // record of the same name at its own first line, and missing tracks at the tank's "end". 1e39 is
  // refused along with nan and inf because it is beyond the largest float, about 3.4e38.
  struct Case {
    // std::string rather than a plain pointer, because the last case holds a null character in the
    // middle, where a C string would end.
    std::string text;
    std::string error;
  } cases[] = {
      {"boat B\nend\n", "d.txt:1: unknown record kind \"boat\""},
      {"car C\n  wingspan 3\nend\n", "d.txt:2: unknown field \"wingspan\""},
      {"car C\n  mass heavy\nend\n", "d.txt:2: \"heavy\" is not a number"},
      {"car C\n  mass nan\nend\n", "d.txt:2: \"nan\" is not a number"},
      {"car C\n  mass inf\nend\n", "d.txt:2: \"inf\" is not a number"},
      {"car C\n  mass 1e39\nend\n", "d.txt:2: \"1e39\" is not a number"},
      {"car C\n  mass 1 2\nend\n", "d.txt:2: unexpected word \"2\""},
      {"car C\n  wheel w flags driven,flying\nend\n", "d.txt:2: unknown flag \"flying\""},
      {"simple S\n  wheel w\nend\n", "d.txt:2: only cars and tanks have wheels"},
      {"drive D\n  joint w rotor\nend\n", "d.txt:2: a joint's axis is x, y or z"},
      {"drive D\n  joint x a\n  joint y b\n  joint z c\nend\n", "d.txt:4: a drive has two joints"},
      {"car C\n  mass 1\n", "d.txt:2: \"C\" has no \"end\""},
      {"car C\nend\ntank C\nend\n", "d.txt:3: \"C\" is described twice"},
      {"car C version -1\nend\n", "d.txt:1: a version is 0 or more"},
      {"car C version 99999999999\nend\n", "d.txt:1: \"99999999999\" is not a whole number"},
      {"car C\n  wheel \"front left\"\nend\n", "d.txt:2: \"front left\" cannot stand as a name in the file"},
      {"drive D version 0\n  joint x \"main rotor\"\nend\n",
       "d.txt:2: \"main rotor\" cannot stand as a name in the file"},
      {"car ../C\nend\n", "d.txt:1: a type name is letters, digits, '_' and '-'"},
      {"tank T\n  tracks a,b c\nend\n", "d.txt:2: \"a,b\" cannot stand as a name in the file"},
      {"tank T\n  mass 15\nend\n", "d.txt:3: a tank names its two tracks (\"tracks left right\")"},
      {std::string("car C\n  wheel wh") + '\0' + "el\nend\n",
       std::string("d.txt:2: \"wh") + '\0' + "el\" cannot stand as a name in the file"},
  };
  for (const Case& c : cases) {
    DynamicsDescription d;
    std::string error;
    EXPECT_FALSE(ReadDynamicsDescription(c.text, "d.txt", &d, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
  // The engine's reader refuses what the description cannot mean: a wheel
  // following a wheel the car does not have.
  DynamicsDescription d;
  std::string error;
  // The description is accepted, as its reader does not compare the index with the number of
  // wheels. The car has just wheel 0, so following wheel 3 is caught only when the written file is
  // read back.
  ASSERT_TRUE(ReadDynamicsDescription("car C\n  wheel w flags follows follows 3\nend\n", "d.txt", &d, &error));
  EXPECT_FALSE(WriteDynamicsFiles(d, ".", nullptr, &error));
  // Only the beginning is looked for, since the rest of the message is the engine reader's own
  // wording.
  EXPECT_NE(error.find("C.dyn does not read back"), std::string::npos) << error;
}

}  // namespace
