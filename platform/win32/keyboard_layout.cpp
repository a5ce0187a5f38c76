#include "platform/win32/keyboard_layout.h"

#include <cstring>

#include "platform/win32/key_codes.h"
#include "platform/win32/window.h"

namespace {

BYTE gState[256] = {};

// Characters of the punctuation keys, unshifted and shifted (US layout).
struct Punctuation {
  WPARAM vk;
  char plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},  {0xBE, '.', '>'},
    {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'},
    {0xDE, '\'', '"'}, {0xE2, '\\', '|'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  std::memcpy(state, gState, sizeof gState);
  return TRUE;
}

UINT MapVirtualKeyA(UINT code, UINT mapType) {
  if (mapType == MAPVK_VSC_TO_VK) return code < 512 ? static_cast<UINT>(Win32VirtualKeyFromKeyCode(static_cast<int>(code))) : 0;
  if (mapType == MAPVK_VK_TO_VSC) {
    for (UINT c = 1; c < 512; ++c)
      if (Win32VirtualKeyFromKeyCode(static_cast<int>(c)) == code) return c;
  }
  return 0;
}

namespace {

// The character a virtual key types on a US keyboard.
char UsCharacter(UINT vk, bool shift, bool caps) {
  if (vk >= 'A' && vk <= 'Z') return static_cast<char>(shift != caps ? vk : vk + ('a' - 'A'));
  if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : static_cast<char>(vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char>('0' + (vk - VK_NUMPAD0));
  if (vk == VK_SPACE) return ' ';
  if (vk == VK_MULTIPLY) return '*';
  if (vk == VK_ADD) return '+';
  if (vk == VK_SUBTRACT) return '-';
  if (vk == VK_DECIMAL) return '.';
  if (vk == VK_DIVIDE) return '/';
  for (const Punctuation& p : kPunctuation)
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  return 0;
}

}  // namespace

int ToAscii(UINT vk, UINT scanCode, const BYTE* state, WORD* out, UINT) {
  if (!out) return 0;
  const bool shift = state && (state[VK_SHIFT] & 0x80);
  const bool caps = state && (state[VK_CAPITAL] & 0x01);
  int c = 0;
  // The key of the scan code, when it is the virtual key's, types what the
  // layout puts on it: a letter in the case Shift and Caps Lock give; another
  // character unshifted, and shifted only where it is the US key's own
  // character (the layout's shifted characters are not known here).  A
  // letter on the digit row (a French keyboard's e acute) is no letter key:
  // shifted it types a character not known here.
  const int typed = scanCode < 512 ? Win32LayoutCharacter(static_cast<int>(scanCode)) : 0;
  if (typed != 0 && Win32VirtualKeyFromKeyCode(static_cast<int>(scanCode)) == vk) {
    const UINT place = static_cast<UINT>(Win32PlaceVirtualKey(static_cast<int>(scanCode)));
    const bool digitRow = place >= '0' && place <= '9';
    if (Win32IsLetter1252(typed) && !digitRow)
      c = shift != caps ? Win32UpperCase1252(typed) : Win32LowerCase1252(typed);
    else if (!shift)
      c = typed;
    else if (typed == static_cast<unsigned char>(UsCharacter(place, false, false)))
      c = static_cast<unsigned char>(UsCharacter(place, true, false));
  } else {
    c = static_cast<unsigned char>(UsCharacter(vk, shift, caps));
  }
  if (c == 0) return 0;
  out[0] = static_cast<WORD>(c);
  return 1;
}

void Win32NoteKeyState(WPARAM vk, bool down) {
  if (vk == 0 || vk > 255) return;
  const bool wasDown = (gState[vk] & 0x80) != 0;
  if (down && !wasDown && vk == VK_CAPITAL) gState[vk] ^= 0x01;
  gState[vk] = static_cast<BYTE>((gState[vk] & 0x01) | (down ? 0x80 : 0));
}

void Win32ResetKeyboardState() { std::memset(gState, 0, sizeof gState); }
