/*
 * Finds the soldiers for the mission review and supplies what is known of them. Choosing a
 * soldier, attaching the player and reading campaign figures work here, from local player 0, the
 * squad list and the mission. The remaining queries report themselves through NotBuiltYet and
 * return neutral values unless a derived class overrides them. Callers go through ReviewSoldiers,
 * which picks the access to use.
 */
#include "menus/records/review_soldier.h"

#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/system/not_built_yet.h"
#include "menus/menus_services.h"
#include "shell/mission/mission.h"
#include "units/soldier/grunt.h"
#include "units/soldier/squad_order.h"

namespace {

CReviewSoldierAccess g_defaultAccess;

void RecordNotBuilt() { NotBuiltYet("review: squad soldier's record (statistics, names, medals, skills, rank)"); }

}  // namespace

CHLOGrunt* CReviewSoldierAccess::PlayerSoldier() {
  // The review belongs to local player 0. Null means either no such player or a player without a
  // soldier.
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  return player != nullptr ? player->Soldier : nullptr;
}

CHLOGrunt* CReviewSoldierAccess::StepSquad(CHLOGrunt* from, bool backwards) {
  return StepSquadSoldier(from, backwards, false);
}

CHLOGrunt* CReviewSoldierAccess::FirstActiveSoldier() {
  const std::vector<CHLOGrunt*> squad = SquadSoldiers();
  // The list is local to this call, but the pointer returned is to the soldier himself and does
  // not depend on it.
  return squad.empty() ? nullptr : squad.front();
}

void CReviewSoldierAccess::AttachPlayer(CHLOGrunt* soldier) {
  if (CLocalPlayer* player = g_LocalPlayers.Get(0)) player->AttachToGrunt(soldier);
}

SoldierCounters CReviewSoldierAccess::GetCampaignTotals(CHLOGrunt* soldier) {
  SoldierCounters totals;
  if (g_Mission == nullptr || soldier == nullptr) return totals;
  // The loop index is cast straight to MissionStatistic, so the order of the counters must match
  // that enum's values 0-7. Time is read separately because it has its own field.
  for (int i = 0; i < 8; ++i) totals.counters[i] = g_Mission->GetStatistic(soldier, static_cast<MissionStatistic>(i));
  totals.missionTimeMs = g_Mission->GetStatistic(soldier, MSTAT_TIME);
  return totals;
}

int CReviewSoldierAccess::GetCampaignCount(CHLOGrunt* soldier) {
  if (g_Mission == nullptr || soldier == nullptr) return 0;
  return static_cast<int>(g_Mission->GetMissionsSurvived(soldier));
}

SoldierCounters CReviewSoldierAccess::GetCounters(CHLOGrunt*) {
  RecordNotBuilt();
  return {};
}

void CReviewSoldierAccess::GetNames(CHLOGrunt*, const char** first, const char** second) {
  RecordNotBuilt();
  // Both outputs are set to empty strings, so a caller can print them without a null test; either
  // pointer may be null if that half is not wanted.
  if (first != nullptr) *first = "";
  if (second != nullptr) *second = "";
}

std::uint32_t CReviewSoldierAccess::GetMedals(CHLOGrunt*) {
  RecordNotBuilt();
  return 0;
}

std::uint32_t CReviewSoldierAccess::GetNewMedals(CHLOGrunt*) {
  RecordNotBuilt();
  return 0;
}

int CReviewSoldierAccess::GetClassNumber(CHLOGrunt*) {
  RecordNotBuilt();
  return 0;
}

bool CReviewSoldierAccess::WasPromoted(CHLOGrunt*) {
  RecordNotBuilt();
  return false;
}

std::uint32_t CReviewSoldierAccess::GetSkillWord(CHLOGrunt*) {
  RecordNotBuilt();
  return 0;
}

int CReviewSoldierAccess::GetSkillLevelByMask(CHLOGrunt*, std::uint32_t) {
  RecordNotBuilt();
  return 0;
}

bool CReviewSoldierAccess::HasGainedSkillLevel(CHLOGrunt*, std::uint32_t) {
  RecordNotBuilt();
  return false;
}

float CReviewSoldierAccess::GetExperience(CHLOGrunt*) {
  RecordNotBuilt();
  return 0.0f;
}

int CReviewSoldierAccess::GetEffectiveExperienceLevel(CHLOGrunt*) {
  RecordNotBuilt();
  return 0;
}

bool CReviewSoldierAccess::HasGainedExperienceLevel(CHLOGrunt*) {
  RecordNotBuilt();
  return false;
}

int CReviewSoldierAccess::GetRankBadgeCell(CHLOGrunt*) {
  RecordNotBuilt();
  // -1 stands for no badge, the same answer CGruntReviewAccess gives for a null soldier.
  return -1;
}

CReviewSoldierAccess& ReviewSoldiers() {
  // The service is looked up on every call, so one registered later takes over at once. Until then
  // the default object answers, and the reference is valid either way.
  CReviewSoldierAccess* access = GetMenusServices().ReviewSoldiers;
  return access != nullptr ? *access : g_defaultAccess;
}
