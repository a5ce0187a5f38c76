// The soldier's ground fit, collision shape, step-over lift and collision
// move on the units demo level's own ground: its flat floor, the ledge with
// its sheer drop and its face, the steep ramp and the stairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "units/base/unit_types.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/environment/env_instance.h"
#include "world/environment/env_object.h"
#include "world/environment/env_file.h"
#include "world/environment/environment.h"
#include "world/space/movable_objects.h"
#include "world/space/world_hit.h"

namespace {

class GruntGroundTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    ASSERT_TRUE(loaded_);
    ASSERT_NE(g_Environment, nullptr);
    // The biped boxes, as level initialise loads them.
    for (const char* box : {"BipedStandDynBox", "BipedKneelDynBox", "BipedProneDynBox"})
      ASSERT_NE(EnvFileLoadObjectByKind(g_Environment, -1, box), nullptr) << box;
  }
  // A soldier of the side moved to a point, turned to a heading, in a state.
  CHLOGrunt* Put(int side, const CVector3& at, float heading, int state) {
    CHLOGrunt* s = Soldiers(side).front();
    s->Instance->SetPosition(at, true);
    s->CHLO::SetRotation({0.0f, heading, 0.0f});
    s->SetMovementState(state);
    s->bodyTilt[0] = s->bodyTilt[1] = 0.0f;
    for (int i = 0; i < 3; ++i) {
      s->heightProbes[i].Clear();
      s->segmentProbes[i].Clear();
    }
    return s;
  }
  // The height of the world's first surface below a point (from 1000 above),
  // the crawl marker left out wherever a lying body last laid it.
  static float GroundBelow(float x, float z, float from = 1000.0f) {
    CEnvInstance* marker = g_Environment->CrawlBlocker;
    const bool markerOut = marker != nullptr && (marker->Flags & INSTF_DISABLED) == 0;
    if (markerOut) marker->Disable();
    CVector3 at{};
    WorldHit* found = nullptr;
    const int clear = g_Environment->LineOfSight(nullptr, {x, from, z}, {x, -1000.0f, z}, &at, &found, 0, nullptr);
    if (markerOut) marker->Enable();
    return clear != 0 ? -1e9f : at.y;
  }
};

// Frames of the fixture's clock in `seconds`.
int FramesIn(float seconds) { return static_cast<int>(std::lround(seconds / UnitFrameTime())); }

// The first surface a line straight down from 50 above a point meets, and
// what it belongs to (null: nothing within 200 below).
struct CrawlPlateMeeting {
  float y = 0.0f;
  CEnvInstance* instance = nullptr;
};
CrawlPlateMeeting MeetStraightDownForPlate(float x, float y, float z) {
  CrawlPlateMeeting m;
  CVector3 at{};
  WorldHit* hit = nullptr;
  if (g_Environment->LineOfSight(nullptr, {x, y + 50.0f, z}, {x, y - 200.0f, z}, &at, &hit, 0, nullptr) == 0) {
    m.y = at.y;
    m.instance = hit != nullptr ? hit->Instance : nullptr;
  }
  return m;
}

TEST_F(GruntGroundTest, ALyingSoldierIsTiltedToTheGroundAndLaysTheMarkerFlatAndSolidUnderHim) {
  struct Case {
    const char* name;
    CVector3 at;        // y filled from the ground below
    float heading;
    int result;
    bool level;         // tilt (0, 0)
    bool kneels;
  };
  // The ledge: 300 square, 150 high, centred at (1400, 1400); its north
  // face at z 1550.  Heading 180 puts the head 90 north of the soldier.
  const Case cases[] = {
      {"flat floor", {400.0f, 0.0f, 1000.0f}, 0.0f, 1, true, false},
      {"flat floor turned", {400.0f, 0.0f, 1000.0f}, 37.0f, 1, true, false},
      {"head over the ledge's drop", {1400.0f, 0.0f, 1500.0f}, 180.0f, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CVector3 at = c.at;
    at.y = GroundBelow(at.x, at.z);
    CHLOGrunt* s = Put(0, at, c.heading, MS_PRONE);
    s->SetStance(STANCE_CRAWL, 0);
    s->baseStance = STANCE_CRAWL;
    EXPECT_EQ(s->FitBodyToGround(), c.result);
    if (c.level) {
      EXPECT_NEAR(s->bodyTilt[0], 0.0f, 0.01f);
      EXPECT_NEAR(s->bodyTilt[1], 0.0f, 0.01f);
      // The marker lies at the body's centroid, on the floor.
      EXPECT_NEAR(s->markerPosition.y, at.y, 0.5f);
    } else {
      EXPECT_GT(std::fabs(s->bodyTilt[0]) + std::fabs(s->bodyTilt[1]), 5.0f);
    }
    EXPECT_EQ(s->stance == STANCE_KNEEL, c.kneels);
  }

  // Then the think step of a lying soldier whose ground fit finds ground
  // under his head and both feet lays the level's marker plate flat under
  // him, at the fitted points' centroid, and makes it a solid part of his
  // root's collision list, where it stays; a fit that misses ground under a
  // point (the head over the ledge's drop) and a dead body in a standing
  // state (the fit's dead branch, which never gives 1) leave it out.  Where
  // the plate lies, a line straight down meets its top, 2 above the floor,
  // within its 100 square and the floor beyond, while a line across the
  // spot 100 up is clear; and a soldier walking across the spot is carried
  // over its top (it is solid to his collision move, yet only 2 high) and on
  // to the full length of his walk, as on open ground.
  // (In the same run as the fit's cases: the level loads once.)
  {
    CEnvInstance* marker = g_Environment->CrawlBlocker;
    ASSERT_NE(marker, nullptr) << "the level's marker";
    struct Case {
      const char* what;
      CVector3 at;  // y from the ground below
      float heading;
      int state;
      bool dead;
      bool laid;
    };
    const Case cases[] = {
        {"a crawler on the flat floor", {400.0f, 0.0f, 1000.0f}, 37.0f, MS_PRONE, false, true},
        {"his head over the ledge's drop", {1400.0f, 0.0f, 1500.0f}, 180.0f, MS_PRONE, false, false},
        {"a dead body in a standing state", {400.0f, 0.0f, 1000.0f}, 0.0f, MS_STAND, true, false},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CVector3 at = c.at;
      at.y = GroundBelow(at.x, at.z);
      CHLOGrunt* s = Put(1, at, c.heading, c.state);
      s->action = ACTION_DO_NOTHING;
      s->speed = 0.0f;
      if (c.state == MS_PRONE) {
        s->SetStance(STANCE_CRAWL, 0);
        s->baseStance = STANCE_CRAWL;
      }
      if (c.dead) s->health = 0.0f;
      CEnvInstance* root = s->Instance->GetRoot();
      ASSERT_NE(root, nullptr);
      CHLOGrunt::TakeMarkerOutOfTheWay(marker, root);
      ASSERT_NE(marker->Parent, root);
      GruntThink(s);
      EXPECT_EQ(marker->Parent == root, c.laid) << "in the root's collision list";
      EXPECT_EQ((marker->Flags & INSTF_NOT_COLLIDABLE) == 0, c.laid) << "collidable";
      EXPECT_NE(marker->Flags & INSTF_HIDDEN, 0u) << "still unseen";
      if (!c.laid) continue;
      CVector3 placed{};
      marker->GetPosition(&placed);
      EXPECT_NEAR(placed.x, s->markerPosition.x, 0.01f);
      EXPECT_NEAR(placed.y, at.y, 0.5f) << "on the floor";
      EXPECT_NEAR(placed.z, s->markerPosition.z, 0.01f);
      // Flat: its top 2 above the floor anywhere within 30 of its centre (the
      // body's own shape kept out of the way), the floor itself 80 away.
      const bool collidable = s->Instance->SetCollidable(false, true);
      for (float angle : {0.0f, 50.0f, 135.0f, 230.0f, 300.0f}) {
        SCOPED_TRACE(testing::Message() << "at " << angle << " degrees round the centre");
        const float a = angle * 3.14159265f / 180.0f;
        CrawlPlateMeeting inside =
            MeetStraightDownForPlate(placed.x + 30.0f * std::sin(a), at.y, placed.z + 30.0f * std::cos(a));
        EXPECT_EQ(inside.instance, marker);
        EXPECT_NEAR(inside.y, at.y + 2.0f, 0.05f);
        CrawlPlateMeeting beyond =
            MeetStraightDownForPlate(placed.x + 80.0f * std::sin(a), at.y, placed.z + 80.0f * std::cos(a));
        EXPECT_NE(beyond.instance, marker);
        EXPECT_NEAR(beyond.y, at.y, 0.05f);
      }
      s->Instance->SetCollidable(collidable, true);
      // Nor does it stand in anyone's way above the body: a line of sight
      // across the spot at a kneeling man's eye height passes.
      CVector3 seen{};
      WorldHit* across = nullptr;
      EXPECT_NE(g_Environment->LineOfSight(nullptr, {placed.x - 300.0f, at.y + 100.0f, placed.z},
                                           {placed.x + 300.0f, at.y + 100.0f, placed.z}, &seen, &across, 0, nullptr),
                0)
          << "a line across the spot is clear";
      // A walker crosses the spot from 150 west of it at 300 a second for a
      // second: over the plate and on, 150 east of it.
      CHLOGrunt* w = Put(0, {placed.x - 150.0f, at.y, placed.z}, 90.0f, MS_STAND);
      w->moveController.Velocity = {};
      w->moveController.Falling = 0;
      CVector3 walked{placed.x - 150.0f, at.y, placed.z};
      float highest = walked.y;
      for (int frame = 0; frame < FramesIn(1.0f); ++frame) {
        w->moveController.SetVelocity({300.0f, 0.0f, 0.0f});
        w->GroundStep(&walked);
        highest = std::fmax(highest, walked.y);
      }
      EXPECT_NEAR(walked.x, placed.x + 150.0f, 2.0f) << "the plate stops no walker";
      EXPECT_NEAR(walked.z, placed.z, 1.0f);
      EXPECT_NEAR(highest, at.y + 2.0f, 0.05f) << "carried over the plate's top: it is solid to the move";
      EXPECT_NEAR(walked.y, at.y, 0.05f) << "back on the floor beyond it";
      EXPECT_EQ(marker->Parent, root) << "the plate stays";
    }
  }
}

TEST_F(GruntGroundTest, OverTheDropTheHeadIsKeptAtTheFloorLevel) {
  const float top = GroundBelow(1400.0f, 1450.0f);
  ASSERT_NEAR(top, 150.0f, 1.0f) << "the ledge's top";
  CHLOGrunt* s = Put(0, {1400.0f, top, 1500.0f}, 180.0f, MS_PRONE);
  EXPECT_EQ(s->FitBodyToGround(), 0);
  // Head 90 north over the drop (the ground 150 below, past the 75 floor):
  // the fitted points' centroid lies a third of 75 below the top.
  EXPECT_NEAR(s->markerPosition.y, top - 75.0f / 3.0f, 0.5f);
  // The tilt falls towards the head (north): the negated pitch is positive
  // under the rotation convention of the plane angles.
  EXPECT_NE(s->bodyTilt[0], 0.0f);
  EXPECT_NEAR(s->bodyTilt[1], 0.0f, 0.5f);
}

// The body points turn with the soldier as his instance does (heading 0
// along +z, 90 along +x): his head lies 90 behind him, his feet 100 ahead, so
// on flat ground the fitted points' centroid, where the marker plate goes,
// lies 36.67 ahead of him along his heading, whichever way he faces; and at
// the ledge's east face (x 1550) the one facing west has his head over the
// drop (a result of 0), the one facing north lies wholly on the top.
TEST_F(GruntGroundTest, TheBodyPointsTurnWithTheSoldiersHeading) {
  const float floorY = GroundBelow(400.0f, 1000.0f);
  for (float heading : {0.0f, 37.0f, 90.0f, 180.0f, 233.0f, 270.0f}) {
    SCOPED_TRACE(testing::Message() << "heading " << heading);
    CHLOGrunt* s = Put(0, {400.0f, floorY, 1000.0f}, heading, MS_PRONE);
    s->SetStance(STANCE_CRAWL, 0);
    s->baseStance = STANCE_CRAWL;
    EXPECT_EQ(s->FitBodyToGround(), 1);
    const float a = heading * 3.14159265f / 180.0f;
    const float ahead = (200.0f - 90.0f) / 3.0f;
    EXPECT_NEAR(s->markerPosition.x, 400.0f + ahead * std::sin(a), 0.05f);
    EXPECT_NEAR(s->markerPosition.z, 1000.0f + ahead * std::cos(a), 0.05f);
    EXPECT_NEAR(s->markerRotation.y, heading, 0.01f);
  }
  const float top = GroundBelow(1400.0f, 1400.0f);
  ASSERT_NEAR(top, 150.0f, 1.0f) << "the ledge's top";
  struct Case {
    float heading;
    int result;
  };
  for (const Case& c : {Case{270.0f, 0}, Case{0.0f, 1}}) {
    SCOPED_TRACE(testing::Message() << "at the east face, heading " << c.heading);
    CHLOGrunt* s = Put(0, {1500.0f, top, 1400.0f}, c.heading, MS_PRONE);
    s->SetStance(STANCE_CRAWL, 0);
    s->baseStance = STANCE_CRAWL;
    EXPECT_EQ(s->FitBodyToGround(), c.result);
  }
}

TEST_F(GruntGroundTest, OnTheSteepRampALyingSoldierKneelsAndKeepsKneeling) {
  // Find the ramp's middle: the highest of the heights along its axis that
  // is still on the wedge.
  float bestZ = 0.0f, bestY = -1.0f;
  for (float z = 1000.0f; z <= 1600.0f; z += 10.0f) {
    const float y = GroundBelow(600.0f, z);
    if (y > 60.0f && y < 190.0f && std::fabs(y - 125.0f) < std::fabs(bestY - 125.0f)) {
      bestY = y;
      bestZ = z;
    }
  }
  ASSERT_GT(bestY, 0.0f) << "the ramp is in the level";
  CHLOGrunt* s = Put(0, {600.0f, bestY, bestZ}, 0.0f, MS_PRONE);
  s->SetStance(STANCE_CRAWL, 0);
  s->baseStance = STANCE_CRAWL;
  s->FitBodyToGround();
  EXPECT_GT(std::fabs(s->bodyTilt[0]), 35.0f);
  EXPECT_EQ(s->stance, STANCE_KNEEL);
  EXPECT_EQ(s->baseStance, STANCE_KNEEL);
  EXPECT_EQ(s->stanceChanged, 1u);
}

TEST_F(GruntGroundTest, ADeadBodyTakesTheTiltOnlyWithGroundUnderAllThreePoints) {
  // On the floor: level.
  CHLOGrunt* s = Put(1, {0.0f, GroundBelow(400.0f, 1000.0f), 1000.0f}, 0.0f, MS_STAND);
  s->health = 0.0f;
  s->bodyTilt[0] = 7.0f;
  s->bodyTilt[1] = 3.0f;
  EXPECT_EQ(s->FitBodyToGround(), 0);
  EXPECT_NEAR(s->bodyTilt[0], 0.0f, 0.01f);
  EXPECT_NEAR(s->bodyTilt[1], 0.0f, 0.01f);
  // Held 300 above the floor (no ground within 200 below): the tilt stays.
  s = Put(1, {400.0f, 300.0f, 1000.0f}, 0.0f, MS_STAND);
  s->health = 0.0f;
  s->bodyTilt[0] = 7.0f;
  s->bodyTilt[1] = 3.0f;
  EXPECT_EQ(s->FitBodyToGround(), 0);
  EXPECT_EQ(s->bodyTilt[0], 7.0f);
  EXPECT_EQ(s->bodyTilt[1], 3.0f);
}

TEST_F(GruntGroundTest, OnAMovableObjectTheBodyFindsItsGroundThroughTheObjectsZones) {
  // The ledge stands in for a movable object of the ground's zone.
  CEnvInstance* ledge = g_Environment->FindInstanceByName("Ledge");
  ASSERT_NE(ledge, nullptr);
  CHLOGrunt* s = Put(1, {1400.0f, 150.0f, 1400.0f}, 0.0f, MS_STAND);
  ASSERT_NE(s->GroundRoot, nullptr);
  MovableObject movable;
  movable.Body = ledge;
  AddMovableObject(s->GroundRoot, &movable);
  EXPECT_EQ(s->GroundRoot->FindMovableAt({1400.0f, 100.0f, 1400.0f}), &movable);
  EXPECT_EQ(s->GroundRoot->FindMovableAt({1400.0f, 200.0f, 1400.0f}), nullptr) << "above its volume";
  EXPECT_EQ(s->GroundRoot->FindMovableAt({1000.0f, 100.0f, 1400.0f}), nullptr) << "beside it";
  // A dead body lying across the top (its centroid inside the volume):
  // level, through the object's two zones (the world's own here).
  s->Instance->SetPosition({1400.0f, 150.0f, 1400.0f}, true);
  s->health = 0.0f;
  s->bodyTilt[0] = 5.0f;
  s->bodyTilt[1] = 5.0f;
  CVector3 centre{1400.0f, 150.0f, 1400.0f + (90.0f - 200.0f) / -3.0f};
  EXPECT_EQ(s->GroundRoot->FindMovableAt({centre.x, 149.0f, centre.z}), &movable);
  s->FitBodyToGround();
  RemoveMovableObject(&movable);
  EXPECT_EQ(s->GroundRoot->FindMovableAt({1400.0f, 100.0f, 1400.0f}), nullptr);
  EXPECT_NEAR(s->bodyTilt[0], 0.0f, 0.01f);
  EXPECT_NEAR(s->bodyTilt[1], 0.0f, 0.01f);
}

TEST_F(GruntGroundTest, TheCollisionShapeFollowsThePosture) {
  struct Case {
    int side;           // 0 friendly, 1 enemy of the local side
    int state;
    std::uint32_t spheres;
    const char* box;
  };
  const Case cases[] = {
      {0, MS_STAND, 2, "BipedKneelDynBox"}, {0, MS_KNEEL, 2, "BipedKneelDynBox"}, {0, MS_PRONE, 1, "BipedProneDynBox"},
      {1, MS_STAND, 1, "BipedStandDynBox"}, {1, MS_KNEEL, 1, "BipedKneelDynBox"}, {1, MS_PRONE, 1, "BipedProneDynBox"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "side " << c.side << " state " << c.state);
    CHLOGrunt* s = Put(c.side, {400.0f, 0.0f, 1000.0f}, 0.0f, c.state);
    s->moveController.ShapeChanged = 0;
    s->UpdateCollisionShape();
    EXPECT_EQ(s->moveController.SphereCount, c.spheres);
    EXPECT_EQ(s->moveController.ShapeChanged, 1u);
    EXPECT_EQ(s->moveController.Spheres[0].Offset.y, 55.0f);
    EXPECT_EQ(s->moveController.Spheres[0].Radius, 35.0f);
    if (c.spheres == 2) {
      EXPECT_EQ(s->moveController.Spheres[1].Offset.y, 125.0f);
      EXPECT_EQ(s->moveController.Spheres[1].Radius, 35.0f);
    }
    ASSERT_NE(s->Instance->DynamicBox, nullptr);
    EXPECT_EQ(s->Instance->DynamicBox, g_Environment->FindObjectByName(c.box));
  }
}

TEST_F(GruntGroundTest, ABlockedWalkerGetsALiftOnlyWhereTheWayIsFreeAtHipHeightAndAtMostEverySecondCall) {
  // In front of the stairs' first step (20 high, its south face at z 980):
  // free at hip height.
  CHLOGrunt* s = Put(0, {1000.0f, 0.0f, 940.0f}, 0.0f, MS_WALK);
  s->moveController.GroundWord = 1;
  s->moveController.Target = {0.0f, 0.0f, 0.0f};
  s->stepOverPending = 0;
  std::vector<std::uint32_t> pending;
  for (int call = 0; call < 6; ++call) {
    s->TryStepOver({0.0f, 0.0f, 1.0f});
    pending.push_back(s->stepOverPending);
    if (s->moveController.Target.y != 0.0f) {
      EXPECT_EQ(s->moveController.Target.y, 400.0f);
      s->moveController.Target.y = 0.0f;  // the ground step spends the lift
    }
  }
  EXPECT_EQ(pending, (std::vector<std::uint32_t>{1, 0, 1, 0, 1, 0}));

  // Against the ledge's south face (150 high, at z 1250): no lift.
  s = Put(0, {1400.0f, 0.0f, 1200.0f}, 0.0f, MS_WALK);
  s->moveController.GroundWord = 1;
  s->moveController.Target = {0.0f, 0.0f, 0.0f};
  s->stepOverPending = 0;
  s->TryStepOver({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(s->stepOverPending, 0u);
  EXPECT_EQ(s->moveController.Target.y, 0.0f);

  // Off the ground (no contact), nothing happens at all.
  s->moveController.GroundWord = 0;
  s->stepOverPending = 1;
  s->TryStepOver({0.0f, 0.0f, 1.0f});
  EXPECT_EQ(s->stepOverPending, 1u);
}

// The think step's collision move, a soldier walking at 300 a second along
// a heading for a second (its own move, as the think step hands it the
// velocity of its walk): open ground lets it go the whole way, the ledge's
// face (z 1250) stops it a sphere's radius short, a slanting walk slides
// along the face.  The feet keep to the ground: a walker that starts above
// the floor settles on it, and one that walks off the ledge's north edge
// (its top 150 up) falls to the floor and lands with the height fallen.
TEST_F(GruntGroundTest, TheCollisionMoveStopsAWalkerAtTheLedgesFaceAndSlidesItAlong) {
  ASSERT_GT(UnitFrameTime(), 0.0f);
  struct Case {
    const char* what;
    CVector3 from;
    CVector3 velocity;
    CVector3 expected;  // where it ends
    float landing;      // the landing value told to the soldier (0: none)
  } cases[] = {
      {"along the open ground", {0.0f, 0.0f, 600.0f}, {300.0f, 0.0f, 0.0f}, {300.0f, 0.0f, 600.0f}, 0.0f},
      {"into the ledge's face", {1400.0f, 0.0f, 1100.0f}, {0.0f, 0.0f, 300.0f}, {1400.0f, 0.0f, 1215.0f}, 0.0f},
      {"slanting into the face: it slides east", {1300.0f, 0.0f, 1100.0f}, {150.0f, 0.0f, 260.0f},
       {1450.0f, 0.0f, 1215.0f}, 0.0f},
      {"20 above the open ground: it stands on it", {0.0f, 20.0f, 600.0f}, {300.0f, 0.0f, 0.0f},
       {300.0f, 0.0f, 600.0f}, 0.0f},
      {"off the ledge's north edge: it falls to the floor", {1400.0f, 150.0f, 1450.0f}, {0.0f, 0.0f, 300.0f},
       {1400.0f, 0.0f, 1750.0f}, 150.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHLOGrunt* s = Put(1, c.from, 0.0f, MS_STAND);
    s->moveController.Velocity = {};
    s->moveController.Falling = 0;
    s->lastLandingValue = 0.0f;
    CVector3 at = c.from;
    for (int frame = 0; frame < FramesIn(1.0f); ++frame) {
      s->moveController.SetVelocity(c.velocity);
      s->GroundStep(&at);
    }
    EXPECT_NEAR(at.x, c.expected.x, 2.0f);
    EXPECT_NEAR(at.y, c.expected.y, 0.01f);
    EXPECT_NEAR(at.z, c.expected.z, 1.0f);
    EXPECT_NEAR(s->lastLandingValue, c.landing, 1.0f);
  }
}

// Scripted placement: the soldier stands `distance` from the point on the
// side away from the rotation's facing, turned to it, on the ground below;
// the on-ground form moves him only when ground lies within 20 below the new
// point, and leaves him where he was otherwise.
TEST_F(GruntGroundTest, APlacementStandsTheSoldierBehindThePointAndOnGroundOnlyWithTwentyBelow) {
  CHLOGrunt* s = Put(0, {0.0f, 0.0f, 600.0f}, 0.0f, MS_STAND);
  // Facing east (90), "behind" is 100 to the west.
  s->PlaceAt({400.0f, 0.0f, 1000.0f}, 100.0f, {0.0f, 90.0f, 0.0f}, 0, 0);
  CVector3 at = s->GetPosition();
  EXPECT_NEAR(at.x, 300.0f, 0.01f);
  EXPECT_NEAR(at.z, 1000.0f, 0.01f);
  EXPECT_NEAR(at.y, GroundBelow(300.0f, 1000.0f), 0.5f);
  CVector3 rotation{};
  s->CHLO::GetRotation(rotation);
  EXPECT_NEAR(rotation.y, 90.0f, 0.01f);

  struct Case {
    const char* what;
    CVector3 point;  // y over the ground below it
    bool placed;
  };
  const Case cases[] = {
      {"10 over the open ground", {600.0f, 10.0f, 600.0f}, true},
      {"19 over the open ground", {200.0f, 19.0f, 600.0f}, true},
      {"30 over the open ground", {-200.0f, 30.0f, 600.0f}, false},
      {"5 over the ledge's top", {1400.0f, 5.0f, 1400.0f}, true},
      {"60 over the floor beside the ledge", {1400.0f, 60.0f, 1700.0f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(0, {0.0f, 0.0f, 600.0f}, 0.0f, MS_STAND);
    const CVector3 before = s->GetPosition();
    const CVector3 point{c.point.x, GroundBelow(c.point.x, c.point.z) + c.point.y, c.point.z};
    EXPECT_EQ(s->PlaceAtOnGround(point, 0.0f, {0.0f, 180.0f, 0.0f}, 0, 0), c.placed ? 1 : 0);
    at = s->GetPosition();
    if (c.placed) {
      EXPECT_NEAR(at.x, c.point.x, 0.01f);
      EXPECT_NEAR(at.z, c.point.z, 0.01f);
      EXPECT_NEAR(at.y, GroundBelow(c.point.x, c.point.z), 0.5f) << "on the ground";
    } else {
      EXPECT_EQ(at.x, before.x);
      EXPECT_EQ(at.z, before.z);
    }
  }
}

}  // namespace
