// The two houses of the units level as the level places them: where each
// stands, its walls as world boxes, and how far a soldier keeps from them,
// for tests that check what the walls stop against the houses' own
// geometry rather than against what the world's queries say.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "render/geometry/vector3.h"

struct LevelBox {
  CVector3 lo, hi;
};

// Where the level stands the houses (the floor's middle).
inline constexpr CVector3 kWestHouse{-900.0f, 2.0f, 300.0f};
inline constexpr CVector3 kEastHouse{900.0f, 2.0f, 300.0f};

// The walls of a house ("room" 600 x 500 x 300, walls 20 thick, a doorway
// 120 wide and 220 high in the south wall), as boxes of size (w, h, d)
// standing at (x, y, z) in the house's frame.
inline std::vector<LevelBox> HouseWalls(const CVector3& at) {
  struct Piece {
    float w, h, d, x, y, z;
  };
  const Piece pieces[] = {{600, 300, 20, 0, 0, 240},   {240, 300, 20, -180, 0, -240}, {240, 300, 20, 180, 0, -240},
                          {118, 80, 20, 0, 220, -240}, {20, 300, 458, 290, 0, 0},     {20, 300, 458, -290, 0, 0}};
  std::vector<LevelBox> out;
  for (const Piece& p : pieces)
    out.push_back({{at.x + p.x - p.w / 2, at.y + p.y, at.z + p.z - p.d / 2},
                   {at.x + p.x + p.w / 2, at.y + p.y + p.h, at.z + p.z + p.d / 2}});
  return out;
}

// A standing soldier's body: two spheres of 35 at 55 and 125 above his feet.
inline constexpr float kSoldierBodyRadius = 35.0f;
inline constexpr float kSoldierBodyTop = 160.0f;

// How far a soldier whose feet are at `at` keeps, across the ground, from
// the nearest wall of either house that stands as high as his body (the
// doorway's lintel is above him); 0 inside a wall.
inline float HouseWallClearance(const CVector3& at) {
  float nearest = 1e9f;
  for (const CVector3& house : {kWestHouse, kEastHouse})
    for (const LevelBox& b : HouseWalls(house)) {
      if (b.lo.y > at.y + kSoldierBodyTop || b.hi.y < at.y) continue;
      const float dx = std::max({b.lo.x - at.x, 0.0f, at.x - b.hi.x});
      const float dz = std::max({b.lo.z - at.z, 0.0f, at.z - b.hi.z});
      nearest = std::min(nearest, std::hypot(dx, dz));
    }
  return nearest;
}

// Whether the point lies within the house's walls.
inline bool InsideHouse(const CVector3& at, const CVector3& house) {
  return std::fabs(at.x - house.x) < 280.0f && at.z > house.z - 230.0f && at.z < house.z + 230.0f;
}

// A walk measured against the walls: the least clearance on the way (and
// where), and the clearance at its end.
struct WallApproach {
  float least = 1e9f;
  float last = 1e9f;
  CVector3 deepest{};
};
inline WallApproach MeasureWallApproach(const std::vector<CVector3>& path) {
  WallApproach a;
  for (const CVector3& at : path) {
    const float c = HouseWallClearance(at);
    if (c < a.least) a.least = c, a.deepest = at;
  }
  if (!path.empty()) a.last = HouseWallClearance(path.back());
  return a;
}

// A point across the ground, "(x, z)", for the tests' messages.
inline std::string GroundPointText(const CVector3& at) {
  return "(" + std::to_string(at.x) + ", " + std::to_string(at.z) + ")";
}
