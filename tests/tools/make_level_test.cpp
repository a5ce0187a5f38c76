// The level tool: the repository's demo level is made into a folder and
// loaded back through the engine's loader with no message box, and what the
// loader made equals the description; the description's own reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/file_test_fixture.h"
#include "foundation/files/catalog.h"
#include "foundation/text/hash.h"
#include "make_level/level_description.h"
#include "make_level/level_maker.h"
#include "render/textures/material_list.h"
#include "render/textures/texture_manager.h"
#include "world/environment/env_file.h"
#include "world/environment/env_object.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/env_waypoints.h"
#include "world/environment/environment.h"
#include "world/glass/glass_section.h"
#include "world/glass/glazier.h"
#include "world/objects/chlo_manager.h"
#include "world/render_effects/render_effects_file.h"
#include "world/routes/quad_tree.h"
#include "world/routes/route_marker.h"
#include "world/shrubbery/shrubbery.h"
#include "world/space/portal.h"
#include "world/sky/sky.h"
#include "world/sky/sky_section.h"
#include "world/space/zone_record.h"

namespace {

// Writes `description` as t.txt and makes its level into "out".
::testing::AssertionResult MakeLevelFromText(const std::string& description) {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // reader opens it. Files that the description names in "objects" lines must be written by the
  // caller beforehand.
  std::ofstream("t.txt") << description;
  LevelDescription level;
  std::string error;
  if (!ReadLevelDescription("t.txt", &level, &error)) return ::testing::AssertionFailure() << error;
  // No report is asked for; a failure carries the tool's own error text into the caller's
  // assertion.
  if (!MakeLevel(level, "out", nullptr, &error)) return ::testing::AssertionFailure() << error;
  return ::testing::AssertionSuccess();
}

// What the objects files of the ground tests start with: the dirt texture,
// the matte material and the level's invisible polygon object.
constexpr char kObjectsStart[] =
    "texture dirt 8 8 solid 806040\n"
    "material matte diffuse 1 1 1 1\n"
    "object InvisPoly\n"
    "  box 100 100 2 texture dirt material matte surface 1\n"
    "end\n";
// A flat landscape tile of two by two squares of 1000 units.
constexpr char kFlatTile[] =
    "object tile landscape\n"
    "  terrain 2 2 1000 heights 0 0 0  0 0 0  0 0 0 texture dirt material matte surface 4\n"
    "end\n";

// Kept global because the loader is handed Spawn as a plain function, with no place for a pointer
// to the test's data. It grows with each record, so a test clears it before loading.
std::vector<HLOSpawnRecord> g_spawned;
// Records each game object and makes it as the level tool does.
CHLO* Spawn(HLOSpawnRecord& record) {
  // The copy is taken before the object is made, since the record is passed by a reference that
  // can be written through; the test then compares what the loader filled in.
  g_spawned.push_back(record);
  return CreateObjectFromRecord(record);
}

// An absolute tolerance on each component, not on the distance: the values compared have been
// through decimal text and back.
bool Near(const CVector3& a, const CVector3& b) {
  return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
}

// Rotations are kept wrapped to [0, 360).
CVector3 Wrapped(CVector3 r) {
  // Works on the by-value copy. std::fmod keeps the sign of its first argument, so a negative
  // angle needs the added turn: -90 stays -90 and becomes 270, while 450 becomes 90 at once.
  for (float* f : {&r.x, &r.y, &r.z}) {
    *f = std::fmod(*f, 360.0f);
    if (*f < 0.0f) *f += 360.0f;
  }
  return r;
}

// Boxes shown after the tool ran (the tool puts its own hook back to none).
void CaptureBoxes(std::vector<CapturedBox>* boxes) {
  // Call this after MakeLevel, never before it, or the captured list stays empty whatever the
  // loader reports.
  SetMessageBoxEcho(false);
  // The lambda captures nothing so that it can serve as a plain callback; the list reaches it
  // through the last argument and must outlive the hook. Answering IDOK lets the loader go on
  // without a user, and null texts are stored as empty strings.
  SetMessageBoxHook(
      [](HWND, const char* text, const char* caption, UINT type, void* to) {
        static_cast<std::vector<CapturedBox>*>(to)->push_back({text ? text : "", caption ? caption : "", type});
        return IDOK;
      },
      boxes);
}

// Reads the demo description afresh for each test, so a test may change level_ without touching
// the others. The base SetUp runs first, and a description that cannot be read is a fatal failure,
// which keeps the test body from running.
class MakeLevelTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    std::string error;
    ASSERT_TRUE(ReadLevelDescription(MAKE_LEVEL_DESCRIPTION, &level_, &error)) << error;
  }
  LevelDescription level_;
};

// A round trip: the description is made into files, the engine's loader reads them into an
// environment, and the two are compared part by part: instances, portals, spawn records, waypoints
// and sky. The expected values come from level_ and not from literals, so the demo level can be
// edited without rewriting the test.
TEST_F(MakeLevelTest, DemoLevelLoadsWithoutMessagesAndEqualsItsDescription) {
  std::string error;
  LevelMakeReport report;
  ASSERT_TRUE(MakeLevel(level_, "out", &report, &error)) << error;
  // The file's instances, the crawl blocker and a visual per game object.
  const int described = static_cast<int>(level_.Env.instances.size());
  const int objects = static_cast<int>(level_.Env.objects.size());
  // Each switch makes an instance of each model its type names.
  int switchModels = 0;
  // Joins switches to their types by name and adds 0, 1 or 2 for each match, as "NONE" stands for
  // no model. Two switches of a type with one model and one "NONE" add 2 in all.
  for (const LevelSwitchSource& s : level_.Switches)
    for (const LevelSwitchTypeSource& t : level_.SwitchTypes)
      if (t.Name == s.Type) switchModels += (t.FirstModel != "NONE") + (t.SecondModel != "NONE");
  // Without this check a demo level stripped of its levers would still pass, and the switch part
  // of the sums would test nothing.
  ASSERT_GT(switchModels, 0) << "the demo level has levers";
  EXPECT_EQ(report.instances, described + 1 + objects + switchModels);
  // The catalog also carries files that are not objects, such as the environment and the textures,
  // so its count has to be the larger.
  EXPECT_GT(report.catalogFiles, report.objectFiles);

  // Load the loose files again as the game would.
  CaptureBoxes(&boxes_);
  // The made folder becomes the current one before the engine's file system starts, so that plain
  // names such as DEMO.env are found in it.
  std::filesystem::current_path("out");
  SetWorkDirectory();
  Start();
  CTextureManager textures;
  CMaterialList materials;
  EnvWaypointList waypoints;
  // The global points at a local list, so it must be set before the load fills it and cleared
  // before this function returns.
  g_EnvWaypoints = &waypoints;
  CEnvironment env(nullptr, &textures, &materials, nullptr, nullptr, nullptr, nullptr, nullptr);
  PlainLevelObjects made(&env);
  const std::string text = Read("DEMO.env");
  // The text is held in a named local because the cursor is given a pointer into it and the load
  // reads through that pointer.
  EnvTextCursor cursor(text.c_str());
  g_spawned.clear();
  EnvFileLoadReport loaded;
  // Section readers are shared by the whole process. The one in place is remembered here and put
  // back after the load, so that later tests find what they expect.
  const EnvSectionReader skyReader = GetEnvSectionReader(ENVSECTION_SKY);
  InstallSkySectionReader();
  {
    // The switch section lives only inside this block, so the load and the count both have to
    // happen here. The instances it made stay in the environment and are counted further down.
    GameSwitchSection switches;
    ASSERT_EQ(EnvFileLoadEnvironment(&env, cursor, Spawn, nullptr, &loaded), 1);
    EXPECT_EQ(switches.SwitchCount(), static_cast<int>(level_.Switches.size()));
  }
  SetEnvSectionReader(ENVSECTION_SKY, skyReader);
  // The streamed text is evaluated only when the expectation fails, that is when at least one box
  // exists, so the index is valid.
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
  // The octree file numbers the instance list the game has, the switches'
  // models among it.
  OctreeLoadReport octrees;
  // Has to follow the full load: with instances absent or in another order, the numbers in the
  // file would point at the wrong ones.
  EXPECT_TRUE(env.LoadOctrees("DEMO.env", &octrees)) << octrees.Text;
  EXPECT_EQ(octrees.Fault, OctreeLoadFault::None) << octrees.Text;

  // Instances: names, parents, transforms, ids.
  int count = 0;
  // Walks the environment's own linked list, so that an instance the description does not name, or
  // one made twice, shows up in the count.
  for (CEnvInstance* i = env.InstanceList; i != nullptr; i = i->EnvLink) ++count;
  EXPECT_EQ(count, described + 1 + objects + switchModels);
  for (const EnvFileInstanceSource& s : level_.Env.instances) {
    SCOPED_TRACE(s.name);
    CEnvInstance* i = env.FindInstanceByName(s.name.c_str());
    ASSERT_NE(i, nullptr);
    // Compares pointers, not names: the instance must share the very template that a look-up by
    // the object's name finds.
    EXPECT_EQ(i->Template, env.FindObjectByName(s.object.c_str()));
    // "Root" is the file's word for having no parent and is not itself an instance, so it cannot
    // be looked up by name like the others.
    if (s.parent == "Root") {
      EXPECT_EQ(i->Parent, nullptr);
      EXPECT_NE(i->Zone, nullptr) << "top-level instances root zones";
    } else {
      EXPECT_EQ(i->Parent, env.FindInstanceByName(s.parent.c_str()));
    }
    EXPECT_TRUE(Near(i->GetLocalPosition(), s.position));
    // The description may hold an angle such as -90 where the loaded instance holds 270, so the
    // expected side is wrapped first.
    EXPECT_TRUE(Near(i->GetStoredRotation(), Wrapped(s.rotation)));
    EXPECT_TRUE(Near(i->GetScale(), s.scale));
    EXPECT_EQ(i->FileId, s.id);
    // The lights it is drawn with, as the description names them.
    ASSERT_EQ(i->GetActiveLightCount(), static_cast<int>(s.lights.size()));
    for (int k = 0; k < i->GetActiveLightCount(); ++k) EXPECT_EQ(i->GetActiveLight(k), s.lights[k]);
  }

  // Portals: each on its owner's zone towards its target, in file order.
  std::map<std::string, std::vector<Portal*>> byOwner;
  for (const EnvFilePortalSource& p : level_.Env.portals) {
    // The owner's list is collected once, at its first portal in the file; later portals of the
    // same owner reuse it.
    if (byOwner.count(p.owner)) continue;
    CEnvInstance* owner = env.FindInstanceByName(p.owner.c_str());
    ASSERT_NE(owner, nullptr);
    ASSERT_NE(owner->Zone, nullptr);
    std::vector<Portal*> list;
    // The zone links its newest portal first, so inserting at the front restores file order: a
    // chain of 3, 2, 1 becomes 1, 2, 3.
    for (Portal* q = owner->Zone->Portals; q != nullptr; q = q->Next) list.insert(list.begin(), q);
    byOwner[p.owner] = list;
  }
  std::map<std::string, std::size_t> used;
  for (const EnvFilePortalSource& p : level_.Env.portals) {
    SCOPED_TRACE(p.name);
    const std::vector<Portal*>& list = byOwner[p.owner];
    // Counts the portals already met per owner, starting from zero for a new one. Owners A, B, A
    // in the file give positions 0, 0 and 1, each in its own owner's list.
    const std::size_t k = used[p.owner]++;
    ASSERT_LT(k, list.size());
    // A portal's target is compared with the instance itself, since the instance is what the
    // portal points at.
    EXPECT_EQ(list[k]->TargetZone, env.FindInstanceByName(p.target.c_str()));
    EXPECT_EQ(list[k]->Polygon.VertexCount, p.points.size());
    EXPECT_EQ(list[k]->DuplicatePoints, 0u);
    EXPECT_NEAR(list[k]->Polygon.Plane[2], p.plane[2], 1e-5f);
  }
  EXPECT_EQ(loaded.portalRecords, static_cast<int>(level_.Env.portals.size()));

  // Spawn records, in file order.
  ASSERT_EQ(g_spawned.size(), level_.Env.objects.size());
  for (std::size_t k = 0; k < g_spawned.size(); ++k) {
    const EnvFileObjectSource& s = level_.Env.objects[k];
    const HLOSpawnRecord& r = g_spawned[k];
    SCOPED_TRACE(s.name);
    EXPECT_STREQ(r.objectName, s.name.c_str());
    EXPECT_EQ(r.templ, env.FindObjectByName(s.name.c_str()));
    EXPECT_TRUE(Near(r.position, s.position));
    EXPECT_TRUE(Near(r.rotation, s.rotation));
    EXPECT_EQ(r.side, s.side);
    EXPECT_EQ(r.id, s.id);
    // The description keeps the quotes around the name while the record holds the bare text, so
    // they are added back before comparing.
    EXPECT_EQ("\"" + std::string(r.statsName) + "\"", s.statsName);
    EXPECT_EQ(r.statsTable, s.statsTable);
    // A null ground is how the record says the object stands on no instance.
    EXPECT_EQ(r.groundInstance, s.parent == "Root" ? nullptr : env.FindInstanceByName(s.parent.c_str()));
    // Its own lights when it names them, else the ground's.
    EXPECT_EQ(r.takesGroundLights, s.takesGroundLights);
    ASSERT_EQ(r.lightCount, static_cast<int>(s.lights.size()));
    for (int k = 0; k < r.lightCount; ++k) EXPECT_EQ(r.lights[k], s.lights[k]);
  }

  // Waypoints.
  ASSERT_EQ(waypoints.Count(), static_cast<int>(level_.Env.waypoints.size()));
  for (int k = 0; k < waypoints.Count(); ++k) {
    const EnvFileWaypointSource& s = level_.Env.waypoints[static_cast<std::size_t>(k)];
    EXPECT_TRUE(Near(waypoints.GetWaypoint(k)->position, s.position));
    EXPECT_TRUE(Near(waypoints.GetWaypoint(k)->lookPoint, s.lookPoint));
    EXPECT_EQ(waypoints.GetNext(k), s.next);
  }
  // Cleared while the list is still alive, since nothing below needs waypoints.
  g_EnvWaypoints = nullptr;
  EXPECT_NE(Read("DEMO.FAS").find("\"Loading Bar\""), std::string::npos);

  // The sky: its lines' values, layer textures written beside the level.
  ASSERT_TRUE(level_.SkyGiven);
  // Fatal, as the lines below read through this pointer.
  ASSERT_NE(env.Sky, nullptr);
  EXPECT_EQ(env.Sky->GetFogStart(), level_.Sky.FogStart);
  EXPECT_EQ(env.Sky->GetFogStop(), level_.Sky.FogStop);
  EXPECT_EQ(env.Sky->GetFarFogStop(), level_.Sky.FarFogStop);
  EXPECT_EQ(env.Sky->GetTimeOfDay(), level_.Sky.TimeOfDay);
  EXPECT_LT(level_.Sky.TimeOfDay, 18.0f) << "the demo's day runs to dusk";
  for (int i = 0; i < kSkyLayerCount; ++i) {
    const std::string name = level_.Sky.Layers[i].TextureName;
    ASSERT_NE(env.Sky->Layer(i).Texture, nullptr) << name;
    // The layer's texture carries the bare name, while the file beside the level has ".tga" added
    // to it.
    EXPECT_STREQ(env.Sky->Layer(i).Texture->Name, name.c_str());
    EXPECT_FALSE(Read(name + ".tga").empty()) << name;
    EXPECT_EQ(env.Sky->Layer(i).TileFactor, level_.Sky.Layers[i].TileFactor);
  }
}

// The sky lines name only some of the settings. The test writes the section out and reads it back
// to see that the given values arrive and the rest keep their defaults.
TEST(LevelDescription, SkyLinesMakeTheSkySection) {
  const std::string text =
      "level T\n"
      "sky fog 1000 5000 time 16.5\n"
      "skylayer 1 texture \"high clouds\" tile 3 fixedy speed 1 2 3 curvature 0.25 height 1500\n"
      "skycolour east 18 0.5 0.25 0.125 1\n";
  LevelDescription level;
  std::string error;
  ASSERT_TRUE(ReadLevelDescriptionText(text, "t.txt", ".", &level, &error)) << error;
  const std::string env = LevelEnvironmentText(level);
  // Looks for the exact written form, with six decimals and "\r\n" ends. The 4000 is in no line of
  // the text above.
  const std::size_t at = env.find("FOGSTART 1000.000000\r\nFOGSTOP 5000.000000\r\nXFOGSTART 4000.000000");
  ASSERT_NE(at, std::string::npos) << "the far range stays the default sky's";
  // Starts the cursor at the first setting instead of at the top of the file, because Load is
  // called directly here and not through the environment's section handling.
  EnvTextCursor cursor(env.c_str() + at);
  SkySettings read;
  int line = 0;
  ASSERT_TRUE(read.Load(cursor, 72, &line));
  EXPECT_EQ(read.TimeOfDay, 16.5f);
  // Layer 0 has no line of its own, so it keeps the default name.
  EXPECT_EQ(read.Layers[0].TextureName, "UNDEFINED");
  EXPECT_EQ(read.Layers[1].TextureName, "high clouds");
  EXPECT_EQ(read.Layers[1].FixedY, 1);
  EXPECT_EQ(read.Layers[1].Speed[2], 3.0f);
  EXPECT_EQ(read.Layers[1].Height, 1500.0f);
  // The keys stand six hours apart, so hour 18 is index 18 / 6 = 3, and 0.25 is the second of the
  // four components given.
  EXPECT_EQ(read.Colours[SKYCOLOUR_EAST][3].g, 0.25f);
  // Giving one key of a colour must leave its other keys at their defaults; hour 0 stands for them
  // here.
  EXPECT_EQ(read.Colours[SKYCOLOUR_EAST][0].b, SkyDefaultColourKeys()[SKYCOLOUR_EAST][0].b);
  EXPECT_NE(env.find("SKYTEXTURE \"high clouds\"\r\n"), std::string::npos);
}

// Opens the made catalog through the engine and goes through one or more files of each kind the
// demo level needs, from the environment and textures to the route data and the car's own file.
TEST_F(MakeLevelTest, TheCatalogHoldsWhatTheLevelReads) {
  std::string error;
  ASSERT_TRUE(MakeLevel(level_, "out", nullptr, &error)) << error;
  std::filesystem::current_path("out");
  SetWorkDirectory();
  Start("d");
  ASSERT_EQ(OpenCatalog(1, "DEMO.dat", 0, 0), 1);
  for (const char* name : {"DEMO.env", "DEMO.FAS", "DEMO.OCT", "terrain.evo", "room.evo", "crate.evo",
                           "InvisPoly.evo", "car.evo", "bricks.tga", "DEMO.qtd", "DEMO.rmd", "Switches.txt",
                           "lever.evo", "DemoCar.dyn", "DemoCrate.dyn", "bush.evo"}) {
    // Asked separately from the opening below, because the same names also lie loose in this
    // folder and a successful open alone would not show that the catalog has them.
    EXPECT_TRUE(IsFileInCatalog(name)) << name;
    // The catalog's copy is the loose file.
    BufferedFile* h = FileOpen(name, "rb");
    ASSERT_NE(h, nullptr) << name;
    EXPECT_BYTES_EQ(ReadAll(h), Read(name));
    FileClose(h);
  }
  CloseCatalog();
}

TEST(LevelDescription, SectionsAndFilesPassThroughAsTheyStand) {
  const std::string text =
      "level T\n"
      "instance A block at 1 2 3 lights 2 4 5 anim \"walk fast\"\n"
      "instance B block damage 50 3 - 1.5 2 255 -1 -1\n"
      "gameobject block lights 2 1 3\n"
      "gameobject block at 1 0 1\n"
      "section lights\n"
      "DLGT 0 \"Sun\" 0  1 1 1 1\n"
      "ENDL\n"
      "endsection\n"
      "section cameras\n"
      "CAMFREE \"PLAYERVIEW\"\n"
      "ENDC\n"
      "endsection\n"
      "file car.dyn\n"
      "  MASS 1200 # not a comment here\n"
      "endfile\n";
  LevelDescription level;
  std::string error;
  ASSERT_TRUE(ReadLevelDescriptionText(text, "t.txt", ".", &level, &error)) << error;
  ASSERT_EQ(level.Env.instances.size(), 2u);
  const EnvFileInstanceSource& b = level.Env.instances[1];
  // B's line gives no flags of its own, so this value is set by the reader and not copied from the
  // text.
  EXPECT_EQ(b.flags, 0x400000u);
  // The words after "damage" are taken in a fixed order: strength 50, kind 3, the debris name, the
  // two values 1.5 and 2, then the integers 255, -1 and -1.
  EXPECT_EQ(b.damageStrength, 50.0f);
  EXPECT_EQ(b.damageKind, 3);
  EXPECT_EQ(b.damageDebris, "") << "\"-\" names no debris";
  EXPECT_EQ(b.damageValues[1], 2.0f);
  EXPECT_EQ(b.damageInts[0], 255);
  // The option's word "anim" is stored as another keyword, and the quoted name stays one word and
  // loses its quotes.
  EXPECT_EQ(level.Env.instances[0].keyword, "ANMI");
  EXPECT_EQ(level.Env.instances[0].trailing, "walk fast");
  // The first number after "lights" is a count, so "2 4 5" means the two lights 4 and 5.
  EXPECT_EQ(level.Env.instances[0].lights, (std::vector<int>{4, 5}));
  // A game object naming lights takes them in place of its ground's.
  ASSERT_EQ(level.Env.objects.size(), 2u);
  EXPECT_EQ(level.Env.objects[0].takesGroundLights, 0);
  EXPECT_EQ(level.Env.objects[0].lights, (std::vector<int>{1, 3}));
  EXPECT_EQ(level.Env.objects[1].takesGroundLights, 1);
  EXPECT_TRUE(level.Env.objects[1].lights.empty());
  ASSERT_EQ(level.Files.size(), 1u);
  // Between "file" and "endfile" nothing is interpreted: the leading blanks and the "#" survive,
  // and only the line end changes to "\r\n".
  EXPECT_EQ(level.Files[0].Text, "  MASS 1200 # not a comment here\r\n");
  const std::string env = EnvFileWrite(level.Env);
  const std::size_t lights = env.find("DLGT 0 \"Sun\" 0  1 1 1 1\r\nENDL\r\n");
  ASSERT_NE(lights, std::string::npos);
  // Section order matters in the written file: the lights stand after the portals' end mark and
  // before the end of the environment, while the cameras close the file.
  EXPECT_LT(env.find("ENDP"), lights);
  EXPECT_LT(lights, env.find("ENDENVS"));
  // 28 is the length of the two last lines: 20 characters and "\r\n" make 22, and "ENDC" with its
  // line end adds 6.
  EXPECT_EQ(env.substr(env.size() - 28), "CAMFREE \"PLAYERVIEW\"\r\nENDC\r\n");
  // The first line takes 25 characters, so its "ENDL" starts at offset 25; searching from 30
  // passes that one and finds only a second.
  EXPECT_EQ(env.find("ENDL", lights + 30), std::string::npos) << "a given section is not written empty as well";
}

// A waypoint may be named where its index is asked for, before or after
// the waypoint's own line: an included description need not know how many
// waypoints come before its own.
TEST(LevelDescription, WaypointsNamedByNameStandForTheirIndices) {
  LevelDescription level;
  std::string error;
  ASSERT_TRUE(ReadLevelDescriptionText("level T\n"
                                       "waypoint Zero at 0 0 0 next 1\n"
                                       "waypoint Loop0 at 1 0 0 next Loop1\n"
                                       "gameobject G at 0 0 0 waypoint Loop1\n"
                                       "waypoint Loop1 at 2 0 0 next Loop0\n",
                                       "t.txt", "", &level, &error))
      << error;
  ASSERT_EQ(level.Env.waypoints.size(), 3u);
  // A plain number is taken as the index itself.
  EXPECT_EQ(level.Env.waypoints[0].next, 1);
  // Loop1 is the third waypoint, index 2, and its line comes after this use, so the name can be
  // settled only once all lines are read.
  EXPECT_EQ(level.Env.waypoints[1].next, 2);
  EXPECT_EQ(level.Env.waypoints[2].next, 1);
  ASSERT_EQ(level.Env.objects.size(), 1u);
  // A game object's waypoint goes through the same name look-up and is stored as the index.
  EXPECT_EQ(level.Env.objects[0].furtherId, 2);
}

TEST(LevelDescription, MistakesAreReportedWithFileAndLine) {
  // The number after the file's name is the line at fault, counted from 1. An unclosed section is
  // reported where it opened, and a doubled waypoint name where it is used, not where it is
  // repeated. Mistakes of the whole text, such as a missing "level" line, carry no number, and a
  // file that cannot be read gets 0.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"level T\nfrobnicate 1\n", "t.txt:2: unknown command \"frobnicate\""},
      {"level T\ninstance A block at 1 two 3\n", "t.txt:2: \"two\" is not a number"},
      {"level T\ninstance A block wobble\n", "t.txt:2: unknown instance option \"wobble\""},
      {"level T\nsection stars\nendsection\n", "t.txt:2: unknown section \"stars\""},
      {"level T\nsection lights\nENDL\n", "t.txt:2: section without endsection"},
      {"level T\nportal P A B points 2 0 0 0 1 1 1\n", "t.txt:2: a portal has 3 to 32 points"},
      {"level T\nportal P A B points 3 0 0 0 1 1 1 2 2 2\n", "t.txt:2: a portal's first three points lie on a line"},
      {"level T\ninclude nowhere.txt\n", "nowhere.txt:0: cannot be read"},
      {"instance A block\n", "t.txt: no \"level\" line names the level"},
      {"level T\nwaypoint W at 1 2\n", "t.txt:2: a word is missing"},
      {"level T\nsky wobble 1\n", "t.txt:2: unknown sky option \"wobble\""},
      {"level T\nsky time 25\n", "t.txt:2: a time of day lies in 0 to 24"},
      {"level T\nskylayer 2 tile 1\n", "t.txt:2: the sky has layers 0 and 1"},
      {"level T\nskycolour east 7 1 1 1 1\n", "t.txt:2: sky colour keys stand at 0, 6, 12 and 18 hours"},
      {"level T\nskycolour dusk 6 1 1 1 1\n", "t.txt:2: unknown sky colour \"dusk\""},
      {"level T\nsky fog 1 2\nsection sky\nFOGSTART 1\nendsection\n",
       "t.txt: the sky is given both by sky lines and by a sky section"},
      {"level T\nwaypoint A at 0 0 0 next B\n", "t.txt:2: no waypoint is named \"B\""},
      {"level T\nwaypoint A at 0 0 0\nwaypoint A at 1 0 0\ngameobject G waypoint A\n",
       "t.txt:4: more than one waypoint is named \"A\""},
      {"level T\nwaypoint A at 0 0 0 next 3x\n", "t.txt:2: \"3x\" is neither a waypoint index nor a waypoint's name"},
      {"level T\nroutedoor 1 2 3\n", "t.txt:2: a word is missing"},
      {"level T\nroutedoor 1 2 3 four\n", "t.txt:2: \"four\" is not a number"},
  };
  for (const Case& c : cases) {
    LevelDescription level;
    std::string error;
    EXPECT_FALSE(ReadLevelDescriptionText(c.text, "t.txt", "", &level, &error)) << c.text;
    // The whole message is compared, so a change of wording in the reader has to be made here as
    // well.
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(MakeLevelTest, AnObjectNoDescriptionHoldsStopsTheTool) {
  // Changed after the reading, which does not look objects up; the name is missed only when the
  // level is made. The index needs a demo level of at least four instances.
  level_.Env.instances[3].object = "spaceship";
  std::string error;
  EXPECT_FALSE(MakeLevel(level_, "out", nullptr, &error));
  EXPECT_EQ(error, "the level places \"spaceship\", which no object description holds");
}

TEST_F(MakeLevelTest, TheDemoLevelHasItsGlassPaneAndItsRenderEffects) {
  ASSERT_EQ(level_.Panes.size(), 1u);
  std::string error;
  ASSERT_TRUE(MakeLevel(level_, "out", nullptr, &error)) << error;
  CaptureBoxes(&boxes_);
  std::filesystem::current_path("out");
  SetWorkDirectory();
  Start();
  // The reader has to be in place before the load, or env.Glass would have no panes to compare. It
  // is taken out again straight afterwards because it is shared with the other tests.
  InstallGlassSectionReader();
  CTextureManager textures;
  CMaterialList materials;
  EnvWaypointList waypoints;
  g_EnvWaypoints = &waypoints;
  CEnvironment env(nullptr, &textures, &materials, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::string text = Read("DEMO.env");
  EnvTextCursor cursor(text.c_str());
  EnvFileLoadReport loaded;
  // No spawn function is passed, as the test looks only at the glass and at the templates the
  // effects refer to.
  ASSERT_EQ(EnvFileLoadEnvironment(&env, cursor, nullptr, nullptr, &loaded), 1);
  SetEnvSectionReader(ENVSECTION_GLASS, nullptr);
  g_EnvWaypoints = nullptr;

  // The pane as described, read back through the game's reader.
  ASSERT_NE(env.Glass, nullptr);
  ASSERT_EQ(env.Glass->GetPaneCount(), 1);
  const LevelPaneSource& described = level_.Panes[0];
  const GlassPane& pane = *env.Glass->GetPane(0);
  EXPECT_EQ(pane.State, GLASS_INTACT);
  // The counts must agree before the loop indexes the described points by the loaded outline's
  // count.
  ASSERT_EQ(pane.Outline.Count, static_cast<int>(described.points.size()));
  for (int i = 0; i < pane.Outline.Count; ++i) EXPECT_TRUE(Near(pane.Outline.Points[i], described.points[i]));
  for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(pane.Colour[k], described.colour[k]);
  EXPECT_EQ(pane.Splits[1], described.splits[1]);
  EXPECT_FLOAT_EQ(pane.PushSpeed[0], described.push[0]);
  EXPECT_FLOAT_EQ(pane.Thickness, described.thickness);
  EXPECT_TRUE(pane.ReflectionName.empty());

  // The render-effects file and its detail map lie beside the level; the
  // file's blocks (the rooms' detail map and normal map, the pillars' normal
  // map and reflection, the walking figure's normal map) find their templates.
  EXPECT_FALSE(Read("brickgrain.tga").empty());
  RenderEffectsStats stats;
  // Loaded by its own name first, because this call gives the block counts that the level-wide
  // call further down does not return.
  EXPECT_EQ(LoadRenderEffectsFile(&env, "DEMO.rfx", nullptr, 0, &stats), 1);
  EXPECT_EQ(stats.blocks, 5);
  // Equal counts mean that no block was read and then dropped because its template was not found.
  EXPECT_EQ(stats.appliedBlocks, 5);
  EXPECT_EQ(LoadLevelRenderEffects(&env, "DEMO.env"), 1);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
}

TEST(LevelDescription, PanesAreReadAndChecked) {
  LevelDescription level;
  std::string error;
  // Covers the options in one line; "points" stands last, and its first number is again a count.
  ASSERT_TRUE(ReadLevelDescriptionText("level T\n"
                                       "pane thickness 2 splits 1 4 effects 2 3 9 reflect 0.5 env "
                                       "points 3 0 0 0 100 0 0 100 100 0\n",
                                       "t.txt", ".", &level, &error))
      << error;
  ASSERT_EQ(level.Panes.size(), 1u);
  // "effects 2 3 9" is the count 2 followed by the effects 3 and 9.
  EXPECT_EQ(level.Panes[0].effects, (std::vector<int>{3, 9}));
  EXPECT_EQ(level.Panes[0].reflectTexture, "env");
  // The text is a std::string here because one case is put together at run time.
  struct Case {
    std::string text;
    const char* error;
  };
  std::string seventeen = "level T\n";
  for (int i = 0; i < 17; ++i) seventeen += "pane points 3 0 0 0 1 0 0 1 1 0\n";
  const Case cases[] = {
      {"level T\npane points 2 0 0 0 1 1 1\n", "t.txt:2: a pane has 3 to 32 points"},
      {"level T\npane colour 1 1 1\n", "t.txt:2: a word is missing"},
      {"level T\npane push fast 1 points 3 0 0 0 1 0 0 1 1 0\n", "t.txt:2: \"fast\" is not a number"},
      {"level T\npane shiny points 3 0 0 0 1 0 0 1 1 0\n", "t.txt:2: unknown pane option \"shiny\""},
      {"level T\npane effects 9 1 1 1 1 1 1 1 1 1\n", "t.txt:2: a pane has 0 to 8 effects"},
      {"level T\npane thickness 1\n", "t.txt:2: a pane needs its points"},
      {seventeen, "t.txt:18: a level has at most 16 panes"},
  };
  for (const Case& c : cases) {
    LevelDescription bad;
    EXPECT_FALSE(ReadLevelDescriptionText(c.text, "t.txt", "", &bad, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST_F(MakeLevelTest, APaneWithoutAPlaneOrAnUndescribedMapStopsTheTool) {
  LevelDescription panes = level_;
  // Set after the reading, so it is MakeLevel that has to refuse them. The three points lie on one
  // diagonal and give no plane; the message counts panes from 1, so pane 0 is "glass pane 1".
  panes.Panes[0].points = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}};
  std::string error;
  EXPECT_FALSE(MakeLevel(panes, "out", nullptr, &error));
  EXPECT_EQ(error, "glass pane 1: its first three points lie on a line");

  // A second copy of the untouched level_, so that the pane spoiled above cannot be what stops
  // this run.
  LevelDescription maps = level_;
  // The file is added as plain text, which shows that the tool looks inside .rfx files for the
  // maps they name.
  maps.Files.push_back({"Extra.rfx", "REFX_DETAIL room DETAIL_MODE SHADERMODE_DETAILADD DETAIL_MAP nowhere\r\n"});
  EXPECT_FALSE(MakeLevel(maps, "out", nullptr, &error));
  EXPECT_EQ(error, "Extra.rfx names the map \"nowhere\", which no object description holds");
}

}  // namespace

TEST(LevelDescription, ShrubLinesMakeGardens) {
  const char* text =
      "level T\n"
      "shrub 1 bush at 1 2 3 rotate 10 20 30 size 1.5\n"
      "shrub 0 tuft at 4 5 6 still\n"
      "shrub 1 tuft at 7 8 9 lit\n";
  LevelDescription level;
  std::string error;
  ASSERT_TRUE(ReadLevelDescriptionText(text, "t.txt", ".", &level, &error)) << error;
  // Templates are listed once each, in order of first use, whatever garden they are used in: bush
  // is 0 and tuft is 1.
  EXPECT_EQ(level.Shrubbery.Templates, (std::vector<std::string>{"bush", "tuft"}));
  // The number after "shrub" picks the garden, so lines for 1, 0 and 1 give two gardens, holding
  // one and two shrubs. Within a garden the shrubs keep the order of their lines.
  ASSERT_EQ(level.Shrubbery.Gardens.size(), 2u);
  ASSERT_EQ(level.Shrubbery.Gardens[0].size(), 1u);
  ASSERT_EQ(level.Shrubbery.Gardens[1].size(), 2u);
  const ShrubFileRecord& first = level.Shrubbery.Gardens[1][0];
  EXPECT_TRUE(Near(first.Position, {1, 2, 3}));
  EXPECT_FLOAT_EQ(first.AngleX, 10.0f);
  EXPECT_FLOAT_EQ(first.AngleY, 20.0f);
  EXPECT_FLOAT_EQ(first.AngleZ, 30.0f);
  EXPECT_FLOAT_EQ(first.Size, 1.5f);
  // Swaying is the default and needs no word; "still" takes it away.
  EXPECT_EQ(first.Flags, kShrubSways);
  EXPECT_EQ(first.TemplateIndex, 0);
  EXPECT_EQ(level.Shrubbery.Gardens[0][0].Flags, 0u);
  EXPECT_EQ(level.Shrubbery.Gardens[0][0].TemplateIndex, 1);
  // "lit" adds its flag and leaves the swaying in place.
  EXPECT_EQ(level.Shrubbery.Gardens[1][1].Flags, kShrubSways | kShrubAlternativeState);

  // A garden number is checked against its range as well as being a number, so -1 is refused
  // though it reads well.
  const struct {
    const char* text;
    const char* error;
  } mistakes[] = {
      {"level T\nshrub 0 bush\n", "t.txt:2: a shrub needs its position (at x y z)"},
      {"level T\nshrub -1 bush at 0 0 0\n", "t.txt:2: a garden number lies in 0..1000"},
      {"level T\nshrub 0 bush at 0 0 0 wave\n", "t.txt:2: unknown shrub option \"wave\""},
  };
  for (const auto& m : mistakes) {
    LevelDescription bad;
    EXPECT_FALSE(ReadLevelDescriptionText(m.text, "t.txt", "", &bad, &error)) << m.text;
    EXPECT_EQ(error, m.error);
  }
}

TEST_F(MakeLevelTest, TheDemoLevelsShrubsLoadIntoTheGroundsGarden) {
  ASSERT_FALSE(level_.Shrubbery.Gardens.empty());
  std::string error;
  ASSERT_TRUE(MakeLevel(level_, "out", nullptr, &error)) << error;
  CaptureBoxes(&boxes_);
  std::filesystem::current_path("out");
  SetWorkDirectory();
  Start();
  // Comes before the environment is constructed, since env.Shrubbery is used right after that and
  // filled by the load.
  InstallShrubbery();
  CTextureManager textures;
  CMaterialList materials;
  CEnvironment env(nullptr, &textures, &materials, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Set before the load, because the test goes on to compare the garden shrub for shrub with the
  // description.
  env.Shrubbery->SetDensity(1.0f);
  const std::string text = Read("DEMO.env");
  EnvTextCursor cursor(text.c_str());
  EnvFileLoadReport loaded;
  EXPECT_EQ(EnvFileLoadEnvironment(&env, cursor, nullptr, nullptr, &loaded), 1);
  SetEnvSectionReader(ENVSECTION_SHRUBBERY, nullptr);
  EXPECT_TRUE(boxes_.empty());
  ASSERT_EQ(env.Shrubbery->GetGardenCount(), static_cast<int>(level_.Shrubbery.Gardens.size()));
  EXPECT_EQ(env.FindInstanceByName("Ground")->GardenIndex, 0);
  const Garden* garden = env.Shrubbery->GetGarden(0);
  // Fatal, so that the loop never indexes the described records beyond their end.
  ASSERT_EQ(garden->Count, static_cast<int>(level_.Shrubbery.Gardens[0].size()));
  for (int i = 0; i < garden->Count; ++i) {
    const ShrubFileRecord& r = level_.Shrubbery.Gardens[0][static_cast<std::size_t>(i)];
    EXPECT_TRUE(Near(garden->Shrubs[i].Position, r.Position));
    ASSERT_NE(garden->Shrubs[i].Template, nullptr);
    // The file's index is followed through the description's template list to a name, and that
    // name's object must be the one the shrub points at.
    EXPECT_EQ(garden->Shrubs[i].Template,
              env.FindObjectByName(level_.Shrubbery.Templates[static_cast<std::size_t>(r.TemplateIndex)].c_str()));
  }
  EXPECT_TRUE(env.Shrubbery->CheckGardens());
}

// The ground's orientation from its description to the loaded level: a
// landscape tile with one raised corner, made and placed by the tools and
// loaded by the engine, is met by a line straight down at that corner's
// height only under that corner.  The first height of the terrain's heights
// is its south-west corner (x and z least; north is +z, east +x): each row
// runs along x from the west, and the rows go from the south.
TEST_F(MakeLevelTest, ATerrainsFirstHeightIsItsSouthWestCornerInTheLoadedLevel) {
  // kObjectsStart has to come first: the tile uses the texture and the material that it declares.
  std::ofstream("tile.txt") << kObjectsStart
                            << "object tile landscape\n"
                               "  terrain 2 2 1000 heights 400 0 0  0 0 0  0 0 0 texture dirt material matte surface 4\n"
                               "end\n";
  // The level's name T gives the made files their names, hence T.env below.
  ASSERT_TRUE(MakeLevelFromText("level T\n"
                                "objects tile.txt\n"
                                "instance Ground tile kind 5 id 1\n"));
  CaptureBoxes(&boxes_);
  std::filesystem::current_path("out");
  SetWorkDirectory();
  Start();
  CTextureManager textures;
  CMaterialList materials;
  CEnvironment env(nullptr, &textures, &materials, nullptr, nullptr, nullptr, nullptr, nullptr);
  const std::string text = Read("T.env");
  EnvTextCursor cursor(text.c_str());
  EnvFileLoadReport loaded;
  ASSERT_EQ(EnvFileLoadEnvironment(&env, cursor, nullptr, nullptr, &loaded), 1);
  EXPECT_TRUE(boxes_.empty()) << boxes_[0].text;
  struct Corner {
    const char* name;
    float x, z;
    float height;
  };
  // 100 in from each corner of the 2000-unit tile: on the raised corner's
  // cells' diagonal the ground stands at 400 x (1 - 100 / 1000).
  const Corner corners[] = {{"south-west", -900, -900, 360},
                            {"south-east", 900, -900, 0},
                            {"north-west", -900, 900, 0},
                            {"north-east", 900, 900, 0}};
  for (const Corner& c : corners) {
    SCOPED_TRACE(c.name);
    CVector3 point{};
    // A result of 0 is the case where the ground stops the line, and point then holds the place.
    // The line runs from 1000 down to -1000, so it crosses both possible heights, 400 and 0.
    ASSERT_EQ(env.LineOfSight(nullptr, CVector3{c.x, 1000, c.z}, CVector3{c.x, -1000, c.z}, &point, nullptr, 0, nullptr),
              0);
    // A tile mirrored in x or z, or with its rows swapped, would put the 360 under another corner,
    // and two of the four checks would fail.
    EXPECT_NEAR(point.y, c.height, 0.5f);
  }
}

// A wall with a doorway across a flat tile, and a block just west of it: the
// builder closes the route leaves along the wall and under the block, and the
// two door markers of the "routedoor" line come after its markers, each joined
// both ways to one builder's marker on its own side of the wall (the west one's
// nearest marker of all stands east of the wall); nothing joins them to each
// other (the door's link is the mission's).
TEST_F(MakeLevelTest, DoorMarkersComeAfterTheBuildersAndJoinTheirOwnSidesOfTheDoorway) {
  // The two long boxes run from -1000 to -60 and from 60 to 1000 in z, which leaves a doorway 120
  // wide around z = 0. The block covers x from -500 to -260, so the ground between it and the wall
  // is narrow and the west door marker's surroundings are partly closed.
  std::ofstream("walled.txt") << kObjectsStart << kFlatTile
                              << "object wall\n"
                                 "  box 20 300 940 at 0 0 -530 texture dirt material matte surface 1\n"
                                 "  box 20 300 940 at 0 0 530 texture dirt material matte surface 1\n"
                                 "  box 240 300 600 at -380 0 0 texture dirt material matte surface 1\n"
                                 "end\n";
  ASSERT_TRUE(MakeLevelFromText("level T\n"
                                "objects walled.txt\n"
                                "instance Ground tile kind 5 id 1\n"
                                "instance Wall wall parent Ground id 2 flags 2\n"
                                "routedoor -60 0 60 0\n"));
  std::string error;
  // The current folder is not changed in this test, so the file is read through "out", and neither
  // a catalog nor an environment is needed.
  const std::string bytes = Read("out/T.rmd");
  ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  std::unique_ptr<CRouteMarkerList> list = ReadRouteMarkers(in, &error);
  ASSERT_NE(list, nullptr) << error;
  // More than two markers means that at least one is the builder's, and it keeps the unsigned
  // subtraction below from wrapping.
  ASSERT_GT(list->Count, 2u);
  const std::uint32_t first = list->Count - 2;
  for (std::uint32_t i = 0; i < first; ++i) {
    const CRouteMarker* m = list->GetMarker(i);
    EXPECT_EQ(m->Flags & RMF_DOOR, 0) << "builder's marker " << i;
    // The wall is 20 thick and centred on x = 0, so 10 is its half thickness.
    EXPECT_GT(std::fabs(m->Position.x), 10.0f) << "builder's marker " << i << " in the wall's leaves";
  }
  // The sign of x on each side, in the order of the "routedoor" points: 60 times -1 gives the west
  // marker at -60.
  const float sides[2] = {-1.0f, 1.0f};
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k == 0 ? "west door marker" : "east door marker");
    const std::uint32_t index = first + static_cast<std::uint32_t>(k);
    const CRouteMarker* door = list->GetMarker(index);
    EXPECT_EQ(door->Flags, RMF_DOOR);
    EXPECT_FLOAT_EQ(door->Position.x, 60.0f * sides[k]);
    EXPECT_FLOAT_EQ(door->Position.z, 0.0f);
    // One link exactly: a link between the two door markers would make it two.
    ASSERT_EQ(door->CountLinks(), 1);
    std::uint32_t next = kNoLink;
    // Unused link slots hold kNoLink, and the used one may be any of them, so all are looked
    // through.
    for (std::uint16_t link : door->Links)
      if (link != kNoLink) next = link;
    // The other door marker's index is first or first + 1, so the bound rules it out as well as an
    // unset link.
    ASSERT_LT(next, first) << "a door marker is joined to a builder's marker";
    const CRouteMarker* neighbour = list->GetMarker(next);
    // The product is positive when both stand on the same side: a neighbour at x = -600 gives -600
    // x -1 = 600.
    EXPECT_GT(neighbour->Position.x * sides[k], 0.0f) << "on the door marker's side of the wall";
    // The door marker's z is 0, so the neighbour's z is already the difference.
    EXPECT_LT(std::hypot(neighbour->Position.x - door->Position.x, neighbour->Position.z), 700.0f);
    EXPECT_TRUE(neighbour->HasLink(index)) << "joined both ways";
    // Sharing the neighbour's component makes the door marker part of the same connected stretch
    // of the route network.
    EXPECT_EQ(door->Component, neighbour->Component);
    EXPECT_FLOAT_EQ(door->Position.y, neighbour->Position.y);
  }
}

// An animated object hung on a parent stands in the route data where play
// stands it: play places it after its parent every frame turned by the
// direct rotation, which carries the model's -z (not +z) to its heading.  A
// hierarchical bench whose block lies on its model's +z, standing on the
// ground at heading 90, closes the route leaves west of its origin, not east;
// at heading 0 it closes them south, at 180 north.
TEST_F(MakeLevelTest, AnAnimatedObjectOnAParentStandsInTheRouteDataAsPlayTurnsIt) {
  // The bench's own small box stays at the origin; the "node" line makes it hierarchical and sets
  // the large block 400 along the model's +z, away from the point about which it turns.
  std::ofstream("bench.txt") << kObjectsStart << kFlatTile
                             << "object bench\n"
                                "  box 20 20 20 texture dirt material matte surface 1\n"
                                "  node block box 400 300 600 at 0 0 400 texture dirt material matte surface 1 end\n"
                                "end\n";
  struct Case {
    const char* heading;
    float closedX, closedZ;  // the block's middle as play turns the bench
  };
  // The distance is the node's offset of 400 in every case, and only the direction changes with
  // the heading. Three headings are needed because a sign error in one axis can go unseen at a
  // heading that leaves that axis at 0.
  const Case cases[] = {{"90", -400.0f, 0.0f}, {"0", 0.0f, -400.0f}, {"180", 0.0f, 400.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("heading ") + c.heading);
    // Each heading makes the whole level again over the last one in "out", so the quad tree read
    // below belongs to this case.
    ASSERT_TRUE(MakeLevelFromText(std::string("level T\n"
                                              "objects bench.txt\n"
                                              "instance Ground tile kind 5 id 1\n"
                                              "instance Bench bench parent Ground rotate 0 ") +
                                  c.heading + " 0 id 2 flags 2\n"));
    std::string error;
    const std::string bytes = Read("out/T.qtd");
    ByteReader in(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    std::unique_ptr<CQuadTree> tree = ReadQuadTree(in, &error);
    ASSERT_NE(tree, nullptr) << error;
    // Looks up the leaf under the block's middle, far enough inside its 400 by 600 footprint not
    // to depend on how leaves at the edge are treated.
    const CQuadTreeNode* under = tree->FindLeaf({c.closedX, 0.0f, c.closedZ});
    // Subtracting from zero keeps a zero coordinate positive; a plain minus would give -0, which
    // the messages below would print as "-0".
    const float awayX = 0.0f - c.closedX, awayZ = 0.0f - c.closedZ;  // the block's place turned the plain way
    const CQuadTreeNode* mirrored = tree->FindLeaf({awayX, 0.0f, awayZ});
    // Both points must lie inside the tree before the leaves are asked whether they are open.
    ASSERT_NE(under, nullptr);
    ASSERT_NE(mirrored, nullptr);
    EXPECT_FALSE(under->IsOpen()) << "the block stands at (" << c.closedX << ", " << c.closedZ << ")";
    // Checking the opposite leaf too tells a turned block from a tree that is closed everywhere.
    EXPECT_TRUE(mirrored->IsOpen()) << "nothing stands at (" << awayX << ", " << awayZ << ")";
  }
}
