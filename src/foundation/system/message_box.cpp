/*
 * Formats printf-style text, shows it in an error, warning or information box and returns the
 * button pressed. Each box function uses a macro to gather its variadic arguments and call ShowV,
 * which formats into one shared buffer under a lock. Error boxes also leave their text and a count
 * for the two query functions at the end.
 */
#include "foundation/system/message_box.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/win32/message_box.h"

namespace {

// The one buffer all boxes format into, and the last "Error" box's text.
constinit char gMessageBuffer[4096];
constinit char gLastError[4096];
constinit unsigned gErrorBoxes = 0;
constinit std::mutex gMessageLock;

int ShowV(HWND owner, const char* caption, UINT type, const char* format, va_list args) {
  // Held until the box closes, because MessageBoxA is given the shared buffer; a box from another
  // thread waits its turn.
  std::lock_guard<std::mutex> lock(gMessageLock);
  // Cut at 4095 characters and always terminated.
  std::vsnprintf(gMessageBuffer, sizeof gMessageBuffer, format, args);
  if (std::strcmp(caption, "Error") == 0) {
    // Recorded before the box opens, so the text does not depend on the answer.
    std::memcpy(gLastError, gMessageBuffer, sizeof gLastError);
    ++gErrorBoxes;
  }
  return MessageBoxA(owner, gMessageBuffer, caption, type);
}

}  // namespace

// Expects a parameter named format and ends in a return, so it must be the last statement of its
// function.
#define HALBERD_BOX(owner, caption, type)                       \
  va_list args;                                                 \
  va_start(args, format);                                       \
  int answer = ShowV((owner), (caption), (type), format, args); \
  va_end(args);                                                 \
  return answer

int ErrorBoxFor(HWND owner, const char* format, ...) {
  HALBERD_BOX(owner, "Error", MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION);
}

int WarningBoxFor(HWND owner, const char* format, ...) {
  HALBERD_BOX(owner, "Warning", MB_OK | MB_ICONEXCLAMATION);
}

int ErrorBox(const char* format, ...) {
  HALBERD_BOX(GetActiveWindow(), "Error", MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION);
}

int ErrorBoxEx(unsigned int flags, const char* format, ...) {
  // The caller's flags choose the buttons; the icon is added here.
  HALBERD_BOX(GetActiveWindow(), "Error", flags | MB_ICONEXCLAMATION);
}

int WarningBoxEx(unsigned int flags, const char* format, ...) {
  HALBERD_BOX(GetActiveWindow(), "Warning", flags | MB_ICONEXCLAMATION);
}

int WarningBox(const char* format, ...) {
  HALBERD_BOX(GetActiveWindow(), "Warning", MB_OK | MB_ICONEXCLAMATION);
}

int InfoBox(const char* format, ...) {
  HALBERD_BOX(GetActiveWindow(), "", MB_OK | MB_ICONINFORMATION);
}

const char* LastErrorBoxText() { return gLastError; }

unsigned ErrorBoxesShown() { return gErrorBoxes; }
