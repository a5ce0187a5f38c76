// The mission review (16) and its statistics pages: the rows of the
// statistics table by their formulas, the best-three-skills rule, the
// experience bar's fill (full at the top level), and the review driven by
// injected keys through the screen manager: the arrows step local player 0
// through the living squad members with sound 20, up and down turn the
// pages, back goes on to 19 or, for mission 14, starts the next level.  The
// soldiers' records come from a fake of the units' access.
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/text/locale_table.h"
#include "menus/menus_services.h"
#include "menus/widgets/menu.h"
#include "menus/records/review_soldier.h"
#include "menus/screens/front_end_shared.h"
#include "menus/screens/mission_menu.h"
#include "menus/screens/mission_record_fixture.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_walk_fixture.h"
#include "menus/screens/statistics_menu.h"
#include "render/2d/font.h"
#include "render/2d/sprite_render.h"
#include "shell/endlevel/end_of_level.h"
#include "shell/program/game_objects.h"
#include "platform/win32/event_injection.h"
#include "shell/program/shell_state.h"
#include "shell/script/script_screen_text.h"
#include "shell/stats/soldier_stats.h"
#include "sound/sound_manager.h"
#include "world/text/screen_text.h"
#include "world/text/text_box.h"

namespace {

TEST(StatisticsRows, EachRowFollowsItsFormulaInBothColumns) {
  StatisticsValues mission, campaign;
  // Shots, hits, two further counts, two kill counts, two more counts.
  const std::uint32_t m[8] = {40, 10, 3, 2, 4, 1, 7, 9};
  const std::uint32_t c[8] = {0, 0, 0, 5, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    mission.counter[i] = m[i];
    campaign.counter[i] = c[i];
  }
  mission.timeMs = ((1 * 60 + 2) * 60 + 3) * 1000 + 999;  // 01:02:03 and a little
  campaign.timeMs = ((12 * 60 + 0) * 60 + 59) * 1000;
  StatisticsRow rows[kStatisticsRows];
  MakeStatisticsRows(mission, campaign, rows);
  const struct {
    int y;
    std::uint32_t label;
    const char* mission;
    const char* campaign;
  } expected[kStatisticsRows] = {
      {78, 0xBC2B1A19, "40", "0"},          {98, 0x1271967B, "10", "0"},
      {118, 0x7652A233, "3", "0"},          {138, 0x9BC959A0, "2", "5"},
      {158, 0x3EC3697C, "5", "-5"},         {178, 0x8C748AC2, "25 %", "0 %"},  // no shots: 0 %
      {216, 0x39996243, "5", "0"},          {236, 0x403062E2, "4", "0"},
      {256, 0xCDE54066, "1", "0"},          {296, 0xFD81DB78, "7", "0"},
      {316, 0xFD6C6D41, "9", "0"},          {356, 0x3E6C1DEF, "01:02:03", "12:00:59"},
  };
  for (int i = 0; i < kStatisticsRows; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].y, expected[i].y);
    EXPECT_EQ(rows[i].labelId, expected[i].label);
    EXPECT_STREQ(rows[i].mission, expected[i].mission);
    EXPECT_STREQ(rows[i].campaign, expected[i].campaign);
  }
}

TEST(StatisticsRows, AccuracyRoundsHalfUp) {
  const struct {
    std::uint32_t shots, hits;
    const char* shown;
  } cases[] = {{3, 1, "33 %"}, {3, 2, "67 %"}, {8, 1, "13 %"}, {1, 1, "100 %"}, {200, 1, "1 %"}, {201, 1, "0 %"}};
  for (const auto& c : cases) {
    StatisticsValues v;
    v.counter[0] = c.shots;
    v.counter[1] = c.hits;
    StatisticsRow rows[kStatisticsRows];
    MakeStatisticsRows(v, v, rows);
    EXPECT_STREQ(rows[5].mission, c.shown) << c.hits << "/" << c.shots;
  }
}

TEST(StatisticsProfile, TheBestThreeSkillsTakeTheHighestLevelsTiesToTheLowerBit) {
  const struct {
    std::uint32_t word;
    std::map<std::uint32_t, int> levels;
    std::uint32_t best[3];
  } cases[] = {
      {0x1FF, {{1, 1}, {4, 3}, {16, 3}, {256, 2}}, {4, 16, 256}},  // tie 4 and 16: the lower first
      {0x0C, {{4, 2}, {8, 1}}, {4, 8, 1}},                         // nothing left: bit 1
      {0x00, {}, {1, 1, 1}},
      {0x600, {{512, 3}, {1024, 2}}, {512, 1024, 1}},              // bits past the name table still count
      {0x30, {{16, 0}, {32, 0}}, {1, 1, 1}},                       // levels of 0 are never picked
  };
  for (const auto& c : cases) {
    std::uint32_t best[3];
    BestThreeSkills(c.word, [&](std::uint32_t bit) {
      const auto it = c.levels.find(bit);
      return it != c.levels.end() ? it->second : 0;
    }, best);
    EXPECT_EQ(best[0], c.best[0]) << std::hex << c.word;
    EXPECT_EQ(best[1], c.best[1]) << std::hex << c.word;
    EXPECT_EQ(best[2], c.best[2]) << std::hex << c.word;
  }
}

TEST(StatisticsProfile, NameTablesAnswerTheirIdsAndNothingOutsideThem) {
  EXPECT_EQ(ClassNameId(2, false), 0xB936FD5Cu);
  EXPECT_EQ(ClassNameId(2, true), 0x166B9745u);
  EXPECT_EQ(ClassNameId(1, true), 0xAA6D25ABu) << "no alternative: the first column";
  EXPECT_EQ(ClassNameId(0, false), 0u);
  EXPECT_EQ(ClassNameId(12, false), 0u);
  EXPECT_EQ(SkillNameId(256), 0xFAEBD42Du);
  EXPECT_EQ(SkillNameId(512), 0u);
  EXPECT_EQ(SkillNameId(3), 0u);
  EXPECT_EQ(RankNameId(9), 0x84CE49FEu);
  EXPECT_EQ(RankNameId(10), 0xFFFFFFFFu);
  EXPECT_EQ(MedalNameId(6, true), 0x2009DBB6u);
  EXPECT_EQ(MedalNameId(7, false), 0u);
}

class ExperienceBar : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ten levels' starting points: 0, 100, 200, 400 ... 25600.
    static const char* const kNames[10] = {"Rookie",       "Green", "Trained", "Regular", "Veteran",
                                           "Expert",       "Professional", "Guard", "Crack", "Elite"};
    std::string text;
    int points = 0;
    for (int i = 0; i < 10; ++i) {
      text += std::string(kNames[i]) + "," + std::to_string(points);
      for (int k = 0; k < 16; ++k) text += ",1.0";
      text += "\n";
      points = points == 0 ? 100 : points * 2;
    }
    ASSERT_TRUE(loadExperienceModifiers(text.c_str(), static_cast<std::uint32_t>(text.size())));
  }
  void TearDown() override { FreeSoldierStats(); }
};

TEST_F(ExperienceBar, FillsFromTheLevelsThresholdToTheNextClampedAndFullAtTheTop) {
  const struct {
    float experience;
    int level;
    float fraction;
  } cases[] = {
      {150.0f, 1, 0.5f},      {100.0f, 1, 0.0f},    {150.0f, 0, 0.75f},  // next level from the value: 2
      {50.0f, 1, 1.0f},       // the value's next level is the soldier's own: equal thresholds
      {26000.0f, 8, 1.0f},    // past the next level's threshold: clamped
      {30000.0f, 9, 1.0f},    // the top level has no level above: full
      {0.0f, 9, 1.0f},        {5000.0f, 12, 1.0f},
  };
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(ExperienceBarFraction(c.experience, c.level), c.fraction) << c.experience << " at " << c.level;
}

// Three soldiers of the local side; `alive` says who lives.
class FakeSquad : public CReviewSoldierAccess {
 public:
  CHLOGrunt* Soldier(int i) { return reinterpret_cast<CHLOGrunt*>(&storage_[i]); }
  int IndexOf(CHLOGrunt* s) {
    for (int i = 0; i < 3; ++i)
      if (Soldier(i) == s) return i;
    return -1;
  }
  CHLOGrunt* PlayerSoldier() override { return player_; }
  CHLOGrunt* StepSquad(CHLOGrunt* from, bool backwards) override {
    const int at = IndexOf(from);
    for (int k = 1; k < 3; ++k) {
      const int i = ((at + (backwards ? -k : k)) % 3 + 3) % 3;
      if (alive[i]) return Soldier(i);
    }
    return nullptr;
  }
  CHLOGrunt* FirstActiveSoldier() override {
    for (int i = 0; i < 3; ++i)
      if (alive[i]) return Soldier(i);
    return nullptr;
  }
  void AttachPlayer(CHLOGrunt* s) override { player_ = s; }
  SoldierCounters GetCounters(CHLOGrunt* s) override {
    SoldierCounters c;
    c.counters[0] = 40 + IndexOf(s);
    c.counters[1] = 10;
    c.missionTimeMs = 3723000;
    return c;
  }
  SoldierCounters GetCampaignTotals(CHLOGrunt*) override { return {}; }
  int GetCampaignCount(CHLOGrunt*) override { return 2; }
  void GetNames(CHLOGrunt* s, const char** first, const char** second) override {
    static const char* const kFirst[3] = {"Alan", "Bert", "Carl"};
    *first = kFirst[IndexOf(s)];
    *second = "Stone";
  }
  std::uint32_t GetMedals(CHLOGrunt*) override { return medals; }
  std::uint32_t GetNewMedals(CHLOGrunt*) override { return newMedals; }
  int GetClassNumber(CHLOGrunt*) override { return classNumber; }
  bool WasPromoted(CHLOGrunt*) override { return false; }
  std::uint32_t GetSkillWord(CHLOGrunt*) override { return skillWord; }
  int GetSkillLevelByMask(CHLOGrunt*, std::uint32_t mask) override {
    const auto it = skillLevels.find(mask);
    return it != skillLevels.end() ? it->second : 1;
  }
  bool HasGainedSkillLevel(CHLOGrunt*, std::uint32_t) override { return false; }
  float GetExperience(CHLOGrunt*) override { return 0.0f; }
  int GetEffectiveExperienceLevel(CHLOGrunt*) override { return level; }
  bool HasGainedExperienceLevel(CHLOGrunt*) override { return false; }
  int GetRankBadgeCell(CHLOGrunt*) override { return badge; }

  bool alive[3] = {true, true, true};
  int badge = -1;
  std::uint32_t medals = 0x5, newMedals = 0x4;
  int classNumber = 2, level = 1;
  std::uint32_t skillWord = 0x7;
  std::map<std::uint32_t, int> skillLevels{{2, 3}};
  CHLOGrunt* player_ = nullptr;

 private:
  std::uint64_t storage_[3] = {};
};

class ReviewScreen : public ScreenWalkTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(SetUpOnScreens(false, 59));
    mission_ = std::make_unique<TestMissionRecord>("Mission1.dll", "FrontEnd.dll");
    {
      MenusServices services = GetMenusServices();
      services.ReviewSoldiers = &squad_;
      InstallMenusServices(services);
    }
    squad_.player_ = squad_.Soldier(0);
    sound_ = std::make_unique<CSoundManager>();
    sound_->SetPlayLog(true);
    previousSound_ = g_SoundManager;
    g_SoundManager = sound_.get();
  }
  void TearDown() override {
    g_SoundManager = previousSound_;
    {
      MenusServices services = GetMenusServices();
      services.ReviewSoldiers = nullptr;
      InstallMenusServices(services);
    }
    DestroyScreens();
    ScreenId = PreviousScreenId = 0;
    mission_.reset();
    ScreenWalkTest::TearDown();
  }
  CMissionMenu* Review() { return static_cast<CMissionMenu*>(ScreenFromId(16)); }
  int StepSounds() const {
    int n = 0;
    for (const SoundPlayRecord& r : sound_->PlayLog()) n += r.event == 20 ? 1 : 0;
    return n;
  }
  // The statistics' value colour (0xFEFE00).
  static bool ValueYellow(std::uint32_t c) {
    const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return r > 200 && g > 200 && b < 80;
  }
  // The inner panel of the statistics, where page 1's value columns lie.
  PixelBox ValueColumns() const { return {68 + 180, 90, 68 + 370, 520}; }
  // Page 1's campaign column from its kills row down: where the profile page
  // draws nothing (its medal names end left of it, its medals right of it).
  PixelBox CampaignKillsToTime() const {
    const int y0 = (s_Height - 420) / 2 + 10;
    return {68 + 300, y0 + 195, 68 + 345, y0 + 400};
  }

  FakeSquad squad_;
  std::unique_ptr<TestMissionRecord> mission_;
  std::unique_ptr<CSoundManager> sound_;
  CSoundManager* previousSound_ = nullptr;
};

TEST_F(ReviewScreen, TheArrowsStepThroughTheLivingSquadWithSound20) {
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  ASSERT_NE(Review(), nullptr);
  // The soldier's name in white in the name bar; none without a soldier.
  const PixelBox bar{58, 44, 58 + 686, 44 + 40};
  EXPECT_GT(Count(Whitish, bar), 40);
  // Both arrows are shown: another member lives either way.
  EXPECT_LT(Review()->LeftArrowBox()[0], Review()->LeftArrowBox()[1]);
  EXPECT_LT(Review()->RightArrowBox()[0], Review()->RightArrowBox()[1]);
  const struct {
    const char* key;
    int soldier;  // the soldier local player 0 then controls
  } steps[] = {{"Right", 1}, {"Right", 2}, {"Right", 0}, {"Left", 2}};
  int sounds = StepSounds();
  for (const auto& s : steps) {
    Press(s.key);
    EXPECT_EQ(squad_.IndexOf(squad_.player_), s.soldier) << s.key;
    EXPECT_EQ(StepSounds(), ++sounds) << "one step sound per change";
  }
  // The dead member is passed over.
  squad_.alive[0] = false;
  Press("Right");
  EXPECT_EQ(squad_.IndexOf(squad_.player_), 1);
  // Alone: the same soldier, no sound, no arrows.
  squad_.alive[2] = false;
  sounds = StepSounds();
  Press("Right");
  Press("Left");
  EXPECT_EQ(squad_.IndexOf(squad_.player_), 1);
  EXPECT_EQ(StepSounds(), sounds);
  Frame();
  EXPECT_EQ(Review()->LeftArrowBox()[1], 0.0f);
  EXPECT_EQ(Review()->RightArrowBox()[1], 0.0f);
  // Without a controlled soldier a step takes the first active one.
  squad_.player_ = nullptr;
  Frame();
  EXPECT_LT(Count(Whitish, bar), 10);
  Press("Right");
  EXPECT_EQ(squad_.IndexOf(squad_.player_), 1);
  EXPECT_EQ(StepSounds(), sounds + 1);
}

// Each arrow answers a click over the whole of the panel sheet's arrow cell
// it is drawn from: its box is that cell's scaled height across and its
// scaled width high, about the arrow's point.
TEST_F(ReviewScreen, TheArrowBoxesTakeThePanelArrowCellsSizeAndAnswerAClickAtTheirEdge) {
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  Frame();
  ASSERT_NE(g_PanelSprites, nullptr);
  const float across = g_PanelSprites->GetScaledHeight(0), high = g_PanelSprites->GetScaledWidth(0);
  for (const float* box : {Review()->LeftArrowBox(), Review()->RightArrowBox()}) {
    EXPECT_FLOAT_EQ(box[1] - box[0], across);
    EXPECT_FLOAT_EQ(box[3] - box[2], high);
  }
  // A click one pixel inside the right arrow's far corner steps to the next
  // soldier.
  const float* right = Review()->RightArrowBox();
  const float cx = (right[0] + right[1]) * 0.5f, cy = (right[2] + right[3]) * 0.5f;
  const int x = static_cast<int>(cx + across * 0.5f) - 1, y = static_cast<int>(cy + high * 0.5f) - 1;
  const int sounds = StepSounds();
  ASSERT_TRUE(Win32InjectMouseMotion(s_Window, x, y, 0, 0));
  Frame();
  ASSERT_TRUE(Win32InjectMouseButton(s_Window, 0, true));
  Frame();
  ASSERT_TRUE(Win32InjectMouseButton(s_Window, 0, false));
  Frame();
  EXPECT_EQ(squad_.IndexOf(squad_.player_), 1);
  EXPECT_EQ(StepSounds(), sounds + 1);
}

// The rank badge the soldier's rank and the uniform give stands on both
// sides of his name in the name bar: cell 2 of the badge sheet (the first
// uniform's third rank, gold), none for -1.
TEST_F(ReviewScreen, TheRankBadgeStandsOnBothSidesOfTheName) {
  const std::uint32_t gold = CellColour("RankBadges.img", 2);
  const auto badgeColour = [gold](std::uint32_t c) { return Near(c, gold, 10); };
  const PixelBox left{58, 44, 58 + 343, 44 + 40}, right{58 + 343, 44, 58 + 686, 44 + 40};
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  EXPECT_EQ(Count(badgeColour, left), 0);
  EXPECT_EQ(Count(badgeColour, right), 0);
  squad_.badge = 2;
  Frame();
  const int cell = g_RankBadgeSprites->GetWidth(2) * g_RankBadgeSprites->GetHeight(2);
  EXPECT_GT(Count(badgeColour, left), cell / 2);
  EXPECT_GT(Count(badgeColour, right), cell / 2);
  squad_.badge = -1;
}

TEST_F(ReviewScreen, DownShowsTheTableUpTheProfileEachWithSound20) {
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  CStatisticsMenu& statistics = Review()->Statistics();
  statistics.SetPage(2);
  Frame();
  const int profileInk = Count(ValueYellow, CampaignKillsToTime());
  const int sounds = StepSounds();
  Press("Down");
  EXPECT_EQ(statistics.Page(), 1);
  EXPECT_EQ(StepSounds(), sounds + 1);
  // The table's values are drawn in yellow in its value columns.
  EXPECT_GT(Count(ValueYellow, CampaignKillsToTime()), profileInk + 50);
  Press("Down");
  EXPECT_EQ(StepSounds(), sounds + 1) << "already on the table: no sound";
  Press("Up");
  EXPECT_EQ(statistics.Page(), 2);
  EXPECT_EQ(StepSounds(), sounds + 2);
  // SetPage: 0 toggles, 1 and 2 choose, others are ignored.
  statistics.SetPage(0);
  EXPECT_EQ(statistics.Page(), 1);
  statistics.SetPage(7);
  EXPECT_EQ(statistics.Page(), 1);
  statistics.SetPage(0);
  EXPECT_EQ(statistics.Page(), 2);
}

// With the string table's mode word 2 the pages go one way only, from the
// table up to the profile: down does nothing, and the page arrow is neither
// drawn nor answers a click.
TEST_F(ReviewScreen, InModeTwoThePagesGoOnlyUpAndThePageArrowAnswersNoClick) {
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  CStatisticsMenu& statistics = Review()->Statistics();
  Frame();
  const float* box = statistics.ArrowBox();
  ASSERT_LT(box[0], box[1]);
  ASSERT_LT(box[2], box[3]);
  const int x = static_cast<int>((box[0] + box[1]) * 0.5f), y = static_cast<int>((box[2] + box[3]) * 0.5f);
  auto click = [&] {
    ASSERT_TRUE(Win32InjectMouseMotion(s_Window, x, y, 0, 0));
    Frame();
    ASSERT_TRUE(Win32InjectMouseButton(s_Window, 0, true));
    Frame();
    ASSERT_TRUE(Win32InjectMouseButton(s_Window, 0, false));
    Frame();
  };
  // In the ordinary mode a click on the arrow turns the page.
  statistics.SetPage(2);
  click();
  EXPECT_EQ(statistics.Page(), 1);

  ASSERT_NE(g_Locale, nullptr);
  const std::uint32_t mode = g_Locale->GetCurrentLanguage();
  g_Locale->SetCurrentLanguage(2);
  Frame();
  int sounds = StepSounds();
  Press("Up");
  EXPECT_EQ(statistics.Page(), 2);
  EXPECT_EQ(StepSounds(), ++sounds);
  Press("Down");
  EXPECT_EQ(statistics.Page(), 2) << "no way back to the table";
  click();
  EXPECT_EQ(statistics.Page(), 2) << "the arrow's place answers no click";
  EXPECT_EQ(StepSounds(), sounds);
  g_Locale->SetCurrentLanguage(mode);
}

// Both pages stand their texts on the rows' lines: the table's values on
// page 1 and the medals' names on page 2 (every medal held, none new: all
// yellow) each sit inside the band that ends a little below their line, and
// no ink of theirs lies outside their own rows.
TEST_F(ReviewScreen, BothPagesStandTheirTextsOnTheirRowsLines) {
  // The medals' names come from the game's string data.
  ASSERT_NE(g_Locale, nullptr);
  ASSERT_NE(g_Locale->GetString(MedalNameId(0, false)), nullptr);
  squad_.medals = 0x7F;
  squad_.newMedals = 0;
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  ASSERT_EQ(s_Width, 800) << "the layout below is the 800 x 600 one (scale 1)";
  // The inner panel of the 420-high main panel centred on the screen.
  const int x0 = 68, y0 = (s_Height - 420) / 2 + 10, y1 = y0 + 180;
  struct Case {
    int page;
    PixelBox columns;        // where the yellow texts are drawn
    std::vector<int> lines;  // each text line's y
  };
  Case cases[] = {{1, {x0 + 180, y0, x0 + 370, y0 + 400}, {}}, {2, {x0 + 15, y1 + 40, x0 + 250, y0 + 400}, {}}};
  for (int row : {78, 98, 118, 138, 158, 178, 216, 236, 256, 296, 316, 356}) cases[0].lines.push_back(y0 + row);
  for (int i = 0; i < 7; ++i) cases[1].lines.push_back(y1 + 60 + 20 * i);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    Review()->Statistics().SetPage(c.page);
    Frame();
    int inRows = 0;
    for (int line : c.lines) {
      SCOPED_TRACE(line);
      // The row: its band's top (16 above the line) to the next row's band.
      const PixelBox row{c.columns.x1, line - 19, c.columns.x2, line + 3};
      const PixelBox ink = Bounds(ValueYellow, row);
      ASSERT_FALSE(ink.Empty()) << "a text on this line";
      EXPECT_GE(ink.y1, line - 16) << "inside the band";
      EXPECT_LE(ink.y2, line) << "standing on the line";
      EXPECT_GE(ink.y2, line - 3) << "standing on the line";
      inRows += Count(ValueYellow, row);
    }
    EXPECT_EQ(Count(ValueYellow, c.columns), inRows) << "no text off its rows";
  }
}

std::set<std::uint32_t> g_pagesAsked;

// Every text the two pages ask for, over every class (in both uniforms),
// every skill bit, every experience level and every medal (in both
// uniforms), is in the game's string data.
TEST_F(ReviewScreen, EveryTextThePagesAskForIsInTheStringData) {
  squad_.medals = 0x7F;
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  CStatisticsMenu& statistics = Review()->Statistics();
  g_pagesAsked.clear();
  CMenu::SetTextObserver([](std::uint32_t id) { g_pagesAsked.insert(id); });
  const std::uint32_t uniform = UniformChoice;
  for (std::uint32_t u : {0u, 1u}) {
    UniformChoice = u;
    for (int c = 1; c <= 11; ++c) {
      squad_.classNumber = c;
      for (int page : {1, 2}) {
        statistics.SetPage(page);
        Frame();
      }
    }
  }
  UniformChoice = uniform;
  for (int level = 0; level <= 9; ++level) {
    squad_.level = level;
    Frame();
  }
  squad_.skillLevels.clear();
  for (std::uint32_t word : {0x7u, 0x38u, 0x1C0u}) {
    squad_.skillWord = word;
    Frame();
  }
  CMenu::SetTextObserver(nullptr);
  // The sweep reached every name of the tables.
  std::set<std::uint32_t> names;
  for (int c = 1; c <= 11; ++c)
    for (bool alt : {false, true}) names.insert(ClassNameId(c, alt));
  for (std::uint32_t bit = 1; bit <= 256; bit <<= 1) names.insert(SkillNameId(bit));
  for (int rank = 0; rank <= 9; ++rank) names.insert(RankNameId(rank));
  for (int medal = 0; medal < 7; ++medal)
    for (bool alt : {false, true}) names.insert(MedalNameId(medal, alt));
  for (std::uint32_t id : names) EXPECT_EQ(g_pagesAsked.count(id), 1u) << std::hex << id;
  EXPECT_GE(g_pagesAsked.size(), names.size() + 21) << "the headings and labels besides the names";
  for (std::uint32_t id : g_pagesAsked) EXPECT_NE(g_Locale->GetString(id), nullptr) << std::hex << id;
}

// The pages draw their texts where their labels and values stand: page 1's
// heading, column headings and row labels ("label:") in white and its
// accuracy values with their percent signs in yellow; page 2's
// labels in white and, right behind each, the soldier's rank, best three
// skills and experience level by name in yellow.  Each text's ink starts at
// its place and is as wide as the font draws that text.
TEST_F(ReviewScreen, BothPagesDrawTheirHeadingsLabelsAndNames) {
  ASSERT_EQ(s_Width, 800) << "the layout below is the 800 x 600 one (scale 1)";
  const int x0 = 68, y0 = (s_Height - 420) / 2 + 10;
  CFont* font = g_MainFont;
  ASSERT_NE(font, nullptr);
  const auto text = [](std::uint32_t id) {
    const char* t = g_Locale->GetString(id);
    return std::string(t != nullptr ? t : "");
  };
  const auto width = [font](const std::string& t) { return font->GetStringWidth(t.c_str()); };
  // One text on its line: left edge (or centre), inside a box from the
  // line's band top to the line that reaches `right` (left of the skill
  // marks, which hang below their lines); its colour.
  struct Placed {
    std::string text;
    int x;  // left edge; the centre when `centred`
    bool centred;
    int line, right;
    bool white;
  };
  const auto expectPlaced = [&](const Placed& p) {
    SCOPED_TRACE(p.text);
    ASSERT_FALSE(p.text.empty()) << "a text in the string data";
    const int w = width(p.text);
    const int left = p.centred ? p.x - w / 2 : p.x;
    const PixelBox box{p.centred ? left - 6 : left - 1, p.line - 16, p.right, p.line + 1};
    const PixelBox ink = Bounds(p.white ? Whitish : ValueYellow, box);
    ASSERT_FALSE(ink.Empty()) << box;
    EXPECT_NEAR(ink.x1, left, 2) << ink;
    // The font's advance leaves a few columns clear behind the last glyph.
    EXPECT_LE(ink.Width(), w) << ink;
    EXPECT_GE(ink.Width(), w - 6) << ink;
  };
  const auto labelled = [&](std::uint32_t id) { return text(id) + ":"; };

  // Page 1.
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  Review()->Statistics().SetPage(1);
  Frame();
  std::vector<Placed> page1 = {{text(0x160BD81A), x0 + 190, true, y0 + 25, x0 + 380, true},
                               {text(0xA37D1F52), x0 + 225, true, y0 + 56, x0 + 275, true},
                               {text(0x9EE0EA6A), x0 + 325, true, y0 + 56, x0 + 380, true}};
  StatisticsRow rows[kStatisticsRows];
  MakeStatisticsRows({}, {}, rows);
  for (const StatisticsRow& row : rows) page1.push_back({labelled(row.labelId), x0 + 18, false, y0 + row.y, x0 + 179, true});
  // The accuracy of both columns with its percent sign: 10 hits of 40 shots
  // this mission, none in the campaign.
  page1.push_back({"25 %", x0 + 225, true, y0 + 178, x0 + 275, false});
  page1.push_back({"0 %", x0 + 325, true, y0 + 178, x0 + 375, false});
  for (const Placed& p : page1) expectPlaced(p);

  // Page 2, for soldiers of several classes, uniforms, skills and levels.
  struct Soldier {
    int classNumber;
    std::uint32_t uniform;
    std::uint32_t skillWord;
    std::map<std::uint32_t, int> levels;
    int level;
    const char* rank;
    const char* skills[3];
    const char* experience;
  } soldiers[] = {
      {1, 0, 0x7, {{2, 3}}, 0, "PRIVATE", {"SMG/ASSAULT RIFLE", "PISTOL", "SNIPER"}, "Rookie"},
      {8, 1, 0x1F0, {{256, 3}, {64, 2}, {128, 2}}, 9, "LIEUTENANT", {"COMBAT ENG", "MEDIC", "STEALTH"}, "Elite"},
      {11, 0, 0x28, {{8, 1}, {32, 2}}, 4, "COLONEL", {"SHOTGUN", "MACHINE GUN", "PISTOL"}, "Veteran"},
  };
  const std::uint32_t uniform = UniformChoice;
  Review()->Statistics().SetPage(2);
  const int x = x0 + 20;
  for (const Soldier& s : soldiers) {
    SCOPED_TRACE(s.rank);
    squad_.classNumber = s.classNumber;
    squad_.skillWord = s.skillWord;
    squad_.skillLevels = s.levels;
    squad_.level = s.level;
    UniformChoice = s.uniform;
    Frame();
    const auto behind = [&](std::uint32_t label) { return x + width(text(label) + ": "); };
    std::vector<Placed> page2 = {{labelled(0xC037D229), x, false, y0 + 34, behind(0xC037D229) - 1, true},
                                 {labelled(0xD3B32CCC), x, false, y0 + 56, behind(0xD3B32CCC) - 1, true},
                                 {s.rank, behind(0xD3B32CCC), false, y0 + 56, x0 + 280, false},
                                 {labelled(0xC3717C54), x, false, y0 + 78, behind(0xC3717C54) - 1, true},
                                 {labelled(0xCC6E2D08), x, false, y0 + 136, behind(0xCC6E2D08) - 1, true},
                                 {s.experience, behind(0xCC6E2D08), false, y0 + 136, x0 + 280, false},
                                 {labelled(0xA386624B), x, false, y0 + 158, behind(0xA386624B) - 1, true},
                                 {text(0xEFAED6E5), x, false, y0 + 180 + 34, x0 + 375, true}};
    const int skillLines[3] = {78, 96, 114};
    for (int k = 0; k < 3; ++k)
      page2.push_back({s.skills[k], behind(0xC3717C54), false, y0 + skillLines[k], x0 + 280, false});
    for (const Placed& p : page2) expectPlaced(p);
  }
  UniformChoice = uniform;
}

// The end of level's caption for a skill learned (skill i, the skill of bit
// 1 << i) names the same skill as the statistics page's list.
TEST_F(ReviewScreen, TheEndOfLevelsSkillCaptionsNameTheSkillsThePageNames) {
  ASSERT_NE(g_Locale, nullptr);
  const auto lower = [](const char* t) {
    std::string s(t != nullptr ? t : "");
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const char* page = g_Locale->GetString(SkillNameId(1u << i));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(lower(g_Locale->GetString(kSkillNameBase + static_cast<std::uint32_t>(i))), lower(page));
  }
}

TEST_F(ReviewScreen, WithoutASoldierTheTableShowsNoValues) {
  Go(16);
  Review()->Statistics().SetPage(1);
  Frame();
  EXPECT_GT(Count(ValueYellow, ValueColumns()), 50);
  squad_.player_ = nullptr;
  Frame();
  EXPECT_EQ(Count(ValueYellow, ValueColumns()), 0);
}

TEST_F(ReviewScreen, BackGoesOnTo19OrForMission14StartsTheNextLevel) {
  Go(16);
  EXPECT_EQ(Press("Escape"), 0);
  EXPECT_EQ(ScreenId, 19);
  EXPECT_STREQ(LevelName, "");
  (*mission_)->MissionId = 14;
  Go(16);
  ASSERT_EQ(ScreenId, 16);
  EXPECT_EQ(Press("Escape"), SCREEN_RESULT_LEVEL_CHANGE);
  EXPECT_EQ(ScreenId, 14);
  EXPECT_STREQ(LevelName, "FrontEnd.dll");
  EXPECT_EQ(g_Mission->MissionId, -1) << "the record is reset";
}

}  // namespace

namespace {

// Leaving the review by either road empties the mission's message lines
// (the movie text lines a cut-scene left typed or queued).
TEST_F(ReviewScreen, BackEmptiesTheMissionsMessageLinesOnEitherRoad) {
  CScreenText* saved = g_ScreenText;
  CScreenText list(32);
  g_ScreenText = &list;
  for (const std::int32_t missionId : {3, 14}) {
    SCOPED_TRACE(missionId);
    (*mission_)->MissionId = missionId;
    for (int line = 0; line < 2; ++line) {
      CTextBox* box = ScriptMovieTextLine(line);
      ASSERT_NE(box, nullptr);
      box->TextBoxSetText("first\nsecond");
      box->TextBoxDraw();
    }
    ASSERT_GT(ScriptMovieTextLine(0)->GetQueuedLines() + ScriptMovieTextLine(0)->GetShownLines(), 0);
    Go(16);
    ASSERT_EQ(ScreenId, 16);
    Press("Escape");
    EXPECT_NE(ScreenId, 16);
    for (int line = 0; line < 2; ++line) {
      EXPECT_EQ(ScriptMovieTextLine(line)->GetQueuedLines(), 0) << line;
      EXPECT_EQ(ScriptMovieTextLine(line)->GetShownLines(), 0) << line;
    }
  }
  FreeScriptMovieText();
  g_ScreenText = saved;
}

}  // namespace
