// What the engine does once the game's start-up and level start connect it,
// seen through the whole program on the units level: the yard lamp switches
// with the hour and a light's colour fades over game time; a broken crate's
// debris is drawn; a lit particle takes the scene's light; a particle past
// the far distance is not queued; the helicopter's rotor turns; the loading
// bar rises while the level's object files load; the mission script's
// screen tint and the pause's overlay transition show on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/text/hash.h"
#include "menus/screen_2d.h"
#include "render/2d/world_to_screen.h"
#include "render/geometry/camera.h"
#include "scene/lights/light_table.h"
#include "scene/transparent/depth_sort_items.h"
#include "scene/transparent/depth_sort_queue.h"
#include "shell/frame/frame_screenshot.h"
#include "shell/frame/run_frame.h"
#include "shell/level/loading_screens.h"
#include "shell/program/game_services.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/level_run_options.h"
#include "shell/script/script_function_table.h"
#include "units/vehicle/vehicle.h"
#include "world/animation/anim_object.h"
#include "world/effects/explosions.h"
#include "world/effects/particle_pool.h"
#include "world/engine.h"
#include "world/objects/chlo_manager.h"

namespace {

const ScriptFunctionTable& Script = g_ScriptFunctionTable;

// What a run saw, filled by the frame hooks below.
struct Seen {
  bool last = false;
  std::string missingHook = "(not checked)";
  // Lights.
  int lamp = -1;
  bool lampOnBefore = true, lampOnAfter = false;
  float fadeStart = -1.0f, fadeMiddle = -1.0f, fadeEnd = -1.0f;
  // Particles.
  std::uint32_t litColour = 0;
  bool litQueued = false;
  CColour average{};
  bool nearQueued = false, farQueued = false;
  // Debris.
  int debrisInFlight = 0;
  std::vector<float> debrisX, debrisY;
  // Pictures.
  std::vector<std::uint8_t> before, after;
  int width = 0, height = 0;
  // Rotor.
  bool rotorRecord = false;
  float rotorCos[2] = {2.0f, 2.0f};
  // Loading bar.
  std::vector<float> bar;
};
Seen g_seen;

void LastFrame() {
  g_seen.last = true;
  g_seen.missingHook = MissingGameHook(true);
}

// The yard lamp: the light of the level with an hour window.
int YardLamp() {
  if (g_Lights == nullptr) return -1;
  for (int i = 0; i <= g_Lights->HighestUsed; ++i) {
    const LightRecord* r = g_Lights->GetLight(i);
    if (r != nullptr && (r->Flags & kLightOnDevice) && (r->Flags & kLightTimeWindow)) return i;
  }
  return -1;
}

// The billboard items of the queue at a position (the queue keeps the last
// view's items until the next view starts).
const BillboardItem* QueuedBillboardAt(const CVector3& at) {
  const DepthSortQueue* q = g_DepthSortQueue;
  if (q == nullptr || q->Buckets == nullptr) return nullptr;
  for (std::uint32_t b = q->Lowest; b <= q->Highest && b < q->BucketCount; ++b)
    for (const DepthSortItem* item = q->Buckets[b]; item != nullptr; item = item->Next) {
      if (item->Kind != DSK_BILLBOARD) continue;
      const auto* billboard = static_cast<const BillboardItem*>(item);
      const float dx = billboard->Position.x - at.x, dy = billboard->Position.y - at.y,
                  dz = billboard->Position.z - at.z;
      if (dx * dx + dy * dy + dz * dz < 1.0f) return billboard;
    }
  return nullptr;
}

// A particle of the dust type (a plain billboard) at the point, living long.
CParticle* SpawnStill(const CVector3& at, std::uint32_t extraFlags) {
  if (g_ParticlePool == nullptr) return nullptr;
  CParticle* p = g_ParticlePool->Spawn(at, 9, nullptr);
  if (p == nullptr) return nullptr;
  p->Flags &= ~(PF_MOVING | PF_GRAVITY | PF_JITTER | PF_FADING | PF_GROWING | PF_ANIMATED | PF_FOG_FADE |
                PF_NIGHT_HIDDEN | PF_SPINNING | PF_RANDOM_ANGLE | PF_RANDOM_SPIN);
  p->Flags |= extraFlags;
  p->SetTimeToLive(5000);
  p->Colour = 0xFFFFFFFFu;
  return p;
}

CVector3 AheadOfCamera(float distance) {
  const CVector3& eye = g_MainCamera->GetPosition();
  const CVector3& f = g_MainCamera->GetForward();
  return {eye.x + f.x * distance, eye.y + f.y * distance, eye.z + f.z * distance};
}

class EngineHooksRun : public GameStart {
 protected:
  void Run(const char* hour, void (*hook)(int), int frames) {
    g_seen = Seen{};
    std::string error;
    ASSERT_TRUE(SetLevelRunOptions(hour, nullptr, &error)) << error;
    SetEveryFrameHook(hook);
    RunScripted("-d Units.loa", "", frames, 33, &LastFrame);
    SetEveryFrameHook(nullptr);
    ClearLevelRunOptions();
    ASSERT_TRUE(g_seen.last);
    EXPECT_EQ(g_seen.missingHook, "") << "every hook the engine reads is connected at the last frame";
  }
};

// --- lights ---------------------------------------------------------------------------

void WatchLamp(int frame) {
  if (frame == 5) {
    g_seen.lamp = YardLamp();
    if (g_seen.lamp < 0) return;
    g_seen.lampOnBefore = g_Lights->IsSwitchedOn(g_seen.lamp);
    // Half past six in the evening: the lamp's window has begun.
    Script.TimeOfDaySet(18.5f);
  }
  if (g_seen.lamp < 0) return;
  if (frame == 8) {
    g_seen.lampOnAfter = g_Lights->IsSwitchedOn(g_seen.lamp);
    // The lamp dims to black over two seconds of game time.
    g_seen.fadeStart = g_Lights->GetLight(g_seen.lamp)->Light.Diffuse.r;
    Script.LightSetDiffuse(g_seen.lamp, 0xFF000000u, 2000);
  }
  if (frame == 8 + 30) g_seen.fadeMiddle = g_Lights->GetLight(g_seen.lamp)->Light.Diffuse.r;
  if (frame == 8 + 75) g_seen.fadeEnd = g_Lights->GetLight(g_seen.lamp)->Light.Diffuse.r;
}

TEST_F(EngineHooksRun, TheYardLampSwitchesOnWithTheHourAndItsColourFadesOverGameTime) {
  Run("17.5", WatchLamp, 90);
  ASSERT_GE(g_seen.lamp, 0) << "the units level has a light with an hour window";
  EXPECT_FALSE(g_seen.lampOnBefore) << "at half past five the lamp is out";
  EXPECT_TRUE(g_seen.lampOnAfter) << "at half past six it is lit";
  EXPECT_NEAR(g_seen.fadeStart, 1.0f, 0.01f);
  // About a second of the two has passed: half way, not at once and not stuck.
  EXPECT_GT(g_seen.fadeMiddle, 0.3f);
  EXPECT_LT(g_seen.fadeMiddle, 0.7f);
  EXPECT_NEAR(g_seen.fadeEnd, 0.0f, 0.01f);
}

// --- particles -------------------------------------------------------------------------

CVector3 g_litAt{}, g_nearAt{}, g_farAt{};

void WatchParticles(int frame) {
  if (frame == 10) {
    g_litAt = AheadOfCamera(300.0f);
    SpawnStill(g_litAt, PF_LIT);
    g_nearAt = AheadOfCamera(2000.0f);
    SpawnStill(g_nearAt, 0);
    // Half as far again as the camera draws.
    g_farAt = AheadOfCamera(g_MainCamera->GetFarClip() * 1.5f);
    SpawnStill(g_farAt, 0);
  }
  if (frame == 11) {
    if (const BillboardItem* lit = QueuedBillboardAt(g_litAt)) {
      g_seen.litQueued = true;
      g_seen.litColour = lit->Colour;
    }
    g_seen.average = g_Lights->AverageColour;
    g_seen.nearQueued = QueuedBillboardAt(g_nearAt) != nullptr;
    g_seen.farQueued = QueuedBillboardAt(g_farAt) != nullptr;
  }
}

struct LitCase {
  const char* hour;
};

class EngineHooksParticles : public EngineHooksRun, public ::testing::WithParamInterface<LitCase> {};

TEST_P(EngineHooksParticles, ALitParticleTakesTheScenesLightAndAFarOneIsNotQueued) {
  Run(GetParam().hour, WatchParticles, 14);
  ASSERT_TRUE(g_seen.litQueued);
  const std::uint32_t c = g_seen.litColour;
  const auto channel = [](float f) { return static_cast<int>(std::fmin(std::fmax(f, 0.0f), 1.0f) * 255.0f); };
  EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), channel(g_seen.average.r), 1) << GetParam().hour;
  EXPECT_NEAR(static_cast<int>((c >> 8) & 0xFF), channel(g_seen.average.g), 1) << GetParam().hour;
  EXPECT_NEAR(static_cast<int>(c & 0xFF), channel(g_seen.average.b), 1) << GetParam().hour;
  EXPECT_LT(g_seen.average.r + g_seen.average.g + g_seen.average.b, 2.9f) << "the scene is not lit white";
  EXPECT_TRUE(g_seen.nearQueued);
  EXPECT_FALSE(g_seen.farQueued) << "a particle past the far distance is not drawn";
}

INSTANTIATE_TEST_SUITE_P(Hours, EngineHooksParticles, ::testing::Values(LitCase{"12"}, LitCase{"2"}));

// --- debris ----------------------------------------------------------------------------

constexpr int kCrateId = 702;
// Some 0.6 s after the hit: the pieces have flown clear of the dust they threw up.
constexpr int kDebrisFrame = 28;

// Visibly different pixels (more than 24 over the three channels) in the
// box of the given half size about a point.
int ChangedAround(float x, float y, int half) {
  int changed = 0;
  for (int py = static_cast<int>(y) - half; py <= static_cast<int>(y) + half; ++py)
    for (int px = static_cast<int>(x) - half; px <= static_cast<int>(x) + half; ++px) {
      if (px < 0 || py < 0 || px >= g_seen.width || py >= g_seen.height) continue;
      const std::size_t i = (static_cast<std::size_t>(py) * g_seen.width + px) * 3;
      long d = 0;
      for (int k = 0; k < 3; ++k) d += std::labs(static_cast<long>(g_seen.before[i + k]) - g_seen.after[i + k]);
      if (d > 24) ++changed;
    }
  return changed;
}

void WatchDebris(int frame) {
  // A hit far past its health, as a shot or a blast would deal it, breaks the crate.
  if (frame == 10)
    if (CHLO* crate = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(kCrateId) : nullptr)
      crate->Hit(CVector3{0.0f, 0.0f, 1.0f}, 100000.0f, nullptr);
  // The world and both clocks stop: from the second frame on the picture
  // holds still (the camera has come to rest).
  if (frame == kDebrisFrame) SetGamePaused(1, 0);
  if (frame == kDebrisFrame + 2 && g_ParticlePool != nullptr) {
    // The pieces in flight and where they are drawn; then they are taken
    // out of the picture, and the next frame shows what lies behind them.
    ReadBackBuffer(&g_seen.before, &g_seen.width, &g_seen.height);
    for (int i = 0; i < g_ParticlePool->GetCapacity(); ++i) {
      CParticle* p = g_ParticlePool->GetParticle(i);
      if (p == nullptr || p->State != PARTICLE_ALIVE || p->Type != 14 || p->Mesh == nullptr) continue;
      ++g_seen.debrisInFlight;
      float x = 0.0f, y = 0.0f;
      if (WorldToScreen(p->Position, &x, &y) != 0) {
        g_seen.debrisX.push_back(x);
        g_seen.debrisY.push_back(y);
      }
      p->Mesh = nullptr;
    }
  }
  if (frame == kDebrisFrame + 3) {
    ReadBackBuffer(&g_seen.after, &g_seen.width, &g_seen.height);
    SetGamePaused(0, 0);
  }
}

TEST_F(EngineHooksRun, ABrokenCratesDebrisIsDrawn) {
  Run("12", WatchDebris, kDebrisFrame + 5);
  ASSERT_EQ(g_seen.before.size(), g_seen.after.size());
  ASSERT_GE(g_seen.debrisX.size(), 3u) << "the crate's pieces fly in the view (" << g_seen.debrisInFlight
                                       << " pieces in flight)";
  // Some pieces may fly behind the soldier the camera follows; most show.
  int pieces = 0, pixels = 0;
  for (std::size_t i = 0; i < g_seen.debrisX.size(); ++i) {
    const int around = ChangedAround(g_seen.debrisX[i], g_seen.debrisY[i], 4);
    pixels += around;
    if (around > 0) ++pieces;
  }
  EXPECT_GE(pieces, 2) << "of " << g_seen.debrisX.size() << " pieces on screen";
  EXPECT_GE(pixels, 40) << "pixels changed about the pieces";
}

// --- the helicopter's rotor ----------------------------------------------------------------

constexpr int kHelicopterId = 136;

// The cosine of the rotor's turn about y, from the joint record its drive fills.
float RotorCos(bool* found) {
  *found = false;
  CHLO* object = g_HLOManager != nullptr ? g_HLOManager->FindByIdSlow(kHelicopterId) : nullptr;
  auto* anim = object != nullptr ? dynamic_cast<CAnimObject*>(object->Instance) : nullptr;
  if (anim == nullptr || anim->JointOverrides == nullptr) return 2.0f;
  const std::uint32_t rotor = HashString("ROTOR");
  for (int k = 0; k < kJointOverrideCount; ++k) {
    const JointOverride& j = anim->JointOverrides[k];
    if (j.JointHash != rotor || !j.Active) continue;
    *found = true;
    return j.Matrix.m[0][0];
  }
  return 2.0f;
}

void WatchRotor(int frame) {
  if (frame == 5) Script.ObjectActivate(kHelicopterId);
  if (frame == 20) g_seen.rotorCos[0] = RotorCos(&g_seen.rotorRecord);
  if (frame == 22) {
    bool found = false;
    g_seen.rotorCos[1] = RotorCos(&found);
    g_seen.rotorRecord = g_seen.rotorRecord && found;
  }
}

TEST_F(EngineHooksRun, TheHelicoptersRotorJointTurns) {
  Run("12", WatchRotor, 24);
  ASSERT_TRUE(g_seen.rotorRecord) << "the rotor's joint record is filled by the drive";
  // 800 degrees a second: two frames of 33 ms turn it by some 53 degrees.
  EXPECT_GT(std::fabs(g_seen.rotorCos[0] - g_seen.rotorCos[1]), 0.05f);
}

// --- the loading bar ---------------------------------------------------------------------

void WatchBar(int frame) {
  if (frame == 1) g_seen.bar = LoadingBarValues();
}

TEST_F(EngineHooksRun, TheLoadingBarRisesWhileTheLevelLoads) {
  Run("12", WatchBar, 3);
  ASSERT_GE(g_seen.bar.size(), 8u) << "the bar is drawn at the progress points, the object files' among them";
  for (std::size_t i = 1; i < g_seen.bar.size(); ++i) EXPECT_GE(g_seen.bar[i], g_seen.bar[i - 1]) << i;
  EXPECT_LT(g_seen.bar.front(), 0.25f);
  EXPECT_GT(g_seen.bar.back(), 0.75f);
}

// --- the screen tint and the pause's overlay -----------------------------------------------

// Mean of one channel over the picture.
double Mean(const std::vector<std::uint8_t>& rgb, int channel) {
  double sum = 0.0;
  for (std::size_t i = static_cast<std::size_t>(channel); i < rgb.size(); i += 3) sum += rgb[i];
  return rgb.empty() ? 0.0 : sum / static_cast<double>(rgb.size() / 3);
}

void WatchTint(int frame) {
  if (frame == 10) {
    ReadBackBuffer(&g_seen.before, &g_seen.width, &g_seen.height);
    Script.ScreenTintOn();
  }
  if (frame == 11) ReadBackBuffer(&g_seen.after, &g_seen.width, &g_seen.height);
}

TEST_F(EngineHooksRun, TheScriptsScreenTintWashesTheScreen) {
  Run("12", WatchTint, 13);
  ASSERT_EQ(g_seen.before.size(), g_seen.after.size());
  // The wash adds red and green, no blue.
  EXPECT_GT(Mean(g_seen.after, 0) - Mean(g_seen.before, 0), 40.0);
  EXPECT_GT(Mean(g_seen.after, 1) - Mean(g_seen.before, 1), 40.0);
  EXPECT_LT(std::fabs(Mean(g_seen.after, 2) - Mean(g_seen.before, 2)), 10.0);
}

void WatchPause(int frame) {
  if (frame == 10) {
    ReadBackBuffer(&g_seen.before, &g_seen.width, &g_seen.height);
    // As the pause screen pauses the world: the game clock stops, the overlay comes up.
    SetGamePaused(1, 6);
  }
  if (frame == 40) {
    ReadBackBuffer(&g_seen.after, &g_seen.width, &g_seen.height);
    SetGamePaused(0, 6);
  }
}

TEST_F(EngineHooksRun, PausingBringsTheOverlayUpAndItDimsTheScreen) {
  Run("12", WatchPause, 42);
  ASSERT_EQ(g_seen.before.size(), g_seen.after.size());
  const double before = Mean(g_seen.before, 0) + Mean(g_seen.before, 1) + Mean(g_seen.before, 2);
  const double after = Mean(g_seen.after, 0) + Mean(g_seen.after, 1) + Mean(g_seen.after, 2);
  // The overlay's level at its top is an eighth: the picture keeps some 7/8 of its light.
  EXPECT_LT(after, before * 0.95);
  EXPECT_GT(after, before * 0.8);
}

}  // namespace
