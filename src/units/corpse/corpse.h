// A corpse: the light world object (kind 9) a dead soldier's body becomes,
// keeping a frozen copy of the soldier's skinned pose so that the soldier
// itself can be reused or removed.  The level's corpse manager owns a fixed
// pool of them.  Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/geometry/matrix.h"
#include "world/objects/chlo.h"

class CEnvObject;
class CHLOGrunt;
class CTexture;

inline constexpr int kCorpsePoseRecords = 16;

// One pose record: a node of the skeleton and its model matrix without the
// last row.
struct CorpsePose {
  std::int32_t Node = -1;
  float Matrix[4][4] = {};  // rows 0-2 used
};

class CHLOCorpse : public CHLO {
 public:
  CHLOCorpse(const HLOSpawnRecord& record, const void* stats);
  // Corpses think nothing.
  void Think() override {}

  // The alpha (0 to 1) the body is drawn with.
  void SetAlpha(float a);
  // The body's colour: alpha x 255 in the top byte, the rest all ones.
  std::uint32_t Colour() const;

  float alpha = 1.0f;
  std::uint32_t fadeStart = 0;
  std::uint32_t creationTime = 0;
  std::uint32_t holdTime = 0;
  std::int32_t poseCount = 0;
  CorpsePose poses[kCorpsePoseRecords];
  std::int32_t deathState = -1;
  std::int32_t statsKind = 0;
  std::int32_t soldierId = -1;  // the soldier it was made from (by id)
  std::uint32_t hasBloodPool = 0;
  std::int32_t holder = -1;     // the holder it hangs under (-1 none)
  // Who the soldier was and who killed it (by id: the killer may go away;
  // -1 once a comrade found the body and went after the killer), and when it
  // was found.
  std::int32_t side = -1;
  std::int32_t killerId = -1;
  std::uint32_t foundTime = 0;

  // The frozen body: the soldier's template, its position and heading (the
  // body frame, yaw + 180), and every node's model matrix as it was at death.
  CEnvObject* body = nullptr;
  CVector3 bodyPosition{};
  CVector3 bodyRotation{};
  std::vector<CMatrix> nodeMatrices;
  // Where the body lay (the soldier's world matrix at the hand-off) and the
  // skin picture it wore (its uniform; null: the skin's own).
  CMatrix bodyWorld;
  CTexture* bodyTexture = nullptr;
};

CHLOCorpse* AsCorpse(CHLO* object);
