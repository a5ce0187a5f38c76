/*
 * Packs a plug-in's callback and up to four pointer-sized parameters into the 32-bit words of a
 * timed-callback entry, and unpacks them when the list runs that entry. Posting splits each value
 * into a pair of words and the trampoline joins the same pairs, so both sides must keep to one
 * layout. The parameter reader relies on that layout too, to look into a pending entry without
 * running it.
 */
#include "shell/script/script_timed_callback.h"

#include <cstring>

#include "shell/level/mission_plugin.h"
#include "world/timing/timed_callback_list.h"

namespace {

// A pointer-sized value into two 32-bit words, low half first, and back.
void Split(std::uint64_t value, std::uint32_t* words) {
  words[0] = static_cast<std::uint32_t>(value);
  words[1] = static_cast<std::uint32_t>(value >> 32);
}

std::uint64_t Join(const std::uint32_t* words) {
  // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // Words 5 and 1 give 0x100000005.
  return static_cast<std::uint64_t>(words[0]) | (static_cast<std::uint64_t>(words[1]) << 32);
}

// The third and fourth parameters take words 6-7 and 8-9 of the run made of
// the entry's seven parameter words and then its three vector words.
std::uint32_t* ExtraWord(std::uint32_t* params, std::uint32_t* vector, int i) {
  return i < kTimedCallbackParams ? &params[i] : &vector[i - kTimedCallbackParams];
}

void SplitExtra(std::uint64_t value, int first, std::uint32_t* params, std::uint32_t* vector) {
  *ExtraWord(params, vector, first) = static_cast<std::uint32_t>(value);
  *ExtraWord(params, vector, first + 1) = static_cast<std::uint32_t>(value >> 32);
}

std::uint64_t JoinExtra(int first, const TimedCallbackEntry* e) {
  // Must choose the array just as ExtraWord does, which takes non-const pointers and so cannot
  // serve a const entry.
  const auto word = [e](int i) { return i < kTimedCallbackParams ? e->params[i] : e->vector[i - kTimedCallbackParams]; };
  return static_cast<std::uint64_t>(word(first)) | (static_cast<std::uint64_t>(word(first + 1)) << 32);
}

constexpr int kThirdWord = 6;
constexpr int kFourthWord = 8;

}  // namespace

// Ten words are needed, two for the callback and eight for the parameters; seven plus three
// provide them.
static_assert(sizeof(std::intptr_t) <= sizeof(std::uint64_t) && kTimedCallbackParams == 7 &&
                  sizeof(TimedCallbackEntry::vector) == 3 * sizeof(std::uint32_t),
              "a callback and four pointer-sized parameters fit the entry's parameter and vector words");

ScriptTimer* PostScriptTimedCallback(CTimedCallbackList* list, ScriptTimedCallback cb, std::intptr_t p1,
                                     std::intptr_t p2, std::uint32_t delayMs, std::uint32_t flags,
                                     std::intptr_t p3, std::intptr_t p4) {
  if (list == nullptr || cb == nullptr) return nullptr;
  TimedCallbackRequest request;
  request.callback = ScriptTimedTrampoline;
  request.delay = delayMs;
  request.flags = flags;
  // Zeroed first because a 4-byte callback pointer would fill only half of it.
  std::uint64_t address = 0;
  static_assert(sizeof(cb) <= sizeof(address));
  std::memcpy(&address, &cb, sizeof(cb));
  Split(address, &request.params[0]);
  Split(static_cast<std::uint64_t>(p1), &request.params[2]);
  Split(static_cast<std::uint64_t>(p2), &request.params[4]);
  SplitExtra(static_cast<std::uint64_t>(p3), kThirdWord, request.params, request.vector);
  SplitExtra(static_cast<std::uint64_t>(p4), kFourthWord, request.params, request.vector);
  return reinterpret_cast<ScriptTimer*>(list->Post(request));
}

void ScriptTimedTrampoline(TimedCallbackEntry* entry) {
  if (entry == nullptr || !MissionPluginBound()) return;
  const std::uint64_t address = Join(&entry->params[0]);
  ScriptTimedCallback cb = nullptr;
  std::memcpy(&cb, &address, sizeof(cb));
  if (cb == nullptr) return;
  // The event lives on this stack frame, so a callback that needs the values later has to copy
  // them.
  const ScriptTimedEvent event{static_cast<std::intptr_t>(Join(&entry->params[2])),
                               static_cast<std::intptr_t>(Join(&entry->params[4])),
                               static_cast<std::intptr_t>(JoinExtra(kThirdWord, entry)),
                               static_cast<std::intptr_t>(JoinExtra(kFourthWord, entry))};
  cb(&event);
}

std::intptr_t ScriptTimedParameter1(const TimedCallbackEntry* entry) {
  // Other callbacks put their own values in these words, so the callback is compared before
  // anything is read.
  if (entry == nullptr || entry->callback != ScriptTimedTrampoline) return 0;
  return static_cast<std::intptr_t>(Join(&entry->params[2]));
}
