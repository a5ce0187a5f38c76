// Any bytes as a saved game: the checks, the header's application and the
// restore must refuse or read them without reading past the buffer; a buffer
// that passes the checks is one the reader restores without a fault, into
// the world library's pools (trails, particles, effects, timed callbacks,
// strikes, impact pieces, emitters) as the game holds them, and the game
// restored that way saves again into a buffer the checks pass.  No level is
// loaded: every object record names an object that is gone and is passed by
// its size (the records' own readers have units_object_save_tails).
//
// An input of another size is refused whole, then cut or padded to a saved
// game's size and read as one.
//
// Seeds: games saved on the units level by the game's own writer (written
// at build time by fuzz/seeds/shell_seeds.cpp).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memory/linear_buffer.h"
#include "foundation/time/timer.h"
#include "shell/game/game.h"
#include "shell/game/save_header.h"
#include "shell/mission/mission.h"
#include "units/items/strike_list.h"
#include "world/effects/effect_pool.h"
#include "world/effects/effects_hooks.h"
#include "world/effects/impact_debris.h"
#include "world/effects/particle_emitters.h"
#include "world/effects/particle_pool.h"
#include "world/effects/particle_types.h"
#include "world/effects/trails.h"
#include "world/timing/timed_callback_list.h"

namespace {

// The pools a restore reads the world library's sections into, made once
// in storage of their own as a level makes them, and emptied before each
// input (the emitters and strikes, which need no storage, are fresh).
struct WorldPools {
  CTimer clock;
  CLinearBuffer storage{8u << 20, "fuzz saved-game pools"};
  Trails trails;
  CEffectPool effects;
  CTimedCallbackList timed;
  ImpactPieces pieces;
  CParticlePool particles{g_ParticleTypes, 200000, &clock};
  bool made = trails.CreatePools(&storage) && effects.CreatePools(&storage) && timed.CreateEntries(&storage) &&
              pieces.CreatePools(&storage) && particles.CreatePools(&storage);
};

class SavedGamePools {
 public:
  explicit SavedGamePools(WorldPools* pools) {
    if (!pools->made) __builtin_trap();
    pools->trails.Clear();
    pools->effects.Clear();
    pools->timed.Reset();
    pools->pieces.Reset();
    pools->particles.ResetAll();
    g_EffectsHooks.GameClock = &pools->clock;
    g_Trails = &pools->trails;
    g_EffectPool = &pools->effects;
    g_TimedCallbacks = &pools->timed;
    g_ImpactPieces = &pools->pieces;
    g_ParticlePool = &pools->particles;
    g_StrikeList = &strikes_;
    g_ParticleEmitters = &emitters_;
    InstallSaveCodeConverters();
  }
  ~SavedGamePools() {
    g_Trails = nullptr;
    g_EffectPool = nullptr;
    g_TimedCallbacks = nullptr;
    g_ImpactPieces = nullptr;
    g_ParticlePool = nullptr;
    g_StrikeList = nullptr;
    g_ParticleEmitters = nullptr;
  }
  SavedGamePools(const SavedGamePools&) = delete;
  SavedGamePools& operator=(const SavedGamePools&) = delete;

 private:
  StrikeList strikes_;
  CParticleEmitterList emitters_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_Mission = new CMission;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  g_Mission->Reset();
  static WorldPools* world = new WorldPools;
  const auto pools = std::make_unique<SavedGamePools>(world);
  CGame game;
  SaveHeader header;
  SaveLayout layout;
  std::string why;
  // A saved game has one size: any other is refused whole.  The input is then
  // cut or padded to that size, so that an inserted or erased byte reaches the
  // readers behind the size check (the sections and records move instead).
  if (bytes.size() != kSaveBufferSize) {
    if (CheckSaveBuffer(bytes.data(), bytes.size(), &header, &layout, &why)) __builtin_trap();
    if (game.LoadBuffer(bytes.data(), bytes.size()) || game.LoadPending != 0) __builtin_trap();
    bytes.resize(kSaveBufferSize, 0);
  }
  const bool valid = CheckSaveBuffer(bytes.data(), bytes.size(), &header, &layout, &why);
  const bool loaded = game.LoadBuffer(bytes.data(), bytes.size());
  if (valid != loaded) __builtin_trap();
  if (!loaded) {
    if (game.LoadPending != 0 || game.RestorePending != 0) __builtin_trap();
    return 0;
  }
  if (!game.IsSaveValid()) __builtin_trap();
  game.ApplyPlayerViews();
  if (game.RestorePending != 0) game.Restore();
  if (game.RestorePending != 0 || game.LoadPending != 0) __builtin_trap();
  // What was restored saves again, and that save reads.
  if (game.Build()) {
    const std::vector<std::uint8_t>& again = game.Buffer();
    if (!CheckSaveBuffer(again.data(), again.size(), &header, &layout, &why)) __builtin_trap();
  }
  return 0;
}
