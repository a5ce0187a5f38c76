// The mission plug-in's block of a saved game through the real level cycle:
// the units demo's plug-in keeps a state of a fixed size, and the level
// change's restore hands it the saved block only when the block is of that
// size; a block of another size (a damaged file, or one another plug-in
// wrote) leaves the plug-in as its set-up made it, and the rest of the world
// is still restored.
// halberd: own compile unit
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "platform/win32/library.h"
#include "shell/frame/run_frame.h"
#include "shell/game/game.h"
#include "shell/game/save_header.h"
#include "shell/level/level_cycle.h"
#include "shell/level/mission_plugin.h"
#include "shell/game/level_save_fixture.h"
#include "shell/program/shell_state.h"
#include "shell/program/startup_trace.h"
#include "shell/script/spawn_points.h"

namespace fs = std::filesystem;

namespace {

// The units demo's state: five words, the second the route ends it has
// heard, the third the spawn point its reinforcement came to (-1 none).
constexpr std::uint32_t kDemoStateBytes = 20;
constexpr int kArrivedWord = 1;
constexpr int kReinforcementWord = 2;

std::uint32_t Word(const std::vector<std::uint8_t>& state, int i) {
  std::uint32_t w = 0;
  std::memcpy(&w, state.data() + 4 * i, sizeof w);
  return w;
}

// The bound plug-in's state as its save callback writes it.
std::vector<std::uint8_t> PluginState() {
  if (!MissionPluginBound() || MissionCallbacks->GetStateSize == nullptr) return {};
  std::vector<std::uint8_t> state(MissionCallbacks->GetStateSize(), 0);
  MissionCallbacks->Save(state.data());
  return state;
}

// The saved game `good` with its plug-in block replaced by `block` (the
// header's size with it, the sections after it moved along).
std::vector<std::uint8_t> WithPluginBlock(const std::vector<std::uint8_t>& good, std::uint32_t goodBlockSize,
                                          const std::vector<std::uint8_t>& block) {
  SaveHeader h;
  ByteReader in(good.data(), good.size());
  EXPECT_TRUE(ReadSaveHeader(in, &h));
  h.pluginStateSize = static_cast<std::uint32_t>(block.size());
  ByteWriter header;
  WriteSaveHeader(h, header);
  std::vector<std::uint8_t> bytes(good.begin(), good.begin() + kSaveObjectSectionOffset);
  std::copy(header.Data().begin(), header.Data().end(), bytes.begin());
  bytes.insert(bytes.end(), block.begin(), block.end());
  bytes.insert(bytes.end(), good.begin() + kSaveObjectSectionOffset + goodBlockSize, good.end());
  bytes.resize(kSaveBufferSize, 0);
  return bytes;
}

class PluginStateSave : public LevelSaveTest {
 protected:
  static bool Traced(const std::string& step) {
    const std::vector<std::string>& steps = TracedSteps();
    return std::find(steps.begin(), steps.end(), step) != steps.end();
  }
};

TEST_F(PluginStateSave, OnlyABlockOfThePluginsOwnSizeIsReadAsItsState) {
  ASSERT_TRUE(Begin("-d UnitsDemo.dll"));
  ASSERT_TRUE(MissionPluginBound());
  ASSERT_EQ(MissionCallbacks->GetStateSize(), kDemoStateBytes);
  // Three route ends heard, and a spawn point's uses changed: one value
  // kept by the plug-in, one by the game.
  for (int i = 0; i < 3; ++i) {
    std::int32_t block[1] = {100};
    RaiseMissionEvent(MEV_ROUTE_ENDED, block, 1);
  }
  const std::vector<std::uint8_t> saved = PluginState();
  ASSERT_EQ(Word(saved, kArrivedWord), 3u);
  ASSERT_EQ(g_SpawnPoints.Count(), 2);
  g_SpawnPoints.Get(1)->usesLeft = 5;
  ASSERT_TRUE(SaveGameToFile("plugin.sav", 0));
  const std::vector<std::uint8_t> good = FileBytes("plugin.sav");
  ASSERT_EQ(good.size(), kSaveBufferSize);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> block;
    bool read;  // the plug-in takes the block as its state
  };
  const Case cases[] = {
      {"the block saved", saved, true},
      {"four bytes longer", std::vector<std::uint8_t>(kDemoStateBytes + 4, 0x02), false},
      {"four bytes shorter", std::vector<std::uint8_t>(kDemoStateBytes - 4, 0x02), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes("plugin_block.sav", WithPluginBlock(good, kDemoStateBytes, c.block));
    g_SpawnPoints.Get(1)->usesLeft = 1;
    ClearTracedSteps();
    ASSERT_TRUE(LoadAndChangeLevel("plugin_block.sav"));
    const std::vector<std::uint8_t> state = PluginState();
    ASSERT_EQ(state.size(), kDemoStateBytes);
    // Read: the route ends heard at the save.  Not read: as the plug-in's
    // set-up made it, no route end heard and no reinforcement (the foreign
    // bytes would give 0x02020202 to both).
    EXPECT_EQ(Word(state, kArrivedWord), c.read ? 3u : 0u);
    EXPECT_EQ(static_cast<std::int32_t>(Word(state, kReinforcementWord)), -1);
    // The restore counts as partial when the plug-in's block was refused.
    EXPECT_EQ(Traced("level 29 saved game restored"), c.read);
    EXPECT_EQ(Traced("level 29 saved game restored in part"), !c.read);
    // The rest of the saved game is restored all the same.
    ASSERT_EQ(g_SpawnPoints.Count(), 2);
    EXPECT_EQ(g_SpawnPoints.Get(1)->usesLeft, 5u);
  }
  fs::remove("plugin.sav");
  fs::remove("plugin_block.sav");
  for (const CapturedBox& box : boxes_) ADD_FAILURE() << box.caption << ": " << box.text;
}

}  // namespace
