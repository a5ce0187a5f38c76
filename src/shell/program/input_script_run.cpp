#include "shell/program/input_script_run.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "platform/dinput8/input_script.h"
#include "platform/dsound8/dsound8.h"
#include "platform/win32/clocks.h"
#include "platform/win32/window.h"
#include "shell/frame/run_frame.h"
#include "shell/program/input_recording_run.h"
#include "shell/program/program_entry.h"
#include "shell/program/shell_state.h"

namespace {

// The script's clock: where the real clock stood when it was taken, then the
// frames' steps and the waits added in milliseconds.  The sound's mix moves
// with it.  While the script stands (at a wait, or held until its player is
// in play) it follows the wall clock instead: whoever lets it go on takes
// the wall's time, and the frames run flat out meanwhile.
struct ScriptClock {
  LONGLONG startNs = 0;
  std::uint64_t elapsedMs = 0;
  unsigned frameMs = 0;
  // Standing since the wall clock stood at `wallMark` and this clock at
  // `markMs`.
  bool standing = false;
  std::chrono::steady_clock::time_point wallMark{};
  std::uint64_t markMs = 0;
};

struct ScriptedInput {
  InputScriptPlayer player;
  // The script's own frame (it stands still while the script is held) and
  // the frames run since it started.
  std::uint32_t frame = 0;
  std::uint64_t ticks = 0;
  ScriptClock clock;
};
std::unique_ptr<ScriptedInput> g_script;
bool g_held = false;

constexpr LONGLONG kNsPerMs = 1000000;

LONGLONG ScriptClockNow(void* context) {
  const auto* clock = static_cast<const ScriptClock*>(context);
  return clock->startNs + static_cast<LONGLONG>(clock->elapsedMs) * kNsPerMs;
}

void MoveScriptClock(ScriptClock& clock, DWORD milliseconds) {
  clock.elapsedMs += milliseconds;
  DSound8AdvanceGameClock(milliseconds);
}

void ScriptClockSleep(DWORD milliseconds, void* context) {
  auto& clock = *static_cast<ScriptClock*>(context);
  MoveScriptClock(clock, milliseconds);
  // A standing clock follows the wall: the sleep takes its time there too.
  if (clock.standing) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// A frame's step of the clock: its fixed milliseconds, or while the script
// stands as far as the wall clock has moved since it stood (a sleep then
// moves both).
void StepScriptClock(ScriptClock& clock, bool standing) {
  if (!standing) {
    clock.standing = false;
    MoveScriptClock(clock, clock.frameMs);
    return;
  }
  const auto wall = std::chrono::steady_clock::now();
  if (!clock.standing) {
    clock.standing = true;
    clock.wallMark = wall;
    clock.markMs = clock.elapsedMs;
    return;
  }
  const auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(wall - clock.wallMark).count();
  const std::uint64_t target = clock.markMs + static_cast<std::uint64_t>(passed > 0 ? passed : 0);
  if (target > clock.elapsedMs) MoveScriptClock(clock, static_cast<DWORD>(target - clock.elapsedMs));
}

void ReleaseScriptClock() {
  if (!g_script || g_script->clock.frameMs == 0) return;
  SetFakeClock(nullptr, nullptr);
  SetSleepHook(nullptr, nullptr);
  DSound8FollowGameClock(false);
  g_script->clock.frameMs = 0;
}

void ScriptedFrame(void* context) {
  auto* run = static_cast<ScriptedInput*>(context);
  if (run->ticks++ != 0 && run->clock.frameMs != 0) StepScriptClock(run->clock, g_held || run->player.Waiting());
  // The input read from here to the frame's own reading is this frame's;
  // what comes in later is the next frame's.
  SetInputRecordingFrame(run->frame);
  // A script at a wait stands at its frame until it is let go on.
  if (!g_held && !run->player.Waiting()) {
    run->player.PlayUpTo(run->frame, MainWindow);
    if (!run->player.Waiting()) ++run->frame;
  }
  // This frame's events reach the window before the frame reads its input.
  MSG msg;
  const UINT ranges[][2] = {{WM_ACTIVATE, WM_ACTIVATE}, {WM_KEYDOWN, 0x0108}, {WM_MOUSEMOVE, 0x0209}};
  for (const auto& r : ranges)
    while (PeekMessageA(&msg, nullptr, r[0], r[1], PM_REMOVE)) DispatchMessageA(&msg);
  SetInputRecordingFrame(run->frame);
  RunFrame();
}

// The loop waits for the next message while the game's window is in the
// background; in a scripted run the script is what brings it (its "focus
// gained" line, say).  The script's frames go on meanwhile, the clocks moving
// with them as with drawn frames, until one of its events gives the window a
// message.  A script that has nothing more to give (played out, held, or
// standing at a wait) leaves the wait to the window system.
BOOL ScriptedWait(void* context) {
  auto* run = static_cast<ScriptedInput*>(context);
  MSG msg;
  while (!g_held && !run->player.Waiting() && !run->player.Finished()) {
    if (run->clock.frameMs != 0) StepScriptClock(run->clock, false);
    SetInputRecordingFrame(run->frame);
    run->player.PlayUpTo(run->frame, MainWindow);
    if (!run->player.Waiting()) ++run->frame;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) return TRUE;
  }
  SetWaitMessageHook(nullptr, nullptr);
  const BOOL arrived = WaitMessage();
  SetWaitMessageHook(&ScriptedWait, context);
  return arrived;
}

}  // namespace

bool StartInputScript(const char* path, std::string* error) {
  auto run = std::make_unique<ScriptedInput>();
  if (path != nullptr && !run->player.Load(path, error)) return false;
  g_script = std::move(run);
  g_held = false;
  SetLoopFrameHook(&ScriptedFrame, g_script.get());
  SetWaitMessageHook(&ScriptedWait, g_script.get());
  return true;
}

void SetInputScriptFrameTime(unsigned milliseconds) {
  if (!g_script) return;
  ReleaseScriptClock();
  if (milliseconds == 0) return;
  ScriptClock& clock = g_script->clock;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  clock.startNs = now.QuadPart;
  clock.elapsedMs = 0;
  clock.frameMs = milliseconds;
  clock.standing = false;
  SetFakeClock(&ScriptClockNow, &clock);
  SetSleepHook(&ScriptClockSleep, &clock);
  // The sound device made from now on plays by this clock too: how far a
  // sound has played (and so whether a soldier's voice is still heard) is
  // then the same at the same frame on any machine.
  DSound8FollowGameClock(true);
}

void StopInputScript() {
  if (!g_script) return;
  ReleaseScriptClock();
  SetLoopFrameHook(nullptr, nullptr);
  SetWaitMessageHook(nullptr, nullptr);
  g_script.reset();
}

std::size_t InputScriptEvents() { return g_script ? g_script->player.EventCount() : 0; }

void HoldInputScript(bool hold) { g_held = hold; }

bool InputScriptPlayedOut() { return g_script && g_script->player.Finished(); }

bool InputScriptWaiting() { return g_script && g_script->player.Waiting(); }

void InputScriptGoOn() {
  if (g_script) g_script->player.GoOn();
}
