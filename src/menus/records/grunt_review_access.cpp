/*
 * Answers the mission review's questions about a soldier from the soldier object, replacing the
 * neutral answers of CReviewSoldierAccess. It keeps no state, so one shared instance serves all
 * callers. A null soldier gets an empty or zero answer, or -1 for the badge; GetMedals instead
 * hands the pointer on to SoldierMedalBits. Squad stepping and campaign totals are not overridden
 * and stay with the base class.
 */
#include "menus/records/grunt_review_access.h"

#include "menus/records/review_soldier.h"
#include "menus/screens/front_end_shared.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/mission/mission.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "units/base/unit_mission_access.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"

namespace {

// The index of a one-bit skill mask, -1 for none.
int ReviewSkillIndexOfMask(std::uint32_t mask) {
  // Mask 0x8 gives index 3. A mask of several bits, such as 0x3, equals no single bit and gives
  // -1, as does 0.
  for (int i = 0; i < 11; ++i)
    if (mask == (1u << i)) return i;
  return -1;
}

class CGruntReviewAccess : public CReviewSoldierAccess {
 public:
  SoldierCounters GetCounters(CHLOGrunt* s) override {
    SoldierCounters c;
    if (s == nullptr) return c;
    ReadSoldierMissionCounters(s, c.counters);
    // His time in this mission: from its start to now, or to his death.
    const std::uint32_t start = g_Mission != nullptr ? g_Mission->StartTime : 0;
    const std::uint32_t now = UnitGameTime();
    // The clock stops at his death only if he has no health and a death time was recorded. With a
    // start of 1,000 and a death at 61,000 he gets 60,000 ms.
    const std::uint32_t end = s->health <= 0.0f && s->deathTime != 0 ? s->deathTime : now;
    // The times are unsigned, so an end before the start would wrap to a huge value; it counts as
    // 0 instead.
    c.missionTimeMs = end > start ? end - start : 0;
    return c;
  }
  void GetNames(CHLOGrunt* s, const char** first, const char** second) override {
    // A given name wins over the character skin, and the skin over the human stats. The caller
    // receives the soldier's own fields, not copies.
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
    // Each half falls back to an empty string on its own, so a missing surname does not lose the
    // first name.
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
    const int index = ReviewSkillIndexOfMask(mask);
    // The soldier's method takes an index, not a mask, so a mask that is not a single skill is
    // refused before the call.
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

CReviewSoldierAccess* GruntReviewAccess() { return &g_reviewAccess; }
