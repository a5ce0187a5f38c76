// A benchmark's game, started on first use and closed by an exit handler
// registered once it has started, not by a static's destructor: the window
// and the engine it closes are statics made during its start, destroyed
// before a static made earlier would be.  `Game` has Start() and Close().
#pragma once

#include <cstdlib>

template <typename Game>
Game& StartedOnce() {
  static Game* game = [] {
    auto* started = new Game;
    started->Start();
    std::atexit([] { StartedOnce<Game>().Close(); });
    return started;
  }();
  return *game;
}
