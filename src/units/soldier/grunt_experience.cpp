// A squad soldier's career: experience points earned in play (scaled by the
// difficulty), applied at the end of a mission one level at a time, skills
// with their levels, medals, the results of a mission against the squad's
// snapshot at its start, and the soldier's personal values.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/maths/random_tables.h"
#include "foundation/text/locale_table.h"
#include "shell/cheats/cheat_settings.h"
#include "shell/stats/character_stats.h"
#include "shell/stats/soldier_stats.h"
#include "shell/stats/stats_kind.h"
#include "shell/stats/stats_names.h"
#include "shell/stats/weapon_stats.h"
#include "shell/stats/world_object_stats.h"
#include "sound/sound_manager.h"
#include "units/base/side_hostility.h"
#include "units/base/unit_stats.h"
#include "units/base/unit_world.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_snapshot.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/difficulty.h"
#include "units/units_services.h"

// Keeps a soldier's career: points earned in play gather in experiencePoints, and ApplyExperience
// later moves them into the running total experienceValue, which sets experienceLevel. Skills
// stand beside this as a held bit in skillMask plus a level per index. g_SquadStart holds the
// squad as TakeSquadStartSnapshot found it, and the "was promoted", "new medals" and "gained"
// questions compare the live soldier with his slot there. The snapshot must therefore be taken
// before play changes him; a soldier without a slot answers no to all of them.
SquadStartSlot g_SquadStart[kSquadSnapshotSlots];

namespace {

constexpr int kTopLevel = 9;
constexpr int kTopSkillLevel = 4;
constexpr std::uint32_t kKillText = 0x60988046;
constexpr int kKillSound = 3284;
constexpr std::uint32_t kKillMessageMs = 3000;
constexpr float kQuietWeaponRange = 800.0f;

// The points at which a level begins (0 without a table).
std::int32_t LevelThreshold(int level) {
  const ExperienceModifiers* m = GetExperienceModifiers(level);
  return m != nullptr ? static_cast<std::int32_t>(m->Values[0]) : 0;
}

// The skill index of a single-bit mask 1 .. 1024; -1 for any other mask.
int SkillIndexOfMask(std::uint32_t mask) {
  for (int i = 0; i < kSkillCount; ++i)
    if (mask == (1u << i)) return i;
  return -1;
}

// The kind record's 16-bit experience value of a designated object.
std::int32_t TargetExperienceValue(const CHLO* target) {
  // Stats is cast by the object's kind, so a feature's record kind is checked before Value7 is
  // read. The 16-bit value is signed: 0xFFFF counts as -1 and takes a point away.
  switch (target->Kind) {
    case HLO_GRUNT:
    case HLO_VEHICLE:
      return StatsScore(target->Stats);
    case HLO_FEATURE: {
      const FeatureStats* f = static_cast<const FeatureStats*>(target->Stats);
      return f != nullptr && f->Head.Kind == STATS_FEATURE ? static_cast<std::int16_t>(f->Value7) : 0;
    }
      break;
    default:
      return 0;
  }
}

// Gives the %s formats below an empty text for a missing entry, never a null pointer.
const char* NameOf(const StatsNameEntry* entry) { return entry != nullptr ? entry->Name : ""; }

}  // namespace

void ClearSquadStartSnapshot() {
  for (SquadStartSlot& slot : g_SquadStart) slot = SquadStartSlot{};
}

void TakeSquadStartSnapshot(CHLOGrunt* const soldiers[kSquadSnapshotSlots]) {
  for (int i = 0; i < kSquadSnapshotSlots; ++i) {
    SquadStartSlot& slot = g_SquadStart[i];
    // Reset before the null test, so an empty squad position keeps nothing from an earlier
    // snapshot.
    slot = SquadStartSlot{};
    CHLOGrunt* s = soldiers[i];
    if (s == nullptr) continue;
    slot.SoldierId = s->Id;
    slot.Rank = s->rank;
    slot.Medals = s->medals[0];
    // The effective level, bonus included, because HasGainedExperienceLevel compares it with the
    // effective level of that later moment.
    slot.ExperienceLevel = s->GetEffectiveExperienceLevel();
    std::memcpy(slot.SkillLevels, s->skillLevels, sizeof slot.SkillLevels);
  }
}

// Matches by Id and only for the local side. The pointer leads into g_SquadStart itself, so the
// next clear or snapshot changes what it shows.
const SquadStartSlot* FindSquadStartSlot(const CHLOGrunt* soldier) {
  if (soldier == nullptr || soldier->Side != g_HLOLocalSide) return nullptr;
  for (const SquadStartSlot& slot : g_SquadStart)
    if (slot.SoldierId >= 0 && slot.SoldierId == soldier->Id) return &slot;
  return nullptr;
}

void CHLOGrunt::AddExperiencePoints(int amount) {
  float factor = 1.0f;
  switch (g_Difficulty.GetLevel()) {
    case 0: factor = 0.9f; break;
    case 2: factor = 1.1f; break;
    default: break;
  }
  // At the top level awards are dropped, but negative amounts still count.
  if (amount > 0 && experienceLevel >= kTopLevel) return;
  // The cast cuts toward zero: 15 points at difficulty 0 give 13.5, counted as 13. One point would
  // give 0, which the next step lifts back to 1.
  int scaled = static_cast<int>(static_cast<float>(amount) * factor);
  // A small award still counts one point either way.
  if (scaled == 0 && amount != 0) scaled = amount > 0 ? 1 : -1;
  experiencePoints += scaled;
}

// Each test must pass before anything is shown or added: the victim is dead, no civilian, hostile,
// without a target or awareness, and killed by a known weapon or an explosion.
void CHLOGrunt::AwardKill(const WeaponStats* weapon, bool explosion, CUnit* victim) {
  if (Can(1) == 0 || victim == nullptr) return;
  // An unaware enemy, killed by a weapon or an explosion.
  if (victim->health > 0.0f || victim->IsCivilian()) return;
  if (victim->currentTarget != nullptr || victim->HasAwareness()) return;
  if (weapon == nullptr && !explosion) return;
  if (victim->Side == Side || !SidesHostile(Side, victim->Side)) return;
  // The weapon is read only without an explosion, and the test two lines up has then ruled out
  // null. Weapons with a Distance18 of 800 or more earn nothing here.
  if (!explosion && (weapon->WeaponClass == WEAPON_GRENADE || weapon->Distance18 >= kQuietWeaponRange)) return;
  // A victim worth 25 gives 75 asleep or 50 when passive; AddExperiencePoints then scales that by
  // difficulty, so 75 becomes 67 at level 0.
  int points = StatsScore(victim->Stats);
  if (victim->alertness == SLEEPING) points *= 3;
  else if (victim->alertness == PASSIVE) points *= 2;
  if (LevelRulesFlag()) return;
  const char* text = g_Locale != nullptr ? g_Locale->GetString(kKillText) : nullptr;
  char line[160];
  std::snprintf(line, sizeof line, "%s : %s", GetName(), text != nullptr ? text : "");
  UnitsCalls().ShowHudMessage(line, kKillMessageMs);
  // Message and sound do not depend on the points: a soldier at the top level gets both, though
  // the award is dropped.
  AddExperiencePoints(points);
  if (g_SoundManager != nullptr) g_SoundManager->PlayEventSingle(UnitsCalls().InterfaceSounds(), kKillSound);
}

void CHLOGrunt::AwardTargetExperience(CHLO* target) {
  if (target == nullptr) return;
  const std::int32_t value = TargetExperienceValue(target);
  if (value != 0) AddExperiencePoints(value);
}

void CHLOGrunt::ApplyExperience(int maximum) {
  // A negative balance stays here and is set against later awards.
  if (experiencePoints < 1) return;
  // What exceeds the maximum is lost, since the balance is cleared next: with 500 earned and a
  // maximum of 300, 300 join the total and 200 are gone.
  std::int32_t pending = std::min<std::int32_t>(experiencePoints, maximum);
  experiencePoints = 0;
  experienceValue += pending;
  const int reached = ExperienceLevelFromPoints(static_cast<float>(experienceValue));
  if (reached > experienceLevel + 1) {
    // At most one level a call: the total stops at that level's threshold.
    experienceLevel = std::min(experienceLevel + 1, kTopLevel);
    // From level 2 with points enough for level 5, he becomes level 3 and the total falls back to
    // where level 3 begins. Without this the surplus would lift him again on the next call.
    experienceValue = LevelThreshold(experienceLevel);
  } else if (reached > experienceLevel) {
    // A rise of exactly one level keeps the whole total, surplus included.
    experienceLevel = reached;
  }
}

void CHLOGrunt::SetExperienceLevel(int level) {
  experienceLevel = std::clamp(level, 0, kTopLevel);
  // The total is set to match the level, or the next ApplyExperience would judge him by his old
  // points. Points not yet applied stay.
  experienceValue = LevelThreshold(experienceLevel);
}

int CHLOGrunt::GetEffectiveExperienceLevel() {
  // The bonus is added only to the answer, never stored: level 8 with a bonus of 2 answers 9.
  if (IsFriendly()) return std::min<int>(experienceLevel + GetPlayerSkillBonus(), kTopLevel);
  return GetEnemySkillZero() != 0 ? 0 : experienceLevel;
}

int CHLOGrunt::GetSkillLevelByMask(std::uint32_t mask) {
  const int index = SkillIndexOfMask(mask);
  // A level counts only while the skill's bit is held; GetSkillLevel and SetSkillLevel work by
  // index and ignore skillMask.
  if (index < 0 || (skillMask & mask) == 0) return 0;
  return skillLevels[index];
}

void CHLOGrunt::RaiseSkill(std::uint32_t mask) {
  const int index = SkillIndexOfMask(mask);
  if (index < 0 || (skillMask & mask) == 0) return;
  if (skillLevels[index] < kTopSkillLevel) ++skillLevels[index];
}

void CHLOGrunt::SetSkillLevel(int index, int level) {
  if (index < 0 || index >= kSkillCount) return;
  skillLevels[index] = static_cast<std::uint8_t>(std::clamp(level, 0, kTopSkillLevel));
}

int CHLOGrunt::GetSkillLevel(int index) {
  if (index < 0 || index >= kSkillCount) return 0;
  return skillLevels[index];
}

void CHLOGrunt::AwardMedals(std::uint32_t medalMask, int raiseSkill) {
  medals[0] |= medalMask;
  if (!raiseSkill) return;
  // The best held skill still below the top (the first on a tie).
  std::uint32_t best = 0;
  int bestLevel = 0;
  for (int i = 0; i < kSkillCount; ++i) {
    const std::uint32_t mask = 1u << i;
    if ((skillMask & mask) == 0) continue;
    const int level = skillLevels[i];
    // Level 0 and the top level are passed over. Held skills at levels 2, 3, 4 and 3 raise the
    // second one, as the strict comparison keeps the first of equals.
    if (level >= 1 && level <= 3 && level > bestLevel) {
      best = mask;
      bestLevel = level;
    }
  }
  if (best != 0) RaiseSkill(best);
}

void CHLOGrunt::SaveExperience(std::int32_t out[5]) const {
  out[0] = experienceLevel;
  out[1] = experiencePoints;
  out[2] = experienceValue;
  // medals[1] goes before medals[0]; LoadExperience reads the five words in this same order, so
  // change both together.
  out[3] = static_cast<std::int32_t>(medals[1]);
  out[4] = static_cast<std::int32_t>(medals[0]);
}

void CHLOGrunt::LoadExperience(const std::int32_t in[5]) {
  experienceLevel = std::clamp(in[0], 0, kTopLevel);
  experiencePoints = in[1];
  experienceValue = in[2];
  medals[1] = static_cast<std::uint32_t>(in[3]);
  medals[0] = static_cast<std::uint32_t>(in[4]);
}

bool CHLOGrunt::WasPromoted() {
  const SquadStartSlot* slot = FindSquadStartSlot(this);
  return slot != nullptr && slot->Rank != kNoRank && rank != kNoRank && rank > slot->Rank;
}

std::uint32_t CHLOGrunt::GetNewMedals() {
  const SquadStartSlot* slot = FindSquadStartSlot(this);
  // Bits held now but not at the start: 0111 against 0101 leaves 0010.
  return slot != nullptr ? medals[0] & ~slot->Medals : 0u;
}

bool CHLOGrunt::HasGainedExperienceLevel() {
  const SquadStartSlot* slot = FindSquadStartSlot(this);
  return slot != nullptr && slot->Rank != kNoRank && GetEffectiveExperienceLevel() != slot->ExperienceLevel;
}

bool CHLOGrunt::HasGainedSkillLevel(int index) {
  const SquadStartSlot* slot = FindSquadStartSlot(this);
  if (slot == nullptr || index < 0 || index >= kSkillCount) return false;
  return skillLevels[index] != slot->SkillLevels[index];
}

// Takes the given name first, then the skin's name entries, then those of the human stats, and the
// stats' plain name when both entries are missing. The text lives in displayName and is rewritten
// by each call that builds it, so copy it to keep it.
const char* CHLOGrunt::GetName() {
  if (HasGivenName()) {
    std::snprintf(displayName, sizeof displayName, "%s%s%s", nameField, nameField[0] != 0 && secondNameField[0] != 0 ? " " : "",
                  secondNameField);
    return displayName;
  }
  const StatsNameEntry* first = nullptr;
  const StatsNameEntry* second = nullptr;
  if (characterSkin != nullptr) {
    // With a skin set, its entries are used even when one is null; the human stats do not fill the
    // gap.
    first = characterSkin->FirstName;
    second = characterSkin->Surname;
  } else if (const HumanStats* h = GetHumanStats()) {
    first = h->FirstName;
    second = h->Surname;
  }
  if (first == nullptr && second == nullptr) {
    const HumanStats* h = GetHumanStats();
    std::snprintf(displayName, sizeof displayName, "%s", h != nullptr && h->Name != nullptr ? h->Name : "");
  } else {
    std::snprintf(displayName, sizeof displayName, "%s%s%s", NameOf(first), first != nullptr && second != nullptr ? " " : "",
                  NameOf(second));
  }
  return displayName;
}

void CHLOGrunt::FillNameFields() {
  // A given name is never overwritten.
  if (HasGivenName()) return;
  const StatsNameEntry* first = nullptr;
  const StatsNameEntry* second = nullptr;
  if (characterSkin != nullptr) {
    first = characterSkin->FirstName;
    second = characterSkin->Surname;
  } else if (const HumanStats* h = GetHumanStats()) {
    first = h->FirstName;
    second = h->Surname;
  }
  // Cut to the fields' lengths.
  std::snprintf(nameField, sizeof nameField, "%.*s", static_cast<int>(sizeof nameField - 1), NameOf(first));
  std::snprintf(secondNameField, sizeof secondNameField, "%.*s", static_cast<int>(sizeof secondNameField - 1),
                NameOf(second));
}

const char* CHLOGrunt::GetShortName() {
  if (HasGivenName()) return secondNameField[0] != 0 ? secondNameField : nameField;
  const StatsNameEntry* second = nullptr;
  if (characterSkin != nullptr) second = characterSkin->Surname;
  else if (const HumanStats* h = GetHumanStats()) second = h->Surname;
  // Without a surname the full name stands in.
  if (second == nullptr) return GetName();
  return second->Name;
}

void CHLOGrunt::SetHealthFraction(float fraction) { health = GetMaxHealth() * fraction; }

float CHLOGrunt::GetMarkerSearchRadius() {
  if (!IsEnemy()) {
    const HumanStats* h = GetHumanStats();
    // 255 stands for missing stats and falls to the default.
    switch (h != nullptr ? h->SoldierRole : 255) {
      case 0: return 350.0f;
      case 1: return 325.0f;
      case 2: return 275.0f;
      case 3: return 375.0f;
      default: return 300.0f;
    }
  }
  // An enemy searches wider only while aware but without a target, and that radius is drawn anew
  // on each call.
  if (!HasAwareness() || currentTarget != nullptr) return 100.0f;
  return 150.0f + static_cast<float>(RandomIntBelow(50));
}

void CHLOGrunt::DrawSpeedFactor() {
  if (IsEnemy()) {
    // Enemies get a random pace, so repeated calls change it; for others the role fixes it.
    speedFactor = RandomFloatRange(0.9f, 1.05f);
    return;
  }
  const HumanStats* h = GetHumanStats();
  switch (h != nullptr ? h->SoldierRole : 255) {
    case 0: speedFactor = 1.025f; break;
    case 1: speedFactor = 1.05f; break;
    case 2: speedFactor = 0.95f; break;
    case 3: speedFactor = 1.1f; break;
    default: speedFactor = 1.0f; break;
  }
}
