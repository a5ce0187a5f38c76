// The mission script's strike call (its function table's entry) for the
// tests whose units headers cannot sit beside the script table's.
#pragma once

#include <cstdint>

void CallStrikeSlot(std::int32_t weaponId, float x, float y, float z, std::int32_t ownerId);
