// The squad's patrol on the units level, headless: the level loaded as the
// program loads it, run at the fixed 33 ms frame with a fixed seed for the
// time its scenario description gives, while a trace of the squad (each
// soldier's position, order and action every 100 ms, and the mission events
// 8 and 9 its leader raises) is written to a file; the test then reads the
// file and checks the scenario's figures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/maths/random_tables.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/door/door.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/environment/env_waypoints.h"
#include "world/objects/chlo_manager.h"
#include "world/routes/route_marker.h"

namespace {

// name -> numbers, from the scenario file.
std::map<std::string, std::vector<float>> ReadScenario(const std::string& path) {
  std::map<std::string, std::vector<float>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name;
    words >> name;
    float v = 0.0f;
    while (words >> v) out[name].push_back(v);
  }
  return out;
}

std::FILE* g_traceFile = nullptr;
// An event line: time, code, the unit, the waypoint (-1 for event 9) and
// where the unit stood when it raised the event.
void TraceEvent(std::uint32_t code, std::uint32_t* block, int words) {
  if (g_traceFile == nullptr || (code != MEV_WAYPOINT_REACHED && code != MEV_WAYPOINTS_ENDED)) return;
  const int id = static_cast<int>(block[0]);
  CHLO* unit = g_HLOManager != nullptr ? g_HLOManager->GetObjectById(id) : nullptr;
  const CVector3 at = unit != nullptr ? unit->GetPosition() : CVector3{};
  std::fprintf(g_traceFile, "event %u %u %d %d %.0f %.0f\n", UnitGameTime(), code, id,
               words > 1 ? static_cast<int>(block[1]) : -1, at.x, at.z);
}

struct TraceLine {
  std::uint32_t time = 0;
  int id = 0;
  float x = 0, z = 0;
  int order = 0, action = 0;
  float slotX = 0, slotZ = 0;  // the formation position it was sent to
  int doorShut = 0;            // the patrol's door shut (closed or closing) at that time
};

// The door in the wall across the patrol: the wall runs north-south at x -100
// with the doorway from z 1040 to 1160; the door marker either side of it.
constexpr int kPatrolDoorId = 713;
constexpr int kPatrolDoorMarkers[2] = {95, 96};
constexpr float kDoorwayX = -100.0f, kDoorwayMinZ = 1040.0f, kDoorwayMaxZ = 1160.0f;

class UnitsLevelSquadTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    scenario_ = ReadScenario(std::string(UNITS_SCENARIO_DIR) + "squad_patrol.txt");
    ASSERT_FALSE(scenario_.empty()) << "the scenario description";
    SeedRandomTables(static_cast<std::uint32_t>(Value("seed")));
    if (Value("at_peace") != 0.0f) SetSidesHostile(0, 1, false);
    if (Value("link_squads") != 0.0f) LinkWaypointSquads();
    for (CHLOGrunt* s : Soldiers(0))
      if (s->statsNumber == 0 && s->Side == 0) leader_ = s;
    ASSERT_NE(leader_, nullptr);
    squad_.push_back(leader_);
    for (CHLOGrunt* s : Soldiers(0))
      if (s->GetLeader() == leader_) squad_.push_back(s);
    tracePath_ = (std::filesystem::temp_directory_path() / "squad_patrol_trace.txt").string();
    // What the level's plug-in does at its start: the door joins the two door
    // markers of its doorway while it stands open.
    door_ = FindDoorById(kPatrolDoorId);
    ASSERT_NE(door_, nullptr);
    ASSERT_NE(g_RouteMarkerList, nullptr);
    std::vector<int> doorMarkers;
    for (std::uint32_t i = 0; i < g_RouteMarkerList->Count; ++i)
      if (g_RouteMarkerList->GetMarker(i)->Flags & RMF_DOOR) doorMarkers.push_back(static_cast<int>(i));
    ASSERT_EQ(doorMarkers, (std::vector<int>{kPatrolDoorMarkers[0], kPatrolDoorMarkers[1]}));
    ASSERT_TRUE(door_->AddRouteLink(kPatrolDoorMarkers[0], kPatrolDoorMarkers[1], 1));
  }
  void TearDown() override {
    SetUnitEventHandler(nullptr);
    g_traceFile = nullptr;
    UnitsLevelTest::TearDown();
  }
  float Value(const char* name) const {
    auto it = scenario_.find(name);
    return it == scenario_.end() || it->second.empty() ? 0.0f : it->second[0];
  }
  // Runs the level for the seconds given, writing the trace.
  void Run(float seconds) {
    g_traceFile = std::fopen(tracePath_.c_str(), "w");
    ASSERT_NE(g_traceFile, nullptr);
    SetUnitEventHandler(TraceEvent);
    const std::uint32_t step = static_cast<std::uint32_t>(Value("trace_ms"));
    const std::uint32_t start = UnitGameTime();
    std::uint32_t nextTrace = start;
    while (UnitGameTime() - start < static_cast<std::uint32_t>(seconds * 1000.0f)) {
      RunFrames(1);
      if (UnitGameTime() < nextTrace) continue;
      nextTrace += step;
      for (CHLOGrunt* s : squad_) {
        const CVector3 p = s->GetPosition();
        const CVector3 f = s->formationPosition;
        std::fprintf(g_traceFile, "soldier %u %d %.1f %.1f %d %d %.1f %.1f %d\n", UnitGameTime(), s->Id, p.x, p.z,
                     s->order, s->action, f.x, f.z, door_->IsOpen() ? 0 : 1);
      }
    }
    SetUnitEventHandler(nullptr);
    std::fclose(g_traceFile);
    g_traceFile = nullptr;
  }
  // The trace read back.
  void Read(std::vector<TraceLine>* lines, std::vector<std::vector<int>>* events) {
    std::ifstream in(tracePath_);
    std::string word;
    while (in >> word) {
      if (word == "soldier") {
        TraceLine t;
        in >> t.time >> t.id >> t.x >> t.z >> t.order >> t.action >> t.slotX >> t.slotZ >> t.doorShut;
        lines->push_back(t);
      } else if (word == "event") {
        int time = 0, code = 0, id = 0, wp = 0, x = 0, z = 0;
        in >> time >> code >> id >> wp >> x >> z;
        events->push_back({time, code, id, wp, x, z});
      }
    }
  }
  std::map<std::string, std::vector<float>> scenario_;
  CHLOGrunt* leader_ = nullptr;
  CHLODoor* door_ = nullptr;
  std::vector<CHLOGrunt*> squad_;
  std::string tracePath_;
};

float Between(const TraceLine& a, const TraceLine& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(UnitsLevelSquadTest, TheLeaderWalksItsWaypointsAndTheFollowersKeepFormation) {
  ASSERT_EQ(squad_.size(), 4u) << "a leader and three followers";
  Run(Value("seconds"));
  std::vector<TraceLine> lines;
  std::vector<std::vector<int>> events;
  Read(&lines, &events);
  ASSERT_FALSE(lines.empty());

  // Events 8 at each waypoint in order, within the arrival radius; event 9 once.
  std::vector<int> reached;
  int ends = 0;
  ASSERT_NE(g_EnvWaypoints, nullptr);
  for (const auto& e : events) {
    if (e[2] != leader_->Id) continue;
    if (e[1] == static_cast<int>(MEV_WAYPOINT_REACHED)) {
      reached.push_back(e[3]);
      const CVector3 wp = g_EnvWaypoints->GetWaypointPosition(e[3]);
      EXPECT_LE(std::hypot(static_cast<float>(e[4]) - wp.x, static_cast<float>(e[5]) - wp.z), Value("arrival") + 1.0f)
          << "waypoint " << e[3] << " reached from (" << e[4] << ", " << e[5] << ")";
    }
    if (e[1] == static_cast<int>(MEV_WAYPOINTS_ENDED)) ++ends;
  }
  std::vector<int> expected;
  for (float w : scenario_["waypoints"]) expected.push_back(static_cast<int>(w));
  EXPECT_EQ(reached, expected);
  EXPECT_EQ(ends, 1);

  // By trace time: the leader's line and its followers'.
  std::map<std::uint32_t, std::vector<TraceLine>> byTime;
  for (const TraceLine& t : lines) byTime[t.time].push_back(t);
  float worstStray = 0.0f;
  std::uint32_t stillSince = 0;
  bool checkedStill = false;
  for (const auto& [time, group] : byTime) {
    const TraceLine* lead = nullptr;
    for (const TraceLine& t : group)
      if (t.id == leader_->Id) lead = &t;
    ASSERT_NE(lead, nullptr);
    if (lead->action == ACTION_FOLLOW_WAYPOINTS) {
      stillSince = 0;
      for (const TraceLine& t : group)
        if (&t != lead) {
          worstStray = std::max(worstStray, Between(t, *lead));
        }
    } else if (stillSince == 0 && !reached.empty()) {
      stillSince = time;
    }
    if (stillSince != 0 && time - stillSince >= static_cast<std::uint32_t>(Value("still_ms"))) checkedStill = true;
  }
  std::printf("squad patrol: worst follower distance from the walking leader %.1f\n", worstStray);
  EXPECT_LT(worstStray, Value("stray_limit"));
  ASSERT_TRUE(checkedStill) << "the leader stood still long enough";
  for (std::size_t i = 1; i < squad_.size(); ++i) {
    const CVector3 p = squad_[i]->GetPosition();
    const CVector3 f = squad_[i]->formationPosition;
    EXPECT_LT(std::hypot(p.x - f.x, p.z - f.z), Value("slot_reach")) << "follower " << i;
    EXPECT_EQ(squad_[i]->order, FOLLOW_LEADER);
  }
  // The door on the patrol: shut at the start, open once the first soldier
  // comes to it; the squad passes its doorway westward (each soldier crosses
  // the wall's line inside the doorway; each walks at his own pace, so a
  // faster one may close on the one ahead, but never more than two are in
  // the doorway at once) and re-forms beyond it.
  ASSERT_EQ(byTime.begin()->second.front().doorShut, 1) << "the door stands shut at the start";
  std::map<int, std::uint32_t> crossedAt;
  std::map<int, const TraceLine*> last;
  int mostInDoorway = 0;
  for (const auto& [time, group] : byTime) {
    int inDoorway = 0;
    for (const TraceLine& t : group) {
      const bool inside = std::fabs(t.x - kDoorwayX) < 40.0f && t.z > kDoorwayMinZ && t.z < kDoorwayMaxZ;
      inDoorway += inside ? 1 : 0;
      const TraceLine* before = last[t.id];
      last[t.id] = &t;
      if (before == nullptr || crossedAt.count(t.id) != 0 || before->x <= kDoorwayX || t.x > kDoorwayX) continue;
      const float z = before->z + (t.z - before->z) * (kDoorwayX - before->x) / (t.x - before->x);
      EXPECT_GT(z, kDoorwayMinZ) << "soldier " << t.id << " crossed the wall's line south of the doorway";
      EXPECT_LT(z, kDoorwayMaxZ) << "soldier " << t.id << " crossed the wall's line north of the doorway";
      EXPECT_EQ(before->doorShut, 0) << "soldier " << t.id << " passed the doorway with the door shut";
      crossedAt[t.id] = time;
    }
    mostInDoorway = std::max(mostInDoorway, inDoorway);
  }
  for (const auto& [id, time] : crossedAt) std::printf("squad patrol: soldier %d through the doorway at %u ms\n", id, time);
  EXPECT_EQ(crossedAt.size(), squad_.size()) << "every soldier passes the doorway";
  EXPECT_GE(mostInDoorway, 1);
  EXPECT_LE(mostInDoorway, 2) << "the squad crowds the doorway";
  // Beyond the door: while the leader waits at the waypoint past it, the
  // followers come through and re-form about him: within door_reform_ms of
  // his arrival there is a moment when each follower stands west of the wall
  // within slot_reach of its formation position.
  std::uint32_t arrived = 0;
  for (const auto& e : events)
    if (e[2] == leader_->Id && e[1] == static_cast<int>(MEV_WAYPOINT_REACHED) &&
        e[3] == static_cast<int>(Value("door_waypoint")))
      arrived = static_cast<std::uint32_t>(e[0]);
  ASSERT_NE(arrived, 0u) << "the leader reached the waypoint beyond the door";
  std::uint32_t reformedAt = 0;
  for (auto it = byTime.lower_bound(arrived);
       it != byTime.end() && it->first <= arrived + static_cast<std::uint32_t>(Value("door_reform_ms")) && reformedAt == 0;
       ++it) {
    bool all = true;
    for (const TraceLine& t : it->second)
      if (t.id != leader_->Id)
        all = all && t.x < kDoorwayX && std::hypot(t.x - t.slotX, t.z - t.slotZ) < Value("slot_reach");
    if (all) reformedAt = it->first;
  }
  EXPECT_NE(reformedAt, 0u) << "the followers re-form beyond the door";
  if (reformedAt != 0) std::printf("squad patrol: re-formed beyond the door %u ms after the leader\n", reformedAt - arrived);

  // The trace names nothing but the squad.
  for (const TraceLine& t : lines) {
    bool known = false;
    for (CHLOGrunt* s : squad_) known |= s->Id == t.id;
    EXPECT_TRUE(known);
  }
}

TEST_F(UnitsLevelSquadTest, UnderHoldPositionTheSquadStaysPut) {
  leader_->SetOrder(HOLD_POSITION);
  std::vector<CVector3> start;
  for (CHLOGrunt* s : squad_) start.push_back(s->GetPosition());
  Run(Value("hold_seconds"));
  std::vector<TraceLine> lines;
  std::vector<std::vector<int>> events;
  Read(&lines, &events);
  float worst = 0.0f;
  for (const TraceLine& t : lines)
    for (std::size_t i = 0; i < squad_.size(); ++i)
      if (squad_[i]->Id == t.id) worst = std::max(worst, std::hypot(t.x - start[i].x, t.z - start[i].z));
  EXPECT_LT(worst, Value("hold_reach"));
  // No waypoint event of the squad (the level's patrol jeep goes on round its loop).
  int squadEvents = 0;
  for (const auto& e : events)
    for (CHLOGrunt* s : squad_) squadEvents += e[2] == s->Id ? 1 : 0;
  EXPECT_EQ(squadEvents, 0);
}

}  // namespace
