// The ids the units level gives the vehicles on the east of its field and
// their crews (tools/demo_data/units_level/vehicles.txt).
#pragma once

namespace vehicle_tests {

constexpr int kTankDriverId = 127;
constexpr int kGunnerId = 128;
constexpr int kTankId = 132;
constexpr int kGunId = 133;
constexpr int kBoatId = 134;
constexpr int kGoatId = 135;

}  // namespace vehicle_tests
