// Keyboard codes of the window messages.  A key message carries in bits 16..23
// of its second parameter the key's set-1 scan code and in bit 24 the
// extended-key flag, so bits 16..24 read as one 9-bit key code (scan code,
// plus 256 for extended keys: right Ctrl 285, keypad Enter 284, keypad divide
// 309, right Alt 312, the Home .. Delete block 327..339).  The stand-in takes
// the code from SDL's physical key (scan code), so the code does not depend on
// the keyboard layout.  What a key types does: the keys of letters, digits
// and punctuation follow the layout SDL reports (their virtual keys, names
// and characters); the other keys have fixed virtual keys and English names.
#pragma once

#include "platform/win32/win_types.h"

// The 9-bit key code of an SDL scan code (SDL_Scancode value), 0 for a key
// with no code here.
int Win32KeyCodeFromSdlScancode(int sdlScancode);
// The virtual key of a key code (0 when it has none), as WM_KEYDOWN's first
// parameter carries it: a key that types a letter or digit in the layout as
// that upper-case character, the editing block as VK_PRIOR .. VK_DOWN,
// VK_INSERT, VK_DELETE, other keys by their place on the keyboard.
WPARAM Win32VirtualKeyFromKeyCode(int keyCode);
// The virtual key of the key's place on a US keyboard, whatever the layout.
WPARAM Win32PlaceVirtualKey(int keyCode);
// The character (a code page 1252 byte; letters in lower case) the key types
// unshifted in the layout, or 0 for a key that types none there.
int Win32LayoutCharacter(int keyCode);
// Code page 1252 letters and their cases (other bytes answer themselves).
bool Win32IsLetter1252(int c);
int Win32UpperCase1252(int c);
int Win32LowerCase1252(int c);

// Test seam: the character (a Unicode code point; 0 none) each key code types
// unshifted, in place of what SDL's layout says (SDL_GetKeyFromScancode), so
// that a test can give the stand-in another keyboard layout than the
// offscreen driver's fixed US one.  Null gives SDL's back.
using Win32KeyLayoutSource = int (*)(int keyCode);
void Win32TestSetKeyLayout(Win32KeyLayoutSource source);

// The name of the key whose message parameter is `lParam` (bits 16..24: the
// key code), copied into `buffer` (at most size - 1 characters, always
// terminated); answers the length copied, 0 for a code with no name.  A key
// that types a character in the layout is named by that character (letters
// in upper case), the others by their English names ("Esc", "Num Enter").
int GetKeyNameTextA(LONG lParam, LPSTR buffer, int size);
