// The units demo's plug-in against the recording script table: the opening
// cut-scene's chain of timed calls (its shots in order, the subtitle, the
// finish) and its skip; the squad sent and the first objective done once the
// cut-scene has ended; the end of the mission as one table; the state it
// saves and loads; and every text it passes, found in "UnitsStrs.loc".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "demo_cutscene.h"
#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "foundation/text/locale_table.h"
#include "test_support/recording_script_table.h"
#include "units_demo.h"

namespace {

using namespace units_demo;

// The plug-in's timed posts, run by hand in the order they fall due.
struct Post {
  ScriptTimedCallback callback;
  intptr_t p1;
  float delay;
  std::uint64_t due;
};

class UnitsDemoPlugin : public ::testing::Test {
 protected:
  void SetUp() override {
    table.SetHandler("TimerPostCallback", [this](const ScriptCall& c) {
      posts.push_back({c.Callback(0), static_cast<intptr_t>(c.Wide(1)), c.Float(3),
                       now + static_cast<std::uint64_t>(c.Float(3))});
      return ScriptAnswer::Pointer(this);
    });
    table.SetHandler("TimerClearCallbacks", [this](const ScriptCall&) {
      posts.clear();
      return ScriptAnswer::None();
    });
    table.SetHandler("ObjectIsDead", [this](const ScriptCall& c) { return ScriptAnswer::Int(c.Int(0) == 100 ? leaderDead : 0); });
    table.SetHandler("ObjectIsInRegion", [this](const ScriptCall&) { return ScriptAnswer::Int(inYard); });
    table.SetHandler("MissionGetResult", [this](const ScriptCall&) { return ScriptAnswer::Int(result); });
    table.SetHandler("MissionSetResult", [this](const ScriptCall& c) {
      result = c.Int(0);
      return ScriptAnswer::None();
    });
    int objectives = 0;
    table.SetHandler("ObjectiveAdd", [objectives](const ScriptCall&) mutable { return ScriptAnswer::Int(objectives++); });
    g_Table = table.Table();
    DemoSetup();
  }
  // Runs the posts due within the next ms, in due order; answers how many ran.
  int Advance(std::uint64_t ms) {
    const std::uint64_t end = now + ms;
    int ran = 0;
    for (;;) {
      auto next = std::min_element(posts.begin(), posts.end(), [](const Post& a, const Post& b) { return a.due < b.due; });
      if (next == posts.end() || next->due > end) break;
      const Post p = *next;
      posts.erase(next);
      now = p.due;
      const ScriptTimedEvent e{p.p1, 0, 0, 0};
      p.callback(&e);
      ++ran;
    }
    now = end;
    return ran;
  }
  // The calls since `from` of the slots named, as ToString() gives them.
  std::vector<std::string> LogFrom(std::size_t from, const std::vector<std::string>& names) const {
    std::vector<std::string> log;
    for (std::size_t i = from; i < table.Calls().size(); ++i) {
      const ScriptCall& c = table.Calls()[i];
      if (std::find(names.begin(), names.end(), c.name) != names.end()) log.push_back(c.ToString());
    }
    return log;
  }
  // The cut-scene started and ended (event 18) as the game raises it.
  void PastTheCutscene() {
    DemoUpdate();
    table.SetAnswer("CutsceneCheckSkip", ScriptAnswer::Int(1));
    DemoUpdate();
    DemoHandleEvent(MEV_CUTSCENE_ENDED, nullptr);
  }

  RecordingScriptTable table;
  std::vector<Post> posts;
  std::uint64_t now = 0;
  int leaderDead = 0;
  int inYard = 0;
  int result = 0;
};

const std::vector<std::string> kCutsceneCalls = {
    "CutsceneStart", "PlayerControlEnable", "LetterboxShow", "MovieCameraStart", "SubtitleShow",
    "TimerClearCallbacks", "CameraReturnToPlayer", "MovieCamerasStopAll", "LetterboxHide", "AIEnable",
    "CutsceneEnd"};
const std::vector<std::string> kFinish = {"TimerClearCallbacks()", "CameraReturnToPlayer(0)", "MovieCamerasStopAll()",
                                          "LetterboxHide()",       "AIEnable()",              "PlayerControlEnable(1)",
                                          "CutsceneEnd()"};

// The level's route data holds a door marker either side of the doorway in
// the wall across the squad's patrol (the last two markers); the set-up gives
// the door the link between them, both ways, which the door switches on while
// it stands open.
TEST_F(UnitsDemoPlugin, ItsSetUpJoinsThePatrolDoorsTwoRouteMarkersThroughTheDoor) {
  EXPECT_EQ(LogFrom(0, {"DoorAddRouteLink"}), (std::vector<std::string>{"DoorAddRouteLink(713, 95, 96, 1)"}));
}

TEST_F(UnitsDemoPlugin, TheCutsceneShowsItsThreeShotsInTurnThenGivesThePlayBack) {
  const std::size_t from = table.Calls().size();
  DemoUpdate();
  EXPECT_EQ(LogFrom(from, kCutsceneCalls),
            (std::vector<std::string>{"CutsceneStart()", "PlayerControlEnable(0)", "LetterboxShow()"}));
  ASSERT_EQ(posts.size(), 1u);
  EXPECT_EQ(posts[0].delay, 0.0f) << "the first shot in the next frame";
  // Each shot at its time, the next posted kShotMs later; nothing between.
  for (int shot = 0; shot < kCutsceneShots; ++shot) {
    SCOPED_TRACE(shot);
    const std::size_t before = table.Calls().size();
    if (shot == 0) {
      EXPECT_EQ(Advance(0), 1);
    } else {
      EXPECT_EQ(Advance(kShotMs - 1), 0);
      EXPECT_EQ(Advance(1), 1);
    }
    std::vector<std::string> expected = {"MovieCameraStart(0, " + std::to_string(kCutsceneCameras[shot]) + ")"};
    if (shot == kCutsceneShots - 1) expected.push_back("SubtitleShow(" + std::to_string(kTextSubtitle) + ", 1500)");
    EXPECT_EQ(LogFrom(before, kCutsceneCalls), expected);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].delay, static_cast<float>(kShotMs));
    DemoUpdate();  // no skip: nothing ends it early
  }
  EXPECT_EQ(kCutsceneCameras[0], 1);
  const std::size_t before = table.Calls().size();
  EXPECT_EQ(Advance(kShotMs), 1);
  EXPECT_EQ(LogFrom(before, kCutsceneCalls), kFinish);
  EXPECT_TRUE(posts.empty());
  // Play begins at the game's event 18: the squad is sent to the tower.
  EXPECT_EQ(table.Count("UnitRouteToPoint"), 0u);
  DemoHandleEvent(MEV_CUTSCENE_ENDED, nullptr);
  DemoUpdate();
  EXPECT_EQ(table.Count("UnitRouteToPoint"), 4u);
}

TEST_F(UnitsDemoPlugin, TheSkipControlEndsTheCutsceneAtOnce) {
  DemoUpdate();
  Advance(0);
  table.SetAnswer("CutsceneCheckSkip", ScriptAnswer::Int(1));
  const std::size_t before = table.Calls().size();
  DemoUpdate();
  EXPECT_EQ(LogFrom(before, kCutsceneCalls), kFinish);
  EXPECT_TRUE(posts.empty()) << "the later shots are not shown";
  EXPECT_EQ(Advance(3 * kShotMs), 0);
}

// From the end of the cut-scene: what each frame's end check decides.
TEST_F(UnitsDemoPlugin, TheMissionEndsWonWithBothObjectivesAndLostWithTheLeader) {
  struct Case {
    const char* name;
    bool yard, dump, leaderDead, resultBefore;
    std::int32_t died;           // the soldier event 0 tells of (-1 none)
    int result;                  // after the frame
    std::size_t completed;       // ObjectiveFail calls (the game's call that finishes one)
    const char* lastMessage;     // hex of the last ScreenShowMessage text, "" none
  };
  const Case cases[] = {
      {"nothing yet", false, false, false, false, -1, 0, 0, ""},
      {"the tower only", true, false, false, false, -1, 0, 1, "5D3E0201"},
      {"the dump only", false, true, false, false, -1, 0, 1, "5D3E0202"},
      {"both", true, true, false, false, -1, 2, 2, "5D3E0201"},
      {"the leader's body at rest", false, false, true, false, -1, 1, 0, "5D3E0203"},
      {"the leader's death told", false, false, false, false, 100, 1, 0, "5D3E0203"},
      {"another soldier's death told", true, true, false, false, 101, 2, 2, "5D3E0201"},
      {"the leader dead after the tower", true, false, false, false, 100, 1, 1, "5D3E0203"},
      {"a result set by the game first", true, true, true, true, 100, 9, 2, "5D3E0201"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.ClearCalls();
    posts.clear();
    DemoSetup();
    result = 0;
    leaderDead = 0;
    inYard = 0;
    PastTheCutscene();
    DemoUpdate();  // the squad sent
    if (c.resultBefore) result = 9;
    leaderDead = c.leaderDead ? 1 : 0;
    MissionEventWord block[MISSION_EVENT_BLOCK_WORDS] = {};
    block[0] = 704;  // a crate is no dump
    DemoHandleEvent(MEV_BUILDING_DESTROYED, block);
    if (c.dump) {
      block[0] = kAmmoDump;
      DemoHandleEvent(MEV_BUILDING_DESTROYED, block);
      DemoHandleEvent(MEV_BUILDING_DESTROYED, block);  // told twice, done once
    }
    if (c.died >= 0) {
      block[0] = c.died;
      block[1] = -1;
      DemoHandleEvent(MEV_UNIT_DIED, block);
    }
    inYard = c.yard ? 1 : 0;
    DemoUpdate();
    DemoUpdate();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(table.Count("ObjectiveFail"), c.completed);
    const std::vector<const ScriptCall*> shown = table.CallsOf("ScreenShowMessage");
    char hex[16] = "";
    if (!shown.empty()) std::snprintf(hex, sizeof hex, "%08X", static_cast<std::uint32_t>(shown.back()->Wide(0)));
    EXPECT_EQ(std::string(hex), c.lastMessage);
    const std::vector<const ScriptCall*> next = table.CallsOf("MissionSetNextLevel");
    EXPECT_EQ(next.size(), c.result == 2 ? 1u : 0u);
    if (!next.empty()) {
      EXPECT_EQ(next[0]->Text(0), "FrontEnd.dll");
    }
    EXPECT_EQ(table.Count("MissionSetResult"), c.result == 1 || c.result == 2 ? 1u : 0u) << "once";
  }
}

// Event 24: a blast brings the dump down (slot 63 on it) only within reach
// of its centre, and only once.
TEST_F(UnitsDemoPlugin, ABlastBesideTheDumpBringsItDown) {
  table.SetHandler("ObjectGetPosition", [](const ScriptCall& c) {
    auto* out = static_cast<ScriptVec3*>(const_cast<void*>(c.Pointer(0)));
    if (out != nullptr && c.Int(1) == kAmmoDump) *out = {-1200.0f, 0.0f, 1200.0f};
    return ScriptAnswer::Pointer(out);
  });
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, z;
    bool down;
  };
  const Case cases[] = {{-750.0f, 0.0f, 1200.0f, true},   {-1200.0f, 500.0f, 1200.0f, true},
                        {-1200.0f, 0.0f, 1801.0f, false}, {0.0f, 0.0f, 0.0f, false},
                        {nan, 0.0f, 1200.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z));
    table.ClearCalls();
    MissionEventWord block[MISSION_EVENT_BLOCK_WORDS] = {};
    std::memcpy(&block[0], &c.x, 4);
    std::memcpy(&block[1], &c.y, 4);
    std::memcpy(&block[2], &c.z, 4);
    DemoHandleEvent(MEV_EXPLOSION, block);
    EXPECT_EQ(table.Log({"ObjectKill"}), c.down ? std::vector<std::string>{"ObjectKill(705, -1)"}
                                                : std::vector<std::string>{});
  }
  // Down once: the game's event 5 follows, and later blasts leave it be.
  MissionEventWord block[MISSION_EVENT_BLOCK_WORDS] = {};
  block[0] = kAmmoDump;
  DemoHandleEvent(MEV_BUILDING_DESTROYED, block);
  table.ClearCalls();
  const float beside[3] = {-750.0f, 0.0f, 1200.0f};
  std::memcpy(block, beside, sizeof beside);
  DemoHandleEvent(MEV_EXPLOSION, block);
  EXPECT_EQ(table.Count("ObjectKill"), 0u);
  DemoHandleEvent(MEV_EXPLOSION, nullptr);
}

TEST_F(UnitsDemoPlugin, ItsStateRoundTripsAndAGameSavedInTheCutsceneGoesOnWithThePlay) {
  PastTheCutscene();
  DemoUpdate();
  inYard = 1;
  DemoUpdate();
  static const SpawnPointRecord point = {1100.0f, 0.0f, -600.0f, 1, 1, 1, -1};
  table.SetAnswer("SpawnPointGet", ScriptAnswer::Pointer(&point));
  MissionEventWord block[MISSION_EVENT_BLOCK_WORDS] = {};
  block[0] = 1;
  DemoHandleEvent(MEV_SPAWN_POINT_CHOSEN, block);
  const DemoState saved = g_Demo;
  std::uint8_t bytes[kDemoStateBytes + 4] = {};
  EXPECT_EQ(DemoSave(bytes), bytes + kDemoStateBytes);
  g_Demo = DemoState{};
  EXPECT_EQ(DemoLoad(bytes), bytes + kDemoStateBytes);
  EXPECT_EQ(g_Demo.stage, saved.stage);
  EXPECT_EQ(g_Demo.stage, static_cast<std::uint32_t>(kStageAlerted));
  EXPECT_EQ(g_Demo.reinforcementPoint, 1);
  EXPECT_EQ(g_Demo.done, static_cast<std::uint32_t>(kDoneTower));
  EXPECT_EQ(g_Demo.localSide, saved.localSide);

  // Stage by stage as saved -> as loaded: the cut-scene's stage goes on with
  // the play (a restored game is outside any cut-scene), an unknown one
  // starts over; done bits the plug-in does not know are dropped.
  const std::uint32_t stages[][2] = {{kStageStart, kStageStart}, {kStageCutscene, kStagePlay}, {kStagePlay, kStagePlay},
                                     {kStageRouting, kStageRouting}, {kStageAlerted, kStageAlerted}, {77, kStageStart}};
  for (const auto& s : stages) {
    SCOPED_TRACE(s[0]);
    g_Demo.stage = s[0];
    g_Demo.done = 0xFFFFFFF0u | kDoneDump;
    DemoSave(bytes);
    DemoLoad(bytes);
    EXPECT_EQ(g_Demo.stage, s[1]);
    EXPECT_EQ(g_Demo.done, static_cast<std::uint32_t>(kDoneDump));
  }
  EXPECT_EQ(DemoSave(nullptr), nullptr);
  EXPECT_EQ(DemoLoad(nullptr), nullptr);
}

// Every text id the plug-in passes along its paths (set-up, the cut-scene,
// both objectives, the win and the loss) is in the level's string table.
TEST_F(UnitsDemoPlugin, EveryTextItPassesIsInTheLevelsStringTable) {
  DemoUpdate();
  Advance(4 * kShotMs);
  DemoHandleEvent(MEV_CUTSCENE_ENDED, nullptr);
  DemoUpdate();
  inYard = 1;
  MissionEventWord block[MISSION_EVENT_BLOCK_WORDS] = {};
  block[0] = kAmmoDump;
  DemoHandleEvent(MEV_BUILDING_DESTROYED, block);
  DemoUpdate();
  ASSERT_EQ(result, 2);
  DemoSetup();
  leaderDead = 1;
  result = 0;
  PastTheCutscene();
  DemoUpdate();
  ASSERT_EQ(result, 1);
  const std::pair<const char*, std::size_t> textSlots[] = {
      {"ObjectiveAdd", 0}, {"ObjectiveAddTarget", 1}, {"ScreenShowMessage", 0}, {"SubtitleShow", 0}};
  std::vector<std::uint32_t> texts;
  for (const auto& [name, place] : textSlots)
    for (const ScriptCall* c : table.CallsOf(name)) texts.push_back(static_cast<std::uint32_t>(c->Wide(place)));
  std::sort(texts.begin(), texts.end());
  texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
  EXPECT_EQ(texts.size(), 8u) << "four objective texts, three messages, the subtitle";
  ASSERT_EQ(table.CallsOf("LocaleLoadLayer").size(), 2u);
  EXPECT_EQ(table.CallsOf("LocaleLoadLayer")[0]->Text(0), "UnitsStrs.loc");

  SetWorkDirectory();
  SetSearchFolders(nullptr);
  CatalogStartup();
  CLocale strings;
  const int loaded = strings.Load(HALBERD_UNITS_STRINGS);
  CatalogShutdown();
  ASSERT_EQ(loaded, 1) << HALBERD_UNITS_STRINGS;
  for (std::uint32_t id : texts) {
    const char* text = strings.GetString(id);
    EXPECT_TRUE(text != nullptr && text[0] != '\0') << std::hex << id;
  }
}

}  // namespace
