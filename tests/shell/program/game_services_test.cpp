// The start-up check of the upward services: the program's own start-up
// installs every member of every table, and a member left out stops the
// start-up by its name, freeing what was made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/menus_services.h"
#include "shell/program/game_services.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/startup_trace.h"

namespace {

// The member the current case takes out after installation.
void (*g_takeOut)(MenusServices*) = nullptr;

void TakeOut() {
  MenusServices services = GetMenusServices();
  g_takeOut(&services);
  InstallMenusServices(services);
}

}  // namespace

TEST_F(GameStart, TheProgramsStartUpInstallsEveryServiceMember) {
  ASSERT_EQ(Start(), 1);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front().text;
  EXPECT_EQ(MissingGameService(), "");
  EXPECT_EQ(Stop(), 0);
}

TEST_F(GameStart, AServiceMemberLeftOutStopsTheStartUpNamingIt) {
  const struct {
    const char* member;
    void (*takeOut)(MenusServices*);
  } cases[] = {
      {"menus.SaveGame", [](MenusServices* s) { s->SaveGame = nullptr; }},
      {"menus.CeremonyDraw", [](MenusServices* s) { s->CeremonyDraw = nullptr; }},
      {"menus.PlayerSoldierPosition", [](MenusServices* s) { s->PlayerSoldierPosition = nullptr; }},
      {"menus.ReviewSoldiers", [](MenusServices* s) { s->ReviewSoldiers = nullptr; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    g_takeOut = c.takeOut;
    SetGameServicesEdit(TakeOut);
    EXPECT_EQ(Start(), 0);
    SetGameServicesEdit(nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, std::string("The service ") + c.member + " is not installed");
    EXPECT_EQ(Stop(), 0);
    // The start-up went no further than the check.
    const std::vector<std::string> steps = TracedSteps();
    EXPECT_EQ(Count(steps, "25 object factory callbacks"), 1);
    EXPECT_EQ(Count(steps, "+mission record"), 0);
  }
}
