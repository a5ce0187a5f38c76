// What a squad soldier has to tell at the end of a won mission (against the
// squad's start) and the soldier record the mission review reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "menus/menus_services.h"
#include "menus/records/grunt_review_access.h"
#include "menus/records/review_soldier.h"
#include "menus/screens/front_end_shared.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/stats/stats_tables.h"
#include "sound/sound_manager.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_end_of_level.h"
#include "units/soldier/squad_snapshot.h"
#include "units/units_test_world.h"

namespace {

class GruntEndOfLevelTest : public UnitsTestWorld {
 protected:
  void SetUp() override {
    UnitsTestWorld::SetUp();
    ASSERT_TRUE(LoadStats());
    ASSERT_TRUE(LoadRules());
    s_ = MakeSoldier("SquadRifleman", 0);
    ASSERT_NE(s_, nullptr);
    s_->Id = 41;  // this world files soldiers without ids
  }
  void TearDown() override {
    ClearSquadStartSnapshot();
    {
      MenusServices services = GetMenusServices();
      services.ReviewSoldiers = nullptr;
      InstallMenusServices(services);
    }
    UnitsTestWorld::TearDown();
  }
  void Snapshot() {
    CHLOGrunt* squad[kSquadSnapshotSlots] = {s_, nullptr, nullptr, nullptr};
    TakeSquadStartSnapshot(squad);
  }
  CHLOGrunt* s_ = nullptr;
};

TEST_F(GruntEndOfLevelTest, TheResultsTellThePromotionTheNewSkillTheHighestNewMedalAndTheRisenSkills) {
  s_->rank = 2;
  s_->medals[0] = 0x1;
  s_->SetSkillLevel(1, 2);
  Snapshot();
  s_->rank = 3;
  s_->medals[0] |= 0x4 | 0x10;
  s_->SetSkillLevel(1, 3);  // rose
  s_->SetSkillLevel(3, 1);  // new this mission
  s_->SetSkillLevel(5, 1);  // new too: only the first new one is "the" new skill
  EndOfLevelSoldierRecord r;
  DescribeSoldierResults(s_, &r);
  EXPECT_TRUE(r.Promoted);
  EXPECT_EQ(r.Rank, 3);
  EXPECT_EQ(r.Medal, 0x10u) << "the highest medal won in this mission";
  EXPECT_EQ(r.NewSkill, 3);
  for (int i = 0; i < kSoldierSkills; ++i) EXPECT_EQ(r.Improved[i], i == 1 || i == 5) << "skill " << i;
  EXPECT_STREQ(r.Name, s_->GetName());
}

TEST_F(GruntEndOfLevelTest, ASoldierOutsideTheSquadsStartHasNothingToTell) {
  s_->rank = 4;
  s_->medals[0] = 0x7F;
  s_->SetSkillLevel(2, 4);
  EndOfLevelSoldierRecord r;
  r.Promoted = true;
  r.NewSkill = 7;
  DescribeSoldierResults(s_, &r);
  EXPECT_FALSE(r.Promoted);
  EXPECT_EQ(r.Rank, 4);
  EXPECT_EQ(r.Medal, 0u);
  EXPECT_EQ(r.NewSkill, -1);
  for (bool improved : r.Improved) EXPECT_FALSE(improved);
}

TEST_F(GruntEndOfLevelTest, TheReviewReadsTheSoldiersOwnRecord) {
  {
    MenusServices services = GetMenusServices();
    services.ReviewSoldiers = GruntReviewAccess();
    InstallMenusServices(services);
  }
  CReviewSoldierAccess& review = ReviewSoldiers();
  for (int i = 0; i < 8; ++i) s_->combatCounters[i] = 10u + static_cast<std::uint32_t>(i);
  s_->rank = 12;
  s_->medals[0] = 0x81;  // a bit past the seven medals is not one
  s_->SetSkillLevel(1, 1);
  Snapshot();
  EXPECT_EQ(review.GetClassNumber(s_), 0) << "rank 12 is none";
  s_->rank = 5;
  s_->SetSkillLevel(1, 3);
  const SoldierCounters c = review.GetCounters(s_);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(c.counters[i], 10u + static_cast<std::uint32_t>(i));
  EXPECT_EQ(review.GetClassNumber(s_), 5);
  EXPECT_FALSE(review.WasPromoted(s_)) << "no rank at the start: no promotion";
  EXPECT_EQ(review.GetMedals(s_), 0x1u);
  EXPECT_EQ(review.GetSkillWord(s_), s_->skillMask);
  EXPECT_EQ(review.GetSkillLevelByMask(s_, 0x2), 3);
  EXPECT_TRUE(review.HasGainedSkillLevel(s_, 0x2));
  EXPECT_FALSE(review.HasGainedSkillLevel(s_, 0x3)) << "not one skill";
  s_->experienceValue = 1234;
  EXPECT_FLOAT_EQ(review.GetExperience(s_), 1234.0f);
  const char* first = nullptr;
  const char* second = nullptr;
  review.GetNames(s_, &first, &second);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  const std::string both = std::string(first) + (first[0] && second[0] ? " " : "") + second;
  EXPECT_EQ(both, s_->GetName()) << "first and second name make the display name";
}

// The review's rank badge: the badge sheet's cell of the soldier's rank in
// the uniform the campaign was begun in (ranks 1-11 at cells 0-10 for the
// first uniform, 11-21 for the second); none for rank 12 (no rank).
TEST_F(GruntEndOfLevelTest, TheReviewsRankBadgeIsTheRanksCellInTheChosenUniform) {
  {
    MenusServices services = GetMenusServices();
    services.ReviewSoldiers = GruntReviewAccess();
    InstallMenusServices(services);
  }
  CReviewSoldierAccess& review = ReviewSoldiers();
  struct Case {
    std::uint32_t rank, uniform;
    int cell;
  } cases[] = {{1, 0, 0}, {11, 0, 10}, {1, 1, 11}, {5, 1, 15}, {11, 1, 21}, {12, 0, -1}, {12, 1, -1}, {0, 0, -1}};
  const std::uint32_t kept = UniformChoice;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rank " << c.rank << " uniform " << c.uniform);
    s_->rank = c.rank;
    UniformChoice = c.uniform;
    EXPECT_EQ(review.GetRankBadgeCell(s_), c.cell);
  }
  UniformChoice = kept;
}

// The names the squad-name editor gives a soldier are the ones he goes by:
// the display name, the short name and the review's first and second name;
// filling the fields takes his skin's or kind's names, cut to 15 and 8.
TEST_F(GruntEndOfLevelTest, TheEditorsNamesAreTheOnesTheSoldierGoesBy) {
  {
    MenusServices services = GetMenusServices();
    services.ReviewSoldiers = GruntReviewAccess();
    InstallMenusServices(services);
  }
  const std::string before = s_->GetName();
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(s_->HasGivenName());
  s_->FillNameFields();
  EXPECT_TRUE(s_->HasGivenName());
  EXPECT_EQ(std::string(s_->GetName()), before) << "filled with the names he had";
  std::snprintf(s_->nameField, sizeof s_->nameField, "%s", "Zed");
  std::snprintf(s_->secondNameField, sizeof s_->secondNameField, "%s", "Quill");
  EXPECT_STREQ(s_->GetName(), "Zed Quill");
  EXPECT_STREQ(s_->GetShortName(), "Quill");
  const char* first = nullptr;
  const char* second = nullptr;
  ReviewSoldiers().GetNames(s_, &first, &second);
  EXPECT_STREQ(first, "Zed");
  EXPECT_STREQ(second, "Quill");
  // Filling again keeps what the editor gave.
  s_->FillNameFields();
  EXPECT_STREQ(s_->GetName(), "Zed Quill");
}

// The shell's sequence over real soldiers, with the soldier code's own
// operations: the dead one is not shown, the promoted one tells his
// promotion alone, the one with nothing to tell passes without a sound.
TEST_F(GruntEndOfLevelTest, TheSequenceShowsTheSquadsLivingSoldiersAndTellsWhatEachGained) {
  CHLOGrunt* dead = MakeSoldier("SquadRifleman", 0);
  CHLOGrunt* quiet = MakeSoldier("SquadRifleman", 0);
  ASSERT_NE(dead, nullptr);
  ASSERT_NE(quiet, nullptr);
  dead->Id = 42;
  quiet->Id = 43;
  s_->rank = 2;
  quiet->rank = 4;
  CHLOGrunt* squad[kSquadSnapshotSlots] = {s_, dead, nullptr, quiet};
  TakeSquadStartSnapshot(squad);
  s_->rank = 3;
  dead->health = 0.0f;
  s_->SetOrder(HOLD_POSITION);

  EndOfLevelState state;
  g_EndOfLevel = &state;
  SetEndOfLevelSoldierOps(EndOfLevelSoldierOps{});
  ASSERT_EQ(EndOfLevelStart(), 1);
  EXPECT_EQ(state.CurrentSoldier, s_);
  EXPECT_EQ(s_->order, 0) << "a soldier shown stands with his orders cleared";
  EXPECT_EQ(EndOfLevelNextSoldier(s_), quiet) << "the dead one is passed over";

  std::vector<CHLO*> shown;
  const std::size_t soundsBefore = sound_->PlayLog().size();
  std::uint32_t now = 1000;
  int finished = 0;
  for (int frame = 0; frame < 3000 && finished == 0; ++frame) {
    if (shown.empty() || shown.back() != state.CurrentSoldier) shown.push_back(state.CurrentSoldier);
    now += 20;
    CTimer::State t;
    clock_.SaveState(&t);
    t.gameTime = now;
    t.frameTime = 0.02f;
    t.frameTimeMs = 20;
    clock_.RestoreState(t);
    finished = EndOfLevelStep();
  }
  EndOfLevelReset();
  g_EndOfLevel = nullptr;
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(shown, (std::vector<CHLO*>{s_, quiet}));
  std::vector<int> sounds;
  for (std::size_t i = soundsBefore; i < sound_->PlayLog().size(); ++i) sounds.push_back(sound_->PlayLog()[i].event);
  EXPECT_EQ(sounds, std::vector<int>{kPromotionSound});
}

}  // namespace
