// The sound slots of the script table, called through the table as a plug-in
// calls them, against the sound manager on the loopback device: the music
// channel's sample and the stall taken off both clocks, the interface bank's
// event as the music, the level's environment sounds switched and set by
// index, events at a point, and the speech queue started as one stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/time/timer.h"
#include "platform/dsound8/dsound8_test_hooks.h"
#include "platform/win32/clocks.h"
#include "platform/win32/debug_output.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_state.h"
#include "sound/sound_bank.h"
#include "sound/sound_cache.h"
#include "sound/sound_manager.h"
#include "sound/wave_source_psf.h"
#include "world/engine.h"
#include "world/environment/env_text_cursor.h"

namespace {

// A square wave in PSF blocks (filter 0, shift 0: each nibble is the
// sample's top four bits); 368 blocks are half a second.
PsfMemorySample SquareSample(const std::string& name, int blocks = 368) {
  PsfMemorySample s;
  s.name = name;
  s.rate = 22050;
  for (int b = 0; b < blocks; ++b) {
    s.blocks.push_back(0x00);
    const std::uint8_t nibble = (b & 1) ? 0x9 : 0x7;
    for (int i = 0; i < 15; ++i) s.blocks.push_back(static_cast<std::uint8_t>(nibble | (nibble << 4)));
  }
  return s;
}

class ScriptSoundSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetDebugOutputHook([](const char* t, void* self) { static_cast<ScriptSoundSlotsTest*>(self)->debug_ += t; },
                       this);
    DSound8TestUseLoopback(true);
    ASSERT_TRUE(manager_.Initialise(nullptr, 0, true));
    ByteWriter w;
    WriteSoundCacheHeader(w);
    for (const char* name : {"Theme", "Jingle", "Shot", "Siren", "Hum"})
      WritePsfMemoryChunk(w, kAllSampleSets, SquareSample(name));
    // Twelve short speech lines (about 50 ms each), events 3001-3012 of the
    // mission's bank.
    for (int i = 1; i <= kLines; ++i) WritePsfMemoryChunk(w, kAllSampleSets, SquareSample(LineName(i), 40));
    SoundBankSource interface;
    interface.name = "Interface.sbk";
    interface.events.push_back({23, {{"Jingle", 1.0f, 0.0f, 1.0f}}});
    WriteSoundBankChunk(w, interface);
    SoundBankSource mission;
    mission.name = "Mission.sbk";
    mission.events.push_back({2069, {{"Shot", 1.0f, 0.0f, 1.0f}}});
    for (int i = 1; i <= kLines; ++i)
      mission.events.push_back({static_cast<std::uint16_t>(3000 + i), {{LineName(i), 1.0f, 0.0f, 1.0f}}});
    WriteSoundBankChunk(w, mission);
    PatchSoundCacheLength(w);
    ASSERT_TRUE(manager_.Cache().LoadFromMemory(w.Data().data(), w.Size(), "test.sch"));
    g_SoundManager = &manager_;
    game_.Reset();
    real_.Reset();
    g_GameClock = &game_;
    g_RealClock = &real_;
  }
  void TearDown() override {
    g_SoundManager = nullptr;
    g_GameClock = nullptr;
    g_RealClock = nullptr;
    manager_.Free();
    DSound8TestUseLoopback(false);
    SetDebugOutputHook(nullptr, nullptr);
  }
  static constexpr int kLines = 12;
  static std::string LineName(int i) { return "Line" + std::to_string(i); }
  static std::uint32_t StartOf(const CTimer& clock) {
    CTimer::State s;
    clock.SaveState(&s);
    return s.startTime;
  }

  const ScriptFunctionTable& t_ = g_ScriptFunctionTable;
  CSoundManager manager_;
  CTimer game_, real_;
  std::string debug_;
};

// A clock that moves on by a fixed step at every reading: every start of
// the music then seems to stall.
struct SteppingClock {
  LONGLONG now = 1'000'000'000'000LL;
  LONGLONG step = 0;
  static LONGLONG Read(void* self) {
    auto* c = static_cast<SteppingClock*>(self);
    c->now += c->step;
    return c->now;
  }
};

TEST_F(ScriptSoundSlotsTest, MusicPlayStartsTheSampleAndTakesItsStallOffBothClocks) {
  const ScriptSampleHandle theme = t_.SoundCacheLoad("Theme");
  ASSERT_NE(theme, 0u);
  struct Case {
    LONGLONG stepMs;
    bool capped;  // the stall is longer than the 5 s the clocks may lose
  };
  for (const Case& c : {Case{0, false}, Case{1500, false}, Case{7000, true}}) {
    SCOPED_TRACE(c.stepMs);
    SteppingClock clock;
    clock.step = c.stepMs * 1'000'000LL;
    SetFakeClock(&SteppingClock::Read, &clock);
    const std::uint32_t gameStart = StartOf(game_), realStart = StartOf(real_);
    debug_.clear();
    t_.MusicPlay(theme);
    SetFakeClock(nullptr, nullptr);
    EXPECT_TRUE(manager_.GetChannel(kMusicChannel).Has(SCF_PLAYING));
    EXPECT_EQ(manager_.GetChannel(kMusicChannel).sample, theme);
    // The stall printed; what both clocks lose of it.
    int lost = -1;
    const std::size_t at = debug_.find("Lost time = ");
    ASSERT_NE(at, std::string::npos) << debug_;
    ASSERT_EQ(std::sscanf(debug_.c_str() + at, "Lost time = %d\n", &lost), 1);
    EXPECT_GE(lost, c.stepMs);
    const std::uint32_t taken = c.capped ? 5000u : static_cast<std::uint32_t>(lost);
    EXPECT_EQ(StartOf(game_) - gameStart, taken);
    EXPECT_EQ(StartOf(real_) - realStart, taken);
  }
  // A handle the cache does not hold stops the music and starts nothing.
  t_.MusicPlay(12345);
  EXPECT_FALSE(manager_.GetChannel(kMusicChannel).Has(SCF_PLAYING));
}

// The switch stops the piece playing and starts the new one on the music
// channel at full volume factor; the player's music volume (the options
// slider, kept with the saved settings) stays what the player set.
TEST_F(ScriptSoundSlotsTest, MusicSwitchStartsTheNewPieceAndLeavesThePlayersMusicVolume) {
  const ScriptSampleHandle theme = t_.SoundCacheLoad("Theme");
  const ScriptSampleHandle jingle = t_.SoundCacheLoad("Jingle");
  ASSERT_NE(theme, 0u);
  ASSERT_NE(jingle, 0u);
  manager_.SetMusicVolume(0.4f);
  t_.MusicPlay(theme);
  ASSERT_EQ(manager_.GetChannel(kMusicChannel).sample, theme);

  t_.MusicSwitch(0);
  EXPECT_EQ(manager_.GetChannel(kMusicChannel).sample, theme) << "0 names no piece: the playing one goes on";
  EXPECT_TRUE(manager_.GetChannel(kMusicChannel).Has(SCF_PLAYING));

  t_.MusicSwitch(static_cast<int32_t>(jingle));
  const SoundChannel& music = manager_.GetChannel(kMusicChannel);
  EXPECT_TRUE(music.Has(SCF_PLAYING));
  EXPECT_EQ(music.sample, jingle);
  EXPECT_FLOAT_EQ(music.volume, 1.0f);
  EXPECT_FLOAT_EQ(manager_.GetMusicVolume(), 0.4f);
}

TEST_F(ScriptSoundSlotsTest, TheInterfaceTrackIsAnEventOfTheInterfaceBankPlayedAsTheMusic) {
  manager_.SetPlayLog(true);
  t_.MusicPlayInterfaceTrack(23);
  ASSERT_EQ(manager_.PlayLog().size(), 1u);
  const SoundPlayRecord& r = manager_.PlayLog()[0];
  EXPECT_EQ(r.kind, SPK_MUSIC_EVENT);
  EXPECT_EQ(r.bank, manager_.LoadBank("Interface.sbk", 0));
  EXPECT_EQ(r.event, 23);
  EXPECT_EQ(r.answer, kMusicChannel);
  EXPECT_EQ(manager_.GetChannel(kMusicChannel).sample, SampleHandleOf("Jingle"));
  EXPECT_TRUE(manager_.GetChannel(kMusicChannel).Has(SCF_LOOPING));
}

TEST_F(ScriptSoundSlotsTest, EnvironmentSoundsAreSwitchedAndSetByTheirIndex) {
  const std::string text =
      "Siren\r\nsounds\\Siren.wav\r\nalarm\r\n0 0 0 \r\n0 1000 1 1 1 0 0 1\r\n"
      "Hum\r\nsounds\\Hum.wav\r\ngenerator\r\n0 0 0 \r\n0 1000 1 1 1 0 0 1\r\nENDENVS\r\n";
  EnvTextCursor cursor(text.c_str());
  ASSERT_TRUE(manager_.ReadEnvironmentSounds(cursor));
  ASSERT_EQ(manager_.EnvironmentSoundCount(), 2);
  const EnvironmentSound& siren = *manager_.GetEnvironmentSound(0);
  const EnvironmentSound& hum = *manager_.GetEnvironmentSound(1);
  // Off, the level is not taken; on again, it is.
  t_.SoundChannelDisable(0);
  EXPECT_EQ(siren.enabled, 0);
  t_.SoundChannelSetParam(0, 0.05f);
  EXPECT_EQ(siren.level, 1.0f);
  t_.SoundChannelEnable(0);
  EXPECT_EQ(siren.enabled, 1);
  t_.SoundChannelSetParam(0, 0.05f);
  EXPECT_EQ(siren.level, 0.05f);
  EXPECT_EQ(hum.enabled, 1);
  EXPECT_EQ(hum.level, 1.0f);
  // Numbers outside the list touch nothing.
  for (int n : {-1, 2, 40, 1 << 30}) {
    t_.SoundChannelDisable(n);
    t_.SoundChannelSetParam(n, 0.5f);
  }
  EXPECT_EQ(siren.enabled + hum.enabled, 2);
  EXPECT_EQ(hum.level, 1.0f);
}

TEST_F(ScriptSoundSlotsTest, EventsAtAPointAreHeardTo1000Units) {
  // A level whose plug-in loaded no mission bank: slot 190 has no event to
  // pick, and says so in the play log.
  FreeScriptState();
  manager_.SetPlayLog(true);
  const ScriptVec3 at{300.0f, 0.0f, 400.0f};
  t_.SoundPlayAt(&at, 2069);
  ASSERT_EQ(manager_.PlayLog().size(), 1u);
  EXPECT_EQ(manager_.PlayLog()[0].bank, nullptr);
  EXPECT_EQ(manager_.PlayLog()[0].answer, -1);
  manager_.SetPlayLog(false);

  ScriptSoundBank* bank = t_.SoundLoadBank("Mission.sbk");
  ASSERT_NE(bank, nullptr);
  manager_.SetPlayLog(true);
  t_.SoundPlayAtWithValue(&at, 2069, bank);
  t_.SoundPlayAt(&at, 2069);
  t_.SoundPlayAtWithValue(nullptr, 2069, bank);
  t_.SoundPlayAt(nullptr, 2069);
  // The two with a point play, each on an ordinary channel placed there:
  // 191 from the bank it is given, 190 from the mission's bank (slot 3).
  ASSERT_EQ(manager_.PlayLog().size(), 2u);
  const char* slots[] = {"191", "190"};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(slots[i]);
    const SoundPlayRecord& played = manager_.PlayLog()[i];
    EXPECT_EQ(played.bank, reinterpret_cast<const CSoundBank*>(bank));
    EXPECT_EQ(played.event, 2069);
    EXPECT_TRUE(played.positional);
    EXPECT_EQ(played.position.x, 300.0f);
    EXPECT_EQ(played.position.z, 400.0f);
    EXPECT_EQ(played.range, 1000.0f);
    ASSERT_GE(played.answer, kFirstOrdinaryChannel);
    EXPECT_EQ(manager_.GetChannel(played.answer).sample, SampleHandleOf("Shot"));
    EXPECT_TRUE(manager_.GetChannel(played.answer).Has(SCF_POSITIONAL));
  }
  EXPECT_NE(manager_.PlayLog()[0].answer, manager_.PlayLog()[1].answer) << "two channels sound at once";
}

// A full speech queue started as one stream (slot 194) plays each of its
// twelve lines in turn, the twelfth too, and each is heard in the loopback
// device's mix; a queue of three plays its three.
TEST_F(ScriptSoundSlotsTest, AStartedSpeechQueuePlaysEveryLineInTurn) {
  ASSERT_NE(t_.SoundLoadBank("Mission.sbk"), nullptr);
  for (int queued : {kLines, 3}) {
    SCOPED_TRACE(queued);
    t_.SpeechQueueClear();
    const ScriptVec3 at{0.0f, 0.0f, 0.0f};
    for (int i = 1; i <= queued; ++i) ASSERT_EQ(t_.SpeechQueueAdd(3000 + i, 0, 0, &at, -1), 1) << i;
    ASSERT_EQ(t_.SpeechQueuePlay(), 1);
    // The game's frames: the clocks, the manager's update, 30 ms of the mix.
    std::vector<std::uint32_t> heard;
    std::vector<double> loudness;  // the mix's level while each line was heard
    std::vector<float> mix(2 * 1323);
    for (int frame = 0; frame < 200; ++frame) {
      game_.Update();
      real_.Update();
      manager_.Update();
      ASSERT_TRUE(DSound8TestRender(manager_.GetDevice(), mix.data(), 1323));
      for (int ch = kFirstOrdinaryChannel; ch < manager_.ChannelCount(); ++ch) {
        if (!manager_.GetChannel(ch).Has(SCF_PLAYING)) continue;
        if (heard.empty() || heard.back() != manager_.GetChannel(ch).sample) {
          heard.push_back(manager_.GetChannel(ch).sample);
          loudness.push_back(0.0);
        }
        double sum = 0.0;
        for (float v : mix) sum += static_cast<double>(v) * v;
        loudness.back() = std::max(loudness.back(), std::sqrt(sum / static_cast<double>(mix.size())));
      }
    }
    std::vector<std::uint32_t> lines;
    for (int i = 1; i <= queued; ++i) lines.push_back(SampleHandleOf(LineName(i).c_str()));
    EXPECT_EQ(heard, lines) << "every line once, in the queue's order";
    for (std::size_t i = 0; i < loudness.size(); ++i) EXPECT_GT(loudness[i], 0.01) << "line " << i + 1 << " is heard";
  }
}

// Only clearing (slot 192) empties the queue: starting it (slot 194) leaves
// its lines queued, so it may be started again, and further lines go
// behind them up to the twelfth.
TEST_F(ScriptSoundSlotsTest, StartingTheSpeechQueueLeavesItsLinesQueued) {
  ASSERT_NE(t_.SoundLoadBank("Mission.sbk"), nullptr);
  manager_.SetPlayLog(true);
  const ScriptVec3 at{0.0f, 0.0f, 0.0f};
  t_.SpeechQueueClear();
  ASSERT_EQ(t_.SpeechQueueAdd(3001, 0, 0, &at, -1), 1);
  ASSERT_EQ(t_.SpeechQueueAdd(3002, 0, 0, &at, -1), 1);
  EXPECT_EQ(t_.SpeechQueuePlay(), 1);
  EXPECT_EQ(t_.SpeechQueuePlay(), 1) << "the two lines are still queued";
  std::vector<int> streams;
  for (const SoundPlayRecord& r : manager_.PlayLog())
    if (r.kind == SPK_STREAM) streams.push_back(r.event);
  EXPECT_EQ(streams, (std::vector<int>{3001, 3001})) << "each start begins with the first line";
  int added = 0;
  for (int i = 3; i <= kLines + 1; ++i) added += t_.SpeechQueueAdd(3000 + i, 0, 0, &at, -1);
  EXPECT_EQ(added, kLines - 2) << "the queue holds twelve lines, the first two among them";
  t_.SpeechQueueClear();
  EXPECT_EQ(t_.SpeechQueuePlay(), 0);
}

}  // namespace
