/*
 * Runs a fixed ring of growing spheres that objects can perceive. Add fills a record with radius
 * 0, Update widens the active ones and frees those past their time, and Notify tests one object
 * against the records in slot order. CreatePools has to succeed first; until then Add and Notify
 * answer false and Update does nothing.
 */
#include "world/effects/sphere_events.h"

#include <algorithm>
#include <new>

#include "foundation/memory/linear_buffer.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/effects_math.h"
#include "world/objects/chlo.h"

SphereEvents* g_SphereEvents = nullptr;

bool SphereEvents::CreatePools(CLinearBuffer* buffer) {
  records_ = nullptr;
  if (buffer == nullptr || capacity_ <= 0) return false;
  void* memory = buffer->Alloc(static_cast<std::uint32_t>(capacity_ * sizeof(SphereEvent)), 4);
  if (memory == nullptr) return false;
  records_ = static_cast<SphereEvent*>(memory);
  for (int i = 0; i < capacity_; ++i) new (&records_[i]) SphereEvent();
  Reset();
  return true;
}

void SphereEvents::Reset() {
  if (records_ != nullptr)
    for (int i = 0; i < capacity_; ++i) {
      records_[i].State = SPHERE_EVENT_FREE;
      records_[i].Source = nullptr;
    }
  next_ = 0;
  count_ = 0;
}

// The walk starts at next_ and stops at the first record that is free or of equal or lower
// priority. It does not look for a free record first, so an active event of the same priority can
// be replaced while free records remain further on.
bool SphereEvents::Add(const SphereEventDesc& desc) {
  if (records_ == nullptr) return false;
  int index = next_;
  int steps = 0;
  while (records_[index].State == SPHERE_EVENT_ACTIVE && records_[index].Priority > desc.Priority) {
    index = (index + 1) % capacity_;
    // Every record held a higher priority: an urgent event takes the record
    // the walk came round to, the search index itself, so that urgent events
    // in a row replace the oldest records one after another.
    if (++steps >= capacity_) {
      if (desc.Priority != kSphereEventUrgent) return false;
      break;
    }
  }
  SphereEvent& e = records_[index];
  e.Centre = desc.Centre;
  e.Kind = desc.Kind;
  e.Duration = desc.Duration;
  e.MaxRadius = desc.MaxRadius;
  e.Source = desc.Source;
  e.Priority = desc.Priority;
  e.User = desc.User;
  e.State = SPHERE_EVENT_ACTIVE;
  e.StartTime = EffectsNow();
  e.Radius = 0.0f;
  next_ = (index + 1) % capacity_;
  return true;
}

void SphereEvents::Update() {
  if (records_ == nullptr) return;
  const std::uint32_t now = EffectsNow();
  const float dt = EffectsFrameTime();
  for (int i = 0; i < capacity_; ++i) {
    SphereEvent& e = records_[i];
    if (e.State != SPHERE_EVENT_ACTIVE) continue;
    // The comparison is strict: an event started at 1000 ms for 500 ms is still active at 1500 and
    // ends at the first update after that.
    if (e.StartTime + e.Duration < now) {
      e.State = SPHERE_EVENT_FREE;
      e.Source = nullptr;
      continue;
    }
    // With dt 0.02 the radius gains 600 a frame, so a maximum of 1500 is reached as 600, 1200,
    // 1500.
    if (e.Radius < e.MaxRadius) e.Radius = std::min(e.MaxRadius, e.Radius + kSphereEventGrowth * dt);
  }
}

bool SphereEvents::Notify(CHLO* object) {
  if (records_ == nullptr || object == nullptr) return false;
  const CVector3 at = object->GetPosition();
  for (int i = 0; i < capacity_; ++i) {
    SphereEvent& e = records_[i];
    if (e.State != SPHERE_EVENT_ACTIVE || e.Source == object) continue;
    if (object->AcceptsSphereEvent(&e) != 1) continue;
    const float d = effects::Distance(at, e.Centre);
    // A scale of 0.5 and a radius of 1200 reach objects nearer than 600. A new event has radius 0
    // and reaches nobody until Update has grown it.
    if (object->GetSphereEventScale() * e.Radius > d) {
      object->OnSphereEvent(&e);
      return true;
    }
  }
  return false;
}

// Without this a record would keep a dangling pointer, and a later object at the same address
// would be taken for the source and skipped by Notify.
void SphereEvents::ForgetSource(const CHLO* object) {
  if (records_ == nullptr) return;
  for (int i = 0; i < capacity_; ++i)
    if (records_[i].Source == object) records_[i].Source = nullptr;
}

int SphereEventAdd(const SphereEventDesc& desc) {
  return g_SphereEvents != nullptr && g_SphereEvents->Add(desc) ? 1 : 0;
}
