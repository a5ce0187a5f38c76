// A mover (world-object kind 8): an object a script moves between a rest
// pose and a raised pose over a set time, such as a target that swings up
// and down on a range.  Soldiers take a raised mover for something to shoot
// at; every hit on it by a known object is told to the mission plug-in
// (event 25); it takes no damage.  Made by the object factory from a
// "Targets.txt" record.  Main thread only.
//
// World units (centimetres), y up; rotations are degrees (pitch, yaw, roll)
// composed as the environment's instances compose them.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"
#include "world/objects/chlo.h"

struct TargetStats;

enum MoverFlags : std::uint32_t {
  MOVERF_MOVING = 0x01,
  MOVERF_LOWERED = 0x02,  // the pose it moves to or rests in is the rest pose
  MOVERF_CIVILIAN = 0x04,  // set by a script: the mover counts as a civilian
};

inline constexpr std::uint32_t kMoverTouchedEvent = 25;

// The columns of a "Targets.txt" record the mover reads: the raised offset
// (columns 4-6, world units), the rotation offset (7-9: pitch, yaw, roll),
// the flag word (10) and the move duration in ms (11).
struct MoverRecordValues {
  CVector3 Offset{};
  CVector3 RotationOffset{};
  std::uint32_t FlagWord = 0;
  std::uint32_t Duration = 0;
};
MoverRecordValues ReadMoverRecord(const TargetStats* record);

class CHLOMover : public CHLO {
 public:
  CHLOMover(const HLOSpawnRecord& record, const void* stats);
  ~CHLOMover() override = default;

  // Slot 0: while moving, the pose of the moment.
  void Update() override;
  // Slot 1: tells the update scheduler of a change, then the base.
  void SetActive(int flag) override;
  // Slot 3: reports the hit (event 25) when the hitter is known.
  void Hit(const CVector3& direction, float amount, CHLO* source) override;
  // Slot 5: takes the blasts that reach it.
  void Think() override;
  // A projectile of `shooter` struck the mover: event 25 as for a hit.
  void OnProjectileHit(CHLO* shooter);

  // 0 raises (from lowered), 1 lowers (from raised); any other value starts
  // the move toward the current goal again from its beginning.  A request
  // that changes the goal also starts the move from its beginning.
  void SetState(int request);

  bool IsMoving() const { return (flagWord & MOVERF_MOVING) != 0; }
  bool IsLowered() const { return (flagWord & MOVERF_LOWERED) != 0; }
  // Raised and at rest or on its way up: a target soldiers may choose.
  bool IsTargetable() const { return !IsLowered(); }
  // How far raised the mover stands now: 0 at rest, 1 raised.
  float RaisedFraction() const { return raisedFraction; }

  // --- Fields, in order ------------------------------------------------------------
  std::uint32_t flagWord = 0;
  CVector3 restPosition{};
  CVector3 restRotation{};
  CVector3 raisedPosition{};
  CVector3 raisedRotation{};
  std::uint32_t startTime = 0;
  std::uint32_t duration = 0;
  float raisedFraction = 0.0f;

 private:
  void ApplyPose(float t);
  void Touched(CHLO* hitter);
};

CHLOMover* AsMover(CHLO* object);
// The mover of that object id among every side's movers (null: none).
CHLOMover* FindMoverById(std::int32_t id);
