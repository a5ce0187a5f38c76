// Slots 395, 396 and 513: the sky and weather settings of the environment a
// script gives as words.  The level keeps them (its script state) from the
// script's call until the next level starts.
#include <cstdint>

#include "shell/script/script_function_table.h"
#include "shell/script/script_state.h"

namespace script_slot {

void SkySetValueA(int32_t word1, int32_t word2) {
  g_ScriptState.skyValueA[0] = word1;
  g_ScriptState.skyValueA[1] = word2;
}

void SkySetValueB(int32_t word1, int32_t word2) {
  g_ScriptState.skyValueB[0] = word1;
  g_ScriptState.skyValueB[1] = word2;
}

// Answers 1: the four words are kept.
int32_t WeatherSetValues(int32_t word1, int32_t word2, int32_t word3, int32_t word4) {
  const int32_t words[4] = {word1, word2, word3, word4};
  for (int i = 0; i < 4; ++i) g_ScriptState.weather[i] = words[i];
  ++g_ScriptState.weatherSets;
  return 1;
}

}  // namespace script_slot
