// Where the radar puts a unit's dot: the distance squeezed by a sine of the
// squared range share, the map turned with the soldier's heading.
#include "menus/overlays/radar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

CVector3 At(float x, float y, float z) {
  CVector3 v{};
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

TEST(RadarDot, TheRadiusFollowsTheSquaredShareOfTheRange) {
  float dx = 0.0f, dy = 0.0f;
  // At 0.7 of the range: sin(0.49 x pi / 2) x 40, about 27.8 pixels.
  ASSERT_TRUE(RadarDotOffset(At(0.0f, 0.0f, 700.0f), 0.0f, 1000.0f, 40.0f, &dx, &dy));
  EXPECT_NEAR(dx, 0.0f, 1e-4f);
  EXPECT_NEAR(-dy, std::sin(0.49f * kPi / 2.0f) * 40.0f, 1e-3f);
  EXPECT_NEAR(-dy, 27.8f, 0.05f);
  // Exactly at the range, or beyond, nothing is drawn.
  EXPECT_FALSE(RadarDotOffset(At(0.0f, 0.0f, 1000.0f), 0.0f, 1000.0f, 40.0f, &dx, &dy));
  EXPECT_FALSE(RadarDotOffset(At(800.0f, 0.0f, 800.0f), 0.0f, 1000.0f, 40.0f, &dx, &dy));
  // A range of 0 draws nothing and divides by nothing.
  EXPECT_FALSE(RadarDotOffset(At(1.0f, 0.0f, 1.0f), 0.0f, 0.0f, 40.0f, &dx, &dy));
  // A unit on the soldier's own spot sits on the centre.
  ASSERT_TRUE(RadarDotOffset(At(0.0f, 0.0f, 0.0f), 0.0f, 1000.0f, 40.0f, &dx, &dy));
  EXPECT_EQ(dx, 0.0f);
  EXPECT_EQ(dy, 0.0f);
}

TEST(RadarDot, AUnitAtAPositionThatIsNotANumberGetsNoDot) {
  const float nan = std::nanf("");
  const float inf = INFINITY;
  struct Case {
    CVector3 delta;
    float heading;
  };
  for (const Case& c : {Case{At(nan, 0.0f, 10.0f), 0.0f}, Case{At(10.0f, nan, 10.0f), 0.0f},
                        Case{At(10.0f, 0.0f, nan), 0.0f}, Case{At(inf, 0.0f, 10.0f), 0.0f},
                        Case{At(-inf, 0.0f, -inf), 0.0f}, Case{At(10.0f, 0.0f, 10.0f), nan},
                        Case{At(10.0f, 0.0f, 10.0f), inf}}) {
    SCOPED_TRACE(testing::Message() << c.delta.x << "," << c.delta.y << "," << c.delta.z << " h " << c.heading);
    float dx = 7.0f, dy = 7.0f;
    EXPECT_FALSE(RadarDotOffset(c.delta, c.heading, 1000.0f, 40.0f, &dx, &dy));
    EXPECT_EQ(dx, 7.0f);
    EXPECT_EQ(dy, 7.0f);
  }
}

TEST(RadarDot, WhatLiesAheadOfTheSoldierIsAlwaysUp) {
  // The soldier faces along (sin h, cos h); a unit 500 ahead shows straight
  // up whatever the heading, one to the soldier's right to the right.
  for (float h : {0.0f, 90.0f, 180.0f, 270.0f, -90.0f, 450.0f, 33.0f}) {
    SCOPED_TRACE(h);
    const float a = h * kPi / 180.0f;
    float dx = 0.0f, dy = 0.0f;
    ASSERT_TRUE(RadarDotOffset(At(std::sin(a) * 500.0f, 0.0f, std::cos(a) * 500.0f), h, 1000.0f, 40.0f, &dx, &dy));
    EXPECT_NEAR(dx, 0.0f, 1e-3f);
    EXPECT_LT(dy, 0.0f);
    ASSERT_TRUE(RadarDotOffset(At(std::cos(a) * 500.0f, 0.0f, -std::sin(a) * 500.0f), h, 1000.0f, 40.0f, &dx, &dy));
    EXPECT_GT(dx, 0.0f);
    EXPECT_NEAR(dy, 0.0f, 1e-3f);
  }
}

}  // namespace
