/*
 * Lets the user choose the 3D device, display mode and detail switches, and carries the choice
 * into the registry and the renderer. LaunchDialog runs a modal dialog that reads the stored
 * settings when it opens; its settings button runs a second modal dialog over the same record, and
 * Play hands the record to WriteAndApplyDeviceSettings. Both dialog procedures reach the record
 * through gRecord, which they set on WM_INITDIALOG, and settingsOpen keeps the launch dialog from
 * closing while the other is up. A mode is an index into the chosen device's list, so it has a
 * meaning only together with adapter and device.
 */
#include "shell/program/device_dialogs.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/files/bmp_handler.h"
#include "foundation/files/file_locator.h"
#include "foundation/memory/memory_category.h"
#include "foundation/system/registry_key.h"
#include "platform/win32/dialog.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "render/device/render.h"

namespace {

using namespace device_dialog;

// The file that stands for the launch dialog's bitmap resource.
constexpr const char* kLaunchPictureFile = "Launch.bmp";

// The record of the dialogs now open (one launch dialog at a time).
DeviceSettings* gRecord = nullptr;

// The capability and feature bits the dialogs read from a device.
constexpr DWORD kCapsVertexShaders = DFF_VERTEX_SHADERS;  // 0x200
// These bits serve twice: they decide which check boxes are enabled, and
// WriteAndApplyDeviceSettings clears them in the device's FeatureFlags for whatever is switched
// off.
constexpr DWORD kCapsPixelShaders = DFF_PIXEL_SHADERS;    // 0x400
constexpr DWORD kCapsEnvironmentMaps = DFF_CUBE_MAPS;     // 0x1000
constexpr DWORD kFeatureDetailTextures = DFF_MULTITEXTURE;
constexpr DWORD kFeatureDecals = DFF_ZBIAS;

// Ties a registry value name to a field of the record through a member pointer, so that setting
// defaults, reading and writing all run over one table and a new entry is covered by all three.
struct SwitchValue {
  const char* name;
  int DeviceSettings::*field;
  int defaultValue;
};
// The names are the registry value names: after a rename the stored value is no longer found and
// the default applies. The windowed field is not in the table, so it is neither read nor stored.
constexpr SwitchValue kSwitches[] = {
    {"Shadows", &DeviceSettings::shadows, 1},
    {"PShaders", &DeviceSettings::pixelShaders, 1},
    {"VShaders", &DeviceSettings::vertexShaders, 1},
    {"DrawDistance", &DeviceSettings::drawDistance, 0},
    {"TextureResolution", &DeviceSettings::textureResolution, 0},
    {"ShrubLevel", &DeviceSettings::shrubLevel, 0},
    {"DetailTextures", &DeviceSettings::detailTextures, 1},
    {"Decals", &DeviceSettings::decals, 1},
    {"EnvironmentMaps", &DeviceSettings::environmentMaps, 1},
};

// Answers null without a renderer or when an index is out of range, -1 included, so a record with
// no choice yet may be passed. The device index is held to the array size as well as to the
// reported count.
DeviceInfo* Device(const DeviceSettings& r, int adapter, int device) {
  if (!r.render || adapter < 0 || device < 0 || static_cast<DWORD>(adapter) >= r.render->m_AdapterCount) return nullptr;
  AdapterInfo& a = r.render->m_Adapters[adapter];
  if (static_cast<DWORD>(device) >= a.DeviceCount || device >= kMaxDevices) return nullptr;
  return &a.Devices[device];
}
DeviceInfo* ChosenDevice(const DeviceSettings& r) { return Device(r, r.adapter, r.device); }
// Null means that the record names no usable mode, for instance after FillResolutionList found
// nothing to list and stored -1. Callers take it as the sign that there is nothing to apply.
const DisplayModeInfo* ChosenMode(const DeviceSettings& r) {
  DeviceInfo* d = ChosenDevice(r);
  if (!d || r.mode < 0 || static_cast<DWORD>(r.mode) >= d->ModeCount || r.mode >= kMaxModes) return nullptr;
  return &d->Modes[r.mode];
}

// The first hardware device of an adapter, -1 when it has none.
int FirstHalDevice(const DeviceSettings& r, int adapter) {
  // Precondition: render is set and the adapter index is in range; both callers test this first.
  const AdapterInfo& a = r.render->m_Adapters[adapter];
  for (DWORD d = 0; d < a.DeviceCount && d < static_cast<DWORD>(kMaxDevices); ++d)
    if (a.Devices[d].DeviceType == D3DDEVTYPE_HAL) return static_cast<int>(d);
  return -1;
}

// The reported count is capped at the array size, so loops bounded by this stay inside Modes.
int ModeCount(const DeviceInfo& d) { return static_cast<int>(std::min<DWORD>(d.ModeCount, kMaxModes)); }

// Fills the resolution list with the device's 4:3 modes of the chosen colour
// depth; selects the preferred mode, else the first of the given size, else
// the first listed; -1 when nothing is listed.
void FillResolutionList(DeviceSettings* r, HWND dialog, int preferred, unsigned width, unsigned height) {
  SendDlgItemMessageA(dialog, kResolutionList, CB_RESETCONTENT, 0, 0);
  const DeviceInfo* d = ChosenDevice(*r);
  // One pass collects three candidates as list positions. Example: colour depth 32, no preferred
  // mode, 800 x 600 asked for, and modes 0 = 640x480x16, 1 = 640x480x32, 2 = 800x600x32. Modes 1
  // and 2 become items 0 and 1, first is 0, sized is 1, so item 1 is selected and the record gets
  // mode 2.
  int select = -1, sized = -1, first = -1;
  if (d) {
    for (int m = 0; m < ModeCount(*d); ++m) {
      const DisplayModeInfo& mode = d->Modes[m];
      if (static_cast<int>(mode.ColourBits) != r->colourDepth || !IsFourByThree(mode.Width, mode.Height)) continue;
      char text[96];
      FormatResolution(text, sizeof text, mode.Width, mode.Height, mode.ColourBits, mode.DepthBits, mode.StencilBits);
      const LRESULT item = SendDlgItemMessageA(dialog, kResolutionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      // Filtering makes list positions differ from mode indexes, so each item carries its own mode
      // index.
      SendDlgItemMessageA(dialog, kResolutionList, CB_SETITEMDATA, static_cast<WPARAM>(item), m);
      if (first < 0) first = static_cast<int>(item);
      if (m == preferred) select = static_cast<int>(item);
      if (sized < 0 && mode.Width == width && mode.Height == height) sized = static_cast<int>(item);
    }
  }
  if (select < 0) select = sized >= 0 ? sized : first;
  if (select >= 0) {
    SendDlgItemMessageA(dialog, kResolutionList, CB_SETCURSEL, static_cast<WPARAM>(select), 0);
    // The record takes the mode of the item really selected, so list and record agree even when
    // the preferred mode was filtered out.
    r->mode = static_cast<int>(SendDlgItemMessageA(dialog, kResolutionList, CB_GETITEMDATA, select, 0));
  } else {
    r->mode = -1;
  }
}

void FillColourDepthList(DeviceSettings* r, HWND dialog) {
  static constexpr struct {
    int bits;
    const char* name;
  } kDepths[] = {{16, "16 bit colour"}, {24, "24 bit colour"}, {32, "32 bit colour"}};
  SendDlgItemMessageA(dialog, kColourDepthList, CB_RESETCONTENT, 0, 0);
  const DeviceInfo* d = ChosenDevice(*r);
  // Without a device the list stays empty and the record keeps its colour depth.
  if (!d) return;
  int firstDepth = 0;
  for (const auto& depth : kDepths) {
    bool offered = false;
    for (int m = 0; m < ModeCount(*d) && !offered; ++m) offered = static_cast<int>(d->Modes[m].ColourBits) == depth.bits;
    if (!offered) continue;
    const LRESULT item = SendDlgItemMessageA(dialog, kColourDepthList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(depth.name));
    SendDlgItemMessageA(dialog, kColourDepthList, CB_SETITEMDATA, static_cast<WPARAM>(item), depth.bits);
    if (depth.bits == r->colourDepth) SendDlgItemMessageA(dialog, kColourDepthList, CB_SETCURSEL, item, 0);
    if (firstDepth == 0) firstDepth = depth.bits;
  }
  // A depth the device does not offer becomes its first one.
  if (SendDlgItemMessageA(dialog, kColourDepthList, CB_GETCURSEL, 0, 0) == CB_ERR && firstDepth != 0) {
    // Depths are added in rising order and item 0 is taken to be the first one added. A record
    // with depth 0 on a device offering 16 and 32 bits matches no item, so it becomes 16 and the
    // first item is selected.
    r->colourDepth = firstDepth;
    SendDlgItemMessageA(dialog, kColourDepthList, CB_SETCURSEL, 0, 0);
  }
}

// The check boxes show the record; each is enabled by what the device can do.
void UpdateEnabling(DeviceSettings* r, HWND dialog) {
  const DeviceInfo* d = ChosenDevice(*r);
  const DisplayModeInfo* mode = ChosenMode(*r);
  const DWORD caps = d ? d->FeatureFlags : 0;
  // Some boxes depend on other switches as well as on the hardware: pixel shaders need vertex
  // shaders and detail textures switched on, and environment maps need detail textures. Shadows
  // depend on the mode, which must have at least 8 stencil bits. Without a device caps is 0, which
  // disables every box that needs a capability bit.
  const struct {
    int id;
    int value;
    bool enabled;
  } boxes[] = {
      {kShadows, r->shadows, mode != nullptr && mode->StencilBits >= 8},
      {kVertexShaders, r->vertexShaders, (caps & kCapsVertexShaders) != 0},
      {kPixelShaders, r->pixelShaders,
       (caps & kCapsPixelShaders) != 0 && r->vertexShaders != 0 && r->detailTextures != 0},
      {kDetailTextures, r->detailTextures, (caps & kFeatureDetailTextures) != 0},
      {kDecals, r->decals, (caps & kFeatureDecals) != 0},
      {kEnvironmentMaps, r->environmentMaps, (caps & kCapsEnvironmentMaps) != 0 && r->detailTextures != 0},
      {kDrawDistance, r->drawDistance, true},
      {kShrubLevel, r->shrubLevel, true},
      {kWindowed, r->windowed, true},
  };
  for (const auto& b : boxes) {
    // The tick shows the stored value even on a disabled box. Switching detail textures off greys
    // the pixel shader box but leaves its value at 1, so it comes back ticked when detail textures
    // are switched on again.
    CheckDlgButton(dialog, b.id, b.value ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(dialog, b.id), b.enabled ? TRUE : FALSE);
  }
}

void FillSettingsDialog(DeviceSettings* r, HWND dialog) {
  SendDlgItemMessageA(dialog, kTextureResolutionList, CB_RESETCONTENT, 0, 0);
  static const char* const kTextureNames[2] = {"Normal textures", "High resolution textures"};
  for (int v = 0; v < 2; ++v) {
    SendDlgItemMessageA(dialog, kTextureResolutionList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kTextureNames[v]));
    SendDlgItemMessageA(dialog, kTextureResolutionList, CB_SETITEMDATA, v, v);
  }
  // Any value other than 1 selects the normal textures.
  SendDlgItemMessageA(dialog, kTextureResolutionList, CB_SETCURSEL, r->textureResolution == 1 ? 1 : 0, 0);

  SendDlgItemMessageA(dialog, kDeviceList, CB_RESETCONTENT, 0, 0);
  for (DWORD a = 0; r->render && a < r->render->m_AdapterCount && a < static_cast<DWORD>(kMaxAdapters); ++a) {
    const AdapterInfo& adapter = r->render->m_Adapters[a];
    for (DWORD d = 0; d < adapter.DeviceCount && d < static_cast<DWORD>(kMaxDevices); ++d) {
      if (adapter.Devices[d].DeviceType != D3DDEVTYPE_HAL) continue;
      char name[600];
      // The description is cut at 500 characters so that the device name keeps room: of the 599
      // usable characters, 97 remain after the description and the separator.
      std::snprintf(name, sizeof name, "%.500s: %s", adapter.Identifier.Description,
                    adapter.Devices[d].Name ? adapter.Devices[d].Name : "");
      const LRESULT item = SendDlgItemMessageA(dialog, kDeviceList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
      // Adapter and device are packed into one number, which the kDeviceList case of
      // SettingsDialogProc unpacks: adapter 1, device 2 is stored as 258, and 258 >> 8 gives 1,
      // 258 & 0xFF gives 2. The device index must therefore stay below 256.
      SendDlgItemMessageA(dialog, kDeviceList, CB_SETITEMDATA, item, static_cast<LPARAM>(a << 8 | d));
      if (static_cast<int>(a) == r->adapter && static_cast<int>(d) == r->device)
        SendDlgItemMessageA(dialog, kDeviceList, CB_SETCURSEL, item, 0);
    }
  }
  // The order matters: this call may change the record's colour depth, by which the resolution
  // list is filtered, and that list sets the mode whose stencil bits UpdateEnabling looks at.
  FillColourDepthList(r, dialog);
  FillResolutionList(r, dialog, r->mode, 800, 600);
  UpdateEnabling(r, dialog);
}

// Writes and reads the registry through the program's key class.
struct SettingsKey {
  CRegistryKey key;
  bool open = false;
  // A key that did not open makes each read answer false, so callers treat a missing key just like
  // a missing value.
  bool Read(const char* name, std::uint32_t* value) { return open && key.QueryDword(name, value) != 0; }
};

// Values too large for an int become -1, which the range tests of ReadDeviceSettings reject: 5
// stays 5, 0x80000000 gives -1.
int LimitedIndex(std::uint32_t value) { return value <= 0x7FFFFFFFu ? static_cast<int>(value) : -1; }

}  // namespace

// The tolerance covers the rounding of the float division, not a real difference in shape: 800 x
// 600 and 1024 x 768 pass, while 1280 x 1024 (1.25) fails. Even one pixel more width at 800 x 600
// moves the ratio by about 0.0017, far beyond the limit.
bool IsFourByThree(unsigned width, unsigned height) {
  if (height == 0) return false;
  const float ratio = static_cast<float>(width) / static_cast<float>(height);
  return std::fabs(ratio - 1.3333334f) <= 7.6e-6f;
}

// Example: "800x600, RGB:32 Z:24 S:8". A text longer than the buffer is cut and still terminated.
void FormatResolution(char* out, std::size_t size, unsigned width, unsigned height, unsigned colour, unsigned depth,
                      unsigned stencil) {
  std::snprintf(out, size, "%dx%d, RGB:%d Z:%d S:%d", static_cast<int>(width), static_cast<int>(height),
                static_cast<int>(colour), static_cast<int>(depth), static_cast<int>(stencil));
}

// Picks the first adapter that has a hardware device, and on it an 800 x 600 mode, else mode 0.
// When no adapter qualifies the record keeps the zeros set at the start, colour depth included.
void ChooseDefaultMode(DeviceSettings* r) {
  r->adapter = 0;
  r->device = 0;
  r->mode = 0;
  r->colourDepth = 0;
  if (!r->render) return;
  for (DWORD a = 0; a < r->render->m_AdapterCount && a < static_cast<DWORD>(kMaxAdapters); ++a) {
    const int d = FirstHalDevice(*r, static_cast<int>(a));
    if (d < 0) continue;
    const DeviceInfo& device = r->render->m_Adapters[a].Devices[d];
    int mode = 0;
    // The loop does not stop at a match, so the last 800 x 600 mode wins whatever its depth: with
    // 1 = 800x600x16 and 2 = 800x600x32, mode 2 is taken and the colour depth becomes 32.
    for (int m = 0; m < ModeCount(device); ++m)
      if (device.Modes[m].Width == 800 && device.Modes[m].Height == 600) mode = m;
    r->adapter = static_cast<int>(a);
    r->device = d;
    // An empty mode list gives -1 and not 0, so that ChosenMode answers null.
    r->mode = ModeCount(device) > 0 ? mode : -1;
    r->colourDepth = r->mode >= 0 ? static_cast<int>(device.Modes[mode].ColourBits) : 0;
    return;
  }
}

// Resets the whole choice, device and mode as well as switches; windowed is cleared by hand
// because the table does not hold it.
void SetDeviceDefaults(DeviceSettings* r) {
  r->windowed = 0;
  for (const SwitchValue& s : kSwitches) r->*s.field = s.defaultValue;
  ChooseDefaultMode(r);
}

void ReadDeviceSettings(DeviceSettings* r) {
  r->settingsOpen = 0;
  r->adapter = -1;
  r->mode = -1;
  SettingsKey key;
  key.open = key.key.Open(HKEY_LOCAL_MACHINE, kDeviceSettingsRegistryKey) != 0;
  // The stored indexes wait in locals because SetDeviceDefaults below overwrites the record's
  // adapter and mode. They reach the record once every check has passed.
  std::uint32_t adapter = 0, mode = 0;
  const bool haveAdapter = key.Read("AdapterIndex", &adapter);
  const bool haveMode = key.Read("ResolutionIndex", &mode);
  SetDeviceDefaults(r);  // the switches' defaults, kept where a value cannot be read
  for (const SwitchValue& s : kSwitches) {
    std::uint32_t v = 0;
    // The switches are 0 or 1; a larger stored value is ignored and the default stays, so a stored
    // DrawDistance of 5 leaves 0.
    const std::uint32_t limit = 1;
    if (key.Read(s.name, &v) && v <= limit) r->*s.field = static_cast<int>(v);
  }
  // Falling back from here on also discards the switches just read, since SetDeviceDefaults resets
  // them along with the mode.
  if (!haveAdapter || !haveMode || !r->render) return SetDeviceDefaults(r);
  // The stored mode must be one of the adapter's first hardware device.
  const int a = LimitedIndex(adapter);
  if (a < 0 || static_cast<DWORD>(a) >= r->render->m_AdapterCount || a >= kMaxAdapters) return SetDeviceDefaults(r);
  const int d = FirstHalDevice(*r, a);
  const int m = LimitedIndex(mode);
  if (d < 0 || m < 0 || m >= ModeCount(r->render->m_Adapters[a].Devices[d])) return SetDeviceDefaults(r);
  const DisplayModeInfo& stored = r->render->m_Adapters[a].Devices[d].Modes[m];
  const int depth = static_cast<int>(stored.ColourBits);
  // A mode the resolution list would not offer (not 4:3: the index was
  // stored over another list of modes) is not taken either.
  if (depth <= 0 || !IsFourByThree(stored.Width, stored.Height)) return SetDeviceDefaults(r);
  // The four fields are set together after the last check, so a rejected index leaves no mixture
  // of stored and default choice. The colour depth comes from the mode itself, which keeps that
  // mode in the filtered resolution list.
  r->adapter = a;
  r->device = d;
  r->mode = m;
  r->colourDepth = depth;
}

// Answers 0 and changes nothing when the record names no usable mode or the settings dialog is
// open. Otherwise it answers 1, even when the registry key could not be created: the choice then
// holds for this run but is not stored. Once chosen is known not to be null, device is not null
// either, as ChosenMode goes through ChosenDevice.
int WriteAndApplyDeviceSettings(DeviceSettings* r) {
  DeviceInfo* device = ChosenDevice(*r);
  const DisplayModeInfo* chosen = ChosenMode(*r);
  if (chosen == nullptr || r->settingsOpen) return 0;
  CRegistryKey key;
  // The registry is written before the switches are cut down to what the hardware can do. With
  // shadows at 1 and a mode without stencil bits, 1 is stored and the record then drops to 0; in
  // the reverse order the user's wish would be lost.
  if (key.Create(HKEY_LOCAL_MACHINE, kDeviceSettingsRegistryKey)) {
    key.SetDword("AdapterIndex", static_cast<std::uint32_t>(r->adapter));
    key.SetDword("ResolutionIndex", static_cast<std::uint32_t>(r->mode));
    for (const SwitchValue& s : kSwitches) key.SetDword(s.name, static_cast<std::uint32_t>(r->*s.field));
  }
  // What the hardware cannot do is switched off for this run only.
  const DWORD caps = device->FeatureFlags;
  if (chosen->StencilBits < 8) r->shadows = 0;
  if (!(caps & kCapsVertexShaders)) r->vertexShaders = 0;
  if (!(caps & kCapsPixelShaders)) r->pixelShaders = 0;
  if (!(caps & kFeatureDetailTextures)) r->detailTextures = 0;
  if (!(caps & kFeatureDecals)) r->decals = 0;
  if (!(caps & kCapsEnvironmentMaps)) r->environmentMaps = 0;
  // After both steps a bit remains set just when the device had it and its switch is on. The bits
  // are cleared in the device's own entry, so code that reads FeatureFlags later sees a
  // switched-off feature as one the hardware lacks.
  if (!r->vertexShaders) device->FeatureFlags &= ~kCapsVertexShaders;
  if (!r->pixelShaders) device->FeatureFlags &= ~kCapsPixelShaders;
  if (!r->environmentMaps) device->FeatureFlags &= ~kCapsEnvironmentMaps;
  if (!r->detailTextures) device->FeatureFlags &= ~kFeatureDetailTextures;
  if (!r->decals) device->FeatureFlags &= ~kFeatureDecals;

  CRender* render = r->render;
  // The choice is stored as a chain of indexes: the renderer's current adapter, that adapter's
  // current device, and that device's current mode.
  device->CurrentMode = static_cast<DWORD>(r->mode);
  render->m_Adapters[r->adapter].CurrentDevice = static_cast<DWORD>(r->device);
  // The adapter is marked as chosen: it asks for full screen unless the
  // record says windowed (never, from these dialogs: the box is only shown).
  render->m_Adapters[r->adapter].FullScreenRequest = r->windowed ? 0 : 1;
  // This changes the entry in the mode list itself, so a later look at the same mode finds no
  // stencil bits.
  if (!r->shadows) device->Modes[r->mode].StencilBits = 0;
  // This switch and the draw distance one below are raised but not lowered here: a 0 in the record
  // leaves the renderer's value as it is, while the texture resolution is assigned either way.
  if (r->shrubLevel) render->m_ShrubLevelSwitch = 1;
  render->m_TextureResolution = static_cast<DWORD>(r->textureResolution);
  if (r->drawDistance) render->m_DrawDistanceSwitch = 1;
  render->m_CurrentAdapter = static_cast<DWORD>(r->adapter);
  return 1;
}

// Gets the record through lParam on WM_INITDIALOG and keeps it in gRecord, because later messages
// do not carry it. A command that arrives while gRecord is null is left unhandled.
INT_PTR LaunchDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    gRecord = reinterpret_cast<DeviceSettings*>(lParam);
    gRecord->launchDialog = dialog;
    if (gRecord->wantPicture) {
      HBITMAP picture = LoadBitmapA(gRecord->instance, MAKEINTRESOURCEA(kLaunchPicture));
      SendDlgItemMessageA(dialog, kPicture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture));
    }
    SetDlgItemTextA(dialog, kCancel, "Cancel");
    SetDlgItemTextA(dialog, kSettings, "Settings...");
    // The registry replaces whatever choice the record held. The stored mode is checked against
    // the renderer's lists, which is why LaunchDialog sets render before it creates the dialog.
    ReadDeviceSettings(gRecord);
    return TRUE;
  }
  if (message != WM_COMMAND || gRecord == nullptr) return FALSE;
  switch (LOWORD(wParam)) {
    case kOk:
      // Play is never refused for want of a mode: a settings dialog that
      // listed none leaves the default choice.
      if (!gRecord->settingsOpen && ChosenMode(*gRecord) == nullptr) ChooseDefaultMode(gRecord);
      // The dialog stays open when nothing was applied, which is the case while the settings
      // dialog is up.
      if (WriteAndApplyDeviceSettings(gRecord) == 1) EndDialog(dialog, 1);
      return TRUE;
    case kSettings: SettingsDialog(gRecord); return TRUE;
    case kCancel:
      if (!gRecord->settingsOpen) EndDialog(dialog, 0);
      return TRUE;
    default: return FALSE;
  }
}

INT_PTR SettingsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    DeviceSettings* r = reinterpret_cast<DeviceSettings*>(lParam);
    gRecord = r;
    r->settingsDialog = dialog;
    // While this is set, Play and Cancel of the launch dialog do nothing and SettingsDialog
    // refuses to open a second time.
    r->settingsOpen = 1;
    SetWindowTextA(dialog, "Vantor: Halberd - Settings");
    FillSettingsDialog(r, dialog);
    return TRUE;
  }
  if (message != WM_COMMAND || gRecord == nullptr) return FALSE;
  DeviceSettings* r = gRecord;
  const int id = LOWORD(wParam);
  // Answers -1 when nothing is selected. Zero cannot serve for that, since it is valid data: mode
  // 0, or adapter 0 with device 0.
  auto selectedData = [&](int list) -> LPARAM {
    const LRESULT sel = SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0);
    return sel == CB_ERR ? -1 : SendDlgItemMessageA(dialog, list, CB_GETITEMDATA, static_cast<WPARAM>(sel), 0);
  };
  // The record decides, not the box: the field is flipped and all boxes are drawn again from the
  // record. They must all be redrawn because one switch can enable or disable others.
  auto toggle = [&](int DeviceSettings::*field) {
    r->*field = r->*field ? 0 : 1;
    UpdateEnabling(r, dialog);
  };
  switch (id) {
    case kDeviceList: {
      const LPARAM data = selectedData(kDeviceList);
      if (data < 0) return TRUE;
      r->adapter = static_cast<int>(data >> 8);
      r->device = static_cast<int>(data & 0xFF);
      // No mode is preferred here, because the old index belongs to the previous device's list.
      FillResolutionList(r, dialog, -1, 800, 600);
      UpdateEnabling(r, dialog);
      return TRUE;
    }
    case kResolutionList: {
      const LPARAM data = selectedData(kResolutionList);
      if (data >= 0) r->mode = static_cast<int>(data);
      // The new mode may have other stencil bits, on which the shadows box depends.
      UpdateEnabling(r, dialog);
      return TRUE;
    }
    case kColourDepthList: {
      const LPARAM data = selectedData(kColourDepthList);
      if (data <= 0) return TRUE;
      // The same size in the new depth, else 800 x 600.
      unsigned width = 800, height = 600;
      // The old mode has to be looked up before FillResolutionList replaces it. Going from
      // 1024x768x16 to 32 bits keeps 1024 x 768 if the device has it at 32 bits; otherwise 800 x
      // 600 is asked for, and if that is not listed either, the first listed mode is taken.
      if (const DisplayModeInfo* old = ChosenMode(*r)) {
        const DeviceInfo* d = ChosenDevice(*r);
        for (int m = 0; m < ModeCount(*d); ++m)
          if (static_cast<int>(d->Modes[m].ColourBits) == data && d->Modes[m].Width == old->Width &&
              d->Modes[m].Height == old->Height) {
            width = old->Width;
            height = old->Height;
            break;
          }
      }
      r->colourDepth = static_cast<int>(data);
      FillResolutionList(r, dialog, -1, width, height);
      UpdateEnabling(r, dialog);
      return TRUE;
    }
    case kTextureResolutionList: {
      const LPARAM data = selectedData(kTextureResolutionList);
      // No box depends on the texture resolution, so none is updated.
      if (data >= 0) r->textureResolution = static_cast<int>(data);
      return TRUE;
    }
    case kShadows: toggle(&DeviceSettings::shadows); return TRUE;
    case kPixelShaders: toggle(&DeviceSettings::pixelShaders); return TRUE;
    case kVertexShaders: toggle(&DeviceSettings::vertexShaders); return TRUE;
    case kDrawDistance: toggle(&DeviceSettings::drawDistance); return TRUE;
    case kShrubLevel: toggle(&DeviceSettings::shrubLevel); return TRUE;
    case kDetailTextures: toggle(&DeviceSettings::detailTextures); return TRUE;
    case kDecals: toggle(&DeviceSettings::decals); return TRUE;
    case kEnvironmentMaps: toggle(&DeviceSettings::environmentMaps); return TRUE;
    // Drawing from the record puts the tick back to the stored value.
    case kWindowed: UpdateEnabling(r, dialog); return TRUE;  // shown, not acted on
    case kDefaults:
      // The defaults may change the device, colour depth and mode too, so all lists are filled
      // again and not just the boxes.
      SetDeviceDefaults(r);
      FillSettingsDialog(r, dialog);
      return TRUE;
    case kSettingsOk:
      // Without a listed mode OK does nothing; the user has to pick another device or depth, or
      // cancel.
      if (r->mode < 0) return TRUE;
      r->settingsOpen = 0;
      EndDialog(dialog, 1);
      return TRUE;
    case kSettingsCancel:
      r->settingsOpen = 0;
      EndDialog(dialog, 0);
      return TRUE;
    default: return FALSE;
  }
}

// Answers 1 when the dialog was closed with OK, and 0 for Cancel, a failure or a dialog already
// open. The dialog edits the caller's record directly.
int SettingsDialog(DeviceSettings* record) {
  if (record->settingsOpen) return 0;
  // The templates must be registered first, as DialogBoxParamA looks the dialog up by its id.
  RegisterDeviceDialogResources();
  const INT_PTR result = DialogBoxParamA(record->instance, MAKEINTRESOURCEA(kSettingsDialog), record->launchDialog,
                                         SettingsDialogProc, reinterpret_cast<LPARAM>(record));
  // Cleared here as well as in the button cases, so that the launch dialog is not left blocked if
  // the dialog ended in some other way.
  record->settingsOpen = 0;
  record->settingsDialog = nullptr;
  if (result == -1) {
    MessageBoxA(record->launchDialog, "Failed to open settings dialog", "Error", MB_OK);
    return 0;
  }
  return result == 1 ? 1 : 0;
}

// Answers 1 when Play applied a choice, and 0 for Cancel or a dialog that could not be created.
// The call returns after the dialog is closed.
int LaunchDialog(DeviceSettings* record, CRender* render, HWND window) {
  RegisterDeviceDialogResources();
  record->render = render;
  // The previous record is put back afterwards, so gRecord does not go on pointing at this one
  // once its dialog is gone.
  DeviceSettings* outer = gRecord;
  const INT_PTR result = DialogBoxParamA(record->instance, MAKEINTRESOURCEA(kLaunchDialog), window, LaunchDialogProc,
                                         reinterpret_cast<LPARAM>(record));
  gRecord = outer;
  record->launchDialog = nullptr;
  if (result == -1) {
    MessageBoxA(window, "Failed to open launch dialog", "Error", MB_OK);
    return 0;
  }
  return result == 1 ? 1 : 0;
}

void RegisterDeviceDialogResources() {
  using K = DialogControlKind;
  DialogResource launch{"Vantor: Halberd", 420, 300, {}};
  // Each entry gives id, kind and text, then position and size. The ids tie a control to its case
  // in the dialog procedure; labels use 0 because no code addresses them.
  launch.controls = {
      {kPicture, K::Picture, nullptr, 10, 10, 400, 220},
      {kOk, K::DefaultButton, "Play", 10, 250, 120, 32},
      {kSettings, K::Button, "Settings...", 150, 250, 120, 32},
      {kCancel, K::Button, "Cancel", 290, 250, 120, 32},
  };
  RegisterDialogResource(kLaunchDialog, launch);

  DialogResource settings{"Vantor: Halberd - Settings", 560, 420, {}};
  settings.controls = {
      {0, K::Label, "3D device", 10, 12, 130, 20},
      {kDeviceList, K::ComboBox, nullptr, 150, 10, 400, 24},
      {0, K::Label, "Colour depth", 10, 47, 130, 20},
      {kColourDepthList, K::ComboBox, nullptr, 150, 45, 400, 24},
      {0, K::Label, "Resolution", 10, 82, 130, 20},
      {kResolutionList, K::ComboBox, nullptr, 150, 80, 400, 24},
      {0, K::Label, "Textures", 10, 117, 130, 20},
      {kTextureResolutionList, K::ComboBox, nullptr, 150, 115, 400, 24},
      {kShadows, K::CheckBox, "&Volumetric shadows", 10, 160, 260, 24},
      {kPixelShaders, K::CheckBox, "&Per pixel lighting", 10, 195, 260, 24},
      {kVertexShaders, K::CheckBox, "&Moving vegetation", 10, 230, 260, 24},
      {kDrawDistance, K::CheckBox, "&Extended draw distance", 10, 265, 260, 24},
      {kWindowed, K::CheckBox, "&Windowed", 290, 160, 260, 24},
      {kShrubLevel, K::CheckBox, "Less &shrubs", 290, 195, 260, 24},
      {kDetailTextures, K::CheckBox, "Detail textures", 290, 230, 260, 24},
      {kDecals, K::CheckBox, "Decals", 290, 265, 260, 24},
      {kEnvironmentMaps, K::CheckBox, "Environment Maps", 290, 300, 260, 24},
      {kDefaults, K::Button, "Set to defaults", 10, 370, 160, 32},
      {kSettingsOk, K::DefaultButton, "OK", 290, 370, 120, 32},
      {kSettingsCancel, K::Button, "Cancel", 430, 370, 120, 32},
  };
  RegisterDialogResource(kSettingsDialog, settings);

  // The launch picture: the title picture the data tools make ("Launch.bmp",
  // catalog 0), read as the file the resource stands for.  Without the
  // file (or before the game has its data folder) the dialog shows no
  // picture.
  if (IsWorkDirectorySet() && FileExists(kLaunchPictureFile)) {
    CBmpHandler bitmap;
    // The loop below steps three bytes a pixel, so a picture of any other depth is not used.
    if (bitmap.Load(kLaunchPictureFile, 1, 0, MEMCAT_GAME) && bitmap.GetBitsPerPixel() == 24) {
      // BMP marks rows stored from the top down with a negative height; negated, it is the number
      // of rows.
      const int width = bitmap.GetWidth(), height = -bitmap.GetHeight();
      // Rows are stepped by their stored size and not by width * 3, so that padding at the end of
      // a row is skipped.
      const std::size_t stride = bitmap.GetRowSize();
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const std::uint8_t* p =
              bitmap.GetPixels() + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
          // The file holds blue, green, red; the result is one opaque 0xAARRGGBB word. The bytes
          // 10 20 30 (hex) become 0xFF302010.
          pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
        }
      RegisterBitmapResource(kLaunchPicture, width, height, pixels.data());
    }
  }
}
