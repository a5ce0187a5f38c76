// Birds (world-object kind 4) and their flocks.  A script makes a flock of
// birds over a level region; each bird steers by simple flocking rules
// (keep apart, fly along, keep together) toward the wandering goal of its
// flock, flaps its wings by its speed, and tumbles for a moment when hit.
// Flocks are only simulated while a player's camera is near.  The update
// scheduler runs one flock and up to five birds a frame.  Main thread only.
//
// World units (centimetres) and seconds; y up; headings in degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "render/geometry/vector3.h"
#include "world/objects/chlo.h"

class CSoundBank;
struct BoidFlock;

// One goal of a flock: where the birds that follow it fly, until when, and
// the box it is drawn in.
struct FlockGoal {
  CVector3 Point{};
  std::uint32_t Expiry = 0;
  CVector3 BoxMin{};
  CVector3 BoxMax{};
};

// A flock: one goal per bird, the next regroup time, the bird count and
// whether a camera is near; flocks form a level-wide list.
struct BoidFlock {
  std::vector<FlockGoal> Goals;
  std::int32_t GoalCount = 0;
  std::uint32_t NextRegroup = 0;
  std::int32_t BirdCount = 0;
  std::int32_t Active = 0;
  BoidFlock* Next = nullptr;
  // Birds still to be made: a flock made while a level loads gets its birds
  // once the level's stored octree is read (their visuals would renumber
  // the instances it names).
  std::int32_t PendingBirds = 0;
};

enum BoidFlags : std::uint32_t {
  BOIDF_TUMBLING = 0x1,
};

// Steering weights and limits.
inline constexpr float kBoidSeparationDistanceSq = 3600.0f;  // 60 units
inline constexpr float kBoidSeparationWeight = 0.005f;
inline constexpr float kBoidAlignmentWeight = 0.005f;
inline constexpr float kBoidCohesionWeight = 0.005f;
inline constexpr float kBoidGoalWeight = 0.004f;
inline constexpr float kBoidGravity = 981.0f;        // units per second squared while tumbling
inline constexpr float kBoidTumbleSpin = 1000.0f;    // degrees per second of yaw while tumbling
// The most birds one flock holds.  The levels' scripts ask for 15; the
// scheduler steps five birds a frame, so a flock of 64 already has each bird
// step only every 13th frame, and each bird's step looks at every bird.  A
// script asking for more gets no flock (and a line on the debug output).
inline constexpr int kMaxFlockBirds = 64;
// The camera reach of an active flock, as a factor of the far distance.
inline constexpr float kFlockCameraReach = 1.41f;

class CHLOBoid : public CHLO {
 public:
  CHLOBoid(const HLOSpawnRecord& record, const void* stats);
  ~CHLOBoid() override = default;

  // The scheduler's boid step: the flight step when its flock is active.
  void Think() override;
  // Starts a tumble unless one is running: the climb stops, and the bird
  // falls and spins for 1.0 to 1.5 s.
  void Tumble();
  // One flight step (the rules of UpdateBoids) over `dt` seconds, the mates
  // taken from the boid list that starts at `first`.
  void Step(float dt, CHLO* first);

  bool IsTumbling() const { return (flags & BOIDF_TUMBLING) != 0; }
  float Speed() const;

  // --- Fields, in order ------------------------------------------------------------
  CVector3 velocity{};
  std::int32_t goalIndex = 0;
  std::uint32_t flags = 0;
  std::uint32_t tumbleEnd = 0;
  float maxSpeed = 0.0f;
  BoidFlock* flock = nullptr;
  // Where the bird is and which way it faces (kept here: the visual takes
  // them, and a bird without one still flies), the sound bank, and the game
  // time of its last step.
  CVector3 position{};
  CVector3 heading{};
  CSoundBank* soundBank = nullptr;
  std::uint32_t lastStepTime = 0;
};

CHLOBoid* AsBoid(CHLO* object);

// A flock of `birds` birds over the level region `regionId`; null (nothing
// made) for a region the level does not have, no birds, more birds than
// kMaxFlockBirds, or no bird record.
// During a level's load the birds wait for MakeDeferredFlockBirds.
BoidFlock* CreateFlock(int regionId, int birds);
// The units' stats level step: the birds of the flocks made during the load.
void MakeDeferredFlockBirds();
// One frame of a flock: active only while a camera is near its centre; then
// expired goals move and, every 1-2 s, a random bird takes a random goal.
void UpdateFlock(BoidFlock* flock);
// The flight step of every bird of the list from `first` whose flock is
// active, over the frame time.
void UpdateBoids(CHLO* first);
// Frees every flock (level shut-down); their birds are the object
// manager's.
void DestroyFlocks();
BoidFlock* FirstFlock();
// Switches every bird's visual off, or on again (a developer key).
void ToggleBoids();

// Whether a player's camera lies within `factor` times its far distance of
// the point.  The game installs the query over its player cameras; without
// one the main camera answers.
using FlockCameraQuery = bool (*)(const CVector3& point, float factor);
void SetFlockCameraQuery(FlockCameraQuery query);
FlockCameraQuery GetFlockCameraQuery();
