// The script's speech queue (slots 192-194): up to twelve sound events,
// each with a part word, a flag, a position and the object it is tied to,
// started together as one stream of the mission's sound bank.  Emptied at
// level start.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"

class CSoundBank;

inline constexpr int kSpeechQueueEntries = 12;

struct SpeechQueueEntry {
  std::int32_t soundId = 0;
  std::uint16_t part = 0;
  std::int32_t flag = 0;
  CVector3 position{};
  std::int32_t objectId = -1;  // -1: tied to no object
};

struct SpeechQueue {
  SpeechQueueEntry entries[kSpeechQueueEntries];
  int count = 0;
};

extern SpeechQueue g_SpeechQueue;
// The bank the mission loaded with slot 3 (its own events); null before.
extern const CSoundBank* g_ScriptMissionBank;
