// The sound manager's plays: bank events on the ordinary, interface and music
// channels, streams, the pause and the suppression of new sounds.
#include <algorithm>

#include "foundation/maths/random_tables.h"
#include "platform/dsound8/dsound8.h"
#include "sound/sound_manager.h"

// Callers log after the outcome is settled, so refused plays leave a record too, with an answer of
// -1. The position is copied, so the record doesn't depend on the caller's vector.
void CSoundManager::Log(SoundPlayKind kind, const CSoundBank* bank, int event, const CVector3* position, float range,
                        std::uint32_t tag, int answer) {
  if (!playLogOn_) return;
  SoundPlayRecord r;
  r.kind = kind;
  r.bank = bank;
  r.event = event;
  r.positional = position != nullptr;
  if (position != nullptr) r.position = *position;
  r.range = range;
  r.tag = tag;
  r.answer = answer;
  playLog_.push_back(r);
}

// Expects a channel that its caller has already claimed and given its flags; this adds volume and
// rate, then starts the source. False means nothing was started.
bool CSoundManager::PlayEntry(int c, const SoundEventEntry& entry) {
  // A script's request to change the suppression takes effect with the
  // first sound played after it.
  if (suppressRequest_) {
    // A flip is enough, because SetSuppressed records a request only when the wanted state differs
    // from the present one. The play that carries out a request to suppress still goes ahead
    // itself.
    suppressed_ = !suppressed_;
    suppressRequest_ = false;
  }
  const WaveDataSource* source = cache_.GetSource(entry.sampleKey);
  if (source == nullptr) return false;
  SoundChannel& ch = channels_[static_cast<std::size_t>(c)];
  ch.volume = entry.volume;
  float rate = static_cast<float>(source->GetSampleRate());
  const float v = entry.pitchVariation;
  // Zero means no variation, and -1 or less would divide by zero or turn the rate negative. A
  // 22,050 Hz sample with 0.5 gets a rate between 14,700 and 33,075 Hz.
  if (v != 0.0f && 1.0f + v > 0.0f) {
    float low = std::max(rate / (1.0f + v), 8000.0f);
    float high = std::min(rate * (1.0f + v), 44100.0f);
    // A sample below 8,000 Hz or above 44,100 Hz would give the bounds the
    // wrong way round: they are taken in order.
    if (low > high) std::swap(low, high);
    // A negative variation also crosses the bounds: 22,050 Hz at -0.5 gives 44,100 and 11,025
    // before the swap.
    rate = RandomFloatRange(low, high);
  }
  return StartSource(c, entry.sampleKey, static_cast<std::uint32_t>(rate));
}

// Answers with the channel used, or -1 when the event isn't in the bank, sounds are off or
// suppressed, no channel can be had, or the source doesn't start.
int CSoundManager::PlayEvent(const CSoundBank* bank, int event, const CVector3* position, float range,
                             std::uint32_t tag) {
  int answer = -1;
  const SoundEventEntry* entry = bank != nullptr && playsBanks_ ? bank->FindEntry(event) : nullptr;
  // A request to lift the suppression is carried out by the next play,
  // which the suppression would otherwise refuse before it is reached.
  if (entry != nullptr && suppressed_ && suppressRequest_) {
    suppressed_ = false;
    // The request must be cleared here too, or PlayEntry would flip the suppression straight back
    // on.
    suppressRequest_ = false;
  }
  if (entry != nullptr && active_ && !suppressed_) {
    const int c = TakeChannel(kFirstOrdinaryChannel, ordinaryCount_);
    if (c >= 0) {
      SoundChannel& ch = channels_[static_cast<std::size_t>(c)];
      if (position != nullptr) {
        ch.flags |= SCF_POSITIONAL;
        ch.position = *position;
        // A range of zero or less leaves the channel's own range standing; without a position the
        // range is ignored.
        if (range > 0.0f) ch.range = range;
      }
      ch.tag = tag;
      if (PlayEntry(c, *entry)) answer = c;
    }
  }
  Log(SPK_EVENT, bank, event, position, range, tag, answer);
  return answer;
}

// These sounds share one channel, so a new one cuts off the last. A refused event leaves the last
// one playing, since the stop comes after the checks.
int CSoundManager::PlayEventSingle(const CSoundBank* bank, int event) {
  int answer = -1;
  const SoundEventEntry* entry = bank != nullptr && playsBanks_ ? bank->FindEntry(event) : nullptr;
  if (entry != nullptr && suppressed_ && suppressRequest_) {
    suppressed_ = false;
    suppressRequest_ = false;
  }
  if (entry != nullptr && active_ && !suppressed_ && ChannelCount() > kInterfaceChannel) {
    StopChannel(kInterfaceChannel);
    ResetChannel(channels_[kInterfaceChannel]);
    if (PlayEntry(kInterfaceChannel, *entry)) answer = kInterfaceChannel;
  }
  Log(SPK_SINGLE, bank, event, nullptr, 0.0f, 0, answer);
  return answer;
}

// Plays once, without a log record and whatever the suppression. The old music stops before the
// lookup, so an unknown sample leaves silence.
bool CSoundManager::MusicPlay(std::uint32_t sample) {
  if (!active_ || ChannelCount() == 0) return false;
  StopChannel(kMusicChannel);
  SoundChannel& ch = channels_[kMusicChannel];
  ResetChannel(ch);
  const WaveDataSource* source = cache_.GetSource(sample);
  return source != nullptr && StartSource(kMusicChannel, sample, source->GetSampleRate());
}

bool CSoundManager::MusicPlayLooping(std::uint32_t sample) {
  if (!active_ || ChannelCount() == 0) return false;
  StopChannel(kMusicChannel);
  SoundChannel& ch = channels_[kMusicChannel];
  ResetChannel(ch);
  ch.flags |= SCF_LOOPING;
  const WaveDataSource* source = cache_.GetSource(sample);
  return source != nullptr && StartSource(kMusicChannel, sample, source->GetSampleRate());
}

bool CSoundManager::PlayMusicEvent(const CSoundBank* bank, int event) {
  // Remembered even when the event can't be played. Suppression doesn't hold music back, yet a
  // pending request is still carried out by PlayEntry.
  musicBank_ = bank;
  musicEvent_ = event;
  bool played = false;
  const SoundEventEntry* entry = bank != nullptr && playsBanks_ ? bank->FindEntry(event) : nullptr;
  if (entry != nullptr && active_ && ChannelCount() > 0) {
    StopChannel(kMusicChannel);
    SoundChannel& ch = channels_[kMusicChannel];
    ResetChannel(ch);
    ch.flags |= SCF_LOOPING;
    played = PlayEntry(kMusicChannel, *entry);
  }
  Log(SPK_MUSIC_EVENT, bank, event, nullptr, 0.0f, 0, played ? kMusicChannel : -1);
  return played;
}

void CSoundManager::StopMusic() { StopChannel(kMusicChannel); }

void CSoundManager::StopAllSounds() {
  for (int c = 0; c < ChannelCount(); ++c) StopChannel(c);
}

void CSoundManager::StopSample(std::uint32_t tag) {
  // Zero is the tag of untagged sounds; without this test they would all be stopped together.
  if (tag == 0) return;
  for (int c = 0; c < ChannelCount(); ++c)
    if (channels_[static_cast<std::size_t>(c)].tag == tag) StopChannel(c);
}

// Only positional sounds now playing are moved; a channel held by the pause lacks the playing flag
// and is passed over.
void CSoundManager::MoveTagged(std::uint32_t tag, const CVector3& position) {
  if (tag == 0) return;
  for (SoundChannel& ch : channels_)
    if (ch.tag == tag && ch.Has(SCF_PLAYING) && ch.Has(SCF_POSITIONAL)) ch.position = position;
}

bool CSoundManager::IsSamplePlaying(std::uint32_t tag) const {
  if (tag == 0) return false;
  for (const SoundChannel& ch : channels_)
    if (ch.tag == tag && ch.Has(SCF_PLAYING)) return true;
  // An active stream counts as playing for the tags of all its events, those already over and
  // those still to come included, so the gap between two events doesn't read as an end.
  for (const StreamSlot& s : streams_) {
    if (!s.active) continue;
    for (int i = 0; i < s.description.count; ++i)
      if (s.description.events[i].tag == tag) return true;
  }
  return false;
}

// Channels below the first ordinary one play on through a pause. Asking for the state already in
// force does nothing.
void CSoundManager::SetPaused(bool on) {
  if (on == paused_) return;
  for (int c = kFirstOrdinaryChannel; c < ChannelCount(); ++c) {
    SoundChannel& ch = channels_[static_cast<std::size_t>(c)];
    if (on && ch.Has(SCF_PLAYING)) {
      // Held, with its source where it stands, until the pause ends.
      ch.buffer->Stop();
      // Swapping the playing flag for the in-use flag marks the channel for the resume below,
      // which also wants a source.
      ch.flags = (ch.flags & ~SCF_PLAYING) | SCF_IN_USE;
    } else if (!on && ch.Has(SCF_IN_USE) && ch.source != nullptr) {
      ch.flags = (ch.flags & ~SCF_IN_USE) | SCF_PLAYING;
      // DirectSound keeps a stopped buffer's play position, so this goes on from where it was. The
      // looping here is the buffer's, given whether or not the sound itself loops.
      ch.buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
  }
  paused_ = on;
}

void CSoundManager::SetSuppressed(int value, bool fromScript) {
  const bool want = value != 0;
  if (fromScript) {
    // A script that asks for suppression and then takes it back before any play leaves no request,
    // as the second call finds the state already as wanted.
    suppressRequest_ = want != suppressed_;
    return;
  }
  suppressed_ = want;
  suppressRequest_ = false;
}

// --- streams ------------------------------------------------------------------------------------

bool CSoundManager::StartStream(const SoundStreamDescription& description) {
  // A description with no events, or more than a slot holds, is refused but still logged.
  const SoundStreamEvent* first = description.count > 0 ? &description.events[0] : nullptr;
  bool started = false;
  if (first != nullptr && description.count <= kSoundStreamEvents) {
    for (StreamSlot& s : streams_) {
      if (s.active) continue;
      s = StreamSlot{};
      s.active = true;
      s.description = description;
      // The stream counts as started even if this play is refused: a channel of -1 reads as idle,
      // and UpdateStreams moves on to the next event.
      s.channel = PlayEvent(first->bank, first->eventId, first->positional ? &first->position : nullptr,
                            first->range, first->tag);
      s.next = 1;
      started = true;
      break;
    }
  }
  Log(SPK_STREAM, first != nullptr ? first->bank : nullptr, first != nullptr ? first->eventId : 0,
      first != nullptr && first->positional ? &first->position : nullptr, first != nullptr ? first->range : 0.0f,
      first != nullptr ? first->tag : 0, started ? 1 : -1);
  return started;
}

// Each stream starts at most one event per call, once its channel falls silent. With three events,
// StartStream plays event 0, two later calls play 1 and 2, and the next idle call frees the slot.
void CSoundManager::UpdateStreams() {
  for (StreamSlot& s : streams_) {
    if (!s.active) continue;
    const bool idle = s.channel < 0 || !channels_[static_cast<std::size_t>(s.channel)].Has(SCF_PLAYING);
    if (!idle) continue;
    if (s.next >= s.description.count) {
      s.active = false;
      continue;
    }
    const SoundStreamEvent& e = s.description.events[s.next++];
    s.channel = PlayEvent(e.bank, e.eventId, e.positional ? &e.position : nullptr, 1000.0f, e.tag);
  }
}
