/*
 * Makes SDL virtual joysticks, feeds them axis, button and hat values, and records what is sent to
 * their motors. An attach call stores the new device in a map under an integer handle; the setters
 * look that handle up and write raw values to the opened joystick, which SDL then reports as
 * device input. Rumble comes back through a callback that writes into the same map entry. Each
 * successful attach holds one reference on SDL's subsystems, and detaching gives it back. The map
 * has no lock, so the calls belong on one thread.
 */
#include "platform/dinput8/virtual_controller.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// SDL keeps a raw pointer to this struct as the callback's userdata, so it must stay at one
// address and outlive the attached device. That is why the map holds it through unique_ptr.
struct Pad {
  // The instance id stays with a device for as long as it is attached, while its device index can
  // shift when others come or go; -1 means no device.
  SDL_JoystickID instance = -1;
  SDL_Joystick* joystick = nullptr;  // opened to set its inputs
  VirtualRumble rumble;
};

std::map<int, std::unique_ptr<Pad>>& Pads() {
  static std::map<int, std::unique_ptr<Pad>> pads;
  return pads;
}
// Starts at 1 because 0 is the attach functions' failure answer. Numbers are not handed out again
// after a detach, so a stale handle finds nothing instead of a newer pad.
int gNextHandle = 1;

// Runs when SDL passes a rumble request to the device. A request of zero strength, which stops the
// motors, counts as a call too; returning 0 reports success to SDL.
int SDLCALL OnRumble(void* userdata, Uint16 low, Uint16 high) {
  Pad* pad = static_cast<Pad*>(userdata);
  ++pad->rumble.calls;
  pad->rumble.low = low;
  pad->rumble.high = high;
  return 0;
}

Pad* Find(int handle) {
  auto it = Pads().find(handle);
  return it == Pads().end() ? nullptr : it->second.get();
}

// Looks the current device index up afresh, since detaching takes an index and not an instance id;
// -1 when the device is no longer listed.
int DeviceIndexOf(SDL_JoystickID instance) {
  for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
    if (SDL_JoystickGetDeviceInstanceID(i) == instance) return i;
  return -1;
}

// The SDL controller button of joystick buttons 0..13 (the stand-in's layout).
constexpr SDL_GameControllerButton kButtons[14] = {
    SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,           SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,          SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,       SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK, SDL_CONTROLLER_BUTTON_DPAD_UP,     SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,  SDL_CONTROLLER_BUTTON_DPAD_RIGHT};
// Indexed by VirtualAxis, so its order must follow that enum: entry 3 is the right stick's Y. The
// joystick device's own axis table differs, with a trigger at 3.
constexpr SDL_GameControllerAxis kPadAxes[6] = {SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,
                                             SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                                             SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};

}  // namespace

int AttachVirtualController(const char* name) {
  // The pad keeps SDL's game controller support up while it is attached; its
  // inputs count whether or not a window has the focus.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // SDL counts these starts, so each one needs a matching SDL_QuitSubSystem, on the failure path
  // below as well as in the detach.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "virtual controller: no game controller support (%s)\n", SDL_GetError());
    return 0;
  }
  auto pad = std::make_unique<Pad>();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // One raw axis and one raw button for each SDL controller value, which lets the setters use
  // those enum values directly as raw indices.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = name ? name : "Virtual pad";
  // The address stays valid when the unique_ptr is moved into the map below, because only the
  // ownership moves.
  desc.userdata = pad.get();
  desc.Rumble = &OnRumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    std::fprintf(stderr, "virtual controller: cannot attach (%s)\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return 0;
  }
  pad->instance = SDL_JoystickGetDeviceInstanceID(index);
  pad->joystick = SDL_JoystickOpen(index);
  // Sticks at rest in the middle, triggers released.
  const int handle = gNextHandle++;
  Pads()[handle] = std::move(pad);
  return handle;
}

int AttachVirtualJoystick(const char* name, int axes, int buttons, int hats) {
  if (axes < 0 || axes > 16 || buttons < 0 || buttons > 16 || hats < 0 || hats > 16) return 0;
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    std::fprintf(stderr, "virtual joystick: no joystick support (%s)\n", SDL_GetError());
    return 0;
  }
  auto pad = std::make_unique<Pad>();
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  // Not the game controller type, so SDL offers it as a plain joystick and the device code reads
  // its axes, buttons and hats in order.
  desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
  desc.naxes = static_cast<Uint16>(axes);
  desc.nbuttons = static_cast<Uint16>(buttons);
  desc.nhats = static_cast<Uint16>(hats);
  desc.name = name ? name : "Virtual joystick";
  desc.userdata = pad.get();
  desc.Rumble = &OnRumble;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) {
    std::fprintf(stderr, "virtual joystick: cannot attach (%s)\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    return 0;
  }
  pad->instance = SDL_JoystickGetDeviceInstanceID(index);
  pad->joystick = SDL_JoystickOpen(index);
  const int handle = gNextHandle++;
  Pads()[handle] = std::move(pad);
  return handle;
}

bool SetVirtualJoystickAxis(int handle, int axis, float value) {
  Pad* pad = Find(handle);
  // NaN is refused here because both clamps below compare false for it and would let it through to
  // lround.
  if (!pad || !pad->joystick || std::isnan(value)) return false;
  if (value < -1.0f) value = -1.0f;
  if (value > 1.0f) value = 1.0f;
  // Scales by 32767 on both sides: -1 gives -32767, and 0.5 gives 16383.5, which rounds away from
  // zero to 16384.
  const long raw = std::lround(value * 32767.0f);
  return SDL_JoystickSetVirtualAxis(pad->joystick, axis, static_cast<Sint16>(raw)) == 0;
}

bool SetVirtualJoystickButton(int handle, int button, bool down) {
  Pad* pad = Find(handle);
  return pad && pad->joystick && SDL_JoystickSetVirtualButton(pad->joystick, button, down ? 1 : 0) == 0;
}

// Builds the hat from two independent directions, so diagonals are two bits together: x 1, y -1
// gives up and right, which the joystick device reports as 4500.
bool SetVirtualJoystickHat(int handle, int hat, int x, int y) {
  Pad* pad = Find(handle);
  if (!pad || !pad->joystick || x < -1 || x > 1 || y < -1 || y > 1) return false;
  Uint8 value = SDL_HAT_CENTERED;
  if (y < 0) value |= SDL_HAT_UP;
  if (y > 0) value |= SDL_HAT_DOWN;
  if (x < 0) value |= SDL_HAT_LEFT;
  if (x > 0) value |= SDL_HAT_RIGHT;
  return SDL_JoystickSetVirtualHat(pad->joystick, hat, value) == 0;
}

// The order matters: the joystick is closed and the device detached while the Pad still exists,
// because SDL holds its address; erasing then frees it, and the subsystem reference goes last.
bool DetachVirtualController(int handle) {
  Pad* pad = Find(handle);
  if (!pad) return false;
  if (pad->joystick) SDL_JoystickClose(pad->joystick);
  const int index = DeviceIndexOf(pad->instance);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
  Pads().erase(handle);
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
  return true;
}

// Takes the first entry afresh on each turn, since the detach erases it from the map and would
// leave a kept iterator invalid.
void DetachAllVirtualControllers() {
  while (!Pads().empty()) DetachVirtualController(Pads().begin()->first);
}

bool SetVirtualControllerAxis(int handle, VirtualAxis axis, float value) {
  Pad* pad = Find(handle);
  const int a = static_cast<int>(axis);
  // The range check protects the kPadAxes lookup, as an enum value cast from an integer can lie
  // outside 0..5.
  if (!pad || !pad->joystick || a < 0 || a > 5 || std::isnan(value)) return false;
  const bool trigger = a >= 4;
  const float low = trigger ? 0.0f : -1.0f;
  if (value < low) value = low;
  if (value > 1.0f) value = 1.0f;
  const long raw = std::lround(value * 32767.0f);
  return SDL_JoystickSetVirtualAxis(pad->joystick, kPadAxes[a], static_cast<Sint16>(raw)) == 0;
}

bool SetVirtualControllerButton(int handle, int button, bool down) {
  Pad* pad = Find(handle);
  if (!pad || !pad->joystick || button < 0 || button > 15) return false;
  // kButtons ends at 13. The joystick device derives buttons 14 and 15 from the trigger axes, so
  // these are sent as axis values.
  if (button >= 14)
    return SetVirtualControllerAxis(handle, button == 14 ? VirtualAxis::LeftTrigger : VirtualAxis::RightTrigger,
                                    down ? 1.0f : 0.0f);
  return SDL_JoystickSetVirtualButton(pad->joystick, kButtons[button], down ? 1 : 0) == 0;
}

// Answers a copy. An unknown handle gives the same zeros as a pad that was never rumbled, and a
// detach discards the record, so read it before detaching.
VirtualRumble GetVirtualControllerRumble(int handle) {
  Pad* pad = Find(handle);
  return pad ? pad->rumble : VirtualRumble{};
}
