// Any bytes as a soldier message: the first byte chooses the type (its low
// three bits: 17, 20, 21, 22, 24) and the role (bit 3: the host, else a
// client) and the sending slot (bits 4-6); the rest is the stream after the
// framing (the format the two-machine test records in).  Four soldiers and two items stand in the object manager; what
// they are told must leave their health finite and within its bounds and
// their positions finite, and nothing may be read out of range.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_seed_file.h"
#include "net/bits/bit_stream.h"
#include "net/mp/mp_game_hooks.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "units/base/unit_network.h"
#include "units/items/inventory_item.h"
#include "units/soldier/grunt.h"
#include "units/soldier/grunt_messages.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

const std::uint32_t kTypes[5] = {GMT_GRUNT_STATE, GMT_GRUNT_EVENT, GMT_GRUNT_ITEM, GMT_GRUNT_PAIR,
                                 GMT_GRUNT_EVENT_TO_HOST};

// The message's bits after its 6 framing bits, with the type and role byte first.
std::string Seed(CNetMessage& m, int typeIndex, bool host) {
  CBitStream whole;
  if (!m.Write(whole) || !whole.Begin(CBitStream::MODE_READ)) std::abort();
  std::uint32_t framing = 0;
  whole.ReadBits(&framing, 6);
  CBitStream rest;
  rest.Begin(CBitStream::MODE_WRITE);
  std::uint32_t bit = 0;
  for (std::uint32_t i = 6; i < whole.GetBitCount() && whole.ReadBits(&bit, 1); ++i) rest.WriteBits(bit, 1);
  whole.End();
  rest.End();
  std::uint8_t bytes[CBitStream::kCapacityBytes];
  std::uint32_t bits = 0, count = 0;
  rest.Begin(CBitStream::MODE_READ);
  rest.ExportBytes(bytes, sizeof bytes, &bits, &count);
  rest.End();
  std::string out(1, static_cast<char>(typeIndex | (host ? 8 : 0) | (1 << 4)));
  out.append(reinterpret_cast<const char*>(bytes), count);
  return out;
}

void WriteSeeds(const std::string& folder) {
  int n = 0;
  auto seed = [&](CNetMessage& m, int typeIndex, bool host) {
    WriteSeedFile(folder + "/soldier_" + std::to_string(n++), Seed(m, typeIndex, host));
  };
  GruntStateMsg state;
  state.index = 1;
  state.flags = GSF_ALL;
  state.movementState = 3;
  state.stance = 2;
  state.position[0] = 120.0f;
  state.health = 80.0f;
  state.heading = 90.0f;
  seed(state, 0, false);
  state.flags = GSF_HEALTH | GSF_POSITION;
  state.killed = 1;
  seed(state, 0, false);
  for (std::uint32_t code = 1; code <= 20; ++code) {
    GruntEventMsg clients(false);
    clients.f.sender = 2;
    clients.f.code = code;
    clients.f.objects[0] = code == GE_ENTER_VEHICLE ? 0 : 1;
    clients.f.values[0] = 1;
    seed(clients, 1, false);
    GruntEventToHostMsg host;
    host.f.sender = 1;
    host.f.code = code;
    host.f.objects[0] = code == GE_DETONATE ? 2 : 0;
    host.f.objects[1] = 1;
    seed(host, 4, true);
  }
  // A client's boarding request (event 10 to the host, nothing more: the host
  // finds the vehicle and seat) and its seat change (event 10 in the
  // clients' layout from the soldier's own machine: vehicle, seat, role).
  GruntEventToHostMsg board;
  board.f.sender = 1;
  board.f.code = GE_ENTER_VEHICLE;
  seed(board, 4, true);
  GruntEventMsg seatChange(false);
  seatChange.f.sender = 1;
  seatChange.f.code = GE_ENTER_VEHICLE;
  seatChange.f.objects[0] = 0;
  seatChange.f.values[0] = 1;
  seatChange.f.values[1] = 1;
  seed(seatChange, 1, true);
  GruntItemMsg item;
  item.item = 0;
  item.position[0] = 50.0f;
  seed(item, 2, false);
  GruntPairMsg pair;
  pair.first = 1;
  pair.second = 0;
  pair.flagB = 1;
  seed(pair, 3, false);
  pair.flagB = 0;
  pair.flagC = 1;
  pair.flagD = 1;
  seed(pair, 3, false);
}

std::vector<CHLOGrunt*>& Soldiers() {
  static std::vector<CHLOGrunt*> soldiers = [] {
    g_HLOManager = new CHLOManager(4, 10);
    std::vector<CHLOGrunt*> made;
    for (int i = 0; i < 4; ++i) {
      HLOSpawnRecord r;
      r.Init();
      r.id = 10 + i;
      r.kind = HLO_GRUNT;
      r.side = static_cast<std::uint8_t>(i & 1);
      auto* s = new CHLOGrunt(r, nullptr);
      g_HLOManager->InsertObject(s);
      made.push_back(s);
    }
    for (int i = 0; i < 2; ++i) {
      HLOSpawnRecord r;
      r.Init();
      r.id = 50 + i;
      r.kind = HLO_ITEM;
      g_HLOManager->InsertObject(new CInventoryItem(r, nullptr));
    }
    EditNetServices([](NetServices& s) {
      FillUnitNetworkServices(&s.Game);
      s.Game.soldierExists = [](int slot) { return slot >= 1 && slot <= 4; };
      s.Game.soldierId = [](int slot) { return 9 + slot; };
    });
    MPSetTestRole(2);
    MPLevelStart();
    return made;
  }();
  return soldiers;
}

}  // namespace

// The streams the two-machine test of the units level recorded (its
// soldiers' messages as each machine received them), when it has run here.
void CopyRecordedStreams(const std::string& folder) {
  const char* named = std::getenv("HALBERD_SOLDIER_STREAMS");
  const std::filesystem::path from =
      named != nullptr ? std::filesystem::path(named) : std::filesystem::temp_directory_path() / "halberd_soldier_streams";
  std::error_code error;
  if (!std::filesystem::is_directory(from, error)) return;
  for (const auto& entry : std::filesystem::directory_iterator(from, error))
    std::filesystem::copy_file(entry.path(), std::filesystem::path(folder) / ("recorded_" + entry.path().filename().string()),
                               std::filesystem::copy_options::overwrite_existing, error);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) {
    WriteSeeds(folder);
    CopyRecordedStreams(folder);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size - 1 > CBitStream::kCapacityBytes) return 0;
  std::vector<CHLOGrunt*>& soldiers = Soldiers();
  for (CHLOGrunt* s : soldiers) {
    s->health = 50.0f;
    s->killedFlag = 0;
    s->damageReserve = 10.0f;
  }
  const int typeIndex = data[0] & 7;
  if (typeIndex >= 5) return 0;
  MPSetTestRole((data[0] & 8) != 0 ? 1 : 2);
  CBitStream s;
  s.Begin(CBitStream::MODE_WRITE);
  if (!s.ImportBytes(data + 1, size - 1, static_cast<std::uint32_t>((size - 1) * 8))) return 0;
  s.End();
  s.Begin(CBitStream::MODE_READ);
  ReceiveGruntMessage(kTypes[typeIndex], (data[0] >> 4) & 7, s);
  s.End();
  for (CHLOGrunt* g : soldiers) {
    const float most = g->GetMaxHealth();
    if (!std::isfinite(g->health) || (most > 0.0f && g->health > most) || g->damageReserve < 0.0f) __builtin_trap();
    for (float v : {g->referencePosition.x, g->referencePosition.y, g->referencePosition.z, g->targetHeading})
      if (!std::isfinite(v)) __builtin_trap();
  }
  return 0;
}
