// The program run with a recorded input script: its keys reach the frame.
#include "shell/program/input_script_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "shell/frame/run_frame.h"
#include "shell/program/game_start_fixture.h"
#include "shell/program/program_entry.h"
#include "sound/sound_manager.h"

namespace {

using ProgramWithScript = GameStart;

TEST_F(ProgramWithScript, TheScriptedKeysLeaveTheMissionThroughThePauseScreen) {
  // A level started directly: Escape pauses, the pause screen's second row
  // (leave the mission) is chosen and its confirmation answered "yes"; the
  // level changes to the front end, whose plug-in is not beside the test
  // program: that ends the run.
  setenv("HALBERD_COMMAND_LINE", "-d Demo.loa", 1);
  const auto script = std::filesystem::temp_directory_path() / "halberd_escape_script.txt";
  std::ofstream(script) << "# Escape on the eleventh frame, then down, accept, left (yes), accept\n"
                           "10 keydown Escape\n11 keyup Escape\n"
                           "25 keydown Down\n27 keyup Down\n35 keydown Return\n37 keyup Return\n"
                           "65 keydown Left\n67 keyup Left\n75 keydown Return\n77 keyup Return\n";
  std::string error;
  ASSERT_TRUE(StartInputScript(script.string().c_str(), &error)) << error;
  EXPECT_EQ(InputScriptEvents(), 10u);
  // The screens' zooms pass in ten frames whatever the machine.
  SetInputScriptFrameTime(33);
  SetFrameLimit(120, nullptr);
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  StopInputScript();
  // Frames ran until the scripted "yes" and no further (the limit is far):
  // frame 0 loads the level, frames 1 to 74 present, and frame 75 reads the
  // accept and leaves the level.
  EXPECT_EQ(FramesPresented(), 74);
  SetFrameLimit(0, nullptr);
  std::filesystem::remove(script);
  unsetenv("HALBERD_COMMAND_LINE");
  EXPECT_FALSE(StartInputScript("/no/such/script", &error));
}

// A sound plays for the frames of the script's clock its length covers,
// however long the frames take in wall time: the front screen's move sound
// (a key of the script moves the selection) is watched frame by frame on the
// interface channel, in a run whose frames the watcher holds up for much
// longer than their step, and in one whose step is far longer than a frame
// takes.
struct MoveSoundWatch {
  std::uint32_t sample = 0;         // the move sound's handle in the cache
  std::vector<int> playingFrames;   // frames presented with it playing
  std::uint32_t rate = 0;           // the rate it played at
  std::uint32_t pcmFrames = 0;      // its length in frames of its own
  int heldUpMs = 0;                 // wall time each frame is held up while it plays
};
MoveSoundWatch g_moveWatch;

void WatchMoveSound(int presented) {
  if (g_SoundManager == nullptr || g_SoundManager->ChannelCount() <= kInterfaceChannel) return;
  MoveSoundWatch& w = g_moveWatch;
  if (w.sample == 0) w.sample = g_SoundManager->FindSample("UI_Move");
  const SoundChannel& ch = g_SoundManager->GetChannel(kInterfaceChannel);
  if (w.sample == 0 || !ch.Has(SCF_PLAYING) || ch.sample != w.sample) return;
  w.playingFrames.push_back(presented);
  w.rate = ch.sampleRate;
  if (w.pcmFrames == 0) {
    const WaveDataSource* source = g_SoundManager->Cache().GetSource(w.sample);
    std::unique_ptr<WaveDataSource> player = source != nullptr ? source->NewPlayer() : nullptr;
    if (player != nullptr && player->Start())
      w.pcmFrames = player->GetPcmSize() / (2u * static_cast<std::uint32_t>(player->GetChannels()));
  }
  // Bounded: a sound that never stopped ends the watch's pauses too.
  if (w.heldUpMs > 0 && w.playingFrames.size() < 100)
    std::this_thread::sleep_for(std::chrono::milliseconds(w.heldUpMs));
}

TEST_F(ProgramWithScript, ASoundPlaysForTheScriptedFramesItsLengthCovers) {
  struct Case {
    unsigned frameMs;
    int heldUpMs;
  };
  for (const Case& c : {Case{7, 40}, Case{250, 0}}) {
    SCOPED_TRACE(c.frameMs);
    g_moveWatch = MoveSoundWatch{};
    g_moveWatch.heldUpMs = c.heldUpMs;
    // Down a second of game time into the front screen, once its opening
    // has played.
    const int key = static_cast<int>(1000 / c.frameMs) + 2;
    const std::string script = std::to_string(key) + " keydown Down\n" + std::to_string(key + 1) + " keyup Down\n";
    SetEveryFrameHook(&WatchMoveSound);
    RunScripted(nullptr, script, key + 40, c.frameMs, nullptr, HALBERD_PROGRAM_DIR);
    SetEveryFrameHook(nullptr);
    const MoveSoundWatch& w = g_moveWatch;
    ASSERT_NE(w.sample, 0u) << "the front end's cache holds the move sound";
    ASSERT_FALSE(w.playingFrames.empty()) << "the scripted Down moved the selection with its sound";
    ASSERT_GT(w.pcmFrames, 0u);
    ASSERT_GT(w.rate, 0u);
    // One run of frames in a row from the one the key played it in.
    EXPECT_EQ(w.playingFrames.back() - w.playingFrames.front() + 1, static_cast<int>(w.playingFrames.size()));
    // Each step mixes step x 44.1 frames (fractions carried) of the
    // channel's 44,100 Hz buffer, played at the sound's rate: the sound ends
    // in the first frame whose steps since it began have mixed its length.
    int steps = 1;
    while (static_cast<std::uint64_t>(steps) * c.frameMs * 44100 / 1000 * w.rate <
           static_cast<std::uint64_t>(w.pcmFrames) * 44100)
      ++steps;
    EXPECT_EQ(static_cast<int>(w.playingFrames.size()), steps)
        << w.pcmFrames << " frames at " << w.rate << " Hz, " << c.frameMs << " ms a frame";
  }
}

}  // namespace
