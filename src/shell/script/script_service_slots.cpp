// Slots 420, 421, 422, 426, 451, 456, 531, 532 and 557: an object's instance lit
// by a level light, lights put back to their stored colours, the frame
// count, the first player's camera on the first vehicle, the mouse and the
// input reset.  Light numbers that name no light in use and ids that no
// object bears change nothing.
#include <cmath>

#include "control/input/input.h"
#include "control/player_camera.h"
#include "control/players/local_player.h"
#include "control/players/local_player_table.h"
#include "foundation/time/timer.h"
#include "scene/lights/light_table.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_objects.h"
#include "world/engine.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

namespace {

// What slot 531 hands out: the mouse's motion this frame, its wheel and
// its buttons (bit n: button n down).
struct ScriptMouseState {
  std::int32_t dx, dy, wheel;
  std::uint32_t buttons;
};
ScriptMouseState g_mouse{};

CLightTable* LightsWith(int32_t light) {
  CLightTable* lights = CLightTable::Current();
  if (lights == nullptr) return nullptr;
  const LightRecord* record = lights->GetLight(light);
  return record != nullptr && (record->Flags & kLightOnDevice) != 0 ? lights : nullptr;
}

}  // namespace

namespace script_slot {

// The object's instance takes the group's low byte as its light group (the
// byte the light selection keeps with the instance).
void ObjectSetLightGroup(int32_t id, int32_t group) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || o->Instance == nullptr) return;
  o->Instance->LightSelectByte = static_cast<std::uint8_t>(group & 0xFF);
}

// The level light joins the lights of the object's instance (at most eight).
void ObjectAddLight(int32_t id, int32_t light) {
  CHLO* o = ScriptFindObject(id);
  if (o == nullptr || o->Instance == nullptr || LightsWith(light) == nullptr) return;
  o->Instance->AddActiveLight(light);
}

// On, with its stored colours.
void LightReset(int32_t light) {
  if (CLightTable* lights = LightsWith(light)) {
    lights->RestoreColours(light);
    lights->SetSwitchedOn(light, true);
  }
}

void LightRestore(int32_t light) {
  if (CLightTable* lights = LightsWith(light)) lights->RestoreColours(light);
}

int32_t GameGetFrameCount(void) {
  return g_GameClock != nullptr ? static_cast<int32_t>(g_GameClock->GetFrameCounter()) : 0;
}

// The first player's camera chases the first active vehicle of any side
// (nothing when there is none).
void CameraPointAtFirstVehicle(int32_t value) {
  (void)value;
  CLocalPlayer* player = g_LocalPlayers.Get(0);
  if (player == nullptr || player->camera == nullptr || g_HLOManager == nullptr) return;
  for (int side = 0; side < g_HLOManager->Sides(); ++side)
    if (CHLO* vehicle = g_HLOManager->FirstActive(side, HLO_VEHICLE)) {
      player->camera->SetTarget(vehicle);
      return;
    }
}

void* InputGetMouseState(void) {
  if (g_Input == nullptr) return nullptr;
  g_mouse.dx = g_Input->GetMouseDeltaX();
  g_mouse.dy = g_Input->GetMouseDeltaY();
  g_mouse.wheel = g_Input->GetMouseWheel();
  g_mouse.buttons = 0;
  for (int b = 0; b < kMouseButtons; ++b)
    if (g_Input->IsMouseButtonDown(b)) g_mouse.buttons |= 1u << b;
  return &g_mouse;
}

// The length of the smoothed mouse step.
float InputGetMouseSpeed(void) {
  if (g_Input == nullptr) return 0.0f;
  float dx = 0.0f, dy = 0.0f;
  g_Input->GetSmoothedMouse(&dx, &dy);
  return std::sqrt(dx * dx + dy * dy);
}

// Keys, buttons and typed text forgotten: nothing held carries over.
void InputReset(void) {
  if (g_Input != nullptr) g_Input->FlushInput();
}

}  // namespace script_slot
