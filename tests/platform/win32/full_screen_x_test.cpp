// halberd: own compile unit
// Full screen on a real X display (a virtual X server, Xvfb, started by the
// test): with no window manager on the display nobody would act on the
// window's wish to cover it, so the window stand-in says so on stderr and
// the window stays a window; once a window manager says it runs, full screen
// is asked of it.  Skipped where Xvfb is not installed.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/win32/window.h"
#include "platform/win32/window_bridge.h"
// Last: the X headers define names (None, Bool, Status) as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The X video system starts the message bus library for the desktop's
// services, which keeps a buffer of its own to the end of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

const char* const kXvfb = "/usr/bin/Xvfb";

class FullScreenOnX : public ::testing::Test {
 protected:
  void SetUp() override {
    if (access(kXvfb, X_OK) != 0) GTEST_SKIP() << "Xvfb is not installed";
    // The video system starts once a process, on the display it meets first.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "needs a process of its own (ctest runs it so)";
    // A display number no other X server holds.
    for (int n = 71; n < 99 && display_ < 0; ++n)
      if (!std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") &&
          !std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
        display_ = n;
    ASSERT_GE(display_, 0);
    const std::string name = ":" + std::to_string(display_);
    server_ = fork();
    ASSERT_GE(server_, 0);
    if (server_ == 0) {
      execl(kXvfb, kXvfb, name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Waits (at most 10 s) for the server's socket.
    const auto socket = std::filesystem::path("/tmp/.X11-unix") / ("X" + std::to_string(display_));
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(socket)) << "Xvfb did not start";
    setenv("DISPLAY", name.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void TearDown() override {
    if (window_ != nullptr) DestroyWindow(window_);
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
    }
  }
  static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

  int display_ = -1;
  pid_t server_ = -1;
  HWND window_ = nullptr;
};

TEST_F(FullScreenOnX, WithoutAWindowManagerTheWindowSaysItStaysAWindow) {
  WNDCLASSA cls{};
  cls.lpfnWndProc = &Proc;
  cls.lpszClassName = "FullScreenOnX";
  ASSERT_NE(RegisterClassA(&cls), 0);
  window_ = CreateWindowExA(0, "FullScreenOnX", "t", WS_POPUP | WS_VISIBLE, 0, 0, 1024, 768, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(window_, nullptr);
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  void* sdl = Win32SdlWindow(window_);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(Win32SetFullScreen(sdl, true, 1024, 768));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("full screen needs a window manager and none runs on this X display: the game stays a "
                      "1024x768 window"),
            std::string::npos)
      << said;
  EXPECT_FALSE(Win32IsFullScreen(window_));

  // A window manager's mark on the root window (its check window naming
  // itself): full screen is asked of it, and nothing is said.
  Display* x = XOpenDisplay(nullptr);
  ASSERT_NE(x, nullptr);
  const Window root = DefaultRootWindow(x);
  const Window check = XCreateSimpleWindow(x, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom property = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(x, root, property, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check),
                  1);
  XChangeProperty(x, check, property, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check),
                  1);
  XSync(x, False);
  testing::internal::CaptureStderr();
  EXPECT_TRUE(Win32SetFullScreen(sdl, true, 1024, 768));
  EXPECT_EQ(testing::internal::GetCapturedStderr().find("window manager"), std::string::npos);
  EXPECT_TRUE(Win32IsFullScreen(window_));
  EXPECT_TRUE(Win32SetFullScreen(sdl, false, 1024, 768));
  XDestroyWindow(x, check);
  XCloseDisplay(x);
}

}  // namespace
