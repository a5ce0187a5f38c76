// Any bytes as the vehicle's part of a saved game: the reader must take
// what it can, refuse a cut record, and leave the vehicle's words within
// their ranges (damage levels 0-4, following mode 0-2, a finite throttle no
// higher than the maximum, the maximum within 0..1).
//
// Seeds: run with HALBERD_WRITE_SEEDS=<folder> to write the tails the
// vehicle's own writer makes (at rest, and driving damaged in a convoy).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/byte_reader.h"
#include "fuzz_seed_file.h"
#include "units/vehicle/vehicle.h"
#include "units/vehicle/vehicle_save_tail.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

CHLOVehicle* MakeVehicle(std::int32_t id) {
  HLOSpawnRecord r;
  r.Init();
  r.id = id;
  r.side = 1;
  auto* v = new CHLOVehicle(r, nullptr);
  g_HLOManager->InsertObject(v);
  return v;
}

CHLOVehicle* Vehicle() {
  static CHLOVehicle* vehicle = [] {
    g_HLOManager = new CHLOManager(4, 10);
    CHLOVehicle* v = MakeVehicle(3);
    // A convoy partner the records may name.
    MakeVehicle(4);
    return v;
  }();
  return vehicle;
}

std::vector<std::uint8_t> Tail(CHLOVehicle* v) {
  ByteWriter out;
  WriteVehicleSaveTail(v, out, kVehicleTailWords);
  return out.Data();
}

void WriteSeeds(const std::string& folder) {
  CHLOVehicle* v = Vehicle();
  WriteSeedFile(folder + "/at_rest.tail", Tail(v));
  v->followingWaypoints = 1;
  v->throttle = 0.75f;
  v->damageLevels[0] = 2;
  v->damageLevels[1] = 4;
  v->currentAngles[0] = CVector3{0.0f, 0.0f, 30.0f};
  v->LinkConvoy(AsVehicle(g_HLOManager->FindByIdSlow(4)), nullptr, 800.0f);
  v->wrecked = false;
  WriteSeedFile(folder + "/driving.tail", Tail(v));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  CHLOVehicle* v = Vehicle();
  ByteReader in(data, size);
  const bool read = ReadVehicleSaveTail(v, in, kVehicleTailWords);
  if (size < static_cast<std::size_t>(kVehicleTailWords) * 4 && read) __builtin_trap();
  for (std::uint8_t level : v->damageLevels)
    if (level > 4) __builtin_trap();
  if (v->followingWaypoints < 0 || v->followingWaypoints > 2) __builtin_trap();
  if (!std::isfinite(v->throttle) || v->throttle > v->maxThrottle) __builtin_trap();
  if (!(v->maxThrottle >= 0.0f && v->maxThrottle <= 1.0f)) __builtin_trap();
  if (v->pendingShotWeapon != 255 && v->pendingShotWeapon >= kVehicleMaxWeapons) __builtin_trap();
  return 0;
}
