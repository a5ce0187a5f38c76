#include "control/control_services.h"

namespace {

ControlServices g_services;

}  // namespace

void InstallControlServices(const ControlServices& services) { g_services = services; }

const ControlServices& GetControlServices() { return g_services; }

const char* MissingControlService() {
  const ControlServices& s = g_services;
  if (s.CameraTarget == nullptr) return "CameraTarget";
  if (s.SoldierInputView == nullptr) return "SoldierInputView";
  if (s.ApplyPlayerInput == nullptr) return "ApplyPlayerInput";
  if (s.DoorUnlocked == nullptr) return "DoorUnlocked";
  if (s.HearNoise == nullptr) return "HearNoise";
  return nullptr;
}
