/*
 * Sends debug text to an installed hook, or to stderr without one, and raises a breakpoint trap
 * only while the process is traced.
 */
#include "platform/win32/debug_output.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace {
constinit std::atomic<DebugOutputHook> gDebugOutputHook{nullptr};
constinit std::atomic<void*> gDebugOutputHookContext{nullptr};

// A debugger is attached when /proc reports a tracer.
bool DebuggerAttached() {
  std::FILE* fp = std::fopen("/proc/self/status", "r");
  if (!fp) return false;
  char line[256];
  bool traced = false;
  while (std::fgets(line, sizeof line, fp)) {
    if (std::strncmp(line, "TracerPid:", 10) == 0) {
      int pid = 0;
      std::sscanf(line + 10, "%d", &pid);
      // TracerPid is 0 when nothing traces the process; pid also stays 0 if no number can be read.
      traced = pid != 0;
      break;
    }
  }
  std::fclose(fp);
  return traced;
}
}  // namespace

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  DebugOutputHook hook = gDebugOutputHook.load();
  if (hook) {
    hook(text, gDebugOutputHookContext.load());
    return;
  }
  std::fputs(text, stderr);
}

void DebugBreak() {
  // Untraced, the default action of SIGTRAP would end the process, so the call does nothing then.
  if (DebuggerAttached()) std::raise(SIGTRAP);
}

void SetDebugOutputHook(DebugOutputHook hook, void* context) {
  gDebugOutputHookContext.store(context);
  gDebugOutputHook.store(hook);
}
