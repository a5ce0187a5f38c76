/*
 * Throws mesh pieces out of an instance's box and tracks them in a fixed array of slots. Throw
 * gets a slot from Take, spawns a thrown effect to carry the flight and ties a mesh particle to
 * it; the effect's callbacks then move the particle along and choose at each landing between a
 * bounce and rest. Slot and effect point at each other, so whichever goes first must cut the link.
 * CreatePools must succeed before Take can hand out a slot, and inUse_ and bouncing_ must follow
 * every change to the slots' marks.
 */
#include "world/effects/impact_debris.h"

#include <cmath>
#include <new>

#include "foundation/byte_reader.h"
#include "foundation/maths/random_tables.h"
#include "foundation/memory/linear_buffer.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/effects_math.h"
#include "world/effects/particle_pool.h"
#include "world/effects/trails.h"
#include "world/environment/env_instance.h"

using effects::kRadToDeg;

ImpactPieces* g_ImpactPieces = nullptr;

namespace {

// Least launch speed at which a landing piece still bounces (units/s), and
// the part of its speed it keeps.
constexpr float kBounceMinSpeed = 50.0f;
// By this factor alone a speed of 200 falls to 120, 72 and then 43.2, which is under the minimum,
// so the fourth landing settles the piece.
constexpr float kBounceSpeedFactor = 0.6f;

}  // namespace

bool ImpactPieces::CreatePools(CLinearBuffer* buffer) {
  // Cleared first so that a failed call leaves no slots and Take answers null.
  slots_ = nullptr;
  if (buffer == nullptr || capacity_ <= 0) return false;
  void* memory = buffer->Alloc(static_cast<std::uint32_t>(capacity_ * sizeof(ImpactPieceSlot)), 4);
  if (memory == nullptr) return false;
  slots_ = static_cast<ImpactPieceSlot*>(memory);
  for (int i = 0; i < capacity_; ++i) new (&slots_[i]) ImpactPieceSlot();
  Reset();
  return true;
}

void ImpactPieces::Reset() {
  if (slots_ != nullptr)
    for (int i = 0; i < capacity_; ++i) slots_[i] = ImpactPieceSlot{};
  inUse_ = 0;
  bouncing_ = 0;
  next_ = 0;
}

int ImpactPieces::IndexOf(const ImpactPieceSlot* slot) const {
  if (slot == nullptr || slots_ == nullptr || slot < slots_ || slot >= slots_ + capacity_) return -1;
  return static_cast<int>(slot - slots_);
}

// Gives up the bouncing place but keeps the slot in use. Without EFF_BOUNCES the piece settles at
// its next landing. The early return keeps bouncing_ from dropping twice for one piece.
void ImpactPieces::StopBouncing(ImpactPieceSlot& slot) {
  if (!slot.Bouncing) return;
  slot.Bouncing = 0;
  if (bouncing_ > 0) --bouncing_;
  if (slot.Effect != nullptr) slot.Effect->Flags &= ~EFF_BOUNCES;
}

ImpactPieceSlot* ImpactPieces::Take(std::uint32_t* priority, ImpactPieceLink* link) {
  if (slots_ == nullptr || capacity_ == 0) return nullptr;
  const std::uint32_t wanted = priority != nullptr ? *priority : 0u;
  ImpactPieceSlot* slot = nullptr;
  if (inUse_ < capacity_) {
    for (int step = 0; step < capacity_; ++step) {
      // The search starts after the last free slot taken and wraps: with 15 slots and next_ at 14
      // it tries 14, 0, 1 and so on.
      const int i = (next_ + step) % capacity_;
      if (!slots_[i].InUse) {
        slot = &slots_[i];
        next_ = (i + 1) % capacity_;
        break;
      }
    }
    if (slot == nullptr) return nullptr;
    ++inUse_;
  } else {
    // The releasable piece of lowest priority, scanning down (ties keep the higher index).
    ImpactPieceSlot* lowest = nullptr;
    for (int i = capacity_ - 1; i >= 0; --i) {
      ImpactPieceSlot& s = slots_[i];
      if (s.InUse && s.Releasable && (lowest == nullptr || s.Priority < lowest->Priority)) lowest = &s;
    }
    // When the lowest piece belongs to the throw in progress the request is refused, so a large
    // throw ends early instead of recycling its own pieces.
    if (lowest == nullptr || lowest->Throw == throw_) return nullptr;
    // Equal priority is not enough: asking with 5 against a lowest of 5 is refused and leaves the
    // caller's value at 6, which beats that piece on the next try.
    if (lowest->Priority >= wanted) {
      if (priority != nullptr) ++*priority;
      return nullptr;
    }
    slot = lowest;
    // The link is told before the slot is wiped below. inUse_ stays as it is, because one piece
    // replaces another.
    if (slot->Link != nullptr && slot->Link->OnPieceGone != nullptr) slot->Link->OnPieceGone(slot->Link);
    StopBouncing(*slot);
    if (CEffectInstance* e = slot->Effect) {
      // The piece goes at once: its effect loses trail and callbacks and is free.
      e->Piece = nullptr;
      // With the tie and the callbacks cut before ForceFree, the effect cannot release this slot,
      // which would lower inUse_ although the slot is about to be reused.
      e->Flags &= ~EFF_HOLDS_PIECE;
      e->OnFinish = nullptr;
      e->OnFrame = nullptr;
      if (g_EffectPool != nullptr) g_EffectPool->ForceFree(e);
    }
  }
  *slot = ImpactPieceSlot{};
  slot->InUse = 1;
  slot->Throw = throw_;
  slot->Link = link;
  slot->Releasable = 1;
  slot->Priority = wanted;
  // Makes room for the piece Throw is about to count: with a limit of 8 and 8 bouncing, the lowest
  // one stops, leaving 7, and Throw brings the count back to 8 once the new effect exists.
  if (bouncing_ >= bounceLimit_) {
    ImpactPieceSlot* lowest = nullptr;
    for (int i = capacity_ - 1; i >= 0; --i) {
      ImpactPieceSlot& s = slots_[i];
      if (&s != slot && s.InUse && s.Bouncing && (lowest == nullptr || s.Priority < lowest->Priority)) lowest = &s;
    }
    if (lowest != nullptr) StopBouncing(*lowest);
  }
  return slot;
}

void ImpactPieces::Release(ImpactPieceSlot* slot) {
  if (slot == nullptr || IndexOf(slot) < 0 || !slot->InUse) return;
  StopBouncing(*slot);
  if (slot->Effect != nullptr && slot->Effect->Piece == slot) {
    slot->Effect->Piece = nullptr;
    slot->Effect->Flags &= ~EFF_HOLDS_PIECE;
  }
  *slot = ImpactPieceSlot{};
  if (inUse_ > 0) --inUse_;
}

int ImpactPieces::Throw(CEnvInstance* instance, ImpactPieceLink* link, int count, std::uint32_t owner, bool burning,
                        std::uint32_t priority, CEnvObject* mesh) {
  if (instance == nullptr || g_EffectPool == nullptr) return 0;
  CVector3 boxMin{}, boxMax{};
  instance->UpdateWorldBox(&boxMin, &boxMax);
  const CVector3 centre = effects::Mul(effects::Add(boxMin, boxMax), 0.5f);
  const CVector3 half = effects::Mul(effects::Sub(boxMax, boxMin), 0.5f);
  int thrown = 0;
  for (int n = 0; n < count; ++n) {
    ImpactPieceSlot* slot = Take(&priority, link);
    if (slot == nullptr) break;
    slot->Owner = owner;
    const CVector3 start{centre.x + RandomFloatRange(-half.x, half.x), centre.y + RandomFloatRange(-half.y, half.y),
                         centre.z + RandomFloatRange(-half.z, half.z)};
    const CVector3 out = effects::Sub(start, centre);
    EffectDesc d;
    d.Kind = EFFECT_THROWN;
    d.Flags = 0x56 | (burning ? 0x4002u : 0u);
    d.Start = start;
    d.Speed = RandomFloatRange(1.0f, 2.5f) * 100.0f;
    // Heading runs from +z towards +x: an offset of (3, 0, 3) gives 45 degrees. Straight above or
    // below the centre there is no horizontal direction, so one is drawn.
    d.Heading = out.x == 0.0f && out.z == 0.0f ? RandomFloatRange(0.0f, 359.0f) : std::atan2(out.x, out.z) * kRadToDeg;
    d.Pitch = std::atan2(out.y, std::sqrt(out.x * out.x + out.z * out.z)) * kRadToDeg;
    if (burning) {
      d.Speed *= 2.0f;
      d.Pitch = RandomFloatRange(30.0f, 60.0f);
    }
    d.TrailColour[0] = d.TrailColour[1] = d.TrailColour[2] = 1.0f;
    d.TrailColour[3] = 0.25f;
    d.OnFinish = &ImpactPieces::OnPieceLanded;
    d.OnFrame = &ImpactPieces::OnPieceMoved;
    CEffectInstance* e = g_EffectPool->Spawn(d);
    if (e == nullptr) {
      // Only the slot has to be given back, as it has no effect yet and is not counted as
      // bouncing. The loop goes on, so fewer than count may fly.
      Release(slot);
      continue;
    }
    slot->Effect = e;
    slot->Bouncing = 1;
    ++bouncing_;
    if (e->Trail != nullptr) e->Trail->Width = RandomFloatRange(10.0f, 20.0f);
    e->Flags |= EFF_HOLDS_PIECE;
    e->Piece = slot;
    const std::uint32_t life = static_cast<std::uint32_t>(RandomIntRange(2500, 3000));
    if (g_ParticlePool != nullptr) {
      if (CParticle* p = g_ParticlePool->Spawn(start, 14, mesh != nullptr ? mesh : instance->Template)) {
        p->AngularVelocity = {RandomFloatRange(0.0f, 400.0f), RandomFloatRange(0.0f, 400.0f),
                              RandomFloatRange(0.0f, 400.0f)};
        p->Flags |= PF_SPINNING | PF_LIT;
        p->SetSize(RandomFloatRange(50.0f, 200.0f));
        p->SetTimeToLive(life);
        e->Particle = g_ParticlePool->RefOf(p);
      }
      if (CParticle* dust = g_ParticlePool->Spawn(start, 9, nullptr)) {
        dust->Velocity = {RandomFloatRange(-10.0f, 10.0f), RandomFloatRange(0.0f, 30.0f),
                          RandomFloatRange(-10.0f, 10.0f)};
        dust->SetSize(800.0f);
        dust->SetTargetSize(RandomFloatRange(100.0f, 800.0f));
        dust->SetTimeToLive(static_cast<std::uint32_t>(RandomFloatRange(500.0f, 1500.0f)));
        dust->Flags |= PF_MOVING;
      }
    }
    e->SetTimeLimit(life);
    ++thrown;
  }
  // Moves on even if no piece flew; from here the next throw may evict the pieces of this one.
  ++throw_;
  return thrown;
}

void ImpactPieces::OnPieceMoved(CEffectInstance* effect) {
  if (g_ParticlePool == nullptr) return;
  if (CParticle* p = g_ParticlePool->Resolve(effect->Particle)) p->Position = effect->Position;
}

void ImpactPieces::OnPieceLanded(CEffectInstance* effect, const WorldHit* hit) {
  if (hit == nullptr) {
    // Finished in the air (out of time): the slot goes.
    if (g_ImpactPieces != nullptr && effect->Piece != nullptr) g_ImpactPieces->Release(effect->Piece);
    return;
  }
  // A speed of exactly 50 settles, and so does the landing after the eighth bounce.
  if ((effect->Flags & EFF_BOUNCES) && effect->Speed > kBounceMinSpeed && effect->Bounces < kImpactMaxBounces) {
    ++effect->Bounces;
    effect->Reflect(effect->GetHitPoint(*hit), CEffectInstance::GetHitNormal(*hit), kBounceSpeedFactor);
    return;
  }
  // Settled: the piece stops spinning, lies flat just above the ground and
  // stays until its particle's lifetime ends.
  if (g_ParticlePool != nullptr) {
    if (CParticle* p = g_ParticlePool->Resolve(effect->Particle)) {
      p->Flags &= ~PF_SPINNING;
      p->Rotation.x = 0.0f;
      p->Rotation.z = 0.0f;
      p->Position = effect->Position;
      p->Position.y += 2.0f;
    }
  }
  // Frees the bouncing place for another piece; the slot itself stays in use while the piece lies
  // there.
  if (g_ImpactPieces != nullptr && effect->Piece != nullptr) g_ImpactPieces->StopBouncing(*effect->Piece);
}

// --- saved game -----------------------------------------------------------------------------

void ImpactPieces::SaveAll(ByteWriter& out) const {
  // Free slots are written too, because LoadAll reads exactly capacity_ records with no count in
  // front; saving and loading need the same capacity.
  for (int i = 0; i < capacity_; ++i) {
    const ImpactPieceSlot& s = slots_[i];
    out.U32(s.Priority);
    const int effect = s.InUse && g_EffectPool != nullptr ? g_EffectPool->IndexOf(s.Effect) : -1;
    out.U8(static_cast<std::uint8_t>(effect < 0 ? 0xFF : effect));
    out.U8(static_cast<std::uint8_t>(i));  // links are callers' records: not kept
    out.U8(static_cast<std::uint8_t>(s.Owner));
    // A piece that still bounces gives 0x7, a settled one 0x3 and a free slot 0.
    std::uint8_t bits = 0;
    if (s.InUse) bits |= 0x2;
    if (s.InUse && s.Releasable) bits |= 0x1;
    if (s.InUse && s.Bouncing) bits |= 0x4;
    out.U8(bits);
  }
}

bool ImpactPieces::LoadAll(ByteReader& in) {
  Reset();
  for (int i = 0; i < capacity_; ++i) {
    const std::uint32_t priority = in.U32();
    const std::uint8_t effect = in.U8();
    in.U8();
    const std::uint8_t owner = in.U8();
    const std::uint8_t bits = in.U8();
    if (!in.Ok()) return false;
    // A free slot is skipped only after its 8 bytes are read, which keeps the next record aligned.
    if (slots_ == nullptr || !(bits & 0x2)) continue;
    ImpactPieceSlot& s = slots_[i];
    s.Priority = priority;
    s.Owner = owner;
    s.InUse = 1;
    s.Releasable = (bits & 0x1) ? 1 : 0;
    s.Bouncing = (bits & 0x4) ? 1 : 0;
    // The effect pool must be in place before this call, since the index is looked up at once;
    // 0xFF means no effect.
    s.Effect = g_EffectPool != nullptr && effect != 0xFF ? g_EffectPool->Get(effect) : nullptr;
    s.Throw = throw_;
    ++inUse_;
    if (s.Bouncing) ++bouncing_;
  }
  // The records keep no throw number: the loaded pieces form a past throw,
  // so the next throw may evict them.
  ++throw_;
  return true;
}
