#include "units/soldier/grunt_end_of_level.h"

#include "menus/records/review_soldier.h"
#include "menus/screens/front_end_shared.h"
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

// The index of a one-bit skill mask, -1 for none.
int SkillIndexOfMask(std::uint32_t mask) {
  for (int i = 0; i < 11; ++i)
    if (mask == (1u << i)) return i;
  return -1;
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

// --- the mission review's soldier record ------------------------------------------------

class CGruntReviewAccess : public CReviewSoldierAccess {
 public:
  SoldierCounters GetCounters(CHLOGrunt* s) override {
    SoldierCounters c;
    if (s == nullptr) return c;
    ReadSoldierMissionCounters(s, c.counters);
    // His time in this mission: from its start to now, or to his death.
    const std::uint32_t start = g_Mission != nullptr ? g_Mission->StartTime : 0;
    const std::uint32_t now = UnitGameTime();
    const std::uint32_t end = s->health <= 0.0f && s->deathTime != 0 ? s->deathTime : now;
    c.missionTimeMs = end > start ? end - start : 0;
    return c;
  }
  void GetNames(CHLOGrunt* s, const char** first, const char** second) override {
    if (s != nullptr && s->HasGivenName()) {
      if (first != nullptr) *first = s->nameField;
      if (second != nullptr) *second = s->secondNameField;
      return;
    }
    const StatsNameEntry* a = nullptr;
    const StatsNameEntry* b = nullptr;
    if (s != nullptr && s->characterSkin != nullptr) {
      a = s->characterSkin->FirstName;
      b = s->characterSkin->Surname;
    } else if (const HumanStats* h = s != nullptr ? s->GetHumanStats() : nullptr) {
      a = h->FirstName;
      b = h->Surname;
    }
    if (first != nullptr) *first = a != nullptr ? a->Name : "";
    if (second != nullptr) *second = b != nullptr ? b->Name : "";
  }
  std::uint32_t GetMedals(CHLOGrunt* s) override { return SoldierMedalBits(s); }
  std::uint32_t GetNewMedals(CHLOGrunt* s) override { return s != nullptr ? s->GetNewMedals() & 0x7Fu : 0u; }
  // The class is the soldier's rank (1-11; 12, none, answers 0).
  int GetClassNumber(CHLOGrunt* s) override {
    return s != nullptr && s->rank >= 1 && s->rank <= 11 ? static_cast<int>(s->rank) : 0;
  }
  bool WasPromoted(CHLOGrunt* s) override { return s != nullptr && s->WasPromoted(); }
  std::uint32_t GetSkillWord(CHLOGrunt* s) override { return s != nullptr ? s->skillMask : 0u; }
  int GetSkillLevelByMask(CHLOGrunt* s, std::uint32_t mask) override {
    return s != nullptr ? s->GetSkillLevelByMask(mask) : 0;
  }
  bool HasGainedSkillLevel(CHLOGrunt* s, std::uint32_t mask) override {
    const int index = SkillIndexOfMask(mask);
    return s != nullptr && index >= 0 && s->HasGainedSkillLevel(index);
  }
  float GetExperience(CHLOGrunt* s) override { return s != nullptr ? static_cast<float>(s->experienceValue) : 0.0f; }
  int GetEffectiveExperienceLevel(CHLOGrunt* s) override { return s != nullptr ? s->GetEffectiveExperienceLevel() : 0; }
  bool HasGainedExperienceLevel(CHLOGrunt* s) override { return s != nullptr && s->HasGainedExperienceLevel(); }
  // The badge of his rank in the uniform the campaign was begun in.
  int GetRankBadgeCell(CHLOGrunt* s) override {
    return s != nullptr ? RankBadgeCell(static_cast<int>(s->rank), static_cast<int>(UniformChoice)) : -1;
  }
};

CGruntReviewAccess g_reviewAccess;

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

CReviewSoldierAccess* GruntReviewAccess() { return &g_reviewAccess; }
