// The screen walk with every screen made, the multiplayer ones too, over the
// front end's set, and the multiplayer strings layered in: for the tests
// that drive the multiplayer screens over sessions of their own.
#pragma once

#include "foundation/text/locale_table.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_walk_fixture.h"

class MPScreenWalkTest : public ScreenWalkTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenWalkTest::SetUp());
    ASSERT_EQ(g_Locale->LoadLayer("strings/MPStrs.loc"), 1);
    ASSERT_EQ(CreateScreens(), 1);
    ASSERT_EQ(CreateMultiplayerScreens(), 1);
    PopulateFrontEndScreens();
  }
  void TearDown() override {
    DestroyMultiplayerScreens();
    DestroyScreens();
    ScreenId = PreviousScreenId = 0;
    ScreenWalkTest::TearDown();
  }
};
