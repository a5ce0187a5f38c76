// The window stand-in's services for the game's start-up and loop: the
// cursor, the system settings, built-in libraries, waiting for messages,
// activation on show and the scan codes of key messages.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/win32/clocks.h"
#include "platform/win32/cursor.h"
#include "platform/win32/library.h"
#include "platform/win32/system_parameters.h"
#include "platform/win32/window.h"
#include "scratch_folder.h"

namespace {

std::vector<UINT> g_seen;

LRESULT RecordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_seen.push_back(message);
  return DefWindowProcA(window, message, wParam, lParam);
}

HWND MakeWindow(DWORD style) {
  // A class name can be registered once per process and several tests call this function, so the
  // flag keeps later calls from registering it again.
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingWindowProc;
    wc.lpszClassName = "HalberdWindowServicesTest";
    RegisterClassA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "HalberdWindowServicesTest", "services", style, 0, 0, 320, 240, nullptr, nullptr, nullptr,
                         nullptr);
}

void Drain() {
  MSG msg;
  // A null window takes messages for any window of the thread. They are dropped without being
  // dispatched, so posted messages removed here do not reach RecordingWindowProc.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(Cursor, TheDisplayCountShowsAndHidesAndCursorsAreMadeAndDestroyed) {
  // The count starts at 0 and the cursor is visible while it is 0 or more. Two hides go to -1 and
  // -2, and two shows bring it back to 0, which leaves the count as later tests expect it.
  EXPECT_EQ(ShowCursor(FALSE), -1);
  EXPECT_EQ(ShowCursor(FALSE), -2);
  EXPECT_EQ(ShowCursor(TRUE), -1);
  EXPECT_EQ(ShowCursor(TRUE), 0);
  // The later counts are compared with this value, so cursors made before the test do not matter.
  const int live = Win32LiveCursorCount();
  HCURSOR c = LoadCursorA(nullptr, MAKEINTRESOURCEA(104));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(LoadCursorA(nullptr, nullptr), nullptr);
  // An icon is loaded between the two counts, and the count still rises by just one, so icons are
  // not counted as live cursors.
  EXPECT_NE(LoadIconA(nullptr, MAKEINTRESOURCEA(101)), nullptr);
  SetCursor(c);
  EXPECT_EQ(GetCursor(), c);
  EXPECT_EQ(Win32LiveCursorCount(), live + 1);
  EXPECT_TRUE(DestroyCursor(c));
  // The handle is dead after the first call, so the second is refused, and the destroyed cursor is
  // no longer the current one.
  EXPECT_FALSE(DestroyCursor(c));
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(Win32LiveCursorCount(), live);
}

TEST(Cursor, TheClipIsKeptUntilItIsFreed) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  RECT r{10, 20, 200, 150}, got{};
  EXPECT_TRUE(ClipCursor(&r));
  EXPECT_TRUE(Win32CursorIsClipped());
  GetClipCursor(&got);
  EXPECT_EQ(got.left, 10);
  EXPECT_EQ(got.bottom, 150);
  EXPECT_TRUE(ClipCursor(nullptr));
  EXPECT_FALSE(Win32CursorIsClipped());
  GetClipCursor(&got);
  // With no clip set, the answer is a rectangle reaching far beyond any screen, not the last one
  // given.
  EXPECT_LT(got.left, -100000);
  DestroyWindow(w);
  Drain();
}

TEST(SystemParameters, TheThreeActiveSettingsReadBackWhatWasWritten) {
  // Each pair holds the reading action first and the writing action second. Writing passes the
  // value as the second argument, while reading stores it through the pointer.
  const UINT pairs[][2] = {{SPI_GETSCREENSAVEACTIVE, SPI_SETSCREENSAVEACTIVE},
                           {SPI_GETLOWPOWERACTIVE, SPI_SETLOWPOWERACTIVE},
                           {SPI_GETPOWEROFFACTIVE, SPI_SETPOWEROFFACTIVE}};
  for (const auto& p : pairs) {
    for (UINT value : {0u, 1u}) {
      EXPECT_TRUE(SystemParametersInfoA(p[1], value, nullptr, SPIF_SENDCHANGE));
      // Starts at a value that is neither 0 nor 1, so a call that reports success without storing
      // anything is caught.
      BOOL got = -1;
      EXPECT_TRUE(SystemParametersInfoA(p[0], 0, &got, 0));
      EXPECT_EQ(got, static_cast<BOOL>(value));
    }
    EXPECT_FALSE(SystemParametersInfoA(p[0], 0, nullptr, 0));
  }
  EXPECT_FALSE(SystemParametersInfoA(0x1234, 0, nullptr, 0));
}

TEST(Libraries, TheNetworkHelperIsBuiltInAndCanBeMadeAbsent) {
  HMODULE helper = LoadLibraryA("DPNHPAST.DLL");
  ASSERT_NE(helper, nullptr);
  // The count covers the whole process, so this needs earlier tests to have freed what they
  // loaded.
  EXPECT_EQ(Win32LoadedLibraryCount(), 1);
  EXPECT_TRUE(FreeLibrary(helper));
  EXPECT_FALSE(FreeLibrary(helper));
  Win32SetLibraryPresent("dpnhpast.dll", false);
  EXPECT_EQ(LoadLibraryA("dpnhpast.dll"), nullptr);
  // Presence is a process-wide switch; the next test expects the helper to be available again.
  Win32SetLibraryPresent("dpnhpast.dll", true);
  EXPECT_EQ(LoadLibraryA("nosuch.dll"), nullptr);
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_EQ(Win32LoadedLibraryCount(), 0);
}

TEST(Libraries, AvailabilityIsAnsweredWithoutLoadingByTheSameSearchAsLoading) {
  ScratchFolder folder;
  // Any bytes will do: availability only looks, loading would refuse them.
  folder.Write("MP_Probe.so", "not a shared library");
  folder.Write("libOther.so", "not a shared library");
  EXPECT_FALSE(Win32LibraryAvailable("mp_probe.dll"));
  Win32AddLibraryFolder(folder.Str().c_str());
  // The search ignores case, treats .dll and .so alike and also tries a lib prefix: Other.dll is
  // found as libOther.so. The last name needs no file because it is built in.
  for (const char* name : {"MP_Probe.dll", "mp_probe.DLL", "MP_PROBE.so", "Other.dll", "dpnhpast.dll"})
    EXPECT_TRUE(Win32LibraryAvailable(name)) << name;
  // Probe.dll shows that the whole stem must match, not just the end of MP_Probe. A name with an
  // empty stem finds nothing.
  for (const char* name : {"Missing.dll", "", ".dll", "Probe.dll"}) EXPECT_FALSE(Win32LibraryAvailable(name)) << name;
  EXPECT_FALSE(Win32LibraryAvailable(nullptr));
  EXPECT_EQ(Win32LoadedLibraryCount(), 0);
  Win32SetLibraryPresent("dpnhpast.dll", false);
  EXPECT_FALSE(Win32LibraryAvailable("dpnhpast.dll"));
  Win32SetLibraryPresent("dpnhpast.dll", true);
  // A null folder empties the search list, so the name that was found above is now unknown.
  Win32AddLibraryFolder(nullptr);
  EXPECT_FALSE(Win32LibraryAvailable("MP_Probe.dll"));
}

TEST(Clocks, SleepGoesToTheHookWhenOneIsInstalled) {
  // Static because a lambda passed as a plain function pointer cannot capture a local.
  static std::vector<DWORD> slept;
  SetSleepHook([](DWORD ms, void*) { slept.push_back(ms); }, nullptr);
  Sleep(100);
  Sleep(7);
  SetSleepHook(nullptr, nullptr);
  EXPECT_EQ(slept, (std::vector<DWORD>{100, 7}));
  EXPECT_EQ(GetTickCount(), timeGetTime());
}

TEST(Messages, WaitingReturnsForAPostedMessageAndNeverBlocksOffscreen) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  Drain();
  PostMessageA(w, WM_USER, 0, 0);
  EXPECT_TRUE(WaitMessage());
  // Waiting leaves the message in the queue, so it has to be removed before the empty case can be
  // tried.
  Drain();
  // Offscreen nothing can arrive: the wait answers at once.
  EXPECT_FALSE(WaitMessage());
  static int hooked = 0;
  // The queue is empty here, so the TRUE below can come only from the hook.
  SetWaitMessageHook(
      [](void*) -> BOOL {
        ++hooked;
        return TRUE;
      },
      nullptr);
  EXPECT_TRUE(WaitMessage());
  SetWaitMessageHook(nullptr, nullptr);
  EXPECT_EQ(hooked, 1);
  DestroyWindow(w);
  Drain();
}

TEST(Messages, ShowingAHiddenWindowActivatesIt) {
  // Earlier tests have logged their own messages, and the counts below must start from nothing.
  g_seen.clear();
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_ACTIVATE), 0);
  ShowWindow(w, SW_SHOW);
  // No message was pumped since the window was shown, so the activation reached the procedure
  // directly and not through the queue.
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_ACTIVATE), 1);
  ShowWindow(w, SW_SHOW);  // already shown: no second activation
  EXPECT_EQ(std::count(g_seen.begin(), g_seen.end(), WM_ACTIVATE), 1);
  DestroyWindow(w);
  Drain();
}

TEST(Messages, KeyMessagesCarryTheScanCodeAndTheExtendedBit) {
  HWND w = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ASSERT_NE(w, nullptr);
  Drain();
  const struct {
    SDL_Scancode scancode;
    SDL_Keycode key;
    // The low eight bits are the scan code and 256 is the extended bit: the Up key is 256 + 72 =
    // 328, or 0x148.
    int code;
  } cases[] = {{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 1},   {SDL_SCANCODE_A, SDLK_a, 30},
               {SDL_SCANCODE_F4, SDLK_F4, 62},         {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 256 + 28},
               {SDL_SCANCODE_UP, SDLK_UP, 256 + 72},   {SDL_SCANCODE_RALT, SDLK_RALT, 256 + 56}};
  for (const auto& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    // The event must name the SDL window behind w, as the loop below peeks for messages of w
    // alone.
    e.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(Win32SdlWindow(w)));
    e.key.keysym.scancode = c.scancode;
    e.key.keysym.sym = c.key;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    MSG msg{};
    bool found = false;
    // Other messages may come first and are skipped. The system variant is accepted too, since
    // Win32 reports Alt that way.
    while (!found && PeekMessageA(&msg, w, 0, 0, PM_REMOVE))
      found = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    ASSERT_TRUE(found) << c.code;
    // Bits 16 to 24 of lParam hold the scan code and the extended bit, hence nine bits in the
    // mask. An lParam of 0x01480001 gives 0x148.
    EXPECT_EQ(static_cast<int>((static_cast<std::uint64_t>(msg.lParam) >> 16) & 0x1FF), c.code);
  }
  DestroyWindow(w);
  Drain();
}

}  // namespace
