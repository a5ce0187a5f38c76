// Slots 453 and 454: the developer keys' field-of-view actions, run for the
// script (the debug player's camera a step narrower or wider).
#include <cstdint>

#include "shell/devkeys/developer_key_actions.h"
#include "shell/script/script_function_table.h"

namespace script_slot {

void CameraFieldOfViewNarrow(void) { NarrowFieldOfView(); }

// The field of view now, in whole degrees (0 without a camera).
int32_t CameraFieldOfViewWiden(void) { return WidenFieldOfView(); }

}  // namespace script_slot
