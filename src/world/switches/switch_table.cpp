/*
 * Reads a level's switches into a growing array and plays their moves on the game clock. ReadText
 * builds a record per switch, with its visuals and links, and hands it to Add, which stores a
 * copy. UseAt or CSwitch::SetState starts a move by setting flags and a start time; nothing is
 * shown moving until Update derives the pose from the time passed. When the travel time is over,
 * EndMove settles the switch, tells the linked objects and the event callback, and brings other
 * switches with the same linked object into line. The switch type table has to be read before
 * ReadText runs.
 */
#include "world/switches/switch_table.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory/memory_manager.h"
#include "foundation/system/debug_output.h"
#include "foundation/text/hash.h"
#include "foundation/time/timer.h"
#include "render/geometry/geometry_ops.h"

using namespace geom;
#include "world/environment/env_instance.h"
#include "world/environment/env_text_cursor.h"
#include "world/environment/environment.h"
#include "world/objects/chlo_manager.h"
#include "world/regions/region_list.h"

namespace {
// One callback serves every table, as its setter is static.
SwitchObjectCallback g_objectCallback = nullptr;

// Without a clock the time stands at 0, so a move with a travel time above 0 never progresses.
std::uint32_t Now(const CTimer* clock) { return clock != nullptr ? clock->GetGameTime() : 0u; }

CVector3 Lerp(const CVector3& a, const CVector3& b, float f) { return a + (b - a) * f; }

bool Damaged(EnvTextCursor& cursor, const char* what) {
  DebugTrace("Switch section, line %d: %s\n", cursor.Line(), what);
  return false;
}
}  // namespace

void CSwitchTable::SetSwitchObjectCallback(SwitchObjectCallback callback) { g_objectCallback = callback; }

// --- one switch ------------------------------------------------------------------

bool CSwitch::SetState(int mode) {
  // A move under way cannot be turned round; the caller has to wait until it ends.
  if (IsMoving()) return false;
  if (mode == 0) {
    if (!IsAtRest()) return false;
    // The flag names the goal of the move and changes at its start, so GetPosition answers the
    // thrown pose as soon as the throw begins.
    StateFlags &= ~SWITCH_AT_REST;
  } else if (mode == 1) {
    if (IsAtRest()) return false;
    StateFlags |= SWITCH_AT_REST;
  }
  // Any other mode arrives here with the goal unchanged: a resting switch then plays its return
  // again, starting from the thrown pose.
  StateFlags |= SWITCH_MOVING;
  StartTime = Now(Clock);
  return true;
}

// Rotations are blended axis by axis like positions: a rest angle of 10 and a thrown angle of 100
// give 55 at factor 0.5. Both visuals get the same pose, so the one shown next is already in
// place.
void CSwitch::PlaceVisuals(float factor) {
  const CVector3 position = Lerp(RestPosition, ThrownPosition, factor);
  const CVector3 rotation = Lerp(RestRotation, ThrownRotation, factor);
  for (CEnvInstance* instance : {FirstInstance, SecondInstance}) {
    if (instance == nullptr) continue;
    instance->SetPosition(position, true);
    instance->SetRotation(rotation, true);
  }
}

void CSwitch::ForceState(bool thrown) {
  // With the moving flag gone, Update passes the switch by and no end of move is reported for it.
  StateFlags &= ~SWITCH_MOVING;
  if (thrown) {
    StateFlags &= ~SWITCH_AT_REST;
    // The visuals change over here and not at the start, so in a throw from rest the first one
    // travels and the second appears on arrival.
    if (SecondInstance != nullptr) SecondInstance->Enable();
    if (FirstInstance != nullptr) FirstInstance->Disable();
  } else {
    StateFlags |= SWITCH_AT_REST;
    if (SecondInstance != nullptr) SecondInstance->Disable();
    if (FirstInstance != nullptr) FirstInstance->Enable();
  }
  PlaceVisuals(thrown ? 1.0f : 0.0f);
}

void CSwitch::GetPosition(CVector3* out) const { *out = IsAtRest() ? RestPosition : ThrownPosition; }

void CSwitch::GetRotation(CVector3* out) const { *out = IsAtRest() ? RestRotation : ThrownRotation; }

// --- the table -------------------------------------------------------------------

void CSwitchTable::Clear() {
  // Just the records are freed. The instances, regions and linked objects they point to are left
  // alone.
  if (records_ != nullptr) MEM_DELETE_ARRAY records_;
  records_ = nullptr;
  count_ = capacity_ = 0;
}

int CSwitchTable::Add(const CSwitch* record) {
  if (count_ >= capacity_) {
    // Capacity runs 8, 16, 32 and so on up to 1024; at 1024 records the next step would be 2048
    // and the record is refused.
    const int capacity = capacity_ == 0 ? 8 : capacity_ * 2;
    if (capacity > kMaxSwitches && count_ >= kMaxSwitches) return -1;
    CSwitch* grown = MEM_NEW(MEMCAT_GAME) CSwitch[capacity];
    if (grown == nullptr) return -1;
    // Growing moves the records, so a CSwitch pointer taken before an Add may no longer be valid
    // after it. If the allocation gives null, the old array stays as it was.
    for (int i = 0; i < count_; ++i) grown[i] = records_[i];
    if (records_ != nullptr) MEM_DELETE_ARRAY records_;
    records_ = grown;
    capacity_ = capacity;
  }
  CSwitch& s = records_[count_];
  s = record != nullptr ? *record : CSwitch{};
  // Index and clock come from the table, whatever the caller's record held.
  s.Index = count_;
  s.Clock = clock_;
  return count_++;
}

void CSwitchTable::ForgetObject(const CHLO* object) {
  if (object == nullptr) return;
  // Pointers are compared and never followed. The switch keeps working without the link.
  for (int i = 0; i < count_; ++i) {
    if (records_[i].FirstLinked == object) records_[i].FirstLinked = nullptr;
    if (records_[i].SecondLinked == object) records_[i].SecondLinked = nullptr;
  }
}

CSwitch* CSwitchTable::GetSwitch(int i) const { return i >= 0 && i < count_ ? &records_[i] : nullptr; }

CSwitch* CSwitchTable::FindByHash(std::uint32_t nameHash) const {
  for (int i = 0; i < count_; ++i)
    if (records_[i].NameHash == nameHash) return &records_[i];
  return nullptr;
}

CSwitch* CSwitchTable::FindAt(const CVector3& point) const {
  const CVector3 raised{point.x, point.y + 100.0f, point.z};
  for (int i = 0; i < count_; ++i) {
    const CRegion* region = records_[i].Region;
    if (region != nullptr && region->Type == REGION_BOX && region->ContainsPoint(raised)) return &records_[i];
  }
  return nullptr;
}

bool CSwitchTable::UseAt(const CVector3& point, std::uint32_t activator) {
  CSwitch* s = FindAt(point);
  // Just the first switch found is tried: while it is moving or thrown, another whose box also
  // holds the point is not reached. Using never pushes a switch back; that takes SetState(1).
  if (s == nullptr || s->IsMoving() || !s->IsAtRest()) return false;
  if (!s->SetState(0)) return false;
  s->Activator = activator;
  return true;
}

void CSwitchTable::EndMove(CSwitch* s, bool thrown) {
  // The state is settled before the callbacks run, so they see the final pose and flags. They must
  // not clear the table or add to it, because s is read again afterwards.
  s->ForceState(thrown);
  const float value = thrown ? 1.0f : 0.0f;
  if (g_objectCallback != nullptr) {
    if (s->FirstLinked != nullptr) g_objectCallback(s->FirstLinked, value);
    if (s->SecondLinked != nullptr) g_objectCallback(s->SecondLinked, value);
  }
  // The event carries the state reached (0 at rest, 1 thrown), so that the
  // mission can tell a lever pulled from one pushed back.
  if (event_ != nullptr) event_(s->NameHash, value, s->Activator);
  if (s->FirstLinked == nullptr && s->SecondLinked == nullptr) return;
  // Every other switch on the same door jumps to the same state, silently.
  for (int i = 0; i < count_; ++i) {
    CSwitch& other = records_[i];
    if (&other == s) continue;
    // Links match crosswise, first against second too. The null tests keep two switches that both
    // lack a link from counting as partners.
    const bool shares = (other.FirstLinked != nullptr &&
                         (other.FirstLinked == s->FirstLinked || other.FirstLinked == s->SecondLinked)) ||
                        (other.SecondLinked != nullptr &&
                         (other.SecondLinked == s->FirstLinked || other.SecondLinked == s->SecondLinked));
    // A partner that was itself moving is stopped here, so its own move ends without an event and
    // the door is told once.
    if (shares) other.ForceState(thrown);
  }
}

void CSwitchTable::Update() {
  // The time is read once, so all switches in this pass are advanced to the same moment.
  const std::uint32_t now = Now(clock_);
  for (int i = 0; i < count_; ++i) {
    CSwitch* s = &records_[i];
    if (!s->IsMoving()) continue;
    // Progress of the move on the game clock, 0 .. 1.
    const float p = s->TravelTime == 0 ? 1.0f
                                       : static_cast<float>(static_cast<std::int32_t>(now - s->StartTime)) /
                                             static_cast<float>(s->TravelTime);
    // The signed difference keeps p right when the clock wraps. With a start at 5000, a travel
    // time of 2000 and now at 5500, p is 0.25: a throw is placed at factor 0.25, a return at 0.75.
    // A travel time of 0 ends the move at the first update.
    if (s->IsAtRest()) {
      const float factor = 1.0f - p;
      if (factor <= 0.0f)
        EndMove(s, false);
      else
        s->PlaceVisuals(factor);
    } else {
      if (p >= 1.0f)
        EndMove(s, true);
      else
        s->PlaceVisuals(p < 0.0f ? 0.0f : p);
    }
  }
}

bool CSwitchTable::ReadText(EnvTextCursor& cursor, int version, CEnvironment* environment, CRegionList* regions,
                            CHLOManager* objects) {
  // Emptied before looking ahead, so a level without the section does not keep the last level's
  // switches.
  Clear();
  // The look-ahead works on a copy; the caller's cursor moves on once the keyword and the count
  // have both been read.
  EnvTextCursor ahead = cursor;
  char word[64];
  int n = 0;
  if (!ahead.Token(word) || std::strcmp(word, "NUMSWITCHES") != 0) return true;
  if (!ahead.Int(&n)) return Damaged(ahead, "the switch count is missing");
  cursor = ahead;
  if (n < 0 || n > kMaxSwitches) return Damaged(cursor, "the switch count is out of range");
  for (int i = 0; i < n; ++i) {
    char keyword[64], name[128], parentName[128], typeName[kSwitchNameSize], regionName[128];
    float pose[6];
    int firstId = 0, secondId = 0, link = -1;
    if (!cursor.Token(keyword) || !cursor.Word(name) || !cursor.Word(parentName))
      return Damaged(cursor, "a switch's keyword, name or parent is missing or too long");
    if (!cursor.Reals(pose, 6)) return Damaged(cursor, "a switch's position or rotation is missing");
    if (!cursor.Word(typeName) || !cursor.Word(regionName))
      return Damaged(cursor, "a switch's type or region is missing or too long");
    if (!cursor.Int(&firstId) || !cursor.Int(&secondId)) return Damaged(cursor, "a switch's linked ids are missing");
    // Sections before version 62 carry no link value, and the field must not be read there or it
    // would swallow the next switch's text; link stays -1.
    if (version >= 62 && !cursor.Int(&link)) return Damaged(cursor, "a switch's link value is missing");

    CSwitch s;
    s.NameHash = HashString(name);
    s.RestPosition = {pose[0], pose[1], pose[2]};
    s.RestRotation = {pose[3], pose[4], pose[5]};
    // Type points into the stats table, so that table must not be freed or read again while these
    // records are in use.
    s.Type = SwitchStatsFind(typeName);
    s.ThrownPosition = s.RestPosition;
    s.ThrownRotation = s.RestRotation;
    // Without a type the thrown pose equals the rest pose and the travel time stays 0: the switch
    // has no visuals, but can still be used and reports its end at the next update.
    if (s.Type != nullptr) {
      s.ThrownPosition = s.RestPosition + s.Type->PositionOffset;
      s.ThrownRotation = s.RestRotation + s.Type->RotationOffset;
      s.TravelTime = s.Type->TravelTime;
    } else {
      DebugTrace("Switch \"%s\": no switch type \"%s\"\n", name, typeName);
    }
    s.Region = regions != nullptr ? regions->FindByName(regionName) : nullptr;
    // An id of 0 means no linked object.
    s.FirstLinked = objects != nullptr && firstId != 0 ? objects->FindByIdSlow(firstId) : nullptr;
    s.SecondLinked = objects != nullptr && secondId != 0 ? objects->FindByIdSlow(secondId) : nullptr;
    s.LinkValue = link;
    s.StateFlags = SWITCH_AT_REST;

    if (environment != nullptr && s.Type != nullptr) {
      CEnvInstance* parent = environment->FindInstanceByName(parentName);
      const char* models[2] = {s.Type->FirstModel, s.Type->SecondModel};
      CEnvInstance** visuals[2] = {&s.FirstInstance, &s.SecondInstance};
      char instanceName[32];
      // Both visuals share this name, made from the hash; at most 15 characters, so it fits.
      std::snprintf(instanceName, sizeof(instanceName), "switch_%x", s.NameHash);
      for (int k = 0; k < 2; ++k) {
        // A model that is "NONE" or cannot be had leaves its pointer null, which PlaceVisuals and
        // ForceState allow for.
        if (std::strcmp(models[k], "NONE") == 0) continue;
        CEnvObject* object = environment->FindOrLoadObject(models[k], 0);
        if (object == nullptr) continue;
        CEnvInstance* instance =
            environment->CreateInstance(instanceName, object, s.RestPosition, s.RestRotation, nullptr, 0, 0);
        if (instance == nullptr) continue;
        instance->Flags |= INSTF_LIT_ALL;
        if (parent != nullptr) parent->AttachChild(instance);
        *visuals[k] = instance;
      }
      // Matches the at-rest flag set above: the first visual shows, the second waits hidden.
      if (s.FirstInstance != nullptr) s.FirstInstance->Enable();
      if (s.SecondInstance != nullptr) s.SecondInstance->Disable();
    }
    // The table was emptied and n is at most kMaxSwitches, so a refusal here means that memory ran
    // out.
    if (Add(&s) < 0) return Damaged(cursor, "out of memory");
  }
  return true;
}
