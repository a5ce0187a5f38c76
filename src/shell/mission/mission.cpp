/*
 * Carries the squad from one mission to the next and decides what follows when a mission ends.
 * Start puts the stored slots onto the level's units, SetResult with a success writes the units
 * back into the slots, and EndTest then picks the screen by result and mission id. Slots and units
 * are matched by template id, where 0 marks a free slot. Objectives, texts and save names live in
 * the same record; Reset clears the per-mission part but leaves the slots alone.
 */
#include "shell/mission/mission.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/memory/memory_manager.h"
#include "foundation/system/debug_output.h"
#include "foundation/system/message_box.h"
#include "foundation/text/locale_table.h"
#include "foundation/time/timer.h"
#include "menus/screens/screen_manager.h"
#include "net/mp_layer.h"
#include "platform/win32/win_file_attributes.h"
#include "shell/level/mission_plugin.h"
#include "sound/sound_manager.h"
#include "world/engine.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"
#include "world/sky/difficulty.h"

std::uint32_t g_MissionEndFlag = 0;
std::uint32_t g_MissionTraining = 0;
std::uint32_t g_CampaignBranchFlag = 0;
std::uint32_t g_CampaignBranchValue = 0;
std::uint32_t g_LoadingSavedGame = 0;

CMission* g_Mission = nullptr;

bool IsSquadFromLevel(std::int32_t id) { return id == 5 || id == 12 || id == 14; }

namespace {

constexpr int kFailedScreen = 17;
constexpr int kSuccessScreen = 18;
constexpr int kNextLevelPseudoScreen = 28;
constexpr int kTopMenuScreen = 16;
constexpr std::uint32_t kEventSuccessQuestion = 83;
constexpr std::uint32_t kHighestRank = 11;

// Screens over which the end test waits.
bool EndTestWaitsOn(int screen) {
  // The ranges take in the screens EndTest itself sets (17, 18 and 28), so while one of them
  // shows, the end is not handled a second time.
  return screen == 9 || screen == 10 || (screen >= 16 && screen <= 19) || (screen >= 21 && screen <= 28) ||
         screen == 59 || screen == 60 || screen == 62;
}

std::uint32_t GameTime() { return g_GameClock != nullptr ? g_GameClock->GetGameTime() : 0; }

// Copies a name into a 35-byte field; false, with the field left as it
// was, when the name (and its NUL) does not fit.
bool CopyName(char (&field)[kMissionNameField], const char* name, const char* what) {
  if (name == nullptr) name = "";
  const std::size_t length = std::strlen(name);
  // The length leaves out the NUL, so 34 characters fit and 35 are refused.
  if (length >= sizeof field) {
    DebugTrace("Mission record: %s \"%.40s...\" is longer than %d characters; refused\n", what, name,
               kMissionNameField - 1);
    return false;
  }
  std::memcpy(field, name, length + 1);
  return true;
}

const char* Localised(std::uint32_t id) {
  return g_Locale != nullptr ? g_Locale->GetString(id) : nullptr;
}

// A directory of that name counts as taken too.
bool FileTaken(const char* name) { return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES; }

// Calls fn on every object of the local side of the two squad kinds, active
// lists first, then inactive ones.
template <class Fn>
void ForEachLocalUnit(Fn fn) {
  if (g_HLOManager == nullptr) return;
  for (int kind : {HLO_VEHICLE, HLO_GRUNT}) {
    for (CHLO* o = g_HLOManager->FirstActive(g_HLOLocalSide, kind); o != nullptr;) {
      // Next is read before the call, so the walk holds even if fn changes the unit's links. A
      // unit that fn moves from the active to the inactive list can be met again in the second
      // walk, so fn has to bear a repeat.
      CHLO* next = o->Next;
      fn(o);
      o = next;
    }
    for (CHLO* o = g_HLOManager->FirstInactive(g_HLOLocalSide, kind); o != nullptr;) {
      CHLO* next = o->Next;
      fn(o);
      o = next;
    }
  }
}

}  // namespace

CMission::CMission() {
  // Set here and not in Reset, so allowances changed later outlast a change of level.
  for (std::uint8_t& allowed : SavesAllowed) allowed = 2;
  Reset();
  ResetCampaignRecords();
}

CMission::~CMission() { FreeObjectives(); }

void CMission::FreeObjectives() {
  while (objectives_ != nullptr) {
    MissionObjective* next = objectives_->Next;
    // The objective was built by placement new in memory from MemAllocate, so its destructor is
    // called by hand and the memory goes back through MemRelease.
    objectives_->~MissionObjective();
    MemRelease(__FILE__, __LINE__, "CMission::FreeObjectives", MEM_ALLOC_DELETE, objectives_);
    objectives_ = next;
  }
  // The count is also the next number, so numbering starts at 0 again.
  objectiveCount_ = 0;
}

void CMission::Reset() {
  MissionId = -1;
  MissionResult = MISSION_RUNNING;
  NameTextA = NameTextB = 0;
  StartTime = 0;
  Score = 0;
  levelName_[0] = nextLevel_[0] = '\0';
  SavesMade = 0;
  for (std::uint32_t& t : awardThresholds_) t = 0;
  PromoteBest = PromotionThreshold = RankStep = 0;
  FreeObjectives();
  // -1 marks a free entry for SetText and GetText; 0 would count as a text that is set.
  for (std::int32_t& text : texts_) text = -1;
  SpareWords[0] = SpareWords[1] = 0;
  SpareByte = 0;
  g_MissionEndFlag = 0;
}

void CMission::ResetCampaignRecords() {
  for (MissionSquadSlot& slot : slots_) slot = MissionSquadSlot{};
}

bool CMission::IsSquadKind(const CHLO* object) {
  return object != nullptr && (object->Kind == HLO_GRUNT || object->Kind == HLO_VEHICLE);
}

void CMission::SetResult(std::int32_t result) {
  MissionResult = result;
  if (result == MISSION_SUCCEEDED) {
    // Each call with a success adds the mission time and one survived mission to the slots again,
    // so a success should be reported once per mission.
    StoreSquad();
    g_LoadingSavedGame = 0;
  }
}

// --- level start ---------------------------------------------------------------------------------

void CMission::ApplySquadToUnits() {
  CMissionUnitAccess& units = MissionUnits();
  const bool fromLevel = IsSquadFromLevel(MissionId);
  // Every unit of the local side that has a slot with a stored soldier takes
  // its state; one without leaves the mission on the top menu screen and in
  // missions that bring their own squad.
  ForEachLocalUnit([&](CHLO* unit) {
    const int slot = FindSlot(unit);
    // A slot whose soldier died has no health left and counts here as no slot at all.
    if (slot >= 0 && slots_[slot].health > 0.0f) {
      units.ApplySlotState(unit, slots_[slot], fromLevel);
    } else if (ScreenId == kTopMenuScreen || fromLevel) {
      unit->SetActive(0);
    }
  });
  // A squad that comes from the level gets no search by slot and keeps its own levels.
  if (fromLevel) return;
  // Each stored soldier finds its unit (hidden ones too), which takes the
  // slot's state and a level from its side's.
  std::int32_t level = units.GetSideLevel(g_HLOLocalSide);
  // Levels above 4 drop by four, then anything under 2 is raised: 7 becomes 3, while 5 becomes 1
  // and then 2.
  if (level > 4) level -= 4;
  if (level < 2) level = 2;
  for (MissionSquadSlot& slot : slots_) {
    if (!(slot.health > 0.0f) || slot.templateId == 0) continue;
    CHLO* found = nullptr;
    ForEachLocalUnit([&](CHLO* unit) {
      // The walk cannot be broken off, so the null test keeps the first match. Vehicles come
      // before grunts, and within a kind the active units come first.
      if (found == nullptr && units.GetTemplateId(unit) == slot.templateId) found = unit;
    });
    if (found == nullptr) continue;
    units.ApplySlotState(found, slot, false);
    units.SetLevel(found, level);
    // These are cleared after the unit has been handed the slot; clearing them earlier would hand
    // over zeros.
    slot.valueA = slot.valueC = 0;
    slot.missionsSurvived = 0;
  }
}

void CMission::Start(const char* levelName) {
  // With the success screen up only the clock is restarted; the squad and the level name stay as
  // they are.
  if (ScreenId == kSuccessScreen) {
    StartTime = GameTime();
    return;
  }
  // A saved game being loaded empties the slots and leaves the units alone. Training and ids below
  // 15 put the squad on the units, and other missions touch neither.
  if (g_LoadingSavedGame != 0) {
    ResetCampaignRecords();
  } else if (g_MissionTraining != 0 || MissionId < kFirstStandaloneMissionId) {
    ApplySquadToUnits();
  }
  // A refused name leaves the field unchanged, so it is emptied here to keep the previous level's
  // name from staying.
  if (!SetLevelName(levelName)) levelName_[0] = '\0';
  StartTime = GameTime();
}

// --- the end of the mission ----------------------------------------------------------------------

void CMission::EndTest() {
  if (MissionResult == MISSION_RUNNING) return;
  // In a network game a success chooses no screen here, while a failure still does.
  if (MissionResult == MISSION_SUCCEEDED && MPIsNetworkGame()) return;
  // The result stays set while the test waits, so a later call acts on it once the screen has
  // changed.
  if (EndTestWaitsOn(ScreenId)) return;
  if (MissionResult == MISSION_FAILED) {
    if (g_SoundManager != nullptr) g_SoundManager->StopAllSounds();
    SetScreen(kFailedScreen);
  } else if (MissionResult == MISSION_SUCCEEDED) {
    if (g_MissionTraining == 0 && MissionId >= kFirstStandaloneMissionId) {
      // The plug-in may send the player on at once; with no plug-in the
      // answer is 0 and the next level follows.
      const std::int32_t answer = RaiseMissionEvent(kEventSuccessQuestion, nullptr, 0);
      SetScreen(answer != 0 ? kSuccessScreen : kNextLevelPseudoScreen);
    } else {
      // Training and ids up to 14 get the success screen without the plug-in being asked.
      SetScreen(kSuccessScreen);
    }
  }
}

void CMission::StoreSquad() {
  // The same limit as kFirstStandaloneMissionId, which Start and EndTest use, so the two have to
  // change together. Success in such a mission empties the squad slots.
  if (g_MissionTraining == 0 && MissionId > 14) {
    ResetCampaignRecords();
    return;
  }
  CMissionUnitAccess& units = MissionUnits();
  // Hidden units are left out of all three passes: awards, promotion and storing.
  const auto shown = [&](CHLO* unit) { return !units.IsHidden(unit); };
  // Awards: each threshold reached sets its bit.
  ForEachLocalUnit([&](CHLO* unit) {
    if (!shown(unit)) return;
    // A threshold of 0 is unset and gives no award. With thresholds 50, 100 and 200, a score of
    // 120 sets bits 0 and 1.
    for (int k = 0; k < kMissionAwardThresholds; ++k)
      if (awardThresholds_[k] != 0 && units.GetAwardScore(unit) >= awardThresholds_[k] && !units.HasAwardBit(unit, k))
        units.SetAwardBit(unit, k);
  });
  // Promotion of the best living soldier below the highest rank.
  if (PromoteBest != 0) {
    CHLO* best = nullptr;
    std::uint32_t bestPoints = 0, bestSecond = 0;
    ForEachLocalUnit([&](CHLO* unit) {
      if (!shown(unit) || !(units.GetHealth(unit) > 0.0f) || units.GetRank(unit) >= kHighestRank) return;
      const std::uint32_t points = units.GetPromotionPoints(unit), second = units.GetSecondScore(unit);
      // Equal points are decided by the second score, and a full tie goes to the unit met later:
      // after 10 points and 3, another 10 and 3 takes over, but 10 and 2 does not.
      if (best == nullptr || points > bestPoints || (points == bestPoints && second >= bestSecond)) {
        best = unit;
        bestPoints = points;
        bestSecond = second;
      }
    });
    // The threshold is tested against the best soldier alone, so at most one is promoted. This
    // comes before the slots are filled, so the unit is read back with its new rank.
    if (best != nullptr && bestPoints >= PromotionThreshold && units.GetRank(best) < kHighestRank)
      units.SetRank(best, units.GetRank(best) + 1);
  }
  // The soldiers into their slots.
  const std::uint32_t missionTime = GameTime() - StartTime;
  int stored = 0;
  ForEachLocalUnit([&](CHLO* unit) {
    if (stored >= kSquadSlots || !shown(unit)) return;
    const std::uint32_t templateId = units.GetTemplateId(unit);
    int n = -1;
    // The soldier's own slot is looked for first, and a free one is taken only if there is none.
    // Taking the first free slot at once could store the same soldier twice.
    for (int i = 0; i < kSquadSlots && n < 0; ++i)
      if (slots_[i].templateId == templateId && templateId != 0) n = i;
    for (int i = 0; i < kSquadSlots && n < 0; ++i)
      if (slots_[i].templateId == 0) n = i;
    // With every slot held by other soldiers, this one is not stored.
    if (n < 0) return;
    ++stored;
    MissionSquadSlot& slot = slots_[n];
    const bool alive = units.GetHealth(unit) > 0.0f;
    // Applied before the state is read, so that what it changes on the unit can reach the slot.
    if (alive) units.ApplyMissionScore(unit, Score, RankStep);
    // The soldier's part of the slot; the campaign statistics stay the slot's.
    MissionSquadSlot state = slot;
    // Read into a copy, so the slot's old statistics are still there to be put back below,
    // whatever the read wrote over them.
    units.ReadSlotState(unit, &state);
    state.templateId = templateId;
    for (int s = 0; s < kSlotStatistics; ++s) state.statistics[s] = slot.statistics[s];
    state.missionsSurvived = slot.missionsSurvived;
    slot = state;
    // A dead soldier's state is stored too, but the mission adds nothing to his statistics. His
    // health then keeps ApplySquadToUnits from using the slot.
    if (alive) {
      // Zeroed first, so a statistic that the read leaves out adds nothing.
      std::uint32_t gathered[kMissionStatistics] = {};
      units.ReadMissionStatistics(unit, gathered);
      for (int s = 0; s < kMissionStatistics; ++s) slot.statistics[s] += gathered[s];
      slot.statistics[MSTAT_TIME] += missionTime;
      ++slot.missionsSurvived;
    }
  });
}

// --- names, objectives, texts ------------------------------------------------------------------------

bool CMission::SetNextLevel(const char* name) { return CopyName(nextLevel_, name, "next level"); }

bool CMission::SetLevelName(const char* name) { return CopyName(levelName_, name, "level name"); }

std::int32_t CMission::AddObjective(std::int32_t firstTarget) {
  if (objectiveCount_ >= kMissionObjectiveLimit) {
    // The count would wrap round to 0 and the next number repeat the first.
    DebugTrace("Add Mission Objective: %d objectives already, no number left\n", kMissionObjectiveLimit);
    return -1;
  }
  void* memory = MemAllocate(__FILE__, __LINE__, "CMission::AddObjective", MEM_ALLOC_NEW, sizeof(MissionObjective));
  if (memory == nullptr) {
    InfoBox("Add Mission Objective:Out of memory");
    return -1;
  }
  // The number is the count before this objective, and adding at the tail keeps the list in number
  // order.
  auto* objective = new (memory) MissionObjective(objectiveCount_, firstTarget);
  MissionObjective** tail = &objectives_;
  while (*tail != nullptr) tail = &(*tail)->Next;
  *tail = objective;
  // The count grows only after the objective is linked, so a failed allocation uses up no number.
  return objectiveCount_++;
}

MissionObjective* CMission::FindObjective(std::int32_t number) const {
  // Takes the -1 that a failed AddObjective returns and finds nothing for it.
  if (number < 0) return nullptr;
  for (MissionObjective* o = objectives_; o != nullptr; o = o->Next)
    if (o->Number() == number) return o;
  return nullptr;
}

bool CMission::GetObjectiveMarker(std::int32_t number, CVector3* out) const {
  const MissionObjective* objective = FindObjective(number);
  if (objective == nullptr) {
    *out = CVector3{};
    return false;
  }
  return objective->GetCurrentMarker(out);
}

void CMission::SetText(std::int32_t textId, std::int32_t kind) {
  // Kinds 0 to 2 overwrite what was there, while kind 3 takes a free entry. An id of -1 leaves the
  // entry unset.
  if (kind >= 0 && kind <= 2) {
    texts_[kind] = textId;
  } else if (kind == 3) {
    for (int i = 3; i < kMissionTexts; ++i)
      if (texts_[i] == -1) {
        texts_[i] = textId;
        return;
      }
  }
}

const char* CMission::GetText(std::int32_t kind, std::int32_t index) const {
  int entry = -1;
  if (kind >= 0 && kind <= 2)
    entry = kind;
  else if (kind == 3 && index >= 3 && index < kMissionTexts)
    entry = index;
  // The unset test comes before the lookup, because -1 cast to unsigned would be asked for as a
  // real text id.
  if (entry < 0 || texts_[entry] == -1) return nullptr;
  return Localised(static_cast<std::uint32_t>(texts_[entry]));
}

void CMission::SetAwardThreshold(std::uint32_t value, std::int32_t index) {
  if (index >= 0 && index < kMissionAwardThresholds) awardThresholds_[index] = value;
}

// --- saves ----------------------------------------------------------------------------------------

int CMission::GetSavesRemaining() const {
  if (!MissionPluginBound()) return 1;
  const std::uint32_t d = g_Difficulty.GetLevel();
  // Guards the index into SavesAllowed, which has one entry for each of the difficulties 0 to 2.
  if (d >= kMissionSaveAllowances) return 0;
  // Computed in signed numbers, so 3 saves made of 2 allowed gives -1 and is answered as 0, not as
  // a huge count.
  const int left = static_cast<int>(SavesAllowed[d]) - static_cast<int>(SavesMade);
  return left > 0 ? left : 0;
}

bool CMission::MakeDefaultSaveName(char* out, std::size_t size) const {
  if (out == nullptr || size == 0) return false;
  // Emptied before anything can fail, so the caller finds an empty string after a false from here
  // on.
  out[0] = '\0';
  const char* first = Localised(NameTextA);
  if (first == nullptr) first = "";
  char name[512];
  if (MissionResult != MISSION_RUNNING) {
    const char* second = Localised(NameTextB);
    const char* word = Localised(kSaveNameFinishedWord);
    std::snprintf(name, sizeof name, "%s%s.sav", second != nullptr ? second : "", word != nullptr ? word : "");
  } else {
    // The number follows the saves made, so the first save of a mission is offered as 1.
    std::snprintf(name, sizeof name, "%s %d.sav", first, SavesMade + 1);
  }
  // A taken name makes way for "<first name> 1.sav", "<first name> 2.sav" ...
  // and after 45 taken names the search reports failure rather than offer
  // a name whose file would be overwritten.
  for (int n = 1; FileTaken(name); ++n) {
    // The starting name is tested first and then numbers 1 to 45. The count begins at 1 whatever
    // the starting name was: if number 3 is taken, 1 is tried next, not 4.
    if (n > kSaveNameTries) return false;
    std::snprintf(name, sizeof name, "%s %d.sav", first, n);
  }
  // The size has to hold the NUL as well, so a name of 12 characters needs 13 bytes.
  if (std::strlen(name) >= size) return false;
  std::memcpy(out, name, std::strlen(name) + 1);
  return true;
}

// --- the campaign ------------------------------------------------------------------------------------

std::int32_t CMission::GetNextMissionId() const {
  // With the branch value at 4 or more, a won mission 10 leads straight to 13 and passes over 11
  // and 12, which IsMissionAvailable closes at the same value.
  if (g_CampaignBranchFlag != 0 && g_CampaignBranchValue >= 4 && MissionId == 10 && MissionResult == MISSION_SUCCEEDED)
    return 13;
  // A mission that failed or still runs is its own successor, so it is played again.
  return MissionResult == MISSION_SUCCEEDED ? MissionId + 1 : MissionId;
}

int CMission::IsMissionAvailable(std::int32_t number) const {
  if (g_CampaignBranchFlag == 0) return 1;
  // The value closes missions in two steps: at 3, missions 0 and 1 are closed while 11 and 12 are
  // still open, and at 4 those two close as well.
  if (number == 0 || number == 1) return g_CampaignBranchValue < 3 ? 1 : 0;
  if ((number >= 2 && number <= 10) || number == 13 || number == 14) return 1;
  if (number == 11 || number == 12) return g_CampaignBranchValue <= 3 ? 1 : 0;
  // While the campaign branches, ids outside 0 to 14 are unavailable; without branching every
  // number is answered with 1.
  return 0;
}

// --- statistics ----------------------------------------------------------------------------------------

int CMission::FindSlot(CHLO* soldier) const {
  // A null object fails this test too, so the statistics getters accept null and answer 0.
  if (!IsSquadKind(soldier)) return -1;
  const std::uint32_t templateId = MissionUnits().GetTemplateId(soldier);
  // An id of 0 would match the first free slot and answer with its empty record.
  if (templateId == 0) return -1;
  for (int i = 0; i < kSquadSlots; ++i)
    if (slots_[i].templateId == templateId) return i;
  return -1;
}

std::uint32_t CMission::GetStatistic(CHLO* soldier, MissionStatistic which) const {
  const int slot = FindSlot(soldier);
  // The index is checked as well as the slot, so a statistic out of range reads as 0.
  return slot >= 0 && which >= 0 && which < kSlotStatistics ? slots_[slot].statistics[which] : 0;
}

std::int32_t CMission::GetMisses(CHLO* soldier) const {
  const int slot = FindSlot(soldier);
  if (slot < 0) return 0;
  const std::uint32_t* s = slots_[slot].statistics;
  return static_cast<std::int32_t>(s[MSTAT_HITS] - s[MSTAT_COUNT_A] - s[MSTAT_COUNT_B]);
}

float CMission::GetAccuracy(CHLO* soldier) const {
  const int slot = FindSlot(soldier);
  // No shots means no division by zero. The answer is a fraction, not a percentage: 30 hits from
  // 40 shots give 0.75.
  if (slot < 0 || slots_[slot].statistics[MSTAT_SHOTS] == 0) return 0.0f;
  return static_cast<float>(slots_[slot].statistics[MSTAT_HITS]) /
         static_cast<float>(slots_[slot].statistics[MSTAT_SHOTS]);
}

std::uint32_t CMission::GetTotalKills(CHLO* soldier) const {
  return GetStatistic(soldier, MSTAT_KILLS_A) + GetStatistic(soldier, MSTAT_KILLS_B);
}

std::uint32_t CMission::GetMissionsSurvived(CHLO* soldier) const {
  const int slot = FindSlot(soldier);
  return slot >= 0 ? slots_[slot].missionsSurvived : 0;
}

void CMission::AddTime(CHLO* soldier, std::uint32_t ms) {
  const int slot = FindSlot(soldier);
  // Goes into the same total that StoreSquad adds the mission time to; time for a soldier without
  // a slot is dropped.
  if (slot >= 0) slots_[slot].statistics[MSTAT_TIME] += ms;
}

// --- the words other parts read ---------------------------------------------------------------------

std::int32_t CurrentMissionResult() { return g_Mission != nullptr ? g_Mission->MissionResult : MISSION_RUNNING; }

std::int32_t CurrentMissionId() { return g_Mission != nullptr ? g_Mission->MissionId : -1; }
