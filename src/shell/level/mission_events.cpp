/*
 * Hands mission events to the bound plug-in's handler and keeps the list of codes that are
 * questions. RaiseMissionEvent checks the block, writes a question's default into it, shows the
 * event to the observer and then calls the handler on a padded copy. The handler's words are
 * copied back, so the caller finds the answer in its own block.
 */
#include <cstring>

#include "foundation/system/debug_output.h"
#include "shell/level/mission_event_observer.h"
#include "shell/level/mission_plugin.h"

namespace {

struct Answer {
  std::uint32_t code;
  int word;
  std::int32_t preset;
};

// The questions: the word the game reads back and its default.
const Answer kAnswers[] = {
    {MEV_DESIGNATOR_FIRED, 0, 0},      {MEV_BOARDING_REQUEST, 2, 1},      {MEV_CONTEXT_QUERY, 1, 0},
    {MEV_CHARGE_USE_QUERY, 1, 0},      {MEV_DROP_QUERY, 2, 0},            {MEV_PICK_UP_QUERY, 2, 0},
    {MEV_VEHICLE_MENU_QUERY, 2, 0},    {MEV_CONTROL_SWITCH_QUERY, 0, 0},  {MEV_ITEM_COUNT_QUERY, 1, 0},
    {MEV_GIVE_TAKE_QUERY, 3, 1},       {MEV_SKIP_PROMPT_QUERY, 0, 0},     {MEV_MP_ROUND_RESET, 0, 0},
    {MEV_MODE_QUERY, 0, 0},            {MEV_DESIGNATOR_LOCK_QUERY, 1, 0}, {MEV_TRIGGER_QUERY, 2, 1},
    {MEV_VEHICLE_COMMAND_QUERY, 2, 1}, {MEV_COMMAND_QUERY, 1, 1},         {MEV_MENU_ENTRIES_QUERY, 1, 255},
    {MEV_MP_CONTINUE_QUERY, 0, 0},     {MEV_SPAWN_POINT_QUERY, 1, 0},     {MEV_INVENTORY_MENU_QUERY, 2, 1},
    {MEV_AIMED_ITEM_QUERY, 1, 1},      {MEV_DESIGNATOR_RANGE_QUERY, 1, 1}, {MEV_MP_GAME_MESSAGE, 3, 0},
};

MissionEventObserver g_observer = nullptr;

}  // namespace

void SetMissionEventObserver(MissionEventObserver observer) { g_observer = observer; }

void RaiseSwitchChanged(std::uint32_t nameHash, float state, std::uint32_t activator) {
  // The conversion cuts the fraction off, so a state of 0.9 goes out as 0 and 1.0 as 1.
  std::int32_t block[3] = {static_cast<std::int32_t>(nameHash), static_cast<std::int32_t>(state),
                           static_cast<std::int32_t>(activator)};
  RaiseMissionEvent(MEV_SWITCH_CHANGED, block, 3);
}

bool MissionEventAnswer(std::uint32_t code, int* word, std::int32_t* preset) {
  for (const Answer& a : kAnswers) {
    // A code that matches no entry is a notice, and both outputs keep what the caller had in them.
    if (a.code != code) continue;
    if (word != nullptr) *word = a.word;
    if (preset != nullptr) *preset = a.preset;
    return true;
  }
  return false;
}

std::int32_t RaiseMissionEvent(std::uint32_t code, std::int32_t* block, int words) {
  // A refused block keeps its contents, without even a preset written.
  if (words < 0 || words > MISSION_EVENT_BLOCK_WORDS || (words > 0 && block == nullptr)) {
    DebugTrace("RaiseMissionEvent: event %u with a block of %d words is not raised\n", code, words);
    return 0;
  }
  int answerWord = -1;
  std::int32_t preset = 0;
  // The length test also covers a null block, whose words can only be 0 here.
  if (MissionEventAnswer(code, &answerWord, &preset) && answerWord < words) block[answerWord] = preset;
  // Tested right before the call: a handler is never cached.
  const MissionCallbackTable* table = MissionCallbacks;
  if (table == nullptr || table->HandleEvent == nullptr) return 0;
  if (g_observer != nullptr) g_observer(code, block, block == nullptr ? 0 : words);
  if (block == nullptr) return table->HandleEvent(code, nullptr);
  std::int32_t padded[MISSION_EVENT_BLOCK_WORDS] = {};
  // The handler may use the full block length, but what it writes past the caller's words is
  // dropped.
  std::memcpy(padded, block, static_cast<std::size_t>(words) * sizeof(std::int32_t));
  const std::int32_t result = table->HandleEvent(code, padded);
  std::memcpy(block, padded, static_cast<std::size_t>(words) * sizeof(std::int32_t));
  return result;
}
