// A building (world-object kind 3): destructible scenery that collapses.
// Hits less its armour take its health; when it runs out the building
// collapses for 600 to 1000 ms under small blasts (ignoring further hits),
// then a last blast and its debris leave the damaged model (or nothing).
// Mission event 5 tells the plug-in when the collapse starts.  `Reset`
// makes it whole again (a loaded game).  Made by the object factory from a
// "Structs.txt" record.  Main thread only.
#pragma once

#include <cstdint>

#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"

struct StructureStats;

inline constexpr std::uint32_t kBuildingDestroyedEvent = 5;
// Object flags of buildings.
inline constexpr std::uint32_t kBuildingObjectFlag = 0x2000;
inline constexpr std::uint32_t kBuildingCollapsingFlag = 0x400;
// Blast kinds (explosion flag words): the first blast, the final one, the
// small fires of the collapse.
inline constexpr std::uint32_t kCollapseBlastKind = 31514;
inline constexpr std::uint32_t kFinalBlastKind = 23322;
inline constexpr std::uint32_t kFireBlastKind = 66;

// The values of a building's records it reads: health and armour (the
// shared damage record's columns 2 and 3), the experience points (column 7)
// and the damaged model (column 6; empty for none).
struct BuildingRecordValues {
  float Health = 0.0f;
  float Armour = 0.0f;
  std::uint32_t Experience = 0;
  const char* DamagedModel = nullptr;
};
BuildingRecordValues ReadBuildingRecord(const StructureStats* record);

class CHLOBuilding : public CHLO {
 public:
  CHLOBuilding(const HLOSpawnRecord& record, const void* stats);
  ~CHLOBuilding() override = default;

  // Slot 1: tells the scheduler of a change, then the base.
  void SetActive(int flag) override;
  // Slot 3: as TakeDamage.
  void Hit(const CVector3& direction, float amount, CHLO* source) override;
  // Slot 5: takes the blasts that reach it; while collapsing, the small
  // fires and, once its time has come, the final destruction.
  void Think() override;

  // While health is above 0: the armour is taken off (never below 0) and
  // the rest goes to Destroy.
  void TakeDamage(float amount, CHLO* attacker);
  // Health less the amount; at 0 the collapse starts (event 5, then the
  // final destruction 600-1000 ms later); the final destruction (or a silent
  // one) swaps in the damaged model or deactivates the building, and the
  // ladders of its instance are disabled for the rest of the level.  A
  // collapsing building ignores it until its time; a destroyed one always.
  void Destroy(float amount, CHLO* attacker, int silent);
  // Whole again: the intact model back, not collapsing, the record's health.
  void Reset();

  bool IsCollapsing() const { return (Flags & kBuildingCollapsingFlag) != 0; }
  bool IsDestroyed() const { return health <= 0.0f; }
  float GetHealth() const { return health; }

  // --- Fields, in order ------------------------------------------------------------
  std::uint32_t finalTime = 0;
  float health = 0.0f;
  ObjectTemplateRef damagedModel;
  float fireTimer = 0.0f;
  BuildingRecordValues values;
  // Whether the damaged model is in place (the pair then holds the intact one).
  bool swapped = false;

 private:
  CVector3 BoxCentre(float* radius);
};

CHLOBuilding* AsBuilding(CHLO* object);
