// The level's corpse manager: a fixed pool of corpses taken in turn (the
// oldest reused once all are in use), the six "CORPSEHOLDER" instances that
// carry them by death state, the blood pools left under bodies, the fade
// of a corpse 30 s after it was made (or after its hold time) over 5 s and
// its removal, and the corpses' draw.  Level initialise makes it, the frame
// updates and draws it, level shut-down destroys it.  Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "render/geometry/vector3.h"

class CEnvInstance;
class CHLOCorpse;
class CHLOGrunt;
class CRegion;
class CTexture;
struct Decal;

inline constexpr int kCorpseCount = 16;
inline constexpr int kCorpseHolders = 6;
inline constexpr std::uint32_t kCorpseFadeAfter = 30000;
inline constexpr std::uint32_t kCorpseFadeTime = 5000;
inline constexpr std::size_t kBloodPoolRecords = 32;

// A blood pool left under a body: what its decal is made from.
struct BloodPool {
  std::int32_t Corpse = -1;   // the owner (the corpse's index; -1 none)
  CVector3 Position{};
  float Heading = 0.0f;
  float Radius = 0.0f;
  bool Large = false;
  std::uint32_t Colour = 0xcc4c4c4cu;
  float Fade[4] = {};          // start size, growth, fade delay (s), fade time (s)
  Decal* Made = nullptr;       // the decal on the ground (none without the picture or ground)
};

// The holder a death state hangs its corpse under (-1: none).
int CorpseHolderForState(int deathState);

class CorpseManager {
 public:
  // Builds the N corpse objects through the object manager and finds the
  // holders; false when the object manager is missing.
  bool Create(int count = kCorpseCount);
  void Destroy();
  // Turns a dead soldier into the next corpse in turn (or the one given);
  // null when there is no pool.
  CHLOCorpse* MakeCorpse(CHLOGrunt* soldier, int deathState, int statsKind, CHLOCorpse* corpse);
  // Fading and removal, once a frame.
  void Update();
  // Draws every active corpse whose visual is not disabled.
  void Draw();
  // A random active corpse of the stats kind (with a blood pool when asked).
  CHLOCorpse* PickRandom(int statsKind, bool needsBlood);
  // A blood pool under a body: small (radius 50-75) or large (100-150).
  void AddBloodPool(int corpseIndex, const CVector3& position, const CVector3& direction, bool large);
  void DeactivateAll();
  std::vector<CHLOCorpse*> FindInRegion(const CRegion* region);

  int Count() const { return static_cast<int>(corpses_.size()); }
  CHLOCorpse* Corpse(int i) const { return i >= 0 && i < Count() ? corpses_[i] : nullptr; }
  int NextIndex() const { return next_; }
  CEnvInstance* Holder(int i) const { return i >= 0 && i < kCorpseHolders ? holders_[i] : nullptr; }
  const std::vector<BloodPool>& BloodPools() const { return pools_; }
  int DrawnLastFrame() const { return drawn_; }

 private:
  std::vector<CHLOCorpse*> corpses_;
  CEnvInstance* holders_[kCorpseHolders] = {};
  CTexture* bloodTexture_ = nullptr;
  int next_ = 0;
  std::vector<BloodPool> pools_;
  int drawn_ = 0;
};

extern CorpseManager* g_CorpseManager;
