// The feature-destroyed message as a client receives it: any bytes are read
// through the bit stream (flag bit, type, then the message's fields) and
// applied to a small world of eight features numbered by the replication
// lists.  Input: the u16 bit count, then the packed bytes.  A message names
// a feature or is ignored; nothing else may change.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_seed_file.h"
#include "net/mp_layer.h"
#include "net/net_services.h"
#include "shell/stats/world_object_stats.h"
#include "units/base/unit_network.h"
#include "units/feature/feature.h"
#include "units/feature/feature_destroyed_msg.h"
#include "world/objects/chlo_manager.h"
#include "world/objects/hlo_spawn_record.h"

namespace {

constexpr int kFeatures = 8;
char g_name[] = "FuzzCrate";
ObjectStats g_damage{};
FeatureStats g_record{};
std::vector<CHLOFeature*> g_features;

void MakeWorld() {
  g_damage.Value2 = 100;
  g_damage.Value3 = 5;
  g_damage.Distance4 = -1.0f;
  g_record.Head.Kind = 4;
  g_record.Head.Name = g_name;
  g_record.Damage = &g_damage;
  g_HLOManager = new CHLOManager(4, 10);
  for (int i = 0; i < kFeatures; ++i) {
    HLOSpawnRecord r;
    r.id = 100 + i;
    r.kind = HLO_FEATURE;
    auto* f = new CHLOFeature(r, &g_record);
    f->Kind = HLO_FEATURE;
    g_HLOManager->InsertObject(f);
    g_features.push_back(f);
  }
  EditNetServices([](NetServices& s) { FillUnitNetworkServices(&s.Game); });
  MPSetTestRole(2);
  MPLevelStart();
}

// Messages as the host writes them: every index of the world and some past
// it, exploded or not.
void WriteSeeds(const std::string& folder) {
  std::vector<UnitSentMessage> sent;
  SetUnitMessageQueue(&sent);
  for (int index : {0, 3, 7, 8, 255}) {
    for (std::uint32_t exploded : {0u, 1u}) {
      FeatureDestroyedMsg m;
      m.featureIndex = index;
      m.exploded = exploded;
      SendUnitMessage(m);
    }
  }
  SetUnitMessageQueue(nullptr);
  int n = 0;
  for (const UnitSentMessage& s : sent) {
    std::string file;
    file += static_cast<char>(s.bits & 0xFF);
    file += static_cast<char>(s.bits >> 8);
    file.append(reinterpret_cast<const char*>(s.bytes.data()), s.bytes.size());
    WriteSeedFile(folder + "/feature" + std::to_string(n++), file);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  MakeWorld();
  if (const char* folder = std::getenv("HALBERD_WRITE_SEEDS")) WriteSeeds(folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint32_t bits = data[0] | (static_cast<std::uint32_t>(data[1]) << 8);
  int destroyedBefore = 0;
  for (CHLOFeature* f : g_features) destroyedBefore += f->IsDestroyed();
  if (destroyedBefore != 0) __builtin_trap();
  const bool applied = DispatchUnitMessage(data + 2, size - 2, bits);
  int destroyed = 0;
  for (CHLOFeature* f : g_features) destroyed += f->IsDestroyed();
  // At most the one named feature goes, and only from a message that was read.
  if (destroyed > 1 || (destroyed == 1 && !applied)) __builtin_trap();
  for (CHLOFeature* f : g_features) {
    f->health = f->values.Health;
    f->SetActive(1);
  }
  return 0;
}
