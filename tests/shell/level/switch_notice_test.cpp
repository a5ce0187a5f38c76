// The level's switches tell a bound mission plug-in of every move they end,
// through the real level cycle: the units demo's gate lever, worked by a
// soldier's id, raises the switch notice with the lever's name hash, its new
// state and that id, and the gate it is linked to follows it.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/text/hash.h"
#include "platform/win32/library.h"
#include "shell/frame/run_frame.h"
#include "shell/level/level_cycle.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"
#include "shell/program/game_start_fixture.h"
#include "world/switches/switch_table.h"

namespace {

struct Notice {
  std::int32_t words[3];
};

std::vector<Notice> g_notices;

void RecordSwitchNotices(std::uint32_t code, const std::int32_t* block, int words) {
  if (code != MEV_SWITCH_CHANGED) return;
  Notice n{{-1, -1, -1}};
  for (int i = 0; i < 3 && i < words; ++i) n.words[i] = block[i];
  g_notices.push_back(n);
}

class SwitchNotice : public GameStart {
 protected:
  void SetUp() override {
    GameStart::SetUp();
    g_notices.clear();
    Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
  }
  void TearDown() override {
    SetMissionEventObserver(nullptr);
    Win32AddLibraryFolder(nullptr);
    GameStart::TearDown();
  }
  // Frames until the count of notices reaches `count` (at most 2000 frames).
  static bool RunUntilNotices(std::size_t count) {
    for (int i = 0; i < 2000 && g_notices.size() < count; ++i) RunFrame();
    return g_notices.size() >= count;
  }
};

TEST_F(SwitchNotice, ALeverThatEndsAMoveTellsThePluginItsStateAndWhoWorkedIt) {
  ASSERT_EQ(Start("-d UnitsDemo.dll"), 1);
  for (int i = 0; i < 5; ++i) RunFrame();
  ASSERT_TRUE(LevelRunning());
  ASSERT_TRUE(MissionPluginBound());
  ASSERT_NE(g_Switches, nullptr);
  const std::uint32_t lever = HashString("GateLever");
  CSwitch* s = g_Switches->FindByHash(lever);
  ASSERT_NE(s, nullptr) << "the units level's gate lever";
  ASSERT_NE(s->FirstLinked, nullptr) << "the lever works the gate";
  SetMissionEventObserver(&RecordSwitchNotices);

  struct Step {
    int mode;               // 0 throw, 1 back to rest
    std::uint32_t worker;   // the id the switch keeps as its activator
    std::int32_t state;     // the new state the plug-in is told
  };
  const Step steps[] = {{0, 100, 1}, {1, 103, 0}};
  std::size_t expected = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.mode);
    s->Activator = step.worker;
    ASSERT_TRUE(s->SetState(step.mode));
    ++expected;
    ASSERT_TRUE(RunUntilNotices(expected)) << "the move ends and the plug-in hears of it";
    const Notice& n = g_notices.back();
    EXPECT_EQ(static_cast<std::uint32_t>(n.words[0]), lever);
    EXPECT_EQ(n.words[1], step.state);
    EXPECT_EQ(n.words[2], static_cast<std::int32_t>(step.worker));
    EXPECT_FALSE(s->IsMoving());
    EXPECT_EQ(s->IsAtRest(), step.state == 0);
  }
  EXPECT_EQ(g_notices.size(), expected) << "one notice for each move";
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

// Without a plug-in the level still works its switches, and tells no one.
TEST_F(SwitchNotice, ALevelWithoutAPluginWorksItsLeversQuietly) {
  ASSERT_NO_FATAL_FAILURE(StartLevel("-d Units.loa", 5));
  ASSERT_FALSE(MissionPluginBound());
  CSwitch* s = g_Switches != nullptr ? g_Switches->FindByHash(HashString("GateLever")) : nullptr;
  ASSERT_NE(s, nullptr);
  SetMissionEventObserver(&RecordSwitchNotices);
  ASSERT_TRUE(s->SetState(0));
  for (int i = 0; i < 2000 && s->IsMoving(); ++i) RunFrame();
  EXPECT_FALSE(s->IsMoving());
  EXPECT_FALSE(s->IsAtRest()) << "thrown";
  EXPECT_TRUE(g_notices.empty());
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
