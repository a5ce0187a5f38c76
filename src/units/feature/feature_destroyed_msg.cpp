/*
 * Packs a destruction into bits on the host, reads them back, and replays it on a client through
 * ApplyDamage.
 */
#include "units/feature/feature_destroyed_msg.h"

#include "net/bits/bit_stream.h"
#include "net/mp_layer.h"
#include "units/feature/feature.h"

bool FeatureDestroyedMsg::Write(CBitStream& s) {
  if (featureIndex < 0 || featureIndex > 255) return false;
  if (!s.Begin(CBitStream::MODE_WRITE)) return false;
  const bool ok = s.WriteBits(0, 1) && s.WriteBits(kFeatureDestroyedMessage, 5) &&
                  s.WriteBits(static_cast<std::uint32_t>(featureIndex), 8) && s.WriteBits(exploded != 0 ? 1u : 0u, 1);
  // End runs even when a write was refused, so the stream is closed after each Begin that
  // succeeded.
  const bool ended = s.End();
  return ok && ended;
}

bool FeatureDestroyedMsg::Read(CBitStream& s) {
  std::uint32_t index = 0, flag = 0;
  if (!s.ReadBits(&index, 8) || !s.ReadBits(&flag, 1)) return false;
  featureIndex = static_cast<std::int32_t>(index);
  exploded = flag;
  return true;
}

bool ApplyFeatureDestroyed(const FeatureDestroyedMsg& message) {
  CHLO* object = static_cast<CHLO*>(MPGetObjectByIndex(message.featureIndex, kFeatureReplicationList));
  CHLOFeature* feature = AsFeature(object);
  if (feature == nullptr || feature->IsDestroyed()) return false;
  // Health 35 takes 36 and ends below 0. TakeDamage would stop on a client, so it is passed by.
  feature->ApplyDamage(feature->GetHealth() + 1.0f, nullptr, static_cast<int>(message.exploded), 0);
  return true;
}
