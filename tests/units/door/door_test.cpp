// Doors on records made here: moves and reversals with their events and
// sounds, the automatic rules at their exact reach, route links switched
// through the router, and the binding to the portals near a door.
#include "units/door/door.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "control/players/local_player_table.h"
#include "foundation/files/file_locator.h"
#include "foundation/byte_reader.h"
#include "foundation/memory/memory_manager.h"
#include "shell/script/script_scenery_slots.h"
#include "shell/stats/world_object_stats.h"
#include "sound/sound_manager.h"
#include "shell/game/object_records.h"
#include "units/base/scenery_save_tails.h"
#include "units/base/unit_events.h"
#include "units/soldier/grunt.h"
#include "units/units_test_world.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/environment.h"
#include "world/routes/route_marker.h"
#include "world/routes/route_world_fixture.h"
#include "world/routes/router.h"
#include "world/space/portal.h"
#include "world/space/zone_record.h"

namespace {

char g_doorName[] = "TestDoor";

// A door record: hinged (a quarter turn of yaw) unless `slides`, 1000 ms.
DoorStats DoorRecord(bool slides, std::uint32_t flags) {
  DoorStats d{};
  d.Head.Kind = 15;
  d.Head.Name = g_doorName;
  if (!slides) d.Floats6To11[1] = 90.0f;
  d.Floats6To11[3] = -50.0f;  // hinge 50 units to the left
  d.Values12To13[0] = static_cast<std::int32_t>(flags);
  d.Values12To13[1] = 1000;
  if (slides) d.Distances14To16[0] = 200.0f;
  std::snprintf(d.SoundBank, sizeof d.SoundBank, "CellDoor.sbk");
  return d;
}

class DoorTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    RecordEvents();
    savedMarkers_ = g_RouteMarkerList;
    g_RouteMarkerList = nullptr;
    ASSERT_TRUE(LoadStats());
    // The door bank the tools make, from the data folder's sound folder (its
    // samples are not cached here: nothing plays, every request is logged).
    static const std::string data = std::string(UNITS_DATA_DIR).substr(0, std::strlen(UNITS_DATA_DIR) - 1);
    static const std::string sound = data + "/sound";
    static const char* folders[3] = {data.c_str(), sound.c_str(), nullptr};
    SetSearchFolders(folders);
    bank_ = sound_->LoadBank("CellDoor.sbk", 0);
    ASSERT_NE(bank_, nullptr);
  }
  void TearDown() override {
    g_RouteMarkerList = savedMarkers_;
    UnitsTestWorld::TearDown();
  }
  CHLODoor* Make(const DoorStats& stats, const CVector3& at = {}) {
    records_.push_back(std::make_unique<DoorStats>(stats));
    HLOSpawnRecord r;
    r.id = manager_->NextFreeId();
    r.kind = HLO_DOOR;
    r.position = at;
    std::strcpy(r.statsName, g_doorName);
    std::strcpy(r.objectName, "CellDoor7");
    MEM_OWNER();
    auto* d = MEM_NEW(MEMCAT_WORLD_OBJECT) CHLODoor(r, records_.back().get());
    d->Kind = HLO_DOOR;
    if (d->soundBank == nullptr) d->soundBank = bank_;
    manager_->InsertObject(d);
    return d;
  }
  // The codes of event 21 raised for the door, in order.
  std::vector<std::uint32_t> Codes(const CHLODoor* door) const {
    std::vector<std::uint32_t> out;
    for (const RaisedEvent& e : events_)
      if (e.code == kDoorChangedEvent && e.firstWord == static_cast<std::uint32_t>(door->Id)) out.push_back(e.words[1]);
    return out;
  }
  int Plays(int event) const {
    int n = 0;
    for (const SoundPlayRecord& p : sound_->PlayLog()) n += p.event == event && p.kind == SPK_EVENT;
    return n;
  }
  void At(std::uint32_t ms, CHLODoor* door) {
    SetTime(ms);
    door->Update();
  }
  std::vector<std::unique_ptr<DoorStats>> records_;
  CRouteMarkerList markers_;
  CRouteMarkerList* savedMarkers_ = nullptr;
  CSoundBank* bank_ = nullptr;
};

TEST_F(DoorTest, AClosedDoorOpensOverItsDurationAndReportsStartAndRest) {
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED));
  ASSERT_TRUE(d->IsClosed());
  SetTime(2000);
  d->SetState(0);
  EXPECT_TRUE(d->IsMoving());
  At(2500, d);
  EXPECT_NEAR(d->OpenFraction(), 0.5f, 1e-4f);
  At(2999, d);
  EXPECT_TRUE(d->IsMoving());
  At(3000, d);
  EXPECT_TRUE(d->IsOpen());
  EXPECT_FLOAT_EQ(d->OpenFraction(), 1.0f);
  EXPECT_EQ(Codes(d), (std::vector<std::uint32_t>{DOOR_OPENING_STARTED, DOOR_IS_OPEN}));
}

TEST_F(DoorTest, AReversalHalfwayReturnsInTheRemainingHalfWithEventsZeroThenOne) {
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED));
  SetTime(10000);
  d->SetState(0);
  At(10500, d);
  ASSERT_NEAR(d->OpenFraction(), 0.5f, 1e-4f);
  d->SetState(1);
  EXPECT_EQ(Codes(d), (std::vector<std::uint32_t>{DOOR_OPENING_STARTED, DOOR_CLOSING_STARTED}));
  // It closes from where it stood: a quarter of the way on it is a quarter open.
  At(10750, d);
  EXPECT_NEAR(d->OpenFraction(), 0.25f, 1e-4f);
  At(10999, d);
  EXPECT_TRUE(d->IsMoving());
  At(11000, d);
  EXPECT_TRUE(d->IsClosed());
  EXPECT_EQ(Codes(d), (std::vector<std::uint32_t>{DOOR_OPENING_STARTED, DOOR_CLOSING_STARTED, DOOR_IS_CLOSED}));
}

TEST_F(DoorTest, ARequestForTheStateADoorIsInReportsItAndChangesNothing) {
  struct Case {
    std::uint32_t flags;
    int request;
    std::uint32_t code;
  };
  for (const Case& c : {Case{0, 0, DOOR_IS_OPEN}, Case{DOORF_CLOSED, 1, DOOR_IS_CLOSED}}) {
    events_.clear();
    CHLODoor* d = Make(DoorRecord(false, c.flags));
    const std::uint32_t before = d->doorFlags;
    d->SetState(c.request);
    EXPECT_EQ(d->doorFlags, before);
    EXPECT_EQ(Codes(d), std::vector<std::uint32_t>{c.code});
    EXPECT_EQ(Plays(kDoorStartSound), 0);
  }
}

// An open request while the door is still opening does not claim it open:
// "is open" comes once, when it is.
TEST_F(DoorTest, AnOpenRequestWhileOpeningReportsOpenOnlyAtRest) {
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED));
  SetTime(0);
  d->SetState(0);
  At(400, d);
  d->SetState(0);
  EXPECT_EQ(Codes(d), std::vector<std::uint32_t>{DOOR_OPENING_STARTED});
  At(1000, d);
  EXPECT_EQ(Codes(d), (std::vector<std::uint32_t>{DOOR_OPENING_STARTED, DOOR_IS_OPEN}));
}

TEST_F(DoorTest, StartAndEndSoundsByDirectionForHingedAndSlidingDoors) {
  struct Case {
    bool slides;
    int startOnOpen, endOnOpen, startOnClose, endOnClose;
  };
  for (const Case& c : {Case{false, 1, 0, 0, 1}, Case{true, 1, 1, 1, 1}}) {
    CHLODoor* d = Make(DoorRecord(c.slides, DOORF_CLOSED));
    ASSERT_NE(d->soundBank, nullptr);
    EXPECT_EQ(d->Slides(), c.slides);
    sound_->SetPlayLog(true);
    SetTime(0);
    d->SetState(0);
    At(1000, d);
    EXPECT_EQ(Plays(kDoorStartSound), c.startOnOpen) << c.slides;
    EXPECT_EQ(Plays(kDoorEndSound), c.endOnOpen) << c.slides;
    sound_->SetPlayLog(true);
    d->SetState(1);
    At(2000, d);
    EXPECT_EQ(Plays(kDoorStartSound), c.startOnClose) << c.slides;
    EXPECT_EQ(Plays(kDoorEndSound), c.endOnClose) << c.slides;
  }
}

TEST_F(DoorTest, ASlidingDoorMovesAlongItsOffsetAndAHingedDoorTurns) {
  CHLODoor* slide = Make(DoorRecord(true, DOORF_CLOSED), {100, 0, 0});
  CHLODoor* hinge = Make(DoorRecord(false, DOORF_CLOSED), {100, 0, 0});
  SetTime(0);
  slide->SetState(0);
  hinge->SetState(0);
  At(1000, slide);
  At(1000, hinge);
  EXPECT_FLOAT_EQ(slide->openRotation.y, slide->closedRotation.y);
  EXPECT_FLOAT_EQ(hinge->openRotation.y, hinge->closedRotation.y + 90.0f);
  // The open-area point lies the open offset from the closed position.
  EXPECT_FLOAT_EQ(slide->openAreaPoint.x, 300.0f);
  EXPECT_FLOAT_EQ(hinge->openAreaPoint.x, 100.0f);
  // A hinged door's hinge stays where it is while the leaf turns about it.
  EXPECT_NEAR(hinge->hingePoint.x, 50.0f, 1e-3f);
}

// Soldiers made here have no visual, so they stand at the origin: the door
// is placed at the distance the case needs.
TEST_F(DoorTest, AutoOpenAtExactlyFiveHundredUnitsOfAPlayerSideSoldier) {
  ASSERT_TRUE(LoadRules());
  ASSERT_NE(MakeSoldier("SquadRifleman", 0), nullptr);
  struct Case {
    float x;
    int side;
    bool opens;
  };
  for (const Case& c : {Case{500.0f, 0, true}, Case{500.1f, 0, false}, Case{0.0f, 1, false}}) {
    manager_->ClearAll();
    ASSERT_NE(MakeSoldier("SquadRifleman", c.side), nullptr);
    CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED | DOORF_AUTO_OPEN), {c.x, 0, 0});
    d->Think();
    EXPECT_EQ(d->IsMoving(), c.opens) << c.x << " side " << c.side;
  }
  // Without the auto-open bit nothing opens it.
  manager_->ClearAll();
  ASSERT_NE(MakeSoldier("SquadRifleman", 0), nullptr);
  CHLODoor* shut = Make(DoorRecord(false, DOORF_CLOSED), {10, 0, 0});
  shut->Think();
  EXPECT_FALSE(shut->IsMoving());
}

TEST_F(DoorTest, AutoCloseTenSecondsAfterTheLastChangeWhenNobodyIsNear) {
  ASSERT_TRUE(LoadRules());
  ASSERT_NE(MakeSoldier("SquadRifleman", 0), nullptr);
  CHLODoor* far = Make(DoorRecord(false, DOORF_CLOSED | DOORF_AUTO_CLOSE), {600, 0, 0});
  CHLODoor* near = Make(DoorRecord(false, DOORF_CLOSED | DOORF_AUTO_CLOSE), {400, 0, 0});
  SetTime(5000);
  for (CHLODoor* d : {far, near}) d->SetState(0);
  for (CHLODoor* d : {far, near}) At(6000, d);
  ASSERT_TRUE(far->IsOpen());
  SetTime(15000);
  far->Think();
  EXPECT_TRUE(far->IsOpen()) << "10 s exactly is not past";
  SetTime(15001);
  far->Think();
  near->Think();
  EXPECT_TRUE(far->IsMoving());
  EXPECT_EQ(Codes(far).back(), DOOR_CLOSING_STARTED);
  EXPECT_TRUE(near->IsOpen()) << "a soldier within 500 units keeps it open";
}

// A squad spreads out: one soldier far down the corridor must not shut the
// door on another who still stands in its doorway.  Each soldier gets a
// plain instance of a small grid world to stand for his body.
TEST_F(DoorTest, AutoCloseWaitsUntilEveryPlayerSideSoldierIsAway) {
  ASSERT_TRUE(LoadRules());
  auto world = route_fixture::MakeGridWorld({"....", "....", "....", "...."});
  auto* body = new CEnvObject;
  body->TemplateKind = OTYPE_ENV;
  world->env->AddObject(body);
  const auto place = [&](CHLOGrunt* s, const CVector3& at) {
    if (s != nullptr) s->Instance = world->env->CreateInstance("Soldier", body, at, {0, 0, 0}, nullptr, 0, 0);
    return s;
  };
  CHLOGrunt* inDoorway = place(MakeSoldier("SquadRifleman", 0), {400, 0, 0});
  ASSERT_NE(inDoorway, nullptr);
  ASSERT_NE(place(MakeSoldier("SquadRifleman", 0), {3000, 0, 0}), nullptr);
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED | DOORF_AUTO_CLOSE), {400, 0, 0});
  SetTime(5000);
  d->SetState(0);
  At(6000, d);
  ASSERT_TRUE(d->IsOpen());
  SetTime(15001);
  d->Think();
  EXPECT_TRUE(d->IsOpen()) << "a soldier within 500 units of the doorway keeps it open";
  // Once he too is away the door shuts.
  inDoorway->Instance->SetPosition(CVector3{2500, 0, 0}, true);
  d->Think();
  EXPECT_TRUE(d->IsMoving());
  EXPECT_EQ(Codes(d).back(), DOOR_CLOSING_STARTED);
  // The soldiers stand in the grid world: they go before it does.
  manager_->ClearAll();
}

TEST_F(DoorTest, AnEighthRouteLinkIsRefusedAndTheSameLinkIsHeldOnce) {
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED));
  EXPECT_FALSE(d->AddRouteLink(1, 2, 1)) << "no route-marker set: nothing is kept";
  markers_.Init(20);
  g_RouteMarkerList = &markers_;
  for (int i = 0; i < kDoorRouteLinks; ++i) EXPECT_TRUE(d->AddRouteLink(i, i + 10, 0)) << i;
  EXPECT_TRUE(d->AddRouteLink(3, 13, 0));
  EXPECT_EQ(d->CountRouteLinks(), kDoorRouteLinks);
  EXPECT_FALSE(d->AddRouteLink(8, 18, 0));
  EXPECT_EQ(d->CountRouteLinks(), kDoorRouteLinks);
  EXPECT_EQ(d->GetRouteLink(6).MarkerA, 6);
}

// Two rooms joined only through the doorway: markers 0-1 in one, 2-3 in the
// other; the door's link 1-2 is the way through.
TEST_F(DoorTest, TheRouterFindsTheWayThroughTheDoorwayOnlyWhileTheDoorIsOpen) {
  markers_.Init(4);
  g_RouteMarkerList = &markers_;
  for (std::uint32_t i = 0; i < 4; ++i) markers_.SetPosition(i, CVector3{static_cast<float>(i) * 100.0f, 0, 0});
  markers_.GetMarker(0)->AddLink(1);
  markers_.GetMarker(1)->AddLink(0);
  markers_.GetMarker(2)->AddLink(3);
  markers_.GetMarker(3)->AddLink(2);
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED), {150, 0, 0});
  ASSERT_TRUE(d->AddRouteLink(1, 2, 1));
  CRouter router(4);
  const auto route = [&](std::uint32_t ms) {
    SetTime(ms);
    return router.FindRoute(0, 3, 1);
  };
  d->Think();
  EXPECT_NE(route(100), ROUTE_FOUND);
  markers_.Changed = 0;
  SetTime(200);
  d->SetState(0);
  At(1200, d);
  ASSERT_TRUE(d->IsOpen());
  d->Think();
  EXPECT_EQ(markers_.Changed, 1u);
  EXPECT_EQ(route(1300), ROUTE_FOUND);
  d->SetState(1);
  At(2300, d);
  d->Think();
  EXPECT_NE(route(2400), ROUTE_FOUND);
  EXPECT_FALSE(markers_.GetMarker(2)->HasLink(1));
}

// Zones and portals made here: three portals within 500 units of the door,
// one farther.
TEST_F(DoorTest, AThirdPortalNearADoorIsNamedInTheMessageAndOnlyTwoAreBound) {
  ZoneRecord zoneA, zoneB;
  Portal portals[4];
  const float xs[4] = {100.0f, 2000.0f, -300.0f, 499.0f};
  const char* names[4] = {"WestDoorway", "FarWindow", "EastDoorway", "Skylight"};
  for (int i = 0; i < 4; ++i) {
    portals[i].Init();
    portals[i].Centre = CVector3{xs[i], 0, 0};
    std::snprintf(portals[i].Name, sizeof portals[i].Name, "%s", names[i]);
  }
  portals[0].Next = &portals[1];
  zoneA.Portals = &portals[0];
  portals[2].Next = &portals[3];
  zoneB.Portals = &portals[2];
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED | DOORF_BINDS_PORTALS));
  CHLODoor* unbound = Make(DoorRecord(false, DOORF_CLOSED), {100, 0, 0});
  boxes_.clear();
  BindDoorPortals();
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_NE(boxes_[0].find("Door 'CellDoor7' has at least 3 portals near it.\nOnly 2 are allowed.\nPortals are:\n"),
            std::string::npos)
      << boxes_[0];
  for (const char* n : {"WestDoorway", "EastDoorway", "Skylight"})
    EXPECT_NE(boxes_[0].find(n), std::string::npos) << n;
  EXPECT_EQ(unbound->portals[0], nullptr);
  // The first two found are kept and closed with the door; the third is not.
  int kept = 0;
  for (Portal* p : d->portals) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Closed, 1u) << p->Name;
    kept += p != &portals[1];
  }
  EXPECT_EQ(kept, 2);
  Portal* left = nullptr;
  for (Portal& p : portals)
    if (&p != d->portals[0] && &p != d->portals[1] && &p != &portals[1]) left = &p;
  ASSERT_NE(left, nullptr);
  EXPECT_EQ(left->Closed, 0u);
  // Opening opens the bound portals at once; closing shuts them at rest.
  SetTime(0);
  d->SetState(0);
  At(1, d);
  EXPECT_EQ(d->portals[0]->Closed + d->portals[1]->Closed, 0u);
  At(1000, d);
  d->SetState(1);
  At(1500, d);
  EXPECT_EQ(d->portals[0]->Closed, 0u);
  At(2000, d);
  EXPECT_EQ(d->portals[0]->Closed + d->portals[1]->Closed, 2u);
  for (Portal& p : portals) p.Next = nullptr;
  zoneA.Portals = zoneB.Portals = nullptr;
}

TEST_F(DoorTest, ScriptSlotsFindDoorsByIdAndLeaveAMovingDoorAlone) {
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED | DOORF_AUTO_OPEN));
  SetTime(0);
  script_slot::DoorSetOpen(d->Id, 1.0f);
  EXPECT_TRUE(d->IsMoving());
  script_slot::DoorSetOpen(d->Id, 0.0f);
  EXPECT_EQ(Codes(d), std::vector<std::uint32_t>{DOOR_OPENING_STARTED}) << "ignored while moving";
  script_slot::DoorSetOpen(d->Id + 100, 1.0f);  // no such door: nothing
  script_slot::DoorSetFlags(d->Id, DOORF_AUTO_OPEN | DOORF_AUTO_CLOSE, DOORF_AUTO_CLOSE);
  EXPECT_EQ(d->doorFlags & (DOORF_AUTO_OPEN | DOORF_AUTO_CLOSE), static_cast<std::uint32_t>(DOORF_AUTO_CLOSE));
  markers_.Init(4);
  g_RouteMarkerList = &markers_;
  script_slot::DoorAddRouteLink(d->Id, 1, 2, 1);
  EXPECT_EQ(d->CountRouteLinks(), 1);
}

// A soldier walks a route of five markers 400 apart along x (markers base+0
// .. base+4, each case its own five); the door markers are the ones the case
// flags.  He stands far off the route so that he makes for its point
// `from` and has not yet reached it.
TEST_F(DoorTest, AnAISoldierOnItsRouteOpensTheShutDoorLinkingTheTwoDoorMarkersOfItsLeg) {
  ASSERT_TRUE(LoadRules());
  struct Case {
    const char* what;
    bool player;
    GruntAction action;
    std::vector<int> doorMarkers;  // flagged as door markers
    int linkA, linkB, bothWays;    // the door's route link
    int from, to;                  // the leg: the current point's marker, then the next one's
    std::uint32_t doorFlags;
    bool opens;
  };
  const Case cases[] = {
      {"door markers on both ends of the leg", false, ACTION_FOLLOW_ROUTE, {1, 2}, 1, 2, 1, 1, 2, DOORF_CLOSED, true},
      {"the leg against a one-way link", false, ACTION_FOLLOW_ROUTE, {1, 2}, 1, 2, 0, 2, 1, DOORF_CLOSED, true},
      {"a shutting door turns back", false, ACTION_FOLLOW_ROUTE, {1, 2}, 1, 2, 1, 1, 2,
       DOORF_CLOSED | DOORF_MOVING, true},
      {"a player's soldier", true, ACTION_FOLLOW_ROUTE, {1, 2}, 1, 2, 1, 1, 2, DOORF_CLOSED, false},
      {"not following a route", false, ACTION_HOLD_POSITION, {1, 2}, 1, 2, 1, 1, 2, DOORF_CLOSED, false},
      {"no door markers", false, ACTION_FOLLOW_ROUTE, {}, 1, 2, 1, 1, 2, DOORF_CLOSED, false},
      {"only one end a door marker", false, ACTION_FOLLOW_ROUTE, {2}, 1, 2, 1, 1, 2, DOORF_CLOSED, false},
      {"an open door", false, ACTION_FOLLOW_ROUTE, {1, 2}, 1, 2, 1, 1, 2, 0, false},
      {"the door links other markers", false, ACTION_FOLLOW_ROUTE, {1, 2, 3}, 1, 2, 1, 2, 3, DOORF_CLOSED, false},
      {"a leg that stays on one door marker", false, ACTION_FOLLOW_ROUTE, {1, 2}, 2, 2, 0, 2, 2, DOORF_CLOSED, false},
  };
  constexpr int kPerCase = 5;
  constexpr float kApart = 400.0f;
  const int n = static_cast<int>(std::size(cases));
  markers_.Init(static_cast<std::uint32_t>(kPerCase * n));
  g_RouteMarkerList = &markers_;
  for (int i = 0; i < n; ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    const int base = kPerCase * i;
    const float z = 5000.0f * static_cast<float>(i);
    for (int m = 0; m < kPerCase; ++m)
      markers_.SetPosition(static_cast<std::uint32_t>(base + m), CVector3{kApart * static_cast<float>(m), 0, z});
    for (int m : c.doorMarkers) markers_.GetMarker(static_cast<std::uint32_t>(base + m))->Flags |= RMF_DOOR;
    CHLODoor* d = Make(DoorRecord(false, c.doorFlags & DOORF_CLOSED), {kApart * 1.5f, 0, z});
    ASSERT_TRUE(d->AddRouteLink(base + c.linkA, base + c.linkB, c.bothWays));
    SetTime(1000);
    if (c.doorFlags & DOORF_MOVING) d->SetState(0);  // opening...
    SetTime(1200);
    if (c.doorFlags & DOORF_MOVING) d->SetState(1);  // ...and shutting again
    ASSERT_EQ(d->doorFlags & (DOORF_CLOSED | DOORF_MOVING), c.doorFlags);
    events_.clear();
    CHLOGrunt* s = c.player ? MakePlayerSoldier("SquadRifleman", 0) : MakeSoldier("SquadRifleman", 0);
    ASSERT_NE(s, nullptr);
    s->PlaceAt(CVector3{kApart * static_cast<float>(c.from), 0, z + 1500.0f}, 0.0f, CVector3{}, 0, 1);
    CRoutePath& r = s->routePath;
    r.Reset();
    r.Count = 0;
    for (int p : {c.from, c.to, 4}) {
      r.Points[r.Count] = markers_.GetMarker(static_cast<std::uint32_t>(base + p))->Position;
      r.PointMarkers[r.Count++] = base + p;
    }
    r.Destination = r.Points[r.Count - 1];
    r.State = 1;
    s->order = FOLLOW_ROUTE;
    s->action = c.action;
    GruntThink(s);
    GruntThink(s);  // the next frame asks nothing more of a door now opening
    EXPECT_EQ(r.GetCurrentMarker(), base + c.from) << "still making for the first point of the leg";
    EXPECT_EQ((d->doorFlags & DOORF_CLOSED) == 0, c.opens || c.doorFlags == 0);
    EXPECT_EQ(Codes(d), c.opens ? std::vector<std::uint32_t>{DOOR_OPENING_STARTED} : std::vector<std::uint32_t>{});
  }
  g_LocalPlayers.RemoveAll();
}

TEST_F(DoorTest, AnUnlockedDoorMayOpenByItselfAgain) {
  ASSERT_TRUE(LoadRules());
  ASSERT_NE(MakeSoldier("SquadRifleman", 0), nullptr);
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED), {100, 0, 0});
  UnlockedDoorUpdate(d);
  EXPECT_TRUE(d->IsMoving());
  UnlockedDoorUpdate(nullptr);  // not a door: nothing
}

}  // namespace

namespace {

// A saved game keeps a door's move and pose: an open door saved, then
// closed, comes back open; one saved halfway through its move goes on.
TEST_F(DoorTest, ASavedDoorComesBackInItsPoseAndItsMove) {
  InstallScenerySaveTails();
  CHLODoor* d = Make(DoorRecord(false, DOORF_CLOSED));
  SetTime(0);
  d->SetState(0);
  At(1000, d);
  ASSERT_TRUE(d->IsOpen());
  ByteWriter saved;
  SaveObject(d, saved);
  EXPECT_EQ(saved.Data().size(), SaveRecordSize(HLO_DOOR));
  d->SetState(1);
  At(2000, d);
  ASSERT_TRUE(d->IsClosed());
  ByteReader in(saved.Data().data(), saved.Data().size());
  ASSERT_TRUE(LoadObject(d, in));
  EXPECT_TRUE(d->IsOpen());
  EXPECT_FLOAT_EQ(d->OpenFraction(), 1.0f);
  // Halfway through closing.
  d->SetState(1);
  At(2500, d);
  ByteWriter moving;
  SaveObject(d, moving);
  d->SetState(0);
  At(3000, d);
  ByteReader back(moving.Data().data(), moving.Data().size());
  ASSERT_TRUE(LoadObject(d, back));
  At(2750, d);
  EXPECT_NEAR(d->OpenFraction(), 0.25f, 1e-4f);
  At(3000, d);
  EXPECT_TRUE(d->IsClosed());
  // Loaded at the save's own time (a restore puts the clock back first),
  // the door stands where it stood before any update, and moves on.
  SetTime(2500);
  ByteReader again(moving.Data().data(), moving.Data().size());
  ASSERT_TRUE(LoadObject(d, again));
  EXPECT_NEAR(d->OpenFraction(), 0.5f, 1e-4f);
  At(3000, d);
  EXPECT_TRUE(d->IsClosed());
  // A cut record changes nothing.
  ByteReader cut(moving.Data().data(), moving.Data().size() - 2);
  EXPECT_FALSE(LoadObject(d, cut));
  EXPECT_TRUE(d->IsClosed());
}

}  // namespace
