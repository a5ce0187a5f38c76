// The soldiers breathe on the units level: every soldier's skeleton carries
// the ribcage oscillator from his making, and as the frames draw him his
// ribcage connector moves out and back with his breathing, at the rate his
// breathing step sets: a soldier who has been on the move for seconds
// breathes far faster than one who stood still.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/device/render.h"
#include "render/geometry/camera.h"
#include "shell/frame/level_view.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_types.h"
#include "units/soldier/grunt.h"
#include "units/units_level_fixture.h"
#include "world/animation/anim_object.h"
#include "world/engine.h"

namespace {

constexpr float kLookDown = 90.0f;
constexpr int kSixSecondsOfFrames = 182;  // 33 ms each
constexpr int kDrawnFrames = 80;          // more than one breath at the slowest rate

// What the draws of one soldier showed.
struct Breaths {
  float meanPhaseStep = 0.0f;  // degrees per drawn frame
  float largest = 0.0f;        // the largest ribcage offset seen
  int still = 0;               // frames whose offset was zero (the wave's ten degrees below zero)
  int out = 0;                 // frames whose offset was not
  int offsetsOffTheirPhase = 0;
};

class BreathingLevelTest : public UnitsLevelTest {
 protected:
  // Runs `frames` frames of the level, drawing each from 4 m over `s`.
  Breaths DrawOver(CHLOGrunt* s, int frames) {
    Breaths b;
    CAnimObject* anim = s->GetAnimObject();
    const RibcageOscillator* r = anim->GetRibcage();
    float stepped = 0.0f;
    for (int f = 0; f < frames; ++f) {
      RunFrames(1);
      const CVector3 at = s->GetPosition();
      g_MainCamera->SetView({at.x, at.y + 400.0f, at.z}, {kLookDown, 0.0f, 0.0f});
      g_MainCamera->UpdateFrustum();
      const float before = r->Phase;
      DrawLevelFrame();
      g_Render->EndScene();
      float step = r->Phase - before;
      if (step < 0.0f) step += r->PeriodExtra + 180.0f;
      stepped += step;
      // The node's model matrix is the posed one moved by the offset.
      const CMatrix* m = anim->GetNodeModelMatrix(r->NodeIndex);
      const CVector3 moved{m->m[3][0] - r->Matrix.m[3][0], m->m[3][1] - r->Matrix.m[3][1],
                           m->m[3][2] - r->Matrix.m[3][2]};
      const float length = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
      b.largest = std::max(b.largest, length);
      const float wave = std::sin(r->Phase * 3.14159265f / 180.0f);
      if (length < 1e-4f) {
        ++b.still;
        if (wave > 0.05f) ++b.offsetsOffTheirPhase;
      } else {
        ++b.out;
        if (wave < 0.0f) ++b.offsetsOffTheirPhase;
      }
    }
    b.meanPhaseStep = stepped / static_cast<float>(frames);
    return b;
  }
};

TEST_F(BreathingLevelTest, ARibcageMovesWithHisBreathingAndFasterAfterRunning) {
  ASSERT_TRUE(loaded_);
  ASSERT_NE(g_MainCamera, nullptr);
  ASSERT_NE(g_Render, nullptr);
  // At peace, so that nobody fights or lies down.
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) SetSidesHostile(a, b, false);

  // Every soldier's skeleton has the ribcage connector, and with it the oscillator.
  const std::vector<CHLOGrunt*> all = Soldiers();
  ASSERT_FALSE(all.empty());
  for (CHLOGrunt* s : all) {
    ASSERT_NE(s->GetAnimObject(), nullptr);
    const RibcageOscillator* r = s->GetAnimObject()->GetRibcage();
    ASSERT_NE(r, nullptr) << "soldier " << s->Id << " has no ribcage oscillator";
    EXPECT_GE(r->NodeIndex, 0);
  }

  // One of the squad stands still; the guards walk their rounds.
  std::vector<CHLOGrunt*> squad = Soldiers(0);
  ASSERT_FALSE(squad.empty());
  CHLOGrunt* still = squad.front();
  still->SetOrder(HOLD_POSITION);
  WakeObject(still);
  RunFrames(kSixSecondsOfFrames);
  CHLOGrunt* runner = nullptr;
  for (CHLOGrunt* s : all)
    if (s != still && (runner == nullptr || s->breathLoad > runner->breathLoad)) runner = s;
  ASSERT_NE(runner, nullptr);
  ASSERT_LT(still->breathLoad, 0.5f) << "he stood still";
  ASSERT_GE(runner->breathLoad, 3.0f) << "nobody has been on the move for three seconds";

  const Breaths rest = DrawOver(still, kDrawnFrames);
  const Breaths quick = DrawOver(runner, kDrawnFrames);
  for (const Breaths* b : {&rest, &quick}) {
    SCOPED_TRACE(b == &rest ? "standing soldier" : "soldier on the move");
    EXPECT_GT(b->out, 5) << "the ribcage moves out";
    EXPECT_GE(b->still, 1) << "and comes back (for the last ten degrees of each breath)";
    EXPECT_EQ(b->offsetsOffTheirPhase, 0) << "out on the rising half of the wave only";
    EXPECT_GT(b->largest, 0.5f);
  }
  // The phase steps by the frame time times the rate the breathing set.
  EXPECT_NEAR(rest.meanPhaseStep, 0.033f * still->breathRate, 0.033f * still->breathRate * 0.1f);
  EXPECT_NEAR(quick.meanPhaseStep, 0.033f * runner->breathRate, 0.033f * runner->breathRate * 0.1f);
  EXPECT_GT(quick.meanPhaseStep, rest.meanPhaseStep * 1.5f) << "faster after running";
  // Deeper too: the depth grows with the load.
  EXPECT_GT(quick.largest, rest.largest * 1.2f);
}

}  // namespace
