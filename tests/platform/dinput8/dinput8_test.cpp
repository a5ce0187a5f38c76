// The DirectInput stand-in over SDL: pads made as SDL virtual game
// controllers, the mouse from pushed SDL events, the rumble effect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/dinput8/dinput8.h"
#include "platform/dinput8/dinput8_test_hooks.h"
#include "platform/dinput8/virtual_controller.h"
#include "platform/win32/cursor_position.h"
#include "platform/win32/event_injection.h"
#include "platform/win32/window.h"

namespace {

LRESULT Quiet(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Gives each test a window, a DirectInput object and a list of opened devices. A device put in
// devices_ is released by TearDown, so a test must not release it as well. Virtual controllers are
// global rather than owned by the fixture, which is why they are detached by hand.
class DirectInputStandIn : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window class outlives a single test, and registering the same name twice fails, so it is
    // done once per process.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA cls{};
      cls.lpfnWndProc = &Quiet;
      cls.lpszClassName = "DInputTest";
      ASSERT_NE(RegisterClassA(&cls), 0);
      registered = true;
    }
    window_ = CreateWindowExA(0, "DInputTest", "t", WS_POPUP, 0, 0, 64, 48, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    void* out = nullptr;
    ASSERT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DI_OK);
    di_ = static_cast<IDirectInput8*>(out);
  }
  void TearDown() override {
    // Devices go first, then the DirectInput object that made them, and only then the virtual pads
    // beneath. Clearing planned failures keeps an unused one from striking the next test, and the
    // final Pump empties the queue of messages left by this window.
    for (IDirectInputDevice8* d : devices_) d->Release();
    di_->Release();
    DetachAllVirtualControllers();
    DInputClearFailures();
    DestroyWindow(window_);
    Pump();
  }
  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  }
  std::vector<GUID> Pads() {
    std::vector<GUID> found;
    // The callback has to be a plain function pointer, so the lambda captures nothing and reaches
    // the vector through the context argument. The order of enumeration is kept, and the tests
    // rely on it.
    di_->EnumDevices(
        DI8DEVCLASS_GAMECTRL,
        [](const DIDEVICEINSTANCEA* i, void* c) -> BOOL {
          static_cast<std::vector<GUID>*>(c)->push_back(i->guidInstance);
          return DIENUM_CONTINUE;
        },
        &found, DIEDFL_ATTACHEDONLY);
    return found;
  }
  // A joystick set up as the game sets it: range -128..128 and a 40 % dead
  // zone on X, Y, Z and Rz, acquired.
  IDirectInputDevice8* OpenPad(const GUID& guid) {
    IDirectInputDevice8* d = nullptr;
    EXPECT_EQ(di_->CreateDevice(guid, &d, nullptr), DI_OK);
    if (!d) return nullptr;
    // Listed before any further setup, so the device is released even if a later step fails.
    devices_.push_back(d);
    // The data format comes first because the properties below name their axes by offsets into it,
    // and because neither it nor the cooperative level can be changed once the device is acquired.
    EXPECT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DI_OK);
    EXPECT_EQ(d->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    for (DWORD offset : {DIJOFS_X, DIJOFS_Y, DIJOFS_Z, DIJOFS_RZ}) {
      DIPROPRANGE range{{sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, -128, 128};
      EXPECT_EQ(d->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
      // Dead zones are given in hundredths of a percent, so 4000 is 40 %.
      DIPROPDWORD zone{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), offset, DIPH_BYOFFSET}, 4000};
      EXPECT_EQ(d->SetProperty(DIPROP_DEADZONE, &zone.diph), DI_OK);
    }
    EXPECT_EQ(d->Acquire(), DI_OK);
    return d;
  }
  // Polls first so that the state is fresh. If either call fails the state may be all zeros, which
  // looks like a centred pad, so a test that expects an error must pass result.
  static DIJOYSTATE2 Read(IDirectInputDevice8* d, HRESULT* result = nullptr) {
    DIJOYSTATE2 state{};
    HRESULT hr = d->Poll();
    if (SUCCEEDED(hr)) hr = d->GetDeviceState(sizeof state, &state);
    if (result) *result = hr;
    return state;
  }
  HWND window_ = nullptr;
  IDirectInput8* di_ = nullptr;
  std::vector<IDirectInputDevice8*> devices_;
};

TEST_F(DirectInputStandIn, PadAxesFollowRangeAndDeadZone) {
  const int pad = AttachVirtualController();
  ASSERT_NE(pad, 0);
  std::vector<GUID> pads = Pads();
  ASSERT_EQ(pads.size(), 1u);
  IDirectInputDevice8* d = OpenPad(pads[0]);
  ASSERT_NE(d, nullptr);
  // For 0.55 the part beyond the dead zone is (0.55 - 0.4) / 0.6 = 0.25, and 0.25 * 128 = 32; for
  // -0.7 it is half, giving -64.
  struct Case {
    float stick;  // -1..1 before the dead zone
    LONG expected;
  };
  // Inside 40 % the axis reads 0; beyond, the rest is stretched to 128.
  const Case cases[] = {{0.0f, 0}, {0.39f, 0}, {-0.39f, 0}, {0.55f, 32}, {-0.7f, -64}, {1.0f, 128}, {-1.0f, -128}};
  for (const Case& c : cases) {
    ASSERT_TRUE(SetVirtualControllerAxis(pad, VirtualAxis::X, c.stick));
    // Rz gets the opposite value, so a mix-up of the two axes cannot pass.
    ASSERT_TRUE(SetVirtualControllerAxis(pad, VirtualAxis::Rz, -c.stick));
    HRESULT hr;
    DIJOYSTATE2 s = Read(d, &hr);
    ASSERT_EQ(hr, DI_OK);
    EXPECT_EQ(s.lX, c.expected) << c.stick;
    EXPECT_EQ(s.lRz, -c.expected) << c.stick;
    EXPECT_EQ(s.lY, 0);
  }
  // An axis without a range set keeps the default 0..65535.
  ASSERT_TRUE(SetVirtualControllerAxis(pad, VirtualAxis::RightTrigger, 1.0f));
  // OpenPad sets no range for Ry, the axis on which the right trigger is reported.
  EXPECT_EQ(Read(d).lRy, 65535);
}

TEST_F(DirectInputStandIn, PadButtonsAndTriggersAsSixteenButtons) {
  const int pad = AttachVirtualController();
  IDirectInputDevice8* d = OpenPad(Pads().at(0));
  ASSERT_NE(d, nullptr);
  for (int b = 0; b < 16; ++b) {
    ASSERT_TRUE(SetVirtualControllerButton(pad, b, true));
    DIJOYSTATE2 s = Read(d);
    // All sixteen are checked for each press, so a button that also sets a neighbour is caught.
    // The release below keeps presses from piling up.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(s.rgbButtons[i], i == b ? 0x80 : 0) << "button " << b << " read " << i;
    ASSERT_TRUE(SetVirtualControllerButton(pad, b, false));
  }
  EXPECT_FALSE(SetVirtualControllerButton(pad, 16, true));
  DIDEVCAPS caps{};
  // The caller must fill in dwSize before the call; DirectInput uses it to tell which structure it
  // was given.
  caps.dwSize = sizeof caps;
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwButtons, 16u);
  EXPECT_NE(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);
}

TEST_F(DirectInputStandIn, PadsAreListedInAttachOrderAtMostEightAndRemovalIsReported) {
  std::vector<int> handles;
  for (int i = 0; i < 9; ++i) handles.push_back(AttachVirtualController());
  // A handle of 0 means that attaching failed; all nine must succeed for the limit of eight to be
  // tested.
  ASSERT_EQ(std::count(handles.begin(), handles.end(), 0), 0);
  std::vector<GUID> pads = Pads();
  ASSERT_EQ(pads.size(), 8u);
  IDirectInputDevice8* first = OpenPad(pads[0]);
  IDirectInputDevice8* second = OpenPad(pads[1]);
  // Pressing a button on the second handle and seeing it only on the second device ties the order
  // of the list to the order of attaching.
  ASSERT_TRUE(SetVirtualControllerButton(handles[1], 0, true));
  EXPECT_EQ(Read(second).rgbButtons[0], 0x80);
  EXPECT_EQ(Read(first).rgbButtons[0], 0);

  // The pad goes away while its device is still open and acquired, so the device has to report the
  // loss by itself.
  ASSERT_TRUE(DetachVirtualController(handles[0]));
  HRESULT hr;
  Read(first, &hr);
  EXPECT_EQ(hr, DIERR_UNPLUGGED);
  EXPECT_EQ(first->Acquire(), DIERR_UNPLUGGED);
  EXPECT_EQ(di_->GetDeviceStatus(pads[0]), DI_NOTATTACHED);
  EXPECT_EQ(di_->GetDeviceStatus(pads[1]), DI_OK);
  // The ninth pad now has a place in the list.
  std::vector<GUID> now = Pads();
  ASSERT_EQ(now.size(), 8u);
  // The list closes up, but identifiers stay with their pads: pads[1] is now in first place, and
  // the device opened from it still reads the same pad.
  EXPECT_TRUE(now[0] == pads[1]);
  EXPECT_EQ(Read(second).rgbButtons[0], 0x80);
  IDirectInputDevice8* gone = nullptr;
  EXPECT_EQ(di_->CreateDevice(pads[0], &gone, nullptr), DIERR_DEVICENOTREG);
  EXPECT_EQ(gone, nullptr);
}

// A joystick SDL has no game-controller mapping for is offered too, beside
// the pads in the order they were attached, as a joystick with its own axes
// (X, Y, Z, Rx, ... in order), buttons and hats (points of view); it rumbles
// as a pad does.
TEST_F(DirectInputStandIn, APlainJoystickIsADeviceWithItsOwnAxesButtonsAndHats) {
  const int pad = AttachVirtualController();
  const int stick = AttachVirtualJoystick("Flight stick", 4, 12, 1);
  ASSERT_NE(stick, 0);
  // The three vectors grow together in the callback, so one index describes one device in all of
  // them.
  struct Seen {
    std::vector<GUID> guids;
    std::vector<DWORD> types;
    std::vector<std::string> names;
  } seen;
  di_->EnumDevices(
      DI8DEVCLASS_GAMECTRL,
      [](const DIDEVICEINSTANCEA* i, void* c) -> BOOL {
        auto* s = static_cast<Seen*>(c);
        s->guids.push_back(i->guidInstance);
        s->types.push_back(i->dwDevType);
        s->names.push_back(i->tszProductName);
        return DIENUM_CONTINUE;
      },
      &seen, DIEDFL_ATTACHEDONLY);
  ASSERT_EQ(seen.guids.size(), 2u);
  EXPECT_EQ(seen.types, (std::vector<DWORD>{DI8DEVTYPE_GAMEPAD, DI8DEVTYPE_JOYSTICK}));
  EXPECT_EQ(seen.names[1], "Flight stick");

  // OpenPad also sets a range and a dead zone on Rz, which this stick lacks, and expects those
  // calls to succeed too.
  IDirectInputDevice8* d = OpenPad(seen.guids[1]);
  ASSERT_NE(d, nullptr);
  DIDEVCAPS caps{};
  caps.dwSize = sizeof caps;
  ASSERT_EQ(d->GetCapabilities(&caps), DI_OK);
  EXPECT_EQ(caps.dwDevType, DI8DEVTYPE_JOYSTICK);
  EXPECT_EQ(caps.dwAxes, 4u);
  EXPECT_EQ(caps.dwButtons, 12u);
  EXPECT_EQ(caps.dwPOVs, 1u);
  EXPECT_NE(caps.dwFlags & DIDC_FORCEFEEDBACK, 0u);

  // Its four axes are X, Y, Z and Rx; Rz, which it lacks, rests at the centre.
  ASSERT_TRUE(SetVirtualJoystickAxis(stick, 0, 1.0f));
  ASSERT_TRUE(SetVirtualJoystickAxis(stick, 1, -0.7f));
  ASSERT_TRUE(SetVirtualJoystickAxis(stick, 2, -1.0f));
  ASSERT_TRUE(SetVirtualJoystickButton(stick, 11, true));
  // A hat is set as x and y with negative y meaning up. The reading is in hundredths of a degree
  // clockwise from up, so up and right is 4500, and a centred or absent hat reads 0xFFFFFFFF.
  ASSERT_TRUE(SetVirtualJoystickHat(stick, 0, 1, -1));
  HRESULT hr;
  DIJOYSTATE2 s = Read(d, &hr);
  ASSERT_EQ(hr, DI_OK);
  EXPECT_EQ(s.lX, 128);
  EXPECT_EQ(s.lY, -64);
  EXPECT_EQ(s.lZ, -128);
  EXPECT_EQ(s.lRz, 0);
  EXPECT_EQ(s.rgbButtons[11], 0x80);
  EXPECT_EQ(s.rgbButtons[0], 0);
  EXPECT_EQ(s.rgdwPOV[0], 4500u);  // up and right
  EXPECT_EQ(s.rgdwPOV[1], 0xFFFFFFFFu);
  ASSERT_TRUE(SetVirtualJoystickHat(stick, 0, 0, 0));
  EXPECT_EQ(Read(d).rgdwPOV[0], 0xFFFFFFFFu);

  // The constant force reaches its motors as a pad's would.
  DICONSTANTFORCE force{7525};
  DWORD axes[1] = {DIJOFS_X};
  LONG direction[1] = {0};
  DIEFFECT effect{};
  effect.dwSize = sizeof effect;
  effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  effect.dwDuration = INFINITE;
  effect.dwGain = DI_FFNOMINALMAX;
  effect.cAxes = 1;
  effect.rgdwAxes = axes;
  effect.rglDirection = direction;
  effect.cbTypeSpecificParams = sizeof force;
  effect.lpvTypeSpecificParams = &force;
  IDirectInputEffect* e = nullptr;
  ASSERT_EQ(d->CreateEffect(GUID_ConstantForce, &effect, &e, nullptr), DI_OK);
  ASSERT_EQ(e->Start(1, 0), DI_OK);
  EXPECT_EQ(GetVirtualControllerRumble(stick).low, 32768);
  // The pad attached beside the stick must not have received a single rumble call.
  EXPECT_EQ(GetVirtualControllerRumble(pad).calls, 0);
  e->Release();

  // Plain joysticks count toward the eight devices.
  for (int i = 0; i < 7; ++i) ASSERT_NE(AttachVirtualJoystick("More", 2, 2, 0), 0);
  EXPECT_EQ(Pads().size(), 8u);
}

// The pad's driver takes the constant force's size apart: up to 5000 (its
// full strength) it turns the light high-frequency motor, from 5050 to the
// nominal maximum 10000 (its full strength) the heavy low-frequency one.
TEST_F(DirectInputStandIn, ConstantForceIsSplitBetweenTheHeavyAndTheLightMotor) {
  const int pad = AttachVirtualController();
  IDirectInputDevice8* d = OpenPad(Pads().at(0));
  ASSERT_NE(d, nullptr);
  DICONSTANTFORCE force{0};
  DWORD axes[1] = {DIJOFS_X};
  LONG direction[1] = {0};
  DIEFFECT effect{};
  effect.dwSize = sizeof effect;
  effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
  effect.dwDuration = INFINITE;
  effect.dwGain = DI_FFNOMINALMAX;
  effect.cAxes = 1;
  effect.rgdwAxes = axes;
  // The effect holds pointers to force, axes and direction, so they must stay alive while it is
  // used. The loop below changes force in place and passes the same structure again.
  effect.rglDirection = direction;
  effect.cbTypeSpecificParams = sizeof force;
  effect.lpvTypeSpecificParams = &force;
  IDirectInputEffect* e = nullptr;
  ASSERT_EQ(d->CreateEffect(GUID_ConstantForce, &effect, &e, nullptr), DI_OK);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(GetVirtualControllerRumble(pad).calls, 0);  // made silent, not started

  // The sign is ignored and sizes above 10000 are cut to it. Between 5000 and 5050 the light motor
  // stays at full, and at 5050 exactly both are still. Gain is applied after the split: 10000 at
  // half gain gives the heavy motor 32768, whereas scaling first would give 5000 and turn the
  // light one. Likewise -2500 at half gain is 0.5 * 0.5 * 65535, rounded to 16384.
  struct Case {
    LONG magnitude;
    DWORD gain;
    std::uint16_t low, high;
  };
  const Case cases[] = {
      {2500, DI_FFNOMINALMAX, 0, 32768},     {-5000, DI_FFNOMINALMAX, 0, 65535},
      {5020, DI_FFNOMINALMAX, 0, 65535},     {7525, DI_FFNOMINALMAX, 32768, 0},
      {-10000, DI_FFNOMINALMAX, 65535, 0},   {20000, DI_FFNOMINALMAX, 65535, 0},
      {5050, DI_FFNOMINALMAX, 0, 0},         {0, DI_FFNOMINALMAX, 0, 0},
      {10000, DI_FFNOMINALMAX / 2, 32768, 0}, {-2500, DI_FFNOMINALMAX / 2, 0, 16384},
  };
  for (const Case& c : cases) {
    force.lMagnitude = c.magnitude;
    effect.dwGain = c.gain;
    // DIEP_START makes the same call start the effect, so each case is audible at the motors
    // without a separate Start.
    ASSERT_EQ(e->SetParameters(&effect, DIEP_TYPESPECIFICPARAMS | DIEP_GAIN | DIEP_DIRECTION | DIEP_START), DI_OK);
    VirtualRumble r = GetVirtualControllerRumble(pad);
    EXPECT_EQ(r.low, c.low) << c.magnitude << " gain " << c.gain;
    EXPECT_EQ(r.high, c.high) << c.magnitude << " gain " << c.gain;
  }
  // Releasing the playing effect stops the motors.
  force.lMagnitude = 2500;
  // No start flag this time: the effect is already playing and must take the new size at once. The
  // check below makes sure a motor is turning, or the stop after Release would prove nothing.
  ASSERT_EQ(e->SetParameters(&effect, DIEP_TYPESPECIFICPARAMS), DI_OK);
  ASSERT_NE(GetVirtualControllerRumble(pad).high, 0);
  e->Release();
  VirtualRumble r = GetVirtualControllerRumble(pad);
  EXPECT_EQ(r.low, 0);
  EXPECT_EQ(r.high, 0);
  // A mouse identifier names no effect, so it stands for an unsupported kind.
  EXPECT_EQ(d->CreateEffect(GUID_SysMouse, &effect, &e, nullptr), DIERR_UNSUPPORTED);
}

TEST_F(DirectInputStandIn, MouseSumsMotionBetweenReadsAndIsLostWithTheFocus) {
  IDirectInputDevice8* mouse = nullptr;
  ASSERT_EQ(di_->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
  devices_.push_back(mouse);
  ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
  ASSERT_EQ(mouse->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
  DIMOUSESTATE s{};
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);
  // Motion while the device is not acquired is not kept.
  ASSERT_TRUE(Win32InjectMouseMotion(window_, 5, 5, 50, 50));
  ASSERT_EQ(mouse->Acquire(), DI_OK);
  // The last two arguments are the relative motion, and only they are summed: 5 - 2 = 3 across and
  // 7 - 1 = 6 down. The 50, 50 sent before Acquire must not appear.
  ASSERT_TRUE(Win32InjectMouseMotion(window_, 10, 12, 5, 7));
  ASSERT_TRUE(Win32InjectMouseMotion(window_, 8, 11, -2, -1));
  ASSERT_TRUE(Win32InjectMouseWheel(window_, 1));
  ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 3);
  EXPECT_EQ(s.lY, 6);
  EXPECT_EQ(s.lZ, WHEEL_DELTA);
  // A read empties the sums, so a second one with no motion between gives zeros.
  ASSERT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  EXPECT_EQ(s.lX, 0);
  EXPECT_EQ(s.lY, 0);

  ASSERT_TRUE(Win32InjectFocus(window_, false));
  // The loss is reported once as lost input; after that the device simply counts as not acquired.
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), DIERR_INPUTLOST);
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), DIERR_NOTACQUIRED);
  // A foreground device cannot be acquired while its window lacks the focus, so the caller has to
  // retry once the focus is back.
  EXPECT_EQ(mouse->Acquire(), DIERR_OTHERAPPHASPRIO);
  ASSERT_TRUE(Win32InjectFocus(window_, true));
  EXPECT_EQ(mouse->Acquire(), DI_OK);
  EXPECT_EQ(mouse->GetDeviceState(sizeof s, &s), DI_OK);
  // The size must match the data format that was set, and DIMOUSESTATE is 16 bytes long.
  EXPECT_EQ(mouse->GetDeviceState(12, &s), DIERR_INVALIDPARAM);
  Pump();
}

TEST_F(DirectInputStandIn, PlannedFailuresAndTheCallLog) {
  DInputSetCallLog(true);
  DInputFailNext("DirectInput8Create");
  // A non-null start value lets the check below show that a failed creation clears the pointer.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8, &out, nullptr), DIERR_GENERIC);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8, &out, nullptr), DIERR_NOINTERFACE);
  AttachVirtualController();
  IDirectInputDevice8* d = nullptr;
  ASSERT_EQ(di_->CreateDevice(Pads().at(0), &d, nullptr), DI_OK);
  devices_.push_back(d);
  // A planned failure is used up by one call: the same format is accepted two calls later. The
  // refusal in between has its own cause, a mouse format on a joystick.
  DInputFailNext("Joystick.SetDataFormat");
  EXPECT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DIERR_GENERIC);
  EXPECT_EQ(d->SetDataFormat(&c_dfDIMouse), DIERR_INVALIDPARAM);
  EXPECT_EQ(d->SetDataFormat(&c_dfDIJoystick2), DI_OK);
  // Exclusive and non-exclusive contradict each other, so the combination is refused.
  EXPECT_EQ(d->SetCooperativeLevel(window_, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            DIERR_INVALIDPARAM);
  const std::vector<std::string>& log = DInputCallLog();
  // Calls are logged whether they succeed or not: one planned failure, one refusal and one
  // success. The creation in SetUp ran before logging was switched on, so only the two calls made
  // here count below.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Joystick.SetDataFormat"), 3);
  EXPECT_EQ(std::count(log.begin(), log.end(), "DirectInput8Create"), 2);
  // The log switch is global and TearDown does not reset it, so it is turned off here.
  DInputSetCallLog(false);
}

}  // namespace
