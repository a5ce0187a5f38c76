// The in-game screen (ScreenId 14), current while the game is played.  Its
// menu holds one item per soldier of the player's squad (at most four; item
// codes 1201 upwards, 1201 the lowest card), each drawing a soldier card:
// frame, portrait, state icons, health bar and name.  The screen runs and
// draws the local players' pop-up menus and owns the squad order the local
// player control switches by (member n, next and previous, last living).
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "menus/drawing/soldier_portrait.h"
#include "menus/screens/menu_screen.h"

class CHLOGrunt;
class CLocalPlayer;

inline constexpr std::uint16_t kSoldierCardFirstCode = 1201;
inline constexpr int kSoldierCardCount = 4;

class CSoldierMenu : public CMenuScreen {
 public:
  CSoldierMenu();
  bool Create() override;
  // Rebuilds the squad list (entering the screen and on a refresh).
  void Populate() override;
  // Runs the open pop-up menus of each local player; 0.
  int Update() override;
  // Each local player's cards (CardPosition), then the pop-ups.
  void Draw() override;
  void OnEnter() override;
  bool ZoomsIn(int) override { return false; }
  bool ZoomsOut(int) override { return false; }
  std::uint32_t GetLeftHintTextId() override { return 0; }
  std::uint32_t GetRightHintTextId() override { return 0; }

  // The squad queries.  The soldier becomes the selection (nothing when
  // it has no card).
  void SelectSoldier(const CHLOGrunt* soldier);
  // Member n (1 the first of the squad order); null when there is none.
  CHLOGrunt* GetSoldierAt(int n) const;
  // The next (backwards: previous) eligible soldier from the selection,
  // wrapping; the player's current soldier when no other is eligible.
  CHLOGrunt* StepSoldier(const CLocalPlayer* player, bool backwards, bool allowDying) const;
  // From the highest code down, the first living, eligible soldier no
  // player controls that the player owns; null when none.
  CHLOGrunt* FindLastLivingSoldier(const CLocalPlayer* player) const;
  // From the player's order menu selection, the next (backwards: previous)
  // living, eligible, uncontrolled soldier the player owns (may come back
  // to the same one); null when none.
  CHLOGrunt* CycleSoldier(const CLocalPlayer* player, bool backwards) const;

  // Where the card of that code stands for the player (its top-left corner,
  // pixels): only his own soldiers' cards, packed in code order from the
  // lowest.  In a view of full height they rise in a column from his HUD
  // element 0 (the lowest one item height below it); in a view of half the
  // height two to a column, the columns going rightwards.  False for a code
  // without a card of his.
  bool CardPosition(const CLocalPlayer* player, std::uint16_t code, int* x, int* y) const;
  // The soldier of a card's code (null for a code without a living object).
  CHLOGrunt* SoldierOfCode(std::uint16_t code) const;
  // The player whose cards are being drawn.
  const CLocalPlayer* DrawingPlayer() const { return drawingPlayer_; }

 private:
  const CLocalPlayer* drawingPlayer_ = nullptr;
};

// The in-game screen object (null when the screens are not made).
CSoldierMenu* GetSoldierMenu();
// The squad queries as the local player control asks them (nothing, or
// null, while the in-game screen is not made).
void SoldierMenuSelectSoldier(const CHLOGrunt* soldier);
CHLOGrunt* SoldierMenuGetSoldierAt(int n);
CHLOGrunt* SoldierMenuStepSoldier(const CLocalPlayer* player, bool backwards, bool allowDying);
CHLOGrunt* SoldierMenuFindLastLivingSoldier(const CLocalPlayer* player);
CHLOGrunt* SoldierMenuCycleSoldier(const CLocalPlayer* player, bool backwards);

// Soldiers the cards and the squad steps take: unit-stats character type
// 0, 3 or 4.
bool IsSquadCardKind(const CHLOGrunt* soldier);
// Whether the player owns the soldier (every squad soldier is every local
// player's until soldiers carry an owner word).
bool IsOwnedBy(const CHLOGrunt* soldier, const CLocalPlayer* player);

// The portrait a soldier's card shows (and the squad-name editor's row): the
// face his skin names, else the interface picture of his kind.
SoldierLook SoldierCardLook(const CHLOGrunt* soldier);
// The name a soldier's card shows: in a network round his player's name
// (empty for a soldier that is no player's), else the soldier's own.
void SoldierCardName(const CHLOGrunt* soldier, char* out, std::size_t size);
// A card (the item draw callback of the screen's menu).
void DrawSoldierCard(std::uint16_t code, int x, int y, int menuWidth, int menuHeight, std::uint16_t flags,
                     void* owner);
