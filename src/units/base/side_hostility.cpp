/*
 * Guards reads and writes of the shared g_SideHostility table by side number, so that an index
 * outside it is never used.
 */
#include "units/base/side_hostility.h"

#include "world/effects/explosions.h"

namespace {
bool InTable(int side) { return side >= 0 && side < kSides; }
}  // namespace

std::uint32_t* SideHostilityTable() { return &g_SideHostility[0][0]; }

std::uint32_t SideHostility(int a, int b) { return InTable(a) && InTable(b) ? g_SideHostility[a][b] : 0u; }

bool SidesHostile(int a, int b) { return SideHostility(a, b) != 0; }

// Both entries change together so that the answer does not depend on the order of the sides.
void SetSidesHostile(int a, int b, bool hostile) {
  if (!InTable(a) || !InTable(b)) return;
  g_SideHostility[a][b] = hostile ? 1u : 0u;
  g_SideHostility[b][a] = hostile ? 1u : 0u;
}
