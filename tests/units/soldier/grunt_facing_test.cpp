// A soldier is drawn facing his heading: the front of the level's soldier
// figure (its chest connector lies ahead of its back connector, its face
// connector ahead of its head), carried into the world by the matrices the
// engine draws him with, points along the heading (heading 0 along +z, 90
// along +x), whichever way he turns, for the level's soldier and for one made
// in play as a multiplayer player's soldier is (turned through the world
// object's direct-rotation flag); a soldier walking faces his way; and what
// his own steps change of his pose (a torso turn, a blend's clip) shows in
// the pose at once.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/text/hash.h"
#include "shell/stats/soldier_stats.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"

namespace {

constexpr int kWalkerId = 100;
// The figure's idles turn the chest and the head a little: well within this.
constexpr float kTolerance = 20.0f;

// The heading (0..360) of the horizontal part of b - a.
float HeadingFromTo(const CVector3& a, const CVector3& b) {
  const float h = std::atan2(b.x - a.x, b.z - a.z) * 57.29578f;
  return h < 0.0f ? h + 360.0f : h;
}

float Apart(float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); }

class GruntFacingTest : public UnitsLevelTest {
 protected:
  void SetUp() override {
    UnitsLevelTest::SetUp();
    if (HasFatalFailure()) return;
    walker_ = Soldier(kWalkerId);
    ASSERT_NE(walker_, nullptr);
  }
  // Where his chest faces and where his face looks, as drawn.
  static void Front(CHLOGrunt* s, float* chest, float* face) {
    CAnimObject* anim = s->GetAnimObject();
    ASSERT_NE(anim, nullptr);
    const int front = anim->FindConnector(HashString("BIP01 RIBCAGE CONNECTOR"));
    const int back = anim->FindConnector(HashString("BIP01 SPINE2 CONNECTOR"));
    const int eyes = anim->FindConnector(HashString("BIP01 FACE CONNECTOR"));
    ASSERT_TRUE(front >= 0 && back >= 0 && eyes >= 0);
    CVector3 c{}, b{}, f{}, head{};
    ASSERT_TRUE(anim->GetConnectorWorldPosition(front, &c));
    ASSERT_TRUE(anim->GetConnectorWorldPosition(back, &b));
    ASSERT_TRUE(anim->GetConnectorWorldPosition(eyes, &f));
    ASSERT_TRUE(anim->GetJointPosition(JOINT_HEAD, &head));
    *chest = HeadingFromTo(b, c);
    *face = HeadingFromTo(head, f);
  }
  CHLOGrunt* walker_ = nullptr;
};

TEST_F(GruntFacingTest, ASoldierIsDrawnFacingHisHeading) {
  CVector3 spot = walker_->GetPosition();
  spot.x += 300.0f;
  CHLOGrunt* made = CHLOGrunt::SpawnSoldier(&HumanStatsTable().Records[0], 0, nullptr, &spot);
  ASSERT_NE(made, nullptr);
  made->SetActive(1);
  ASSERT_NE(made->Flags & HLOF_ROTATE_DIRECT, 0u) << "made as a multiplayer player's soldier is";
  RunFrames(2);
  const struct {
    const char* what;
    CHLOGrunt* soldier;
  } soldiers[] = {{"the level's soldier", walker_}, {"a soldier made in play", made}};
  for (const auto& who : soldiers) {
    SCOPED_TRACE(who.what);
    const CVector3 at = who.soldier->GetPosition();
    for (const float heading : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 270.0f, 300.0f}) {
      SCOPED_TRACE(heading);
      Put(who.soldier, at.x, at.z, heading);
      float chest = 0.0f, face = 0.0f;
      ASSERT_NO_FATAL_FAILURE(Front(who.soldier, &chest, &face));
      EXPECT_LT(Apart(chest, heading), kTolerance) << "his chest faces " << chest;
      EXPECT_LT(Apart(face, heading), kTolerance) << "his face looks to " << face;
    }
  }
}

// Through the level's frames: his own step turns and moves him, the engine's
// animated step poses him; he walks the way he faces.
TEST_F(GruntFacingTest, ASoldierWalkingTowardsPlusXFacesPlusX) {
  const CVector3 at = walker_->GetPosition();
  Put(walker_, at.x, at.z, 90.0f);
  walker_->SetBaseRotation(CVector3{0.0f, 90.0f, 0.0f});
  CVector3 goal = at;
  goal.x += 600.0f;
  ASSERT_EQ(walker_->RouteTo(goal, 0), 1);
  walker_->SetOrder(FOLLOW_ROUTE);
  RunFrames(30);
  const CVector3 now = walker_->GetPosition();
  ASSERT_GT(now.x - at.x, 50.0f) << "he walked towards +x";
  float chest = 0.0f, face = 0.0f;
  ASSERT_NO_FATAL_FAILURE(Front(walker_, &chest, &face));
  (void)face;
  const float walked = HeadingFromTo(at, now);
  // (His head is free to glance about as he goes: his chest shows his way.)
  EXPECT_LT(Apart(chest, walked), kTolerance) << "walking to " << walked << ", his chest faces " << chest;
}

// What his own steps change of his pose shows in it at once: the pose handed
// out after the step is the one worked out afresh.  The torso's turn also in
// a frame in which his head has nothing to do; the placing of a blend's clip
// (a remote soldier's fall) while the body channel blends.
TEST_F(GruntFacingTest, HisOwnStepsShowInHisPoseAtOnce) {
  CAnimObject* anim = walker_->GetAnimObject();
  ASSERT_NE(anim, nullptr);
  const auto pose = [anim] {
    anim->EvaluatePose();
    std::vector<CMatrix> matrices;
    for (int n = 0; anim->GetNodeWorldMatrix(n) != nullptr; ++n) matrices.push_back(*anim->GetNodeWorldMatrix(n));
    return matrices;
  };
  const auto same = [](const std::vector<CMatrix>& a, const std::vector<CMatrix>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t n = 0; n < a.size(); ++n)
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
          if (std::fabs(a[n].m[r][c] - b[n].m[r][c]) > 1e-3f) return false;
    return true;
  };
  struct Step {
    const char* name;
    void (*prepare)(CHLOGrunt* s, CAnimObject* anim);
    void (*take)(CHLOGrunt* s);
  } steps[] = {
      {"the torso turns, the head has nothing to do",
       [](CHLOGrunt* s, CAnimObject*) {
         s->desiredHeadRotation = s->headRotation;
         s->networkTurnFlags = 0;
         CVector3 turned = s->torsoRotation;
         turned.y += 60.0f;
         s->SetDesiredTorsoRotation(turned);
       },
       [](CHLOGrunt* s) { s->TurnTorsoAndHead(); }},
      {"a blend's clip is placed",
       [](CHLOGrunt*, CAnimObject* anim) {
         ASSERT_NE(anim->GetChannelSet(0), nullptr);
         ASSERT_GT(anim->GetChannelSet(0)->KeyCount, 2);
         anim->StartAnim(0, anim->GetChannelSet(0), 0, 1, 3.0f);
         anim->Update(0.1f);  // a third of the way from the pose it left
         ASSERT_NE(anim->GetChannel(0).Blending, 0);
       },
       [](CHLOGrunt* s) {
         const AnimSet* set = s->GetAnimObject()->GetChannelSet(0);
         s->PlaceFullBodyClip(1000.0f * static_cast<float>(set->KeyCount - 1) / set->FrameRate * 0.5f);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.prepare(walker_, anim);
    if (HasFatalFailure()) return;
    const std::vector<CMatrix> before = pose();
    ASSERT_FALSE(before.empty());
    step.take(walker_);
    const std::vector<CMatrix> handedOut = pose();
    anim->InvalidatePose();
    const std::vector<CMatrix> afresh = pose();
    EXPECT_FALSE(same(before, afresh)) << "the step moves his skeleton";
    EXPECT_TRUE(same(handedOut, afresh)) << "the pose after the step is the one it makes";
  }
}

}  // namespace
