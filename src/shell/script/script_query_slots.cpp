// Slots 192-213: the speech queue, the developer debug flag, the keys, the
// movie cameras' object and shake, and the queries over the script object
// list.  Slots that read the list answer -1 or 0 while no list is set.

#include "control/input/input.h"
#include "control/keymap/key_map.h"
#include "foundation/system/not_built_yet.h"
#include "shell/script/script_function_table.h"
#include "shell/script/script_object_list.h"
#include "shell/script/script_objects.h"
#include "shell/script/script_speech_queue.h"
#include "sound/sound_manager.h"
#include "units/base/unit.h"
#include "units/soldier/grunt.h"
#include "world/cameras/movie_camera.h"
#include "world/objects/chlo.h"
#include "world/objects/chlo_manager.h"

SpeechQueue g_SpeechQueue;
const CSoundBank* g_ScriptMissionBank = nullptr;

namespace {

bool ValidCamera(int32_t n) { return g_MovieCamera != nullptr && n >= 0 && n < kMaxMovieCameras; }

// Living: a unit with health above 0; any other object that exists.
bool Living(CHLO* o) {
  if (o == nullptr) return false;
  CUnit* u = o->IsUnit() ? dynamic_cast<CUnit*>(o) : nullptr;
  return u == nullptr || u->health > 0.0f;
}

}  // namespace

namespace script_slot {

void SpeechQueueClear(void) { g_SpeechQueue.count = 0; }

// A thirteenth entry is refused; a missing position or one that is not
// finite too.
int32_t SpeechQueueAdd(int32_t id, int32_t part, int32_t flag, const ScriptVec3* vector, int32_t objectIdOr) {
  if (g_SpeechQueue.count >= kSpeechQueueEntries) return 0;
  CVector3 p{};
  if (!ScriptPoint(vector, &p)) return 0;
  SpeechQueueEntry& e = g_SpeechQueue.entries[g_SpeechQueue.count++];
  e.soundId = id;
  e.part = static_cast<uint16_t>(part);
  e.flag = flag;
  e.position = p;
  e.objectId = ScriptFindObject(objectIdOr) != nullptr ? objectIdOr : -1;
  return 1;
}

// Every queued line goes into the one stream (a stream holds as many as the
// queue).  The lines stay queued until slot 192 empties the queue.
int32_t SpeechQueuePlay(void) {
  static_assert(kSoundStreamEvents >= kSpeechQueueEntries, "a full speech queue fits one stream");
  if (g_SpeechQueue.count == 0) return 0;
  SoundStreamDescription d;
  d.count = g_SpeechQueue.count;
  for (int i = 0; i < d.count; ++i) {
    const SpeechQueueEntry& e = g_SpeechQueue.entries[i];
    SoundStreamEvent& s = d.events[i];
    s.bank = g_ScriptMissionBank;
    s.eventId = e.soundId;
    CHLO* o = ScriptFindObject(e.objectId);
    s.positional = o != nullptr || e.flag != 0;
    s.position = o != nullptr ? o->GetPosition() : e.position;
    s.tag = o != nullptr ? o->SoundEmitterId : 0;
  }
  if (g_SoundManager != nullptr) g_SoundManager->StartStream(d);
  return 1;
}

int32_t DebugIsEnabled(void) { return GetDebugMappings() != 0 ? 1 : 0; }

int32_t InputIsKeyHeld(int32_t keyCode) { return IsKeyDown(keyCode) ? 1 : 0; }
int32_t InputIsKeyDown(int32_t keyCode) { return keyCode != KEY_NONE && WasKeyPressed(keyCode) ? 1 : 0; }
int32_t InputWasKeyReleased(int32_t keyCode) {
  return keyCode != KEY_NONE && keyCode >= 0 && WasKeyReleased(keyCode) ? 1 : 0;
}

void MovieCameraAttachToObject(int32_t camera, int32_t objectId) {
  CHLO* o = ScriptFindObject(objectId);
  if (!ValidCamera(camera) || o == nullptr || o->Instance == nullptr) return;
  g_MovieCamera->SetChaseObject(camera, o->Instance);
}

// Every camera in use starts the shake (magnitude, delay, duration).
void MovieCamerasSetParams(float magnitude, float delay, float duration) {
  if (g_MovieCamera == nullptr || !ScriptFinite(magnitude) || !ScriptFinite(delay) || !ScriptFinite(duration)) return;
  for (int n = 0; n < kMaxMovieCameras; ++n)
    if (g_MovieCamera->IsUsed(n)) g_MovieCamera->StartShake(n, magnitude, delay, duration);
}

// The input object's active word takes the value; the word it held is
// answered.  While it is 0 the window's input stays unacquired and the keys
// held are let go (as when the window loses the focus) until the script or
// the window sets it again.
int32_t InputSetMode(int32_t value) {
  if (g_Input == nullptr) return 0;
  const int32_t previous = g_Input->IsActive() ? 1 : 0;
  g_Input->SetInputActive(value != 0);
  return previous;
}

int32_t ScriptGetListIndexOfObject(int32_t objectId) {
  CHLO* o = ScriptFindObject(objectId);
  return o != nullptr ? g_ScriptObjectList.IndexOf(ScriptTemplateOf(o)) : -1;
}

void ScriptGetListGroup(int32_t group, const ScriptObjectListEntry** outEntries, int32_t* outCount) {
  int count = 0;
  ScriptObjectListEntry* e = g_ScriptObjectList.Entries(group, &count);
  if (outEntries != nullptr) *outEntries = e;
  if (outCount != nullptr) *outCount = count;
}

int32_t ScriptCountGroupLiving(int32_t group) {
  int count = 0, living = 0;
  ScriptObjectListEntry* e = g_ScriptObjectList.Entries(group, &count);
  for (int i = 0; i < count; ++i) living += Living(ScriptFindObject(e[i].templateId)) ? 1 : 0;
  return living;
}

// 1 when the id is an entry of the group (an entry's template value is its
// object's level id); 0 for a group the list lacks or with no list.
int32_t ScriptCheckGroupMember(int32_t id, int32_t list) {
  int count = 0;
  const ScriptObjectListEntry* e = g_ScriptObjectList.Entries(list, &count);
  for (int i = 0; e != nullptr && i < count; ++i)
    if (e[i].templateId == id) return 1;
  return 0;
}

int32_t ScriptCountGroupActive(int32_t group) {
  int count = 0, active = 0;
  ScriptObjectListEntry* e = g_ScriptObjectList.Entries(group, &count);
  for (int i = 0; i < count; ++i) active += e[i].active != 0 ? 1 : 0;
  return active;
}

// Entries of the game's copy (slot 206 hands them out): each marked one's
// soldier is activated and recorded active.
void ScriptActivateEntries(const ScriptObjectListEntry* entries, int32_t count) {
  if (entries == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].active == 0) continue;
    CHLOGrunt* s = ScriptFindSoldier(entries[i].templateId);
    if (s == nullptr) continue;
    if ((s->Flags & HLOF_ACTIVE) == 0) s->SetActive(1);
    g_ScriptObjectList.RecordActive(s, true);
  }
}

// Each listed object takes the state its entry records.
void ScriptRestoreEntries(const ScriptObjectListEntry* entries, int32_t count) {
  if (entries == nullptr) return;
  for (int32_t i = 0; i < count; ++i) {
    CHLO* o = ScriptFindObject(entries[i].templateId);
    if (o == nullptr) continue;
    const bool active = entries[i].active != 0;
    if (active != ((o->Flags & HLOF_ACTIVE) != 0)) o->SetActive(active ? 1 : 0);
  }
}

// All entries; with a non-zero flag only those marked active.
int32_t ScriptCountAll(int32_t flag) {
  int total = 0;
  for (int g = 0; g < g_ScriptObjectList.GroupCount(); ++g) {
    int count = 0;
    ScriptObjectListEntry* e = g_ScriptObjectList.Entries(g, &count);
    for (int i = 0; i < count; ++i) total += (flag == 0 || e[i].active != 0) ? 1 : 0;
  }
  return total;
}

int32_t ScriptCountLivingObjects(int32_t includeMounted) {
  int total = 0;
  for (int g = 0; g < g_ScriptObjectList.GroupCount(); ++g) {
    int count = 0;
    ScriptObjectListEntry* e = g_ScriptObjectList.Entries(g, &count);
    for (int i = 0; i < count; ++i) {
      if (e[i].active == 0) continue;
      CHLO* o = ScriptFindObject(e[i].templateId);
      if (!Living(o)) continue;
      if (includeMounted == 0 && o->Kind == HLO_GRUNT) {
        CHLOGrunt* s = ScriptFindSoldier(o->Id);
        if (s != nullptr && s->IsRiding()) continue;
      }
      ++total;
    }
  }
  return total;
}

int32_t ScriptGetGroupOfTemplate(int32_t templateId) {
  int group = -1;
  return g_ScriptObjectList.Find(templateId, &group) != nullptr ? group : -1;
}

}  // namespace script_slot

namespace {
int32_t g_ScriptListMode = 0;
}

namespace script_slot {
int32_t ScriptSetListMode(int32_t value) {
  g_ScriptListMode = value;
  return value;
}
}  // namespace script_slot
