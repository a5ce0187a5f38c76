/*
 * Writes observed input events to a text file, each line led by the frame number last set.
 * Starting installs Write as the platform's input observer, and an open file in g_recording marks
 * a recording as running.
 */
#include "shell/program/input_recording_run.h"

#include <cstdio>

#include "platform/win32/input_recording.h"
#include "platform/win32/win_stdio.h"

namespace {

struct Recording {
  std::FILE* file = nullptr;
  std::uint32_t frame = 0;
  std::uint32_t flushed = 0;
};
Recording g_recording;

void Write(const char* event, void*) {
  Recording& r = g_recording;
  std::fprintf(r.file, "%u %s\n", r.frame, event);
}

}  // namespace

bool StartInputRecording(const char* path, std::string* error) {
  // An earlier recording is closed first, even if the new file then fails to open.
  StopInputRecording();
  std::FILE* file = path != nullptr ? WinFopen(path, "wb") : nullptr;
  if (file == nullptr) {
    if (error) *error = std::string("cannot write the input recording ") + (path ? path : "(none)");
    return false;
  }
  g_recording = Recording{};
  g_recording.file = file;
  std::fprintf(file, "# input recorded by halberd --record\n");
  Win32SetInputObserver(&Write, nullptr);
  return true;
}

void SetInputRecordingFrame(std::uint32_t frame) {
  Recording& r = g_recording;
  if (r.file == nullptr) return;
  r.frame = frame;
  // What is written reaches the file every few seconds of play, so a run
  // that ends badly keeps most of it.
  if (frame - r.flushed >= 100) {
    // With frames counted one by one from 0, this happens at 100, 200, 300.
    std::fflush(r.file);
    r.flushed = frame;
  }
}

bool InputRecording() { return g_recording.file != nullptr; }

void StopInputRecording() {
  if (g_recording.file == nullptr) return;
  // The observer goes before the file closes, because Write uses the file unchecked.
  Win32SetInputObserver(nullptr, nullptr);
  std::fclose(g_recording.file);
  g_recording = Recording{};
}
