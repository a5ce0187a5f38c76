// The screen walk with every screen made, the multiplayer ones too, over the
// front end's set, and the multiplayer strings layered in: for the tests
// that drive the multiplayer screens over sessions of their own.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/text/locale_table.h"
#include "menus/multiplayer/mp_screens.h"
#include "menus/screens/screen_manager.h"
#include "menus/screens/screen_walk_fixture.h"

// Layers the multiplayer strings over the string table unless they are
// layered already: the table lives as long as the suite, and each load of
// the file would take another of its eight layers.  True when they are in.
inline bool LayerMultiplayerStrings() {
  constexpr const char* kFile = "strings/MPStrs.loc";
  for (std::uint32_t i = 0; i < g_Locale->GetLayerCount(); ++i)
    if (g_Locale->layers[i].fileName != nullptr && std::strcmp(g_Locale->layers[i].fileName, kFile) == 0) return true;
  return g_Locale->LoadLayer(kFile) == 1;
}

class MPScreenWalkTest : public ScreenWalkTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ScreenWalkTest::SetUp());
    ASSERT_TRUE(LayerMultiplayerStrings());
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
