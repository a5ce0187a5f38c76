// What the session keeps for a multiplayer mission script: the two teams'
// scores, and the last player-state, team-state and game-message words and
// chat line the script handed to the session (each with a count of how many
// it handed over).  The session's layer owns one; it starts empty with each
// session and each multiplayer level.  Main thread only.
#pragma once

#include <cstdint>

struct MPScriptRecord {
  static constexpr int kTeams = 2;
  static constexpr int kQueues = 3;
  // A chat line as it travels: at most 25 characters and the terminator.
  static constexpr int kChatBytes = 26;

  std::int32_t teamScores[kTeams] = {};
  std::int32_t playerState[4] = {};
  std::int32_t teamState[3] = {};
  std::int32_t gameMessage[3] = {};
  // The limit word of each interface queue (1-3), as the script set it.
  std::int32_t queueLimits[kQueues] = {};
  char lastChat[kChatBytes] = {};
  std::int32_t playerStates = 0;
  std::int32_t teamStates = 0;
  std::int32_t gameMessages = 0;
  std::int32_t chatLines = 0;

  void Reset() { *this = MPScriptRecord{}; }
};
