// A test program's own copy of the build's game data folder.  The program
// writes into the folder it runs in, and the programs that other tests start
// run in the build's folder: they write their key file there through a
// temporary file and a rename, and a level's octree and pool-size files on
// its first load.  An entry the copy has listed can be gone when its turn
// comes, so a copy that meets one is made again.
#pragma once

#include <filesystem>
#include <system_error>

#ifndef HALBERD_GAME_DATA_DIR
#define HALBERD_GAME_DATA_DIR "data/game"
#endif

inline std::error_code CopyGameData(const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  std::error_code ec;
  for (int attempt = 0; attempt < 5; ++attempt) {
    fs::remove_all(to, ec);
    ec.clear();
    fs::copy(HALBERD_GAME_DATA_DIR, to, fs::copy_options::recursive, ec);
    if (!ec) break;
  }
  return ec;
}
