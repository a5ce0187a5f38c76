/*
 * Flocks of birds are created, steered and freed here. CreateFlock draws one goal per bird inside
 * a region's box, links the flock into a global list, and either makes the birds at once or leaves
 * a count for MakeDeferredFlockBirds. UpdateFlock then decides from the camera whether the flock
 * is active and moves its goals. Birds advance through Step, reached from Think with the bird's
 * own elapsed time or from UpdateBoids with the frame time; both skip birds whose flock is null or
 * inactive. The object manager holds the birds while the list owns the flocks, so DestroyFlocks
 * clears the birds' pointers before it frees anything.
 */
#include "units/boid/boid.h"

#include <cmath>
#include <cstdio>

#include "foundation/maths/random_tables.h"
#include "foundation/system/debug_output.h"
#include "foundation/system/frame_counters.h"
#include "render/geometry/camera.h"
#include "shell/stats/world_object_stats.h"
#include "sound/sound_manager.h"
#include "units/base/unit_world.h"
#include "units/damage/combat_statistics.h"
#include "units/soldier/grunt.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/regions/region.h"
#include "world/regions/region_list.h"

namespace {

constexpr std::uint32_t kInstanceAnySize = 0x40000000;
// Both wing rates are scaled by the bird's speed over its top speed, so they are the rates at full
// speed.
constexpr float kWingRateClimbing = 25.0f;
constexpr float kWingRateGliding = 2.0f;
constexpr float kStartAnimationSpeed = 16.0f;
// A bird steps a few times a second at worst: a longer gap is taken as this.
constexpr float kLongestStep = 0.25f;

// Head of the list that owns the flocks; new ones go in at the front.
BoidFlock* g_flocks = nullptr;
FlockCameraQuery g_cameraQuery = nullptr;
bool g_boidsHidden = false;

bool MainCameraNear(const CVector3& point, float factor) {
  if (g_MainCamera == nullptr) return false;
  const CVector3& eye = g_MainCamera->GetPosition();
  const float reach = g_MainCamera->GetFarClip() * factor;
  const float dx = eye.x - point.x, dy = eye.y - point.y, dz = eye.z - point.z;
  return dx * dx + dy * dy + dz * dz <= reach * reach;
}

// Redraws the point inside the goal's unchanged box and sets the expiry 5 to 10 s ahead, in
// milliseconds of game time.
void NewGoal(FlockGoal& goal) {
  goal.Point = {RandomFloatRange(goal.BoxMin.x, goal.BoxMax.x), RandomFloatRange(goal.BoxMin.y, goal.BoxMax.y),
                RandomFloatRange(goal.BoxMin.z, goal.BoxMax.z)};
  goal.Expiry = UnitGameTime() + static_cast<std::uint32_t>(RandomFloatRange(5000.0f, 10000.0f));
}

// The region's extent along the world axes.
void RegionBox(const CRegion& region, CVector3* low, CVector3* high) {
  if (region.Type == REGION_SPHERE) {
    const float r = region.Sphere.Radius;
    const CVector3& c = region.Sphere.Centre;
    *low = {c.x - r, c.y - r, c.z - r};
    *high = {c.x + r, c.y + r, c.z + r};
    return;
  }
  // Anything but a sphere is read as an oriented box. Its half-size along a world axis is the sum
  // of each box axis's absolute share times its extent: turned 45 degrees about y with extents of
  // 100, it reaches about 141 in x and z.
  const COrientedBox& b = region.Box;
  float reach[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    reach[0] += std::fabs(b.Axis[i].x) * b.Extent[i];
    reach[1] += std::fabs(b.Axis[i].y) * b.Extent[i];
    reach[2] += std::fabs(b.Axis[i].z) * b.Extent[i];
  }
  *low = {b.Centre.x - reach[0], b.Centre.y - reach[1], b.Centre.z - reach[2]};
  *high = {b.Centre.x + reach[0], b.Centre.y + reach[1], b.Centre.z + reach[2]};
}

// CreateFlock gives the goals of a flock the same box, so the first one stands for them all.
CVector3 FlockCentre(const BoidFlock& flock) {
  if (flock.Goals.empty()) return {};
  const FlockGoal& g = flock.Goals[0];
  return {(g.BoxMin.x + g.BoxMax.x) * 0.5f, (g.BoxMin.y + g.BoxMax.y) * 0.5f, (g.BoxMin.z + g.BoxMax.z) * 0.5f};
}

// The flock's birds, each at a random point of the goals' box with a random
// goal, active.
void MakeBirds(BoidFlock* flock, int birds) {
  const FeatureStats* bird = FindBirdFeature();
  if (bird == nullptr || g_HLOManager == nullptr || flock->Goals.empty()) return;
  const CVector3 low = flock->Goals[0].BoxMin, high = flock->Goals[0].BoxMax;
  for (int i = 0; i < birds; ++i) {
    HLOSpawnRecord r;
    r.Init();
    r.kind = HLO_BOID;
    std::snprintf(r.statsName, sizeof r.statsName, "%s", bird->Head.Name);
    std::snprintf(r.templateName, sizeof r.templateName, "%s", bird->Head.ModelName);
    r.statsTable = 4;
    r.position = {RandomFloatRange(low.x, high.x), RandomFloatRange(low.y, high.y), RandomFloatRange(low.z, high.z)};
    CHLOBoid* boid = AsBoid(g_HLOManager->CreateObject(r));
    // A bird that cannot be made is passed over, so a flock may fly with fewer birds than its
    // BirdCount.
    if (boid == nullptr) continue;
    boid->flock = flock;
    // Taking 0.001 off the upper bound keeps the truncated index below GoalCount: 15 goals give 0
    // to 14.999, hence 0 to 14.
    boid->goalIndex = static_cast<std::int32_t>(RandomFloatRange(0.0f, static_cast<float>(flock->GoalCount) - 0.001f));
    boid->SetActive(1);
  }
}

CHLO* FirstBoid() { return g_HLOManager != nullptr ? g_HLOManager->FirstActive(0, HLO_BOID) : nullptr; }

}  // namespace

CHLOBoid::CHLOBoid(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats, record.statsName) {
  velocity = {RandomFloatRange(-1.0f, 1.0f), RandomFloatRange(-1.0f, 1.0f), RandomFloatRange(-1.0f, 1.0f)};
  goalIndex = 0;
  flags = 0;
  tumbleEnd = 0;
  maxSpeed = 800.0f + RandomFloatRange(0.0f, 300.0f);
  position = record.position;
  // Starting from the present keeps the first Think from measuring a gap since time zero.
  lastStepTime = UnitGameTime();
  if (Instance != nullptr) {
    Instance->VertexAnimSpeed = kStartAnimationSpeed;
    Instance->SetVisible(true, false);
    Instance->Flags |= kInstanceAnySize;
  }
  if (g_SoundManager != nullptr) soundBank = g_SoundManager->LoadBank("Boid.sbk", 0);
  CountGameStatistic(STAT_BOIDS_CREATED);
}

float CHLOBoid::Speed() const {
  return std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
}

// Only the vertical speed is cleared, so the bird keeps its horizontal drift as it falls. The
// early return leaves tumbleEnd alone, so repeated calls cannot prolong a tumble.
void CHLOBoid::Tumble() {
  if (IsTumbling()) return;
  velocity.y = 0.0f;
  flags |= BOIDF_TUMBLING;
  tumbleEnd = UnitGameTime() + static_cast<std::uint32_t>(RandomFloatRange(1000.0f, 1500.0f));
}

void CHLOBoid::Step(float dt, CHLO* first) {
  CountDebug(DEBUG_BOIDS_PROCESSED);
  const std::uint32_t now = UnitGameTime();
  if (!IsTumbling()) {
    // The mates: birds of the same flock that follow the same goal.
    CVector3 positions{}, velocities{}, apart{};
    int mates = 0;
    for (CHLO* o = first; o != nullptr; o = o->Next) {
      CHLOBoid* mate = AsBoid(o);
      if (mate == nullptr || mate == this || mate->flock != flock || mate->goalIndex != goalIndex) continue;
      ++mates;
      positions = {positions.x + mate->position.x, positions.y + mate->position.y, positions.z + mate->position.z};
      velocities = {velocities.x + mate->velocity.x, velocities.y + mate->velocity.y,
                    velocities.z + mate->velocity.z};
      const CVector3 d{position.x - mate->position.x, position.y - mate->position.y, position.z - mate->position.z};
      // The offset points from the mate to this bird, so adding it pushes them apart: a mate 30
      // units away toward -x adds 30 to x, which the weight turns into 0.15 of velocity.
      if (d.x * d.x + d.y * d.y + d.z * d.z < kBoidSeparationDistanceSq) apart = {apart.x + d.x, apart.y + d.y, apart.z + d.z};
    }
    // Cohesion: the mates' positions relative to this bird.
    const float n = static_cast<float>(mates);
    // This is a sum of offsets, not an average, so the pull grows with the number of mates. At x =
    // 50 with mates at 100 and 300 it is 400 - 2 * 50 = 300, and it is zero with no mates.
    const CVector3 together{positions.x - n * position.x, positions.y - n * position.y, positions.z - n * position.z};
    // Without a flock or a valid goal index the goal stays at the bird's own position, and the
    // goal term drops out.
    CVector3 goal = position;
    if (flock != nullptr && goalIndex >= 0 && goalIndex < flock->GoalCount)
      goal = flock->Goals[static_cast<std::size_t>(goalIndex)].Point;
    velocity.x += kBoidSeparationWeight * apart.x + kBoidAlignmentWeight * velocities.x +
                  kBoidCohesionWeight * together.x + kBoidGoalWeight * (goal.x - position.x);
    velocity.y += kBoidSeparationWeight * apart.y + kBoidAlignmentWeight * velocities.y +
                  kBoidCohesionWeight * together.y + kBoidGoalWeight * (goal.y - position.y);
    velocity.z += kBoidSeparationWeight * apart.z + kBoidAlignmentWeight * velocities.z +
                  kBoidCohesionWeight * together.z + kBoidGoalWeight * (goal.z - position.z);
  } else if (now >= tumbleEnd) {
    // The step that ends a tumble applies neither steering nor gravity; steering resumes on the
    // next step.
    flags &= ~BOIDF_TUMBLING;
  } else {
    velocity.y -= kBoidGravity * dt;
  }
  const float speed = Speed();
  if (speed > maxSpeed) {
    // Scaling all three parts keeps the direction: 1600 against a limit of 800 halves each. The
    // limit holds for tumbling birds too.
    const float k = maxSpeed / speed;
    velocity = {velocity.x * k, velocity.y * k, velocity.z * k};
  }
  // Wings beat fast climbing or level, slowly gliding down.
  if (Instance != nullptr) {
    const float s = maxSpeed > 0.0f ? Speed() / maxSpeed : 0.0f;
    // A sinking bird still beats fast while its animation frame is at or below 1.5, and slows only
    // past that frame.
    const bool beating = velocity.y >= 0.0f || Instance->GetVertexAnimFrame() <= 1.5f;
    Instance->VertexAnimSpeed = s * (beating ? kWingRateClimbing : kWingRateGliding);
  }
  position = {position.x + velocity.x * dt, position.y + velocity.y * dt, position.z + velocity.z * dt};
  if (IsTumbling()) {
    // Only the yaw turns; pitch and roll keep their values from before the tumble. A step of 0.1 s
    // adds 100 degrees.
    heading.y = std::fmod(heading.y + kBoidTumbleSpin * dt, 360.0f);
  } else {
    // Facing along the velocity: yaw about y from +z, pitch up positive.
    constexpr float kDegrees = 57.29577951f;
    const float horizontal = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
    heading = {-std::atan2(velocity.y, horizontal) * kDegrees, std::atan2(velocity.x, velocity.z) * kDegrees, 0.0f};
  }
  if (Instance != nullptr) {
    Instance->SetPosition(position, true);
    Instance->SetRotation(heading, true);
  }
}

void CHLOBoid::Think() {
  const std::uint32_t now = UnitGameTime();
  // Unsigned subtraction read as signed survives a wrap of the clock, and a clock set back gives a
  // negative gap, which is raised to zero below.
  float dt = static_cast<float>(static_cast<std::int32_t>(now - lastStepTime)) / 1000.0f;
  // Stamped before the flock test, so time spent in an inactive flock does not build up into a
  // long first step.
  lastStepTime = now;
  if (flock == nullptr || flock->Active == 0) return;
  if (dt < 0.0f) dt = 0.0f;
  if (dt > kLongestStep) dt = kLongestStep;
  Step(dt, FirstBoid());
}

CHLOBoid* AsBoid(CHLO* object) {
  return object != nullptr && object->Kind == HLO_BOID ? static_cast<CHLOBoid*>(object) : nullptr;
}

BoidFlock* CreateFlock(int regionId, int birds) {
  // A script's region number past the level's regions, or no birds, makes
  // no flock.
  const CRegion* region = g_Regions != nullptr && regionId >= 0 ? g_Regions->GetRegion(regionId) : nullptr;
  // The refusals come before the allocation, so a failed call leaves nothing to free.
  if (region == nullptr || birds <= 0 || g_HLOManager == nullptr) {
    DebugTrace("BoidsCreate: no flock over region %d with %d birds\n", regionId, birds);
    return nullptr;
  }
  if (birds > kMaxFlockBirds) {
    DebugTrace("BoidsCreate: %d birds over region %d is more than a flock holds (%d); no flock\n", birds, regionId,
               kMaxFlockBirds);
    return nullptr;
  }
  const FeatureStats* bird = FindBirdFeature();
  if (bird == nullptr) {
    DebugTrace("BoidsCreate: no bird record\n");
    return nullptr;
  }
  CVector3 low, high;
  RegionBox(*region, &low, &high);
  auto* flock = new BoidFlock;
  flock->Goals.resize(static_cast<std::size_t>(birds));
  flock->GoalCount = birds;
  flock->BirdCount = birds;
  for (FlockGoal& g : flock->Goals) {
    g.BoxMin = low;
    g.BoxMax = high;
    NewGoal(g);
  }
  if (StartingItemsDeferred())
    flock->PendingBirds = birds;
  else
    MakeBirds(flock, birds);
  // The list owns the flock from here on; the returned pointer must not be deleted by the caller.
  flock->Next = g_flocks;
  g_flocks = flock;
  return flock;
}

void MakeDeferredFlockBirds() {
  for (BoidFlock* f = g_flocks; f != nullptr; f = f->Next) {
    const int birds = f->PendingBirds;
    // Zeroed before the birds are made, so a second call adds none.
    f->PendingBirds = 0;
    if (birds > 0) MakeBirds(f, birds);
  }
}

void UpdateFlock(BoidFlock* flock) {
  if (flock == nullptr) return;
  const FlockCameraQuery near = g_cameraQuery != nullptr ? g_cameraQuery : MainCameraNear;
  flock->Active = near(FlockCentre(*flock), kFlockCameraReach) ? 1 : 0;
  // Goals of a resting flock are left to expire and are redrawn on the first active update.
  if (flock->Active == 0) return;
  const std::uint32_t now = UnitGameTime();
  for (FlockGoal& g : flock->Goals)
    if (now >= g.Expiry) NewGoal(g);
  // NextRegroup starts at zero, so a flock with two or more goals regroups on its first active
  // update.
  if (flock->GoalCount < 2 || now < flock->NextRegroup) return;
  // A random bird of this flock takes a random goal.
  std::vector<CHLOBoid*> own;
  for (CHLO* o = FirstBoid(); o != nullptr; o = o->Next)
    if (CHLOBoid* b = AsBoid(o); b != nullptr && b->flock == flock) own.push_back(b);
  if (!own.empty()) {
    const float count = static_cast<float>(own.size());
    CHLOBoid* b = own[static_cast<std::size_t>(RandomFloatRange(0.0f, count - 0.001f))];
    b->goalIndex = static_cast<std::int32_t>(RandomFloatRange(0.0f, static_cast<float>(flock->GoalCount) - 0.001f));
  }
  flock->NextRegroup = now + static_cast<std::uint32_t>(RandomFloatRange(1000.0f, 2000.0f));
}

// The list serves both as the birds to move and as the mates each one looks at, so the work grows
// with the square of its length. Birds move in place: later ones see the new positions of earlier
// ones.
void UpdateBoids(CHLO* first) {
  const float dt = UnitFrameTime();
  for (CHLO* o = first; o != nullptr; o = o->Next) {
    CHLOBoid* b = AsBoid(o);
    if (b == nullptr || b->flock == nullptr || b->flock->Active == 0) continue;
    b->Step(dt, first);
    // Keeps a following Think from covering the same time again.
    b->lastStepTime = UnitGameTime();
  }
}

// Inactive birds and every side are searched as well, since a bird left out would keep a pointer
// to freed memory.
void DestroyFlocks() {
  // Birds still pointing at a flock lose it first.
  if (g_HLOManager != nullptr)
    for (int side = 0; side < g_HLOManager->Sides(); ++side)
      for (CHLO* head : {g_HLOManager->FirstActive(side, HLO_BOID), g_HLOManager->FirstInactive(side, HLO_BOID)})
        for (CHLO* o = head; o != nullptr; o = o->Next)
          if (CHLOBoid* b = AsBoid(o)) b->flock = nullptr;
  while (g_flocks != nullptr) {
    BoidFlock* next = g_flocks->Next;
    delete g_flocks;
    g_flocks = next;
  }
}

BoidFlock* FirstFlock() { return g_flocks; }

void ToggleBoids() {
  g_boidsHidden = !g_boidsHidden;
  if (g_HLOManager == nullptr) return;
  // Visibility is set from the shared switch rather than flipped per bird, so the birds reached
  // all end up alike.
  for (CHLO* o = FirstBoid(); o != nullptr; o = o->Next)
    if (o->Instance != nullptr) o->Instance->SetVisible(!g_boidsHidden, false);
}

// Passing null hands the question back to the main camera.
void SetFlockCameraQuery(FlockCameraQuery query) { g_cameraQuery = query; }
FlockCameraQuery GetFlockCameraQuery() { return g_cameraQuery; }
