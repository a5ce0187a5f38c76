// The binding table, the program's mapper, binding texts and display names.
#include "control/bindings/control_mapper.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "control/bindings/input_action.h"
#include "control/bindings/key_names.h"
#include "control/input/input.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/locale_table.h"
#include "platform/win32/win_move_file.h"
#include "platform/win32/win_stdio.h"

CControlMapper* g_ControlMapper = nullptr;

namespace {

// String-table texts of the display names.
constexpr std::uint32_t kTextNoBinding = 0x46400DED;
constexpr std::uint32_t kTextJoystickAxis = 0xD3AD8A9B;
constexpr std::uint32_t kTextJoystickButton = 0xC460C084;
constexpr std::uint32_t kTextMouseButton = 0xEBB0B866;
// The longest key name shown.
constexpr int kKeyNameShown = 20;

// Indices each device accepts (the joystick's 12 axis inputs, 16 buttons,
// 3 mouse buttons).
bool IndexFits(int device, long index) {
  // Keyboard codes fall to the default case and answer false, because KeyCodeFromName checks
  // those. The -1 that Decimal gives for bad digits fails each of the three ranges, so
  // ParseBinding needs no separate test for it.
  switch (device) {
    case BINDING_JOY_AXIS: return index >= 0 && index < 12;
    case BINDING_JOY_BUTTON: return index >= 0 && index < 16;
    case BINDING_MOUSE_BUTTON: return index >= 0 && index < 3;
    default: return false;
  }
}

bool StartsWith(const char* text, std::size_t length, const char* prefix) {
  // The length is compared first, since the text need not be terminated and memcmp must stay
  // within it.
  const std::size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(text, prefix, n) == 0;
}

// A whole decimal number of at most 9 digits, or -1.
long Decimal(const char* text, std::size_t length) {
  // Nine digits reach at most 999999999, which fits a 32-bit long, so the sum below cannot
  // overflow. Refusing an empty number keeps "JOY_AXIS_" from being read as axis input 0.
  if (length == 0 || length > 9) return -1;
  long value = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Fills a string-table format with one number: the first "%d" becomes the
// number and "%%" a percent sign; anything else is copied as it stands (the
// text is data and never used as a format of its own).
void FillFormat(char* out, std::size_t size, const char* format, int number) {
  std::size_t n = 0;
  bool filled = false;
  // The bound n + 1 < size keeps one place for the closing zero, so size must be at least 1. With
  // the number 3, "Axis %d, 100%%" becomes "Axis 3, 100%"; a second "%d" would stay as text.
  for (const char* p = format; *p && n + 1 < size; ++p) {
    if (p[0] == '%' && p[1] == 'd' && !filled) {
      char digits[16];
      std::snprintf(digits, sizeof digits, "%d", number);
      for (const char* d = digits; *d && n + 1 < size; ++d) out[n++] = *d;
      filled = true;
      ++p;
    } else if (p[0] == '%' && p[1] == '%') {
      out[n++] = '%';
      ++p;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = 0;
}

// Null while there is no locale table; GetBindingDisplayName turns a null into an empty text.
const char* LocaleText(std::uint32_t id) { return g_Locale ? g_Locale->GetString(id) : nullptr; }

constexpr const char* kCurrentKeyFile = "current.key";

bool KeyFileExists(const std::string& name) {
  std::FILE* f = WinFopen(name.c_str(), "rb");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

// Tells what the reading of a damaged "current.key" refused, and moves the
// file aside so that writing the bindings back does not lose it.
void KeepDamagedBindings(const BindingFileReport& report) {
  // Line numbers and texts are separate lists, so a number without a text is told with an empty
  // one.
  for (std::size_t i = 0; i < report.ignoredLines.size(); ++i)
    DebugTrace("\"%s\" line %d refused: \"%s\"\n", kCurrentKeyFile, report.ignoredLines[i],
               i < report.ignoredTexts.size() ? report.ignoredTexts[i].c_str() : "");
  if (report.textAfterEmptyLine)
    DebugTrace("\"%s\": the lines after the empty line %d were not read\n", kCurrentKeyFile, report.linesRead + 1);
  std::string kept = std::string(kCurrentKeyFile) + ".damaged";
  // The names tried end at ".damaged-999"; the next test looks once more whether that last name is
  // taken.
  for (int n = 2; KeyFileExists(kept) && n < 1000; ++n) kept = std::string(kCurrentKeyFile) + ".damaged-" + std::to_string(n);
  // Without MOVEFILE_REPLACE_EXISTING the move fails if the target exists, so an earlier kept file
  // is not overwritten even when KeyFileExists could not open it.
  if (KeyFileExists(kept) || !MoveFileExA(kCurrentKeyFile, kept.c_str(), MOVEFILE_WRITE_THROUGH)) {
    DebugTrace("\"%s\" could not be kept as \"%s\": it will be replaced\n", kCurrentKeyFile, kept.c_str());
    return;
  }
  DebugTrace("\"%s\" is kept as \"%s\"; the bindings read from it are written to a new \"%s\"\n",
             kCurrentKeyFile, kept.c_str(), kCurrentKeyFile);
}

}  // namespace

bool CControlMapper::Init(int players, int slots, int actions) {
  // Refused before any member changes, so a failed Init leaves the earlier table usable.
  if (players < 1 || slots < 1 || actions < 1) return false;
  players_ = players;
  slots_ = slots;
  actions_ = actions;
  // The cast makes the whole product a size_t. Assigning also drops all bindings of an earlier
  // Init.
  table_.assign(static_cast<std::size_t>(players) * slots * actions, kNoBinding);
  return true;
}

int CControlMapper::FlatIndex(int player, int slot, int action) const {
  // Each coordinate is checked by itself, because an action of 80 would otherwise land on action 0
  // of the next slot. Before Init the sizes are 0, so every index is refused.
  if (player < 0 || player >= players_ || slot < 0 || slot >= slots_ || action < 0 || action >= actions_) return -1;
  // With 3 slots and 80 actions, player 1, slot 2, action 5 gives (3 x 1 + 2) x 80 + 5 = 405.
  return (slots_ * player + slot) * actions_ + action;
}

int CControlMapper::SetBinding(int player, int slot, int action, InputBindingCode code) {
  const int index = FlatIndex(player, slot, action);
  if (index >= 0) table_[static_cast<std::size_t>(index)] = code;
  return index;
}

InputBindingCode CControlMapper::GetBinding(int player, int slot, int action) const {
  const int index = FlatIndex(player, slot, action);
  return index >= 0 ? table_[static_cast<std::size_t>(index)] : kNoBinding;
}

InputBindingCode CControlMapper::FindDeviceBinding(int player, int device, int action) const {
  // The lowest slot wins when several hold the same device. A player outside the table reads as
  // kNoBinding in each slot and so ends in kNoBinding.
  for (int slot = 0; slot < slots_; ++slot) {
    const InputBindingCode code = GetBinding(player, slot, action);
    if (code != kNoBinding && BindingDevice(code) == device) return code;
  }
  return kNoBinding;
}

void CControlMapper::ClearRow(int player) {
  for (int slot = 0; slot < slots_; ++slot)
    for (int action = 0; action < actions_; ++action) SetBinding(player, slot, action, kNoBinding);
}

InputBindingCode ParseBinding(const char* text, std::size_t length) {
  if (!text) return kNoBinding;
  if (StartsWith(text, length, "KEY_")) {
    // The four characters of "KEY_" are skipped, so "KEY_SPACE" looks up "SPACE" and gives 57; the
    // keyboard being device 0, the whole binding is 57 too.
    const int code = KeyCodeFromName(text + 4, length - 4);
    return code < 0 ? kNoBinding : MakeBinding(BINDING_KEY, code);
  }
  struct Prefix {
    const char* text;
    InputBindingDevice device;
  };
  static constexpr Prefix kPrefixes[] = {
      {"JOY_AXIS_", BINDING_JOY_AXIS}, {"JOY_BUTTON_", BINDING_JOY_BUTTON}, {"MOUSE_BUTTON_", BINDING_MOUSE_BUTTON}};
  // No prefix begins another, so their order does not matter and the first match settles the
  // answer. "JOY_AXIS_3" gives device 1 and index 3, which is 0x10003; "JOY_AXIS_12" is out of
  // range and gives kNoBinding.
  for (const Prefix& p : kPrefixes) {
    if (!StartsWith(text, length, p.text)) continue;
    const std::size_t n = std::strlen(p.text);
    const long index = Decimal(text + n, length - n);
    return IndexFits(p.device, index) ? MakeBinding(p.device, static_cast<int>(index)) : kNoBinding;
  }
  return kNoBinding;
}

InputBindingCode ParseBinding(const char* text) { return text ? ParseBinding(text, std::strlen(text)) : kNoBinding; }

bool FormatBinding(std::string& out, InputBindingCode code) {
  const int index = BindingIndex(code);
  char text[48];
  // kNoBinding has 0xFFFF in its device half, so it reaches the default case and nothing is
  // appended.
  switch (BindingDevice(code)) {
    case BINDING_KEY: std::snprintf(text, sizeof text, "KEY_%s", KeyNameFromCode(index)); break;
    case BINDING_JOY_AXIS: std::snprintf(text, sizeof text, "JOY_AXIS_%d", index); break;
    case BINDING_JOY_BUTTON: std::snprintf(text, sizeof text, "JOY_BUTTON_%d", index); break;
    case BINDING_MOUSE_BUTTON: std::snprintf(text, sizeof text, "MOUSE_BUTTON_%d", index); break;
    default: return false;
  }
  out += text;
  return true;
}

const char* GetBindingDisplayName(InputBindingCode code) {
  // The next call overwrites this buffer, so a caller that needs two names at once must copy the
  // first.
  static char buffer[128];
  const char* format = nullptr;
  int number = 0;
  // Tested before the device is taken apart; kNoBinding would otherwise reach the default case and
  // show the previous name.
  if (code == kNoBinding) {
    const char* text = LocaleText(kTextNoBinding);
    std::snprintf(buffer, sizeof buffer, "%s", text ? text : "");
    return buffer;
  }
  const int index = BindingIndex(code);
  switch (BindingDevice(code)) {
    case BINDING_KEY:
      CInput::GetKeyName(index, buffer, kKeyNameShown + 1);
      return buffer;
    case BINDING_JOY_AXIS:
      // Three inputs per axis: axis 1 Y, 2 X, 3 Rz, 4 Z.
      format = LocaleText(kTextJoystickAxis);
      // Inputs 0 to 2 belong to axis 1 and 9 to 11 to axis 4; input 4 gives 4 / 3 + 1 = 2.
      number = index / 3 + 1;
      break;
    case BINDING_JOY_BUTTON:
      format = LocaleText(kTextJoystickButton);
      // Binding files count buttons from 0 and the screen from 1, so JOY_BUTTON_0 is shown as
      // number 1.
      number = index + 1;
      break;
    case BINDING_MOUSE_BUTTON:
      format = LocaleText(kTextMouseButton);
      number = index + 1;
      break;
    default:
      return buffer;
  }
  FillFormat(buffer, sizeof buffer, format ? format : "", number);
  return buffer;
}

int CreateControlMapper() {
  // A second call replaces the mapper without saving its bindings; on the first call the pointer
  // is null and the delete does nothing.
  delete g_ControlMapper;
  g_ControlMapper = new CControlMapper();
  g_ControlMapper->Init(kBindingRows, kBindingSlots, kInputActionCount);
  // The defaults must be read first: "current.key" then overwrites only the actions and slots it
  // names, and the others keep their default.
  for (int row = 0; row < kBindingRows; ++row) g_ControlMapper->LoadBindings("default.key", row);
  BindingFileReport report;
  // All rows read the same file, so only row 0 fills the report; otherwise each refused line would
  // be told four times.
  for (int row = 0; row < kBindingRows; ++row)
    g_ControlMapper->LoadBindings(kCurrentKeyFile, row, row == 0 ? &report : nullptr);
  // This waits until every row is loaded, because KeepDamagedBindings moves the file away.
  if (report.Damaged()) KeepDamagedBindings(report);
  return 1;
}

bool DestroyControlMapper() {
  if (!g_ControlMapper) return true;
  // The bindings are saved before the mapper is freed, and a failed save still frees it. The
  // pointer is then null, so a repeated call just answers true.
  const bool saved = g_ControlMapper->SaveBindings(kCurrentKeyFile, 0);
  delete g_ControlMapper;
  g_ControlMapper = nullptr;
  return saved;
}
