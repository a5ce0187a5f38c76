// Any bytes as a vehicle message arriving at a client: the first byte
// chooses the type (damage or state), the rest is the stream after the
// framing.  A vehicle of network id 0 (the first of the vehicles'
// replication list) stands in the object manager; what it is told must leave
// its health finite and never above its start, and its place finite.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_seed_file.h"
#include "net/bits/bit_stream.h"
#include "net/mp_layer.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_messages.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

std::string Bytes(CNetMessage& m) {
  CBitStream s;
  m.Write(s);
  std::uint8_t bytes[64];
  std::uint32_t bits = 0, count = 0;
  s.Begin(CBitStream::MODE_READ);
  s.ExportBytes(bytes, sizeof bytes, &bits, &count);
  s.End();
  // The framing (1 + 5 bits) is the fuzz input's first byte: drop it by
  // rewriting the stream from bit 6 on.
  CBitStream r;
  r.Begin(CBitStream::MODE_WRITE);
  r.ImportBytes(bytes, count, bits);
  r.End();
  r.Begin(CBitStream::MODE_READ);
  std::uint32_t flag = 0, type = 0;
  r.ReadBits(&flag, 1);
  r.ReadBits(&type, 5);
  std::string out(1, static_cast<char>(type == GMT_VEHICLE_STATE2 ? 1 : 0));
  std::uint32_t v = 0;
  CBitStream w;
  w.Begin(CBitStream::MODE_WRITE);
  for (std::uint32_t i = 6; i < bits && r.ReadBits(&v, 1); ++i) w.WriteBits(v, 1);
  r.End();
  w.End();
  std::uint8_t rest[64];
  std::uint32_t restBits = 0, restCount = 0;
  w.Begin(CBitStream::MODE_READ);
  w.ExportBytes(rest, sizeof rest, &restBits, &restCount);
  w.End();
  out.append(reinterpret_cast<const char*>(rest), restCount);
  return out;
}

void WriteSeeds(const std::string& folder) {
  int n = 0;
  auto seed = [&](CNetMessage& m) { WriteSeedFile(folder + "/vehicle_" + std::to_string(n++), Bytes(m)); };
  for (float amount : {1.0f, 76.0f, 1100.0f}) {
    VehicleDamageMsg d;
    d.vehicle = 0;
    d.damage = VehicleDamageMsg::EncodeDamage(amount);
    seed(d);
  }
  VehicleDamageMsg destroyed;
  destroyed.vehicle = 0;
  destroyed.kind = kVehicleDestroyedKind;
  destroyed.attackerSlot = 2;
  seed(destroyed);
  VehicleStateMsg s;
  s.kind = kVehicleStateKind;
  s.vehicle = 0;
  s.position[0] = 1200.0f;
  s.position[2] = -800.0f;
  s.values[kVehicleStateHeading] = 12.5f;
  s.values[kVehicleStateThrottle] = 0.5f;
  s.values[kVehicleStateState] = 3.0f;
  s.values[kVehicleStateSpeed] = 7.5f;
  seed(s);
}

CHLOVehicle* Vehicle() {
  static CHLOVehicle* vehicle = [] {
    g_HLOManager = new CHLOManager(4, 10);
    HLOSpawnRecord r;
    r.Init();
    r.id = 3;
    r.side = 1;
    auto* v = new CHLOVehicle(r, nullptr);
    g_HLOManager->InsertObject(v);
    MPCurrent()->lists_.Add(0, v);
    return v;
  }();
  return vehicle;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  MPSetTestRole(2);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size - 1 > 64) return 0;
  CHLOVehicle* v = Vehicle();
  v->health = 500.0f;
  v->Flags &= ~kDyingObjectFlag;
  CBitStream s;
  s.Begin(CBitStream::MODE_WRITE);
  if (!s.ImportBytes(data + 1, size - 1, static_cast<std::uint32_t>((size - 1) * 8))) return 0;
  s.End();
  s.Begin(CBitStream::MODE_READ);
  const std::uint32_t type = (data[0] & 1) != 0 ? GMT_VEHICLE_STATE2 : GMT_VEHICLE_STATE;
  ReceiveVehicleMessage(type, s);
  s.End();
  const CVector3 at = v->VehiclePosition();
  if (!std::isfinite(v->health) || v->health > 500.0f) __builtin_trap();
  if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !std::isfinite(v->Heading()))
    __builtin_trap();
  return 0;
}
