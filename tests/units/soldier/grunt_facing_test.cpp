// A soldier is drawn facing his heading: the front of the level's soldier
// figure (its chest connector lies ahead of its back connector, its face
// connector ahead of its head), carried into the world by the matrices the
// engine draws him with, points along the heading (heading 0 along +z, 90
// along +x), whichever way he turns; and a soldier walking faces his way.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/text/hash.h"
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
    anim_ = walker_->GetAnimObject();
    ASSERT_NE(anim_, nullptr);
    chest_ = anim_->FindConnector(HashString("BIP01 RIBCAGE CONNECTOR"));
    back_ = anim_->FindConnector(HashString("BIP01 SPINE2 CONNECTOR"));
    face_ = anim_->FindConnector(HashString("BIP01 FACE CONNECTOR"));
    ASSERT_TRUE(chest_ >= 0 && back_ >= 0 && face_ >= 0);
  }
  // Where his chest faces and where his face looks, as drawn.
  void Front(float* chest, float* face) {
    CVector3 c{}, b{}, f{}, head{};
    ASSERT_TRUE(anim_->GetConnectorWorldPosition(chest_, &c));
    ASSERT_TRUE(anim_->GetConnectorWorldPosition(back_, &b));
    ASSERT_TRUE(anim_->GetConnectorWorldPosition(face_, &f));
    ASSERT_TRUE(anim_->GetJointPosition(JOINT_HEAD, &head));
    *chest = HeadingFromTo(b, c);
    *face = HeadingFromTo(head, f);
  }
  CHLOGrunt* walker_ = nullptr;
  CAnimObject* anim_ = nullptr;
  int chest_ = -1, back_ = -1, face_ = -1;
};

TEST_F(GruntFacingTest, ASoldierIsDrawnFacingHisHeading) {
  const CVector3 at = walker_->GetPosition();
  for (const float heading : {0.0f, 45.0f, 90.0f, 135.0f, 180.0f, 270.0f, 300.0f}) {
    SCOPED_TRACE(heading);
    Put(walker_, at.x, at.z, heading);
    float chest = 0.0f, face = 0.0f;
    ASSERT_NO_FATAL_FAILURE(Front(&chest, &face));
    EXPECT_LT(Apart(chest, heading), kTolerance) << "his chest faces " << chest;
    EXPECT_LT(Apart(face, heading), kTolerance) << "his face looks to " << face;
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
  ASSERT_NO_FATAL_FAILURE(Front(&chest, &face));
  (void)face;
  const float walked = HeadingFromTo(at, now);
  // (His head is free to glance about as he goes: his chest shows his way.)
  EXPECT_LT(Apart(chest, walked), kTolerance) << "walking to " << walked << ", his chest faces " << chest;
}

}  // namespace
