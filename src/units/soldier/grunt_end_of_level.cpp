#include "units/soldier/grunt_end_of_level.h"

#include "shell/endlevel/end_of_level.h"
#include "shell/mission/mission.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "units/base/hlo_scheduler.h"
#include "units/base/unit_mission_access.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"
#include "units/soldier/squad_snapshot.h"
#include "units/units_services.h"
#include "world/objects/chlo_manager.h"

namespace {

CHLOGrunt* AsSquadSoldier(CHLO* object) {
  return object != nullptr && object->Kind == HLO_GRUNT ? dynamic_cast<CHLOGrunt*>(object) : nullptr;
}

// The highest bit of a word, 0 when none.
std::uint32_t HighestBit(std::uint32_t word) {
  std::uint32_t bit = 0;
  for (std::uint32_t b = 1; b != 0 && b <= word; b <<= 1)
    if ((word & b) != 0) bit = b;
  return bit;
}


// --- the end-of-level sequence's operations ---------------------------------------------

// The squad as the mission started (the squad order when no start was
// taken): others may join the squad's positions on the way (a freed
// prisoner), but the awards are the squad's.
CHLO* SquadSoldierInSlot(int slot) {
  if (slot < 0 || slot >= kSquadSnapshotSlots) return nullptr;
  bool anyStart = false;
  for (const SquadStartSlot& start : g_SquadStart) anyStart = anyStart || start.SoldierId >= 0;
  if (!anyStart) return SquadSoldierAt(slot + 1);
  const std::int32_t id = g_SquadStart[slot].SoldierId;
  return id >= 0 && g_HLOManager != nullptr ? AsSquadSoldier(g_HLOManager->FindByIdSlow(id)) : nullptr;
}

// Alive and not out of action; he stands still with his orders cleared and
// his weapon put away.
bool CanBeShown(CHLO* object) {
  CHLOGrunt* s = AsSquadSoldier(object);
  if (s == nullptr || s->health <= 0.0f || s->IsDeadAndExpired()) return false;
  s->SetOrder(0);
  s->SetMoveVelocity(0.0f, 0.0f);
  s->SelectItem(nullptr, true);
  return true;
}

void Describe(CHLO* object, EndOfLevelSoldierRecord* out) {
  if (CHLOGrunt* s = AsSquadSoldier(object)) DescribeSoldierResults(s, out);
}

// A soldier carried by a vehicle (the boat of a won mission) steps out
// first; he is shown where he stands.
bool PlaceForShow(CHLO* object) {
  CHLOGrunt* s = AsSquadSoldier(object);
  if (s == nullptr) return false;
  if (s->vehicle != nullptr) s->ExitVehicle(false, true);
  return s->vehicle == nullptr;
}

void SwitchAIOff() {
  if (g_HLOScheduler == nullptr) return;
  g_HLOScheduler->SetEnemyAI(0);
  g_HLOScheduler->SetFriendlyAI(0);
}

// Every local player's camera watches the soldier; with none, the first
// player's camera goes back to his own soldier.
void AttachCameras(CHLO* object) { UnitsCalls().ViewsWatch(object); }


}  // namespace

void DescribeSoldierResults(CHLOGrunt* s, EndOfLevelSoldierRecord* out) {
  if (s == nullptr || out == nullptr) return;
  *out = EndOfLevelSoldierRecord{};
  out->Promoted = s->WasPromoted();
  out->Rank = s->rank >= 1 && s->rank <= 11 ? static_cast<int>(s->rank) : 0;
  out->Medal = HighestBit(s->GetNewMedals() & 0x7Fu);
  out->Name = s->GetName();
  const SquadStartSlot* start = FindSquadStartSlot(s);
  for (int i = 0; i < kSoldierSkills; ++i) {
    if (!s->HasGainedSkillLevel(i)) continue;
    const bool isNew = start != nullptr && start->SkillLevels[i] == 0 && s->skillLevels[i] != 0;
    if (isNew && out->NewSkill < 0)
      out->NewSkill = i;
    else
      out->Improved[i] = true;
  }
}

EndOfLevelSoldierOps GruntEndOfLevelOps() {
  EndOfLevelSoldierOps ops;
  ops.SquadSoldier = SquadSoldierInSlot;
  ops.CanBeShown = CanBeShown;
  ops.Describe = Describe;
  ops.PlaceForShow = PlaceForShow;
  ops.SwitchAIOff = SwitchAIOff;
  ops.AttachCameras = AttachCameras;
  return ops;
}
