// Saved-game tests through the real level cycle: a level started with the
// program's folder among the plug-in folders, a save loaded as the load
// screen loads it, and the save files' bytes read and written whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "menus/screens/mission_record_link.h"
#include "menus/screens/saved_games_link.h"
#include "platform/win32/library.h"
#include "shell/frame/run_frame.h"
#include "shell/game/game.h"
#include "shell/level/level_cycle.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/shell_state.h"

class LevelSaveTest : public GameStart {
 protected:
  void TearDown() override {
    Win32AddLibraryFolder(nullptr);
    GameStart::TearDown();
  }
  // Starts on `commandLine` (its plug-in found in the program's folder) and
  // runs five frames; answers whether the level runs.
  bool Begin(const char* commandLine) {
    Win32AddLibraryFolder(HALBERD_PROGRAM_DIR);
    if (Start(commandLine) != 1) return false;
    for (int i = 0; i < 5; ++i) RunFrame();
    return LevelRunning();
  }
  // Loads the save as the load screen does and runs the level change it asks for.
  static bool LoadAndChangeLevel(const char* file) {
    if (!LoadGameFromFile(file) || MissionRecordLevelName() == nullptr) return false;
    std::snprintf(LevelName, kLevelNameSize, "%s", MissionRecordLevelName());
    FrameMode = FRAME_LEVEL_CHANGE;
    RunFrame();
    return LevelRunning() && g_Game->RestorePending == 0;
  }
};

// The whole of a file (empty when it cannot be read).
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes `bytes` as the whole of the file.
inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
