// The launch and device-settings dialogs over synthetic device lists, run on
// the offscreen display and answered with injected clicks.
#include "shell/program/device_dialogs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/bmp_handler.h"
#include "foundation/files/catalog.h"
#include "foundation/files/file_locator.h"
#include "foundation/system/registry_key.h"
#include "platform/win32/dialog.h"
#include "render/device/render.h"
#include "tests/test_support/registry_folder_test.h"

namespace {

using namespace device_dialog;

// Member order matters, because the mode lists below are brace-initialised: {800, 600, 32, 24, 8}
// is 800 x 600 with 32 colour, 24 depth and 8 stencil bits.
struct ModeSpec {
  DWORD width, height, colour, depth, stencil;
};

// Appends one device to an adapter. Devices and modes are numbered in the order they are added,
// and the tests check those numbers, so reordering the calls or the mode lists changes the
// expected results.
void AddDevice(CRender& render, DWORD adapter, D3DDEVTYPE type, DWORD features, const std::vector<ModeSpec>& modes) {
  // The count grows to cover the highest adapter number used: adding adapter 1 makes it 2. A
  // second call for the same adapter leaves it alone and only adds a device.
  if (render.m_AdapterCount <= adapter) render.m_AdapterCount = adapter + 1;
  AdapterInfo& a = render.m_Adapters[adapter];
  std::snprintf(a.Identifier.Description, sizeof a.Identifier.Description, "Adapter %u", adapter);
  // The old count is the new device's index, so the first device of an adapter is 0 and the next
  // is 1.
  DeviceInfo& d = a.Devices[a.DeviceCount++];
  d.DeviceType = type;
  d.Name = type == D3DDEVTYPE_HAL ? "HAL" : "REF";
  d.FeatureFlags = features;
  d.ModeCount = static_cast<DWORD>(modes.size());
  for (std::size_t i = 0; i < modes.size(); ++i) {
    d.Modes[i].Width = modes[i].width;
    d.Modes[i].Height = modes[i].height;
    d.Modes[i].ColourBits = modes[i].colour;
    d.Modes[i].DepthBits = modes[i].depth;
    d.Modes[i].StencilBits = modes[i].stencil;
  }
}

// Cases that need a lesser device mask single flags out of this set or pass their own.
constexpr DWORD kAllFeatures = DFF_MULTITEXTURE | DFF_ZBIAS | DFF_VERTEX_SHADERS | DFF_PIXEL_SHADERS | DFF_CUBE_MAPS;

// Adapter 0 has only a reference device; adapter 1 a reference device and a
// hardware device with two 800 x 600 modes.
std::unique_ptr<CRender> TwoAdapters(DWORD features = kAllFeatures) {
  auto render = std::make_unique<CRender>();
  AddDevice(*render, 0, D3DDEVTYPE_REF, kAllFeatures, {{640, 480, 32, 24, 8}, {800, 600, 32, 24, 8}});
  AddDevice(*render, 1, D3DDEVTYPE_REF, kAllFeatures, {{800, 600, 32, 24, 8}});
  // Device 1 of adapter 1, the one most tests end up on. Its modes by index: 0 is 640 x 480, 1 to
  // 3 are 800 x 600, 4 and 5 are not 4:3, 6 and 7 are 1024 x 768 at 32 and 16 bits.
  AddDevice(*render, 1, D3DDEVTYPE_HAL, features,
            {{640, 480, 16, 16, 0},
             {800, 600, 16, 16, 0},
             {800, 600, 32, 24, 0},
             {800, 600, 32, 24, 8},
             {1280, 720, 32, 24, 8},
             {1280, 1024, 32, 24, 8},
             {1024, 768, 32, 24, 8},
             {1024, 768, 16, 16, 0}});
  return render;
}

// The settings a start reads for this device list (the registry as the test
// left it).
DeviceSettings ReadFor(CRender& render) {
  DeviceSettings r;
  // The read is handed only the settings object, so the device list must be attached to it first.
  r.render = &render;
  ReadDeviceSettings(&r);
  return r;
}

// A frame hook from a lambda; runs on the dialog named (0: any).
struct Hook {
  // The hook is registered by raw pointer, so a Hook must stay alive until the dialog it watches
  // has returned. Keeping it a local of the test body does that.
  std::function<void(HWND, int)> body;
  int dialog = 0;
  // A plain function pointer cannot carry a lambda's captures, so the Hook travels as the untyped
  // argument and is cast back here. The dialog filter matters when the settings dialog opens on
  // top of the launch dialog and both have frames.
  static void Call(HWND d, int frame, void* self) {
    auto* h = static_cast<Hook*>(self);
    if (h->dialog == 0 || Win32DialogResourceId(d) == h->dialog) h->body(d, frame);
  }
};

// Reads a combo box's entries in list order. A negative count, which is how CB_ERR reports
// failure, skips the loop and gives an empty list.
std::vector<std::string> ListEntries(HWND dialog, int id) {
  std::vector<std::string> out;
  const LRESULT n = SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    // CB_GETLBTEXT is given no buffer size, so each entry must fit in 127 characters and its
    // terminator.
    char text[128] = {};
    SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

// Text of the chosen entry, or an empty string when nothing is selected.
std::string Selected(HWND dialog, int id) {
  const LRESULT i = SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return "";
  char text[128] = {};
  SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
  return text;
}

// Fixture for all the dialog tests. It drops queued clicks before and after each test, so that
// what one test left unanswered cannot drive the dialogs of the next.
class DeviceDialogs : public RegistryFolderTest {
 protected:
  DeviceDialogs() : RegistryFolderTest("halberd_device_dialogs_") {}
  void SetUp() override {
    RegistryFolderTest::SetUp();
    ClearDialogActions();
  }
  void TearDown() override {
    // The hook points at a local of the finished test body, so it is unhooked before anything else
    // is torn down.
    SetDialogFrameHook(nullptr, nullptr);
    ClearDialogActions();
    RegistryFolderTest::TearDown();
  }
  void Use(Hook* hook) { SetDialogFrameHook(&Hook::Call, hook); }
  // Queues a script of one action per line: dialog number, verb, control number and, for choose,
  // the entry's index. A failed ASSERT leaves only this helper, so the test itself runs on with
  // nothing queued.
  static void Queue(const char* script) {
    std::vector<DialogAction> actions;
    std::string error;
    ASSERT_TRUE(ParseDialogScript(script, &actions, &error)) << error;
    QueueDialogActions(actions);
  }
  static std::uint32_t Stored(const char* name) {
    CRegistryKey key;
    // A marker for "nothing stored": it is returned when the key cannot be opened, which keeps a
    // missing value apart from a stored 0.
    std::uint32_t v = 0xDEAD;
    if (key.Open(HKEY_LOCAL_MACHINE, kDeviceSettingsRegistryKey)) key.QueryDword(name, &v);
    return v;
  }
  static void Store(const char* name, std::uint32_t value) {
    // Create rather than Open, because a test may store a value before any dialog has written the
    // key.
    CRegistryKey key;
    ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kDeviceSettingsRegistryKey));
    ASSERT_TRUE(key.SetDword(name, value));
  }
};

TEST_F(DeviceDialogs, AFirstStartTakesTheFirstHardwareDeviceAndItsLast800By600Mode) {
  auto render = TwoAdapters();
  DeviceSettings r = ReadFor(*render);
  // Adapter 0 is passed over since it has only a reference device, and so is device 0 of adapter
  // 1. Of the 800 x 600 modes 1, 2 and 3 the last wins, which also sets the colour depth to 32.
  EXPECT_EQ(r.adapter, 1);
  EXPECT_EQ(r.device, 1);
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(r.colourDepth, 32);
  EXPECT_EQ(r.windowed, 0);
  const int expected[] = {1, 1, 1, 0, 0, 0, 1, 1, 1};
  const int actual[] = {r.shadows,   r.pixelShaders,   r.vertexShaders, r.drawDistance, r.textureResolution,
                        r.shrubLevel, r.detailTextures, r.decals,        r.environmentMaps};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(actual[i], expected[i]) << i;

  // A hardware device without an 800 x 600 mode takes its first mode.
  auto other = std::make_unique<CRender>();
  // The 32-bit mode comes second on purpose: the fallback goes by position, not by depth, so mode
  // 0 with 16 bits is expected.
  AddDevice(*other, 0, D3DDEVTYPE_HAL, kAllFeatures, {{1024, 768, 16, 16, 0}, {640, 480, 32, 24, 8}});
  DeviceSettings o = ReadFor(*other);
  EXPECT_EQ(o.mode, 0);
  EXPECT_EQ(o.colourDepth, 16);
}

TEST_F(DeviceDialogs, TheResolutionListOffersOnlyFourByThreeModesOfTheChosenDepth) {
  auto render = TwoAdapters();
  DeviceSettings r = ReadFor(*render);
  std::vector<std::string> entries, depths, devices;
  std::string selected;
  Hook hook{[&](HWND d, int) {
              entries = ListEntries(d, kResolutionList);
              depths = ListEntries(d, kColourDepthList);
              devices = ListEntries(d, kDeviceList);
              selected = Selected(d, kResolutionList);
              // Closing from the hook ends the dialog without a click; the 0 given here is what
              // SettingsDialog returns.
              EndDialog(d, 0);
            },
            kSettingsDialog};
  Use(&hook);
  EXPECT_EQ(SettingsDialog(&r), 0);
  // Modes 2, 3 and 6 remain: 0, 1 and 7 have 16 colour bits, 4 and 5 are not 4:3. An entry's
  // position is therefore not its mode number; entry 2 is mode 6.
  const std::vector<std::string> expected = {"800x600, RGB:32 Z:24 S:0", "800x600, RGB:32 Z:24 S:8",
                                             "1024x768, RGB:32 Z:24 S:8"};
  EXPECT_EQ(entries, expected);
  EXPECT_EQ(selected, "800x600, RGB:32 Z:24 S:8");
  EXPECT_EQ(depths.size(), 2u);  // 16 and 32: the device has no 24-bit mode
  EXPECT_EQ(devices, std::vector<std::string>{"Adapter 1: HAL"});
  EXPECT_EQ(r.settingsOpen, 0);

  // The last pair shows that the ratio is exact: 3 x 1281 is 3843 but 4 x 960 is 3840, so one
  // pixel too many is refused. A height of 0 must give false as well.
  struct Ratio {
    unsigned w, h;
    bool fourByThree;
  } ratios[] = {{640, 480, true}, {1600, 1200, true}, {1280, 1024, false}, {1280, 720, false}, {800, 0, false},
                {1152, 864, true}, {1280, 960, true}, {1281, 960, false}};
  for (const Ratio& c : ratios) EXPECT_EQ(IsFourByThree(c.w, c.h), c.fourByThree) << c.w << "x" << c.h;
}

TEST_F(DeviceDialogs, EnablingRulesFollowTheDevice) {
  // Each row gives the device, the stencil bits and two choices, then which boxes must be enabled.
  // Shadows are refused at 4 stencil bits and allowed at 8. Per-pixel lighting needs its own
  // feature and both choices switched on; environment maps need cube maps and detail textures
  // switched on.
  struct Case {
    DWORD features;
    DWORD stencil;
    int vertexShaders, detailTextures;
    bool shadows, pixel, vertex, detail, decals, environment;
  } cases[] = {
      {kAllFeatures, 8, 1, 1, true, true, true, true, true, true},
      {kAllFeatures, 4, 1, 1, false, true, true, true, true, true},
      {kAllFeatures, 8, 0, 1, true, false, true, true, true, true},
      {kAllFeatures, 8, 1, 0, true, false, true, true, true, false},
      {kAllFeatures & ~DFF_PIXEL_SHADERS, 8, 1, 1, true, false, true, true, true, true},
      {kAllFeatures & ~DFF_VERTEX_SHADERS, 8, 1, 1, true, true, false, true, true, true},
      {kAllFeatures & ~DFF_CUBE_MAPS, 8, 1, 1, true, true, true, true, true, false},
      {kAllFeatures & ~DFF_MULTITEXTURE, 8, 1, 1, true, true, true, false, true, true},
      {kAllFeatures & ~DFF_ZBIAS, 8, 1, 1, true, true, true, true, false, true},
  };
  for (const Case& c : cases) {
    auto render = std::make_unique<CRender>();
    AddDevice(*render, 0, D3DDEVTYPE_HAL, c.features, {{800, 600, 32, 24, c.stencil}});
    DeviceSettings r = ReadFor(*render);
    // Set after the read, which would otherwise put the defaults, both on, over the case's
    // choices.
    r.vertexShaders = c.vertexShaders;
    r.detailTextures = c.detailTextures;
    bool got[6] = {};
    // 9 is no button state, so the check below fails if the hook never ran.
    UINT checkedVertex = 9;
    Hook hook{[&](HWND d, int) {
                // Same order as the want array below; the two are compared by index.
                const int ids[6] = {kShadows, kPixelShaders, kVertexShaders, kDetailTextures, kDecals, kEnvironmentMaps};
                for (int i = 0; i < 6; ++i) got[i] = IsWindowEnabled(GetDlgItem(d, ids[i])) != FALSE;
                checkedVertex = IsDlgButtonChecked(d, kVertexShaders);
                EndDialog(d, 0);
              },
              kSettingsDialog};
    Use(&hook);
    SettingsDialog(&r);
    const bool want[6] = {c.shadows, c.pixel, c.vertex, c.detail, c.decals, c.environment};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], want[i]) << "case " << (&c - cases) << " box " << i;
    // The check mark follows the choice, not the enabled state: in case 5 the device has no vertex
    // shaders, yet the disabled box is still checked.
    EXPECT_EQ(checkedVertex, c.vertexShaders ? BST_CHECKED : BST_UNCHECKED);
  }
}

TEST_F(DeviceDialogs, ClickingMovingVegetationOffDisablesPerPixelLighting) {
  auto render = TwoAdapters();
  DeviceSettings r;
  // Both start at the value the test must not end with, so a hook that never fires fails the test.
  bool pixelBefore = false, pixelAfter = true;
  Hook hook{[&](HWND d, int frame) {
              if (frame == 0) pixelBefore = IsWindowEnabled(GetDlgItem(d, kPixelShaders)) != FALSE;
              // Four actions are queued. Two left means the settings were opened and the
              // vegetation box clicked, while the dialog's OK is still to come.
              if (PendingDialogActions() == 2) pixelAfter = IsWindowEnabled(GetDlgItem(d, kPixelShaders)) != FALSE;
            },
            kSettingsDialog};
  Use(&hook);
  Queue("106 click 1029\n108 click 1023\n108 click 1040\n106 click 1\n");
  EXPECT_EQ(LaunchDialog(&r, render.get(), nullptr), 1);
  EXPECT_TRUE(pixelBefore);
  EXPECT_FALSE(pixelAfter);
  EXPECT_EQ(Stored("VShaders"), 0u);
  EXPECT_EQ(Stored("PShaders"), 1u);  // written as chosen
  // ... but the device is used without either.
  const DeviceInfo& device = render->m_Adapters[1].Devices[1];
  // The choice reaches the device list itself: switching VShaders off clears that feature bit,
  // while the pixel shader bit stays set because PShaders was stored as 1.
  EXPECT_EQ(device.FeatureFlags & DFF_VERTEX_SHADERS, 0u);
  EXPECT_NE(device.FeatureFlags & DFF_PIXEL_SHADERS, 0u);
}

TEST_F(DeviceDialogs, OkWritesTheElevenValuesAsChosenAndClampsTheDevice) {
  // A device without pixel shaders, decals or environment maps; the chosen
  // mode has no stencil bits.
  auto render = TwoAdapters(DFF_MULTITEXTURE | DFF_VERTEX_SHADERS);
  DeviceSettings r;
  // Settings: the 800 x 600 mode without stencil, high textures, draw
  // distance and fewer shrubs; then OK in both dialogs.
  Queue(
      "106 click 1029\n108 choose 1020 0\n108 choose 1026 1\n108 click 1024\n108 click 1027\n"
      "108 click 1040\n106 click 1\n");
  EXPECT_EQ(LaunchDialog(&r, render.get(), nullptr), 1);
  // Entry 0 of the filtered 32-bit list is mode 2, so ResolutionIndex is 2 and not 0. The values
  // hold the adapter, the mode and nine options but no device number; the device is found again on
  // reading.
  const struct {
    const char* name;
    std::uint32_t value;
  } stored[] = {{"AdapterIndex", 1},  {"ResolutionIndex", 2}, {"Shadows", 1},       {"PShaders", 1},
                {"VShaders", 1},      {"DrawDistance", 1},    {"TextureResolution", 1}, {"ShrubLevel", 1},
                {"DetailTextures", 1}, {"Decals", 1},         {"EnvironmentMaps", 1}};
  for (const auto& s : stored) EXPECT_EQ(Stored(s.name), s.value) << s.name;
  const DeviceInfo& device = render->m_Adapters[1].Devices[1];
  EXPECT_EQ(render->m_CurrentAdapter, 1u);
  EXPECT_EQ(render->m_Adapters[1].CurrentDevice, 1u);
  EXPECT_EQ(device.CurrentMode, 2u);
  EXPECT_EQ(device.FeatureFlags, static_cast<DWORD>(DFF_MULTITEXTURE | DFF_VERTEX_SHADERS));
  EXPECT_EQ(device.Modes[2].StencilBits, 0u);
  EXPECT_EQ(render->m_TextureResolution, 1u);
  EXPECT_EQ(render->m_DrawDistanceSwitch, 1);
  EXPECT_EQ(render->m_ShrubLevelSwitch, 1);
  // Shadows fall to 0 because mode 2 has no stencil bits, the other two because the device lacks
  // the feature. The registry still holds 1 for all three.
  EXPECT_EQ(r.shadows, 0);  // clamped for this run
  EXPECT_EQ(r.pixelShaders, 0);
  EXPECT_EQ(r.decals, 0);

  // The next start reads the same choices back.
  auto again = TwoAdapters();
  DeviceSettings next = ReadFor(*again);
  EXPECT_EQ(next.adapter, 1);
  EXPECT_EQ(next.mode, 2);
  EXPECT_EQ(next.textureResolution, 1);
  EXPECT_EQ(next.shrubLevel, 1);
  EXPECT_EQ(next.drawDistance, 1);
  EXPECT_EQ(next.pixelShaders, 1);
}

TEST_F(DeviceDialogs, CancelIsIgnoredWhileTheSettingsDialogIsOpen) {
  auto render = TwoAdapters();
  DeviceSettings r;
  int settingsOpenSeen = -1;
  Hook hook{[&](HWND, int frame) {
              // Acts on a single frame, once the settings dialog is up, so the refused calls are
              // made just once.
              if (frame != 1) return;
              settingsOpenSeen = r.settingsOpen;
              // Cancel reaching the launch dialog now does nothing.
              LaunchDialogProc(r.launchDialog, WM_COMMAND, MAKELONG(kCancel, BN_CLICKED), 0);
              // Nor can OK write while the settings are open.
              EXPECT_EQ(WriteAndApplyDeviceSettings(&r), 0);
              EXPECT_EQ(SettingsDialog(&r), 0);  // not twice
            },
            kSettingsDialog};
  Use(&hook);
  Queue("106 click 1029\n108 click 1041\n106 click 2\n");
  EXPECT_EQ(LaunchDialog(&r, render.get(), nullptr), 0);
  EXPECT_EQ(settingsOpenSeen, 1);
  EXPECT_EQ(PendingDialogActions(), 0u);  // the launch dialog lived on to take the last click
  EXPECT_EQ(Stored("AdapterIndex"), 0xDEADu);  // nothing written
}

TEST_F(DeviceDialogs, SetToDefaultsRefillsTheDialog) {
  auto render = TwoAdapters();
  DeviceSettings r = ReadFor(*render);
  std::string before, after;
  UINT shadowsAfter = 0, decalsAfter = 1;
  Hook hook{[&](HWND d, int) {
              // The number of actions left tells the steps apart. With one left the new resolution
              // has been chosen but the defaults not yet restored; with none left the last click
              // has refilled the dialog.
              if (PendingDialogActions() == 1) {
                before = Selected(d, kResolutionList);
              } else if (PendingDialogActions() == 0) {
                after = Selected(d, kResolutionList);
                shadowsAfter = IsDlgButtonChecked(d, kShadows);
                decalsAfter = IsDlgButtonChecked(d, kDecals);
                EndDialog(d, 0);
              }
            },
            kSettingsDialog};
  Use(&hook);
  Queue("108 click 1030\n108 choose 1020 2\n108 click 1021\n108 click 1034\n");
  SettingsDialog(&r);
  EXPECT_EQ(before, "1024x768, RGB:32 Z:24 S:8");
  EXPECT_EQ(after, "800x600, RGB:32 Z:24 S:8");
  EXPECT_EQ(shadowsAfter, BST_CHECKED);
  EXPECT_EQ(decalsAfter, BST_CHECKED);
  // Mode 6 had been chosen, so 3 shows that the settings object was reset along with the controls.
  EXPECT_EQ(r.mode, 3);
  EXPECT_EQ(r.decals, 1);
}

TEST_F(DeviceDialogs, ColourDepthChangeKeepsTheSizeOrFallsBackTo800By600) {
  auto render = TwoAdapters();
  DeviceSettings r = ReadFor(*render);
  std::vector<std::string> seen;
  Hook hook{[&](HWND d, int) {
              if (PendingDialogActions() == 0) {
                seen = ListEntries(d, kResolutionList);
                // The selection is appended to the entries, so the last expected string repeats
                // 1024x768 as the chosen one and is not a fourth entry.
                seen.push_back(Selected(d, kResolutionList));
                EndDialog(d, 0);
              }
            },
            kSettingsDialog};
  Use(&hook);
  // 1024 x 768 at 32 bits, then 16 bits: 1024 x 768 exists there too.
  Queue("108 choose 1020 2\n108 choose 1029 0\n");
  SettingsDialog(&r);
  const std::vector<std::string> expected = {"640x480, RGB:16 Z:16 S:0", "800x600, RGB:16 Z:16 S:0",
                                             "1024x768, RGB:16 Z:16 S:0", "1024x768, RGB:16 Z:16 S:0"};
  EXPECT_EQ(seen, expected);
  // The first choice is mode 6; changing to 16 bits moves to mode 7, the mode of the same size at
  // that depth.
  EXPECT_EQ(r.mode, 7);
  EXPECT_EQ(r.colourDepth, 16);
}

TEST_F(DeviceDialogs, StoredValuesOutOfRangeOrOfTheWrongTypeGiveTheDefaults) {
  auto render = TwoAdapters();
  struct Case {
    const char* name;
    std::uint32_t value;
    bool asText;
  } cases[] = {
      {"AdapterIndex", 7, false},       // no such adapter
      {"AdapterIndex", 0, false},       // adapter 0 has no hardware device
      {"ResolutionIndex", 8, false},    // past the device's modes
      {"ResolutionIndex", 0xFFFFFFFFu, false},
      {"ResolutionIndex", 4, false},    // 1280 x 720: the list offers no such mode
      {"ResolutionIndex", 5, false},    // 1280 x 1024, nor this one
      {"Shadows", 5, false},            // not a switch value
      {"TextureResolution", 2, false},
      {"Decals", 0, true},              // text, not a number
  };
  for (const Case& c : cases) {
    SetUp();
    // Start from valid values, adapter 1 and mode 6, and then spoil one of them, so that a changed
    // result can come only from that value.
    Store("AdapterIndex", 1);
    Store("ResolutionIndex", 6);
    if (c.asText) {
      CRegistryKey key;
      ASSERT_TRUE(key.Create(HKEY_LOCAL_MACHINE, kDeviceSettingsRegistryKey));
      // The text "0" would switch decals off if it were converted to a number. The expected 1
      // shows that the wrong type counts as no value.
      key.SetString(c.name, "0");
    } else {
      Store(c.name, c.value);
    }
    DeviceSettings r = ReadFor(*render);
    const bool index = std::string(c.name) == "AdapterIndex" || std::string(c.name) == "ResolutionIndex";
    EXPECT_EQ(r.adapter, 1) << c.name;
    // A bad adapter or mode index discards the stored mode and gives the default 3; a bad option
    // falls back alone and leaves mode 6 in place.
    EXPECT_EQ(r.mode, index ? 3 : 6) << c.name;
    EXPECT_EQ(r.shadows, 1) << c.name;
    EXPECT_EQ(r.textureResolution, 0) << c.name;
    EXPECT_EQ(r.decals, 1) << c.name;
    TearDown();
  }
}

TEST_F(DeviceDialogs, ChoosingAnotherDevicePrefers800By600) {
  auto render = TwoAdapters();
  AddDevice(*render, 2, D3DDEVTYPE_HAL, kAllFeatures,
            {{800, 600, 32, 24, 8}, {1600, 1200, 32, 24, 8}, {800, 600, 32, 16, 0}});
  DeviceSettings r = ReadFor(*render);
  Hook hook{[&](HWND d, int) {
              if (PendingDialogActions() == 0) EndDialog(d, 0);
            },
            kSettingsDialog};
  Use(&hook);
  Queue("108 choose 1018 1\n");
  SettingsDialog(&r);
  // Entry 1 of the device list is adapter 2, because reference devices are not listed. Modes 0 and
  // 2 are both 800 x 600 there and the earlier one is taken, unlike on a first start, which takes
  // the last.
  EXPECT_EQ(r.adapter, 2);
  EXPECT_EQ(r.device, 0);
  EXPECT_EQ(r.mode, 0);
}

// A device that lists no 4:3 mode leaves the settings dialog's resolution
// list empty: its OK does nothing, and after its Cancel the launch dialog's
// Play still starts the game on the default choice (the last 800 x 600
// mode, else the first).
TEST_F(DeviceDialogs, PlayIsNeverRefusedWhenTheSettingsListedNoMode) {
  auto render = std::make_unique<CRender>();
  AddDevice(*render, 0, D3DDEVTYPE_HAL, kAllFeatures, {{1280, 1024, 32, 24, 8}, {1280, 720, 32, 24, 8}});
  DeviceSettings r;
  // 99 cannot come from a two-mode device, so it shows up if the hook never counted the entries.
  std::size_t listed = 99;
  Hook hook{[&](HWND d, int) { listed = ListEntries(d, kResolutionList).size(); }, kSettingsDialog};
  Use(&hook);
  // Opens the settings, tries OK, cancels, then plays. The Cancel click can be taken only if OK
  // left the dialog open, which the empty queue checked below confirms.
  Queue("106 click 1029\n108 click 1040\n108 click 1041\n106 click 1\n");
  EXPECT_EQ(LaunchDialog(&r, render.get(), nullptr), 1);
  EXPECT_EQ(listed, 0u);
  EXPECT_EQ(PendingDialogActions(), 0u);
  // With no 800 x 600 mode the first one is used, even though 1280 x 1024 is not 4:3 and was never
  // listed.
  EXPECT_EQ(r.mode, 0);
  EXPECT_EQ(Stored("ResolutionIndex"), 0u);
  EXPECT_EQ(render->m_Adapters[0].Devices[0].CurrentMode, 0u);
  EXPECT_EQ(render->m_Adapters[0].FullScreenRequest, 1u) << "the chosen adapter asks for full screen";
}

// The launch dialog shows the title picture the data tools made (the
// resource's file, "Launch.bmp", in the start-up pictures' folder) in its
// picture control, pixel for pixel.
TEST_F(DeviceDialogs, LaunchDialogShowsItsPictureAndCancelEndsIt) {
  // In the start-up pictures' folder, with the file handle loads read through.
  struct InFolder {
    // A member initialiser runs before the constructor body, so this holds the old folder and not
    // the one entered below.
    std::filesystem::path previous = std::filesystem::current_path();
    InFolder() {
      std::filesystem::current_path(std::filesystem::path(HALBERD_DATA_DIR) / "startup");
      SetWorkDirectory();
      CatalogStartup();
    }
    ~InFolder() {
      // Undone in a destructor so that a failing ASSERT, which returns early, still restores the
      // folder. The catalog is shut down before the folder is left.
      CatalogShutdown();
      std::filesystem::current_path(previous);
      SetWorkDirectory();
    }
  } folder;
  CBmpHandler expected;
  ASSERT_TRUE(expected.Load("Launch.bmp", 1, 0, 0));
  auto render = TwoAdapters();
  DeviceSettings r;
  bool picture = false;
  int width = 0, height = 0;
  std::vector<std::uint32_t> frame;
  RECT area{};
  Hook hook{[&](HWND d, int) {
              picture = SendDlgItemMessageA(d, kPicture, STM_GETIMAGE, IMAGE_BITMAP, 0) != 0;
              DialogFramePixels(d, &width, &height, &frame);
              DialogControlRect(d, kPicture, -1, &area);
            },
            kLaunchDialog};
  Use(&hook);
  // Kept frames are switched on before the dialog runs, for the hook to read the pixels from, and
  // off again once it has returned.
  SetDialogFramesKept(true);
  Queue("106 click 2\n");
  EXPECT_EQ(LaunchDialog(&r, render.get(), nullptr), 0);
  SetDialogFramesKept(false);
  EXPECT_TRUE(picture);
  EXPECT_EQ(Stored("AdapterIndex"), 0xDEADu);
  ASSERT_FALSE(frame.empty());
  ASSERT_EQ(area.right - area.left, expected.GetWidth());
  // The bitmap's height is negative, the convention for rows stored top to bottom, so row y of the
  // picture is row y in memory and needs no flipping.
  ASSERT_EQ(area.bottom - area.top, -expected.GetHeight());
  int same = 0, total = 0;
  for (int y = 0; y < -expected.GetHeight(); ++y)
    for (int x = 0; x < expected.GetWidth(); ++x) {
      // Three bytes a pixel, with rows stepped by the row size because it may include padding.
      const std::uint8_t* p = expected.GetPixels() + static_cast<std::size_t>(y) * expected.GetRowSize() + x * 3u;
      // The bytes are blue, green, red, and the frame holds opaque ARGB: bytes 10, 20, 30 in hex
      // become 0xFF302010.
      const std::uint32_t want = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
      same += frame[static_cast<std::size_t>(area.top + y) * width + area.left + x] == want;
      ++total;
    }
  // Just under one pixel in a hundred may differ: of 40000, more than 39600 must match. An empty
  // picture fails too, since 0 is not greater than 0.
  EXPECT_GT(same, total * 99 / 100) << "the picture control shows the banner";
}

}  // namespace
