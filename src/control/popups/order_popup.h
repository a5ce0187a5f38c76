// The order pop-up of a local player: while ORDER is held, four orders for
// the squad mate the player has picked (rows 1401-1404: hold, advance,
// follow, fire at will / hold fire), at HUD element 4.  The mission may
// forbid each order (event 71's bits).  Main thread only.
#pragma once

#include <cstdint>

#include "control/bindings/input_action.h"

class CHLO;
class CHLOGrunt;
class CLocalPlayer;
class CScreenMenu;

inline constexpr std::uint16_t kOrderHoldCode = 1401;
inline constexpr std::uint16_t kOrderAdvanceCode = 1402;
inline constexpr std::uint16_t kOrderFollowCode = 1403;
inline constexpr std::uint16_t kOrderFireAtWillCode = 1404;
inline constexpr int kOrderRows = 4;
inline constexpr std::uint32_t kEventOrderPermissions = 71;

// The key of each order row: pressed while the pop-up is open, it gives that
// row's order at once (the accept gives the highlighted one).
struct OrderRowKey {
  int action;
  std::uint16_t code;
};
inline constexpr OrderRowKey kOrderRowKeys[kOrderRows] = {
    {ORDER_HOLD, kOrderHoldCode},
    {ORDER_ADVANCE, kOrderAdvanceCode},
    {ORDER_FOLLOW, kOrderFollowCode},
    {ORDER_FIRE_AT_WILL_TOGGLE, kOrderFireAtWillCode},
};

// The permission bit event 71 must set for an order row (0 for another code).
std::uint32_t OrderPermissionBit(std::uint16_t code);
// The mission's permission bits for the soldier: 255 without a plug-in;
// 0 forbids every order.
std::uint32_t MissionOrderPermissions(const CHLOGrunt* soldier);

// Opens (1) or closes (0) the order pop-up: opening closes the other
// pop-ups and places the order menu; both release the camera hold.
void ShowOrderPopup(CLocalPlayer* player, int on);
// The order menu's answer of this frame.
void OrderChoice(CLocalPlayer* player, std::uint16_t code);
// The player's order menu (made on first use; null without the screens' font).
CScreenMenu* PlayerOrderMenu(CLocalPlayer* player);
// The squad mate the order menu names (null when none or gone).
CHLOGrunt* OrderMenuMate(const CLocalPlayer* player);
void FreePlayerOrderMenus();
