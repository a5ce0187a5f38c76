// A feature (world-object kind 2): destructible scenery such as a crate, a
// tree, a fence or a rock.  It has the health of its stats record, loses it
// to hits, collisions and blasts less its armour, and when it runs out it
// may explode, throws debris, swaps its intact model for its damaged one (or
// vanishes without one), tells every world object that the world changed
// and raises mission event 7.  A feature whose visual is marked dynamic may
// be a loose body of the physics world.  In a network game only the host
// decides a destruction and tells the clients (FeatureDestroyedMsg).  Made
// by the object factory from a "Feats.txt" record.  Main thread only.
#pragma once

#include <cstdint>

#include "render/geometry/vector3.h"
#include "world/environment/env_instance.h"
#include "world/objects/chlo.h"

class CSimpleDynamics;
struct FeatureStats;

inline constexpr std::uint32_t kFeatureDestroyedEvent = 7;
// Blast kinds (explosion flag words) of a destruction.
inline constexpr std::uint32_t kFeatureBlastKind = 23322;
// Instance flag that marks a visual as a loose physical object.
inline constexpr std::uint32_t kInstanceDynamicFlag = 0x200000;

// The values of a feature's records the feature reads: health and armour
// (the shared damage record's columns 2 and 3), the explosion strength
// (its column 4; below 0 none) and size (column 5; 0 none), the experience
// points (the feature's column 7), the debris kind (column 9) and the
// damaged model (column 8; empty for none).
struct FeatureRecordValues {
  float Health = 0.0f;
  float Armour = 0.0f;
  float ExplosionStrength = -1.0f;
  std::int32_t ExplosionSize = 0;
  std::uint32_t Experience = 0;
  std::uint32_t DebrisKind = 0;
  const char* DamagedModel = nullptr;
};
FeatureRecordValues ReadFeatureRecord(const FeatureStats* record);

class CHLOFeature : public CHLO {
 public:
  CHLOFeature(const HLOSpawnRecord& record, const void* stats);
  ~CHLOFeature() override;

  // Slot 1: tells the scheduler of a change, then the base, and switches
  // the body with it.
  void SetActive(int flag) override;
  // Slot 3: pushes the body along the hit with a third of the amount, then
  // takes the damage as an exploding hit.
  void Hit(const CVector3& direction, float amount, CHLO* source) override;
  // Slot 5: applies a collision the visual reported, takes the blasts that
  // reach it, and deactivates a feature that fell out of the world.
  void Think() override;
  // Slot 12: wakes the body, so that it falls when what held it is gone.
  void OnWorldChanged() override;

  // Only while health is above 0: the armour is taken off (never below 0);
  // in a network game only the host goes on; then ApplyDamage.
  void TakeDamage(float amount, CHLO* attacker, int exploded);
  // Health less the amount; at 0 or below the feature is destroyed: the
  // host tells the clients, the body goes, and (unless silent) it explodes
  // or throws debris; then the damaged model (or deactivation), the world
  // told, event 7.  Silent (a saved state restored): no blast, no debris, no
  // event.
  void ApplyDamage(float amount, CHLO* attacker, int exploded, int silent);
  // A blast of `amount` at `centre`: the body is pushed away from it with a
  // tenth of the amount, then the damage is taken as a non-exploding hit.
  void OnBlast(float amount, CHLO* attacker, const CVector3& centre);
  // Pushes the body (if any) along the direction with the strength.
  void Push(const CVector3& direction, float strength);
  // A destroyed feature stands again for a new round of a network game:
  // its intact model back (or active again), full health, the world told.
  // A loose body is not made again (a network game has none).  Nothing for
  // an intact feature.
  void Restore();

  bool IsDestroyed() const { return health <= 0.0f; }
  float GetHealth() const { return health; }
  const FeatureRecordValues& Record() const { return values; }

  // The collision callback of the feature's visual: keeps the strongest
  // collision of the frame and its collider for Think.
  static int CollisionCallback(CEnvInstance* instance, float strength, CEnvInstance* other);

  // --- Fields, in order ------------------------------------------------------------
  float collisionAmount = 0.0f;
  CHLO* collider = nullptr;
  float health = 0.0f;
  std::int32_t dynamicFlag = 0;
  CSimpleDynamics* dynamics = nullptr;
  ObjectTemplateRef damagedModel;
  FeatureRecordValues values;
};

CHLOFeature* AsFeature(CHLO* object);
