#include "units/units_services.h"

namespace {

UnitsServices g_services;

}  // namespace

void InstallUnitsServices(const UnitsServices& services) { g_services = services; }

const UnitsServices& GetUnitsServices() { return g_services; }

const char* MissingUnitsService() {
  const UnitsServices& s = g_services;
  if (s.NearestCameraDistance == nullptr) return "NearestCameraDistance";
  return nullptr;
}
