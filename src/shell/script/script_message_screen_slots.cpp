// Slot 515: a full-screen message.  The localised text is drawn over black
// on both buffers with the press-a-key prompt below it, then the game waits
// for a key, a mouse button or a joystick button (the input that ended the
// wait is flushed, so it does not act in the game too).  The value limits
// the wait in ms (0 or less: no limit).  A text id that names no text shows
// nothing and does not wait.
#include <cstdint>

#include "control/input/input.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/locale_table.h"
#include "shell/level/loading_screens.h"
#include "shell/script/script_function_table.h"

namespace {

constexpr std::uint32_t kMessageClearColour = 0xFF000000u;

}  // namespace

namespace script_slot {

void MessageScreenShow(uint32_t textId, int32_t value) {
  const char* text = g_Locale != nullptr ? g_Locale->GetString(textId) : nullptr;
  if (text == nullptr) {
    DebugTrace("message screen: no text 0x%08X\n", textId);
    return;
  }
  ShowMessageScreen(text, kMessageClearColour);
  WaitForAnyInput(value > 0 ? static_cast<std::uint32_t>(value) : 0u);
  FlushInput();
}

}  // namespace script_slot
