// The vehicle seat pop-up of a local player whose soldier sits in a
// vehicle: one row per seat (codes 1301 upwards: the driver's seat unless
// the vehicle has none, the gunners' seats, then the passengers' places),
// the soldier's own seat bright; choosing a row moves him there.  At HUD
// element 3.  Main thread only.
#pragma once

#include <cstdint>

class CHLOGrunt;
class CHLOVehicle;
class CLocalPlayer;
class CScreenMenu;

inline constexpr std::uint16_t kVehicleFirstCode = 1301;
inline constexpr int kVehicleRows = 8;
inline constexpr int kDriverSeatCell = 27, kGunnerSeatCell = 21, kPassengerSeatCell = 59;

// The sprite cell of a seat's row.
int VehicleSeatCell(const CHLOVehicle* vehicle, int seat);
// Opens (1) or closes (0) the seat pop-up: opening closes the other
// pop-ups, places the vehicle menu at element 3 and fills it from the
// soldier's vehicle (nothing opens on foot or for a vehicle without seats).
void ShowVehiclePopup(CLocalPlayer* player, int on);
// The vehicle menu's answer of this frame: a seat row moves the living
// soldier to that seat (the camera is placed again when he moved); the
// pop-up closes in every case.
void VehicleChoice(CLocalPlayer* player, std::uint16_t code);
// The player's vehicle menu (made on first use; null without the screens' font).
CScreenMenu* PlayerVehicleMenu(CLocalPlayer* player);
void FreePlayerVehicleMenus();
