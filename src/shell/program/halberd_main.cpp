// The program's entry on this system.  The game reads no command line of
// its own (see program/command_line.h); the development options of this
// entry are taken here and passed to the frame, and nothing else is passed
// on:
//   --frames N         close the game after N presented frames
//   --screenshot FILE  save the last of those frames (PNG for ".png", else BMP)
//   --input FILE       replay a recorded input script (keys, mouse, pads by
//                      frame number; see platform/dinput8/input_script.h)
//   --record FILE      write the input given (keys, text, the mouse) to FILE
//                      as an input script, for --input to replay
//   --frame-ms MS      with --input or --record: the clocks move MS per frame (and by
//                      every wait, without waiting) instead of following
//                      the real time, so a replay reaches the same screens
//                      at the same frames on any machine; while the script
//                      stands at a wait they follow the real time
//   --dialogs FILE     answer the start-up dialogs with scripted clicks and
//                      keys (see platform/win32/dialog.h).  Without a display
//                      and without this option the launch dialog is not
//                      shown and the stored device settings are taken.
//   --host [ADDRESS], --join ADDRESS:PORT, --report FILE
//                      a multiplayer session without the session screens
//                      (see shell/multiplayer/session_run_options.h; an
//                      --input script then starts when the player is in
//                      play and goes on from a wait on SIGUSR2, SIGUSR1
//                      writes the report, SIGTERM ends the run)
//   --split side|stacked  two local players on a split screen, their views
//                      side by side or one above the other
//   --time-of-day HOURS, --strike X,Z
//                      the sky's hour and a strike on a ground point at every
//                      level start (see shell/program/level_run_options.h)
//   --watch            the soldiers start under their AI (level_run_options.h)
//   --window           the game runs in a window, not full screen
// Any other word, an option without its value or a frame count that is not
// a whole number from 1 is refused with a message and exit status 1; so is
// a start or a level that fails (the game's own boxes name what failed).
// The game runs in its data folder: HALBERD_DATA_ROOT when set, else the
// folder the build made.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <string>
#include <utility>
#include <vector>

#include "control/viewport_config.h"
#include "platform/win32/dialog.h"
#include "platform/win32/win_directory.h"
#include "shell/frame/run_frame.h"
#include "shell/frame/unseen_frames.h"
#include "shell/multiplayer/session_run_options.h"
#include "shell/program/input_recording_run.h"
#include "shell/program/input_script_run.h"
#include "shell/program/level_run_options.h"
#include "shell/program/program_entry.h"
#include "shell/program/run_failure.h"
#include "shell/program/select_device.h"

#ifndef HALBERD_GAME_DATA_DIR
#define HALBERD_GAME_DATA_DIR "data/game"
#endif

namespace {

// The run options this entry knows, and whether each takes a value.
enum class OptionValue { None, Required, Optional };
struct RunOptionName {
  const char* name;
  OptionValue value;
};
constexpr OptionValue kNone = OptionValue::None;
constexpr OptionValue kRequired = OptionValue::Required;
// --host may be followed by the address of the one interface to host on.
constexpr OptionValue kOptional = OptionValue::Optional;
constexpr RunOptionName kRunOptions[] = {
    {"--frames", kRequired},  {"--screenshot", kRequired},  {"--input", kRequired},  {"--frame-ms", kRequired},
    {"--dialogs", kRequired}, {"--host", kOptional},        {"--join", kRequired},   {"--report", kRequired},
    {"--split", kRequired},   {"--time-of-day", kRequired}, {"--strike", kRequired}, {"--watch", kNone},
    {"--window", kNone},        {"--record", kRequired},
};

// The run options as given: each name once (the first time it is given)
// with its value, or null for a switch.
struct RunOptions {
  std::vector<std::pair<const char*, const char*>> given;
  const char* Value(const char* name) const {
    for (const auto& [n, v] : given)
      if (std::strcmp(n, name) == 0) return v;
    return nullptr;
  }
  bool Has(const char* name) const {
    for (const auto& option : given)
      if (std::strcmp(option.first, name) == 0) return true;
    return false;
  }
};

// Reads the arguments; false, with the reason, for a word that is no run
// option, an option without its value or a malformed frame count.
bool ReadRunOptions(int argc, char** argv, RunOptions* out, std::string* error) {
  for (int i = 1; i < argc; ++i) {
    const RunOptionName* known = nullptr;
    for (const RunOptionName& o : kRunOptions)
      if (std::strcmp(argv[i], o.name) == 0) known = &o;
    if (known == nullptr) {
      *error = std::string("unknown run option \"") + argv[i] + "\" (the options are";
      for (const RunOptionName& o : kRunOptions) *error += std::string(" ") + o.name;
      *error += ")";
      return false;
    }
    const char* value = nullptr;
    if (known->value == kRequired) {
      if (i + 1 >= argc) {
        *error = std::string(known->name) + " needs a value";
        return false;
      }
      value = argv[++i];
    } else if (known->value == kOptional && i + 1 < argc && argv[i + 1][0] != '-') {
      value = argv[++i];
    }
    if (!out->Has(known->name)) out->given.emplace_back(known->name, value);
  }
  if (const char* frames = out->Value("--frames"); frames != nullptr) {
    char* end = nullptr;
    const long n = std::strtol(frames, &end, 10);
    if (end == frames || *end != '\0' || n <= 0 || n >= 0x7FFFFFFF) {
      *error = std::string("--frames takes a number of frames from 1 to 2147483646, not \"") + frames + "\"";
      return false;
    }
  }
  return true;
}

int FrameCount(const RunOptions& options) {
  const char* frames = options.Value("--frames");
  return frames != nullptr ? static_cast<int>(std::strtol(frames, nullptr, 10)) : 0;
}

// A path given relative to where the program was started, made absolute.
const char* FromStart(const char* path, const char* start, char* buffer, std::size_t size) {
  if (path == nullptr || path[0] == '/') return path;
  std::snprintf(buffer, size, "%s/%s", start, path);
  return buffer;
}

}  // namespace

int main(int argc, char** argv) {
  RunOptions options;
  {
    std::string error;
    if (!ReadRunOptions(argc, argv, &options, &error)) {
      std::fprintf(stderr, "halberd: %s\n", error.c_str());
      return 1;
    }
  }
  const char* root = std::getenv("HALBERD_DATA_ROOT");
  if (root == nullptr) root = HALBERD_GAME_DATA_DIR;
  // A screenshot named relative to where the program was started stays there.
  static char start[1024];
  GetCurrentDirectoryA(sizeof start, start);
  static char shot[2048];
  const char* screenshot = FromStart(options.Value("--screenshot"), start, shot, sizeof shot);
  if (const char* split = options.Value("--split"); split != nullptr) {
    const int orientation = ParseSplitOrientation(split);
    if (orientation < 0) {
      std::fprintf(stderr, "halberd: --split takes \"side\" or \"stacked\", not \"%s\"\n", split);
      return 1;
    }
    ApplySplitOption(orientation);
  }
  static char inputPath[2048];
  const char* input = FromStart(options.Value("--input"), start, inputPath, sizeof inputPath);
  if (input != nullptr) {
    std::string error;
    if (!StartInputScript(input, &error)) {
      std::fprintf(stderr, "halberd: %s\n", error.c_str());
      return 1;
    }
    std::printf("halberd: replaying %zu input events from %s\n", InputScriptEvents(), input);
  }
  static char recordPath[2048];
  const char* record = FromStart(options.Value("--record"), start, recordPath, sizeof recordPath);
  if (record != nullptr) {
    std::string error;
    // Without a script to replay, an empty one counts the frames.
    if (!StartInputRecording(record, &error) || (input == nullptr && !StartInputScript(nullptr, &error))) {
      std::fprintf(stderr, "halberd: %s\n", error.c_str());
      StopInputRecording();
      return 1;
    }
    std::printf("halberd: recording the input to %s\n", record);
  }
  if (const char* step = options.Value("--frame-ms"); step != nullptr) {
    const long ms = std::strtol(step, nullptr, 10);
    if ((input == nullptr && record == nullptr) || ms <= 0 || ms > 1000) {
      std::fprintf(stderr, "halberd: --frame-ms takes 1 to 1000 milliseconds and needs --input or --record\n");
      return 1;
    }
    SetInputScriptFrameTime(static_cast<unsigned>(ms));
  }
  {
    std::string error;
    if (!SetLevelRunOptions(options.Value("--time-of-day"), options.Value("--strike"), &error)) {
      std::fprintf(stderr, "halberd: %s\n", error.c_str());
      return 1;
    }
    SetWatchRunOption(options.Has("--watch"));
    SetWindowedRunOption(options.Has("--window"));
  }
  static char dialogPath[2048];
  const char* dialogs = FromStart(options.Value("--dialogs"), start, dialogPath, sizeof dialogPath);
  if (dialogs != nullptr) {
    std::string error;
    if (!LoadDialogScript(dialogs, &error)) {
      std::fprintf(stderr, "halberd: %s\n", error.c_str());
      return 1;
    }
    std::printf("halberd: answering dialogs with %zu scripted actions from %s\n", PendingDialogActions(), dialogs);
  }
  static char reportPath[2048];
  const char* report = FromStart(options.Value("--report"), start, reportPath, sizeof reportPath);
  {
    std::string error;
    if (!SetSessionRunOptions(options.Has("--host"), options.Value("--host"), options.Value("--join"), report,
                              &error)) {
      std::fprintf(stderr, "halberd: %s\n", error.c_str());
      return 1;
    }
    if (RunIsWatched()) CatchSessionRunSignals();
  }
  if (!SetCurrentDirectoryA(root)) {
    std::fprintf(stderr, "halberd: the data folder %s does not exist\n", root);
    return 1;
  }
  std::printf("halberd: data root %s\n", root);
  SetFrameLimit(FrameCount(options), screenshot);
  // Without a display nobody sees a frame the run does not save.  (A
  // network session's run is left drawing every frame.)
  SkipUnseenFrames(!options.Has("--host") && options.Value("--join") == nullptr);
  int result = WinMain(nullptr, nullptr, nullptr, 0);
  // The script's game controllers go now, while the platform's list of them
  // is still there (not in the program's teardown, after it has gone).
  StopInputScript();
  StopInputRecording();
  // A start or a level that failed ends the run with a failure status.
  if (!RunFailure().empty()) {
    std::fprintf(stderr, "halberd: %s\n", RunFailure().c_str());
    return 1;
  }
  // A session that could not be hosted or joined ends the run as a failure.
  if (SessionRunFailed() && result == 0) result = 1;
  return result;
}
