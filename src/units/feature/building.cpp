/*
 * Carries a building from its record's health through a timed collapse to its final state. Damage
 * loses the armour in TakeDamage and ends in Destroy, which works in two stages told apart by
 * health and the collapsing flag: the first sets a finish time and returns, the second leaves the
 * damaged model or an inactive object. Think joins the two by calling Destroy again once that time
 * is reached. Reset undoes the swap and restores the health.
 */
#include "units/feature/building.h"

#include "foundation/maths/random_tables.h"
#include "render/volumes/sphere.h"
#include "shell/stats/world_object_stats.h"
#include "sound/sound_manager.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_events.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/damage/combat_statistics.h"
#include "world/effects/explosions.h"
#include "world/environment/environment.h"
#include "world/objects/hlo_spawn_record.h"
#include "world/routes/quad_tree.h"
#include "world/routes/repulsion.h"

namespace {

constexpr std::uint32_t kBuildingStatsKind = 3;
constexpr std::uint32_t kInstanceBuildingFlag = 0x1;
constexpr int kFinalDebrisPieces = 8;

}  // namespace

// A null record, or one without a Damage record, leaves the health at 0, which the class treats as
// destroyed. The model name is kept as a pointer, so its text must outlive the values.
BuildingRecordValues ReadBuildingRecord(const StructureStats* record) {
  BuildingRecordValues v;
  if (record == nullptr) return v;
  if (const ObjectStats* damage = record->Damage) {
    v.Health = static_cast<float>(damage->Value2);
    v.Armour = static_cast<float>(damage->Value3);
  }
  v.Experience = record->Value7;
  v.DamagedModel = record->FurtherModel.Name;
  return v;
}

CHLOBuilding::CHLOBuilding(const HLOSpawnRecord& record, const void* stats) : CHLO(record, stats, record.statsName) {
  // The first word of a stats record is its kind, checked before the cast; a record of another
  // kind is read as none.
  const StructureStats* structure = stats != nullptr && *static_cast<const std::uint32_t*>(stats) == kBuildingStatsKind
                                        ? static_cast<const StructureStats*>(stats)
                                        : nullptr;
  values = ReadBuildingRecord(structure);
  health = values.Health;
  if (values.DamagedModel != nullptr && values.DamagedModel[0] != 0 && g_Environment != nullptr)
    damagedModel.Load(g_Environment, values.DamagedModel);
  Flags |= kBuildingObjectFlag;
  if (Instance != nullptr) Instance->Flags |= kInstanceBuildingFlag;
  fireTimer = 0.0f;
  CountGameStatistic(STAT_BUILDINGS_CREATED);
}

void CHLOBuilding::SetActive(int flag) {
  // The test reads the old flag, so it comes before the base call; asking for the state it already
  // has tells the scheduler nothing.
  if (g_HLOScheduler != nullptr && ((Flags & HLOF_ACTIVE) != 0) != (flag != 0)) g_HLOScheduler->OnActivation(this);
  CHLO::SetActive(flag);
}

void CHLOBuilding::Hit(const CVector3&, float amount, CHLO* source) { TakeDamage(amount, source); }

void CHLOBuilding::TakeDamage(float amount, CHLO* attacker) {
  if (health <= 0.0f) return;
  float left = amount - values.Armour;
  // With armour 20 a hit of 50 leaves 30 and a hit of 15 leaves 0. The negated test also turns a
  // NaN into 0.
  if (!(left > 0.0f)) left = 0.0f;
  Destroy(left, attacker, 0);
}

CVector3 CHLOBuilding::BoxCentre(float* radius) {
  *radius = 0.0f;
  if (Instance == nullptr) return GetPosition();
  Instance->UpdateBoundingSphere();
  CVector3 low, high;
  Instance->GatherBounds(&low, &high, true);
  *radius = Instance->GetWorldSphere().Radius;
  return CVector3{(low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f};
}

void CHLOBuilding::Destroy(float amount, CHLO* attacker, int silent) {
  const std::uint32_t now = UnitGameTime();
  if (silent == 0) {
    // A collapsing building (its health already 0) waits for its time; a
    // destroyed one takes nothing more.
    if (IsCollapsing()) {
      if (now < finalTime) return;
    } else if (health <= 0.0f) {
      return;
    }
  }
  if (health > 0.0f) health -= amount;
  if (health > 0.0f) return;
  health = 0.0f;
  if (g_SoundManager != nullptr && SoundEmitterId != 0) g_SoundManager->StopSample(SoundEmitterId);
  // A silent call skips the collapse. Otherwise health 100 hit by 120 is set to 0, and at time
  // 5000 a draw of 800 gives finalTime 5800; the first call from then on finds the flag set and
  // goes on to the last stage.
  if (silent == 0 && !IsCollapsing()) {
    std::uint32_t block[2] = {static_cast<std::uint32_t>(Id),
                              static_cast<std::uint32_t>(attacker != nullptr ? attacker->Id : -1)};
    RaiseUnitEvent(kBuildingDestroyedEvent, block, 2);
    Flags |= kBuildingCollapsingFlag;
    finalTime = now + static_cast<std::uint32_t>(RandomFloatRange(600.0f, 1000.0f));
    float radius = 0.0f;
    const CVector3 centre = BoxCentre(&radius);
    if (g_Explosions != nullptr)
      g_Explosions->Create(centre, GroundInstance, radius, radius, attacker, 1, kCollapseBlastKind, this);
    fireTimer = RandomFloatRange(0.1f, 0.3f);
    return;
  }
  Flags &= ~kBuildingCollapsingFlag;
  // A friendly soldier who brought it down gains its experience points.
  if (auto* soldier = dynamic_cast<CHLOGrunt*>(attacker); soldier != nullptr && soldier->IsFriendly())
    soldier->AddExperiencePoints(static_cast<int>(values.Experience));
  if (silent == 0) {
    float radius = 0.0f;
    const CVector3 centre = BoxCentre(&radius);
    if (g_Explosions != nullptr)
      g_Explosions->Create(centre, GroundInstance, radius, radius, attacker, 1, kFinalBlastKind, this);
    SpawnDebris(kFinalDebrisPieces, nullptr, true);
  }
  if (damagedModel.Template != nullptr && Instance != nullptr) {
    Instance->SwapObject(&damagedModel);
    swapped = true;
  } else {
    SetActive(0);
  }
  // What is left of it no longer blocks the soldiers' way, and its ladders
  // lead nowhere.
  if (g_Environment != nullptr && Instance != nullptr) QuadTreeReleaseObstacle(*g_Environment, Instance);
  if (g_LadderTable != nullptr && Instance != nullptr) g_LadderTable->DisableForInstance(Instance);
  NotifyWorldChanged();
  // Its ground is free to walk: every route in progress is asked again (not
  // for a restored state).
  if (silent == 0) CHLOGrunt::RequestRerouteAll();
}

void CHLOBuilding::Think() {
  if (g_Explosions != nullptr) g_Explosions->GetBlastEffect(this, nullptr);
  if (!IsCollapsing()) return;
  if (UnitGameTime() >= finalTime) {
    // Health is 0 during a collapse, so nothing is taken off; the call only moves Destroy into its
    // last stage.
    Destroy(health, nullptr, 0);
    return;
  }
  fireTimer -= UnitFrameTime();
  // A long frame makes up for missed fires: from 0.05 a frame of 0.3 gives -0.25, and draws of 0.2
  // and 0.15 bring it to 0.1 after two fires.
  while (fireTimer <= 0.0f) {
    CVector3 at = GetPosition();
    if (Instance != nullptr) {
      CVector3 low, high;
      Instance->GatherBounds(&low, &high, true);
      at = CVector3{at.x + (high.x - low.x) * 0.5f, at.y + (high.y - low.y), at.z + (high.z - low.z) * 0.5f};
    }
    if (g_Explosions != nullptr) g_Explosions->Create(at, GroundInstance, 100.0f, 10.0f, nullptr, 0, kFireBlastKind, this);
    fireTimer += RandomFloatRange(0.1f, 0.3f);
  }
}

// The swap test needs the old health, so health is restored last. Clearing swapped keeps a second
// Reset from bringing the damaged model back.
void CHLOBuilding::Reset() {
  if (health <= 0.0f && swapped && Instance != nullptr) {
    Instance->SwapObject(&damagedModel);
    swapped = false;
  }
  Flags &= ~kBuildingCollapsingFlag;
  fireTimer = 0.0f;
  health = values.Health;
}

CHLOBuilding* AsBuilding(CHLO* object) {
  return object != nullptr && object->Kind == HLO_BUILDING ? static_cast<CHLOBuilding*>(object) : nullptr;
}
