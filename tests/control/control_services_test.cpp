// The table control calls up through: an empty member answers with its
// stand-in (reported as not built yet where its work is missing, silent
// where the answer is plain without the screens or the program), and an
// installed member replaces its stand-in.
#include "control/control_services.h"

#include <gtest/gtest.h>

#include "foundation/system/not_built_yet.h"

namespace {

class ControlServicesTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetControlServices();
    InstallControlServices(ControlServices{});
    ClearNotBuiltYet();
  }
  void TearDown() override {
    InstallControlServices(saved_);
    ClearNotBuiltYet();
  }
  ControlServices saved_;
};

TEST_F(ControlServicesTable, AnEmptyMemberAnswersWithItsStandIn) {
  const struct {
    const char* member;
    bool (*call)();  // true when the answer is the stand-in's
    const char* reported;  // null: silent
  } cases[] = {
      {"ShowScreen", [] { ControlCalls().ShowScreen(15); return true; }, "control: showing a screen (menus)"},
      {"ScreenChangePending", [] { return !ControlCalls().ScreenChangePending(); }, nullptr},
      {"WorldRunning", [] { return ControlCalls().WorldRunning(); }, nullptr},
      {"InterfaceSounds", [] { return ControlCalls().InterfaceSounds() == nullptr; }, nullptr},
      {"InventoryUpPressed", [] { return ControlCalls().InventoryUpPressed(0) == 0; },
       "control: the inventory pop-up's steps (menus)"},
      {"ObjectiveDetail", [] { return ControlCalls().ObjectiveDetail() == 0; }, "control: the objective view (menus)"},
      {"MouseOverObjectiveSelection", [] { return !ControlCalls().MouseOverObjectiveSelection(); },
       "control: the objective view (menus)"},
      {"StepSoldier", [] { return ControlCalls().StepSoldier(nullptr, false, false) == nullptr; },
       "control: the squad steps (menus)"},
      {"CycleSoldier", [] { return ControlCalls().CycleSoldier(nullptr, true) == nullptr; },
       "control: the squad steps (menus)"},
      {"TeamChangeNotice", [] { ControlCalls().TeamChangeNotice(); return true; },
       "control: the team change notice (menus)"},
      {"MissionBound", [] { return !ControlCalls().MissionBound(); }, nullptr},
      {"MissionEvent",
       [] {
         std::int32_t block[2] = {7, 1};
         return ControlCalls().MissionEvent(42, block, 2) == 0 && block[0] == 7 && block[1] == 1;
       },
       nullptr},
      {"MainFont", [] { return ControlCalls().MainFont() == nullptr; }, nullptr},
      {"InterfaceSprites", [] { return ControlCalls().InterfaceSprites() == nullptr; }, nullptr},
      {"HudSprites", [] { return ControlCalls().HudSprites() == nullptr; }, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    ClearNotBuiltYet();
    EXPECT_TRUE(c.call());
    if (c.reported != nullptr) {
      EXPECT_TRUE(WasReportedNotBuiltYet(c.reported));
      EXPECT_EQ(NotBuiltYetNames(), 1);
    } else {
      EXPECT_EQ(NotBuiltYetNames(), 0);
    }
  }
}

int g_shown = 0;

TEST_F(ControlServicesTable, AnInstalledMemberReplacesItsStandInAndTheOthersStay) {
  ControlServices services;
  services.ShowScreen = [](int id) { g_shown = id; };
  services.WorldRunning = [] { return false; };
  InstallControlServices(services);
  g_shown = 0;
  ControlCalls().ShowScreen(13);
  EXPECT_EQ(g_shown, 13);
  EXPECT_FALSE(ControlCalls().WorldRunning());
  EXPECT_EQ(NotBuiltYetNames(), 0);
  // The installed table keeps its empty members empty: the start-up check
  // names them; the table in use answers them with their stand-ins.
  EXPECT_EQ(GetControlServices().SoldierAt, nullptr);
  EXPECT_STREQ(MissingControlService(), "CameraTarget");
  EXPECT_EQ(ControlCalls().SoldierAt(1), nullptr);
  EXPECT_TRUE(WasReportedNotBuiltYet("control: the squad steps (menus)"));
  // Taken out again, the stand-in is back.
  InstallControlServices(ControlServices{});
  ControlCalls().ShowScreen(20);
  EXPECT_EQ(g_shown, 13);
  EXPECT_TRUE(WasReportedNotBuiltYet("control: showing a screen (menus)"));
}

}  // namespace
